// The page as a web app, in each engine that can do each case: its loading
// shown on a slow network and a click made meanwhile kept, its failures
// said, offline play after one visit, a new version waiting for the next
// visit or Play again, Chromium's installability check, and the program's
// size.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');
const { ENGINES, launch, sleep } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const SLOW = 60000;          // bytes a second, a slow phone network's pace
const MOST_WASM = 400000;    // swarm.wasm's size at most, bytes

// A copy of the page's folder, changed by change(folder); removed after the tests.
const copies = [];
function copy_of_page(change) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-page-'));
  fs.cpSync(PAGE, folder, { recursive: true });
  change(folder);
  copies.push(folder);
  return folder;
}

// Rewrites file in folder through edit(text).
function rewrite(folder, file, edit) {
  const where = path.join(folder, file);
  fs.writeFileSync(where, edit(fs.readFileSync(where, 'utf8')));
}

// Makes the page in folder say it is version name, with a build of its own.
function call_version(folder, name) {
  rewrite(folder, 'index.html', (text) => text.replace(/(<small id="version">)[^<]*/, `$1${name}`));
  rewrite(folder, 'sw.js', (text) => text.replace(/const BUILD = '[^']*'/, `const BUILD = '${name}'`));
}

// A copy of the page that says it is version "next", with a build of its own.
function next_version() {
  return copy_of_page((f) => call_version(f, 'next'));
}

// A portal's host: two uploads of the page at two paths, builds one and two.
function two_uploads() {
  return copy_of_page((host) => {
    for (const upload of ['one', 'two']) {
      fs.mkdirSync(path.join(host, upload));
      for (const file of fs.readdirSync(host).filter((f) => f !== 'one' && f !== 'two'))
        fs.cpSync(path.join(host, file), path.join(host, upload, file), { recursive: true });
      call_version(path.join(host, upload), upload);
    }
  });
}

// Waits until the page's service worker holds it and has kept its files,
// in the cache of the page's own place.
function wait_for_offline(page) {
  return page.wait_for(async () => {
    const held = await navigator.serviceWorker.getRegistration();
    if (!navigator.serviceWorker.controller || !held) return false;
    const names = (await caches.keys()).filter((name) => name.endsWith(` ${held.scope}`));
    const kept = names.length ? await (await caches.open(names[0])).keys() : [];
    return kept.length >= 8;
  }, 30000);
}

// Plays a run to its end with Escape, then presses Play again.
async function play_then_again(page) {
  await b.start_with_click(page);
  await page.key_down('Escape');
  await page.key_up('Escape');
  await b.wait_for_state(page, 'ended', 10000);
  const again = await b.centre_of(page, '#again');
  await page.click(again.x, again.y);
}

// The page's words to the visitor, as shown.
function notice_text(page) {
  return page.evaluate(() => document.getElementById('notice').innerText);
}

const CASES = [
  {
    name: 'on a slow network the page shows its loading, and a click made meanwhile starts the run',
    async run(engine) {
      const page = await b.open(engine, PAGE, { state: null });
      page.server.rate = SLOW;
      await page.goto(page.base + 'index.html');
      // What the page shows, once a browser frame, until the run starts.
      await page.evaluate(() => {
        window.seen = { states: [], progress: [] };
        const bar = document.getElementById('progress');
        const look = () => {
          const state = document.body.dataset.state;
          if (!window.seen.states.includes(state)) window.seen.states.push(state);
          if (state === 'loading' && !window.seen.progress.includes(bar.value)) window.seen.progress.push(bar.value);
          if (state !== 'running') requestAnimationFrame(look);
        };
        look();
      });
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'loading', 'the page is not loading at first');
      assert.match(await notice_text(page), /Loading/, 'the page does not say it is loading');
      const p = await b.client_point(page, 400, 300);
      await page.click(p.x, p.y);
      assert.match(await notice_text(page), /starts as soon as it is ready/, 'the page does not say the click was kept');
      await b.wait_for_passes(page, 5);
      const seen = await page.evaluate(() => window.seen);
      // Waiting lasts no browser frame: the kept click starts the run at once.
      assert.deepEqual([seen.states[0], seen.states.at(-1)], ['loading', 'running'],
        `the page went through ${seen.states.join(', ')}`);
      const between = seen.progress.filter((v) => v > 0 && v < 1);
      assert.ok(between.length >= 2, `the progress bar did not move while loading: ${seen.progress.join(', ')}`);
      await b.no_errors(page);
      await page.close();
    },
  },
  {
    name: 'opened as a file, the page says to serve its folder',
    // Firefox runs the page from a file; WebKitGTK's driver is not tried there.
    engines: ['chromium'],
    async run(engine) {
      const page = await b.open(engine, PAGE, { state: null });
      await page.goto('file://' + path.join(PAGE, 'index.html'));
      await b.wait_for_state(page, 'failed', 10000);
      const text = await notice_text(page);
      assert.match(text, /opened as a file/, 'the page does not say it was opened as a file');
      assert.match(text, /scripts\/web\.sh --serve/, 'the page does not say how to serve it');
      assert.doesNotMatch(text, /to start/, 'the page invites a start it cannot make');
      await page.close();
    },
  },
  {
    name: 'a program file missing from the server is said, with no start prompt',
    async run(engine) {
      const folder = copy_of_page((f) => fs.rmSync(path.join(f, 'swarm.wasm')));
      const page = await b.open(engine, folder, { state: 'failed' });
      const text = await notice_text(page);
      assert.match(text, /swarm\.wasm could not be fetched: the server answered 404/, `the page says: ${text}`);
      assert.doesNotMatch(text, /to start/, 'the page invites a start it cannot make');
      await page.close();
    },
  },
  {
    name: 'without WebAssembly the page says so',
    engines: ['chromium'],
    async run(engine) {
      const page = await b.open(engine, PAGE, { state: null });
      await page.page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(page.base + 'index.html');
      await b.wait_for_state(page, 'failed', 10000);
      assert.match(await notice_text(page), /no WebAssembly/, 'the page does not say what it lacks');
      await page.close();
    },
  },
  {
    name: 'after one visit the page plays with the server gone, and Play again too',
    async run(engine) {
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      page.server.stop();
      await page.goto(page.base + 'index.html');
      await b.wait_for_state(page, 'waiting');
      await play_then_again(page);
      await b.wait_for_state(page, 'loading waiting');
      await b.wait_for_state(page, 'waiting');
      await b.start_with_click(page);
      await page.close();
    },
  },
  {
    name: 'the service worker leaves what it does not keep to the network, and says nothing when that fails',
    async run(engine) {
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      const found = await page.evaluate(() => fetch('favicon.ico').then((r) => r.status, () => 'failed'));
      assert.equal(found, 404, 'a file the page does not keep was not the server\'s own answer');
      page.server.stop();
      const gone = await page.evaluate(() => fetch('favicon.ico').then((r) => r.status, () => 'failed'));
      assert.equal(gone, 'failed', 'a file the page does not keep came from elsewhere than the network');
      await sleep(500);
      const said = (await page.all_errors()).filter((e) => /service ?worker|FetchEvent/i.test(e));
      assert.deepEqual(said, [], 'the service worker reported errors');
      await page.close();
    },
  },
  {
    name: 'a new version served during a visit waits: the page is never reloaded, and Play again brings it',
    async run(engine) {
      const next = next_version();
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      const first = await page.evaluate(() => document.getElementById('version').textContent);
      page.server.root = next;
      // A returning visit: the kept version shows, and finds the new one.
      await page.goto(page.base + 'index.html');
      await b.wait_for_state(page, 'waiting');
      await page.evaluate(() => { window.stayed = true; });
      await page.wait_for(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, 30000);
      await sleep(1000);
      const seen = await page.evaluate(() => ({
        stayed: window.stayed, version: document.getElementById('version').textContent,
      }));
      assert.deepEqual(seen, { stayed: true, version: first }, 'the page was reloaded, or changed its version');
      await play_then_again(page);
      await page.wait_for(() => document.getElementById('version')?.textContent === 'next' &&
        document.body.dataset.state === 'waiting', 30000);
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`swarm-next ${page.base}`],
        'the old version\'s files are still kept');
      await b.start_with_click(page);
      await page.close();
    },
  },
  {
    name: 'Play again right after a new version went up brings it',
    async run(engine) {
      const next = next_version();
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      page.server.root = next;
      await play_then_again(page);
      await page.wait_for(() => document.getElementById('version')?.textContent === 'next' &&
        document.body.dataset.state === 'waiting', 30000);
      await page.close();
    },
  },
  {
    name: 'two uploads at two paths of one portal host each play offline after one visit each',
    async run(engine) {
      const host = two_uploads();
      const page = await b.open(engine, host, { state: null });
      for (const upload of ['one', 'two']) {
        await page.goto(`${page.base}${upload}/index.html`);
        await b.wait_for_state(page, 'waiting');
        await wait_for_offline(page);
      }
      page.server.stop();
      for (const upload of ['one', 'two']) {
        await page.goto(`${page.base}${upload}/index.html`);
        await page.wait_for(() => document.body?.dataset.state === 'waiting', 30000);
        assert.equal(await page.evaluate(() => document.getElementById('version').textContent), upload,
          `the upload at /${upload}/ shows another`);
      }
      await page.close();
    },
  },
  {
    name: 'a new version found during a visit shows at the next visit',
    // A tab of its own in the same browser: WebKitGTK's driver has one.
    engines: ['chromium', 'firefox'],
    async run(engine) {
      const next = next_version();
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      page.server.root = next;
      await page.goto(page.base + 'index.html');
      await page.wait_for(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, 30000);
      const later = await page.page.browser().newPage();
      await page.page.close();
      // The visitor comes back a while after the page closed, once the
      // browser has let the waiting version take over.
      await sleep(2000);
      await later.goto(page.base + 'index.html');
      await later.waitForFunction(() => document.body.dataset.state === 'waiting', { timeout: 30000 });
      assert.equal(await later.evaluate(() => document.getElementById('version').textContent), 'next',
        'the next visit shows the old version');
      await later.close();
      await page.close();
    },
  },
  {
    name: 'in a portal\'s frame without allow-same-origin, a program it cannot load is said, with a link to a tab of its own',
    async run(engine) {
      const folder = copy_of_page((f) => fs.rmSync(path.join(f, 'swarm-wasm.js')));
      const page = await b.open(engine, folder, { portal: 'allow-scripts allow-popups', state: 'failed' });
      const seen = await page.evaluate(() => ({
        text: document.getElementById('notice').innerText,
        link: document.querySelector('#failure a')?.href, target: document.querySelector('#failure a')?.target,
      }));
      assert.match(seen.text, /keeps it from loading the program/, `the page says: ${seen.text}`);
      assert.equal(seen.link, page.base + 'index.html', 'the link does not lead to the page');
      assert.equal(seen.target, '_blank', 'the link does not open a tab of its own');
      await page.close();
    },
  },
  {
    name: 'a clip encoder that cannot load is said, and Save clip is not offered',
    async run(engine) {
      const folder = copy_of_page((f) => fs.rmSync(path.join(f, 'clip-gif.js')));
      const page = await b.open(engine, folder);
      await page.wait_for(() => document.getElementById('clip').hidden &&
        /Save clip stopped working/.test(document.getElementById('clip-said').textContent), 10000);
      await page.close();
    },
  },
  {
    name: 'Chromium finds nothing missing to install the page as an app',
    engines: ['chromium'],
    async run(engine) {
      const page = await b.open(engine, PAGE);
      await wait_for_offline(page);
      const cdp = await page.page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'Chromium would not install the page');
      const manifest = JSON.parse(fs.readFileSync(path.join(PAGE, 'manifest.webmanifest'), 'utf8'));
      assert.equal(manifest.display, 'fullscreen', 'the installed app does not open full screen');
      await cdp.detach();
      await page.close();
    },
  },
];

test('the program is at most 400 kB', () => {
  const size = fs.statSync(path.join(PAGE, 'swarm.wasm')).size;
  assert.ok(size <= MOST_WASM, `swarm.wasm is ${size} bytes`);
});

for (const name of ENGINES) {
  describe(`the web app in ${name}`, () => {
    let engine;
    before(async () => { engine = await launch(name); });
    after(async () => {
      await engine.close();
      copies.forEach((folder) => fs.rmSync(folder, { recursive: true, force: true }));
    });
    for (const c of CASES) {
      const skip = c.engines && !c.engines.includes(name) && `not in ${name}`;
      test(c.name, { skip }, () => c.run(engine));
    }
  });
}
