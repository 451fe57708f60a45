// The page as a player meets it, one table of cases run in each engine
// (engines.js): the warning before the run, what starts it and what does
// not, the swarm, the crosshair at the pointer however the field is
// scaled, Enter and the keypad's Enter, the page's buttons and the arrows
// by keyboard, reduced motion, Escape, a tab hidden and shown, the page's
// Content-Security-Policy, and the page in a game portal's sandboxed frame
// on another origin.
// scripts/web.sh --test runs it with the page it built.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { parseGIF, decompressFrames } = require('gifuct-js');
const b = require('./browser.js');
const { ENGINES, launch, sleep } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const SLOW = 60000;       // bytes a second, a slow phone network's pace
const FEWEST_LIT = 3000;  // lit pixels a running field shows at least (300 squares of 36)
const CALM_CHANGES = 3;   // palette changes a second at most, where reduced motion is asked for
const CALM_GAP = 500;     // the least time between two palette changes shown, ms
const CLIP_FRAMES = 50;   // frames a clip holds at least (five seconds at 25 a second, with room)
const CLIP_PERIOD = 40;   // ms a clip's frame shows, or a whole number of times that
const STEER_SPEED = 250;  // field pixels a second a held arrow moves the mouse
const PORTALS = {         // a portal's sandbox, with and without an origin of the page's own
  'with allow-same-origin': 'allow-scripts allow-same-origin allow-pointer-lock allow-popups',
  'without allow-same-origin': 'allow-scripts allow-pointer-lock allow-popups',
};

// The share of the field's lit colours that were not there before keys()
// ran: a new palette brings nearly all new colours.
async function new_colours(page, keys) {
  const before = new Set((await b.look(page)).colours);
  await keys();
  await b.more_passes(page, 3);
  await b.browser_frames(page);
  const now = (await b.look(page)).colours;
  return now.filter((c) => !before.has(c)).length / now.length;
}

// How the element with the focus is marked: its outline's style and width,
// or for the field, which must keep its canvas bare, the border drawn over it.
function focus_mark(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (focused.id === 'field') {
      const over = getComputedStyle(document.getElementById('frame'), '::after');
      return { id: 'field', style: over.content === 'none' ? 'none' : over.borderTopStyle, width: parseFloat(over.borderTopWidth) };
    }
    const style = getComputedStyle(focused);
    return { id: focused.id || focused.tagName, style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  });
}

// Starts the run with Space, and waits for its first passes.
async function start_with_space(page) {
  await page.key_down('Space');
  await page.key_up('Space');
  await b.wait_for_passes(page, 5);
}

// Presses Tab, with Shift where shift.
async function tab(page, shift = false) {
  if (shift) await page.key_down('ShiftLeft');
  await page.key_down('Tab');
  await page.key_up('Tab');
  if (shift) await page.key_up('ShiftLeft');
}

// Holds keys (the last one pressed last, let go first) for about ms, and
// gives how far the crosshair moved meanwhile, in field pixels a second of
// the hold as the page timed it from keydown to keyup.
async function steer(page, keys, ms) {
  const from = await b.look(page);
  await page.evaluate(() => {
    window.held = {};
    document.addEventListener('keydown', (e) => { if (e.code.startsWith('Arrow')) window.held.down = performance.now(); });
    document.addEventListener('keyup', (e) => { if (e.code.startsWith('Arrow')) window.held.up = performance.now(); });
  });
  for (const key of keys) await page.key_down(key);
  await sleep(ms);
  for (const key of [...keys].reverse()) await page.key_up(key);
  await b.more_passes(page, 3);
  await b.browser_frames(page);
  const to = await b.look(page);
  const held = await page.evaluate(() => (window.held.up - window.held.down) / 1000);
  return { x: (to.column - from.column) / held, y: (to.row - from.row) / held, from, to };
}

// Catches the clips the page hands over as downloads, in the page. Only
// Chromium's downloads go to a folder of the test's own: elsewhere the
// download itself is stood in for.
function catch_clips(page) {
  return page.evaluate((stand_in) => {
    window.clips = [];
    const make = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      if (blob.type === 'image/gif') window.clips.push(blob);
      return make(blob);
    };
    if (stand_in) {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (!this.download) click.call(this);
      };
    }
  }, page.engine !== 'chromium');
}

// A fresh folder, where Chromium's downloads go from now on (elsewhere the
// browser's own place serves); the caller removes it.
async function downloads_folder(page) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-clips-'));
  if (page.engine === 'chromium') {
    const cdp = await page.page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  return downloads;
}

