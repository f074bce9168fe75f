// The web page in a real browser: headless Chromium (Debian's), driven through puppeteer-core.
// The headless build plays the steps of one table first; the page plays the same steps and must
// show the same pages pixel for pixel and leave the same files. Then the page's loading under a
// slow network and without its program, its installation, and its visits without the server
// and to a new build. Prints the frame rate while the mouse moves at 1x, 4x and 6x CPU
// throttling beside a floor page, the time to the main menu and the download as served.
//
//   node browser_test.mjs --page BUILD_WEB --host HOST_BUILD --work DIR [--shots DIR]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { GamePage, kFramesPerSecond, launch, png, scriptOf, serve, testOptions } from './page_driver.mjs';

// The screenshots' directory, which the other web tests add to, starts empty here.
const { options, work, shotsOut } = testOptions({ emptyShots: true });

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
const picture = path.join(work, 'katze.png');
fs.writeFileSync(picture, png(60, 80, (x, y) => {
  if (x < 4 || y < 4 || x >= 56 || y >= 76) return [0, 0, 0, 0];
  const d = Math.hypot(x - 30, y - 34);
  if (d < 12) return [250, 220, 40, 255];
  if (y > 56) return [20, 20, 20, 255];
  return [40 + 3 * x, 90, 200 - 2 * y, 255];
}));

// ---- the steps, for the headless build and the page alike ----
// A line is one of the headless script; `{ headless }` lines only the headless build plays,
// `{ page }` a step only the page takes, between the same lines.
const systemCheck = Array.from({ length: 150 }, (_, i) => [`wait ${1 / 60}`, `shot start${String(i).padStart(3, '0')}`]);
const visit = [
  // The system check, shot every frame: every picture the page shows on its way is one of these.
  { headless: systemCheck.flat() },
  'wait 1', 'shot menu', { page: 'firstMenu' },
  'click 60 190', 'wait 1', 'shot info', { page: 'madeWith' }, 'key x', 'wait 1', 'shot back-from-info',
  'click 60 140', 'wait 1', 'shot options', 'key 2', 'wait 0.5',
  'type 222222222222222222222222222222', 'key ENTER', 'wait 0.5', 'shot options-changed', 'key ESC', 'wait 1',
  'shot back-from-options',
  'click 60 40', 'wait 6', { page: 'crosshairMoves' }, 'key F5', 'wait 0.2', 'click 300 200', 'wait 35', 'shot hiscore',
  { page: 'sounded' },
  'type TESTER', 'key ENTER', 'wait 1', 'shot entered', 'key x', 'wait 1', 'shot back-from-hiscore',
  { page: 'hiscoreKept' }, { page: 'uploadFigure' },
  'click 60 140', 'wait 1', 'key 4', 'wait 0.5', 'key 1', 'wait 0.5', 'type KATZE', 'key ENTER', 'wait 0.5',
  'type MIEZE', 'key ENTER', 'wait 1', 'shot installed', 'key ESC', 'wait 0.5', 'key ESC', 'wait 1',
  'shot back-from-install',
  'close',
];
// After a reload: the setting, the hiscore and the figure are still there.
const revisit = [
  'wait 3', 'shot menu2', { page: 'settingsKept' }, { page: 'installable' }, 'click 60 140', 'wait 1', 'shot options2', 'key ESC', 'wait 1',
  'shot back-from-options2', 'click 60 240', 'wait 1', 'shot table', 'key x', 'wait 1', 'shot back-from-table',
  'close',
];

// ---- the same steps in the headless build: the pages and files to compare with ----
const game = path.join(options.host, 'game', 'brazzel');
const converter = path.join(options.host, 'game', 'brazzel-convert');
const referenceDir = path.join(work, 'reference');
fs.mkdirSync(referenceDir);
for (const name of fs.readdirSync(path.join(options.page, 'game')))
  if (name !== 'files.json' && !name.endsWith('.gz')) fs.copyFileSync(path.join(options.page, 'game', name), path.join(referenceDir, name));
const figure = path.join(work, 'katze-converted.bmp');
const converted = spawnSync(converter, ['--figure', picture, figure], { encoding: 'utf8' });
check(converted.status === 0, `brazzel-convert makes the figure (${converted.stderr.trim()})`);
fs.copyFileSync(figure, path.join(referenceDir, 'katze.bmp'));

