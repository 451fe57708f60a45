// The page's words in Korean; the keys, and what each says, are words/en.js's.
// Keys as Korean keyboards and manuals name them: Enter 키, Esc 키, 스페이스 바, Shift 키, 화살표 키.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['ko'] = {
  field: 'swarm 필드',
  warning_title: '광과민성 발작 경고',
  warning: 'Enter 키나 새 팔레트 버튼을 누르고 있는 동안 화면의 모든 색이 1초에 여러 번 바뀌어 화면 전체가 깜박입니다. 본인이나 함께 보는 사람이 깜박이는 빛에 ' +
    '민감하다면 Enter 키와 새 팔레트 버튼을 사용하지 마세요. 0.1초 정도 짧게 눌러도 모든 색이 두 번 이상 바뀝니다.',
  reduced: '시스템에서 동작 줄이기를 요청했으므로 이 페이지는 색 변화를 1초에 세 번으로 제한합니다. 화면은 여전히 깜박이지만 더 느리게 깜박입니다.',
  help: '마우스, 손가락 또는 화살표 키로 조종합니다. 왼쪽에서 오른쪽으로는 사각형이 자신의 움직임과 색으로 돌아가는 빈도를, 위에서 아래로는 이웃을 무시하는 반경을 정합니다. Enter ' +
    '키는 새 팔레트를 뽑고, Esc 키는 게임을 끝냅니다. 터치스크린에서는 새 팔레트와 끝내기가 같은 일을 합니다. 클립 저장은 페이지가 클립을 만들 수 있는 곳에서 마지막 5초를 ' +
    'GIF로 저장하며, 깜박임은 1초에 세 번으로 제한됩니다.',
  portrait: '필드를 더 크게 보려면 기기를 가로로 돌리세요.',
  loading: '불러오는 중…',
  loading_start: '불러오는 중… 준비되는 대로 swarm이 시작됩니다.',
  to_start: '시작하려면 필드를 클릭하거나 탭하거나 스페이스 바를 누르세요.',
  arrows: '화살표 키로도 조종할 수 있으며, Shift 키를 함께 누르면 더 빠릅니다.',
  stuck: '이 페이지를 감싼 페이지 때문에 여기에서 swarm을 시작할 수 없습니다:',
  stuck_link: 'swarm을 따로 열기',
  ended: '게임이 끝났습니다.',
  play_again_line: '다시 하려면 다시 하기를 누르거나 페이지를 새로 고치세요.',
  start: '시작',
  palette: '새 팔레트',
  end: '끝내기',
  clip: '클립 저장',
  clip_saving: '클립 저장 중…',
  fullscreen: '전체 화면',
  fullscreen_leave: '전체 화면 종료',
  again: '다시 하기',
  close: '닫기',
  clip_image: '클립: 필드의 마지막 5초',
  clip_framed: '이 페이지를 감싼 페이지가 파일 저장을 막을 수 있습니다. 보관하려면 이미지를 마우스 오른쪽 버튼으로 클릭하거나 길게 누른 다음 이미지를 저장하세요. ' +
    '또는 swarm을 따로 여세요:',
  clip_saved: '클립을 {name}(으)로 저장했습니다.',
  clip_made: '클립을 만들었습니다.',
  clip_shared: '클립을 공유했습니다.',
  clip_failed: '클립을 만들지 못했습니다.',
  clip_stopped: '여기에서는 클립 저장이 더 이상 작동하지 않습니다.',
  cannot_run: '여기에서는 swarm을 실행할 수 없습니다.',
  open_tab: 'swarm을 새 탭에서 열기:',
  as_file: '이 페이지는 파일로 열렸으며, 이 브라우저는 이런 페이지가 {file} 파일을 불러오지 못하게 합니다. 대신 페이지 폴더를 서버로 제공하고 서버가 알려 주는 주소를 여세요. ' +
    'swarm 소스에서 {serve} 명령을 쓰거나 아무 정적 웹 서버(예: 폴더에서 {http})를 쓸 수 있습니다.',
  server_said: '{file} 파일을 가져오지 못했습니다. 서버가 {status}(으)로 응답했습니다. 페이지 폴더의 index.html 옆에 있어야 합니다.',
  network_down: '{file} 파일을 가져오지 못했습니다. 네트워크나 서버가 작동하지 않습니다. 페이지를 새로 고쳐 다시 시도하세요.',
  frame_refuses: '이 페이지를 표시하는 프레임이 프로그램을 불러오지 못하게 합니다.',
  no_wasm: '이 브라우저에는 swarm이 실행되는 WebAssembly가 없습니다. 최신 Firefox, Chrome, Edge, Safari에는 있으며, 이 브라우저도 설정에서 ' +
    'JavaScript를 다시 켜면 될 수 있습니다.',
  not_prepared: '이 브라우저가 프로그램을 준비하지 못했습니다({error}).',
  stopped: '프로그램이 멈췄습니다: {error}.',
  ended_status: '프로그램이 상태 {status}(으)로 끝났습니다.',
  ended_status_said: '프로그램이 상태 {status}(으)로 끝났습니다: {error}.',
};
