// The page's service worker: it keeps the page's files, one cache a build,
// so that after one visit the page loads and plays with the network off.
// A new build's worker fetches the new files and waits: it takes over at
// the next visit, once no page of the old build is open, or when a page
// asks it to (Play again), and then deletes the old files. So a page and
// its program always come from one build. A portal serves many uploads
// from one host, each at a path of its own, all sharing the host's caches:
// each build's cache carries its scope, and a worker deletes only its own
// scope's older caches.
'use strict';
const BUILD = '@BUILD@';  // the version and a digest of the files, filled in by scripts/web.sh
const SCOPE = self.registration.scope;  // where the page lives, the same for its every build
const CACHE = `swarm-${BUILD} ${SCOPE}`;
const WORDS = '@WORDS@'.split(' ');  // every language's words file, filled in by scripts/web.sh
const FILES = ['./', 'index.html', 'words.js', 'page.js', 'loading.js', 'controls.js', 'clip.js', 'offline.js',
               'main.js', 'swarm.js', 'swarm.wasm', 'clip-worker.js', 'clip-gif.js', 'clip-gif.wasm', 'swarm.svg',
               'swarm-192.png', 'swarm-512.png', 'manifest.webmanifest', ...WORDS];

// Fetches every file, past the browser's HTTP cache unless the server
// confirms it, before this build may take over.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))));
});

// A page about to load afresh (Play again) asks the waiting build to take over.
self.addEventListener('message', (event) => {
  if (event.data === 'take over')
    self.skipWaiting();
});

// Drops the files of this page's other builds, and serves the open pages at once.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('swarm-') && name.endsWith(` ${SCOPE}`) &&
                                                   name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache, whatever their query; anything else is
// left to the network, untouched. A kept file that is neither in the cache
// nor to be fetched fails as the network's own failure would.
const KEPT = new Set(FILES.map((file) => new URL(file, SCOPE).href));
self.addEventListener('fetch', (event) => {
  const address = new URL(event.request.url);
  address.search = '';
  if (event.request.method !== 'GET' || !KEPT.has(address.href))
    return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request))
    .catch(() => Response.error()));
});