const referenceShots = path.join(work, 'reference-shots');
fs.mkdirSync(referenceShots);
function playHeadless(name, steps) {
  const script = path.join(work, `${name}.txt`);
  fs.writeFileSync(script, scriptOf(steps).join('\n') + '\n');
  const run = spawnSync(game, ['--headless', '--script', script, '--dir', referenceDir, '--shots', referenceShots],
                        { encoding: 'utf8' });
  check(run.status === 0, `the headless build plays ${name} (status ${run.status} ${run.stderr.trim()})`);
}
playHeadless('visit', visit);
const referenceFiles = {};
for (const name of ['brazzel.ini', 'brazzel.dat']) referenceFiles[name] = fs.readFileSync(path.join(referenceDir, name));
playHeadless('revisit', revisit);

const references = {};
for (const file of fs.readdirSync(referenceShots))
  references[file.replace(/\.png$/, '')] = fs.readFileSync(path.join(referenceShots, file)).toString('base64');
const startFrames = Object.keys(references).filter((n) => n.startsWith('start'));
// The credits name what the build is made with: the browser's says WebAssembly where the
// headless build says SDL2. That line is compared on its own.
const madeWithLine = { x1: 150, y1: 70, x2: 639, y2: 97 };
const masks = { info: madeWithLine };
const shotsOf = (steps) => scriptOf(steps).filter((l) => l.startsWith('shot ')).map((l) => l.slice(5));

// ---- a slow device: the frames shown while the mouse moves every 4 ms ----
// CPU throttling rates: a fast machine, a slow tablet, a slow phone.
const kThrottling = [1, 4, 6];
const kMoveMs = 4;
// At each rate the floor page and the game take turns, a window each, this many times: the
// machine's load changes from second to second, and both see the same. Each figure is the
// median of its windows, the ratio the median of the ratios of a window pair.
const kWindowPairs = 4;
const kWindowMs = 500;
// The time a tab brought to the front takes to get its animation frames again.
const kSettleMs = 150;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Moves the mouse in circles over `box` (the canvas in CSS pixels) every 4 ms for a window,
// each move sent without waiting for the one before; the frames waited and the pictures
// shown a second meanwhile, from `stats()`, the moves that the page saw a second, and the
// milliseconds of the page's own work a frame.
async function whileMoving(page, box, stats) {
  await page.bringToFront();
  await new Promise((resolve) => setTimeout(resolve, kSettleMs));
  await page.evaluate(() => {
    if (window.brazzelMoves !== undefined) return;
    window.brazzelMoves = 0;
    window.addEventListener('mousemove', () => { window.brazzelMoves++; }, { passive: true });
  });
  const moves = () => page.evaluate(() => window.brazzelMoves);
  const before = await stats();
  const seenBefore = await moves();
  const until = Date.now() + kWindowMs;
  const sent = [];
  for (let step = 0; Date.now() < until; step++) {
    sent.push(page.mouse.move(box.left + box.width * (0.5 + 0.23 * Math.cos(step / 15)),
                              box.top + box.height * (0.54 + 0.23 * Math.sin(step / 15))));
    await new Promise((resolve) => setTimeout(resolve, kMoveMs));
  }
  await Promise.all(sent);
  const after = await stats();
  const seen = (await moves()) - seenBefore;
  const seconds = (after.time - before.time) / 1000;
  const frames = after.frames - before.frames;
  return { shown: (after.presents - before.presents) / seconds, frames: frames / seconds,
           sent: sent.length / seconds, moves: seen / seconds,
           busyMs: frames ? (after.busyMs - before.busyMs) / frames : 0 };
}

// What the page does for one mouse move, all its listeners together: milliseconds a move.
function moveCost(page) {
  return page.evaluate((count) => {
    const start = performance.now();
    for (let i = 0; i < count; i++)
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 300 + (i % 200), clientY: 300, bubbles: true }));
    return (performance.now() - start) / count;
  }, 2000);
}

