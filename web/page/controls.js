// The page's controls: the touch screen's stand-ins for Enter and Escape,
// Full screen, Play again, what starts the run, the arrow keys' steering
// for a visitor without a pointer, and every hold let go when the page is
// left.
/* global word, Module, field, body, state, start, control_focused, offline */
/* exported touch_controls, full_screen_control, play_again_control, starters, steering, no_scrolling,
   let_go_when_left, presses_itself */
'use strict';
var STEER_SPEED = 250;  // how fast a held arrow key moves the mouse, field pixels a second
var STEER_FAST = 4;     // how many times faster with Shift
var PAGE_STEP = 0.9;    // how much of the words' height PageUp and PageDown scroll them
var ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
// The keys a browser scrolls a page by, which a portal's page would take
// from the frame where the page lets them through.
var SCROLLING_KEYS = { ArrowLeft: 1, ArrowRight: 1, ArrowUp: 1, ArrowDown: 1, PageUp: 1, PageDown: 1, Home: 1, End: 1 };
var holds = [];         // what lets go of each hold the page keeps, for let_go_when_left()

// Enter and Space press button whether or not the browser does: Firefox,
// once a download has taken its window's focus, still hands the page its
// keys but presses nothing. The browser's own press is kept from
// following, and a held key's repeats press nothing.
function presses_itself(button) {
  button.addEventListener('keydown', function (e) {
    if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space') {
      e.preventDefault();
      if (!e.repeat)
        button.click();
    }
  });
  button.addEventListener('keyup', function (e) {
    if (e.code === 'Space')
      e.preventDefault();
  });
}

// Lets go of every hold the page keeps (the arrows' steering, New palette)
// whenever the page loses the focus, is hidden or left, or is shown again
// from the browser's back/forward cache, still running: the keyups and
// pointerups went elsewhere meanwhile. The keyboard driver does the same
// for the program's own keys.
function let_go_when_left() {
  var let_go = function () {
    holds.forEach(function (release) { release(); });
  };
  window.addEventListener('blur', let_go);
  window.addEventListener('pagehide', let_go);
  window.addEventListener('pageshow', let_go);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden)
      let_go();
  });
}

// The touch controls under the field. New palette holds Enter down while
// it is pressed, by finger or by its own Enter or Space; End presses
// Escape. A key on a focused control is the control's, never the program's.
function touch_controls() {
  var palette = document.getElementById('palette');
  var hold = function (down) {
    if (state() === 'running' && Module.webPressKey)
      Module.webPressKey('Enter', down);
  };
  palette.addEventListener('pointerdown', function (e) {
    palette.setPointerCapture(e.pointerId);
    hold(true);
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (kind) {
    palette.addEventListener(kind, function () { hold(false); });
  });
  var presses = function (e) { return e.code === 'Enter' || e.code === 'Space' || e.code === 'NumpadEnter'; };
  palette.addEventListener('keydown', function (e) {
    if (presses(e) && !e.repeat) {
      e.preventDefault();
      hold(true);
    }
  });
  palette.addEventListener('keyup', function (e) {
    if (presses(e))
      hold(false);
  });
  palette.addEventListener('blur', function () { hold(false); });
  holds.push(function () { hold(false); });
  var end = document.getElementById('end');
  end.addEventListener('click', function () {
    if (state() === 'running' && Module.webPressKey)
      Module.webPressKey('Escape', true);
  });
  presses_itself(end);
  palette.hidden = end.hidden = false;
}

// Full screen, where the browser and the frame the page is in allow it.
// Pressed with a pointer, the keys go back to the field, so that Space
// starts the run and the program's keys reach it.
function full_screen_control() {
  var full = document.getElementById('fullscreen');
  var root = document.documentElement;
  full.hidden = !(document.fullscreenEnabled && root.requestFullscreen);
  presses_itself(full);
  full.addEventListener('click', function (e) {
    try {
      var asked = document.fullscreenElement ? document.exitFullscreen() : root.requestFullscreen();
      if (asked && asked.catch)
        asked.catch(function () {});
    } catch {
      // An older browser's refusal: the page stays as it is.
    }
    if (e.detail > 0 && state() !== 'ended' && state() !== 'failed')
      field.focus({ focusVisible: false });
  });
  document.addEventListener('fullscreenchange', function () {
    full.textContent = word(document.fullscreenElement ? 'fullscreen_leave' : 'fullscreen');
  });
}

// Play again: the page afresh from what the browser keeps, a new version's
// where one has been fetched meanwhile, or is found by asking the browser
// to look for one now: the browser's own checks may be held back for a
// while after a visit.
function play_again_control() {
  var again = document.getElementById('again'), pressed = false;
  var reload = function () { location.reload(); };
  var play_again = function () {
    if (pressed)
      return;
    pressed = true;
    if (!offline) {
      reload();
      return;
    }
    // Should the check or the new version not come, the kept one plays again.
    setTimeout(reload, 3000);
    var checked;
    try {
      checked = Promise.resolve(offline.update());
    } catch {
      checked = Promise.resolve();
    }
    checked.catch(function () {}).then(function () {
      var next = offline.waiting || offline.installing;
      if (!next) {
        reload();
        return;
      }
      navigator.serviceWorker.addEventListener('controllerchange', reload);
      next.postMessage('take over');
    });
  };
  again.addEventListener('click', play_again);
  presses_itself(again);
  again.hidden = false;
}

// What starts the run: a tap or a click on the field or around it, or
// Space while no control has the focus, which the page's first script
// (head.js) hears from the first paint on (a drag steers nothing yet,
// scrolls the words, or is the phone's own swipe from the screen's edge),
// and the Start button. The starting key is the page's and does not reach
// the program.
function starters() {
  var start_button = document.getElementById('start');
  document.getElementById('stage').addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'touch')
      body.classList.add('touch');
  });
  start_button.addEventListener('click', function (e) { start(e.detail === 0); });
  presses_itself(start_button);
  start_button.hidden = false;
  self.swarmPage.starts_with(start);
  // No long press brings up a menu over the page, but over a picture or a
  // link, which the visitor may want to keep or copy.
  document.addEventListener('contextmenu', function (e) {
    if (!e.target.closest || !e.target.closest('img, a'))
      e.preventDefault();
  });
}

