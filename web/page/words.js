// The page's language: the one ?lang= names, else the first of the
// visitor's own (navigator.languages) the page has words for, else
// English. That language's words (words/LANG.js) are loaded after
// English's and put in place of the page's as they arrive; until then the
// page's words stay unseen, so that no English shows first. Every word the
// scripts say later comes through word().
/* exported word, said, when_words */
'use strict';
// The languages the page has words for, filled in by scripts/web.sh from
// web/page/words/: en es pt-BR ...
var LANGUAGES = '@LANGUAGES@'.split(' ');
var RIGHT_TO_LEFT = { ar: true };  // languages written right to left
var words_now = self.swarmWords.en;  // the words shown: English until the visitor's arrive
var words_waiting = [];              // what waits for the words to show; null once they do

// The page's language for a language tag (fr, pt-PT, zh-Hans-CN), or null:
// the same tag, else the page's one of the same language (pt-PT to
// Portuguese as in Brazil). Chinese is the page's only in its Simplified
// script: a Traditional tag (zh-Hant, zh-TW, zh-HK, zh-MO) has none.
function page_language(tag) {
  var wanted = String(tag).toLowerCase();
  var same = function (language) { return language.toLowerCase() === wanted; };
  var of_language = function (language) { return language.toLowerCase().split('-')[0] === wanted.split('-')[0]; };
  if (/^zh-(hant|tw|hk|mo)(-|$)/.test(wanted))
    return null;
  return LANGUAGES.filter(same)[0] || LANGUAGES.filter(of_language)[0] || null;
}

// The language the visitor gets.
function chosen_language() {
  var asked = [];
  var named = /[?&]lang=([^&#]*)/.exec(location.search);
  if (named)
    asked.push(decodeURIComponent(named[1]));
  asked = asked.concat(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
  for (var i = 0; i < asked.length; i++) {
    var found = asked[i] && page_language(asked[i]);
    if (found)
      return found;
  }
  return 'en';
}

// words's text for key, each {name} in it filled in from values.
function word(key, values) {
  var text = words_now[key] || self.swarmWords.en[key] || key;
  return text.replace(/\{(\w+)\}/g, function (all, name) {
    return values && name in values ? String(values[name].code || values[name]) : all;
  });
}

// Words to be said once they are in the visitor's language: a function
// that gives key's text in parts (strings, and { code: text } for a
// command, as the page's failure words show them).
function said(key, values) {
  return function () {
    return word(key).split(/(\{\w+\})/).filter(Boolean).map(function (part) {
      var name = /^\{(\w+)\}$/.exec(part);
      return name && values && name[1] in values ? values[name[1]] : part;
    });
  };
}

// Runs then once the page's words are in the visitor's language, now
// where they already are.
function when_words(then) {
  if (words_waiting)
    words_waiting.push(then);
  else
    then();
}

// Puts words in the page's text, labels and pictures' descriptions.
function show_words(words) {
  words_now = words;
  document.querySelectorAll('[data-words]').forEach(function (e) {
    e.textContent = word(e.dataset.words);
  });
  document.querySelectorAll('[data-words-label]').forEach(function (e) {
    e.setAttribute('aria-label', word(e.dataset.wordsLabel));
  });
  document.querySelectorAll('[data-words-alt]').forEach(function (e) {
    e.alt = word(e.dataset.wordsAlt);
  });
}

// The page in the chosen language: its tag and direction at once, its
// words once they arrive; then the words show, in English should the
// visitor's never come.
(function speak() {
  var language = chosen_language();
  var root = document.documentElement;
  var shown = function () {
    root.classList.remove('words-pending');
    var waiting = words_waiting;
    words_waiting = null;
    waiting.forEach(function (then) { then(); });
  };
  root.lang = language;
  root.dir = RIGHT_TO_LEFT[language.split('-')[0]] ? 'rtl' : 'ltr';
  if (language === 'en') {
    shown();
    return;
  }
  var script = document.createElement('script');
  script.src = 'words/' + language + '.js';
  script.onload = function () {
    if (self.swarmWords[language])
      show_words(self.swarmWords[language]);
    shown();
  };
  script.onerror = function () {
    root.lang = 'en';
    root.dir = 'ltr';
    shown();
  };
  document.head.appendChild(script);
})();
