// The page's clip worker. As the run goes on it keeps the last seconds of
// the field, each frame encoded as it comes (gifframe.c, through giflib)
// into a GIF frame of the field's own indices with the palette shown then
// as its colour table. Asked for a clip, it lays the frames end to end into
// one GIF, their palettes held to at most three changes a second, so that
// a clip passed on never flashes faster than that.
//   page -> worker: { frame: Uint8Array indices, colours: Uint8Array RGB, width, height, at: ms }
//                   { clip: true }
//   worker -> page: { kept: true } once a frame is encoded; { clip: Blob or null }
'use strict';
importScripts('clip-gif.js');

const KEEP_MS = 5000;  // how far back a clip reaches, ms
const CALM_MS = 334;   // the least time between two palettes in a clip, ms
const COLOURS = 768;   // a palette: 256 colours of R, G, B bytes
// Where things stand in the encoder's one-frame GIF (no global colour table):
const HEAD = 13;       // the header and screen descriptor, which every clip opens with
const DELAY_AT = 4;    // in a frame's part, its delay in 1/100 s, little-endian, in its graphic control block
const COLOURS_AT = 18; // in a frame's part, its colour table, after the control block (8) and image descriptor (10)
// The application extension that makes a GIF loop for ever.
const LOOP = [0x21, 0xFF, 0x0B, ...'NETSCAPE2.0'].map((c) => (typeof c === 'string' ? c.charCodeAt(0) : c))
  .concat([0x03, 0x01, 0x00, 0x00, 0x00]);

let gif = null;        // the encoder, once loaded
let room = 0, size = 0;  // the encoder's memory for one frame and its palette, and its size
let head = null;       // the header and screen descriptor the encoder writes
const frames = [];     // { at: ms, part: the frame from its control block to its last data block }

ClipGif().then((made) => { gif = made; });

// Encodes a frame taken at time at and keeps it, dropping those older than a clip reaches.
function keep({ frame, colours, width, height, at }) {
  if (!gif || frame.length !== width * height || colours.length !== COLOURS)
    return;
  if (size !== frame.length + COLOURS) {
    size = frame.length + COLOURS;
    room = gif._clip_room(size);
  }
  gif.HEAPU8.set(frame, room);
  gif.HEAPU8.set(colours, room + frame.length);
  const made = gif._clip_frame(room, width, height, room + frame.length);
  if (!made)
    return;
  const bytes = gif.HEAPU8.subarray(gif._clip_made(), gif._clip_made() + made);
  head = head || bytes.slice(0, HEAD);
  frames.push({ at, part: bytes.slice(HEAD, made - 1) });  // less the trailer
  while (frames.length && frames[0].at < at - KEEP_MS)
    frames.shift();
}

// Whether two palettes are the same, from offsets a and b.
function same(bytes, a, b) {
  for (let i = 0; i < COLOURS; i++)
    if (bytes[a + i] !== bytes[b + i])
      return false;
  return true;
}

// The frames kept as one looping GIF. Each frame shows until the next was
// taken; a frame's palette replaces the one shown only once CALM_MS have
// gone by since the last change, the latest one then.
function clip() {
  if (!frames.length)
    return null;
  const length = HEAD + LOOP.length + frames.reduce((sum, f) => sum + f.part.length, 0) + 1;
  const out = new Uint8Array(length);
  out.set(head, 0);
  out.set(LOOP, HEAD);
  let at = HEAD + LOOP.length, shown = -1, shown_at = 0;
  const start = frames[0].at;
  const hundredths = (f) => Math.round((f.at - start) / 10);
  frames.forEach((f, i) => {
    out.set(f.part, at);
    const delay = i + 1 < frames.length ? Math.max(2, hundredths(frames[i + 1]) - hundredths(f)) : 4;
    out[at + DELAY_AT] = delay & 0xFF;
    out[at + DELAY_AT + 1] = delay >> 8;
    const colours = at + COLOURS_AT;
    if (shown < 0 || (!same(out, colours, shown) && f.at - shown_at >= CALM_MS)) {
      shown = colours;
      shown_at = f.at;
    } else {
      out.copyWithin(colours, shown, shown + COLOURS);
    }
    at += f.part.length;
  });
  out[at] = 0x3B;  // the trailer
  return new Blob([out], { type: 'image/gif' });
}

self.onmessage = (e) => {
  if (e.data.clip) {
    self.postMessage({ clip: clip() });
  } else {
    keep(e.data);
    self.postMessage({ kept: true });
  }
};
