// The page on touch screens alone, in headless Chromium: a phone (390 x 844) plays the whole
// game by taps, the key bar and the device keyboard's text field, never a key event, and
// installs a figure and a landscape straight from the panel, the landscape's positions tapped
// in the picker, as brazzel-convert --install installs them on this machine; a tablet
// in both orientations shows the key bar beside a 4:3 picture and takes a few taps. The
// headless build plays the same steps (a tap on the picture that stands for a key as that key,
// a tap in a round as a click where the crosshair's corner then stands), and the pages must
// match, apart from the menu pointer that a touch screen does not show. Prints the frame rate
// while a finger moves the crosshair, and leaves screenshots of the key bar.
//
//   node touch_test.mjs --page BUILD_WEB --host HOST_BUILD --work DIR [--shots DIR]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { countedChecks, GamePage, kFramesPerSecond, launch, png, scriptOf, serve, testOptions } from './page_driver.mjs';

const { options, work, shotsOut } = testOptions();
const { check, done } = countedChecks();

// A figure for the upload: a PNG made here, as the player's photo would be.
const picture = path.join(work, 'katze.png');
fs.writeFileSync(picture, png(60, 80, (x, y) => (Math.hypot(x - 30, y - 40) < 25 ? [250, 200, 40, 255]
                                                                                   : [30, 90, 200, 255])));

// A figure and a landscape to install straight from the panel, and the five places tapped in
// the picker for the landscape's positions (a tap puts a figure's feet there).
const heldPicture = path.join(work, 'held.png');
fs.writeFileSync(heldPicture, png(40, 90, (x, y) => (y < 30 ? [200, 40, 40, 255] : x < 20 ? [20, 20, 20, 255]
                                                                                 : [240, 240, 240, 255])));
const strandPicture = path.join(work, 'strand.png');
fs.writeFileSync(strandPicture, png(320, 160, (x, y) => (y < 70 ? [90, 160, 250, 255]
                                                                 : [230 - (x % 40), 200, 120 - y / 4, 255])));
const kPickerTaps = [[100, 250], [200, 300], [300, 280], [420, 320], [560, 340]];

// ---- the steps: what the headless build plays, and what the finger does on the page ----
const actions = {};
let game = null;
let steps = 0;
// A step of both: `headless` lines for the headless build, `act` for the page.
const both = (headless, act) => {
  const name = `step${steps++}`;
  actions[name] = act;
  return { headless: [].concat(headless), page: name };
};
const only = (act) => both([], act);
// A tap where the game reads the mouse: in the menu a click there, in a round a click that puts
// the crosshair's middle there.
const tap = (x, y) => both(`click ${x} ${y}`, () => game.tap(x, y));
const aim = (x, y) => both(`click ${x - 15} ${y - 12}`, () => game.tap(x, y));
// A tap on the picture where the game waits for the key that goes on.
const tapFor = (key) => both(`key ${key}`, () => game.tap(320, 200));
// A key of the key bar, by the name the page gives it and the headless script's.
const bar = (name, key = name) => both(`key ${key}`, () => game.page.tap(`#keys [data-key="${name}"]`));
// Typed on the device's keyboard: text that comes into the field, no key events.
const typed = (text) => both(`type ${text.toUpperCase()}`, async () => {
  for (const c of text) {
    await game.page.keyboard.sendCharacter(c);
    await game.frames(1);
  }
});

// The menu pointer of the headless build, which the touch screen does not show: where the
// last click put it (the top-left corner at first).
const pointerAt = (x, y) => ({ x1: x, y1: y, x2: x + 18, y2: y + 14 });
// What the credits name the build made with: WebAssembly in the browser, SDL2 headless.
const madeWithLine = { x1: 150, y1: 70, x2: 639, y2: 97 };
const masks = { 'info': madeWithLine, 'farewell': madeWithLine };
const menu = (name, x, y) => {
  masks[name] = pointerAt(x, y);
  return [`shot ${name}`, only(async () => {
    check(await game.differsIn(name, masks[name]) > 0, `${name}: no menu pointer stands where no mouse is`);
  })];
};
const keyboardOpen = only(async () => {
  const open = await game.page.evaluate(() => document.activeElement && document.activeElement.id === 'typing');
  check(open, 'the device keyboard comes by itself where a text is typed');
});

