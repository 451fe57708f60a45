// The page's benchmark (scripts/web.sh --bench). In each engine, in turns:
// the program's loop passes and the browser's frames per second, against
// an empty page's frames and a plain page doing the same loop in JavaScript
// alone (plain.html). In Chromium also the time each
// browser frame spends in calcul, affiche and the canvas update, from its
// own profiler; and the swarm's frames while a clip is made. Prints a
// table; fails on nothing.
// The optimiser inlines calcul and affiche into main, so the two are told
// apart by what they call: affiche's drawing goes through the library
// (clear, rectfill, the crosshair's lines, the blit), calcul calls nothing.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const os = require('node:os');
const puppeteer = require('puppeteer-core');
const b = require('./browser.js');
const { ENGINES, launch, sleep } = require('./engines.js');

const SECONDS = Number(process.env.SWARM_WEB_BENCH_SECONDS || 4);   // each measurement's length
const ROUNDS = Number(process.env.SWARM_WEB_BENCH_ROUNDS || 3);     // the pages measured in turns, so many times
const SAMPLE_US = 100;                                             // the profiler's sampling interval

// Milliseconds of profile spent inside each named function, callees
// included, where names maps a label to a test on the function's name.
function time_in(profile, names) {
  const parent = new Map(), byId = new Map();
  for (const node of profile.nodes) {
    byId.set(node.id, node);
    for (const child of node.children || []) parent.set(child, node.id);
  }
  const totals = Object.fromEntries(Object.keys(names).map((k) => [k, 0]));
  profile.samples.forEach((id, i) => {
    const dt = (profile.timeDeltas[i + 1] || 0) / 1000;
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const name = byId.get(at).callFrame.functionName;
      for (const [label, test] of Object.entries(names))
        if (!seen.has(label) && test(name)) {
          totals[label] += dt;
          seen.add(label);
        }
    }
  });
  return totals;
}

// Browser frames and loop passes over the profile of SECONDS on page,
// with the functions named.
async function profile(page, names) {
  const cdp = await page.page.target().createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: SAMPLE_US });
  const start = await page.page.evaluate(() => {
    window.benchFrames = 0;
    const count = () => { window.benchFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
    return { passes: typeof Module === 'undefined' ? 0 : Module._web_rests(), at: performance.now() };
  });
  await cdp.send('Profiler.start');
  await new Promise((done) => setTimeout(done, SECONDS * 1000));
  const { profile: p } = await cdp.send('Profiler.stop');
  const end = await page.page.evaluate(() => ({
    passes: typeof Module === 'undefined' ? 0 : Module._web_rests(), at: performance.now(), frames: window.benchFrames,
  }));
  const seconds = (end.at - start.at) / 1000;
  return { seconds, frames: end.frames, passes: end.passes - start.passes, times: time_in(p, names) };
}

// Browser frames and loop passes a second on page over SECONDS, and the
// longest time between two frames, ms: the program's passes, or the plain
// page's; with clip, Save clip pressed as the measurement starts.
async function rates(page, clip = false) {
  return page.evaluate((seconds, clip) => new Promise((done) => {
    const passes = () => (typeof Module === 'object' && Module._web_rests ? Module._web_rests() : window.plainPasses || 0);
    let frames = 0, last = null, gap = 0;
    const count = (now) => {
      frames++;
      if (last !== null) gap = Math.max(gap, now - last);
      last = now;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
    const from = { passes: passes(), at: performance.now() };
    if (clip) document.getElementById('clip').click();
    setTimeout(() => {
      const s = (performance.now() - from.at) / 1000;
      done({ frames: frames / s, passes: (passes() - from.passes) / s, gap });
    }, seconds * 1000);
  }), SECONDS, clip);
}

// A folder holding html as its index.html.
function page_folder(html) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-bench-'));
  fs.writeFileSync(path.join(folder, 'index.html'), html);
  return folder;
}

const row = (what, value) => console.log(`${what.padEnd(50)} ${value}`);
const range = (values, digits = 1) => {
  const low = Math.min(...values).toFixed(digits), high = Math.max(...values).toFixed(digits);
  return low === high ? low : `${low} to ${high}`;
};
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;

