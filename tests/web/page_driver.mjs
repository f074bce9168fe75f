// What the browser test does with a page of the game: serve it, start Chromium, watch the
// canvas, compare it with the headless build's pictures, and play the steps of the script
// table on it, waiting on the page's own counters (its frames, its pictures) instead of the clock.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

export const kFramesPerSecond = 60;

// The command line of a web test, `--page BUILD_WEB --host HOST_BUILD --work DIR [--shots DIR]
// [--chromium PATH]`: the options by name, the work directory made anew and empty, and
// `shotsOut`, where the screenshots go, made (and emptied first with `emptyShots`).
export function testOptions({ emptyShots = false } = {}) {
  const options = {};
  for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
  for (const name of ['page', 'host', 'work'])
    if (!options[name]) throw new Error(`--${name} is needed`);
  const work = path.resolve(options.work);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const shotsOut = path.resolve(options.shots || path.join(work, 'screenshots'));
  if (emptyShots) fs.rmSync(shotsOut, { recursive: true, force: true });
  fs.mkdirSync(shotsOut, { recursive: true });
  return { options, work, shotsOut };
}

// The checks of a web test: `check(ok, what)` prints each as it is made and counts it;
// `done()` prints the counts and ends the process, with a failure if any check failed.
export function countedChecks() {
  let passed = 0;
  let failed = 0;
  return {
    check(ok, what) {
      if (ok) passed++;
      else failed++;
      console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
    },
    done() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed ? 1 : 0);
    },
  };
}

const kServer = new URL('../../web/serve.py', import.meta.url).pathname;

// The page's directory served over HTTP as scripts/web serves it (compressed where a .gz copy
// lies beside a file), on 127.0.0.1 and on a free port unless `port` is given; `url` is the
// address, `stop()` ends the server and resolves once it has.
export function serve(dir, port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [kServer, dir, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
    const ended = new Promise((done) => server.on('exit', done));
    server.stdout.on('data', (data) => {
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(data));
      if (found) resolve({ url: found[0], port: Number(found[1]), stop: () => { server.kill(); return ended; } });
    });
    server.on('exit', (code) => reject(new Error(`the web server ended (${code})`)));
  });
}

function chromium(given) {
  if (given) return given;
  if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium: install Debian\'s chromium package (bash scripts/setup)');
}

// Debian's headless Chromium with its own profile, nothing fetched behind the test's back.
export function launch(profile, executable) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium(executable), headless: true, userDataDir: profile, args });
}

