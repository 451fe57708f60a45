// The page on a touch screen: a small phone upright and sideways and a
// tablet in Chromium's mobile emulation, and a finger in Firefox and
// WebKitGTK where their drivers can touch. Start stands in view, a tap
// starts the run, a drag over the words scrolls them, a drag over the
// field steers, nothing a finger does moves or leaves the page, and the
// touch controls stand for Enter and Escape; a computer with a touch
// screen names its keys as well.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');
const { ENGINES, launch, sleep } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const SCREENS = [
  { name: 'a small phone upright', width: 360, height: 640 },
  { name: 'a small phone sideways', width: 740, height: 360 },
  { name: 'a tablet', width: 820, height: 1180 },
];
const SLOW = 60000;    // bytes a second, a slow phone network's pace
const FINGER = 44;     // the least size of a control for a finger, CSS pixels
const TOUCH_BAR = 64;  // the page's bar under the field on a touch screen, CSS pixels

// The page on screen, its program waiting; loaded at slow bytes a second
// where given, as a slow phone network brings it.
async function open_on(engine, screen, slow = 0) {
  const page = await b.open(engine, PAGE, { width: screen.width, height: screen.height, mobile: true,
    state: slow ? null : 'waiting' });
  if (slow)
    await b.load_slowly(page, slow);
  return page;
}

// Starts the run with a tap on field pixel x, y.
async function tap_start(page, x, y) {
  const p = await b.client_point(page, x, y);
  await page.touch([[p.x, p.y]]);
  await b.wait_for_passes(page, 5);
}

// Starts the run with a tap, its crosshair bright enough to find.
async function tap_start_bright(page) {
  await tap_start(page, 400, 300);
  await b.bright_crosshair(page);
}

// Drags a finger over field pixels from to to, in steps.
async function drag(page, from, to, steps = 12) {
  const points = [];
  for (let i = 0; i <= steps; i++) {
    const p = await b.client_point(page, from[0] + ((to[0] - from[0]) * i) / steps,
      from[1] + ((to[1] - from[1]) * i) / steps);
    points.push([p.x, p.y]);
  }
  await page.touch(points);
}

// Where the page stands: its address, history, scroll and zoom.
function where(page) {
  return page.evaluate(() => ({
    address: location.href, history: history.length, scroll: [scrollX, scrollY],
    zoom: visualViewport ? visualViewport.scale : 1, state: document.body.dataset.state,
  }));
}

// Asserts that the crosshair crosses within a pixel of field point x, y,
// or within a CSS pixel where the field is shown smaller than 1:1 (a finger
// lands on whole CSS pixels).
async function crosshair_near(page, x, y, what) {
  await b.more_passes(page, 3);
  await b.browser_frames(page);
  const seen = await b.look(page);
  const near = await page.evaluate((W) => Math.max(1, Math.ceil(W / document.getElementById('field').clientWidth)), b.W);
  assert.ok(Math.abs(seen.column - x) <= near && Math.abs(seen.row - y) <= near,
    `${what}: the crosshair crossed at ${seen.column},${seen.row}, not at the finger's ${x},${y}`);
}

// Whether the element matching selector lies wholly in the window.
function in_view(page, selector) {
  return page.evaluate((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
  }, selector);
}

