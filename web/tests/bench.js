// The page's benchmark, in headless Chromium (scripts/web.sh --bench): the
// program's loop passes per second, and the time each browser frame spends
// in calcul, affiche and the canvas update, from Chromium's own profiler,
// against a bare page that converts and draws one 8-bit frame per browser
// frame (bare.html). Prints a table; fails on nothing.
// The optimiser inlines calcul and affiche into main, so the two are told
// apart by what they call: affiche's drawing goes through the library
// (clear, rectfill, the crosshair's lines, the blit), calcul calls nothing.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const b = require('./browser.js');

const SECONDS = Number(process.env.SWARM_WEB_BENCH_SECONDS || 10);  // each measurement's length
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
  const cdp = await page.target().createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: SAMPLE_US });
  const start = await page.evaluate(() => {
    window.benchFrames = 0;
    const count = () => { window.benchFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
    return { passes: typeof Module === 'undefined' ? 0 : Module._web_rests(), at: performance.now() };
  });
  await cdp.send('Profiler.start');
  await new Promise((done) => setTimeout(done, SECONDS * 1000));
  const { profile: p } = await cdp.send('Profiler.stop');
  const end = await page.evaluate(() => ({
    passes: typeof Module === 'undefined' ? 0 : Module._web_rests(), at: performance.now(), frames: window.benchFrames,
  }));
  const seconds = (end.at - start.at) / 1000;
  return { seconds, frames: end.frames, passes: end.passes - start.passes, times: time_in(p, names) };
}

async function main() {
  const program = await b.launch(process.env.SWARM_WEB_TEST_PAGE);
  const page = await b.open(program);
  await b.start_with_click(page);
  const swarm = await profile(page, {
    frame: (n) => n === 'main',
    drawing: (n) => /rectfill|hline|vline|blit|clear|memset|memcpy/.test(n),
    canvas: (n) => n === 'web_present',
  });
  // The canvas is shown from the browser's frame, never from main.
  swarm.times.affiche = swarm.times.drawing;
  swarm.times.calcul = swarm.times.frame - swarm.times.drawing;
  await program.close();

  const bare_root = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'bare-'));
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(bare_root, 'index.html'));
  const yardstick = await b.launch(bare_root);
  const bare_page = await yardstick.browser.newPage();
  await bare_page.setViewport({ width: b.W, height: b.H });
  await bare_page.goto(yardstick.base + 'index.html');
  const bare = await profile(bare_page, { canvas: (n) => n === 'bare_present' });
  await yardstick.close();
  fs.rmSync(bare_root, { recursive: true });

  const per_frame = (run, label) => run.times[label] / run.frames;
  const row = (what, value) => console.log(`${what.padEnd(46)} ${value}`);
  console.log(`web benchmark: ${SECONDS} s each, headless Chromium, profiler sampling every ${SAMPLE_US} us`);
  row('swarm: loop passes per second', (swarm.passes / swarm.seconds).toFixed(1));
  row('swarm: browser frames per second', (swarm.frames / swarm.seconds).toFixed(1));
  row('swarm: main (calcul, affiche, rest), ms per pass', (swarm.times.frame / swarm.passes).toFixed(3));
  row('swarm: calcul, ms per pass', (swarm.times.calcul / swarm.passes).toFixed(3));
  row('swarm: affiche, ms per pass', (swarm.times.affiche / swarm.passes).toFixed(3));
  row('swarm: calcul, ms per browser frame', per_frame(swarm, 'calcul').toFixed(3));
  row('swarm: affiche, ms per browser frame', per_frame(swarm, 'affiche').toFixed(3));
  row('swarm: canvas update, ms per browser frame', per_frame(swarm, 'canvas').toFixed(3));
  row('bare page: convert and draw, ms per browser frame', per_frame(bare, 'canvas').toFixed(3));
  row('canvas update against the bare page', (per_frame(swarm, 'canvas') / per_frame(bare, 'canvas')).toFixed(2));
  row('swarm: all three against the bare page',
    ((per_frame(swarm, 'calcul') + per_frame(swarm, 'affiche') + per_frame(swarm, 'canvas')) /
      per_frame(bare, 'canvas')).toFixed(2));
}

main().catch((error) => {
  console.error(`web benchmark: ${error.stack || error}`);
  process.exit(1);
});
