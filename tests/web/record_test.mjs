// A round recorded in the page and replayed on the host: the panel's control records the next
// round (by mouse and keys, then on a touch screen by taps alone, where the browser has no
// compression of its own), offers it for download, and `brazzel --headless --replay` of the
// download writes the hiscore table that the page wrote, byte for byte, and shoots at its
// screen changes the pictures that the page showed when it stood still.
//
//   node record_test.mjs --page BUILD_WEB --host HOST_BUILD --work DIR [--shots DIR]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { countedChecks, GamePage, kFramesPerSecond, launch, serve, testOptions } from './page_driver.mjs';

const { options, work, shotsOut } = testOptions();
const program = path.join(options.host, 'game', 'brazzel');

const { check, done } = countedChecks();

// In the page from its start, after the canvas watcher: a wait until the picture has stood still
// for a while, told by the watcher's hash of the picture.
function watchStill() {
  // Resolves with the hash of the picture once the page has put none for `ms` and the pixels
  // of `probes` ([x, y, 0xRRGGBB] each) have their colours; null after `limit`.
  window.brazzelStill = (ms, limit, probes) => new Promise((resolve) => {
    const start = performance.now();
    let last = -1;
    let since = start;
    const look = () => {
      const now = performance.now();
      const stats = window.Module && Module.brazzelBackend && Module.brazzelBackend.stats;
      const presents = stats ? stats.presents : 0;
      if (presents !== last) {
        last = presents;
        since = now;
      }
      if (presents > 0 && now - since >= ms) {
        const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
        const colour = (x, y) => data[4 * (y * 640 + x)] << 16 | data[4 * (y * 640 + x) + 1] << 8 | data[4 * (y * 640 + x) + 2];
        if (probes.every(([x, y, rgb]) => colour(x, y) === rgb)) return resolve(window.brazzelHash(data));
        since = now;
      }
      if (now - start > limit) return resolve(null);
      requestAnimationFrame(look);
    };
    look();
  });
}

// The main menu's frame and background.
const kMenu = [[20, 40, 0xffffff], [200, 150, 0xaaaaaa]];

// The pictures that stood still, by name, as hashes; `probes` tell the picture waited for.
async function still(game, stood, name, probes = []) {
  stood[name] = await game.page.evaluate((probes) => window.brazzelStill(600, 30000, probes), probes);
  check(stood[name] !== null, `${game.name}: the page's picture "${name}" stands still`);
  await game.page.screenshot({ path: path.join(shotsOut, `record-${game.name}-${name.replace(/ /g, '-')}.png`) });
  return stood[name] !== null;
}

// Asks for the recording through the panel (a click or a tap), then waits for the reload.
async function askToRecord(game, press) {
  await press('#panel summary');
  const reloaded = game.page.waitForNavigation({ timeout: 30000 });
  await press('#record');
  return reloaded;
}

// Takes the offered download, and returns the file.
async function offered(game) {
  const link = await game.page.waitForSelector('#recording:not([hidden])', { timeout: 60000 }).catch(() => null);
  check(link !== null, `${game.name}: once the round is over and the menu stands, the panel offers the recording`);
  return link !== null;
}

async function download(game, press, dir) {
  const name = await game.page.$eval('#recording', (a) => a.download);
  check(/^brazzel-\d{8}-\d{6}\.brz$/.test(name), `the download is named by its time (${name})`);
  await press('#recording');
  const file = path.join(dir, name);
  for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  check(fs.existsSync(file), `the link downloads ${name}`);
  return fs.existsSync(file) ? file : null;
}

// The host's headless replay of the file: the hiscore table as the page wrote it, and every
// picture that stood still in the page among its shots, the last one the last shot.
async function replayed(game, file, name, stood, last) {
  const dir = path.join(work, `${name}-replay`);
  const shots = path.join(work, `${name}-shots`);
  fs.mkdirSync(dir);
  const run = spawnSync(program, ['--headless', '--replay', file, '--dir', dir, '--shots', shots], { encoding: 'utf8' });
  check(run.status === 0, `${name}: the host replays the page's recording (status ${run.status} ${run.stderr.trim()})`);
  if (run.status !== 0) return;
  const table = await game.file('brazzel.dat');
  const replayTable = fs.existsSync(path.join(dir, 'brazzel.dat')) ? fs.readFileSync(path.join(dir, 'brazzel.dat')) : null;
  const same = table === null ? replayTable === null : replayTable !== null && Buffer.from(table).equals(replayTable);
  check(same, `${name}: the replay's brazzel.dat is the page's, byte for byte (${table ? table.length : 'no'} bytes)`);
  const pictures = fs.readdirSync(shots).sort().map((n) => fs.readFileSync(path.join(shots, n)).toString('base64'));
  const hashes = await game.page.evaluate(async (pictures) => {
    const canvas = new OffscreenCanvas(640, 350);
    const context = canvas.getContext('2d');
    const out = [];
    for (const base64 of pictures) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      context.drawImage(await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none' }), 0, 0);
      out.push(window.brazzelHash(context.getImageData(0, 0, 640, 350).data));
    }
    return out;
  }, pictures);
  for (const [picture, hash] of Object.entries(stood))
    check(hashes.includes(hash), `${name}: the replay shoots the page's "${picture}" at one of its ${hashes.length} screen changes`);
  check(hashes[hashes.length - 1] === stood[last], `${name}: the replay's last shot is the page's "${last}", where the recording ended`);
}

