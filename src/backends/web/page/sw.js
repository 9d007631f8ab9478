// Keeps the page's files, so that after the first visit the page opens without a network.
// The build writes the list of every file of the page here, and the cache's name from their
// bytes: a change to any one of them makes a new cache, and the old one is dropped.
const CACHE = 'vrandolk-@VRANDOLK_BUILD@';
const FILES = ['./', @VRANDOLK_FILES@];

// Asked of the server again, never taken from the browser's HTTP cache unchecked, so that a new
// cache holds the new files.
self.addEventListener('install', (event) => {
  const requests = FILES.map((file) => new Request(file, {cache: 'no-cache'}));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
    .then((cached) => cached || fetch(event.request)));
});
