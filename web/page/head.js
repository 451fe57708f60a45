// The page's first script, put inline in index.html's head by
// scripts/web.sh, where the page's policy trusts it by its hash. It runs
// before anything is painted: it chooses the visitor's language (?lang=,
// else the first of the browser's list the page has, else English), asks
// for its words at once, beside everything else the page loads, and keeps
// the page's words unseen until they are in that language, or in English
// should they not come within WORDS_WAIT_MS; the page's lang and dir are
// always those of the words shown. It keeps the start a visitor asks for
// (a tap or a click on the field, Space) until the page can act on it,
// however long its scripts take, and it loads those scripts, in order,
// once the page is parsed. What the other scripts use is self.swarmPage.
// Start reading at the end.
'use strict';
(function () {
  // The languages the page has words for, filled in by scripts/web.sh
  // from web/page/words/: en es pt-BR ...
  var LANGUAGES = '@LANGUAGES@'.split(' ');
  var RIGHT_TO_LEFT = { ar: true };  // languages written right to left
  var SCRIPTS = ['words/en.js', 'words.js', 'page.js', 'loading.js', 'controls.js', 'clip.js', 'offline.js',
    'main.js'];
  var WORDS_WAIT_MS = 3000;  // the longest the page waits for the visitor's words before English shows
  var TAP_SLOP = 10;         // how far a tap may travel and still be a tap, CSS pixels
  var root = document.documentElement;
  var settled = false;       // the page's words are shown, in the visitor's language or in English
  var waiting = [];          // what waits for them to be
  var starter = null;        // what starts the run, once the page's scripts give it
  var start_asked = null;    // a start asked for before then: [by_key, tap]

  // The page's language for a language tag (fr, pt-PT, zh-Hans-CN), or
  // null: the same tag, else the page's one of the same language (pt-PT
  // to Portuguese as in Brazil). Chinese is the page's only in its
  // Simplified script: a Traditional tag (zh-Hant, zh-TW, zh-HK, zh-MO)
  // has none.
  function page_language(tag) {
    var wanted = String(tag).toLowerCase();
    var same = function (language) { return language.toLowerCase() === wanted; };
    var of_language = function (language) { return language.toLowerCase().split('-')[0] === wanted.split('-')[0]; };
    if (/^zh-(hant|tw|hk|mo)(-|$)/.test(wanted))
      return null;
    return LANGUAGES.filter(same)[0] || LANGUAGES.filter(of_language)[0] || null;
  }

  // The language the visitor gets. A ?lang= that cannot be decoded, or
  // names no language of the page's, counts for nothing.
  function chosen_language() {
    var asked = [];
    var named = /[?&]lang=([^&#]*)/.exec(location.search);
    try {
      if (named)
        asked.push(decodeURIComponent(named[1]));
    } catch {
      // A malformed escape: the browser's list decides.
    }
    asked = asked.concat(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
    for (var i = 0; i < asked.length; i++) {
      var found = asked[i] && page_language(asked[i]);
      if (found)
        return found;
    }
    return 'en';
  }

  // The page's lang and dir for language.
  function speak(language) {
    self.swarmPage.language = language;
    root.lang = language;
    root.dir = RIGHT_TO_LEFT[language.split('-')[0]] ? 'rtl' : 'ltr';
  }

  // The page's words shown as they are, and whatever waited for them run.
  function show() {
    if (settled)
      return;
    settled = true;
    root.classList.remove('words-pending');
    waiting.forEach(function (then) { then(); });
    waiting = null;
  }

  // Puts words in the page's text, labels and pictures' descriptions,
  // where the page has words of that key.
  function put_words(words) {
    document.querySelectorAll('[data-words]').forEach(function (e) {
      if (words[e.dataset.words])
        e.textContent = words[e.dataset.words];
    });
    document.querySelectorAll('[data-words-label]').forEach(function (e) {
      if (words[e.dataset.wordsLabel])
        e.setAttribute('aria-label', words[e.dataset.wordsLabel]);
    });
    document.querySelectorAll('[data-words-alt]').forEach(function (e) {
      if (words[e.dataset.wordsAlt])
        e.alt = words[e.dataset.wordsAlt];
    });
  }

  // English, as the page is written: the visitor's words came too late,
  // or not at all.
  function in_english() {
    if (settled)
      return;
    speak('en');
    show();
  }

  // Asks for the visitor's words at once, and puts them in place once
  // both they and the page are there.
  function ask_for_words(language) {
    var arrived = false, parsed = document.readyState !== 'loading';
    var put = function () {
      if (settled || !arrived || !parsed)
        return;
      var words = self.swarmWords && self.swarmWords[language];
      if (!words) {
        in_english();
        return;
      }
      put_words(words);
      show();
    };
    var script = document.createElement('script');
    script.src = 'words/' + language + '.js';
    script.onload = function () { arrived = true; put(); };
    script.onerror = in_english;
    document.head.appendChild(script);
    document.addEventListener('DOMContentLoaded', function () { parsed = true; put(); });
    setTimeout(in_english, WORDS_WAIT_MS);
  }

  // A start asked for: now where the page can act on it, else once it can.
  function ask_start(by_key, tap) {
    if (starter)
      starter(by_key, tap);
    else if (!start_asked)
      start_asked = [by_key, tap];
  }

  // Whether a key may start the run: the field or nothing focused, the
  // program loading or waiting.
  function may_start() {
    var focused = document.activeElement;
    var state = document.body && document.body.dataset.state;
    return (!focused || focused === document.body || focused === root || focused.id === 'field') &&
      (state === 'loading' || state === 'waiting');
  }

  // Only a tap or a click on the field's stage starts: a pointer let go
  // where it went down, and never further than TAP_SLOP from there on
  // its way, so that a drag out and back is no tap. Space starts too.
  function listen_for_starts() {
    var down = null;  // the pointer that may tap: where it went down, and whether it travelled
    var travel = function (e) { return Math.abs(e.clientX - down.x) + Math.abs(e.clientY - down.y); };
    document.addEventListener('pointerdown', function (e) {
      var on_stage = e.target.closest && e.target.closest('#stage') && !e.target.closest('a, button, #clip-view');
      down = on_stage && e.isPrimary && e.button === 0 ?
        { id: e.pointerId, x: e.clientX, y: e.clientY, far: false } : null;
    });
    document.addEventListener('pointermove', function (e) {
      if (down && down.id === e.pointerId && travel(e) > TAP_SLOP)
        down.far = true;
    });
    document.addEventListener('pointerup', function (e) {
      if (down && down.id === e.pointerId && !down.far && travel(e) <= TAP_SLOP)
        ask_start(false, e);
      down = null;
    });
    document.addEventListener('pointercancel', function () { down = null; });
    document.addEventListener('keydown', function (e) {
      if (e.code === 'Space' && may_start()) {
        e.preventDefault();
        ask_start(true, null);
      }
    });
  }

  self.swarmPage = {
    language: 'en',
    // Runs then once the page's words are shown, now where they are.
    when_words: function (then) {
      if (settled)
        then();
      else
        waiting.push(then);
    },
    // start(by_key, tap) starts the run from now on, and at once where a
    // start was asked for already.
    starts_with: function (start) {
      starter = start;
      if (start_asked)
        start.apply(null, start_asked);
      start_asked = null;
    },
  };

  var language = chosen_language();
  speak(language);
  if (language === 'en') {
    show();
  } else {
    root.classList.add('words-pending');
    ask_for_words(language);
  }
  listen_for_starts();
  document.addEventListener('DOMContentLoaded', function () {
    SCRIPTS.forEach(function (name) {
      var script = document.createElement('script');
      script.src = name;
      script.async = false;
      document.body.appendChild(script);
    });
  });
})();
