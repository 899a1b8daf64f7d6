'use strict';
// The page's offline copy: the service worker keeps every file of the page
// in a cache named by the build, and answers from it first, so after one
// visit the page loads with no network. web.sh writes the build's name and
// its files in the two lines below; a new build is a new worker with a new
// cache, and the old caches are dropped once it takes over.
const kBuild = '@QZ_BUILD@';
const kFiles = ['@QZ_FILES@'];
const kCache = `tolvane-${kBuild}`;

// The files are asked for as revalidations: what the page has just
// loaded comes from the browser's cache with a "not modified" and no second
// download, and what a new build changed comes new. The page itself is
// asked for at the address it was opened at (with its parameters), which
// is where the browser's cache holds it, and kept as index.html.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const pages = ['', 'index.html'].map((f) => new URL(f, self.registration.scope).pathname);
    const opened = windows.map((w) => new URL(w.url)).find((u) => pages.includes(u.pathname));
    await Promise.all(kFiles.map(async (name) => {
      const from = name === 'index.html' && opened ? opened.href : name;
      const response = await fetch(new Request(from, { cache: 'no-cache' }));
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      await cache.put(name, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tolvane-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the page parameters do not name
// another file; the page is index.html at whichever address it is opened);
// anything else as the network has it.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || !event.request.url.startsWith(self.registration.scope)) return;
  const key = event.request.mode === 'navigate' ? 'index.html' : event.request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
