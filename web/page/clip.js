// Save clip: the last seconds of the field as a GIF, kept by the clip
// worker (clip-worker.js) as the run goes on and handed over on a press.
/* global word, Module, field, body, state, own_origin, media, tab_link, presses_itself */
/* exported clips */
'use strict';
var CLIP_PERIOD = 40;   // the time between two frames of a clip, ms (25 a second)
var CLIP_PENDING = 2;   // frames sent to the clip worker and not yet kept, at most
var SAID_MS = 6000;     // how long a word on the clip stays, ms

// The clip: the last seconds of the field, which the clip worker
// (clip-worker.js) keeps as the run goes on, one frame every CLIP_PERIOD,
// and Save clip hands over as a GIF: to the system's share sheet where the
// browser can share files (a phone), else as a download. A page that may
// not start a worker of its own (a sandboxed frame, a file) has no clip.
// The recorder's prepare() starts the worker once the program is ready,
// and record() keeps frames from the run's start.
function clips() {
  var button = document.getElementById('clip');
  var worker = null, pending = 0, last = 0, making = false;
  var played = 0, seen = 0;  // the run's time of play, and the browser's at the last look, ms
  var spare = [];  // frame buffers the worker is done with
  var stopped = function () {
    button.hidden = true;
    say(word('clip_stopped'));
  };
  if (!own_origin() || typeof Worker !== 'function')
    return null;
  button.hidden = false;
  clip_view();
  // Sends the screen as it stands, with the palette shown, to the worker.
  var take = function (now, always) {
    var views = Module.webViews, screen = Module.webScreen;
    if (!views || (pending >= CLIP_PENDING && !always))
      return;
    // Copied by set() into a buffer the worker gave back: slice() of a view
    // of the program's memory is forty times slower in every engine tried,
    // and a new buffer each time keeps the collector busy.
    var frame = spare.pop(), colours = rgb_of(views.colours);
    if (!frame || frame.length !== views.screen.length)
      frame = new Uint8Array(views.screen.length);
    frame.set(views.screen);
    pending++;
    worker.postMessage({ frame: frame, colours: colours, width: screen.width, height: screen.height, at: now },
                       [frame.buffer, colours.buffer]);
  };
  // The time of play now: a gap of more than two periods between looks (a
  // hidden tab, which holds the run) counts as one, so that a clip is five
  // seconds of play, not of the clock.
  var play_time = function (now) {
    var gap = now - seen;
    seen = now;
    played += gap > 2 * CLIP_PERIOD ? CLIP_PERIOD : gap;
    return played;
  };
  var tick = function (now) {
    if (state() !== 'running')
      return;
    var at = play_time(now);
    if (at - last >= CLIP_PERIOD) {
      take(at, false);
      last = at - last > 2 * CLIP_PERIOD ? at : last + CLIP_PERIOD;
    }
    requestAnimationFrame(tick);
  };
  var heard = function (e) {
    if (e.data.kept) {
      pending--;
      spare.push(e.data.kept);
    } else if ('clip' in e.data) {
      making = false;
      button.textContent = word('clip');
      if (e.data.clip)
        hand_over(e.data.clip);
      else
        say(word('clip_failed'));
    }
  };
  // One clip a press: a held key's repeats press nothing.
  presses_itself(button);
  button.addEventListener('click', function (e) {
    if (state() === 'running' && !making) {
      making = true;
      button.textContent = word('clip_saving');
      take(play_time(performance.now()), true);  // the screen as it is now ends the clip
      worker.postMessage({ clip: true });
    }
    if (e.detail > 0)
      field.focus({ focusVisible: false });
  });
  return {
    prepare: function () {
      try {
        worker = new Worker('clip-worker.js');
      } catch {
        stopped();
        return;
      }
      worker.onerror = stopped;
      worker.onmessage = heard;
    },
    record: function () {
      if (!worker)
        return;
      seen = performance.now();
      requestAnimationFrame(tick);
    },
  };
}

// The 256 colours the canvas shows (R,G,B,A bytes each) as R,G,B bytes.
function rgb_of(colours) {
  var rgb = new Uint8Array(3 * 256);
  for (var i = 0; i < 256; i++) {
    rgb[3 * i] = colours[i] & 255;
    rgb[3 * i + 1] = (colours[i] >> 8) & 255;
    rgb[3 * i + 2] = (colours[i] >> 16) & 255;
  }
  return rgb;
}

// The clip's file name: swarm- and the local date and time.
function clip_name() {
  var now = new Date(), two = function (n) { return (n < 10 ? '0' : '') + n; };
  return 'swarm-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
    two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.gif';
}

// Says what became of the clip, for SAID_MS, in the bar (a status that
// screen readers read out too).
function say(words) {
  var said = document.getElementById('clip-said');
  said.textContent = words;
  clearTimeout(say.timer);
  say.timer = setTimeout(function () { said.textContent = ''; }, SAID_MS);
}

// Hands the clip over: to the share sheet on a phone or tablet (a finger
// its first pointer) where the browser can share it, else, or where
// sharing fails, as a download, which a computer's visitor expects.
function hand_over(clip) {
  var name = clip_name();
  var file = null;
  try {
    file = new File([clip], name, { type: 'image/gif' });
  } catch {
    // A browser without File: a download serves.
  }
  if (file && media('(pointer: coarse)') && navigator.canShare && navigator.canShare({ files: [file] })) {
    navigator.share({ files: [file], title: 'swarm' }).then(function () {
      say(word('clip_shared'));
    }, function (e) {
      if (e.name !== 'AbortError')
        download(clip, name);
    });
    return;
  }
  download(clip, name);
}

// Whether the page is shown in another page's frame, which may drop a
// download without a word.
function framed() {
  try {
    return window.self !== window.top;
  } catch {
    return true;
  }
}

// Saves blob as a download named name. In another page's frame, which may
// drop the download without a word (a sandbox without allow-downloads),
// the page cannot know it was saved: it says the clip was made, and shows
// it on the page to keep with the browser's own Save image.
function download(blob, name) {
  var a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  body.appendChild(a);
  a.click();
  body.removeChild(a);
  setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  if (!framed()) {
    say(word('clip_saved', { name: name }));
    return;
  }
  say(word('clip_made'));
  show_clip(blob);
}

// The shown clip's Close, which puts it away: the run goes on under it
// meanwhile.
function clip_view() {
  var close = document.getElementById('clip-view-close');
  close.addEventListener('click', function () {
    var view = document.getElementById('clip-view'), image = document.getElementById('clip-image');
    view.hidden = true;
    URL.revokeObjectURL(image.src);
    image.removeAttribute('src');
  });
  presses_itself(close);
}

// Shows the clip on the page as a picture, with how to keep it and the
// page's address, to open it on its own or copy.
function show_clip(blob) {
  var view = document.getElementById('clip-view'), image = document.getElementById('clip-image');
  var words = document.getElementById('clip-view-words');
  if (image.src)
    URL.revokeObjectURL(image.src);
  image.src = URL.createObjectURL(blob);
  words.textContent = word('clip_framed') + ' ';
  words.appendChild(tab_link(location.href, location.href));
  view.hidden = false;
}
