// How soon a visitor can read the warning in their own language on a slow
// phone: Chromium set to English, French and Japanese, its network and
// processor throttled as Chromium's tools emulate a slow phone (400 kbit/s,
// 400 ms latency, the CPU four times slower, 360x740), from the page's
// start to the first frame that shows the warning in that language. Five
// runs each, the languages in turns; prints each language's median and
// how far it lies behind English's. A benchmark: it fails on nothing.
//   SWARM_WEB_PAGE=build-web/swarm-1.0.0-web node web/tests/first_words.js
'use strict';
const b = require('./browser.js');
const { launch } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const RUNS = 5;
const LANGUAGES = ['en', 'fr', 'ja'];
const PHONE = { width: 360, height: 740, mobile: true };
const NETWORK = { offline: false, download: 400 * 1000 / 8, upload: 400 * 1000 / 8, latency: 400 };
const CPU = 4;

// Notes, before each frame, the time the warning is first shown in the
// language the page says it speaks, and that language.
function watch_for_warning() {
  const look = () => {
    const warning = document.querySelector('[data-words=warning]');
    if (warning && warning.getClientRects().length && getComputedStyle(warning).visibility === 'visible') {
      window.warningShown = { ms: performance.now(), lang: document.documentElement.lang };
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Milliseconds from the page's start to its warning shown, on the
// throttled phone in a browser set to language.
async function first_warning(engine, language) {
  const page = await b.open(engine, PAGE, { state: null, ...PHONE });
  await page.page.emulateNetworkConditions(NETWORK);
  await page.page.emulateCPUThrottling(CPU);
  await page.page.evaluateOnNewDocument(watch_for_warning);
  await page.goto(page.base + 'index.html');
  await page.wait_for(() => window.warningShown, 60000);
  const shown = await page.evaluate(() => window.warningShown);
  await page.close();
  if (shown.lang !== language)
    console.log(`  ${language}: the warning came in ${shown.lang}`);
  return shown.ms;
}

const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];

async function main() {
  if (!PAGE) {
    console.error('first_words: SWARM_WEB_PAGE must name the built page\'s folder');
    process.exit(2);
  }
  const engines = {};
  for (const language of LANGUAGES)
    engines[language] = await launch('chromium', { language });
  const times = Object.fromEntries(LANGUAGES.map((l) => [l, []]));
  try {
    for (let run = 0; run < RUNS; run++)
      for (const language of LANGUAGES)
        times[language].push(await first_warning(engines[language], language));
  } finally {
    for (const engine of Object.values(engines))
      await engine.close();
  }
  console.log(`The warning first readable on a slow phone, median of ${RUNS}, the languages in turns:`);
  for (const language of LANGUAGES)
    console.log(`  ${language}: ${Math.round(median(times[language]))} ms` +
      (language === 'en' ? '' : `, ${Math.round(median(times[language]) - median(times.en))} ms after English`) +
      ` (${times[language].map(Math.round).join(', ')})`);
}

main().catch((e) => {
  console.error(`first_words: ${e.stack || e}`);
  process.exit(1);
});