// The rates in engine, in turns over ROUNDS: the swarm running, an empty
// page, and the plain page (plain.html), each shown at 1000x750.
async function engine_rates(name) {
  const engine = await launch(name);
  const empty = page_folder('<!DOCTYPE html><html><head><title>empty</title></head><body></body></html>');
  const plain = page_folder(fs.readFileSync(path.join(__dirname, 'plain.html'), 'utf8'));
  const window = { width: 1000, height: 750 + 40 };
  const seen = { swarm: [], clip: [], empty: [], plain: [] };
  try {
    const look = async (folder) => {
      const page = await b.open(engine, folder, { state: null, ...window });
      await page.goto(page.base + 'index.html');
      await sleep(1000);
      const r = await rates(page);
      await page.close();
      return r;
    };
    for (let round = 0; round < ROUNDS; round++) {
      const swarm_page = await b.open(engine, process.env.SWARM_WEB_PAGE, window);
      await b.start_with_click(swarm_page);
      await sleep(1000);
      seen.swarm.push(await rates(swarm_page));
      // Five seconds of play and more behind it: a whole clip to make.
      seen.clip.push(await rates(swarm_page, true));
      await swarm_page.close();
      seen.empty.push(await look(empty));
      seen.plain.push(await look(plain));
    }
    const frames = (what) => seen[what].map((r) => r.frames);
    console.log(`${name}, ${ROUNDS} rounds of ${SECONDS} s each, in turns:`);
    row('  swarm: loop passes per second', range(seen.swarm.map((r) => r.passes)));
    row('  plain page: loop passes per second', range(seen.plain.map((r) => r.passes)));
    row('  swarm: browser frames per second', range(frames('swarm')));
    row('  empty page: browser frames per second', range(frames('empty')));
    row('  plain page: browser frames per second', range(frames('plain')));
    row('  swarm\'s frames against the empty page\'s', (mean(frames('swarm')) / mean(frames('empty'))).toFixed(2));
    row('  swarm\'s frames against the plain page\'s', (mean(frames('swarm')) / mean(frames('plain'))).toFixed(2));
    row('  swarm, a clip made: browser frames per second', range(frames('clip')));
    row('  swarm, a clip made: frames against the round without', (mean(frames('clip')) / mean(frames('swarm'))).toFixed(2));
    row('  swarm: longest gap between frames, ms', range(seen.swarm.map((r) => r.gap), 0));
    row('  swarm, a clip made: longest gap between frames, ms', range(seen.clip.map((r) => r.gap), 0));
  } finally {
    await engine.close();
    fs.rmSync(empty, { recursive: true });
    fs.rmSync(plain, { recursive: true });
  }
}

// Where Chromium's frames go: its profiler over the tests' build, whose
// functions are named, and over the bare page.
async function chromium_profile() {
  const engine = await launch('chromium');
  const bare_root = page_folder(fs.readFileSync(path.join(__dirname, 'bare.html'), 'utf8'));
  try {
    const page = await b.open(engine, process.env.SWARM_WEB_TEST_PAGE);
    await b.start_with_click(page);
    const swarm = await profile(page, {
      frame: (n) => n === 'main',
      drawing: (n) => /rectfill|hline|vline|blit|clear|memset|memcpy/.test(n),
      canvas: (n) => n === 'web_present',
    });
    // The canvas is shown from the browser's frame, never from main.
    swarm.times.affiche = swarm.times.drawing;
    swarm.times.calcul = swarm.times.frame - swarm.times.drawing;
    await page.close();
    const bare_page = await b.open(engine, bare_root, { state: null });
    await bare_page.goto(bare_page.base + 'index.html');
    const bare = await profile(bare_page, { canvas: (n) => n === 'bare_present' });
    await bare_page.close();

    const per_frame = (run, label) => run.times[label] / run.frames;
    console.log(`chromium's profiler, sampling every ${SAMPLE_US} us:`);
    row('  swarm: main (calcul, affiche, rest), ms per pass', (swarm.times.frame / swarm.passes).toFixed(3));
    row('  swarm: calcul, ms per pass', (swarm.times.calcul / swarm.passes).toFixed(3));
    row('  swarm: affiche, ms per pass', (swarm.times.affiche / swarm.passes).toFixed(3));
    row('  swarm: canvas update, ms per browser frame', per_frame(swarm, 'canvas').toFixed(3));
    row('  bare page: convert and draw, ms per browser frame', per_frame(bare, 'canvas').toFixed(3));
    row('  canvas update against the bare page', (per_frame(swarm, 'canvas') / per_frame(bare, 'canvas')).toFixed(2));
  } finally {
    await engine.close();
    fs.rmSync(bare_root, { recursive: true });
  }
}

// How soon the page shows its words and is ready to start, in Chromium
// over its emulated networks: a first visit, and a second with the files
// kept by the service worker.
async function ready_times() {
  const engine = await launch('chromium');
  try {
    console.log('chromium, ms from the address to the words shown and to the program ready:');
    for (const network of ['local', 'Fast 4G', 'Slow 4G']) {
      const page = await b.open(engine, process.env.SWARM_WEB_PAGE, { state: null });
      if (network !== 'local')
        await page.page.emulateNetworkConditions(puppeteer.PredefinedNetworkConditions[network]);
      for (const visit of ['first visit', 'second visit']) {
        await page.page.evaluateOnNewDocument(() => {
          new MutationObserver(() => {
            if (document.body && document.body.dataset.state === 'waiting' && !window.readyAt)
              window.readyAt = performance.now();
          }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
        });
        await page.goto(page.base + 'index.html');
        await b.wait_for_state(page, 'waiting', 60000);
        const t = await page.evaluate(() => ({
          words: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
          ready: window.readyAt,
        }));
        row(`  ${network}, ${visit}`, `${t.words?.toFixed(0)} and ${t.ready?.toFixed(0)}`);
        if (visit === 'first visit')
          await page.wait_for(() => navigator.serviceWorker.controller !== null, 30000);
      }
      await page.close();
    }
  } finally {
    await engine.close();
  }
}

async function main() {
  for (const name of ENGINES)
    await engine_rates(name);
  if (ENGINES.includes('chromium')) {
    await chromium_profile();
    await ready_times();
  }
}

main().catch((error) => {
  console.error(`web benchmark: ${error.stack || error}`);
  process.exit(1);
});
