// What the page's tests share: a headless Chromium, the page served on
// 127.0.0.1, and looks at the field as the player sees it, read back from
// the canvas. The field's pictures are summed up inside the page, so that
// only the answers cross over.
'use strict';
const assert = require('node:assert/strict');
const puppeteer = require('puppeteer-core');
const { serve } = require('../serve.js');

const W = 800, H = 600;  // the field, pixels
const BAR = 40;          // the page's button bar under the field, CSS pixels

// Chromium with the page served from folder root: { browser, base, close }.
async function launch(root) {
  const server = await serve(root, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.SWARM_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root Chromium has no sandbox; its GPU is a software one here.
    args: ['--no-sandbox', '--disable-gpu', '--mute-audio'],
  });
  return {
    browser,
    base: `http://127.0.0.1:${server.address().port}/`,
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}

// The page opened in a window that shows the field at scale times its size,
// once the program is loaded and waits for the player. errors collects
// every console error and uncaught exception.
async function open(session, { scale = 1, query = '' } = {}) {
  const page = await session.browser.newPage();
  page.errors = [];
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: W * scale, height: H * scale + BAR });
  await page.goto(session.base + 'index.html' + query);
  await page.waitForFunction(() => document.body.dataset.state === 'waiting', { timeout: 30000 });
  return page;
}

// The page's client point over field pixel x, y, at its centre.
async function client_point(page, x, y) {
  const r = await page.$eval('#field', (c) => {
    const b = c.getBoundingClientRect();
    return { left: b.left, top: b.top, scale: b.width / c.width };
  });
  return { x: r.left + (x + 0.5) * r.scale, y: r.top + (y + 0.5) * r.scale };
}

// Starts the run with a click on field pixel x, y, and waits for its first passes.
async function start_with_click(page, x = W / 2, y = H / 2) {
  const p = await client_point(page, x, y);
  await page.mouse.click(p.x, p.y);
  await wait_for_passes(page, 5);
}

// How many passes the program's loop has made.
function passes(page) {
  return page.evaluate(() => Module._web_rests());
}

// Waits until the loop has made at least n passes.
async function wait_for_passes(page, n) {
  await page.waitForFunction((n) => Module._web_rests() >= n, { timeout: 30000 }, n);
}

// Waits for the browser to show at least frames more frames.
function browser_frames(page, frames = 3) {
  return page.evaluate((frames) => new Promise((done) => {
    const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : done());
    next(frames);
  }), frames);
}

// A summary of the canvas as shown: lit pixels, the crosshair's crossing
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

// Fails with the page's errors, if it has any.
function no_errors(page) {
  assert.deepEqual(page.errors, [], 'the page reported errors');
}

module.exports = {
  W, H, launch, open, client_point, start_with_click, passes, wait_for_passes, browser_frames, look,
  no_errors,
};
