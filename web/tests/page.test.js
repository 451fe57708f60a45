// The page as a player meets it, in headless Chromium: the warning before
// the run, the swarm, the crosshair at the mouse however the field is
// scaled, Enter and the keypad's Enter, Escape, and a tab hidden and shown.
// scripts/web.sh --test runs it with the page it built.
'use strict';
const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');

const FEWEST_LIT = 3000;  // lit pixels a running field shows at least (300 squares of 36)

describe('the page', () => {
  let session;
  before(async () => { session = await b.launch(process.env.SWARM_WEB_PAGE); });
  after(async () => { await session.close(); });

  test('loads with no error and waits behind the warning, the field still', async () => {
    const page = await b.open(session);
    const notice = await page.$eval('#notice', (n) => ({
      shown: getComputedStyle(n).display !== 'none', text: n.textContent,
    }));
    assert.ok(notice.shown, 'the warning is not shown before the run');
    assert.match(notice.text, /Photosensitivity warning/, 'the notice does not warn of the flashing');
    assert.match(notice.text, /Click the field, or press a key, to start/, 'the notice does not say how to start');
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(await b.passes(page), 0, 'the program ran before the player started it');
    assert.equal((await b.look(page)).lit, 0, 'squares are shown before the run');
    b.no_errors(page);
    await page.close();
  });

  test('a click starts the run and the swarm shows', async () => {
    const page = await b.open(session);
    await b.start_with_click(page);
    await b.browser_frames(page);
    const seen = await b.look(page);
    assert.ok(seen.lit >= FEWEST_LIT, `only ${seen.lit} lit pixels after the start`);
    const hidden = await page.$eval('#notice', (n) => getComputedStyle(n).display === 'none');
    assert.ok(hidden, 'the warning still covers the field');
    const cursor = await page.$eval('#field', (c) => getComputedStyle(c).cursor);
    assert.equal(cursor, 'none', 'the pointer shows over the field beside the crosshair');
    b.no_errors(page);
    await page.close();
  });

  test('a key starts the run too', async () => {
    const page = await b.open(session);
    await page.keyboard.press('KeyS');
    await b.wait_for_passes(page, 5);
    b.no_errors(page);
    await page.close();
  });

  // The crosshair crosses where the mouse points, in field pixels.
  for (const scale of [1, 2]) {
    test(`the crosshair follows the mouse with the field at ${scale}:1`, async () => {
      const page = await b.open(session, { scale });
      await b.start_with_click(page);
      for (const [x, y] of [[123, 77], [650, 480]]) {
        const p = await b.client_point(page, x, y);
        await page.mouse.move(p.x, p.y);
        await b.wait_for_passes(page, (await b.passes(page)) + 3);
        await b.browser_frames(page);
        const seen = await b.look(page);
        assert.deepEqual([seen.column, seen.row], [x, y], `the crosshair crossed elsewhere than ${x},${y}`);
      }
      b.no_errors(page);
      await page.close();
    });
  }

  // With the mouse at the left edge no square falls back on its own colour,
  // so without a new palette no colour can appear that was not there before.
  test('Enter held changes most colours, and the keypad Enter held none', async () => {
    const page = await b.open(session);
    await b.start_with_click(page, 0, 300);
    const colours_after = async (keys) => {
      const before = new Set((await b.look(page)).colours);
      await keys();
      await b.wait_for_passes(page, (await b.passes(page)) + 3);
      await b.browser_frames(page);
      const now = (await b.look(page)).colours;
      return now.filter((c) => !before.has(c)).length / now.length;
    };
    // Held over several passes, so that the loop sees the key down.
    const hold = async (key) => {
      await page.keyboard.down(key);
      await b.wait_for_passes(page, (await b.passes(page)) + 5);
      await page.keyboard.up(key);
    };
    const keypad = await colours_after(() => hold('NumpadEnter'));
    assert.equal(keypad, 0, `the keypad Enter brought ${(keypad * 100).toFixed(0)}% new colours`);
    const enter = await colours_after(() => hold('Enter'));
    assert.ok(enter > 0.5, `Enter held brought only ${(enter * 100).toFixed(0)}% new colours`);
    b.no_errors(page);
    await page.close();
  });

  test('Escape ends the run: the field holds still and the page says so', async () => {
    const page = await b.open(session);
    await b.start_with_click(page);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
    assert.equal(await page.evaluate(() => document.body.dataset.status), '0', 'the run ended with another status');
    const first = await b.look(page);
    await new Promise((done) => setTimeout(done, 300));
    await b.browser_frames(page);
    const later = await b.look(page);
    assert.equal(later.hash, first.hash, 'the field still changes after Escape');
    const notice = await page.$eval('#notice', (n) => n.textContent);
    assert.match(notice, /The run has ended/, 'the page does not say the run ended');
    assert.match(notice, /to play again/, 'the page does not say how to play again');
    assert.ok(await page.$eval('#again', (a) => !a.hidden), 'no Play again button');
    b.no_errors(page);
    await page.close();
  });

  test('a hidden tab holds the run, which goes on when shown', async () => {
    const page = await b.open(session);
    await b.start_with_click(page);
    const other = await session.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
    const hidden_at = await b.passes(page);
    await new Promise((done) => setTimeout(done, 1000));
    const hidden_for = (await b.passes(page)) - hidden_at;
    assert.ok(hidden_for <= 1, `the loop made ${hidden_for} passes while the tab was hidden`);
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 10000 });
    await b.wait_for_passes(page, (await b.passes(page)) + 10);
    const seen_before = await b.look(page);
    await b.wait_for_passes(page, (await b.passes(page)) + 5);
    await b.browser_frames(page);
    assert.notEqual((await b.look(page)).hash, seen_before.hash, 'the field stands still after the tab shows again');
    b.no_errors(page);
    await other.close();
    await page.close();
  });
});
