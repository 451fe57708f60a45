// The page in the visitor's language: in Chromium and Firefox set to
// French, German, Japanese and Arabic (WebKitGTK's driver sets no
// language), the page's language, its direction, the warning and the start
// in that language with no English sentence left and no English word
// painted first, at full speed and, in French, Japanese and Arabic, on a
// throttled phone (Chromium); ?lang= choosing for an English browser, an
// unknown or malformed one giving the browser's own, in a portal's frame
// too; a failure said in the visitor's language, and said in English
// within the fallback's time where their words never come; and every
// language's bar fitting a 320 and a 360 pixel phone in every state.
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
const SAID_MS = 4000;  // the longest a failure may wait for words that never come, ms
// Sentences of the English page, none of which another language shows.
const ENGLISH = /Photosensitive seizure warning|every colour on the screen|The mouse, a finger|press Space, to start|arrow keys steer/;
const BROWSERS = [
  { language: 'fr', warning: /^Avertissement sur l'épilepsie photosensible\. Tant que la touche Entrée/, start: /Cliquez sur le terrain/, throttled: true },
  { language: 'de', warning: /^Warnhinweis zu fotosensibler Epilepsie\. Solange die Eingabetaste/, start: /drücken Sie die Leertaste/ },
  { language: 'ja', warning: /^光過敏性発作に関する注意/, start: /スペースキーを押すと始まります/, throttled: true },
  { language: 'ar', warning: /^تحذير لمن لديهم صرع حساس للضوء\./, start: /مفتاح المسافة/, dir: 'rtl', throttled: true },
];
const LANGUAGES = ['en', 'es', 'pt-BR', 'fr', 'de', 'it', 'pl', 'ru', 'tr', 'ja', 'ko', 'zh-Hans', 'ar'];
const SCREENS = [
  { name: 'a small phone upright', width: 360, height: 740, mobile: true },
  { name: 'a small phone sideways', width: 740, height: 360, mobile: true },
  { name: 'a 320 pixel window', width: 320, height: 568, mobile: true },
];
const NARROW = [{ width: 320, height: 568, mobile: true }, { width: 360, height: 740, mobile: true }];
// A slow phone, as Chromium's tools emulate one: its network and its
// processor four times slower than this machine's.
const PHONE = { width: 360, height: 740, mobile: true };
const PHONE_NETWORK = { offline: false, download: 400 * 1000 / 8, upload: 400 * 1000 / 8, latency: 400 };
const PHONE_CPU = 4;

const WORDS = b.all_words();

// What the page says and how: its language, direction, the warning's
// paragraph and the whole notice as shown.
function spoken(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    warning: document.querySelector('#notice p').innerText,
    text: document.getElementById('notice').innerText,
    start: document.getElementById('start').textContent,
    english_seen: window.englishSeen || null,
  }));
}