const PHONE_CASES = [
  {
    name: 'Start stands in view, large enough for a finger, and a tap on it starts the run',
    async run(page) {
      assert.ok(await in_view(page, '#start'), 'the Start button is out of view');
      const start = await b.centre_of(page, '#start');
      assert.ok(start.width >= FINGER && start.height >= FINGER,
        `the Start button is ${start.width}x${start.height}, too small for a finger`);
      await page.touch([[start.x, start.y]]);
      await b.wait_for_passes(page, 5);
    },
  },
  {
    name: 'nothing on the page moves of itself through loading, waiting and the start, on a slow network',
    slow: SLOW,
    async run(page) {
      await tap_start(page, 400, 300);
      const shifts = await b.layout_shifts(page);
      assert.equal(shifts.total, 0, `the layout shifted by ${shifts.total.toFixed(3)}, moving ${shifts.moved.join(', ')}`);
    },
  },
  {
    name: 'a drag over the words scrolls them where they overflow, and never starts the run',
    async run(page) {
      const words = await page.evaluate(() => {
        const n = document.getElementById('notice');
        const r = n.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, overflow: n.scrollHeight - n.clientHeight };
      });
      const x = words.left + words.width / 2;
      await page.touch([[x, words.top + words.height * 0.8], [x, words.top + words.height * 0.6],
        [x, words.top + words.height * 0.4], [x, words.top + words.height * 0.2]]);
      await sleep(500);
      assert.equal((await where(page)).state, 'waiting', 'a drag over the words started the run');
      assert.equal(await b.passes(page), 0, 'the program ran after a drag over the words');
      if (words.overflow > 0)
        assert.ok(await page.evaluate(() => document.getElementById('notice').scrollTop > 0),
          'the words are taller than the screen and did not scroll under the finger');
    },
  },
  {
    name: 'a tap starts the run, and the page says to tap, and names Enter where it names New palette',
    async run(page) {
      const text = await page.evaluate(() => document.getElementById('notice').innerText);
      assert.match(text, /tap the field/, 'the page does not say to tap');
      // A phone or a tablet may have a keyboard, whose Enter flashes too.
      assert.match(text, /While Enter or New palette is held/, `the warning says: ${text}`);
      await tap_start(page, 400, 300);
      assert.equal((await where(page)).state, 'running', 'the page does not say it runs');
    },
  },
  {
    name: 'a swipe down from the top, or across the field, leaves the page waiting',
    async run(page) {
      const width = await page.evaluate(() => innerWidth);
      const points = [];
      for (let y = 20; y <= 400; y += 38)
        points.push([width / 2, y]);
      await page.touch(points);
      await drag(page, [100, 300], [700, 300]);
      await sleep(500);
      assert.equal((await where(page)).state, 'waiting', 'a swipe started the run');
      assert.equal(await b.passes(page), 0, 'the program ran after a swipe');
    },
  },
  {
    name: 'a finger dragged across the field and back to where it went down leaves the page waiting',
    async run(page) {
      const out_and_back = [];
      for (const x of [100, 175, 250, 325, 400, 325, 250, 175, 101]) {
        const p = await b.client_point(page, x, 300);
        out_and_back.push([p.x, p.y]);
      }
      await page.touch(out_and_back);
      await sleep(1000);
      assert.equal((await where(page)).state, 'waiting', 'a drag out and back started the run');
      assert.equal(await b.passes(page), 0, 'the program ran after a drag out and back');
    },
  },
  {
    name: 'a drag steers the crosshair to the finger',
    async run(page) {
      await tap_start_bright(page);
      await drag(page, [100, 100], [600, 420]);
      await crosshair_near(page, 600, 420, 'after a drag');
      await drag(page, [600, 420], [250, 500]);
      await crosshair_near(page, 250, 500, 'after a second drag');
    },
  },
  {
    name: 'drags and a pinch over the field leave the page where it is',
    async run(page) {
      await tap_start(page, 400, 300);
      const before = await where(page);
      await drag(page, [2, 300], [790, 300]);    // from the left edge, as a swipe back is
      await drag(page, [400, 2], [400, 590]);    // from the top, as a pull to reload is
      const centre = await b.client_point(page, 400, 300);
      await page.pinch(centre.x, centre.y, 40, 300);
      await sleep(500);
      assert.deepEqual(await where(page), before, 'the page moved, zoomed or went elsewhere');
      assert.ok((await b.passes(page)) > 5, 'the run stopped');
    },
  },
  {
    name: 'Save clip stands in view and hands the share sheet a GIF file',
    async run(page) {
      await tap_start(page, 400, 300);
      // The system's share sheet, stood in for: it takes what it is given.
      await page.evaluate(() => {
        window.shared = [];
        navigator.canShare = (what) => !!(what && what.files && what.files.length);
        navigator.share = async (what) => {
          const f = what.files[0];
          const head = new Uint8Array(await f.slice(0, 6).arrayBuffer());
          window.shared.push({ name: f.name, type: f.type, size: f.size, head: String.fromCharCode(...head) });
        };
      });
      await sleep(1000);
      assert.ok(await in_view(page, '#clip'), 'Save clip is out of view');
      const clip = await b.centre_of(page, '#clip');
      assert.ok(clip.width >= FINGER && clip.height >= FINGER, `Save clip is ${clip.width}x${clip.height}, too small for a finger`);
      await page.touch([[clip.x, clip.y]]);
      await page.wait_for(() => window.shared.length > 0, 30000);
      const [shared] = await page.evaluate(() => window.shared);
      assert.match(shared.name, /^swarm-\d{8}-\d{6}\.gif$/, 'the file shared is not named as a clip');
      assert.equal(shared.type, 'image/gif', 'the file shared is not a GIF');
      assert.equal(shared.head, 'GIF89a', 'the file shared does not open as a GIF');
      assert.ok(shared.size > 10000, `the clip shared is only ${shared.size} bytes`);
      assert.equal((await where(page)).state, 'running', 'the run stopped');
    },
  },
  {
    name: 'New palette held changes the colours, and End ends the run with status 0',
    async run(page) {
      // At the left edge no square falls back on a colour of its own.
      await tap_start(page, 0, 300);
      for (const id of ['palette', 'end', 'clip', 'fullscreen']) {
        assert.ok(await in_view(page, '#' + id), `the ${id} control is out of view`);
        const c = await b.centre_of(page, '#' + id);
        assert.ok(c.width >= FINGER && c.height >= FINGER, `the ${id} control is ${c.width}x${c.height}, too small for a finger`);
      }
      const before = new Set((await b.look(page)).colours);
      const c = await b.centre_of(page, '#palette');
      await page.touch_hold(c.x, c.y, () => b.more_passes(page, 5));
      await b.more_passes(page, 3);
      await b.browser_frames(page);
      const now = (await b.look(page)).colours;
      const fresh = now.filter((colour) => !before.has(colour)).length / now.length;
      assert.ok(fresh > 0.5, `New palette held brought only ${(fresh * 100).toFixed(0)}% new colours`);
      const end = await b.centre_of(page, '#end');
      await page.touch([[end.x, end.y]]);
      await b.wait_for_state(page, 'ended', 10000);
      assert.equal(await page.evaluate(() => document.body.dataset.status), '0', 'the run ended with another status');
    },
  },
];