// The floor: a page that does nothing but put a 640 x 350 picture on a canvas of the game's
// size every frame, and keep the mouse's place. Its work a frame is counted as the game's
// is: the whole animation frame, asking for the next one included.
async function floorPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.setContent(`<body style="margin:0;background:#000">
    <canvas id="screen" width="640" height="350" style="width:1000px;height:750px;image-rendering:pixelated"></canvas>
    <script>
      const context = document.getElementById('screen').getContext('2d', { alpha: false });
      const picture = new ImageData(640, 350);
      const stats = { frames: 0, presents: 0, busyMs: 0 };
      let x = 0, y = 0;
      addEventListener('mousemove', (e) => { x = e.clientX; y = e.clientY; });
      const frame = () => {
        const start = performance.now();
        picture.data[4 * ((Math.floor(y * 350 / 750) % 350) * 640 + (Math.floor(x * 640 / 1000) % 640))] ^= 255;
        context.putImageData(picture, 0, 0);
        stats.frames++;
        stats.presents++;
        requestAnimationFrame(frame);
        stats.busyMs += performance.now() - start;
      };
      requestAnimationFrame(frame);
      window.floorStats = stats;
    </script></body>`);
  const box = { left: 0, top: 0, width: 1000, height: 750 };
  return { page, box, stats: () => page.evaluate(() => ({ ...window.floorStats, time: performance.now() })) };
}

// The game in `game` (in a round, the canvas at `box`) and the floor page in turns at each
// rate: the medians of their windows, and of the ratio of the game's work a frame to the
// floor's.
async function slowDevice(game, box) {
  const floor = await floorPage();
  figures.round = {};
  figures.floor = {};
  for (const rate of kThrottling) {
    await game.page.emulateCPUThrottling(rate);
    await floor.page.emulateCPUThrottling(rate);
    const windows = { round: [], floor: [] };
    for (let i = 0; i < kWindowPairs; i++) {
      windows.floor.push(await whileMoving(floor.page, floor.box, floor.stats));
      windows.round.push(await whileMoving(game.page, box, () => game.stats()));
    }
    for (const side of ['round', 'floor']) {
      const of = (key) => median(windows[side].map((w) => w[key]));
      figures[side][rate] = { frames: of('frames'), shown: of('shown'), sent: of('sent'), moves: of('moves'),
                              busyMs: of('busyMs'), windows: windows[side].map((w) => w.busyMs) };
    }
    figures.round[rate].ratio = median(windows.round.map((w, i) => w.busyMs / windows.floor[i].busyMs));
    figures.floor[rate].moveMs = await moveCost(floor.page);
    figures.round[rate].moveMs = await moveCost(game.page);
  }
  await game.page.emulateCPUThrottling(null);
  await floor.page.close();
  await game.page.bringToFront();
}

// ---- loading: the bar under a slow network, and a program that does not come ----
async function loading() {
  const slow = await browser.createBrowserContext();
  const page = await slow.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 150, downloadThroughput: 150 * 1024, uploadThroughput: 50 * 1024 });
  const loaded = page.goto(url).catch(() => null);
  const bar = await page.waitForFunction(() => {
    const progress = document.getElementById('progress');
    return progress && progress.value > progress.max / 4 && progress.value < progress.max;
  }, { timeout: 30000 }).catch(() => null);
  await page.screenshot({ path: path.join(shotsOut, 'web-loading.png') });
  const said = await page.$eval('#loadtext', (e) => e.textContent).catch(() => '');
  check(bar !== null && /^Loading brazzel: [0-9.]+ MB of [0-9.]+ MB$/.test(said),
        `under a slow network the page shows how much of the download has come ("${said}")`);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await loaded;
  await slow.close();

  const broken = await browser.createBrowserContext();
  const lost = await broken.newPage();
  await lost.setRequestInterception(true);
  lost.on('request', (request) => {
    if (request.url().endsWith('/brazzel.wasm')) request.respond({ status: 404, body: 'not here' });
    else request.continue();
  });
  await lost.goto(url);
  const failed = await lost.waitForSelector('#loading.failed', { timeout: 20000 }).catch(() => null);
  const message = await lost.$eval('#loadtext', (e) => e.textContent);
  await lost.screenshot({ path: path.join(shotsOut, 'web-load-failed.png') });
  check(failed !== null && /^brazzel cannot be loaded: brazzel\.wasm: 404\b.*reload the page\.$/.test(message),
        `a program that does not come is said plainly ("${message}")`);
  await broken.close();
}

