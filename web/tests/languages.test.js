// The page in the visitor's language: in Chromium and Firefox set to
// French, German, Japanese and Arabic (WebKitGTK's driver sets no
// language), the page's language, its direction, the warning and the start
// in that language with no English sentence left and no English shown
// first; ?lang= choosing for an English browser, and an unknown one giving
// English, in a portal's frame too; a failure said in the visitor's
// language; and every language
// fitting a small phone either way round and a 320 pixel window.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const b = require('./browser.js');
const { ENGINES, launch } = require('./engines.js');

const PAGE = process.env.SWARM_WEB_PAGE;
const FINGER = 44;  // the least size of a control for a finger, CSS pixels
// Sentences of the English page, none of which another language shows.
const ENGLISH = /Photosensitivity warning|every colour on the screen|The mouse, a finger|press Space, to start|arrow keys steer/;
const BROWSERS = [
  { language: 'fr', warning: /^Avertissement sur la photosensibilité\. Tant que la touche Entrée/, start: /Cliquez ou touchez le terrain/ },
  { language: 'de', warning: /^Warnhinweis zur Lichtempfindlichkeit\. Solange die Eingabetaste/, start: /drücken Sie die Leertaste/ },
  { language: 'ja', warning: /^光過敏性発作に関する注意。/, start: /スペースキーを押すと始まります/ },
  { language: 'ar', warning: /^تحذير من الحساسية للضوء\./, start: /مفتاح المسافة/, dir: 'rtl' },
];
const LANGUAGES = ['en', 'es', 'pt-BR', 'fr', 'de', 'it', 'pl', 'ru', 'tr', 'ja', 'ko', 'zh-Hans', 'ar'];
const SCREENS = [
  { name: 'a small phone upright', width: 360, height: 740, mobile: true },
  { name: 'a small phone sideways', width: 740, height: 360, mobile: true },
  { name: 'a 320 pixel window', width: 320, height: 568, mobile: true },
];

// What the page says and how: its language, direction, the warning's
// paragraph and the whole notice as shown.
function spoken(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    warning: document.querySelector('#notice p').innerText,
    text: document.getElementById('notice').innerText,
    start: document.getElementById('start').textContent,
    english_seen: !!window.englishSeen,
  }));
}

// Notes, before every frame the page paints, whether the English warning
// is there to be seen.
function watch_for_english() {
  const look = () => {
    const notice = document.getElementById('notice');
    if (notice && getComputedStyle(notice).visibility === 'visible' && /Photosensitivity warning/.test(notice.innerText))
      window.englishSeen = true;
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

for (const name of ENGINES.filter((e) => e !== 'webkit')) {
  for (const browser of BROWSERS) {
    describe(`the page in ${name} set to ${browser.language}`, () => {
      let engine;
      before(async () => { engine = await launch(name, { language: browser.language }); });
      after(async () => { await engine.close(); });
      test('speaks the browser\'s language from the first frame, the warning first', async () => {
        const page = await b.open(engine, PAGE, { state: null });
        await page.page.evaluateOnNewDocument(watch_for_english);
        await page.goto(page.base + 'index.html');
        await b.wait_for_state(page, 'waiting');
        const seen = await spoken(page);
        assert.equal(seen.lang, browser.language, 'the page\'s lang');
        assert.equal(seen.dir, browser.dir || 'ltr', 'the page\'s direction');
        assert.match(seen.warning, browser.warning, `the warning reads: ${seen.warning}`);
        assert.match(seen.text, browser.start, `the page does not say how to start: ${seen.text}`);
        assert.doesNotMatch(seen.text, ENGLISH, `English is left: ${seen.text}`);
        assert.equal(seen.english_seen, false, 'the English warning showed before the page\'s language');
        await b.no_errors(page);
        await page.close();
      });
    });
  }
}

// Where the page is opened as it is given, and said in what language.
const CHOSEN = [
  { what: '?lang=es in an English browser gives Spanish', query: '?lang=es', lang: 'es', says: /Advertencia sobre fotosensibilidad/ },
  { what: 'an unknown ?lang= in an English browser gives English', query: '?lang=tlh', lang: 'en', says: /Photosensitivity warning/ },
  { what: 'in a portal\'s frame without allow-same-origin, ?lang=fr gives French', query: '?lang=fr', lang: 'fr',
    portal: 'allow-scripts allow-pointer-lock allow-popups', says: /^Avertissement sur la photosensibilité/ },
];

for (const name of ENGINES) {
  describe(`languages in ${name}`, () => {
    let engine;
    before(async () => { engine = await launch(name); });
    after(async () => { await engine.close(); });
    for (const c of CHOSEN) {
      test(c.what, async () => {
        const page = await b.open(engine, PAGE, { query: c.query, portal: c.portal || null });
        const seen = await spoken(page);
        assert.equal(seen.lang, c.lang, 'the page\'s lang');
        assert.match(seen.warning, c.says, `the warning reads: ${seen.warning}`);
        await b.no_errors(page);
        await page.close();
      });
    }
    test('a program missing from the server is said in French with ?lang=fr', async () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-page-'));
      fs.cpSync(PAGE, folder, { recursive: true });
      fs.rmSync(path.join(folder, 'swarm.wasm'));
      const page = await b.open(engine, folder, { query: '?lang=fr', state: 'failed' });
      await page.wait_for(() => document.getElementById('failure').innerText !== '', 10000);
      const text = await page.evaluate(() => document.getElementById('failure').innerText);
      assert.match(text, /swarm ne peut pas fonctionner ici/, `the page says: ${text}`);
      assert.match(text, /swarm\.wasm n'a pas pu être récupéré : le serveur a répondu 404/, `the page says: ${text}`);
      await page.close();
      fs.rmSync(folder, { recursive: true, force: true });
    });
    // Phone emulation is Chromium's alone.
    for (const screen of name === 'chromium' ? SCREENS : []) {
      test(`every language fits ${screen.name}: Start in view and large enough for a finger, the bar whole`, async () => {
        for (const language of LANGUAGES) {
          const page = await b.open(engine, PAGE, { ...screen, query: `?lang=${language}` });
          const fit = await page.evaluate(() => {
            const start = document.getElementById('start').getBoundingClientRect();
            const bar = document.getElementById('bar');
            const notice = document.getElementById('notice');
            return {
              start: { width: start.width, height: start.height },
              in_view: start.left >= 0 && start.top >= 0 && start.right <= innerWidth && start.bottom <= innerHeight,
              bar_whole: bar.scrollWidth <= bar.clientWidth,
              words_reachable: notice.getBoundingClientRect().bottom <= innerHeight &&
                (notice.scrollHeight <= notice.clientHeight || getComputedStyle(notice).overflowY === 'auto'),
            };
          });
          assert.ok(fit.in_view, `${language}: Start is out of view`);
          assert.ok(fit.start.width >= FINGER && fit.start.height >= FINGER,
            `${language}: Start is ${fit.start.width}x${fit.start.height}`);
          assert.ok(fit.bar_whole, `${language}: the bar's controls overflow it`);
          assert.ok(fit.words_reachable, `${language}: the words run off the screen unscrollable`);
          await page.close();
        }
      });
    }
  });
}
