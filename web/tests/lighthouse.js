// The page's first seconds on a phone, as Lighthouse measures them: its
// mobile preset (a mid phone: the CPU four times slower, slow 4G) in
// Debian's Chromium set to English, French and Japanese, three runs each,
// the languages in turns, on the built page served by serve.js. It prints
// each run's scores, layout shift, blocking time, largest paint and its
// long tasks, and each language's best run. A benchmark: it fails on
// nothing.
//   SWARM_WEB_PAGE=build-web/swarm-1.0.0-web node web/tests/lighthouse.js
//   SWARM_LIGHTHOUSE_RUNS=5 for more runs
'use strict';
const { serve } = require('../serve.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const RUNS = Number(process.env.SWARM_LIGHTHOUSE_RUNS) || 3;
const CHROMIUM = process.env.SWARM_CHROMIUM || '/usr/bin/chromium';
const LANGUAGES = ['en', 'fr', 'ja'];  // the browser's language, each run's

// What one run found, in the figures the docs give.
function figures(lhr) {
  const audit = (id) => lhr.audits[id] || {};
  const score = (id) => Math.round((lhr.categories[id]?.score ?? 0) * 100);
  const tasks = audit('long-tasks').details?.items || [];
  return {
    performance: score('performance'),
    accessibility: score('accessibility'),
    'best-practices': score('best-practices'),
    seo: score('seo'),
    cls: audit('cumulative-layout-shift').numericValue,
    tbt: audit('total-blocking-time').numericValue,
    lcp: audit('largest-contentful-paint').numericValue,
    fcp: audit('first-contentful-paint').numericValue,
    long_tasks: tasks.map((t) => `${Math.round(t.duration)} ms at ${Math.round(t.startTime)} ms (${t.url || 'unattributed'})`),
  };
}

function said(run, f) {
  console.log(`run ${run}, ${f.language}: performance ${f.performance}, accessibility ${f.accessibility}, ` +
    `best practices ${f['best-practices']}, SEO ${f.seo}; layout shift ${f.cls.toFixed(3)}, ` +
    `blocking ${Math.round(f.tbt)} ms, first paint ${Math.round(f.fcp)} ms, largest paint ${Math.round(f.lcp)} ms`);
  for (const task of f.long_tasks)
    console.log(`  long task: ${task}`);
}

async function main() {
  if (!PAGE) {
    console.error('lighthouse: SWARM_WEB_PAGE must name the built page\'s folder');
    process.exit(2);
  }
  const { default: lighthouse } = await import('lighthouse');
  const chrome_launcher = await import('chrome-launcher');
  const server = await serve(PAGE, 0);
  const address = `http://127.0.0.1:${server.address().port}/index.html`;
  const found = [];
  try {
    for (let run = 1; run <= RUNS; run++) {
      for (const language of LANGUAGES) {
        // A browser of its own each run: no cache, no service worker kept.
        const chrome = await chrome_launcher.launch({
          chromePath: CHROMIUM,
          chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', `--lang=${language}`, `--accept-lang=${language}`],
        });
        try {
          const result = await lighthouse(address, {
            port: chrome.port, output: 'json', logLevel: 'error',
            onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
          });
          found.push({ language, ...figures(result.lhr) });
          said(run, found.at(-1));
        } finally {
          await chrome.kill();
        }
      }
    }
  } finally {
    server.stop();
  }
  for (const language of LANGUAGES) {
    const best = found.filter((f) => f.language === language).reduce((a, b) => (b.performance > a.performance ? b : a));
    console.log(`${language}, best of ${RUNS}: performance ${best.performance}, layout shift ${best.cls.toFixed(3)}, ` +
      `blocking ${Math.round(best.tbt)} ms, largest paint ${Math.round(best.lcp)} ms`);
  }
}

main().catch((e) => {
  console.error(`lighthouse: ${e.stack || e}`);
  process.exit(1);
});
