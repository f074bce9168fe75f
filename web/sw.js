// The page's service worker: keeps the program and the delivered files of one build, so that
// the page starts without a network after the first visit. Each build has its own version and
// so its own cache; the browser installs a new build's worker as soon as it is served, which
// fetches that build whole, takes over and removes the caches of older builds.
'use strict';
var kVersion = '@BRAZZEL_WEB_VERSION@';
var kFiles = '@BRAZZEL_WEB_FILES@'.split(' ');
var kPrefix = 'brazzel-';
var kCache = kPrefix + kVersion;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    // Asked for again: the browser's own cache may hold a file of an older build.
    return cache.addAll(kFiles.map(function (name) { return new Request(name, { cache: 'no-cache' }); }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(kPrefix) === 0 && name !== kCache;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// A file of the build from the cache; anything else (a file that a later build may bring) from
// the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(request, { ignoreSearch: true, ignoreVary: true });
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
