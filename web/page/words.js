// The page's words in the visitor's language, as the page's first script
// (head.js) chose it and put its words in place: every word the scripts
// say after comes through word(), in the language the page shows.
/* exported word, said, when_words */
'use strict';

// The words of the language the page shows, English for any key it lacks.
function words_now() {
  return self.swarmWords[self.swarmPage.language] || self.swarmWords.en;
}

// The text for key, each {name} in it filled in from values.
function word(key, values) {
  var text = words_now()[key] || self.swarmWords.en[key] || key;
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

// Runs then once the page's words are shown, in the visitor's language or,
// where theirs did not come in time, in English; now where they are.
function when_words(then) {
  self.swarmPage.when_words(then);
}
