// The page around the game: the canvas's size, the first visit's files, the panel.
'use strict';

var Module = (function () {
  var screen = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var status = document.getElementById('status');

  // The largest 4:3 that the stage holds; the canvas keeps its 640 x 350 pixels.
  function fit() {
    var w = stage.clientWidth, h = stage.clientHeight;
    var width = Math.min(w, h * 4 / 3);
    screen.style.width = Math.floor(width) + 'px';
    screen.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  document.getElementById('panel').addEventListener('toggle', fit);
  fit();

  screen.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // A click into the game gives the keys back to it.
  screen.addEventListener('mousedown', function () {
    if (document.activeElement) document.activeElement.blur();
  });

  function say(text, error) {
    status.textContent = text;
    status.className = error ? 'error' : '';
  }

  function backend() {
    return Module.brazzelBackend;
  }

  // The first visit takes every file of the page's game directory; later visits only bring
  // back a data file of the game that has gone missing. The player's settings, hiscores and
  // pictures are never replaced. All files are fetched before any is written, so that a visit
  // broken off leaves the directory empty rather than half filled.
  async function fill(dir) {
    var FS = Module.FS;
    var manifest = await (await fetch('game/files.json', { cache: 'no-cache' })).json();
    var present = FS.readdir(dir).filter(function (n) { return n !== '.' && n !== '..'; });
    var have = new Set(present.map(function (n) { return n.toLowerCase(); }));
    var wanted = present.length === 0 ? manifest.files : manifest.data.filter(function (n) {
      return !have.has(n.toLowerCase());
    });
    var contents = await Promise.all(wanted.map(async function (name) {
      var response = await fetch('game/' + name, { cache: 'no-cache' });
      if (!response.ok) throw new Error('cannot load game/' + name);
      return new Uint8Array(await response.arrayBuffer());
    }));
    wanted.forEach(function (name, i) { FS.writeFile(dir + '/' + name, contents[i]); });
    if (wanted.length) await backend().stored();
  }

  function text(pointer) {
    return Module.UTF8ToString(pointer);
  }

  // ---- a player's picture ----
  // A huge photo is first made smaller by the browser: the converter needs no more pixels
  // than this to fill 630 x 290.
  var kShrinkAbovePixels = 16e6;

  async function convert(event) {
    event.preventDefault();
    if (document.activeElement) document.activeElement.blur();
    var file = document.getElementById('picture').files[0];
    var name = document.getElementById('name').value.trim().toUpperCase();
    var kind = Number(document.getElementById('kind').value);
    var dither = document.getElementById('dither').checked ? 1 : 0;
    if (!file) return say('Choose a picture first.', true);
    var bitmap;
    try {
      bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } catch (e) {
      return say(file.name + ': the browser cannot read this picture.', true);
    }
    var w = bitmap.width, h = bitmap.height;
    if (w * h > kShrinkAbovePixels) {
      var f = Math.sqrt(kShrinkAbovePixels / (w * h));
      w = Math.max(1, Math.floor(w * f));
      h = Math.max(1, Math.floor(h * f));
    }
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    var context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0, w, h);
    bitmap.close();
    var pixels = context.getImageData(0, 0, w, h).data;
    var at = Module._malloc(pixels.length);
    var nameAt = Module._malloc(16);
    if (!at || !nameAt) {
      Module._free(at);
      Module._free(nameAt);
      return say('Not enough memory for this picture.', true);
    }
    Module.HEAPU8.set(pixels, at);
    Module.stringToUTF8(name, nameAt, 16);
    var why = text(Module._brazzel_web_convert(kind, dither, at, w, h, nameAt));
    Module._free(at);
    Module._free(nameAt);
    if (why) return say(why, true);
    await backend().stored();
    var how = kind === 0 ? 'OPTIONEN, 4, 1 (FIGUR)' : 'OPTIONEN, 4, 2 (LANDSCHAFT)';
    var what = kind === 2 ? ' as the picture after the explosion' :
               kind === 1 ? ' as the picture before the explosion' : '';
    say(name + '.BMP is in the game directory. Install ' + name + what + ' through ' + how + '.');
    document.getElementById('upload').reset();
  }

  // ---- the game directory as one archive ----
  function exportDirectory() {
    if (document.activeElement) document.activeElement.blur();
    var lengthAt = Module._malloc(4);
    var pointer = Module._brazzel_web_export(lengthAt);
    var length = Module.HEAP32[lengthAt >> 2];
    Module._free(lengthAt);
    if (!length) return say(text(pointer), true);
    var blob = new Blob([Module.HEAPU8.slice(pointer, pointer + length)], { type: 'application/zip' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'brazzel.zip';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    say('The game directory is in brazzel.zip.');
  }

  async function importDirectory(event) {
    var input = event.target;
    var file = input.files[0];
    input.blur();
    if (!file) return;
    if (!confirm('Replace the whole game directory (settings, hiscores, pictures) with ' +
                 file.name + '? The game then starts again.')) {
      input.value = '';
      return;
    }
    var bytes = new Uint8Array(await file.arrayBuffer());
    input.value = '';
    var at = Module._malloc(bytes.length || 1);
    if (!at) return say('Not enough memory for this archive.', true);
    Module.HEAPU8.set(bytes, at);
    var why = text(Module._brazzel_web_import(at, bytes.length));
    Module._free(at);
    if (why) return say(file.name + ': ' + why + '. Nothing was changed.', true);
    await backend().stored();
    location.reload();
  }

  document.getElementById('upload').addEventListener('submit', function (e) {
    convert(e).catch(function (error) { say(String(error), true); });
  });
  document.getElementById('export').addEventListener('click', exportDirectory);
  document.getElementById('import').addEventListener('change', function (e) {
    importDirectory(e).catch(function (error) { say(String(error), true); });
  });
  document.getElementById('picture').addEventListener('change', function (e) {
    var name = document.getElementById('name');
    if (!name.value && e.target.files[0]) {
      name.value = e.target.files[0].name.replace(/\.[^.]*$/, '').replace(/[^A-Za-z0-9]/g, '')
                     .slice(0, 8).toUpperCase();
    }
  });
  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  return {
    print: function (line) { console.log(line); },
    printErr: function (line) { console.error(line); },
    onRuntimeInitialized: function () {
      Module.callMain([]);
    },
    // Once the game directory is mounted, before the game starts.
    brazzelPrepare: fill,
    brazzelFailed: function (error) {
      document.getElementById('panel').open = true;
      say('The game cannot start: ' + error, true);
    },
    // The browser keeps nothing (storage full or refused): the player must know before
    // anything is lost.
    brazzelStorageFailed: function (error) {
      document.getElementById('panel').open = true;
      say('This browser does not keep the game directory (' + error + '): settings, hiscores ' +
          'and pictures will be gone after a reload. Export the game directory to keep them.', true);
    },
    brazzelEnded: function () {
      document.getElementById('ended').classList.add('shown');
    },
  };
})();
