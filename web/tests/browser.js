// What the page's tests share: the page opened in an engine (engines.js),
// and looks at the field as the player sees it, read back from the canvas
// or from a screenshot. The field's pictures are summed up inside the page,
// so that only the answers cross over.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { PNG } = require('pngjs');
const { serve } = require('../serve.js');

const W = 800, H = 600;  // the field, pixels
const BAR = 40;          // the page's bar under the field, CSS pixels, without a touch screen

// The page from folder root in engine (a launched engine), in a window
// that shows the field at scale times its size (or of width by height),
// once it is in state (waiting: loaded, the program waiting for the player);
// with state null, a tab not yet sent anywhere. With portal (a sandbox's
// tokens), a game portal's page on another origin shows it in a sandboxed
// frame filling the window, and the page's looks go into the frame; with
// portal_height, the portal's page is that many CSS pixels tall, the frame
// at its top.
async function open(engine, root, { scale = 1, query = '', state = 'waiting', portal = null, portal_height = 0,
  ...window } = {}) {
  const page = await engine.open(root, { width: W * scale, height: H * scale + BAR, ...window });
  if (state) {
    const address = page.base + 'index.html' + query;
    if (portal === null)
      await page.goto(address);
    else
      await enter_portal(page, address, portal, portal_height);
    await wait_for_state(page, state);
  }
  return page;
}

// Shows address in a portal's frame with sandbox tokens: the portal's page
// on a server of its own, a second origin, until the page closes; height
// CSS pixels tall where given, the frame at its top, else the frame filling it.
async function enter_portal(page, address, sandbox, height) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-portal-'));
  fs.writeFileSync(path.join(folder, 'index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>a game portal</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#333${height ? `;height:${height}px` : ''}">
<iframe src="${address}" sandbox="${sandbox}" allow="fullscreen"
        style="position:${height ? 'absolute' : 'fixed'};left:0;top:0;width:100%;height:${height ? '100vh' : '100%'};border:0"></iframe>
</body></html>`);
  const portal = await serve(folder, 0);
  const close = page.close.bind(page);
  page.close = async () => {
    await close();
    portal.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  };
  await page.goto(`http://127.0.0.1:${portal.address().port}/index.html`);
  await page.enter_frame(page.base);
}

// Waits until the page's state is one of states (a word, or words apart).
function wait_for_state(page, states, timeout = 30000) {
  return page.wait_for((states) => states.split(' ').includes(document.body.dataset.state), timeout, states);
}

// A page client point over field pixel x, y: a whole CSS pixel where the
// field pixel holds one, since some engines round what they are sent.
async function client_point(page, x, y) {
  const r = await page.evaluate(() => {
    const c = document.getElementById('field');
    const b = c.getBoundingClientRect();
    return { left: b.left, top: b.top, scale: b.width / c.width };
  });
  const inside = (from, at) => {
    const whole = Math.ceil(from + at * r.scale);
    return whole < from + (at + 1) * r.scale ? whole : from + (at + 0.5) * r.scale;
  };
  return { x: inside(r.left, x), y: inside(r.top, y) };
}

// The client point at the centre of the page element matching selector.
function centre_of(page, selector) {
  return page.evaluate((selector) => {
    const b = document.querySelector(selector).getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, width: b.width, height: b.height };
  }, selector);
}

// Starts the run with a click on field pixel x, y, and waits for its first passes.
async function start_with_click(page, x = W / 2, y = H / 2) {
  const p = await client_point(page, x, y);
  await page.click(p.x, p.y);
  await wait_for_passes(page, 5);
}

// How many passes the program's loop has made.
function passes(page) {
  return page.evaluate(() => (typeof Module === 'object' && Module._web_rests ? Module._web_rests() : 0));
}

// Waits until the loop has made at least n passes; failing, says what the
// page reported meanwhile.
async function wait_for_passes(page, n) {
  try {
    await page.wait_for((n) => typeof Module === 'object' && Module.calledRun && Module._web_rests() >= n, 30000, n);
  } catch (e) {
    const errors = await page.all_errors().catch(() => []);
    throw new Error(`the loop did not make ${n} passes (${await passes(page).catch(() => '?')} made); ` +
      `the page reported: ${errors.join('; ') || 'nothing'}`, { cause: e });
  }
}

// Waits for the loop to make n more passes.
async function more_passes(page, n) {
  await wait_for_passes(page, (await passes(page)) + n);
}

// Waits for the browser to show at least frames more frames.
function browser_frames(page, frames = 3) {
  return page.evaluate((frames) => new Promise((done) => {
    const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : done());
    next(frames);
  }), frames);
}

// Makes sure the crosshair can be told from the black background: a
// palette may give it a colour of nearly black, so Enter draws new ones
// until the canvas shows both its lines.
async function bright_crosshair(page) {
  for (let tries = 0; tries < 20; tries++) {
    const seen = await look(page);
    if (seen.column >= 0 && seen.row >= 0)
      return;
    await hold_key(page, 'Enter', 1);
    await browser_frames(page);
  }
}

