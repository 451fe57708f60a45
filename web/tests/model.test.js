// The web program's model agrees with the desktop's, in each engine: the
// tests' build, its draws seeded from the page's address and the mouse held
// still, shows after N frames the field the desktop's model
// (swarm_web_model) draws after N frames from the same seed, pixel for
// pixel as palette indices. The tests' build has ASYNCIFY's assertions, so
// it also traps should a function on the way to the sleep be left out.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');
const { ENGINES, launch } = require('./engines.js');

for (const name of ENGINES) describe(`the model in ${name}`, () => {
  let engine;
  before(async () => { engine = await launch(name); });
  after(async () => { await engine.close(); });

  for (const seed of [1, 20261216]) {
    test(`agrees with the desktop's after many frames from seed ${seed}`, async () => {
      const page = await b.open(engine, process.env.SWARM_WEB_TEST_PAGE, { query: `?seed=${seed}` });
      // Space starts the run, so that no pointer event moves the mouse from
      // where the library puts it.
      await page.key_down('Space');
      await page.key_up('Space');
      await b.wait_for_passes(page, 60);
      // The program rests between frames: read there, its frame count and
      // screen belong together.
      const web = await page.evaluate(() => {
        const at = Module._web_test_screen();
        const bytes = HEAPU8.subarray(at, at + 800 * 600);
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return {
          frames: Module._web_rests(),
          mouse: [Module._web_test_mouse_x(), Module._web_test_mouse_y()],
          screen: btoa(text),
        };
      });
      const desktop = execFileSync(process.env.SWARM_WEB_MODEL,
        [String(seed), String(web.frames), String(web.mouse[0]), String(web.mouse[1])], { maxBuffer: 1 << 20 });
      const shown = Buffer.from(web.screen, 'base64');
      assert.equal(shown.length, desktop.length, 'the screens differ in size');
      let differ = 0, first = -1;
      for (let i = 0; i < shown.length; i++) {
        if (shown[i] !== desktop[i]) {
          differ++;
          if (first < 0) first = i;
        }
      }
      assert.equal(differ, 0, `after ${web.frames} frames ${differ} pixels differ, the first at ` +
        `${first % 800},${Math.floor(first / 800)}: ${shown[first]} on the web, ${desktop[first]} on the desktop`);
      await b.no_errors(page);
      await page.close();
    });
  }
});
