// The page's clip worker. As the run goes on it keeps the last seconds of
// the field, each frame squeezed as it comes into runs of one index, with
// the palette shown then. Asked for a clip, it encodes the frames kept
// (gifframe.c, through giflib) as GIF frames of the field's own indices,
// each with its palette as its colour table, held to at most three changes
// a second so that a clip passed on never flashes faster than that, and
// lays them end to end into one looping GIF, 25 frames a second of play.
// The costly encoding happens only then, a frame at a time, so that keeping
// frames takes little from the run and goes on while a clip is made.
//   page -> worker: { frame: Uint8Array indices, colours: Uint8Array RGB, width, height, at: ms of play }
//                   { clip: true }
//   worker -> page: { kept: the frame's buffer, given back } once a frame is kept;
//                   { clip: Blob or null }
'use strict';
importScripts('clip-gif.js');

const KEEP_MS = 5000;  // how far back a clip reaches, ms
const CALM_MS = 500;   // the least time between two palettes in a clip, ms, as on the page
const PERIOD_MS = 40;  // the time between two frames of a clip, ms: 25 a second
const COLOURS = 768;   // a palette: 256 colours of R, G, B bytes
const HEAD = 13;       // a GIF's header and screen descriptor, without a global colour table
const LONGEST_RUN = 0x7FFF;  // a run's length in at most two bytes
// The application extension that makes a GIF loop for ever.
const LOOP = [0x21, 0xFF, 0x0B, ...[...'NETSCAPE2.0'].map((c) => c.charCodeAt(0)), 0x03, 0x01, 0x00, 0x00, 0x00];

let gif = null;        // the encoder, once loaded
let room = 0, room_size = 0;  // the encoder's memory for a frame and its palette, and its size
let head = null;       // the header and screen descriptor the encoder writes
const frames = [];     // { at: ms, width, height, runs, colours }, oldest first, the last KEEP_MS
let scratch = new Uint8Array(0);  // room for squeezing a frame

ClipGif().then((made) => { gif = made; });

// The indices as runs of one value: the value, then the run's length in
// one byte below 128, or in two with the first's top bit set.
function squeeze(indices) {
  if (scratch.length < indices.length * 3)
    scratch = new Uint8Array(indices.length * 3);
  let out = 0;
  for (let i = 0; i < indices.length;) {
    const value = indices[i];
    let end = i + 1;
    while (end < indices.length && indices[end] === value && end - i < LONGEST_RUN)
      end++;
    const length = end - i;
    scratch[out++] = value;
    if (length < 0x80) {
      scratch[out++] = length;
    } else {
      scratch[out++] = 0x80 | (length >> 8);
      scratch[out++] = length & 0xFF;
    }
    i = end;
  }
  return scratch.slice(0, out);
}

// Spreads runs back into indices from offset at in into.
function spread(runs, into, at) {
  for (let i = 0; i < runs.length;) {
    const value = runs[i++];
    let length = runs[i++];
    if (length & 0x80)
      length = ((length & 0x7F) << 8) | runs[i++];
    into.fill(value, at, at + length);
    at += length;
  }
}

// Keeps a frame taken at time at, dropping those older than a clip reaches.
function keep({ frame, colours, width, height, at }) {
  if (frame.length !== width * height || colours.length !== COLOURS)
    return;
  frames.push({ at, width, height, runs: squeeze(frame), colours });
  while (frames[0].at < at - KEEP_MS)
    frames.shift();
}

// Whether two palettes are the same.
function same(a, b) {
  for (let i = 0; i < COLOURS; i++)
    if (a[i] !== b[i])
      return false;
  return true;
}

// The clip's frames from those kept: one every PERIOD_MS of play, back
// from the last, each the latest kept at or before its time, so the last
// is the screen at the press and a frame the browser drew fewer of shows
// longer. Each with its time, and its palette: a frame's own replaces the
// one shown only once CALM_MS have gone by since the last change.
function on_grid(kept) {
  const grid = [];
  let i = kept.length - 1;
  for (let at = kept[i].at; at >= kept[0].at; at -= PERIOD_MS) {
    while (i > 0 && kept[i].at > at)
      i--;
    grid.unshift({ frame: kept[i], at });
  }
  let shown = null, shown_at = 0;
  for (const g of grid) {
    if (!shown || (!same(g.frame.colours, shown) && g.at - shown_at >= CALM_MS)) {
      shown = g.frame.colours;
      shown_at = g.at;
    }
    g.colours = shown;
  }
  return grid;
}

// The grid with each run of one frame under one palette made one frame of
// the GIF, shown for as many periods.
function runs_of(grid) {
  const runs = [];
  for (const g of grid) {
    const last = runs[runs.length - 1];
    if (last && last.frame === g.frame && last.colours === g.colours)
      last.periods++;
    else
      runs.push({ frame: g.frame, colours: g.colours, periods: 1 });
  }
  return runs;
}

// A moment for the messages waiting: frames kept while a clip is made.
function breathe() {
  return new Promise((done) => setTimeout(done, 0));
}

// One frame as a GIF part, from its control block to its last data block,
// shown through colours for delay hundredths of a second. The header it was
// written under, the same for every frame, is kept in head.
function encode(f, colours, delay) {
  const size = f.width * f.height;
  if (room_size !== size + COLOURS) {
    room_size = size + COLOURS;
    room = gif._clip_room(room_size);
  }
  spread(f.runs, gif.HEAPU8, room);
  gif.HEAPU8.set(colours, room + size);
  const made = gif._clip_frame(room, f.width, f.height, room + size, delay);
  if (!made)
    throw new Error('the GIF encoder failed');
  const bytes = gif.HEAPU8.subarray(gif._clip_made(), gif._clip_made() + made);
  head = head || bytes.slice(0, HEAD);
  return bytes.slice(HEAD, made - 1);  // less the trailer
}

// The frames kept now as one looping GIF, 25 frames a second of play,
// encoded a frame at a time; null where there is none.
async function clip() {
  if (!gif || !frames.length)
    return null;
  const parts = [];
  for (const run of runs_of(on_grid(frames.slice()))) {
    parts.push(encode(run.frame, run.colours, run.periods * PERIOD_MS / 10));
    await breathe();
  }
  return new Blob([head, new Uint8Array(LOOP), ...parts, new Uint8Array([0x3B])], { type: 'image/gif' });
}

self.onmessage = (e) => {
  if (e.data.clip) {
    clip().catch((failure) => {
      console.warn(`No clip: ${failure.message}`);
      return null;
    }).then((made) => self.postMessage({ clip: made }));
  } else {
    keep(e.data);
    self.postMessage({ kept: e.data.frame }, [e.data.frame.buffer]);
  }
};