// ---- offline: the kept build plays without the server, and a new build replaces it ----
async function offline() {
  const copy = path.join(work, 'served');
  fs.mkdirSync(copy);
  for (const name of fs.readdirSync(options.page))
    if (/\.(html|js|wasm|webmanifest|gz)$|^(icons|game)$/.test(name))
      fs.cpSync(path.join(options.page, name), path.join(copy, name), { recursive: true, preserveTimestamps: true });
  const first = await serve(copy);
  const visits = await browser.createBrowserContext();
  const visitor = await GamePage.open(visits, driver);
  await visitor.goto(first.url, ['menu']);
  await visitor.shows('menu');
  const kept = () => visitor.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return (await caches.keys()).join(' ');
  });
  const version = await kept();
  await first.stop();
  await visitor.goto(null, ['menu']);
  check(await visitor.shows('menu'), `with the server stopped, a reload plays to the main menu from the kept build (${version})`);

  // A new build: another page and another version of the worker.
  const marker = '<meta name="brazzel-build" content="next">';
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<head>', '<head>\n' + marker));
  const worker = path.join(copy, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/kVersion = '([0-9a-f]+)'/, "kVersion = 'next$1'"));
  for (const name of [index, worker]) fs.rmSync(name + '.gz');
  const second = await serve(copy, first.port);
  await visitor.page.reload();
  const replaced = await visitor.page.waitForFunction(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old;
  }, { timeout: 20000 }, version).catch(() => null);
  const told = await visitor.page.$eval('#status', (e) => e.textContent);
  check(/new version of brazzel is ready/.test(told), `the page running the kept build says that a new one is ready ("${told}")`);
  await visitor.goto(null, ['menu']);
  const now = await visitor.page.evaluate(() => document.querySelector('meta[name=brazzel-build]') !== null);
  check(replaced !== null && now && await visitor.shows('menu'),
        `a new build served replaces the kept one (${await kept()} for ${version})`);
  await second.stop();
  await visits.close();
}

// ---- the page, served from here ----
const same = (bytes, buffer) => bytes !== null && Buffer.from(bytes).equals(buffer);
const { url, stop } = await serve(options.page);

