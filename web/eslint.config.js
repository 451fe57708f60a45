// ESLint over every script in web/: the page's and its service worker, run
// by browsers as classic scripts; the clip worker; the server and the tests,
// run by node. The recommended rules, with each folder's globals.
//   npx eslint --max-warnings 0    from web/, as scripts/web.sh --test runs it
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    files: ['page/*.js', 'page/words/*.js'],
    ignores: ['page/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['page/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // The clip worker imports the encoder's glue, which defines ClipGif.
    files: ['clip/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.worker, ClipGif: 'readonly' } },
  },
  {
    files: ['serve.js', 'eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    // The tests run in node and send functions into the page, which the
    // browser runs there: both sets of globals, and the program's Module.
    files: ['tests/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser, Module: 'readonly', HEAPU8: 'readonly' } },
  },
];
