// The web page in a real browser: headless Chromium (Debian's), driven through puppeteer-core.
// The headless build plays the same steps first; the page must show the same pages pixel for
// pixel and leave the same files. Prints the frame rate while the crosshair moves, the time to
// the main menu and the size of the download.
//
//   node browser_test.mjs --page BUILD_WEB --host HOST_BUILD --work DIR [--shots DIR]
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
for (const name of ['page', 'host', 'work'])
  if (!options[name]) throw new Error(`--${name} is needed`);
const work = path.resolve(options.work);
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const shotsOut = options.shots ? path.resolve(options.shots) : path.join(work, 'screenshots');
fs.rmSync(shotsOut, { recursive: true, force: true });
fs.mkdirSync(shotsOut, { recursive: true });

let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}`);
  }
}

// ---- a picture made here: a PNG with opaque colours and a see-through border ----
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}
function png(width, height, pixel) {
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
const picture = path.join(work, 'katze.png');
fs.writeFileSync(picture, png(60, 80, (x, y) => {
  if (x < 4 || y < 4 || x >= 56 || y >= 76) return [0, 0, 0, 0];
  const d = Math.hypot(x - 30, y - 34);
  if (d < 12) return [250, 220, 40, 255];
  if (y > 56) return [20, 20, 20, 255];
  return [40 + 3 * x, 90, 200 - 2 * y, 255];
}));

// ---- the same steps in the headless build: the pages and files to compare with ----
const game = path.join(options.host, 'game', 'brazzel');
const converter = path.join(options.host, 'game', 'brazzel-convert');
const referenceDir = path.join(work, 'reference');
fs.mkdirSync(referenceDir);
for (const name of fs.readdirSync(path.join(options.page, 'game')))
  if (name !== 'files.json') fs.copyFileSync(path.join(options.page, 'game', name), path.join(referenceDir, name));
const figure = path.join(work, 'katze-converted.bmp');
const converted = spawnSync(converter, ['--figure', picture, figure], { encoding: 'utf8' });
check(converted.status === 0, `brazzel-convert makes the figure (${converted.stderr.trim()})`);
fs.copyFileSync(figure, path.join(referenceDir, 'katze.bmp'));

// The page waits until it shows each of these; the start is shot every frame.
const steps = [
  ...Array.from({ length: 150 }, (_, i) => `wait ${1 / 60}\nshot start${String(i).padStart(3, '0')}`),
  'wait 1', 'shot menu',
  'click 60 190', 'wait 1', 'shot info', 'key x', 'wait 1', 'shot back-from-info',
  'click 60 140', 'wait 1', 'shot options', 'key 2', 'wait 0.5',
  'type 222222222222222222222222222222', 'key ENTER', 'wait 0.5', 'shot options-changed', 'key ESC', 'wait 1', 'shot back-from-options',
  'click 60 40', 'wait 6', 'key F5', 'wait 0.2', 'click 300 200', 'wait 35', 'shot hiscore',
  'type TESTER', 'key ENTER', 'wait 1', 'shot entered', 'key x', 'wait 1', 'shot back-from-hiscore',
  'click 60 140', 'wait 1', 'key 4', 'wait 0.5', 'key 1', 'wait 0.5', 'type KATZE', 'key ENTER', 'wait 0.5',
  'type MIEZE', 'key ENTER', 'wait 1', 'shot installed', 'key ESC', 'wait 0.5', 'key ESC', 'wait 1', 'shot back-from-install',
  'close',
];
const afterReload = ['wait 3', 'shot menu2', 'click 60 140', 'wait 1', 'shot options2', 'key ESC', 'wait 1', 'shot back-from-options2',
                     'click 60 240', 'wait 1', 'shot table', 'key x', 'wait 1', 'shot back-from-table', 'close'];
const referenceShots = path.join(work, 'reference-shots');
fs.mkdirSync(referenceShots);
function playHeadless(name, lines) {
  const script = path.join(work, `${name}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const run = spawnSync(game, ['--headless', '--script', script, '--dir', referenceDir, '--shots', referenceShots],
                        { encoding: 'utf8' });
  check(run.status === 0, `the headless build plays ${name} (status ${run.status} ${run.stderr.trim()})`);
}
playHeadless('visit', steps);
const referenceFiles = {};
for (const name of ['brazzel.ini', 'brazzel.dat']) referenceFiles[name] = fs.readFileSync(path.join(referenceDir, name));
playHeadless('revisit', afterReload);

const references = {};
for (const file of fs.readdirSync(referenceShots))
  references[file.replace(/\.png$/, '')] = fs.readFileSync(path.join(referenceShots, file)).toString('base64');
const startFrames = Object.keys(references).filter((n) => n.startsWith('start'));

// ---- the page, served from here ----
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on('exit', (code) => reject(new Error(`the web server ended (${code})`)));
  });
}

