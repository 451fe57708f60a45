// Offline play: the service worker (sw.js) that keeps the page's files.
/* global own_origin */
/* exported keep_offline, offline */
'use strict';
var offline = null;  // the service worker's registration, where the browser allows one

// Keeps the page's files for offline play, where the browser allows it: a
// sandboxed frame refuses service workers, even the question. A new
// version's worker fetches its files meanwhile and waits for the next
// visit, or for Play again; it never takes over a page in use.
function keep_offline() {
  var workers;
  try {
    workers = navigator.serviceWorker || null;
  } catch {
    return;  // the frame refused even the question
  }
  if (!workers || !own_origin())
    return;
  workers.register('sw.js').then(function (made) {
    offline = made;
  }, function (e) {
    console.warn('No offline play: ' + e);
  });
}
