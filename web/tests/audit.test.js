// The page as the web's own auditor, axe-core, finds it in each engine:
// waiting behind its warning, running, ended, and failed; no violation of
// its rules (WCAG 2.x A and AA, and its best practices) in any state.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');
const { ENGINES, launch } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The violations axe finds in the page as it stands, each as its rule and
// the elements it names. axe comes inside the function run in the page,
// which the page's policy lets no script of its own load.
async function violations(page) {
  const found = await page.evaluate_source(`async function () {
    ${AXE}
    const result = await axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  }`);
  return found;
}

// A copy of the page without its program, which then fails; removed after.
let broken = null;
function page_without_program() {
  broken = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-audit-'));
  fs.cpSync(PAGE, broken, { recursive: true });
  fs.rmSync(path.join(broken, 'swarm.wasm'));
  return broken;
}

const STATES = [
  { name: 'waiting', async reach() { return b.open(this.engine, PAGE); } },
  {
    name: 'running',
    async reach() {
      const page = await b.open(this.engine, PAGE);
      await b.start_with_click(page);
      return page;
    },
  },
  {
    name: 'ended',
    async reach() {
      const page = await b.open(this.engine, PAGE);
      await b.start_with_click(page);
      await page.key_down('Escape');
      await page.key_up('Escape');
      await b.wait_for_state(page, 'ended', 10000);
      return page;
    },
  },
  { name: 'failed', async reach() { return b.open(this.engine, page_without_program(), { state: 'failed' }); } },
];

for (const name of ENGINES) {
  describe(`the page audited in ${name}`, () => {
    const context = {};
    before(async () => { context.engine = await launch(name); });
    after(async () => {
      await context.engine.close();
      if (broken)
        fs.rmSync(broken, { recursive: true, force: true });
    });
    for (const state of STATES) {
      test(`axe finds no violation while ${state.name}`, async () => {
        const page = await state.reach.call(context);
        assert.deepEqual(await violations(page), [], `axe's violations while ${state.name}`);
        await page.close();
      });
    }
  });
}