function chromium() {
  if (options.chromium) return options.chromium;
  if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium: install Debian\'s chromium package (bash scripts/setup)');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const { server, url } = await serve(options.page);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brazzel-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, userDataDir: profile, args });
const figures = {};
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') console.log(`page console: ${message.text()}`);
  });
  // From the very start, every picture the canvas shows is kept, by its hash.
  await page.evaluateOnNewDocument(() => {
    window.brazzelSeen = [];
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
    const watch = () => {
      const canvas = document.getElementById('screen');
      const stats = window.Module && Module.brazzelBackend && Module.brazzelBackend.stats;
      if (canvas && stats && stats.presents > 0 && window.brazzelSeen.length < 2000) {
        const data = canvas.getContext('2d').getImageData(0, 0, 640, 350).data;
        const h = hash(data);
        const last = window.brazzelSeen[window.brazzelSeen.length - 1];
        if (!last || last.hash !== h) window.brazzelSeen.push({ hash: h, time: performance.now() });
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });

  async function loadReferences() {
    await page.evaluate(async (pictures) => {
      window.brazzelReference = {};
      for (const [name, base64] of Object.entries(pictures)) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                               { colorSpaceConversion: 'none' });
        const canvas = new OffscreenCanvas(640, 350);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, 640, 350).data;
        window.brazzelReference[name] = { data, hash: window.brazzelHash(data) };
      }
    }, references);
  }

  // The pixels of the canvas that differ from the reference page.
  const differences = (name) => page.evaluate((name) => {
    const want = window.brazzelReference[name].data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
    let count = 0;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) count++;
    return count;
  }, name);

  async function shows(name, seconds = 20) {
    const until = Date.now() + seconds * 1000;
    let left;
    do {
      left = await differences(name);
      if (left === 0) break;
      await sleep(50);
    } while (Date.now() < until);
    check(left === 0, `the canvas shows the page "${name}" as the headless build does` +
                      (left ? ` (${left} pixels differ)` : ''));
    if (left) await page.screenshot({ path: path.join(shotsOut, `web-failed-${name}.png`) });
    return left === 0;
  }

  // A point of the page (0..639, 0..349) on the canvas element, by proportion: the first
  // whole CSS pixel inside that page pixel, since mouse events come in whole pixels.
  async function at(x, y) {
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    const inside = (origin, extent, pixels, v) => Math.ceil(origin + (v * extent) / pixels + 1e-6);
    return [inside(r.left, r.width, 640, x), inside(r.top, r.height, 350, y)];
  }
  async function click(x, y) {
    const [cx, cy] = await at(x, y);
    await page.mouse.click(cx, cy);
  }
  async function type(text) {
    for (const ch of text) {
      await page.keyboard.press(ch);
      await sleep(30);
    }
  }
  const fileOfPage = (name) => page.evaluate((name) => {
    const FS = Module.FS;
    const file = FS.readdir('/brazzel').find((n) => n.toLowerCase() === name);
    return file ? Array.from(FS.readFile('/brazzel/' + file)) : null;
  }, name);
  const same = (bytes, buffer) => bytes !== null && Buffer.from(bytes).equals(buffer);

  // ---- the first visit: the system check, then the main menu ----
  const loaded = Date.now();
  await page.goto(url);
  await loadReferences();
  await shows('menu');
  // The watcher takes the canvas at the next animation frame: the first time it saw the menu.
  await page.waitForFunction(() => window.brazzelSeen.some((s) => s.hash === window.brazzelReference.menu.hash),
                             { timeout: 5000 });
  figures.menuSeconds = await page.evaluate(() => {
    const menu = window.brazzelReference.menu.hash;
    return window.brazzelSeen.find((s) => s.hash === menu).time / 1000;
  });
  const start = await page.evaluate((names) => {
    const frames = new Set(names.map((n) => window.brazzelReference[n].hash));
    const before = [];
    for (const s of window.brazzelSeen) {
      if (s.hash === window.brazzelReference.menu.hash) break;
      before.push(s.hash);
    }
    return { seen: before.length, matching: before.filter((h) => frames.has(h)).length };
  }, startFrames);
  check(start.seen > 0 && start.matching === start.seen,
        `every picture of the system check is one the headless build shows (${start.matching} of ${start.seen})`);
  await page.screenshot({ path: path.join(shotsOut, 'web-menu.png') });

  await click(60, 190);
  await shows('info');
  await page.keyboard.press('x');
  await shows('back-from-info');

  // ---- a setting ----
  await click(60, 140);
  await shows('options');
  await page.keyboard.press('2');
  await sleep(500);
  await type('222222222222222222222222222222');
  await page.keyboard.press('Enter');
  await shows('options-changed');
  await page.keyboard.press('Escape');
  await shows('back-from-options');

  // ---- a round with the atom bomb, and the hiscore ----
  await click(60, 40);
  await sleep(6500);
  // The crosshair goes round in circles; every frame should show it moved.
  const before = await page.evaluate(() => ({ ...Module.brazzelBackend.stats, time: performance.now() }));
  const movedUntil = Date.now() + 2000;
  for (let step = 0; Date.now() < movedUntil; step++) {
    const [x, y] = await at(320 + 150 * Math.cos(step / 15), 190 + 80 * Math.sin(step / 15));
    await page.mouse.move(x, y);
    await sleep(4);
  }
  const after = await page.evaluate(() => ({ ...Module.brazzelBackend.stats, time: performance.now() }));
  const seconds = (after.time - before.time) / 1000;
  figures.framesPerSecond = (after.presents - before.presents) / seconds;
  figures.passesPerSecond = (after.frames - before.frames) / seconds;
  await page.screenshot({ path: path.join(shotsOut, 'web-round.png') });
  await page.keyboard.press('F5');
  await sleep(200);
  await click(300, 200);
  await shows('hiscore', 60);
  const sound = await page.evaluate(() => Module.brazzelBackend.stats);
  check(sound.soundingBlocks > 0, `the speaker sounds through WebAudio (${sound.soundingBlocks} of ` +
                                  `${sound.audioBlocks} blocks)`);
  await type('TESTER');
  await page.keyboard.press('Enter');
  await shows('entered');
  await page.keyboard.press('x');
  await shows('back-from-hiscore');
  check(same(await fileOfPage('brazzel.dat'), referenceFiles['brazzel.dat']),
        'brazzel.dat holds the entry as the headless build writes it');

  // ---- a picture of the player's as a figure ----
  await page.click('#panel summary');
  const input = await page.$('#picture');
  await input.uploadFile(picture);
  await page.$eval('#name', (e) => { e.value = ''; });
  await page.type('#name', 'katze');
  await page.select('#kind', '0');
  await page.click('#convert');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  const said = await page.$eval('#status', (e) => e.textContent);
  check(/KATZE\.BMP is in the game directory/.test(said), `the upload is converted ("${said}")`);
  check(same(await fileOfPage('katze.bmp'), fs.readFileSync(figure)),
        'the page converts the picture to the same figure as brazzel-convert');
  await page.screenshot({ path: path.join(shotsOut, 'web-upload.png') });

  await click(60, 140);
  await shows('options');
  await page.keyboard.press('4');
  await sleep(500);
  await page.keyboard.press('1');
  await sleep(500);
  await type('KATZE');
  await page.keyboard.press('Enter');
  await sleep(500);
  await type('MIEZE');
  await page.keyboard.press('Enter');
  await shows('installed');
  await page.keyboard.press('Escape');
  await sleep(500);
  await page.keyboard.press('Escape');
  await shows('back-from-install');

  // ---- after a reload: the setting, the hiscore and the figure are still there ----
  await page.evaluate(() => Module.brazzelBackend.stored());
  await page.reload();
  await loadReferences();
  await shows('menu2');
  check(same(await fileOfPage('brazzel.ini'), referenceFiles['brazzel.ini']),
        'brazzel.ini after the reload holds the setting and the figure as the headless build writes it');
  await click(60, 140);
  await shows('options2');
  await page.keyboard.press('Escape');
  await shows('back-from-options2');
  await click(60, 240);
  await shows('table');
  await page.keyboard.press('x');
  await shows('back-from-table');

  // ---- the game directory out as one archive, and into a browser that has never seen it ----
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#panel summary');
  await page.click('#export');
  const archive = path.join(downloads, 'brazzel.zip');
  for (let i = 0; i < 100 && !fs.existsSync(archive); i++) await sleep(100);
  check(fs.existsSync(archive), 'the export downloads brazzel.zip');
  const listed = spawnSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); ' +
                                             'print(" ".join(sorted(z.namelist())) if z.testzip() is None else "bad")',
                                       archive], { encoding: 'utf8' });
  const inPage = await page.evaluate(() => Module.FS.readdir('/brazzel').filter((n) => n[0] !== '.').sort().join(' '));
  check(listed.stdout.trim() === inPage, `the archive holds the game directory (${listed.stdout.trim()})`);

  const other = await browser.createBrowserContext();
  const fresh = await other.newPage();
  await fresh.setViewport({ width: 1000, height: 800 });
  fresh.on('dialog', (dialog) => dialog.accept());
  await fresh.goto(url);
  await fresh.waitForFunction(() => Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  const notAnArchive = path.join(work, 'not-an-archive.zip');
  fs.writeFileSync(notAnArchive, 'this is no archive');
  await fresh.click('#panel summary');
  await (await fresh.$('#import')).uploadFile(notAnArchive);
  await fresh.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  const refused = await fresh.$eval('#status', (e) => e.textContent);
  check(/not a ZIP archive.*Nothing was changed/.test(refused), `a file that is no archive is refused ("${refused}")`);
  const reloaded = fresh.waitForNavigation();
  await (await fresh.$('#import')).uploadFile(archive);
  await reloaded;
  const imported = await fresh.evaluate(async () => {
    while (!(window.Module && Module.FS && Module.FS.analyzePath('/brazzel/brazzel.dat').exists))
      await new Promise((resolve) => setTimeout(resolve, 50));
    return Array.from(Module.FS.readFile('/brazzel/brazzel.dat'));
  });
  check(Buffer.from(imported).equals(referenceFiles['brazzel.dat']),
        'after the import the other browser has the hiscore table');

  // ---- keys without a click first, and a tablet's tap ----
  await fresh.waitForFunction(() => Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  // Headless Chromium has no reload key of its own: what shows that the game took F5 from the
  // browser is that its default was prevented, seen by a listener after the game's.
  await fresh.evaluate(() => window.addEventListener('keydown', (e) => {
    window.brazzelKeys = (window.brazzelKeys || []).concat([[e.key, e.defaultPrevented]]);
  }));
  for (const key of ['F5', 'F1', 'ArrowUp', 'Enter', 'Escape', 'F12']) await fresh.keyboard.press(key);
  const taken = await fresh.evaluate(() => JSON.stringify(window.brazzelKeys));
  check(taken === JSON.stringify([['F5', true], ['F1', true], ['ArrowUp', true], ['Enter', true], ['Escape', true],
                                  ['F12', false]]),
        `the game's keys are kept from the browser without a click on the canvas first, F12 is not (${taken})`);
  await fresh.setViewport({ width: 1000, height: 800, hasTouch: true });
  await sleep(3000);  // to the main menu
  const box = await fresh.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  await fresh.touchscreen.tap(Math.ceil(box.left + (60 * box.width) / 640 + 1e-6),
                              Math.ceil(box.top + (190 * box.height) / 350 + 1e-6));
  let infoLeft = -1;
  for (let i = 0; i < 100 && infoLeft !== 0; i++) {
    await sleep(50);
    infoLeft = await fresh.evaluate((want) => {
      const bytes = Uint8Array.from(atob(want), (c) => c.charCodeAt(0));
      return createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none' })
        .then((bitmap) => {
          const canvas = new OffscreenCanvas(640, 350);
          canvas.getContext('2d').drawImage(bitmap, 0, 0);
          const a = canvas.getContext('2d').getImageData(0, 0, 640, 350).data;
          const b = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
          let count = 0;
          for (let k = 0; k < a.length; k += 4) if (a[k] !== b[k] || a[k + 1] !== b[k + 1] || a[k + 2] !== b[k + 2]) count++;
          return count;
        });
    }, references.info);
  }
  check(infoLeft === 0, `a tap on INFO is a click: the canvas shows the page "info"` +
                        (infoLeft ? ` (${infoLeft} pixels differ)` : ''));

  // ---- ENDE: the page says that the game has ended ----
  await fresh.keyboard.press('x');
  await sleep(1000);
  await fresh.touchscreen.tap(Math.ceil(box.left + (60 * box.width) / 640 + 1e-6),
                              Math.ceil(box.top + (290 * box.height) / 350 + 1e-6));
  await sleep(1000);
  await fresh.keyboard.press('x');
  const ended = await fresh.waitForSelector('#ended.shown', { visible: true, timeout: 10000 }).catch(() => null);
  check(ended !== null, 'after ENDE the page offers to play again');
  await other.close();

  // ---- a browser that keeps nothing still plays, and says so ----
  const forgetful = await browser.createBrowserContext();
  const bare = await forgetful.newPage();
  await bare.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
  await bare.goto(url);
  await bare.waitForFunction(() => Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  const warned = await bare.$eval('#status', (e) => e.textContent);
  check(/does not keep the game directory/.test(warned), `without IndexedDB the game plays and the page says ("${warned}")`);
  await forgetful.close();
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}

const gzipped = ['brazzel.js', 'brazzel.wasm'].reduce(
  (sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(options.page, name)), { level: 9 }).length, 0);
console.log(`figures: ${figures.framesPerSecond.toFixed(1)} frames per second shown while the crosshair moves ` +
            `(${figures.passesPerSecond.toFixed(1)} frame waits); ` +
            `main menu ${figures.menuSeconds.toFixed(2)} s after the page was opened; ` +
            `download ${(gzipped / 1024).toFixed(0)} KB (brazzel.js and brazzel.wasm, gzipped)`);
figures.downloadBytes = gzipped;
console.log(`figures-json: ${JSON.stringify(figures)}`);
console.log(`screenshots in ${shotsOut}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