// Runs in the page from its very start: every picture the canvas shows is kept by its hash
// (until the test sets brazzelSeenEnough: it costs as much as a frame of a slow device), and
// the comparison with a reference picture is there for the test to call. It goes into the page
// as its source text, closing over nothing of this module: the hash of a picture's pixels is
// window.brazzelHash, for the functions that a test puts into the page itself.
function watchCanvas() {
  window.brazzelSeen = [];
  const width = 640, height = 350;
  const hash = (data) => {
    let h = 0x811c9dc5;
    for (let i = 0; i < data.length; i += 4) {
      h = Math.imul(h ^ data[i], 16777619);
      h = Math.imul(h ^ data[i + 1], 16777619);
      h = Math.imul(h ^ data[i + 2], 16777619);
    }
    return h >>> 0;
  };
  window.brazzelHash = hash;
  const stats = () => window.Module && Module.brazzelBackend && Module.brazzelBackend.stats;
  const pixels = () => document.getElementById('screen').getContext('2d').getImageData(0, 0, width, height).data;
  window.brazzelReference = {};
  window.brazzelLoadReference = async (name, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none' });
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, width, height).data;
    window.brazzelReference[name] = { data, hash: hash(data) };
  };
  // The pixels of the canvas that differ from the reference picture, outside `mask` (a box of
  // the page, corners included) or, with `inside`, in it.
  const differences = (name, mask = null, inside = false) => {
    const want = window.brazzelReference[name].data;
    const have = pixels();
    let count = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (mask) {
        const x = (i / 4) % width, y = Math.floor(i / 4 / width);
        if ((x >= mask.x1 && x <= mask.x2 && y >= mask.y1 && y <= mask.y2) !== inside) continue;
      }
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) count++;
    }
    return count;
  };
  window.brazzelDifferences = differences;
  // Looks again whenever the page has put a new picture; resolves with the pixels that still
  // differ (outside `mask`) when it shows the reference or the time is up.
  window.brazzelShows = (name, ms, mask) => new Promise((resolve, reject) => {
    if (!window.brazzelReference[name]) return reject(new Error(`no reference picture "${name}" in the page`));
    const until = performance.now() + ms;
    let looked = -1;
    let left = -1;
    const look = () => {
      const s = stats();
      if (s && s.presents > 0 && s.presents !== looked) {
        looked = s.presents;
        left = differences(name, mask);
        if (left === 0) return resolve(0);
      }
      if (performance.now() > until) return resolve(left);
      requestAnimationFrame(look);
    };
    look();
  });
  // Resolves once the game has waited `count` more frames.
  window.brazzelFrames = (count) => new Promise((resolve) => {
    const target = stats().frames + count;
    const look = () => (stats().frames >= target ? resolve() : setTimeout(look, 5));
    look();
  });
  // Once it has seen enough it asks for no more frames: the page's frames are then the game's
  // alone, as the floor page's are its own when the two are measured.
  const watch = () => {
    if (window.brazzelSeen.length >= 2000 || window.brazzelSeenEnough) return;
    const s = stats();
    if (s && s.presents > 0) {
      const h = hash(pixels());
      const last = window.brazzelSeen[window.brazzelSeen.length - 1];
      if (!last || last.hash !== h) window.brazzelSeen.push({ hash: h, time: performance.now() });
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
}

// The keys of the headless script by the names the browser gives them.
const kKeys = { ENTER: 'Enter', ESC: 'Escape', BACKSPACE: 'Backspace', SPACE: ' ', UP: 'ArrowUp', DOWN: 'ArrowDown',
                LEFT: 'ArrowLeft', RIGHT: 'ArrowRight' };

// One page of the game in a browser context, compared with the pictures in `references`
// (name: PNG as base64), outside the box `masks[name]` where the page may differ, and checked
// through `check(ok, what)`.
export class GamePage {
  constructor(page, { references, check, shots, masks = {} }) {
    this.page = page;
    this.references = references;
    this.check = check;
    this.shots = shots;
    this.masks = masks;
  }

  static async open(context, options, viewport = { width: 1000, height: 800 }) {
    const page = await context.newPage();
    await page.setViewport(viewport);
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') console.log(`page console: ${message.text()}`);
    });
    await page.evaluateOnNewDocument(watchCanvas);
    return new GamePage(page, options);
  }

  // Loads the page (or loads it again) and the reference pictures of these names into it.
  async goto(url, names) {
    await (url ? this.page.goto(url) : this.page.reload());
    await this.loadReferences(names);
  }

  // After a navigation of the page's own, such as a change of its touch screen.
  async loadReferences(names) {
    const pictures = Object.fromEntries(names.map((name) => [name, this.references[name]]));
    await this.page.evaluate(async (pictures) => {
      for (const [name, base64] of Object.entries(pictures)) await window.brazzelLoadReference(name, base64);
    }, pictures);
  }

  // Waits until the canvas shows the headless build's picture of that name.
  async shows(name, seconds = 20) {
    const left = await this.page.evaluate((name, ms, mask) => window.brazzelShows(name, ms, mask), name,
                                          seconds * 1000, this.masks[name] || null);
    this.check(left === 0, `the canvas shows the page "${name}" as the headless build does` +
                           (left ? ` (${left} pixels differ)` : ''));
    if (left && this.shots) await this.page.screenshot({ path: path.join(this.shots, `web-failed-${name}.png`) });
    return left === 0;
  }

  // The pixels inside `mask` that differ from the reference picture.
  differsIn(name, mask) {
    return this.page.evaluate((name, mask) => window.brazzelDifferences(name, mask, true), name, mask);
  }

  frames(count) {
    return this.page.evaluate((count) => window.brazzelFrames(count), count);
  }

  stats() {
    return this.page.evaluate(() => ({ ...Module.brazzelBackend.stats, time: performance.now() }));
  }

  // A point of the page (0..639, 0..349) on the canvas element, by proportion: the first
  // whole CSS pixel inside that page pixel, since mouse events come in whole pixels.
  async at(x, y) {
    const r = await this.page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    const inside = (origin, extent, pixels, v) => Math.ceil(origin + (v * extent) / pixels + 1e-6);
    return [inside(r.left, r.width, 640, x), inside(r.top, r.height, 350, y)];
  }

  async click(x, y) {
    const [cx, cy] = await this.at(x, y);
    await this.page.mouse.click(cx, cy);
  }

  async tap(x, y) {
    const [cx, cy] = await this.at(x, y);
    await this.page.touchscreen.tap(cx, cy);
  }

  key(name) {
    return this.page.keyboard.press(kKeys[name] || name);
  }

  // One key a frame, as the headless script types.
  async type(text) {
    for (const ch of text) {
      await this.key(ch);
      await this.frames(1);
    }
  }

  // The lines of a headless script, done on the page; `actions` does the page's own steps
  // (those without a line: `{ page: NAME }`) and may replace how a click is made. A wait before
  // a shot is the time the shot may take: the page goes on as soon as it shows the picture.
  async play(steps, actions = {}) {
    let waited = 0;
    for (const step of steps) {
      if (typeof step !== 'string' && !step.page) continue;
      const [word, ...rest] = typeof step === 'string' ? step.split(' ') : ['page'];
      const arg = rest.join(' ');
      if (word === 'wait') {
        waited += Number(arg);
        continue;
      }
      if (word === 'shot') {
        await this.shows(arg, 20 + waited);
        waited = 0;
        continue;
      }
      if (waited > 0) await this.frames(Math.round(waited * kFramesPerSecond));
      waited = 0;
      if (word === 'page') await actions[step.page]();
      else if (word === 'click') await (actions.click || ((x, y) => this.click(x, y)))(...rest.map(Number));
      else if (word === 'key') await this.key(arg);
      else if (word === 'type') await this.type(arg);
      else if (word !== 'close') throw new Error(`the page cannot play "${step}"`);
    }
  }

  // The bytes of a file of the game directory (any case), or null.
  file(name) {
    return this.page.evaluate((name) => {
      const dir = Module.brazzelBackend.directory();
      const file = Module.FS.readdir(dir).find((n) => n.toLowerCase() === name);
      return file ? Array.from(Module.FS.readFile(dir + '/' + file)) : null;
    }, name);
  }
}

// The headless script of a step table: its lines, and those that only the headless build plays.
export function scriptOf(steps) {
  return steps.flatMap((step) => (typeof step === 'string' ? [step] : step.headless || []));
}

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}
// A PNG of width x height RGBA pixels, pixel(x, y) giving each, as a player's picture would be.
export function png(width, height, pixel) {
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) Buffer.from(pixel(x, y)).copy(rows, y * (width * 4 + 1) + 1 + x * 4);
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits
  header[9] = 6;  // RGBA
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
