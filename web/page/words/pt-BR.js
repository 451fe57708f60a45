// The page's words in Portuguese as in Brazil; the keys, and what each says, are words/en.js's.
// Keys as Brazilian keyboards and manuals name them: Enter, Esc, barra de espaço, Shift.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['pt-BR'] = {
  field: 'O campo do swarm',
  warning_title: 'Aviso de epilepsia fotossensível.',
  warning: 'Enquanto a tecla Enter ou o botão “Nova paleta” estiver pressionado, todas as cores da ' +
    'tela mudam muitas vezes por segundo: a imagem inteira pisca. Se você ou alguém que esteja ' +
    'assistindo for sensível a luzes piscantes, não os use: mesmo um toque rápido, de um décimo ' +
    'de segundo, muda todas as cores mais de uma vez.',
  reduced: 'Seu sistema pede menos movimento, então esta página limita as mudanças de cor a três por ' +
    'segundo: a imagem continua piscando, só que mais devagar.',
  help: 'O mouse, um dedo ou as setas do teclado controlam: da esquerda para a direita, com que ' +
    'frequência os quadrados voltam ao próprio movimento e à própria cor; de cima para baixo, o ' +
    'raio dentro do qual os vizinhos são ignorados. Enter sorteia uma nova paleta; Esc encerra a ' +
    'partida. Numa tela sensível ao toque, “Nova paleta” e “Encerrar” fazem o mesmo. “Salvar ' +
    'clipe”, onde a página consegue fazer um, guarda os últimos cinco segundos como GIF, com o ' +
    'piscar limitado a três mudanças por segundo.',
  portrait: 'Vire o aparelho na horizontal para ter um campo maior.',
  loading: 'Carregando…',
  loading_start: 'Carregando… o swarm começa assim que estiver pronto.',
  to_start: 'Clique ou toque no campo, ou pressione a barra de espaço, para começar.',
  arrows: 'As setas também controlam, mais rápido com Shift.',
  stuck: 'A página em volta desta impede o swarm de começar aqui:',
  stuck_link: 'abrir o swarm separadamente',
  ended: 'A partida terminou.',
  play_again_line: 'Pressione “Jogar de novo”, ou recarregue a página, para jogar outra vez.',
  start: 'Começar',
  palette: 'Nova paleta',
  end: 'Encerrar',
  clip: 'Salvar clipe',
  clip_saving: 'Salvando clipe…',
  fullscreen: 'Tela cheia',
  fullscreen_leave: 'Sair da tela cheia',
  again: 'Jogar de novo',
  close: 'Fechar',
  clip_image: 'O clipe: os últimos cinco segundos do campo',
  clip_framed: 'A página em volta desta pode impedir que o arquivo chegue até você. Para guardar o clipe, clique ' +
    'com o botão direito na imagem, ou toque e segure, e salve a imagem. Ou abra o swarm sozinho:',
  clip_saved: 'Clipe salvo como {name}.',
  clip_made: 'Clipe criado.',
  clip_shared: 'Clipe compartilhado.',
  clip_failed: 'Não foi possível criar o clipe.',
  clip_stopped: '“Salvar clipe” parou de funcionar aqui.',
  cannot_run: 'O swarm não pode rodar aqui.',
  open_tab: 'Abrir o swarm numa aba própria:',
  as_file: 'Esta página foi aberta como arquivo, e este navegador não deixa uma página assim carregar {file}. ' +
    'Sirva a pasta da página e abra o endereço que o servidor informar: {serve} a partir do código-fonte ' +
    'do swarm, ou qualquer servidor web estático (por exemplo {http} na pasta).',
  server_said: 'Não foi possível obter {file}: o servidor respondeu {status}. A pasta da página deveria tê-lo ao ' +
    'lado de index.html.',
  network_down: 'Não foi possível obter {file}: a rede ou o servidor está fora do ar. Recarregue a página para ' +
    'tentar de novo.',
  frame_refuses: 'O quadro em que esta página é exibida a impede de carregar o programa.',
  no_wasm: 'Este navegador não tem WebAssembly, no qual o swarm roda. Um Firefox, Chrome, Edge ou Safari atual ' +
    'tem; talvez este navegador também, se você reativar o JavaScript nas configurações dele.',
  not_prepared: 'Este navegador não conseguiu preparar o programa ({error}).',
  stopped: 'O programa parou: {error}.',
  ended_status: 'O programa terminou com o status {status}.',
  ended_status_said: 'O programa terminou com o status {status}: {error}.',
};
