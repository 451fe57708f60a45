// The page's start-up: the controls made ready, the clip's recorder, and
// the program loading; once the program is ready, the clip's worker and
// offline play, whose downloads would otherwise share the network with the
// program's and their work the page's first seconds. Start reading at
// load(), in loading.js.
/* global touch_controls, full_screen_control, play_again_control, starters, steering, no_scrolling,
   let_go_when_left, clips, load, keep_offline */
/* exported clip_recorder, when_ready */
'use strict';
var clip_recorder = null;  // the clip's recorder, where the page may have a clip worker

touch_controls();
full_screen_control();
play_again_control();
starters();
steering();
no_scrolling();
let_go_when_left();
clip_recorder = clips();
load();

// The program is ready: what can wait for it.
function when_ready() {
  if (clip_recorder)
    clip_recorder.prepare();
  keep_offline();
}