const visit = [
  'wait 3', ...menu('menu', 4, 4),
  tap(60, 190), 'wait 1', 'shot info', tapFor('ENTER'), 'wait 1', ...menu('back-from-info', 60, 190),
  tap(60, 90), 'wait 1', 'shot help', bar('1'), 'wait 1', 'shot help-page', tapFor('ESC'), 'wait 1',
  'shot help-again', bar('Escape', 'ESC'), 'wait 1', ...menu('back-from-help', 60, 90),
  tap(60, 140), 'wait 1', 'shot options', bar('2'), 'wait 0.5', bar('2'), bar('2'), bar('2'), bar('1'),
  bar('Enter', 'ENTER'), 'wait 0.5', 'shot options-changed', bar('Escape', 'ESC'), 'wait 1',
  ...menu('back-from-options', 60, 140),
  only(() => uploadFigure()),
  tap(60, 140), 'wait 1', 'shot options2', bar('4'), 'wait 0.5', bar('1'), 'wait 0.5', keyboardOpen, typed('katze'),
  bar('Enter', 'ENTER'), 'wait 0.5', typed('mieze'), bar('Enter', 'ENTER'), 'wait 1', 'shot installed',
  bar('Escape', 'ESC'), 'wait 0.5', bar('Escape', 'ESC'), 'wait 1', ...menu('back-from-install', 60, 140),
  tap(60, 40), 'wait 6', bar('F2'), 'wait 0.5', only(() => shoot('touch-phone.png')), bar('F5'), 'wait 0.2',
  aim(300, 200), 'wait 35', 'shot hiscore', keyboardOpen, typed('tester'), bar('Enter', 'ENTER'), 'wait 1',
  'shot entered', tapFor('ENTER'), 'wait 1', ...menu('back-from-hiscore', 285, 188),
  tap(60, 240), 'wait 1', 'shot table', tapFor('ENTER'), 'wait 1', ...menu('back-from-table', 60, 240),
  'close',
];
const revisit = [
  'wait 3', ...menu('menu2', 4, 4), only(() => settingsKept()), tap(60, 240), 'wait 1', 'shot table2', tapFor('ENTER'), 'wait 1',
  ...menu('back-from-table2', 60, 240), tap(60, 290), 'wait 1', 'shot farewell', tapFor('ENTER'),
];
const again = ['wait 3', ...menu('menu3', 4, 4), 'close'];

// ---- the same steps in the headless build ----
const program = path.join(options.host, 'game', 'brazzel');
const referenceDir = path.join(work, 'reference');
fs.mkdirSync(referenceDir);
for (const name of fs.readdirSync(path.join(options.page, 'game')))
  if (name !== 'files.json') fs.copyFileSync(path.join(options.page, 'game', name), path.join(referenceDir, name));
const converted = spawnSync(path.join(options.host, 'game', 'brazzel-convert'),
                            ['--figure', picture, path.join(referenceDir, 'katze.bmp')], { encoding: 'utf8' });
check(converted.status === 0, `brazzel-convert makes the figure (${converted.stderr.trim()})`);
const referenceShots = path.join(work, 'reference-shots');
fs.mkdirSync(referenceShots);
function playHeadless(name, table) {
  const script = path.join(work, `${name}.txt`);
  fs.writeFileSync(script, scriptOf(table).join('\n') + '\n');
  const run = spawnSync(program, ['--headless', '--script', script, '--dir', referenceDir, '--shots', referenceShots],
                        { encoding: 'utf8' });
  check(run.status === 0, `the headless build plays the ${name} (status ${run.status} ${run.stderr.trim()})`);
}
playHeadless('visit', visit);
playHeadless('revisit', revisit);
const referenceFiles = {};
for (const name of ['brazzel.ini', 'brazzel.dat']) referenceFiles[name] = fs.readFileSync(path.join(referenceDir, name));
playHeadless('play again', again);
// The picker as brazzel-positions shows it on this machine after the same five clicks, on the
// pictures that brazzel-convert makes of the landscape.
const pickerDir = path.join(work, 'picker');
fs.mkdirSync(pickerDir);
fs.copyFileSync(path.join(referenceDir, 'schrift1.bmp'), path.join(pickerDir, 'schrift1.bmp'));
for (const [mode, file] of [['--landscape', 'strand.bmp'], ['--destroyed', 'strandx.bmp']]) {
  const made = spawnSync(path.join(options.host, 'game', 'brazzel-convert'), [mode, strandPicture, path.join(pickerDir, file)],
                         { encoding: 'utf8' });
  check(made.status === 0, `brazzel-convert makes ${file} (${made.stderr.trim()})`);
}
// The picker after clicks at these points of the page and the keys after them, as
// brazzel-positions shows it here, as a reference picture (base64); and the ten numbers that it
// writes.
function pickerReference(points, keys) {
  const script = path.join(work, 'pick.txt');
  fs.writeFileSync(script, ['wait 0.5', ...points.flatMap(([x, y]) => [`click ${x} ${y}`, 'wait 0.1']),
                            ...keys.flatMap((key) => [`key ${key}`, 'wait 0.1']), 'shot picker', 'key ENTER']
    .join('\n') + '\n');
  const run = spawnSync(path.join(options.host, 'game', 'brazzel-positions'),
                        ['--headless', '--script', script, '--shots', pickerDir,
                         path.join(pickerDir, 'strand.bmp'), path.join(pickerDir, 'strandx.bmp')], { encoding: 'utf8' });
  check(run.status === 0, `brazzel-positions takes the five clicks (${run.stderr.trim()})`);
  return { picture: fs.readFileSync(path.join(pickerDir, 'picker.png')).toString('base64'),
           positions: fs.readFileSync(path.join(pickerDir, 'strand.pos'), 'utf8').trim() };
}