// The first clip caught, its bytes.
async function first_clip(page) {
  await page.wait_for(() => window.clips.length > 0, 30000);
  const text = await page.evaluate(async () => {
    const bytes = new Uint8Array(await window.clips[0].arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(text, 'base64');
}

// A fingerprint of a run of palette indices.
function fingerprint(indices) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < indices.length; i++) hash = Math.imul(hash ^ indices[i], 0x01000193) >>> 0;
  return hash;
}

// How many times the crosshair's colour changed on the canvas over ms,
// looked at once a browser frame.
function palette_changes(page, x, ms) {
  return page.evaluate((x, ms) => new Promise((done) => {
    const context = document.getElementById('field').getContext('2d');
    const colour = () => context.getImageData(x, 0, 1, 1).data.join();
    let last = colour(), changes = 0;
    const end = performance.now() + ms;
    const look = () => {
      const now = colour();
      if (now !== last) changes++;
      last = now;
      if (performance.now() < end) requestAnimationFrame(look);
      else done(changes);
    };
    requestAnimationFrame(look);
  }), x, ms);
}

// A copy of the page with a script put back inline, and calls of eval and
// new Function added to its own last script, each noting in the page
// whether it ran.
function planted_page() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-planted-'));
  fs.cpSync(PAGE, folder, { recursive: true });
  const index = path.join(folder, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>',
    '<script>window.planted = Object.assign(window.planted || {}, { inline: true });</script>\n</body>'));
  fs.appendFileSync(path.join(folder, 'main.js'), `
window.planted = window.planted || {};
try { window.planted.eval = eval('1 + 1'); } catch (e) { window.planted.eval_refused = e.name; }
try { window.planted.function = new Function('return 2')(); } catch (e) { window.planted.function_refused = e.name; }
`);
  return folder;
}

// The page's words as a visitor sees them, and whether each of the words
// for a page that cannot start and its loading line are shown.
function seen_words(page) {
  return page.evaluate(() => {
    const shown = (id) => {
      const e = document.getElementById(id);
      return !!e && e.checkVisibility({ visibilityProperty: true }) && getComputedStyle(e).visibility === 'visible';
    };
    const link = document.querySelector('#stuck a');
    return { text: document.body.innerText, stuck: shown('stuck'), loading: shown('loading-line'), link: link?.href };
  });
}

// Hosts whose own policy keeps the page from starting: the visitor reads
// the warning, the loading state's words alone, and, once it is clear the
// page cannot start (at once where even its styles are refused), that the
// page around keeps it from starting, with a link to open it on its own.
const HOSTS = [
  { what: 'refuses its styles and its scripts', policy: "default-src 'self'", at_once: true },
  { what: 'refuses its scripts', policy: "script-src 'self' 'wasm-unsafe-eval'", at_once: false },
];

