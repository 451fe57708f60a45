// The page's words in Spanish; the keys, and what each says, are words/en.js's.
// Keys as Spanish keyboards and manuals name them: Intro (Enter), Esc, barra espaciadora,
// Mayús (⇧).
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords['es'] = {
  field: 'El campo de swarm',
  warning_title: 'Advertencia sobre epilepsia fotosensible.',
  warning: 'Mientras se mantiene pulsada la tecla Intro (Enter) o el botón «Nueva paleta», todos los ' +
    'colores de la pantalla cambian muchas veces por segundo: toda la imagen parpadea. Si usted ' +
    'o alguien que esté mirando es sensible a las luces intermitentes, no los use: incluso una ' +
    'pulsación breve, de una décima de segundo, cambia cada color más de una vez.',
  reduced: 'Su sistema pide menos movimiento, así que esta página limita los cambios de color a tres ' +
    'por segundo: la imagen sigue parpadeando, aunque más despacio.',
  help: 'El ratón, un dedo o las teclas de flecha dirigen: de izquierda a derecha, con qué ' +
    'frecuencia los cuadrados vuelven a su propio movimiento y color; de arriba abajo, el radio ' +
    'dentro del cual se ignora a los vecinos. Intro saca una paleta nueva; Esc termina la ' +
    'partida. En una pantalla táctil, «Nueva paleta» y «Terminar» hacen lo mismo. «Guardar ' +
    'clip», donde la página puede hacerlo, guarda los últimos cinco segundos como GIF, con el ' +
    'parpadeo limitado a tres cambios por segundo.',
  portrait: 'Gire el dispositivo en horizontal para ver un campo más grande.',
  loading: 'Cargando…',
  loading_start: 'Cargando… swarm empezará en cuanto esté listo.',
  to_start: 'Haga clic en el campo o tóquelo, o pulse la barra espaciadora, para empezar.',
  arrows: 'Las teclas de flecha también dirigen, más rápido con Mayús.',
  stuck: 'La página que rodea a esta impide que swarm se inicie aquí:',
  stuck_link: 'abrir swarm por separado',
  ended: 'La partida ha terminado.',
  play_again_line: 'Pulse «Jugar otra vez», o recargue la página, para volver a jugar.',
  start: 'Empezar',
  palette: 'Nueva paleta',
  end: 'Terminar',
  clip: 'Guardar clip',
  clip_saving: 'Guardando clip…',
  fullscreen: 'Pantalla completa',
  fullscreen_leave: 'Salir de pantalla completa',
  again: 'Jugar otra vez',
  close: 'Cerrar',
  clip_image: 'El clip: los últimos cinco segundos del campo',
  clip_framed: 'La página que rodea a esta puede impedir que el archivo le llegue. Para conservar el clip, haga ' +
    'clic derecho en la imagen, o manténgala pulsada, y guarde la imagen. O abra swarm por separado:',
  clip_saved: 'Clip guardado como {name}.',
  clip_made: 'Clip creado.',
  clip_shared: 'Clip compartido.',
  clip_failed: 'No se pudo crear el clip.',
  clip_stopped: '«Guardar clip» ha dejado de funcionar aquí.',
  cannot_run: 'swarm no puede funcionar aquí.',
  open_tab: 'Abrir swarm en una pestaña propia:',
  as_file: 'Esta página se abrió como un archivo, y este navegador no permite que una página así cargue {file}. ' +
    'Sirva en su lugar la carpeta de la página y abra la dirección que indique el servidor: {serve} ' +
    'desde el código fuente de swarm, o cualquier servidor web estático (por ejemplo {http} en la ' +
    'carpeta).',
  server_said: 'No se pudo obtener {file}: el servidor respondió {status}. La carpeta de la página debería ' +
    'contenerlo junto a index.html.',
  network_down: 'No se pudo obtener {file}: la red o el servidor no funcionan. Recargue la página para volver a ' +
    'intentarlo.',
  frame_refuses: 'El marco en el que se muestra esta página le impide cargar el programa.',
  no_wasm: 'Este navegador no tiene WebAssembly, con el que funciona swarm. Un Firefox, Chrome, Edge o Safari ' +
    'actual lo tiene; quizá también este navegador si vuelve a activar JavaScript en su configuración.',
  not_prepared: 'Este navegador no pudo preparar el programa ({error}).',
  stopped: 'El programa se detuvo: {error}.',
  ended_status: 'El programa terminó con el estado {status}.',
  ended_status_said: 'El programa terminó con el estado {status}: {error}.',
};
