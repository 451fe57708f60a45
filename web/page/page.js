// What the page's scripts share: the field, the page's one state, saying
// why the swarm cannot run, and where the page runs from. Loaded after
// the words (words.js); main.js, loaded last, starts it all. The page's
// layout is its styles' alone, decided by the device from the first paint.
/* global word, when_words */
/* exported field, body, state, set_state, fail, failure, opaque_origin,
   own_origin, control_focused, media, tab_link */
'use strict';
var field = document.getElementById('field');
var body = document.body;

// The page's scripts run: the words for a page that cannot run them stay
// out of sight. A browser that tells of touch points its pointer media do
// not (an older one, a touch screen beside a mouse) gets the touch words
// and controls too.
document.documentElement.classList.add('scripted');
body.classList.toggle('touch', navigator.maxTouchPoints > 0);

function state() {
  return body.dataset.state;
}

// The page's one state, in data-state for the styles: loading, waiting,
// running, ended or failed. The words for the others are hidden, by markup
// as the page is first written.
function set_state(now) {
  body.dataset.state = now;
  document.querySelectorAll('[data-when]').forEach(function (words) {
    words.hidden = words.dataset.when.split(' ').indexOf(now) < 0;
  });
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

// An error whose message is why (words to be said, as said() gives them),
// with a link to the page in a tab of its own where that would help.
function failure(why, link) {
  var e = new Error(why().map(function (part) { return part.code || part; }).join(''));
  e.why = why;
  e.link = link;
  return e;
}

// The page cannot run the swarm: says why (words to be said, as said()
// gives them, or plain text), in words the visitor can act on and in
// their language, with a link to the page in a tab of its own where that
// would help.
function fail(why, link) {
  if (state() === 'failed' || state() === 'ended')
    return;
  set_state('failed');
  when_words(function () {
    var said = document.getElementById('failure');
    said.textContent = '';
    said.appendChild(document.createElement('p')).appendChild(document.createElement('strong')).textContent =
      word('cannot_run');
    said.appendChild(words(typeof why === 'function' ? why() : why));
    if (link) {
      var open = said.appendChild(document.createElement('p'));
      open.textContent = word('open_tab') + ' ';
      open.appendChild(tab_link(link, link));
    }
  });
}

// A link saying text that opens address in a tab of its own, away from
// whatever frame the page is shown in. A frame that forbids new tabs
// opens nothing: the address then is there to copy, and the page lets the
// browser's menu over a link be.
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

// Whether the media query holds, where the browser can tell.
function media(query) {
  return !!(window.matchMedia && window.matchMedia(query).matches);
}