const CASES = [
  {
    name: 'loads with no error and waits behind the warning, the field still',
    async run(page) {
      const notice = await page.evaluate(() => {
        const n = document.getElementById('notice');
        return { shown: getComputedStyle(n).display !== 'none', text: n.innerText };
      });
      assert.ok(notice.shown, 'the warning is not shown before the run');
      const looks = await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('field'));
        return { cursor: style.cursor, edge: style.boxShadow };
      });
      assert.notEqual(looks.cursor, 'none', 'the pointer is hidden over the field before the run');
      assert.notEqual(looks.edge, 'none', 'the field shows no edge before the run');
      assert.match(notice.text, /Photosensitive seizure warning/, 'the notice does not warn of the flashing');
      assert.match(notice.text, /Click or tap the field, or press Space, to start/, 'the notice does not say how to start');
      assert.doesNotMatch(notice.text, /Loading/, 'the page still says it is loading');
      await sleep(500);
      assert.equal(await b.passes(page), 0, 'the program ran before the player started it');
      assert.equal((await b.look(page)).lit, 0, 'squares are shown before the run');
    },
  },
  {
    name: 'nothing on the page moves of itself through loading, waiting and the start, on a slow network',
    // Only Chromium reports layout shifts to the page.
    engines: ['chromium'],
    open: { state: null },
    async run(page) {
      await b.load_slowly(page, SLOW);
      await b.start_with_click(page);
      const shifts = await b.layout_shifts(page);
      assert.equal(shifts.total, 0, `the layout shifted by ${shifts.total.toFixed(3)}, moving ${shifts.moved.join(', ')}`);
    },
  },
  {
    name: 'a click starts the run and the swarm shows',
    async run(page) {
      await b.start_with_click(page);
      await b.browser_frames(page);
      const seen = await b.look(page);
      assert.ok(seen.lit >= FEWEST_LIT, `only ${seen.lit} lit pixels after the start`);
      const shown = await page.evaluate(() => ({
        notice: getComputedStyle(document.getElementById('notice')).display !== 'none',
        cursor: getComputedStyle(document.getElementById('field')).cursor,
        state: document.body.dataset.state,
      }));
      assert.ok(!shown.notice, 'the warning still covers the field');
      assert.equal(shown.cursor, 'none', 'the pointer shows over the field beside the crosshair');
      assert.equal(shown.state, 'running', 'the page does not say it runs');
    },
  },
  {
    name: 'Space starts the run',
    async run(page) {
      await start_with_space(page);
    },
  },
  {
    name: 'a click on the field as soon as the page is there, its last script a second and a half late, starts the run once the program is ready',
    // Puppeteer's drivers alone return from a load as soon as the page is parsed.
    engines: ['chromium', 'firefox'],
    open: { state: null },
    async run(page) {
      page.server.late.set('/main.js', 1500);
      page.target = page.page;
      await page.page.goto(page.base + 'index.html', { waitUntil: 'domcontentloaded' });
      const early = await page.evaluate(() => typeof when_ready !== 'function');
      const p = await b.client_point(page, 400, 300);
      await page.click(p.x, p.y);
      await b.wait_for_passes(page, 5);
      assert.ok(early, 'the page\'s scripts had run before the click: nothing was early');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', 'the page does not say it runs');
    },
  },
  {
    name: 'a computer without a touch screen shows neither New palette nor End during the run, Save clip and Full screen as ever',
    async run(page) {
      await b.start_with_click(page);
      const shown = await page.evaluate(() => Object.fromEntries(['palette', 'end', 'clip', 'fullscreen'].map((id) =>
        [id, getComputedStyle(document.getElementById(id)).display !== 'none'])));
      assert.deepEqual(shown, { palette: false, end: false, clip: true, fullscreen: true }, 'the bar during the run');
    },
  },
  {
    name: 'Tab and Shift+Tab move between the field and the controls, each marked, and never start the run',
    async run(page) {
      const stops = [];
      for (const shift of [false, false, false, true]) {
        await tab(page, shift);
        stops.push(await focus_mark(page));
      }
      const focused = stops.map((s) => s.id);
      await sleep(300);
      assert.equal(await b.passes(page), 0, `Tab started the run (the focus went ${focused.join(', ')})`);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'waiting', 'the page left its waiting state');
      for (const id of ['field', 'start', 'fullscreen'])
        assert.ok(focused.includes(id), `Tab never reached ${id}: ${focused.join(', ')}`);
      // A window without the focus matches no :focus: WebKitGTK's, under the
      // tests' X display with no window manager, has it in some runs only.
      if (await page.evaluate(() => document.hasFocus())) {
        const unmarked = stops.filter((s) => s.style === 'none' || !(s.width > 0)).map((s) => s.id);
        assert.deepEqual(unmarked, [], 'these Tab stops show no focus mark');
      }
    },
  },
  {
    name: 'Enter on the focused Start button starts the run',
    async run(page) {
      await page.evaluate(() => document.getElementById('start').focus());
      await page.key_down('Enter');
      await page.key_up('Enter');
      await b.wait_for_passes(page, 5);
    },
  },
  {
    name: 'Space after Full screen is pressed with the mouse starts the run; the button says how to leave',
    async run(page) {
      const full = await b.centre_of(page, '#fullscreen');
      await page.click(full.x, full.y);
      await sleep(500);
      const shown = await page.evaluate(() => ({
        full: !!document.fullscreenElement, label: document.getElementById('fullscreen').textContent,
      }));
      assert.equal(shown.label, shown.full ? 'Leave full screen' : 'Full screen',
        `the button says "${shown.label}" ${shown.full ? 'in' : 'out of'} full screen`);
      await page.key_down('Space');
      await page.key_up('Space');
      await b.wait_for_passes(page, 5);
      await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    },
  },
  {
    name: 'the arrow keys held steer the crosshair in field pixels, faster with Shift',
    async run(page) {
      await start_with_space(page);
      await b.bright_crosshair(page);
      const right = await steer(page, ['ArrowRight'], 600);
      assert.equal(right.to.row, right.from.row, 'the right arrow moved the crosshair up or down');
      assert.ok(right.x > STEER_SPEED / 2 && right.x < STEER_SPEED * 1.5,
        `the right arrow moved the crosshair ${right.x.toFixed(0)} pixels a second (from ${right.from.column} to ${right.to.column})`);
      const up = await steer(page, ['ShiftLeft', 'ArrowUp'], 300);
      assert.equal(up.to.column, up.from.column, 'Shift and the up arrow moved the crosshair sideways');
      assert.ok(-up.y > right.x * 2,
        `Shift and the up arrow moved it ${(-up.y).toFixed(0)} pixels a second, the arrow alone ${right.x.toFixed(0)}`);
    },
  },
  {
    name: 'Enter and Space on a focused button press it, and the palette stays',
    async run(page) {
      // At the left edge no square falls back on a colour of its own, so
      // only a new palette brings new colours.
      await b.start_with_click(page, 0, 300);
      await page.evaluate(() => {
        window.pressed = 0;
        const button = document.getElementById('fullscreen');
        button.addEventListener('click', () => window.pressed++);
        button.focus();
      });
      for (const key of ['Enter', 'Space']) {
        const before = await page.evaluate(() => window.pressed);
        const fresh = await new_colours(page, () => b.hold_key(page, key));
        assert.equal(fresh, 0, `${key} on the focused button brought ${(fresh * 100).toFixed(0)}% new colours`);
        assert.equal(await page.evaluate(() => window.pressed), before + 1, `${key} did not press the focused button`);
      }
      await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    },
  },
  ...[1, 2].map((scale) => ({
    name: `the crosshair follows the mouse with the field at ${scale}:1`,
    open: { scale },
    async run(page) {
      await b.start_with_click(page);
      await b.bright_crosshair(page);
      for (const [x, y] of [[123, 77], [650, 480]]) {
        const p = await b.client_point(page, x, y);
        await page.move(p.x, p.y);
        await b.more_passes(page, 3);
        await b.browser_frames(page);
        const seen = await b.look(page);
        assert.deepEqual([seen.column, seen.row], [x, y], `the crosshair crossed elsewhere than ${x},${y}`);
      }
    },
  })),
  {
    name: 'below 1:1 both crosshair lines stay on screen wherever the mouse is',
    // 640 by 480 with the bar: the field at about 0.73 of its size.
    open: { width: 640, height: 480 },
    async run(page) {
      await b.start_with_click(page, 5, 5);
      // A palette whose crosshair is bright enough to tell from black when
      // smoothed over its neighbours, read from the whole screen's picture
      // (the canvas holds it scaled down).
      for (let tries = 0; tries < 30; tries++) {
        const c = await page.evaluate(() => [...Module.webViews.image.data.subarray(5 * 4, 5 * 4 + 3)]);
        if (c[0] + c[1] + c[2] >= 240) break;
        await b.hold_key(page, 'Enter', 1);
      }
      const field = await page.evaluate(() => {
        const r = document.getElementById('field').getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, ratio: devicePixelRatio };
      });
      assert.ok(field.right - field.left < b.W * 0.8, 'the field is not shown below 1:1');
      const missing = [];
      for (let x = 301; x <= 320; x++) {
        const y = 200 + (x - 301) * 3;
        const p = await b.client_point(page, x, y);
        await page.move(p.x, p.y);
        await b.more_passes(page, 2);
        await b.browser_frames(page);
        const shown = b.crosshair_shown(await page.screenshot(), field, p.x, p.y, field.ratio);
        if (shown.down < 0.9 || shown.across < 0.9)
          missing.push(`${x},${y} (down ${shown.down.toFixed(2)}, across ${shown.across.toFixed(2)})`);
      }
      assert.deepEqual(missing, [], 'a crosshair line is missing from the screen at these mouse points');
    },
  },
  {
    name: 'Enter held changes most colours',
    async run(page) {
      await b.start_with_click(page, 0, 300);
      const enter = await new_colours(page, () => b.hold_key(page, 'Enter'));
      assert.ok(enter > 0.5, `Enter held brought only ${(enter * 100).toFixed(0)}% new colours`);
    },
  },
  {
    name: 'the keypad Enter held changes no colour',
    // WebKitGTK's driver sends the keypad's Enter as the main one.
    engines: ['chromium', 'firefox'],
    async run(page) {
      await b.start_with_click(page, 0, 300);
      const keypad = await new_colours(page, () => b.hold_key(page, 'NumpadEnter'));
      assert.equal(keypad, 0, `the keypad Enter brought ${(keypad * 100).toFixed(0)}% new colours`);
    },
  },
  {
    name: 'with reduced motion asked for, Enter held changes the palette at most three times a second',
    open: { reduced: true },
    async run(page) {
      const warned = await page.evaluate(() => document.getElementById('notice').innerText);
      assert.match(warned, /reduced motion/, 'the warning does not say the flashing is held down');
      await b.start_with_click(page, 40, 300);
      await page.key_down('Enter');
      const seconds = 2;
      const changes = await palette_changes(page, 40, seconds * 1000);
      await page.key_up('Enter');
      assert.ok(changes <= CALM_CHANGES * seconds + 1,
        `the palette changed ${changes} times in ${seconds} s with reduced motion asked for`);
      assert.ok(changes >= 2, `the palette changed only ${changes} times in ${seconds} s with Enter held`);
    },
  },
  {
    name: 'Escape ends the run: the field holds still and the page says so',
    async run(page) {
      await b.start_with_click(page);
      await page.key_down('Escape');
      await page.key_up('Escape');
      await b.wait_for_state(page, 'ended', 10000);
      assert.equal(await page.evaluate(() => document.body.dataset.status), '0', 'the run ended with another status');
      const first = await b.look(page);
      await sleep(300);
      await b.browser_frames(page);
      assert.equal((await b.look(page)).hash, first.hash, 'the field still changes after Escape');
      const shown = await page.evaluate(() => ({
        text: document.getElementById('notice').innerText,
        again: getComputedStyle(document.getElementById('again')).display !== 'none',
      }));
      assert.match(shown.text, /The run has ended/, 'the page does not say the run ended');
      assert.match(shown.text, /to play again/, 'the page does not say how to play again');
      assert.ok(shown.again, 'no Play again button');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'again', 'Play again does not have the focus');
    },
  },
  {
    name: 'a hidden tab holds the run, which goes on when shown',
    // WebKitGTK's driver has one page a browser, always shown.
    engines: ['chromium', 'firefox'],
    async run(page) {
      await b.start_with_click(page);
      const uncover = await page.cover();
      await page.wait_for(() => document.visibilityState === 'hidden', 10000);
      const hidden_at = await b.passes(page);
      await sleep(1000);
      const hidden_for = (await b.passes(page)) - hidden_at;
      assert.ok(hidden_for <= 1, `the loop made ${hidden_for} passes while the tab was hidden`);
      await uncover();
      await page.wait_for(() => document.visibilityState === 'visible', 10000);
      await b.more_passes(page, 10);
      const seen_before = await b.look(page);
      await b.more_passes(page, 5);
      await b.browser_frames(page);
      assert.notEqual((await b.look(page)).hash, seen_before.hash, 'the field stands still after the tab shows again');
    },
  },
  {
    name: 'Save clip gives the last seconds as a GIF of the field in its own palette, its flashing held down, the run going on',
    async run(page) {
      const downloads = await downloads_folder(page);
      await b.start_with_click(page, 0, 300);
      await catch_clips(page);
      await sleep(1500);
      await page.key_down('Enter');
      await sleep(2000);
      await page.key_up('Enter');
      await sleep(1000);
      // The clip's last frame is the screen as it stands when Save clip is
      // pressed: its indices, read in the same turn as the press.
      const screen = fingerprint(Buffer.from(await page.evaluate(() => {
        document.getElementById('clip').click();
        const bytes = Module.webViews.screen;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
      }), 'base64'));
      const bytes = await first_clip(page);
      const gif = parseGIF(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
      const frames = decompressFrames(gif, true);
      assert.deepEqual([gif.lsd.width, gif.lsd.height], [b.W, b.H], 'the clip is not the field\'s size');
      assert.ok(frames.length >= CLIP_FRAMES, `the clip holds only ${frames.length} frames`);
      assert.ok(frames.every((f) => f.dims.width === b.W && f.dims.height === b.H), 'a frame is not the whole field');
      assert.equal(fingerprint(frames.at(-1).pixels), screen, 'the last frame is not the screen\'s indices');
      const uneven = frames.slice(0, -1).map((f) => f.delay).filter((d) => d % CLIP_PERIOD !== 0);
      assert.deepEqual(uneven, [], 'frames shown for other than whole periods of 25 a second');
      // When each frame's colour table changes, in the clip's own time.
      let at = 0, last = null;
      const changes = [];
      for (const f of frames) {
        const table = f.colorTable.flat().join();
        if (last !== null && table !== last) changes.push(at);
        last = table;
        at += f.delay;
      }
      const seconds = at / 1000;
      assert.ok(seconds >= 4 && seconds <= 6, `the clip lasts ${seconds} s`);
      assert.ok(changes.length >= 2, `the palette changed only ${changes.length} times in a clip with Enter held`);
      const close = changes.slice(1).filter((t, i) => t - changes[i] < CALM_GAP - CLIP_PERIOD);
      assert.deepEqual(close, [], `palette changes less than half a second apart, at ${changes.join(', ')} ms`);
      await b.more_passes(page, 10);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', 'the run stopped');
      if (page.engine === 'chromium') {
        await page.wait_for(() => true, 1000);
        const deadline = Date.now() + 10000;
        let saved;
        while (!(saved = fs.readdirSync(downloads).filter((f) => f.endsWith('.gif'))).length && Date.now() < deadline)
          await sleep(100);
        assert.equal(saved.length, 1, `the downloads folder holds ${fs.readdirSync(downloads).join(', ') || 'nothing'}`);
        assert.match(saved[0], /^swarm-\d{8}-\d{6}\.gif$/, 'the clip\'s file name');
        assert.ok(fs.readFileSync(path.join(downloads, saved[0])).equals(bytes), 'the file downloaded is not the clip');
      }
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  },
  ...HOSTS.map((host) => ({
    name: `a host whose policy ${host.what} shows the warning whole, one state's words and a way out`,
    open: { state: null },
    refusals: true,
    async run(page) {
      page.server.headers = { 'Content-Security-Policy': host.policy };
      await page.goto(page.base + 'index.html');
      await sleep(1000);
      const first = await seen_words(page);
      await sleep(4500);
      const later = await seen_words(page);
      for (const [when, seen] of [['at first', first], ['after five seconds', later]]) {
        assert.match(seen.text, /While Enter (or New palette )?is held, every colour on the screen changes/,
          `the warning ${when} reads: ${seen.text}`);
        assert.doesNotMatch(seen.text, /While\s+is held|The\s+steers|Click( or tap)? the field|has ended|Play again|\bStart\b|New palette\n/,
          `words of another state, or with holes, ${when}: ${seen.text}`);
      }
      assert.equal(first.stuck, host.at_once, `the way out shows ${first.stuck ? '' : 'not '}at once`);
      assert.ok(later.stuck, 'the way out does not show after five seconds');
      assert.ok(!later.loading || host.at_once, 'the page still says it is loading');
      assert.equal(later.link, page.base + 'index.html', 'the way out does not lead to the page on its own');
    },
  })),
  {
    name: 'an arrow held as the tab goes to another page, and let go there, leaves the crosshair still after Back',
    async run(page) {
      await start_with_space(page);
      await b.bright_crosshair(page);
      await page.evaluate(() => { window.stayed = true; });
      await page.key_down('ArrowRight');
      await sleep(300);
      await page.goto('about:blank');
      await page.key_up('ArrowRight');
      await sleep(300);
      await page.back();
      await page.wait_for(() => document.body?.dataset.state === 'running' || document.body?.dataset.state === 'waiting', 10000);
      assert.equal(await page.evaluate(() => window.stayed), true, 'the page came back afresh, not from the back/forward cache');
      await b.more_passes(page, 3);
      await b.browser_frames(page);
      const from = await b.look(page);
      await sleep(1000);
      await b.more_passes(page, 3);
      await b.browser_frames(page);
      const to = await b.look(page);
      assert.deepEqual([to.column, to.row], [from.column, from.row], 'the crosshair moved on with no arrow held');
    },
  },
  {
    name: 'its policy refuses a script put back inline, eval and new Function, and the page still loads',
    root: planted_page,
    refusals: true,
    async run(page) {
      const planted = await page.evaluate(() => window.planted || {});
      assert.equal(planted.inline, undefined, 'the inline script ran');
      assert.equal(planted.eval, undefined, 'eval ran');
      assert.equal(planted.eval_refused, 'EvalError', 'eval was not refused as the policy refuses it');
      assert.equal(planted.function, undefined, 'new Function ran');
      assert.equal(planted.function_refused, 'EvalError', 'new Function was not refused as the policy refuses it');
    },
  },
  {
    name: 'Enter held, then let go once the focus went to the portal\'s own page, flashes no more',
    open: { portal: PORTALS['with allow-same-origin'] },
    async run(page) {
      await b.start_with_click(page, 40, 300);
      await page.key_down('Enter');
      await b.more_passes(page, 5);
      await page.in_top(() => {
        document.body.tabIndex = -1;
        document.body.focus();
      });
      await page.key_up('Enter');
      await b.more_passes(page, 5);
      const changes = await palette_changes(page, 40, 2000);
      assert.equal(changes, 0, `the palette changed ${changes} times in the 2 s after Enter was let go`);
    },
  },
  {
    name: 'with Save clip focused during the run, the arrows still steer and Escape still ends it',
    async run(page) {
      await start_with_space(page);
      await b.bright_crosshair(page);
      await page.evaluate(() => document.getElementById('clip').focus());
      const right = await steer(page, ['ArrowRight'], 600);
      assert.ok(right.x > STEER_SPEED / 2, `the right arrow moved the crosshair ${right.x.toFixed(0)} pixels a second`);
      await page.key_down('Escape');
      await page.key_up('Escape');
      await b.wait_for_state(page, 'ended', 10000);
    },
  },
  {
    name: 'in a portal\'s tall page the arrows, Space, PageUp, PageDown, Home and End scroll nothing, before the run, during it and after it',
    open: { portal: PORTALS['with allow-same-origin'], portal_height: 4000 },
    async run(page) {
      // A click on the bar's empty end gives the frame the keys, and starts nothing.
      const bar = await b.centre_of(page, '#bar');
      await page.click(4, bar.y);
      const press = async (keys) => {
        for (const key of keys) {
          await page.key_down(key);
          await page.key_up(key);
        }
        await sleep(300);
        return page.in_top(() => window.scrollY);
      };
      const paging = ['PageDown', 'End', 'PageUp', 'PageDown'];
      assert.equal(await press(['ArrowDown', 'ArrowDown', 'ArrowRight']), 0, 'the arrows scrolled the portal before the run');
      assert.equal(await press(paging), 0, 'PageDown, End or PageUp scrolled the portal before the run');
      assert.equal(await press(['Space']), 0, 'Space scrolled the portal');
      await b.wait_for_passes(page, 5);
      assert.equal(await press(['ArrowDown', 'ArrowUp']), 0, 'the arrows scrolled the portal during the run');
      assert.equal(await press(paging), 0, 'PageDown, End or PageUp scrolled the portal during the run');
      await press(['Escape']);
      await b.wait_for_state(page, 'ended', 10000);
      assert.equal(await press(['ArrowDown', 'ArrowDown']), 0, 'the arrows scrolled the portal after the run');
      assert.equal(await press(paging), 0, 'PageDown, End or PageUp scrolled the portal after the run');
    },
  },
  {
    name: 'Save clip by key on a computer: one clip a press however long Enter is held, downloaded though the browser could share, and said',
    async run(page) {
      if (page.engine === 'chromium') {
        const cdp = await page.page.createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', { behavior: 'deny' });
      }
      await catch_clips(page);
      await page.evaluate(() => {
        navigator.canShare = () => true;
        navigator.share = () => { window.shared = true; return Promise.resolve(); };
      });
      await b.start_with_click(page, 0, 300);
      await sleep(1000);
      await page.evaluate(() => document.getElementById('clip').focus());
      // Held: the first keydown, then the repeats a held key brings.
      for (let i = 0; i < 6; i++) {
        await page.key_down('Enter');
        await sleep(100);
      }
      await page.key_up('Enter');
      await page.wait_for(() => window.clips.length > 0, 30000);
      await sleep(2000);
      const seen = await page.evaluate(() => ({
        clips: window.clips.length, shared: !!window.shared, said: document.getElementById('clip-said').textContent,
      }));
      assert.equal(seen.clips, 1, `Enter held on Save clip made ${seen.clips} clips`);
      assert.equal(seen.shared, false, 'a computer\'s clip went to the share sheet');
      assert.match(seen.said, /^Clip saved as swarm-\d{8}-\d{6}\.gif\.$/, `the page says: ${seen.said}`);
    },
  },
  {
    name: 'Enter on Save clip saves again, and on Play again plays again, after a clip was downloaded, in Firefox too, whose download takes the window\'s focus',
    // WebKitGTK's MiniBrowser asks where to save a download.
    engines: ['chromium', 'firefox'],
    async run(page) {
      const downloads = await downloads_folder(page);
      await b.start_with_click(page, 0, 300);
      await sleep(1000);
      // Each press is a clip saved, and said, the second after the first
      // one's download took the window's focus.
      for (let press = 1; press <= 2; press++) {
        await page.evaluate(() => {
          document.getElementById('clip-said').textContent = '';
          document.getElementById('clip').focus();
        });
        await page.key_down('Enter');
        await page.key_up('Enter');
        await page.wait_for(() => document.getElementById('clip-said').textContent.startsWith('Clip saved'), 30000)
          .catch(() => assert.fail(`Enter on Save clip, press ${press}, saved no clip`));
        await sleep(1500);
      }
      await page.key_down('Escape');
      await page.key_up('Escape');
      await b.wait_for_state(page, 'ended', 10000);
      await page.evaluate(() => { window.stayed = true; });
      await page.key_down('Enter');
      await page.key_up('Enter');
      await page.wait_for(() => !window.stayed && document.body?.dataset.state === 'waiting', 10000);
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  },
  {
    name: 'in a portal\'s frame without allow-downloads Save clip shows the clip to keep as a picture, its menu and the page\'s address free',
    open: { portal: PORTALS['with allow-same-origin'] },
    async run(page) {
      await b.start_with_click(page, 0, 300);
      await sleep(1000);
      const clip = await b.centre_of(page, '#clip');
      await page.click(clip.x, clip.y);
      await page.wait_for(() => {
        const image = document.getElementById('clip-image');
        return !document.getElementById('clip-view').hidden && image.complete && image.naturalWidth > 0;
      }, 30000);
      const shown = await page.evaluate(() => {
        const image = document.getElementById('clip-image'), link = document.querySelector('#clip-view a');
        const menu = (target) => {
          const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
          target.dispatchEvent(e);
          return e.defaultPrevented;
        };
        const r = image.getBoundingClientRect();
        return {
          size: [image.naturalWidth, image.naturalHeight], seen: r.width > 100 && r.bottom <= innerHeight,
          text: document.getElementById('clip-view').innerText, link: link?.href, target: link?.target,
          address: link?.textContent, image_menu: menu(image), link_menu: link ? menu(link) : null,
          field_menu: menu(document.getElementById('field')), state: document.body.dataset.state,
        };
      });
      assert.deepEqual(shown.size, [b.W, b.H], 'the picture is not the clip of the field');
      assert.ok(shown.seen, 'the picture is not in view');
      assert.match(shown.text, /right-click the picture, or press and hold it, and save the image/, `the page says: ${shown.text}`);
      assert.equal(shown.link, page.base + 'index.html', 'the link does not lead to the page');
      assert.equal(shown.address, shown.link, 'the page\'s address is not there to copy');
      assert.equal(shown.target, '_blank', 'the link does not open a tab of its own');
      assert.equal(shown.image_menu, false, 'the page cancels the menu over the picture');
      assert.equal(shown.link_menu, false, 'the page cancels the menu over the link');
      assert.equal(shown.field_menu, true, 'the page lets a long press bring a menu over the field');
      assert.equal(shown.state, 'running', 'the run stopped');
      const said = await page.evaluate(() => document.getElementById('clip-said').textContent);
      assert.equal(said, 'Clip made.', 'the bar says more than the page knows of the download');
      const close = await b.centre_of(page, '#clip-view-close');
      await page.click(close.x, close.y);
      assert.equal(await page.evaluate(() => document.getElementById('clip-view').hidden), true, 'Close left the picture');
    },
  },
  ...Object.entries(PORTALS).map(([what, sandbox]) => ({
    name: `in a portal's sandboxed frame on another origin, ${what}, it plays, keys and all`,
    open: { portal: sandbox },
    async run(page) {
      await b.start_with_click(page, 0, 300);
      const enter = await new_colours(page, () => b.hold_key(page, 'Enter'));
      assert.ok(enter > 0.5, `Enter held in the frame brought only ${(enter * 100).toFixed(0)}% new colours`);
      await page.key_down('Escape');
      await page.key_up('Escape');
      await b.wait_for_state(page, 'ended', 10000);
      assert.equal(await page.evaluate(() => document.body.dataset.status), '0', 'the run ended with another status');
    },
  })),
];

for (const name of ENGINES) {
  describe(`the page in ${name}`, () => {
    let engine;
    before(async () => { engine = await launch(name); });
    after(async () => { await engine.close(); });
    // Each case on a page of its own, which reports no error but for the
    // refusals a case plants on purpose.
    for (const c of CASES) {
      const skip = c.engines && !c.engines.includes(name) && `not in ${name}`;
      test(c.name, { skip }, async () => {
        const root = c.root ? c.root() : PAGE;
        const page = await b.open(engine, root, c.open);
        await c.run(page);
        if (!c.refusals)
          await b.no_errors(page);
        await page.close();
        if (root !== PAGE)
          fs.rmSync(root, { recursive: true, force: true });
      });
    }
  });
}
