// What the page's scripts share: the field, the page's one state, saying
// why the swarm cannot run, where the page runs from, and the field and
// the words fitted to the window. Loaded first; main.js, loaded last,
// starts it all.
/* exported FIELD_W, FIELD_H, field, body, motion, state, set_state, fail, failure, opaque_origin,
   own_origin, control_focused, media, fit, fit_words, tab_link */
'use strict';
var FIELD_W = 800, FIELD_H = 600;  // the program's screen, which the canvas shows whatever its own size
var field = document.getElementById('field');
var body = document.body;
var motion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

function state() {
  return body.dataset.state;
}

// The page's one state, which the page's styles show: loading, waiting, running,
// ended or failed.
function set_state(now) {
  body.dataset.state = now;
}

// Words as nodes: each part a string, or { code: text } for a command.
function words(parts) {
  var p = document.createElement('p');
  [].concat(parts).forEach(function (part) {
    if (typeof part === 'string')
      p.appendChild(document.createTextNode(part));
    else
      p.appendChild(document.createElement('code')).textContent = part.code;
  });
  return p;
}

// An error whose message is why, in parts as words() takes them, with a
// link to the page in a tab of its own where that would help.
function failure(why, link) {
  var e = new Error([].concat(why).map(function (part) { return part.code || part; }).join(''));
  e.parts = why;
  e.link = link;
  return e;
}

// The page cannot run the swarm: says why (parts as words() takes them),
// in words the visitor can act on, with a link to the page in a tab of its
// own where that would help.
function fail(why, link) {
  if (state() === 'failed' || state() === 'ended')
    return;
  var said = document.getElementById('failure');
  said.textContent = '';
  said.appendChild(document.createElement('p')).appendChild(document.createElement('strong')).textContent =
    'The swarm cannot run here.';
  said.appendChild(words(why));
  if (link)
    said.appendChild(document.createElement('p')).appendChild(tab_link(link, 'Open the swarm in a tab of its own'));
  set_state('failed');
}

// A link saying text that opens address in a tab of its own, away from
// whatever frame the page is shown in.
function tab_link(address, text) {
  var a = document.createElement('a');
  a.href = address;
  a.target = '_blank';
  a.rel = 'noopener';
  a.textContent = text;
  return a;
}

// Whether the page runs with an opaque origin, as in a portal's sandboxed
// frame without allow-same-origin: it may load its own scripts there, but
// neither fetch its own files nor keep them.
function opaque_origin() {
  return self.origin === 'null' && location.protocol !== 'file:';
}

// Whether the page has an origin of its own to keep files and start
// workers in: not with an opaque origin, nor opened as a file.
function own_origin() {
  return self.origin !== 'null' && location.protocol !== 'file:';
}

// Whether one of the page's controls has the focus, rather than the field.
function control_focused() {
  var focused = document.activeElement;
  return focused && focused !== body && focused !== document.documentElement && focused !== field;
}

// The field as large as the window allows, its pixels square and sharp.
// Below one screen pixel a field pixel the platform draws it smoothed.
function fit() {
  var stage = document.getElementById('stage');
  var scale = Math.min(stage.clientWidth / FIELD_W, stage.clientHeight / FIELD_H);
  field.style.width = Math.floor(FIELD_W * scale) + 'px';
  field.style.height = Math.floor(FIELD_H * scale) + 'px';
}

// Whether the media query holds, where the browser can tell.
function media(query) {
  return !!(window.matchMedia && window.matchMedia(query).matches);
}

// The words and controls fit the device: a touch screen gets the keys'
// controls and is told to tap; the keys are named wherever a keyboard may
// be there, which is anywhere but a device whose first pointer is a finger
// and has no finer one (a phone, a tablet): a touch-screen computer gets
// both, and so does a browser that says nothing of its pointers; reduced
// motion is said in the warning.
function fit_words() {
  var touch = navigator.maxTouchPoints > 0 || media('(any-pointer: coarse)');
  body.classList.toggle('touch', touch);
  body.classList.toggle('keys', !(media('(pointer: coarse)') && !media('(any-pointer: fine)')));
  body.classList.toggle('reduced', !!(motion && motion.matches));
  fit();
}