const served = await serve(options.page);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brazzel-record-'));
const browser = await launch(profile, options.chromium);
const driver = { references: {}, check, shots: shotsOut };
const sizes = {};
const figures = {};
try {
  // ---- by mouse and keys ----
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const game = await GamePage.open(browser, driver);
  game.name = 'mouse';
  await game.page.evaluateOnNewDocument(watchStill);
  await game.goto(served.url, []);
  const click = (selector) => game.page.click(selector);
  const stood = {};
  await still(game, {}, 'first menu', kMenu);
  await askToRecord(game, click);
  const said = await game.page.$eval('#status', (e) => e.textContent);
  check(/^Recording: play a round/.test(said), `after the reload the page says that it records ("${said}")`);
  // The panel writes nothing into the game directory meanwhile: the replay would not find it.
  await game.page.click('#install');
  const refused = await game.page.$eval('#status', (e) => e.textContent);
  check(/^Not while the round is recorded/.test(refused), `the panel installs nothing while it records ("${refused}")`);
  await still(game, stood, 'menu', kMenu);
  await game.click(60, 40);
  await game.frames(6 * kFramesPerSecond);
  const roundStart = await game.stats();
  for (const [x, y] of [[100, 120], [250, 160], [400, 200], [520, 240]]) {
    await game.page.mouse.move(...await game.at(x, y), { steps: 4 });
    await game.frames(4);
  }
  await game.click(300, 180);
  await game.key('F2');
  await game.frames(kFramesPerSecond / 2);
  await game.click(200, 220);
  const roundEnd = await game.stats();
  figures.busyMs = (roundEnd.busyMs - roundStart.busyMs) / (roundEnd.frames - roundStart.frames);
  await game.key('F5');
  await game.frames(kFramesPerSecond / 5);
  await game.click(300, 200);
  await game.frames(35 * kFramesPerSecond);
  await still(game, stood, 'hiscore');
  await game.type('WEB');
  await game.key('ENTER');
  await game.frames(kFramesPerSecond);
  const table = await game.file('brazzel.dat');
  check(table !== null && Buffer.from(table).includes('WEB'), 'the name is in the page\'s brazzel.dat');
  await game.key('x');
  const file = await offered(game) && await still(game, stood, 'last menu', kMenu) && await download(game, click, downloads);
  if (file) {
    sizes.mouse = fs.statSync(file).size;
    check(sizes.mouse < 200 * 1024, `the recording of the round is under 200 KB as downloaded (${sizes.mouse} bytes)`);
    await replayed(game, file, 'mouse', stood, 'last menu', kMenu);
  }
  await game.page.close();

  // ---- on a touch screen, asked in the middle of a round, without the browser's compression ----
  const phone = await browser.createBrowserContext();
  const touchDownloads = path.join(work, 'touch-downloads');
  fs.mkdirSync(touchDownloads);
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: touchDownloads, browserContextId: phone.id });
  const finger = await GamePage.open(phone, driver, { width: 390, height: 844, hasTouch: true, isMobile: true });
  finger.name = 'touch';
  await finger.page.evaluateOnNewDocument(watchStill);
  await finger.page.evaluateOnNewDocument(() => { delete window.CompressionStream; });
  await finger.goto(served.url, []);
  const tap = (selector) => finger.page.tap(selector);
  const bar = async (key) => {
    await finger.page.tap(`#keys [data-key="${key}"]`);
    await finger.frames(kFramesPerSecond / 2);
  };
  const touched = {};
  await still(finger, {}, 'first menu', kMenu);
  await finger.tap(60, 40);
  await finger.frames(6 * kFramesPerSecond);
  await tap('#panel summary');
  const later = finger.page.waitForNavigation({ timeout: 30000 });
  await tap('#record');
  const waits = await finger.page.$eval('#status', (e) => e.textContent);
  check(/starts when the game is back at its main menu/.test(waits), `asked in a round, the recording waits for the menu ("${waits}")`);
  await tap('#panel summary');
  await bar('Escape');
  await finger.frames(8 * kFramesPerSecond);
  await finger.tap(320, 200);
  await later;
  await still(finger, touched, 'menu', kMenu);
  await finger.tap(60, 40);
  await finger.frames(6 * kFramesPerSecond);
  await bar('F2');
  await finger.tap(300, 200);
  await finger.frames(kFramesPerSecond);
  await bar('Escape');
  await finger.frames(8 * kFramesPerSecond);
  await finger.tap(320, 200);
  const touchFile = await offered(finger) && await still(finger, touched, 'last menu', kMenu) &&
                    await download(finger, tap, touchDownloads);
  if (touchFile) {
    sizes.touch = fs.statSync(touchFile).size;
    await replayed(finger, touchFile, 'touch', touched, 'last menu', kMenu);
  }
  await phone.close();
} finally {
  await browser.close();
  await served.stop();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(`figures: the game's own work a frame in the recorded round ${figures.busyMs.toFixed(2)} ms; ` +
            `the recording as downloaded ${sizes.mouse} bytes (a round by mouse and keys, compressed by the ` +
            `browser), ${sizes.touch} bytes (a round by taps, stored as the program wrote it)`);
done();
