// The page's words in English, the source of every other language's file
// (words/LANG.js, the same keys, each a language of its own). {name} is
// filled in by the page: a file's name, a status, a command. "swarm" stays
// the name in every language. docs/languages.md says how to add a language.
'use strict';
self.swarmWords = self.swarmWords || {};
self.swarmWords.en = {
  field: 'The swarm\'s field',
  warning_title: 'Photosensitive seizure warning.',
  warning: 'While Enter or New palette is held, every colour on the screen changes many times a second: ' +
    'the whole picture flashes. If you or anyone watching is sensitive to flashing light, do not use them: ' +
    'even a short press, a tenth of a second, changes every colour more than once.',
  reduced: 'Your system asks for reduced motion, so this page holds the colour changes to three a ' +
    'second: the picture still flashes, more slowly.',
  help: 'The mouse, a finger or the arrow keys steer: left to right, how often squares fall back on their ' +
    'own motion and colour; top to bottom, the radius inside which neighbours are ignored. Enter draws a ' +
    'fresh palette; Escape ends the run. On a touch screen, New palette and End do the same. Save clip, ' +
    'where the page can make one, keeps the last five seconds as a GIF, its flashing held to three changes ' +
    'a second.',
  portrait: 'Turn the device sideways for a larger field.',
  loading: 'Loading…',
  loading_start: 'Loading… the swarm starts as soon as it is ready.',
  to_start: 'Click or tap the field, or press Space, to start.',
  arrows: 'The arrow keys steer too, faster with Shift.',
  stuck: 'The page around this one keeps the swarm from starting here:',
  stuck_link: 'open the swarm on its own',
  ended: 'The run has ended.',
  play_again_line: 'Press Play again, or reload the page, to play again.',
  start: 'Start',
  palette: 'New palette',
  end: 'End',
  clip: 'Save clip',
  clip_saving: 'Saving clip…',
  fullscreen: 'Full screen',
  fullscreen_leave: 'Leave full screen',
  again: 'Play again',
  close: 'Close',
  clip_image: 'The clip: the last five seconds of the field',
  clip_framed: 'The page around this one may keep the file from reaching you. To keep the clip, right-click ' +
    'the picture, or press and hold it, and save the image. Or open the swarm on its own:',
  clip_saved: 'Clip saved as {name}.',
  clip_made: 'Clip made.',
  clip_shared: 'Clip shared.',
  clip_failed: 'The clip could not be made.',
  clip_stopped: 'Save clip stopped working here.',
  cannot_run: 'The swarm cannot run here.',
  open_tab: 'Open the swarm in a tab of its own:',
  as_file: 'This page was opened as a file, and this browser does not let such a page load {file}. Serve ' +
    'the page\'s folder instead and open the address the server gives: {serve} from the swarm\'s source, or ' +
    'any static web server (for example {http} in the folder).',
  server_said: '{file} could not be fetched: the server answered {status}. The page\'s folder should hold ' +
    'it beside index.html.',
  network_down: '{file} could not be fetched: the network or the server is down. Reload the page to try ' +
    'again.',
  frame_refuses: 'The frame this page is shown in keeps it from loading the program.',
  no_wasm: 'This browser has no WebAssembly, which the swarm runs on. A current Firefox, Chrome, Edge or ' +
    'Safari has it; so may this browser with its settings\' JavaScript options turned back on.',
  not_prepared: 'This browser could not prepare the program ({error}).',
  stopped: 'The program stopped: {error}.',
  ended_status: 'The program ended with status {status}.',
  ended_status_said: 'The program ended with status {status}: {error}.',
};