// Holds key down over several passes, so that the loop sees it.
async function hold_key(page, code, passes = 5) {
  await page.key_down(code);
  await more_passes(page, passes);
  await page.key_up(code);
}

// A summary of the canvas as drawn: lit pixels, the crosshair's crossing
// (the one column and row that are one colour from edge to edge, or -1),
// the distinct lit colours, and a fingerprint of every pixel.
function look(page) {
  return page.evaluate((W, H) => {
    const pixels = new Uint32Array(document.getElementById('field').getContext('2d')
      .getImageData(0, 0, W, H).data.buffer);
    // Black, or nothing drawn yet, is the background.
    const dark = (p) => (p & 0xffffff) === 0;
    let lit = 0, hash = 0;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i++) {
      hash = (Math.imul(hash, 31) + pixels[i]) | 0;
      if (!dark(pixels[i])) {
        lit++;
        colours.add(pixels[i]);
      }
    }
    const line = (count, at) => {
      const first = at(0);
      if (dark(first)) return false;
      for (let i = 1; i < count; i++) if (at(i) !== first) return false;
      return true;
    };
    let column = -1, row = -1;
    for (let x = 0; x < W && column < 0; x++) if (line(H, (i) => pixels[i * W + x])) column = x;
    for (let y = 0; y < H && row < 0; y++) if (line(W, (i) => pixels[y * W + i])) row = y;
    return { lit, column, row, colours: [...colours], hash };
  }, W, H);
}

// Whether the screenshot shows the crosshair around client point x, y: a
// lit pixel within a pixel of its column in nearly every row of the field,
// and likewise of its row in nearly every column, where the background is
// black. field is the field's client rectangle; ratio, device pixels a CSS pixel.
function crosshair_shown(png, field, x, y, ratio = 1) {
  const image = PNG.sync.read(png);
  const lit = (px, py) => {
    if (px < 0 || py < 0 || px >= image.width || py >= image.height) return false;
    const i = (py * image.width + px) * 4;
    return image.data[i] + image.data[i + 1] + image.data[i + 2] > 24;
  };
  const near = (c) => [-1, 0, 1].map((d) => Math.floor(c * ratio) + d);
  const span = (from, to) => Array.from({ length: Math.floor(to * ratio) - Math.ceil(from * ratio) },
    (_, i) => Math.ceil(from * ratio) + i);
  const rows = span(field.top + 1, field.bottom - 1), columns = span(field.left + 1, field.right - 1);
  const down = rows.filter((py) => near(x).some((px) => lit(px, py))).length / rows.length;
  const across = columns.filter((px) => near(y).some((py) => lit(px, py))).length / columns.length;
  return { down, across };
}

// Fails with the page's errors, if it has any.
// Loads the page into page (opened with state null) from a server slowed to
// rate bytes a second, as a slow phone network brings it, until the page
// waits for the player; the server's pace is then its own again.
async function load_slowly(page, rate) {
  page.server.rate = rate;
  await page.goto(page.base + 'index.html');
  await wait_for_state(page, 'waiting', 60000);
  page.server.rate = 0;
}

// The page's layout shifts so far that no input just before explains, as
// the browser reports them (layout-shift entries), with what moved; null
// where the engine reports none (only Chromium does).
function layout_shifts(page) {
  return page.evaluate(() => new Promise((done) => {
    if (!(PerformanceObserver.supportedEntryTypes || []).includes('layout-shift')) {
      done(null);
      return;
    }
    const seen = new PerformanceObserver((list) => {
      seen.disconnect();
      const shifts = list.getEntries().filter((e) => !e.hadRecentInput);
      done({
        total: shifts.reduce((sum, e) => sum + e.value, 0),
        moved: shifts.flatMap((e) => e.sources.map((s) => s.node?.id || s.node?.nodeName || '?')),
      });
    });
    seen.observe({ type: 'layout-shift', buffered: true });
    // Where there was no shift at all, the observer hears nothing.
    setTimeout(() => { seen.disconnect(); done({ total: 0, moved: [] }); }, 500);
  }));
}

async function no_errors(page) {
  assert.deepEqual(await page.all_errors(), [], 'the page reported errors');
}

// Every language's words, as the page's scripts define them
// (web/page/words/), by language.
function all_words() {
  const page = {};
  page.self = page;
  vm.createContext(page);
  const folder = path.join(__dirname, '..', 'page', 'words');
  for (const file of fs.readdirSync(folder).sort())
    vm.runInContext(fs.readFileSync(path.join(folder, file), 'utf8'), page, { filename: file });
  return page.swarmWords;
}

module.exports = {
  W, H, all_words, open, wait_for_state, client_point, centre_of, start_with_click, passes, wait_for_passes, more_passes,
  browser_frames, bright_crosshair, hold_key, look, crosshair_shown, load_slowly, layout_shifts, no_errors,
};