// The server as a client without a browser sees it: the program compressed only when gzip is
// taken, the same bytes either way, and no compressed copy under its own name.
function get(name, headers) {
  return new Promise((resolve, reject) => {
    http.get(url + name, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, encoding: response.headers['content-encoding'],
                                          body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}
{
  const program = fs.readFileSync(path.join(options.page, 'brazzel.wasm'));
  const packed = await get('brazzel.wasm', { 'accept-encoding': 'gzip, deflate' });
  const plain = await get('brazzel.wasm', {});
  const copy = await get('brazzel.wasm.gz', { 'accept-encoding': 'gzip' });
  check(packed.status === 200 && packed.encoding === 'gzip' && zlib.gunzipSync(packed.body).equals(program) &&
        plain.status === 200 && plain.encoding === undefined && plain.body.equals(program) && copy.status === 404,
        `the server sends the program gzipped to whoever takes it (${packed.body.length} bytes), else as it is ` +
        `(${plain.body.length}), and never its copy by name (${copy.status})`);
}
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brazzel-chromium-'));
const browser = await launch(profile, options.chromium);
const figures = {};
const driver = { references, check, shots: shotsOut, masks };
try {
  const game = await GamePage.open(browser, driver);
  const page = game.page;

  // The page's own steps in the table.
  const actions = {
    // The watcher takes the canvas at the next animation frame: the first time it saw the menu.
    async firstMenu() {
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
      await page.evaluate(() => { window.brazzelSeenEnough = true; });
      check(start.seen > 0 && start.matching === start.seen,
            `every picture of the system check is one the headless build shows (${start.matching} of ${start.seen})`);
      await page.screenshot({ path: path.join(shotsOut, 'web-menu.png') });
      // What came over the network for the first visit, as the server sent it.
      figures.served = await page.evaluate(() => {
        const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
        const sum = (key) => all.reduce((total, entry) => total + entry[key], 0);
        return { files: all.length, sent: sum('encodedBodySize'), unpacked: sum('decodedBodySize') };
      });
      check(figures.served.sent < figures.served.unpacked / 2,
            `the page comes compressed (${figures.served.sent} bytes sent for ${figures.served.unpacked})`);
    },
    // The crosshair goes round in circles, on a fast machine and on slow ones; every frame
    // should show it moved.
    async crosshairMoves() {
      const box = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
      });
      await slowDevice(game, box);
      await page.screenshot({ path: path.join(shotsOut, 'web-round.png') });
    },
    async madeWith() {
      check(await game.differsIn('info', madeWithLine) > 0,
            'the credits of the browser name another making than the headless build\'s SDL2');
    },
    async sounded() {
      const sound = await game.stats();
      check(sound.soundingBlocks > 0, `the speaker sounds through WebAudio (${sound.soundingBlocks} of ` +
                                      `${sound.audioBlocks} blocks)`);
    },
    async hiscoreKept() {
      check(same(await game.file('brazzel.dat'), referenceFiles['brazzel.dat']),
            'brazzel.dat holds the entry as the headless build writes it');
    },
    // A picture of the player's as a figure, through the panel.
    async uploadFigure() {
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
      check(same(await game.file('katze.bmp'), fs.readFileSync(figure)),
            'the page converts the picture to the same figure as brazzel-convert');
      await page.screenshot({ path: path.join(shotsOut, 'web-upload.png') });
    },
    // In the browser's own profile: a private window installs nothing.
    async installable() {
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      const why = installabilityErrors.map((e) => e.errorId).join(', ');
      check(why === '', `the browser can install the page as an app${why ? ` (it says: ${why})` : ''}`);
      await cdp.detach();
    },
    async settingsKept() {
      check(same(await game.file('brazzel.ini'), referenceFiles['brazzel.ini']),
            'brazzel.ini after the reload holds the setting and the figure as the headless build writes it');
    },
  };

  // ---- the first visit, and after a reload ----
  await game.goto(url, [...startFrames, ...shotsOf(visit)]);
  await game.play(visit, actions);
  await page.evaluate(() => Module.brazzelBackend.stored());
  await game.goto(null, shotsOf(revisit));
  await game.play(revisit, actions);

  // ---- the game directory out as one archive, and into a browser that has never seen it ----
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#panel summary');
  await page.click('#export');
  const archive = path.join(downloads, 'brazzel.zip');
  for (let i = 0; i < 100 && !fs.existsSync(archive); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  check(fs.existsSync(archive), 'the export downloads brazzel.zip');
  const listed = spawnSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); ' +
                                             'print(" ".join(sorted(z.namelist())) if z.testzip() is None else "bad")',
                                       archive], { encoding: 'utf8' });
  const inPage = await page.evaluate(() => {
    const dir = Module.brazzelBackend.directory();
    return Module.FS.readdir(dir).filter((n) => n[0] !== '.').sort().join(' ');
  });
  check(listed.stdout.trim() === inPage, `the archive holds the game directory (${listed.stdout.trim()})`);

  // A touch screen shows no menu pointer: the headless build's stands at the top-left corner
  // at first, then where the last click was.
  const pointerAt = (x, y) => ({ x1: x, y1: y, x2: x + 18, y2: y + 14 });
  const touchMasks = { ...masks, menu: pointerAt(4, 4), 'back-from-info': pointerAt(60, 190) };
  const other = await browser.createBrowserContext();
  const fresh = await GamePage.open(other, driver);
  fresh.page.on('dialog', (dialog) => dialog.accept());
  await fresh.goto(url, []);
  await fresh.page.waitForFunction(() => Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  const notAnArchive = path.join(work, 'not-an-archive.zip');
  fs.writeFileSync(notAnArchive, 'this is no archive');
  await fresh.page.click('#panel summary');
  await (await fresh.page.$('#import')).uploadFile(notAnArchive);
  await fresh.page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  const refused = await fresh.page.$eval('#status', (e) => e.textContent);
  check(/not a ZIP archive.*Nothing was changed/.test(refused), `a file that is no archive is refused ("${refused}")`);
  const reloaded = fresh.page.waitForNavigation();
  await (await fresh.page.$('#import')).uploadFile(archive);
  await reloaded;
  await fresh.page.waitForFunction(() => window.Module && Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  const imported = await fresh.file('brazzel.dat');
  check(same(imported, referenceFiles['brazzel.dat']),
        'after the import the other browser has the hiscore table');

  // ---- keys without a click first, and a tablet's tap ----
  await fresh.page.waitForFunction(() => Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  // Headless Chromium has no reload key of its own: what shows that the game took F5 from the
  // browser is that its default was prevented, seen by a listener after the game's.
  await fresh.page.evaluate(() => window.addEventListener('keydown', (e) => {
    window.brazzelKeys = (window.brazzelKeys || []).concat([[e.key, e.defaultPrevented]]);
  }));
  for (const key of ['F5', 'F1', 'ArrowUp', 'Enter', 'Escape', 'F12']) await fresh.page.keyboard.press(key);
  const taken = await fresh.page.evaluate(() => JSON.stringify(window.brazzelKeys));
  check(taken === JSON.stringify([['F5', true], ['F1', true], ['ArrowUp', true], ['Enter', true], ['Escape', true],
                                  ['F12', false]]),
        `the game's keys are kept from the browser without a click on the canvas first, F12 is not (${taken})`);
  // A touch screen is a new page for the browser: it loads it again.
  await fresh.page.setViewport({ width: 1000, height: 800, hasTouch: true });
  await fresh.loadReferences(['menu', 'info', 'back-from-info']);
  fresh.masks = touchMasks;
  await fresh.shows('menu');
  check(await fresh.differsIn('menu', touchMasks.menu) > 0, 'on a touch screen the menu shows no pointer');
  await fresh.tap(60, 190);
  await fresh.shows('info');

  // ---- ENDE: the page says that the game has ended ----
  await fresh.key('x');
  await fresh.shows('back-from-info');
  check(await fresh.differsIn('back-from-info', touchMasks['back-from-info']) > 0,
        'no pointer stands where the finger was');
  await fresh.tap(60, 290);
  await fresh.frames(kFramesPerSecond);
  await fresh.key('x');
  const ended = await fresh.page.waitForSelector('#ended.shown', { visible: true, timeout: 10000 }).catch(() => null);
  check(ended !== null, 'after ENDE the page offers to play again');
  await other.close();

  // ---- a browser that keeps nothing still plays, and says so ----
  const forgetful = await browser.createBrowserContext();
  const bare = await forgetful.newPage();
  await bare.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
  await bare.goto(url);
  await bare.waitForFunction(() => window.Module && Module.brazzelBackend.stats.presents > 0, { timeout: 20000 });
  const warned = await bare.$eval('#status', (e) => e.textContent);
  check(/does not keep the game directory/.test(warned), `without IndexedDB the game plays and the page says ("${warned}")`);
  await forgetful.close();

  await loading();
  await offline();
} finally {
  await browser.close();
  await stop();
  fs.rmSync(profile, { recursive: true, force: true });
}

const each = (of, show) => kThrottling.map((rate) => `${rate}x ${show(of[rate])}`).join(', ');
console.log(`figures: frames a second while the mouse moves every ${kMoveMs} ms, at CPU throttling ` +
            each(figures.round, (f) => `${f.frames.toFixed(1)} (${f.shown.toFixed(1)} pictures; ${f.sent.toFixed(0)} moves sent, ` +
                                         `${f.moves.toFixed(0)} seen)`) +
            `; the floor page ${each(figures.floor, (f) => f.frames.toFixed(1))}`);
console.log(`figures: the game's own work a frame ${each(figures.round, (f) => `${f.busyMs.toFixed(3)} ms`)} ` +
            `(the floor's ${each(figures.floor, (f) => `${f.busyMs.toFixed(3)} ms`)}; the game's to the floor's ` +
            `${each(figures.round, (f) => f.ratio.toFixed(2))}; medians of ${kWindowPairs} windows of ${kWindowMs} ms ` +
            `each, in turns); one mouse move ` +
            `${each(figures.round, (f) => `${(1000 * f.moveMs).toFixed(1)} µs`)} ` +
            `(the floor's ${each(figures.floor, (f) => `${(1000 * f.moveMs).toFixed(1)} µs`)})`);
console.log(`figures: main menu ${figures.menuSeconds.toFixed(2)} s after the page was opened; ` +
            `download as served ${(figures.served.sent / 1024).toFixed(0)} KB compressed ` +
            `(${(figures.served.unpacked / 1024).toFixed(0)} KB unpacked, ${figures.served.files} files)`);
console.log(`figures-json: ${JSON.stringify(figures)}`);
console.log(`screenshots in ${shotsOut}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
