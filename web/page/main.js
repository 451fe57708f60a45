// The page's start-up: the field fitted to the window, the controls made
// ready, the clip's recorder, the program loading, and offline play. Start
// reading at load(), in loading.js.
/* global motion, fit, fit_words, touch_controls, full_screen_control, play_again_control, starters,
   steering, no_scrolling, clips, load, keep_offline */
/* exported clip_recorder */
'use strict';
var clip_recorder = null;  // starts keeping the clip's frames, where the page has a clip worker

window.addEventListener('resize', fit);
if (motion && motion.addEventListener)
  motion.addEventListener('change', fit_words);
fit_words();
touch_controls();
full_screen_control();
play_again_control();
starters();
steering();
no_scrolling();
clip_recorder = clips();
load();
keep_offline();
