// The page's words in Japanese; the keys, and what each says, are words/en.js's.
// Keys as Japanese keyboards and manuals name them: Enter キー, Esc キー, スペースキー, Shift キー,
// 矢印キー.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['ja'] = {
  field: 'swarm のフィールド',
  warning_title: '光過敏性発作に関する注意',
  warning: 'Enter ' +
    'キーまたは「新しいパレット」ボタンを押している間、画面上のすべての色が1秒間に何度も変わり、画面全体が点滅します。ご自身や一緒に見ている方が点滅する光に敏感な場合は、これらを使わないでください。0.1秒ほどの短い押下でも、すべての色が2回以上変わります。',
  reduced: 'お使いのシステムが動きを減らすよう求めているため、このページでは色の変化を1秒間に3回までに抑えています。それでも点滅は続きます（遅くなるだけです）。',
  help: 'マウス、指、または矢印キーで操作します。左右の位置で、四角形が自分自身の動きと色に戻る頻度が決まります。上下の位置で、近くの四角形を無視する半径が決まります。Enter ' +
    'キーで新しいパレットを引き、Esc キーで終了します。タッチスクリーンでは「新しいパレット」と「終了」が同じ働きをします。「クリップを保存」は、ページが作成できる環境では、最後の5秒間を GIF ' +
    'として保存します。その点滅は1秒間に3回までに抑えられます。',
  portrait: 'フィールドを大きくするには、端末を横向きにしてください。',
  loading: '読み込み中…',
  loading_start: '読み込み中… 準備ができしだい swarm が始まります。',
  to_start: 'フィールドをクリックまたはタップするか、スペースキーを押すと始まります。',
  arrows: '矢印キーでも操作できます。Shift キーを押すと速くなります。',
  stuck: 'このページを表示している外側のページが、ここで swarm を始められないようにしています。',
  stuck_link: 'swarm を単独で開く',
  ended: 'プレイが終了しました。',
  play_again_line: 'もう一度遊ぶには「もう一度遊ぶ」を押すか、ページを再読み込みしてください。',
  start: 'スタート',
  palette: '新しいパレット',
  end: '終了',
  clip: 'クリップを保存',
  clip_saving: 'クリップを保存中…',
  fullscreen: '全画面',
  fullscreen_leave: '全画面を終了',
  again: 'もう一度遊ぶ',
  close: '閉じる',
  clip_image: 'クリップ：フィールドの最後の5秒間',
  clip_framed: 'このページを表示している外側のページが、ファイルの保存を妨げることがあります。クリップを残すには、画像を右クリックするか長押しして、画像を保存してください。または swarm を単独で開いてください：',
  clip_saved: 'クリップを {name} として保存しました。',
  clip_made: 'クリップを作成しました。',
  clip_shared: 'クリップを共有しました。',
  clip_failed: 'クリップを作成できませんでした。',
  clip_stopped: 'ここでは「クリップを保存」が使えなくなりました。',
  cannot_run: 'ここでは swarm を実行できません。',
  open_tab: 'swarm を別のタブで開く：',
  as_file: 'このページはファイルとして開かれており、このブラウザーではそのようなページから {file} ' +
    'を読み込めません。代わりにページのフォルダーをサーバーで公開し、サーバーが示すアドレスを開いてください。swarm のソースから {serve} ' +
    'を使うか、任意の静的ウェブサーバー（たとえばフォルダー内で {http}）を使えます。',
  server_said: '{file} を取得できませんでした。サーバーの応答は {status} でした。ページのフォルダーの index.html と同じ場所にあるはずです。',
  network_down: '{file} を取得できませんでした。ネットワークかサーバーが停止しています。ページを再読み込みしてもう一度お試しください。',
  frame_refuses: 'このページを表示しているフレームが、プログラムの読み込みを妨げています。',
  no_wasm: 'このブラウザーには、swarm の動作に必要な WebAssembly がありません。最新の Firefox、Chrome、Edge、Safari にはあります。このブラウザーでも、設定で ' +
    'JavaScript を有効に戻せば使えるかもしれません。',
  not_prepared: 'このブラウザーはプログラムを準備できませんでした（{error}）。',
  stopped: 'プログラムが停止しました：{error}。',
  ended_status: 'プログラムはステータス {status} で終了しました。',
  ended_status_said: 'プログラムはステータス {status} で終了しました：{error}。',
};
