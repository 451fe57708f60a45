// The page's words, one file a language (web/page/words/), read as the
// page reads them: every language has every key English has, each filled
// in, with the same placeholders, "swarm" kept as the name, and none left
// in English but for what a language writes as English does. And the
// page's choice of language from the visitor's list, as head.js makes it.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { test } = require('node:test');
const { all_words } = require('./browser.js');

const LANGUAGES = ['en', 'es', 'pt-BR', 'fr', 'de', 'it', 'pl', 'ru', 'tr', 'ja', 'ko', 'zh-Hans', 'ar'];
const SAME_AS_ENGLISH = { de: ['start'] };  // words a language writes as English does

// The page's choice of language, from its first script itself (head.js),
// for ?lang= (query) and the browser's list, on a page of nothing else.
function choice(languages, query = '') {
  const source = fs.readFileSync(path.join(__dirname, '..', 'page', 'head.js'), 'utf8')
    .replace('@LANGUAGES@', LANGUAGES.join(' '));
  const nothing = () => {};
  const document = {
    documentElement: { classList: { add: nothing, remove: nothing } }, readyState: 'loading',
    head: { appendChild: nothing }, createElement: () => ({}), addEventListener: nothing, querySelectorAll: () => [],
  };
  const page = { location: { search: query }, navigator: { languages }, document, setTimeout: nothing };
  page.self = page;
  vm.createContext(page);
  vm.runInContext(source, page);
  return page.swarmPage.language;
}

const placeholders = (text) => (text.match(/\{\w+\}/g) || []).sort();

test('the page has words in every language it promises, each file its own language\'s', () => {
  const words = all_words();
  assert.deepEqual(Object.keys(words).sort(), [...LANGUAGES].sort());
});

for (const language of LANGUAGES.filter((l) => l !== 'en')) {
  test(`${language} has every English key, filled in, with English's placeholders and the name kept`, () => {
    const { en, [language]: words } = all_words();
    assert.deepEqual(Object.keys(words).sort(), Object.keys(en).sort(), 'the keys differ from English\'s');
    for (const key of Object.keys(en)) {
      assert.ok(typeof words[key] === 'string' && words[key].trim(), `${key} is empty`);
      assert.deepEqual(placeholders(words[key]), placeholders(en[key]), `${key}'s placeholders differ`);
      if ((SAME_AS_ENGLISH[language] || []).includes(key))
        continue;
      assert.notEqual(words[key], en[key], `${key} is left in English`);
      if (/swarm/.test(en[key]))
        assert.match(words[key], /swarm/, `${key} does not keep the name swarm`);
    }
  });
}

test('the language is the first of the visitor\'s the page has, ?lang= first, English last', () => {
  const cases = [
    [['fr-FR', 'en'], '', 'fr'],
    [['pt-PT', 'en'], '', 'pt-BR'],
    [['zh-CN'], '', 'zh-Hans'],
    [['zh-SG'], '', 'zh-Hans'],
    [['zh-Hans-CN'], '', 'zh-Hans'],
    [['zh-TW', 'ja'], '', 'ja'],
    [['zh-HK', 'zh-Hant'], '', 'en'],
    [['nl', 'de-AT'], '', 'de'],
    [['tlh'], '', 'en'],
    [['en-US'], '?lang=es', 'es'],
    [['de'], '?seed=3&lang=ar', 'ar'],
    [['de'], '?lang=tlh', 'de'],
    [['fr'], '?lang=%', 'fr'],
    [['fr'], '?lang=fr%ZZ', 'fr'],
    [['ja'], '?lang=%E3%81', 'ja'],
    [['en-GB'], '?lang=%66%72', 'fr'],
    [[], '', 'en'],
  ];
  for (const [languages, query, chosen] of cases)
    assert.equal(choice(languages, query), chosen, `${languages.join(', ') || 'no languages'} ${query}`);
});