// Notes, before every frame the page paints from its first, any of the
// page's words shown in English while the page is not in English: a word
// with its English text, laid out and visible. english holds each key's
// English words, save those the visitor's language writes the same.
function watch_for_english(english) {
  const flat = (text) => text.replace(/\s+/g, ' ').trim();
  const look = () => {
    if (document.documentElement.lang !== 'en') {
      document.querySelectorAll('[data-words]').forEach((e) => {
        if (!window.englishSeen && english[e.dataset.words] === flat(e.textContent) && e.getClientRects().length &&
            getComputedStyle(e).visibility === 'visible')
          window.englishSeen = `${e.dataset.words}: ${flat(e.textContent)}`;
      });
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// The English words a page in language would never show.
function english_words(language) {
  const english = {};
  for (const [key, text] of Object.entries(WORDS.en))
    if (WORDS[language][key] !== text)
      english[key] = text;
  return english;
}

// Opens the page in a browser set to browser.language, watching for
// English from its first frame; on a throttled phone where throttled.
async function open_watched(engine, browser, throttled) {
  const page = await b.open(engine, PAGE, { state: null, ...(throttled ? PHONE : {}) });
  if (throttled) {
    await page.page.emulateNetworkConditions(PHONE_NETWORK);
    await page.page.emulateCPUThrottling(PHONE_CPU);
  }
  await page.page.evaluateOnNewDocument(watch_for_english, english_words(browser.language));
  await page.goto(page.base + 'index.html');
  await b.wait_for_state(page, 'waiting', 120000);
  return page;
}

for (const name of ENGINES.filter((e) => e !== 'webkit')) {
  for (const browser of BROWSERS) {
    describe(`the page in ${name} set to ${browser.language}`, () => {
      let engine;
      before(async () => { engine = await launch(name, { language: browser.language }); });
      after(async () => { await engine.close(); });
      const runs = [{ how: 'at full speed', throttled: false }];
      if (browser.throttled && name === 'chromium')
        runs.push({ how: 'on a throttled phone', throttled: true });
      for (const run of runs) {
        test(`speaks the browser's language from the first frame, ${run.how}, no English word before it`, async () => {
          const page = await open_watched(engine, browser, run.throttled);
          const seen = await spoken(page);
          assert.equal(seen.lang, browser.language, 'the page\'s lang');
          assert.equal(seen.dir, browser.dir || 'ltr', 'the page\'s direction');
          assert.match(seen.warning, browser.warning, `the warning reads: ${seen.warning}`);
          assert.match(seen.text, browser.start, `the page does not say how to start: ${seen.text}`);
          assert.doesNotMatch(seen.text, ENGLISH, `English is left: ${seen.text}`);
          assert.equal(seen.english_seen, null, `English was painted before the page's language: ${seen.english_seen}`);
          await b.no_errors(page);
          await page.close();
        });
      }
      if (browser.language === 'fr') test('a malformed ?lang= gives the browser\'s language', async () => {
        for (const query of ['?lang=%', '?lang=fr%ZZ', '?lang=%E3%81']) {
          const page = await b.open(engine, PAGE, { query });
          const seen = await spoken(page);
          assert.equal(seen.lang, browser.language, `${query}: the page's lang`);
          assert.match(seen.warning, browser.warning, `${query}: the warning reads: ${seen.warning}`);
          await b.no_errors(page);
          await page.close();
        }
      });
    });
  }
}

// Where the page is opened as it is given, and said in what language.
const CHOSEN = [
  { what: '?lang=es in an English browser gives Spanish', query: '?lang=es', lang: 'es', says: /Advertencia sobre epilepsia fotosensible/ },
  { what: 'an unknown ?lang= in an English browser gives English', query: '?lang=tlh', lang: 'en', says: /Photosensitive seizure warning/ },
  { what: 'a malformed ?lang= in an English browser gives English', query: '?lang=fr%ZZ', lang: 'en', says: /Photosensitive seizure warning/ },
  { what: 'in a portal\'s frame without allow-same-origin, ?lang=fr gives French', query: '?lang=fr', lang: 'fr',
    portal: 'allow-scripts allow-pointer-lock allow-popups', says: /^Avertissement sur l'épilepsie photosensible/ },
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
    // A copy of the page without its program, said to be missing.
    const without_program = () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-page-'));
      fs.cpSync(PAGE, folder, { recursive: true });
      fs.rmSync(path.join(folder, 'swarm.wasm'));
      return folder;
    };
    const failure_said = (page) => page.evaluate(() => ({
      text: document.getElementById('failure').innerText, lang: document.documentElement.lang,
      dir: document.documentElement.dir,
    }));
    test('a program missing from the server is said in French with ?lang=fr', async () => {
      const folder = without_program();
      const page = await b.open(engine, folder, { query: '?lang=fr', state: 'failed' });
      await page.wait_for(() => document.getElementById('failure').innerText !== '', 10000);
      const said = await failure_said(page);
      assert.match(said.text, /swarm ne peut pas fonctionner ici/, `the page says: ${said.text}`);
      assert.match(said.text, /swarm\.wasm n'a pas pu être récupéré\u00a0: le serveur a répondu 404/, `the page says: ${said.text}`);
      assert.equal(said.lang, 'fr', 'the page\'s lang');
      await page.close();
      fs.rmSync(folder, { recursive: true, force: true });
    });
    // WebKitGTK's driver waits for a page's load before it runs anything
    // in it, so there the words come at last, long after the page gave
    // them up, and the failure is looked at then.
    for (const language of ['fr', 'ar']) {
      test(`with ?lang=${language} whose words never come, a missing program is said in English in time`, async () => {
        const folder = without_program();
        const page = await b.open(engine, folder, { state: null });
        const address = page.base + 'index.html?lang=' + language;
        const since = Date.now();
        if (name === 'webkit') {
          page.server.late.set(`/words/${language}.js`, 3 * SAID_MS);
          await page.goto(address);
        } else {
          // Sent there without waiting for a load that never ends.
          page.server.late.set(`/words/${language}.js`, Infinity);
          await page.evaluate((address) => { setTimeout(() => { location.href = address; }, 0); }, address);
          await page.wait_for(() => document.getElementById('failure')?.innerText, SAID_MS)
            .catch(() => assert.fail(`nothing was said within ${SAID_MS} ms`));
        }
        const said = await failure_said(page);
        assert.match(said.text, /The swarm cannot run here/, `the page says: ${said.text}`);
        assert.match(said.text, /swarm\.wasm could not be fetched: the server answered 404/, `the page says: ${said.text}`);
        assert.equal(said.lang, 'en', `the page's lang, ${Date.now() - since} ms on`);
        assert.equal(said.dir, 'ltr', 'the page\'s direction');
        await page.close();
        fs.rmSync(folder, { recursive: true, force: true });
      });
    }
    // Phone emulation is Chromium's alone: each language's bar, in each
    // state, as a finger meets it, the longest clip line said.
    for (const screen of name === 'chromium' ? NARROW : []) {
      test(`every language's bar fits ${screen.width} pixels in every state, each button whole and large enough for a finger`, async () => {
        for (const language of LANGUAGES) {
          const page = await b.open(engine, PAGE, { ...screen, query: `?lang=${language}` });
          for (const state of ['loading', 'waiting', 'running', 'ended']) {
            const fit = await page.evaluate((state) => {
              window.set_state(state);
              document.getElementById('clip-said').textContent =
                state === 'running' ? window.word('clip_saved', { name: 'swarm-20261218-181530.gif' }) : '';
              const bar = document.getElementById('bar');
              const buttons = [...bar.querySelectorAll('button')].filter((e) => getComputedStyle(e).display !== 'none');
              return {
                bar_whole: bar.scrollWidth <= bar.clientWidth,
                buttons: buttons.map((e) => {
                  const r = e.getBoundingClientRect();
                  return { id: e.id, width: r.width, height: r.height, in_view: r.left >= 0 && r.right <= innerWidth,
                    whole: e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight };
                }),
              };
            }, state);
            assert.ok(fit.bar_whole, `${language}, ${state}: the bar's controls overflow it`);
            for (const button of fit.buttons) {
              assert.ok(button.in_view, `${language}, ${state}: ${button.id} is off the screen`);
              assert.ok(button.whole, `${language}, ${state}: ${button.id}'s words are cut`);
              assert.ok(button.width >= FINGER && button.height >= FINGER,
                `${language}, ${state}: ${button.id} is ${button.width}x${button.height}`);
            }
          }
          await page.close();
        }
      });
    }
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