for (const name of ENGINES) {
  describe(`touch in ${name}`, () => {
    let engine;
    before(async () => { engine = await launch(name); });
    after(async () => { await engine.close(); });
    // Phone emulation is Chromium's alone.
    for (const screen of name === 'chromium' ? SCREENS : []) {
      for (const c of PHONE_CASES) {
        test(`${screen.name}: ${c.name}`, async () => {
          const page = await open_on(engine, screen, c.slow);
          await c.run(page);
          await b.no_errors(page);
          await page.close();
        });
      }
    }
    // A computer with a touch screen: its keyboard is named wherever a key
    // can flash, and the touch controls are there too.
    if (name !== 'webkit') test('a touch-screen computer names Enter and its keys, and New palette too', async () => {
      const page = await b.open(engine, PAGE, { width: b.W, height: b.H + TOUCH_BAR, touch: true });
      const text = await page.evaluate(() => document.getElementById('notice').innerText);
      assert.match(text, /While Enter or New palette is held/, `the warning says: ${text}`);
      assert.match(text, /Enter draws a fresh palette; Escape ends the run/, 'the keys are not named');
      assert.match(text, /On a touch screen, New palette and End do the same/, 'the touch controls are not named');
      assert.match(text, /Click or tap the field, or press Space, to start/, 'the keyboard\'s and the finger\'s start are not said');
      assert.match(text, /arrow keys steer/, 'the arrow keys are not said');
      await b.no_errors(page);
      await page.close();
    });
    // The other engines' fingers, without a phone's screen.
    if (name !== 'chromium') test('a drag leaves the page waiting, a tap starts the run and a finger steers it', async () => {
      // A touch seen, the page's bar grows to fit a finger: the window
      // grows with it, to keep the field at 1:1.
      const page = await b.open(engine, PAGE, { width: b.W, height: b.H + TOUCH_BAR });
      await drag(page, [100, 300], [700, 300]);
      await sleep(500);
      assert.equal(await b.passes(page), 0, 'a drag across the field started the run');
      await tap_start_bright(page);
      await drag(page, [100, 100], [600, 420]);
      await crosshair_near(page, 600, 420, 'after a drag');
      await b.no_errors(page);
      await page.close();
    });
  });
}
