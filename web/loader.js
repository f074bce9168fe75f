// The page's loading: the program and the first visit's files fetched with a bar that counts
// their bytes, and a plain message when something does not come; then, once the game runs,
// the service worker that keeps the page for visits without a network.
'use strict';
/* exported brazzelLoader */
/* global Module */

var brazzelLoader = (function () {
  var box = document.getElementById('loading');
  var bar = document.getElementById('progress');
  var line = document.getElementById('loadtext');
  var kProgram = 'brazzel.wasm';
  var kFilled = 'brazzel-filled';  // in localStorage: a visit has filled the game directory
  var fetched = 0;
  var programBytes = 0, filesBytes = 0;
  var broken = false;

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1) + ' MB';
  }

  function show() {
    if (broken) return;
    var total = Math.max(programBytes + filesBytes, fetched, 1);
    bar.max = total;
    bar.value = fetched;
    line.textContent = 'Loading brazzel: ' + megabytes(fetched) + ' of ' + megabytes(total);
  }

  function filledBefore() {
    try {
      return localStorage.getItem(kFilled) === '1';
    } catch (e) {
      return false;
    }
  }

  // The list of the delivered files with their sizes (game/files.json).
  var manifest = fetch('game/files.json', { cache: 'no-cache' }).then(function (response) {
    if (!response.ok) throw new Error('game/files.json: ' + response.status + ' ' + response.statusText);
    return response.json();
  }, function () {
    throw new Error('game/files.json: no connection to the server');
  });
  manifest.then(function (list) {
    programBytes = list.program[kProgram] || 0;
    // Until the game directory is open, a page that has filled it before expects to fetch none.
    if (!filledBefore()) filesBytes = sizeOf(list, list.files);
    show();
  }, fail);

  function sizeOf(list, names) {
    return names.reduce(function (sum, name) { return sum + (list.sizes[name] || 0); }, 0);
  }

  // The whole body of `url`, each piece counted as it comes.
  async function fetchBytes(url, options) {
    var response;
    try {
      response = await fetch(url, options);
    } catch (e) {
      throw new Error(url + ': no connection to the server');
    }
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    var parts = [], length = 0;
    try {
      var reader = response.body.getReader();
      for (;;) {
        var piece = await reader.read();
        if (piece.done) break;
        parts.push(piece.value);
        length += piece.value.length;
        fetched += piece.value.length;
        show();
      }
    } catch (e) {
      throw new Error(url + ': the download broke off');
    }
    var bytes = new Uint8Array(length), at = 0;
    parts.forEach(function (part) {
      bytes.set(part, at);
      at += part.length;
    });
    return bytes;
  }

  // Emscripten's hook for making the program: fetched here, so that its bytes are counted.
  function instantiateWasm(imports, receive) {
    fetchBytes(kProgram, { credentials: 'same-origin' }).then(function (bytes) {
      return WebAssembly.instantiate(bytes, imports).catch(function (e) {
        throw new Error(kProgram + ': this browser cannot run the program (' + e.message + ')');
      });
    }).then(function (made) {
      receive(made.instance, made.module);
    }).catch(fail);
    return {};
  }

  // The files that the game directory needs, named from game/files.json.
  async function fetchFiles(names) {
    var list = await manifest;
    filesBytes = sizeOf(list, names);
    show();
    return Promise.all(names.map(function (name) { return fetchBytes('game/' + name, { cache: 'no-cache' }); }));
  }

  function fail(error) {
    if (broken) return;
    broken = true;
    box.classList.add('failed');
    line.textContent = 'brazzel cannot be loaded: ' + (error && error.message ? error.message : error) +
                       '. Check the connection and reload the page.';
  }

  // The game has its files: the bar goes, and the service worker keeps this build.
  function done() {
    try {
      localStorage.setItem(kFilled, '1');
    } catch (e) {
      // A browser that keeps nothing says so through the panel.
    }
    box.classList.add('done');
    if (!('serviceWorker' in navigator)) return;
    var before = navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (before && Module.brazzelUpdated) Module.brazzelUpdated();
    });
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.error('brazzel: no service worker, so no visits without a network:', error);
    });
  }

  // The program's script, after the page's own.
  function start() {
    show();
    var script = document.createElement('script');
    script.src = 'brazzel.js';
    script.onerror = function () { fail(new Error('brazzel.js: no connection to the server')); };
    document.body.appendChild(script);
  }

  return {
    manifest: manifest, fetchFiles: fetchFiles, instantiateWasm: instantiateWasm, fail: fail, done: done,
    start: start,
  };
})();
