'use strict';
// The page's offline copy: the service worker keeps every file of the page
// in a cache named by the build, and answers from it first, so after one
// visit the page loads with no network. web.sh writes the build's name and
// its files in the two lines below; a new build is a new worker with a new
// cache, and the old caches are dropped once it takes over.
const kBuild = '@QZ_BUILD@';
const kFiles = ['@QZ_FILES@'];
const kCache = `tolvane-${kBuild}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(['./', ...kFiles].map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tolvane-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the page parameters do not name
// another file); anything else as the network has it.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || !event.request.url.startsWith(self.registration.scope)) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
