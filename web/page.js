// The page around the game: the canvas's size, the first visit's files, the panel.
/* global brazzelLoader */
'use strict';

var Module = (function () {
  var screen = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var status = document.getElementById('status');

  // The largest 4:3 that the stage holds; the canvas keeps its 640 x 350 pixels.
  function largest() {
    return Math.floor(Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
  }
  function fit() {
    // The key bar goes under the picture or beside it, wherever the picture is larger.
    if (touch) {
      document.body.classList.remove('beside');
      var under = largest();
      document.body.classList.add('beside');
      if (largest() <= under) document.body.classList.remove('beside');
    }
    var width = largest();
    screen.style.width = width + 'px';
    screen.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  document.getElementById('panel').addEventListener('toggle', fit);

  // ---- a player with a touch screen only ----
  // While the last input was a touch, the key bar offers the keys of the game, a tap on the
  // picture stands for the key that goes on (the game says where), and the device's keyboard
  // types into a field whose input goes to the game. A mouse or a keyboard alone sees none of
  // it.
  var touch = window.matchMedia && window.matchMedia('(hover: none) and (pointer: coarse)').matches;
  var typing = document.getElementById('typing');
  var typingOpenedForText = false;

  function pointWith(finger) {
    if (finger === touch) return;
    touch = finger;
    document.body.classList.toggle('touch', touch);
    if (!touch) document.body.classList.remove('beside');
    fit();
    if (Module._brazzel_web_pointing) Module._brazzel_web_pointing(touch ? 1 : 0);
  }
  document.body.classList.toggle('touch', touch);
  fit();
  window.addEventListener('pointerdown', function (e) { pointWith(e.pointerType !== 'mouse'); }, true);
  window.addEventListener('pointermove', function (e) {
    if (e.pointerType === 'mouse' && (e.movementX || e.movementY)) pointWith(false);
  }, true);

  // A key by its DOM name ("Enter", "F5", "A"), into the game as the keyboard would give it.
  function press(name) {
    if (!Module._brazzel_web_key) return;
    var size = Module.lengthBytesUTF8(name) + 1;
    var at = Module._malloc(size);
    if (!at) return;
    Module.stringToUTF8(name, at, size);
    Module._brazzel_web_key(at);
    Module._free(at);
  }

  // The key bar's buttons act when touched and never take the focus, so that the device's
  // keyboard stays open while ENTER or BACKSPACE is tapped.
  function keyButton(button, name) {
    button.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      press(name);
    });
    button.addEventListener('touchstart', function (e) { e.preventDefault(); }, { passive: false });
    button.addEventListener('mousedown', function (e) { e.preventDefault(); });
  }
  Array.prototype.forEach.call(document.querySelectorAll('#keys [data-key]'), function (b) {
    keyButton(b, b.dataset.key);
  });

  function addWeaponKeys() {
    var row = document.getElementById('weapons');
    for (var n = 0; ; n++) {
      var name = Module.UTF8ToString(Module._brazzel_web_weapon(n));
      if (!name) break;
      var button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = 'F' + (n + 1);
      var key = document.createElement('small');
      key.textContent = 'F' + (n + 1);
      button.appendChild(key);
      // A long word may break before its last six letters (MASCHINEN-GEWEHR), nowhere else.
      button.appendChild(document.createTextNode(name.replace(/([A-Z]{4,})([A-Z]{6})\b/g, '$1\u00AD$2')));
      keyButton(button, button.dataset.key);
      row.appendChild(button);
    }
    fit();
  }

  function openTyping() {
    typing.value = '';
    typing.focus({ preventScroll: true });
  }
  var keyboardButton = document.getElementById('keyboard');
  keyboardButton.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    if (document.activeElement === typing) typing.blur();
    else openTyping();
    typingOpenedForText = false;
  });
  keyboardButton.addEventListener('touchstart', function (e) { e.preventDefault(); }, { passive: false });
  keyboardButton.addEventListener('mousedown', function (e) { e.preventDefault(); });

  // What is typed goes to the game a character at a time, the letters as the game takes them.
  function sendTyped() {
    var text = typing.value;
    typing.value = '';
    Array.from(text).forEach(function (c) {
      press(/[a-z]/.test(c) ? c.toUpperCase() : c);
    });
  }
  typing.addEventListener('input', function (e) {
    if (e.isComposing) return;
    sendTyped();
  });
  typing.addEventListener('compositionend', sendTyped);
  // Keys that type no text come as key events; the game's own handler leaves them alone while
  // this field has the focus.
  typing.addEventListener('keydown', function (e) {
    if (e.isComposing || e.key.length === 1 || e.key === 'Unidentified' || e.key === 'Process') return;
    e.preventDefault();
    press(e.key);
  });

  // The game waits for a typed text: on a touch screen the device's keyboard comes by itself,
  // and goes again when the text is done.
  function awaiting(what) {
    awaited = what;
    if (recordAsked && what === 'pointer') startRecording();
    if (!touch) return;
    if (what === 'text') {
      if (document.activeElement !== typing) {
        openTyping();
        typingOpenedForText = true;
      }
    } else if (typingOpenedForText) {
      typingOpenedForText = false;
      typing.blur();
    }
  }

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
    var manifest = await brazzelLoader.manifest;
    var present = FS.readdir(dir).filter(function (n) { return n !== '.' && n !== '..'; });
    var have = new Set(present.map(function (n) { return n.toLowerCase(); }));
    var wanted = present.length === 0 ? manifest.files : manifest.data.filter(function (n) {
      return !have.has(n.toLowerCase());
    });
    var contents = await brazzelLoader.fetchFiles(wanted);
    wanted.forEach(function (name, i) { FS.writeFile(dir + '/' + name, contents[i]); });
    if (wanted.length) {
      backend().changed();
      await backend().stored();
    }
    brazzelLoader.done();
  }

  function text(pointer) {
    return Module.UTF8ToString(pointer);
  }

  // ---- a player's picture ----
  // A huge photo is first made smaller by the browser: the converter needs no more pixels
  // than this to fill 630 x 290.
  var kShrinkAbovePixels = 16e6;

  // The panel's picture as the browser decodes it, in the program's memory while `use` runs
  // with its place, width and height and the file name's place there; `use` returns the
  // program's answer ("" for done). Resolves with what to say when it cannot be done, else "".
  async function withPicture(use) {
    var file = document.getElementById('picture').files[0];
    if (!file) return 'Choose a picture first.';
    var bitmap;
    try {
      bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } catch (e) {
      return file.name + ': the browser cannot read this picture.';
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
      return 'Not enough memory for this picture.';
    }
    Module.HEAPU8.set(pixels, at);
    Module.stringToUTF8(fileName(), nameAt, 16);
    var why = text(use(at, w, h, nameAt));
    Module._free(at);
    Module._free(nameAt);
    return why;
  }

  function fileName() {
    return document.getElementById('name').value.trim().toUpperCase();
  }
  function kind() {
    return Number(document.getElementById('kind').value);
  }
  function dither() {
    return document.getElementById('dither').checked ? 1 : 0;
  }

  // A recording holds the files as the game first read them: nothing else writes the game
  // directory until it is done.
  function whileRecording() {
    if (recording) say('Not while the round is recorded: once the recording is offered, this goes.', true);
    return recording;
  }

  async function convert(event) {
    event.preventDefault();
    if (document.activeElement) document.activeElement.blur();
    if (whileRecording()) return;
    var name = fileName(), mode = kind();
    var why = await withPicture(function (at, w, h, nameAt) {
      return Module._brazzel_web_convert(mode, dither(), at, w, h, nameAt);
    });
    if (why) return say(why, true);
    await backend().stored();
    var how = mode === 0 ? 'OPTIONEN, 4, 1 (FIGUR)' : 'OPTIONEN, 4, 2 (LANDSCHAFT)';
    var what = mode === 2 ? ' as the picture after the explosion' :
               mode === 1 ? ' as the picture before the explosion' : '';
    say(name + '.BMP is in the game directory. Install ' + name + what + ' through ' + how + '.');
    document.getElementById('upload').reset();
  }

  // Installed at once, as OPTIONEN, 4 would install it: a landscape with its picture after the
  // explosion made from it and the five positions chosen on the game's screen, where the panel
  // makes room for the picture meanwhile. The program says when it is done.
  var installed = null;
  async function install() {
    if (document.activeElement) document.activeElement.blur();
    if (whileRecording()) return;
    if (installed) return say('An installation is under way: finish it in the picture first.', true);
    var form = document.getElementById('upload');
    var title = document.getElementById('title');
    title.required = true;
    var valid = form.reportValidity();
    title.required = false;
    if (!valid) return;
    var mode = kind(), panel = document.getElementById('panel');
    var size = Module.lengthBytesUTF8(title.value) + 1;
    var titleAt = Module._malloc(size);
    if (!titleAt) return say('Not enough memory for this picture.', true);
    Module.stringToUTF8(title.value.toUpperCase(), titleAt, size);
    var done = new Promise(function (resolve) { installed = resolve; });
    var why = await withPicture(function (at, w, h, nameAt) {
      return Module._brazzel_web_install(mode, dither(), at, w, h, nameAt, titleAt);
    });
    Module._free(titleAt);
    if (why) {
      installed = null;
      return say(why, true);
    }
    if (mode === 1) {
      say('Choose the five positions in the picture: a tap or a click where a figure is to stand ' +
          '(its feet), then ENTER; ESC installs nothing.');
      panel.open = false;
    }
    var said = await done;
    panel.open = true;
    await backend().stored();
    var ok = /^installed /.test(said);
    say(ok ? said.charAt(0).toUpperCase() + said.slice(1) + '.' : said, !ok);
    if (ok) form.reset();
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

  // ---- the next round, recorded ----
  // A recording replays from the program's start and holds every file the game read there, so
  // the page starts the program again to record, once the game is at its main menu (no round
  // is broken off). The program hands the recording over when the round is over and the main
  // menu stands again; the browser then compresses what the program stored as it was.
  var kRecordNext = 'brazzel-record-next';
  var recordButton = document.getElementById('record');
  var awaited = 'keys';
  var recordAsked = false;
  var gameEnded = false;
  var recording = false;
  try {
    recording = sessionStorage.getItem(kRecordNext) === '1';
    sessionStorage.removeItem(kRecordNext);
  } catch (e) {
    // A browser that keeps nothing records nothing.
  }

  function startRecording() {
    recordAsked = false;
    try {
      sessionStorage.setItem(kRecordNext, '1');
    } catch (e) {
      recordButton.disabled = false;
      return say('This browser keeps nothing over a reload of the page: it cannot record.', true);
    }
    backend().stored().then(function () { location.reload(); });
  }
  recordButton.addEventListener('click', function () {
    recordButton.disabled = true;
    if (awaited === 'pointer' || gameEnded) return startRecording();
    recordAsked = true;
    say('The recording starts when the game is back at its main menu.');
  });

  // The file as the program wrote it: "BRZREC", the format, the version, then a zlib stream of
  // stored blocks (a byte, the length, its complement, the bytes), which is made small here.
  async function packed(file) {
    if (typeof CompressionStream === 'undefined') return new Blob([file]);
    var head = 9 + file[8];
    var blocks = [];
    for (var at = head + 2; ; ) {
      var length = file[at + 1] | file[at + 2] << 8;
      blocks.push(file.subarray(at + 5, at + 5 + length));
      if (file[at] & 1) break;
      at += 5 + length;
    }
    var stream = new Blob(blocks).stream().pipeThrough(new CompressionStream('deflate'));
    return new Blob([file.subarray(0, head), await new Response(stream).blob()]);
  }

  function offerRecording(blob) {
    var two = function (n) { return String(n).padStart(2, '0'); };
    var t = new Date();
    var link = document.getElementById('recording');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(blob);
    link.download = 'brazzel-' + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) + '-' +
                    two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + '.brz';
    link.textContent = 'Download ' + link.download + ' (' + Math.ceil(blob.size / 1024) + ' KB)';
    link.hidden = false;
    recording = false;
    recordButton.disabled = false;
    document.getElementById('panel').open = true;
    say('The round is recorded: brazzel --replay FILE plays it back, brazzel-replay FILE --gif ' +
        'OUT.gif makes an animated picture of it.');
  }

  if (recording) {
    recordButton.disabled = true;
    document.getElementById('panel').open = true;
    say('Recording: play a round. Once you are back at the main menu, the recording is offered here.');
  }

  document.getElementById('upload').addEventListener('submit', function (e) {
    convert(e).catch(function (error) { say(String(error), true); });
  });
  document.getElementById('install').addEventListener('click', function () {
    install().catch(function (error) { say(String(error), true); });
  });
  document.getElementById('kind').addEventListener('change', function (e) {
    // A landscape after the atom bomb is installed with its landscape, made from the same picture.
    document.getElementById('install').disabled = e.target.value === '2';
  });
  document.getElementById('export').addEventListener('click', exportDirectory);
  document.getElementById('import').addEventListener('change', function (e) {
    importDirectory(e).catch(function (error) { say(String(error), true); });
  });
  document.getElementById('picture').addEventListener('change', function (e) {
    // Each picture chosen names the file anew, after a refused one too, and the figure or
    // landscape in the round the same.
    var name = document.getElementById('name');
    if (e.target.files[0]) {
      name.value = e.target.files[0].name.replace(/\.[^.]*$/, '').replace(/[^A-Za-z0-9]/g, '')
                     .slice(0, 8).toUpperCase();
      document.getElementById('title').value = name.value;
    }
  });
  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  return {
    print: function (line) { console.log(line); },
    printErr: function (line) { console.error(line); },
    instantiateWasm: brazzelLoader.instantiateWasm,
    onRuntimeInitialized: function () {
      addWeaponKeys();
      Module.callMain(recording ? ['--record'] : []);
    },
    brazzelPointsWithFinger: function () { return touch; },
    // Once the game directory is mounted, before the game starts.
    brazzelPrepare: fill,
    brazzelFailed: brazzelLoader.fail,
    brazzelUpdated: function () {
      say('A new version of brazzel is ready: it starts with the next reload of the page.');
    },
    // The browser keeps nothing (storage full or refused): the player must know before
    // anything is lost.
    brazzelStorageFailed: function (error) {
      document.getElementById('panel').open = true;
      say('This browser does not keep the game directory (' + error + '): settings, hiscores ' +
          'and pictures will be gone after a reload. Export the game directory to keep them.', true);
    },
    brazzelAwaiting: awaiting,
    brazzelInstalled: function (said) {
      if (installed) installed(said);
      installed = null;
    },
    brazzelRecorded: function (bytes) {
      packed(bytes).catch(function () { return new Blob([bytes]); }).then(offerRecording);
    },
    brazzelEnded: function () {
      gameEnded = true;
      document.getElementById('ended').classList.add('shown');
    },
  };
})();
brazzelLoader.start();