const references = {};
for (const file of fs.readdirSync(referenceShots))
  references[file.replace(/\.png$/, '')] = fs.readFileSync(path.join(referenceShots, file)).toString('base64');
const shotsOf = (table) => scriptOf(table).filter((l) => l.startsWith('shot ')).map((l) => l.slice(5));

// ---- what the page does besides ----
async function uploadFigure() {
  const page = game.page;
  await page.tap('#panel summary');
  await (await page.$('#picture')).uploadFile(picture);
  // The name comes from the picture's; the kind stays the figure.
  const name = await page.$eval('#name', (e) => e.value);
  check(name === 'KATZE', `the upload's name is the picture's (${name})`);
  await page.tap('#convert');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', { timeout: 10000 });
  const said = await page.$eval('#status', (e) => e.textContent);
  check(/KATZE\.BMP is in the game directory/.test(said), `the upload by taps is converted ("${said}")`);
  await page.tap('#panel summary');
}

// The game directory of the page, every file by its name in small letters.
async function pageDirectory(g) {
  const files = await g.page.evaluate(() => {
    const dir = Module.brazzelBackend.directory();
    return Module.FS.readdir(dir).filter((n) => n !== '.' && n !== '..')
      .map((n) => [n.toLowerCase(), Array.from(Module.FS.readFile(dir + '/' + n))]);
  });
  return new Map(files.map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

function hostDirectory(dir) {
  return new Map(fs.readdirSync(dir).map((n) => [n.toLowerCase(), fs.readFileSync(path.join(dir, n))]));
}

// The names of the files that differ between two directories, or are in one only.
function differing(a, b) {
  const names = new Set([...a.keys(), ...b.keys()]);
  return [...names].filter((n) => !a.has(n) || !b.has(n) || !a.get(n).equals(b.get(n))).sort();
}

// A picture of the panel installed at once: what the panel says when it is done.
async function installFromPanel(g, picture, kind, during = async () => {}, name = null) {
  const page = g.page;
  await page.tap('#panel summary');
  await (await page.$('#picture')).uploadFile(picture);
  await page.select('#kind', kind);
  // The same picture chosen again is no change of the field's: the name is set each time.
  const stem = path.basename(picture, '.png').toUpperCase();
  await page.$eval('#name', (e, name) => { e.value = name; }, name || stem);
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.tap('#install');
  await during();
  await page.waitForFunction(() => /^(Installed|[a-z])/.test(document.getElementById('status').textContent),
                             { timeout: 20000 });
  const said = await page.$eval('#status', (e) => e.textContent);
  if (await page.$eval('#panel', (e) => e.open)) await page.tap('#panel summary');
  return said;
}

// How much of the playfield the canvas shows as the reference picture shows it.
function playfieldShare(g, name) {
  return g.page.evaluate((name) => {
    const want = window.brazzelReference[name].data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
    let same = 0, all = 0;
    for (let y = 56; y <= 345; y++) {
      for (let x = 5; x <= 634; x++) {
        const i = (y * 640 + x) * 4;
        all++;
        if (want[i] === have[i] && want[i + 1] === have[i + 1] && want[i + 2] === have[i + 2]) same++;
      }
    }
    return same / all;
  }, name);
}

// Straight from the panel, by taps: the figure installed at once, and the landscape once its
// five positions are tapped in the picker; each leaves the game directory as brazzel-convert
// --install leaves the same directory on this machine. The demo's landscapes are taken out
// first through OPTIONEN, 5, so that the round that follows plays on the new one.
async function installStraightFromTheUpload(g) {
  const bar = async (name, seconds = 0.5) => {
    await g.page.tap(`#keys [data-key="${name}"]`);
    await g.frames(Math.round(seconds * kFramesPerSecond));
  };
  await g.tap(60, 140);
  await g.frames(kFramesPerSecond);
  // Not while a screen of the game's own may hold the catalogue open.
  const unchanged = await pageDirectory(g);
  let said = await installFromPanel(g, heldPicture, '0');
  check(said === 'the game installs from its main menu: go back there, then install again',
        `OPTIONEN stands: the panel installs nothing ("${said}")`);
  let differ = differing(await pageDirectory(g), unchanged);
  check(differ.length === 0, `nor changes a file (${differ})`);
  for (let i = 0; i < 3; i++) {
    await bar('5');
    await bar('2');
    await bar('Enter', 3);
  }
  await bar('Escape', 1);
  await g.shows('menu3');

  const host = path.join(work, 'installed-host');
  fs.mkdirSync(host);
  for (const [name, bytes] of await pageDirectory(g)) fs.writeFileSync(path.join(host, name), bytes);
  const convert = (args) => spawnSync(path.join(options.host, 'game', 'brazzel-convert'), args, { encoding: 'utf8' });

  // What the installation screen refuses, the panel refuses in the same words.
  said = await installFromPanel(g, heldPicture, '0', async () => {}, 'VISIERE');
  check(said.includes('(the game says "DATEI VISIERE.BMP IST TEIL VON BRAZZEL !"); nothing was written'),
        `the panel refuses a delivered file's name as the installation screen does ("${said}")`);
  differ = differing(await pageDirectory(g), hostDirectory(host));
  check(differ.length === 0, `nor changes a file (${differ})`);

  said = await installFromPanel(g, heldPicture, '0');
  check(said === 'Installed HELD: held.bmp as figur8.bmp.', `the figure is installed straight from its upload ("${said}")`);
  let made = convert(['--figure', heldPicture, 'held.bmp', '--install', host, '--name', 'HELD']);
  check(made.status === 0, `brazzel-convert --install installs the same figure (${made.stderr.trim()})`);
  differ = differing(await pageDirectory(g), hostDirectory(host));
  check(differ.length === 0, `the page's game directory is byte for byte what brazzel-convert --install makes (${differ})`);

  // Where each tap lands: the page pixel under the finger, as the page maps it.
  const rect = await g.page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const landed = [];
  for (const [x, y] of kPickerTaps) {
    const [cx, cy] = await g.at(x, y);
    landed.push([Math.floor(((cx - rect.left) * 640) / rect.width), Math.floor(((cy - rect.top) * 350) / rect.height)]);
  }
  check(landed.every(([x, y], i) => Math.abs(x - kPickerTaps[i][0]) <= 2 && Math.abs(y - kPickerTaps[i][1]) <= 2),
        `each tap lands where the finger is (${JSON.stringify(landed)})`);
  // The last one is moved a pixel left and up with the key bar's arrows.
  const reference = pickerReference(landed, ['LEFT', 'UP']);
  await g.page.evaluate((base64) => window.brazzelLoadReference('picker', base64), reference.picture);

  // ESC in the picker installs nothing.
  const before = await pageDirectory(g);
  said = await installFromPanel(g, strandPicture, '1', async () => {
    await g.frames(kFramesPerSecond / 2);
    await bar('Escape');
  });
  check(said === 'no positions chosen; nothing was installed', `ESC in the picker installs nothing ("${said}")`);
  differ = differing(await pageDirectory(g), before);
  check(differ.length === 0, `nor does it leave a file behind (${differ})`);
  await g.shows('menu3');

  said = await installFromPanel(g, strandPicture, '1', async () => {
    await g.frames(kFramesPerSecond / 2);
    for (const [x, y] of kPickerTaps) {
      await g.tap(x, y);
      await g.frames(6);
    }
    await bar('ArrowLeft', 0.1);
    await bar('ArrowUp', 0.1);
    await g.shows('picker');
    await shoot('touch-picker.png');
    await bar('Enter');
  });
  check(said === 'Installed STRAND: strand.bmp as land1a.bmp, strandx.bmp as land1b.bmp.',
        `the landscape is installed with the positions tapped in the picker ("${said}")`);
  made = convert(['--landscape', strandPicture, 'strand.bmp', '--install', host, '--name', 'STRAND',
                  '--positions', reference.positions]);
  check(made.status === 0, `brazzel-convert --install installs the same landscape (${made.stderr.trim()})`);
  differ = differing(await pageDirectory(g), hostDirectory(host));
  check(differ.length === 0, `the page's game directory is byte for byte what brazzel-convert --install makes (${differ})`);
  await g.shows('menu3');

  // A round on it, as the headless build plays one there.
  const roundDir = path.join(work, 'round-strand');
  fs.cpSync(host, roundDir, { recursive: true });
  const roundScript = path.join(work, 'round-strand.txt');
  fs.writeFileSync(roundScript, 'wait 3\nclick 60 40\nwait 6\nshot round-strand\n');
  spawnSync(program, ['--headless', '--script', roundScript, '--dir', roundDir, '--shots', roundDir]);
  await g.page.evaluate((base64) => window.brazzelLoadReference('round-strand', base64),
                        fs.readFileSync(path.join(roundDir, 'round-strand.png')).toString('base64'));
  await g.tap(60, 40);
  await g.frames(6 * kFramesPerSecond);
  const share = await playfieldShare(g, 'round-strand');
  check(share > 0.95, `the round plays on the new landscape (${(100 * share).toFixed(1)} % of the playfield as in the headless round)`);
  await shoot('touch-round-strand.png');
  await bar('Escape', 4);
  await g.shows('menu3');
}

async function settingsKept() {
  check(Buffer.from(await game.file('brazzel.ini') || []).equals(referenceFiles['brazzel.ini']),
        'after the reload brazzel.ini holds the game time and the figure as the headless build writes it');
}

async function shoot(file) {
  await game.page.screenshot({ path: path.join(shotsOut, file) });
}

// The key bar beside or under the picture, never over it; the picture at 4:3 and as large as
// the stage that is left.
async function checkLayout(page, what) {
  const r = await page.evaluate(() => {
    const box = (id) => {
      const b = document.getElementById(id).getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height };
    };
    return { screen: box('screen'), keys: box('keys'), stage: box('stage'),
             view: { width: window.innerWidth, height: window.innerHeight } };
  });
  const s = r.screen, k = r.keys;
  const apart = s.bottom <= k.top + 0.5 || s.right <= k.left + 0.5 || k.bottom <= s.top + 0.5 || k.right <= s.left + 0.5;
  check(k.width > 0 && k.height > 0 && apart, `${what}: the key bar shows and covers no part of the picture`);
  check(Math.abs(s.width / s.height - 4 / 3) < 0.01 && (s.width >= r.stage.width - 1 || s.height >= r.stage.height - 1),
        `${what}: the picture is 4:3 and fills the room left (${Math.round(s.width)} x ${Math.round(s.height)} ` +
        `in ${r.view.width} x ${r.view.height})`);
  check(s.left >= 0 && s.top >= 0 && s.right <= r.view.width + 0.5 && s.bottom <= r.view.height + 0.5,
        `${what}: the picture lies wholly in the window`);
}

// Through OPTIONEN by taps: the sound off, so that the shots of a finger held down do not
// wait for their sounds, and a round's passes come at the display's pace.
async function soundOff(g) {
  const key = async (name) => {
    await g.page.tap(`#keys [data-key="${name}"]`);
    await g.frames(kFramesPerSecond / 2);
  };
  await g.tap(60, 140);
  await g.frames(kFramesPerSecond);
  for (const name of ['3', '2', 'Enter', 'Escape']) await key(name);
  await g.frames(kFramesPerSecond);
}

// Frames shown a second while a finger moves the crosshair in circles, a move every 4 ms, in a
// round with the sound off (a finger on the picture is the button held: it fires all along).
async function framesWhileAFingerMoves(g) {
  await soundOff(g);
  await g.tap(60, 40);
  await g.frames(6 * kFramesPerSecond);
  const [x0, y0] = await g.at(320 + 150, 190);
  const session = await g.page.createCDPSession();
  const touch = (type, x, y) => session.send('Input.dispatchTouchEvent',
                                             { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  await touch('touchStart', x0, y0);
  const [left, top] = await g.at(0, 0);
  const [right, bottom] = await g.at(639, 349);
  const point = (x, y) => [left + ((right - left) * x) / 639, top + ((bottom - top) * y) / 349];
  const before = await g.stats();
  const until = Date.now() + 2000;
  // Each move goes out 4 ms after the one before, whether or not the page has taken it yet.
  const sent = [];
  for (let step = 0; Date.now() < until; step++) {
    sent.push(touch('touchMove', ...point(320 + 150 * Math.cos(step / 15), 190 + 80 * Math.sin(step / 15))));
    await new Promise((resolve) => setTimeout(resolve, 4));
  }
  const after = await g.stats();
  await Promise.all(sent);
  await touch('touchEnd');
  const seconds = (after.time - before.time) / 1000;
  return { shown: (after.presents - before.presents) / seconds, waited: (after.frames - before.frames) / seconds };
}

// ---- the page ----
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true };
const tablets = [{ width: 1024, height: 768, hasTouch: true, isMobile: true },
                 { width: 768, height: 1024, hasTouch: true, isMobile: true }];
const served = await serve(options.page);
const url = served.url;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brazzel-touch-'));
const browser = await launch(profile, options.chromium);
const driver = { references, check, shots: shotsOut, masks };
const rates = {};
try {
  // Key events would be the test's mistake: the page counts them.
  const noKeys = () => window.addEventListener('keydown', () => { window.brazzelKeyEvents = (window.brazzelKeyEvents || 0) + 1; }, true);
  game = await GamePage.open(browser, driver, phone);
  await game.page.evaluateOnNewDocument(noKeys);
  await game.goto(url, shotsOf(visit));
  await checkLayout(game.page, 'phone');
  await game.play(visit, actions);
  check(Buffer.from(await game.file('brazzel.dat') || []).equals(referenceFiles['brazzel.dat']),
        'the name typed on the device keyboard is in brazzel.dat as the headless build writes it');
  await game.page.evaluate(() => Module.brazzelBackend.stored());

  // A reload keeps everything; ENDE, and a tap plays again.
  await game.goto(null, shotsOf(revisit));
  await game.play(revisit, actions);
  const ended = await game.page.waitForSelector('#ended.shown', { visible: true, timeout: 10000 }).catch(() => null);
  check(ended !== null, 'after ENDE the page offers to play again');
  if (ended) {
    const reloaded = game.page.waitForNavigation();
    await game.page.tap('#again');
    await reloaded;
    await game.loadReferences(shotsOf(again));
    await game.play(again, actions);
    await installStraightFromTheUpload(game);
  }
  rates.phone = await framesWhileAFingerMoves(game);
  const keyEvents = await game.page.evaluate(() => window.brazzelKeyEvents || 0);
  check(keyEvents === 0, `the phone's tour sent no key event (${keyEvents})`);
  await game.page.close();

  // The tablets: the layout, a few taps, a round's frame rate.
  for (const viewport of tablets) {
    const name = viewport.width > viewport.height ? 'tablet-landscape' : 'tablet-portrait';
    const context = await browser.createBrowserContext();
    const tablet = await GamePage.open(context, driver, viewport);
    await tablet.goto(url, ['menu', 'info', 'back-from-info']);
    await tablet.shows('menu');
    await checkLayout(tablet.page, name);
    await tablet.page.screenshot({ path: path.join(shotsOut, `touch-${name}.png`) });
    await tablet.tap(60, 190);
    await tablet.shows('info');
    await tablet.tap(320, 200);
    await tablet.shows('back-from-info');
    rates[name] = await framesWhileAFingerMoves(tablet);
    await context.close();
  }
} finally {
  await browser.close();
  await served.stop();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log('figures: frames per second shown while a finger moves the crosshair (frame waits): ' +
            Object.entries(rates).map(([name, r]) => `${name} ${r.shown.toFixed(1)} (${r.waited.toFixed(1)})`).join(', '));
console.log(`screenshots in ${shotsOut}`);
done();