// The arrow keys steer while the run goes on, whichever of the page's
// controls has the focus, for a visitor without a pointer: a held arrow moves the program's mouse
// STEER_SPEED field pixels a second, STEER_FAST times that with Shift. A
// held key is a state, from its keydown to its keyup; the browser's
// repeats change nothing.
function steering() {
  var held = {};                // the arrows down
  var fast = false;             // Shift down
  var last = null;              // the time of the last step while steering, ms
  var left = { x: 0, y: 0 };    // the fraction of a pixel not moved yet
  var step = function (now) {
    var dx = 0, dy = 0;
    Object.keys(held).forEach(function (code) {
      dx += ARROWS[code][0];
      dy += ARROWS[code][1];
    });
    if ((!dx && !dy) || state() !== 'running' || !Module.webNudgePointer) {
      last = null;
      return;
    }
    if (last !== null) {
      var d = STEER_SPEED * (fast ? STEER_FAST : 1) * Math.min(now - last, 100) / 1000;
      left.x += dx * d;
      left.y += dy * d;
      var mx = Math.trunc(left.x), my = Math.trunc(left.y);
      left.x -= mx;
      left.y -= my;
      if (mx || my)
        Module.webNudgePointer(mx, my);
    }
    last = now;
    requestAnimationFrame(step);
  };
  document.addEventListener('keydown', function (e) {
    fast = e.shiftKey;
    if (!ARROWS[e.code] || held[e.code] || state() !== 'running')
      return;
    held[e.code] = true;
    if (last === null) {
      last = performance.now();
      requestAnimationFrame(step);
    }
  });
  document.addEventListener('keyup', function (e) {
    fast = e.shiftKey;
    delete held[e.code];
  });
  holds.push(function () { held = {}; });
}

// No key scrolls the page, nor a portal's page the swarm is framed in,
// whose words invite the arrows and Space: before, during and after the
// run. Where the page's words are taller than the window, PageUp, PageDown,
// Home and End scroll them, and the arrows and Space stay the run's. Space
// on a focused control stays the control's.
function no_scrolling() {
  var notice = document.getElementById('notice');
  var scrolls = {
    PageUp: function () { notice.scrollTop -= notice.clientHeight * PAGE_STEP; },
    PageDown: function () { notice.scrollTop += notice.clientHeight * PAGE_STEP; },
    Home: function () { notice.scrollTop = 0; },
    End: function () { notice.scrollTop = notice.scrollHeight; },
  };
  document.addEventListener('keydown', function (e) {
    if (!SCROLLING_KEYS[e.code] && !(e.code === 'Space' && !control_focused()))
      return;
    e.preventDefault();
    if (scrolls[e.code] && state() !== 'running' && notice.scrollHeight > notice.clientHeight)
      scrolls[e.code]();
  });
}
