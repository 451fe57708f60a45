// The page's start-up: the controls made ready, the clip's recorder, the
// program loading, and offline play. Start reading at load(), in
// loading.js.
/* global touch_controls, full_screen_control, play_again_control, starters, steering, no_scrolling,
   let_go_when_left, clips, load, keep_offline */
/* exported clip_recorder */
'use strict';
var clip_recorder = null;  // starts keeping the clip's frames, where the page has a clip worker

touch_controls();
full_screen_control();
play_again_control();
starters();
steering();
no_scrolling();
let_go_when_left();
clip_recorder = clips();
load();
keep_offline();
