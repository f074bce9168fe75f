// The web backend's side in the page (built into the program's script before its code): the
// frame wait, the canvas, the audio output, and the game directory kept in IndexedDB. The
// program hands it every value the two sides share (init) before the game starts.
Module.brazzelBackend = (function () {
  'use strict';
  // What init was given: the canvas's selector, the page's size, the game directory, the
  // audio's sample rate and block, the frame's length.
  var config = null;
  var kFrameMs = 1000 / 60;
  // An animation frame that comes sooner than this after the last one belongs to a faster
  // display: the game waits for the next, so that it runs at 60 frames a second everywhere.
  var kEarlyMs = 4;
  // No animation frames come while the tab is hidden: then the clock ends the wait.
  var kFrameDeadlineMs = 50;

  // What the page has done so far: frames waited, turns given to the browser between frames,
  // pictures shown, audio blocks played and those of them that sounded, and the milliseconds
  // of the game's own work from each wait's end to the next wait's hand-over to the browser.
  var stats = { frames: 0, yields: 0, presents: 0, audioBlocks: 0, soundingBlocks: 0, busyMs: 0 };
  var resumed = -1;  // when the game went on after its last wait
  var lastFrame = -1e9;
  var element = null;
  var context2d = null;
  var image = null;

  function canvas() {
    if (!element) element = document.querySelector(config.canvas);
    return element;
  }

  // The game's work is counted once the browser has its turn back: the wait's own bookkeeping
  // and the program's unwinding out of its loops belong to it.
  var settled = Promise.resolve();
  function paused() {
    if (resumed < 0) return;
    var from = resumed;
    resumed = -1;
    settled.then(function () { stats.busyMs += performance.now() - from; });
  }

  function resume(go) {
    resumed = performance.now();
    go();
  }

  // The wait for the next animation frame, which the clock ends after kFrameDeadlineMs. One
  // timer keeps that deadline for every wait, set again for the rest when it comes early: a
  // timer set and cleared in every frame was a tenth of the page's work a frame.
  var waiting = null;  // ends the pending wait at a time
  var waitedSince = 0;
  var deadline = 0;
  function onDeadline() {
    deadline = 0;
    if (!waiting) return;
    var left = waitedSince + kFrameDeadlineMs - performance.now();
    if (left > 0) deadline = setTimeout(onDeadline, left);
    else waiting(performance.now());
  }
  function onFrame(time) {
    if (!waiting) return;
    if (time - lastFrame < kFrameMs - kEarlyMs) {
      requestAnimationFrame(onFrame);
      return;
    }
    waiting(time);
  }
  // `go` wakes the program up.
  function nextFrame(go) {
    paused();
    waitedSince = performance.now();
    waiting = function (time) {
      waiting = null;
      lastFrame = time;
      stats.frames++;
      resume(go);
    };
    requestAnimationFrame(onFrame);
    if (!deadline) deadline = setTimeout(onDeadline, kFrameDeadlineMs);
  }

  // A turn for the browser without waiting for a frame: a message comes back at once, where a
  // timer would be held back to 4 ms.
  var channel = new MessageChannel();
  var yielded = [];
  channel.port1.onmessage = function () {
    var go = yielded.shift();
    stats.yields++;
    if (go) resume(go);
  };
  function yieldNow(go) {
    paused();
    yielded.push(go);
    channel.port2.postMessage(0);
  }

  // The changed areas of the page (x, y, width, height each) into the canvas: one picture
  // shown, however many areas it took.
  function putPage(pointer, areas, count) {
    if (!context2d) context2d = canvas().getContext('2d', { alpha: false });
    // Memory that grows is a new buffer: the picture's view is made again then.
    if (!image || image.data.buffer !== HEAPU8.buffer || image.pointer !== pointer) {
      var w = config.width, h = config.height;
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, w * h * 4), w, h);
      image.pointer = pointer;
    }
    for (var i = 0; i < count; i++) {
      var a = (areas >> 2) + 4 * i;
      context2d.putImageData(image, 0, 0, HEAP32[a], HEAP32[a + 1], HEAP32[a + 2], HEAP32[a + 3]);
    }
    stats.presents++;
  }

  function typingElsewhere() {
    var e = document.activeElement;
    return e && (e.tagName === 'INPUT' || e.tagName === 'SELECT' || e.tagName === 'TEXTAREA' ||
                 e.tagName === 'BUTTON' || e.isContentEditable) ? 1 : 0;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  }

  // What the game waits for now ("keys", "anykey", "escape", "text", "pointer", "crosshair"):
  // the page offers a touch screen's player what the keyboard would give.
  var awaited = 'keys';
  function awaiting(what) {
    awaited = what;
    if (Module.brazzelAwaiting) Module.brazzelAwaiting(what);
  }

  // The mouse's latest place in the window: a move does nothing but keep it, and the program
  // takes it at most once a frame, however many moves came meanwhile.
  var pointer = { x: 0, y: 0, moved: false };
  function keepPointer(event) {
    pointer.x = event.clientX;
    pointer.y = event.clientY;
    pointer.moved = true;
  }

  // 1 with the place in out[0], out[1] when the mouse has moved since the last call, else 0.
  function takePointer(out) {
    if (!pointer.moved) return 0;
    pointer.moved = false;
    HEAPF64[out >> 3] = pointer.x;
    HEAPF64[(out >> 3) + 1] = pointer.y;
    return 1;
  }

  // The canvas's place in the window, kept between changes of the page's layout: asking for it
  // anew would lay the page out once more in every frame that the mouse moved. A browser that
  // cannot say when the layout changes is asked every time.
  var rect = null;
  var keepRect = false;
  function placeMoved() {
    rect = null;
  }
  function watchPlace() {
    window.addEventListener('resize', placeMoved, { passive: true });
    window.addEventListener('scroll', placeMoved, { capture: true, passive: true });
    document.addEventListener('fullscreenchange', placeMoved);
    var Sizes = window.ResizeObserver, Mutations = window.MutationObserver;
    if (!Sizes || !Mutations || !document.body) return;
    keepRect = true;
    var sizes = new Sizes(placeMoved);
    sizes.observe(canvas());
    sizes.observe(document.documentElement);
    sizes.observe(document.body);
    new Mutations(placeMoved).observe(document.body, {
      attributes: true, childList: true, subtree: true, attributeFilter: ['class', 'style', 'hidden', 'open'],
    });
  }

  function canvasRect(out) {
    if (!rect || !keepRect) rect = canvas().getBoundingClientRect();
    var r = rect;
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
  }

  // Browsers let a page sound only after the player has done something on it.
  var audio = null;
  function startAudio() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: config.sampleRate });
    } catch (e) {
      audio = null;
      return;
    }
    // The tones are made for that rate: at another they would sound out of tune.
    if (audio.sampleRate !== config.sampleRate) {
      audio.close();
      return;
    }
    var node = audio.createScriptProcessor(config.audioBlock, 0, 1);
    node.onaudioprocess = function (event) {
      var out = event.outputBuffer.getChannelData(0);
      var pointer = Module._brazzel_web_audio ? Module._brazzel_web_audio(out.length) : 0;
      if (pointer) out.set(HEAPF32.subarray(pointer >> 2, (pointer >> 2) + out.length));
      else out.fill(0);
      stats.audioBlocks++;
      for (var i = 0; i < out.length; i++) {
        if (out[i] !== 0) {
          stats.soundingBlocks++;
          break;
        }
      }
    };
    node.connect(audio.destination);
    audio.resume();
  }

  // ---- the game directory in IndexedDB ----
  var directory = '';
  var persistent = true;  // false: the directory lives in memory only
  var dirty = false;
  var syncing = false;
  var listeners = [];

  // The program says so after every completed change in the directory (a file written,
  // renamed, removed), the page after its own; all is written back when the game next gives
  // the browser its turn, which it does at least once a frame.
  function changed() {
    if (dirty || !persistent) return;
    dirty = true;
    setTimeout(sync, 0);
  }

  function sync() {
    if (syncing || !dirty) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) {
        console.error('brazzel: cannot store the game directory:', error);
        if (Module.brazzelStorageFailed) Module.brazzelStorageFailed(error);
      }
      if (dirty) setTimeout(sync, 0);
      else listeners.splice(0).forEach(function (f) { f(error); });
    });
  }

  // Resolves once every change so far is in IndexedDB.
  function stored() {
    return new Promise(function (resolve, reject) {
      if (!dirty && !syncing) { resolve(); return; }
      listeners.push(function (error) { if (error) reject(error); else resolve(); });
    });
  }

  // Mounts the directory and reads what IndexedDB holds of it. A browser that keeps nothing
  // (no IndexedDB, or refused) still plays, in memory, and the page says so.
  function mount() {
    return new Promise(function (resolve) {
      FS.mkdir(directory);
      var indexedDB = null;
      try {
        indexedDB = window.indexedDB;
      } catch (e) {
        indexedDB = null;
      }
      if (!indexedDB) {
        persistent = false;
        if (Module.brazzelStorageFailed) Module.brazzelStorageFailed('it has no IndexedDB');
        resolve();
        return;
      }
      FS.mount(IDBFS, {}, directory);
      FS.syncfs(true, function (error) {
        if (error) {
          console.error('brazzel: cannot read the game directory from IndexedDB:', error);
          if (Module.brazzelStorageFailed) Module.brazzelStorageFailed(error);
        }
        resolve();
      });
    });
  }

  window.addEventListener('pagehide', sync);

  // The program's values first, then the game directory from IndexedDB, then what the page
  // prepares before the game starts (the first visit's files). True when the game may start;
  // false when it cannot, after the page has said why.
  function init(values) {
    config = values;
    directory = values.directory;
    kFrameMs = 1000 * values.frameSeconds;
    var screen = canvas();
    if (!screen) return Promise.resolve(fail('the page has no ' + values.canvas));
    screen.width = values.width;
    screen.height = values.height;
    ['pointerdown', 'keydown', 'touchstart'].forEach(function (type) {
      window.addEventListener(type, startAudio, true);
    });
    window.addEventListener('mousemove', keepPointer, { capture: true, passive: true });
    watchPlace();
    return mount().then(function () {
      return Module.brazzelPrepare ? Module.brazzelPrepare(directory) : null;
    }).then(function () { return true; }, fail);
  }

  function fail(error) {
    console.error('brazzel: the game cannot start:', error);
    if (Module.brazzelFailed) Module.brazzelFailed(error);
    return false;
  }

  return {
    init: init, nextFrame: nextFrame, yieldNow: yieldNow, putPage: putPage,
    typingElsewhere: typingElsewhere, toggleFullscreen: toggleFullscreen, canvasRect: canvasRect,
    takePointer: takePointer,
    stats: stats, changed: changed, stored: stored, directory: function () { return directory; },
    awaiting: awaiting, awaited: function () { return awaited; },
  };
})();
