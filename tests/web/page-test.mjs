// The web page's browser test: serves BUILD/web on the loopback address, drives the page in
// Debian's chromium through playwright-core, presses keys (the keyboard and the page's own
// buttons) and checks that the canvas shows exactly the LCD that a headless run of the same
// key script captures (BUILD/quernfold-sim). Also: the user's own card image through the file
// picker (and the files it refuses), the changed card saved back as a file, the EEPROM and the
// flash kept in the browser's storage across a reload and started afresh by the reset button,
// host files dropped onto the page added to the card with the card tool's warnings, a card
// without a FAT volume explained as the simulator explains it, the progress of opening
// and saving a large card, the keys going to the console and not to a control used before, and
// no request leaving the page's own files. Then the page on the screens of phones (portrait and
// landscape) and desktops, through the browser's device emulation: the LCD, the seven buttons
// and the card controls on screen without scrolling, and a tap on every button reaching the
// program. Prints the page's size, the time to the first menu frame and the frame rate.
//
// usage: node page-test.mjs BUILD_DIR      (chromium on PATH, or QUERNFOLD_CHROMIUM)
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium, devices } from 'playwright-core';

const build = path.resolve(process.argv[2] || 'build');
const web = path.join(build, 'web');
const work = path.join(build, 'web-test');
const TIME = '1767225600';
const W = 220, H = 176;

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

// ---- The headless runs: the oracle -----------------------------------------------------------

const HEADLESS_KEY = { ArrowLeft: 'LEFT', ArrowUp: 'UP', ArrowRight: 'RIGHT', ArrowDown: 'DOWN',
  z: 'A', Enter: 'A', x: 'B', Backspace: 'B', c: 'C', A: 'A', B: 'B', C: 'C',
  LEFT: 'LEFT', UP: 'UP', RIGHT: 'RIGHT', DOWN: 'DOWN' };
const KEY_GAP = 4;  // frames between two key presses of a step

// A step: keys to press (keyboard names, or on:NAME for the page's button), then wait frames,
// then the LCD is compared.
function scriptOf(steps, prefix) {
  const lines = [];
  steps.forEach((step, i) => {
    for (const key of step.keys || []) {
      lines.push(`press ${HEADLESS_KEY[key.replace(/^on:/, '')]}`, `wait ${KEY_GAP}`);
    }
    lines.push(`wait ${step.wait}`, `lcd ${path.join(work, `${prefix}-${i}.lcd`)}`,
      `png ${path.join(work, `${prefix}-${i}-expected.png`)}`);
  });
  return lines.join('\n') + '\n';
}

function copy(from, to) {
  fs.copyFileSync(from, to);
  return to;
}

// Runs the steps headless on copies of the files; returns the LCDs and the files afterwards.
function headless(prefix, steps, card, eeprom) {
  const files = {
    card: copy(card, path.join(work, `${prefix}-card.img`)),
    eeprom: copy(eeprom, path.join(work, `${prefix}-eeprom.bin`)),
    flash: copy(path.join(build, 'samplecard', 'flash.bin'), path.join(work, `${prefix}-flash.bin`)),
  };
  const script = path.join(work, `${prefix}.script`);
  fs.writeFileSync(script, scriptOf(steps, prefix));
  execFileSync(path.join(build, 'quernfold-sim'), ['--headless', '--time', TIME, '--card', files.card,
    '--eeprom', files.eeprom, '--flash', files.flash, '--script', script], { stdio: 'inherit' });
  return { lcds: steps.map((_, i) => fs.readFileSync(path.join(work, `${prefix}-${i}.lcd`))), files };
}

// ---- The page's server -------------------------------------------------------------------------

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', web, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/port (\d+)/);
      if (m) resolve({ server, origin: `http://127.0.0.1:${m[1]}` });
    });
    server.stderr.on('data', () => {});
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${out}`)));
  });
}

function chromiumPath() {
  if (process.env.QUERNFOLD_CHROMIUM) return process.env.QUERNFOLD_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (tools/dev/setup.sh installs it; QUERNFOLD_CHROMIUM names another)');
}

// ---- In the page -----------------------------------------------------------------------------

// How many pixels of the canvas differ from an RGB565 LCD (the canvas read back as RGB565).
async function installCompare(page) {
  await page.evaluate(() => {
    window.__differs = (expected) => {
      const lcd = new Uint16Array(Uint8Array.from(atob(expected), (c) => c.charCodeAt(0)).buffer);
      const rgba = document.getElementById('lcd').getContext('2d').getImageData(0, 0, 220, 176).data;
      let n = 0;
      for (let i = 0; i < lcd.length; ++i) {
        const c = ((rgba[4 * i] >> 3) << 11) | ((rgba[4 * i + 1] >> 2) << 5) | (rgba[4 * i + 2] >> 3);
        if (c !== lcd[i]) ++n;
      }
      return n;
    };
  });
}

async function framesNow(page) {
  return page.evaluate(() => window.quernfold.frames);
}

async function waitFrames(page, n) {
  const from = await framesNow(page);
  await page.waitForFunction((f) => window.quernfold.frames >= f, from + n, { polling: 'raf' });
}

async function press(page, key) {
  if (key.startsWith('on:')) {
    const label = { A: 4, B: 5, C: 6, LEFT: 0, UP: 1, RIGHT: 2, DOWN: 3 }[key.slice(3)];
    await page.click(`[data-button="${label}"]`);
  } else {
    await page.keyboard.press(key);
  }
}

// Waits until the canvas shows the LCD; false (and pictures of both in web-test/) if it
// does not within the time.
async function shows(page, lcd, name, timeout = 10000) {
  const expected = lcd.toString('base64');
  try {
    await page.waitForFunction((e) => window.__differs(e) === 0, expected, { polling: 'raf', timeout });
    return true;
  } catch (e) {
    const n = await page.evaluate((x) => window.__differs(x), expected);
    await page.locator('#lcd').screenshot({ path: path.join(work, `${name}-seen.png`) });
    console.log(`     ${name}: ${n} pixels differ (seen: ${path.join(work, `${name}-seen.png`)})`);
    return false;
  }
}

// Settings, "Jump to loader", yes (after KEYS that lead to the main menu, its first item
// highlighted): the program starts the loader in flash, which ends the run (the simulator's
// exit code 3, with the loader's address) with a word on the page.
async function jumpToLoader(page, keys) {
  for (const key of [...keys, 'ArrowRight', 'ArrowRight', 'z', 'ArrowDown', 'ArrowDown', 'z']) {
    await press(page, key);
    await waitFrames(page, KEY_GAP);
  }
  await press(page, 'z');
  const ended = await page.waitForFunction(() => window.quernfold.ended, null, { timeout: 10000 })
    .then((h) => h.jsonValue()).catch(() => null);
  return { ended, said: /loader/.test(await page.textContent('#status')) };
}

async function play(page, steps, lcds, prefix) {
  for (const [i, step] of steps.entries()) {
    for (const key of step.keys || []) {
      await press(page, key);
      await waitFrames(page, KEY_GAP);
    }
    // At least as many frames as the headless run waited, so that the program is as far on
    // before the next keys as it was there, however slowly the page runs.
    await waitFrames(page, step.wait || 2);
    check(await shows(page, lcds[i], `${prefix}-${i}`), `${prefix}: ${step.what}`);
  }
}

// ---- The test ----------------------------------------------------------------------------------

const sample = path.join(build, 'samplecard');
const tour = [
  { wait: 60, what: 'the main menu after start-up' },
  { keys: ['ArrowDown'], wait: 6, what: 'DOWN highlights Help' },
  { keys: ['on:A'], wait: 6, what: 'the page\'s A button opens Help' },
  { keys: ['x'], wait: 6, what: 'X (B) goes back to the menu' },
  { keys: ['ArrowRight', 'ArrowUp'], wait: 6, what: 'RIGHT and UP highlight EEPROM' },
  { keys: ['Enter'], wait: 8, what: 'Enter (A) opens the EEPROM screen' },
  { keys: ['ArrowDown', 'z'], wait: 60, what: 'Backup EEPROM writes the backup to the card' },
  { keys: ['on:A', 'ArrowDown', 'ArrowDown', 'z'], wait: 6, what: 'Format EEPROM asks first' },
  { keys: ['z'], wait: 80, what: 'A formats the EEPROM, its progress shown, and confirms' },
  { keys: ['on:A', 'Backspace'], wait: 8, what: 'A closes the message, Backspace (B) leaves to the menu' },
  { keys: ['ArrowLeft', 'z'], wait: 20, what: 'LEFT and A open the browser on the card' },
  { keys: ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'z'], wait: 20, what: 'A opens the Loaders folder' },
  { keys: ['z'], wait: 8, what: 'A on Loader v2.der shows the loader' },
  { keys: ['on:A'], wait: 20, what: 'A installs it into flash and says so' },
];
const expected = headless('tour', tour, path.join(sample, 'card.img'), path.join(sample, 'eeprom.bin'));

// The user's own card: a small FAT16 card with a folder and a file on it.
const own = path.join(work, 'own');
fs.mkdirSync(path.join(own, 'content', 'Letters'), { recursive: true });
fs.writeFileSync(path.join(own, 'content', 'Letters', 'note.txt'), 'A card of my own.\n');
fs.writeFileSync(path.join(own, 'content', 'readme.txt'), 'Hello from the web.\n');
const ownCard = path.join(own, 'my-card.img');
execFileSync(path.join(build, 'quernfold-card'), ['create', ownCard, '16', '--fat', '16'], { stdio: 'ignore' });
execFileSync(path.join(build, 'quernfold-card'), ['import', ownCard, path.join(own, 'content')], { stdio: 'ignore' });
const ownSteps = [
  { wait: 60, what: 'the main menu on the user\'s card' },
  { keys: ['z'], wait: 20, what: 'A opens the browser on the user\'s card' },
];
const ownExpected = headless('own', ownSteps, ownCard, path.join(sample, 'eeprom.bin'));

const { server, origin } = await serve();
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
  const outside = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin + '/')) return route.continue();
    outside.push(url);
    return route.abort();
  });
  // Every message of the status line, in order.
  await context.addInitScript(() => {
    window.__said = [];
    document.addEventListener('DOMContentLoaded', () => {
      const status = document.getElementById('status');
      new MutationObserver(() => window.__said.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.accept());

  // The tour, timed from the navigation to the first menu frame.
  const navigated = Date.now();
  await page.goto(`${origin}/?time=${TIME}`);
  await installCompare(page);
  const firstMenu = await shows(page, expected.lcds[0], 'tour-first', 20000);
  const firstMenuMs = Date.now() - navigated;
  const start = await page.evaluate(() => ({ firstFrameMs: window.quernfold.firstFrameMs, frames: window.quernfold.frames }));
  await play(page, tour, expected.lcds, 'tour');

  // Frames per second at rest, and the program's share of each frame.
  const before = await page.evaluate(() => ({ f: window.quernfold.frames, b: window.quernfold.busyMs, t: performance.now() }));
  await page.waitForTimeout(2000);
  const after = await page.evaluate(() => ({ f: window.quernfold.frames, b: window.quernfold.busyMs, t: performance.now() }));
  const fps = ((after.f - before.f) * 1000) / (after.t - before.t);
  const busy = (after.b - before.b) / (after.f - before.f);

  // The speaker goes to Web Audio once a key was pressed (the browser's rule for sound).
  const sound = await page.evaluate(() => ({ n: window.quernfold.soundSamples, label: document.getElementById('sound').textContent }));
  check(sound.n > 11025 && sound.label === 'Sound: on', `the speaker plays through Web Audio (${sound.n} samples)`);

  // The EEPROM the program formatted is in the browser's storage, as the headless run left it.
  await page.waitForTimeout(1200);
  const storedEeprom = await page.evaluate(() => localStorage.getItem('quernfold.eeprom'));
  check(storedEeprom === fs.readFileSync(expected.files.eeprom).toString('base64'),
    'the formatted EEPROM is kept in the browser\'s storage');

  // So is the flash with the installed loader: as the headless run left it, the loader file's
  // bytes at 0x39000 (and no longer the sample's flash).
  const sampleFlash = fs.readFileSync(path.join(sample, 'flash.bin'));
  const loaderFile = fs.readFileSync(path.join(sample, 'files', 'Loaders', 'Loader v2.der'));
  const storedFlash = await page.evaluate(() => localStorage.getItem('quernfold.flash'));
  const flashBytes = Buffer.from(storedFlash || '', 'base64');
  check(storedFlash === fs.readFileSync(expected.files.flash).toString('base64') &&
    flashBytes.subarray(0x39000, 0x39000 + loaderFile.length).equals(loaderFile) && !flashBytes.equals(sampleFlash),
    'the flash with the installed loader is kept in the browser\'s storage');

  // The card saved as a file holds the backup the program wrote, as the headless run's card
  // does (the file times may differ by the frames a browser takes between keys); fsck.fat
  // finds it clean.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-card')]);
  const savedCard = path.join(work, 'saved-card.img');
  await download.saveAs(savedCard);
  const backupOf = (card) => {
    const to = path.join(work, `${path.basename(card)}.rom`);
    execFileSync('mcopy', ['-n', '-o', '-i', card, '::/Quernfold/EEPROM/EEPROM_00.rom', to]);
    return fs.readFileSync(to);
  };
  const backup = backupOf(savedCard);
  check(backup.length === 4032 && backup.equals(fs.readFileSync(path.join(sample, 'eeprom.bin')).subarray(0, 4032)) &&
    backup.equals(backupOf(expected.files.card)), 'the saved card holds the EEPROM backup, as the headless run\'s card');
  let fsck = '';
  try {
    execFileSync('fsck.fat', ['-n', savedCard], { stdio: 'pipe' });
  } catch (e) {
    fsck = String(e.stdout);
  }
  check(fsck === '', `fsck.fat finds the saved card clean ${fsck}`);

  // A reload keeps the EEPROM: the device starts on it (the menu comes, and the storage holds it).
  await page.reload();
  await installCompare(page);
  check(await shows(page, expected.lcds[0], 'reload-menu', 20000), 'after a reload the menu comes again');
  const eepromAfterReload = await page.evaluate(() => localStorage.getItem('quernfold.eeprom'));
  check(eepromAfterReload === storedEeprom, 'the EEPROM survives the reload');
  const flashAfterReload = await page.evaluate(() => localStorage.getItem('quernfold.flash'));
  check(flashAfterReload === storedFlash, 'the flash survives the reload');
  // The program runs on it: "Jump to loader" starts the installed loader, not the sample's.
  const installed = await jumpToLoader(page, []);
  check(installed.ended && installed.ended.code === 3 && /0x00039000/.test(installed.ended.why) && installed.said,
    `after the reload the program jumps to the installed loader (${JSON.stringify(installed.ended)})`);

  // The reset button starts EEPROM and flash afresh from the sample's.
  await page.click('#reset-state');
  await installCompare(page);
  check(await shows(page, expected.lcds[0], 'reset-menu', 20000), 'after the reset the menu comes again');
  await page.waitForTimeout(1200);
  const eepromAfterReset = await page.evaluate(() => localStorage.getItem('quernfold.eeprom'));
  check(eepromAfterReset === fs.readFileSync(path.join(sample, 'eeprom.bin')).toString('base64'),
    'the reset EEPROM is the sample\'s again');
  const flashAfterReset = await page.evaluate(() => localStorage.getItem('quernfold.flash'));
  check(flashAfterReset === sampleFlash.toString('base64'), 'the reset flash is the sample\'s again');

  // The user's own card through the file picker.
  // The program on the sample card shows the same main menu: wait for the new run first.
  const startedBefore = await page.evaluate(() => window.quernfold.startedAt);
  await page.setInputFiles('#open-card', ownCard);
  await page.waitForFunction((b) => window.quernfold.startedAt !== b && window.quernfold.frames > 0,
    startedBefore, { polling: 'raf', timeout: 20000 });
  await installCompare(page);
  check(await shows(page, ownExpected.lcds[0], 'own-first', 20000), 'the user\'s card starts the program');
  await play(page, ownSteps, ownExpected.lcds, 'own');

  // B back to the menu, then "Jump to loader": since the reset, the sample flash's loader
  // (at 0x38000) again; Restart runs the program again.
  const { ended, said } = await jumpToLoader(page, ['x']);
  check(ended && ended.code === 3 && /0x00038000/.test(ended.why) && said,
    `jumping to the loader ends the run and says so, the sample's loader again (${JSON.stringify(ended)})`);
  await page.click('#restart');
  await installCompare(page);
  check(await shows(page, ownExpected.lcds[0], 'restart-menu', 20000), 'Restart runs the program again');

  // Files the picker refuses: the page says why, and the program goes on running on the card
  // it has (not started again, still showing its menu). The large one is whole sectors, one
  // more than 1 GB, and sparse: a size, no data.
  const refused = [
    { name: 'empty.img', size: 0, says: 'empty.img is no card image: it is empty.' },
    { name: 'short.img', size: 1000,
      says: 'short.img is no card image: its size is not a whole number of 512-byte sectors.' },
    { name: 'huge.img', size: 2 ** 30 + 512,
      says: 'huge.img is larger than the page can hold (1024 MB); the desktop simulator runs it.' },
  ];
  for (const card of refused) {
    const file = path.join(work, card.name);
    fs.writeFileSync(file, '');
    fs.truncateSync(file, card.size);
    const running = await page.evaluate(() => window.quernfold.startedAt);
    await page.setInputFiles('#open-card', file);
    const message = await page.waitForFunction((t) => document.getElementById('status').textContent === t,
      card.says, { timeout: 5000 }).then(() => card.says).catch(() => page.textContent('#status'));
    await waitFrames(page, KEY_GAP);
    const after = await page.evaluate(() => ({ startedAt: window.quernfold.startedAt, ended: window.quernfold.ended }));
    check(message === card.says && after.startedAt === running && !after.ended &&
      await shows(page, ownExpected.lcds[0], `refused-${card.name}`, 2000),
    `a card of ${card.size} bytes is refused and the program runs on (${message})`);
  }

  // Host files dropped onto the page go into the card's root by the card tool's rules, its
  // warnings on the page; the program runs again on the card, which holds them.
  const dropped = await page.evaluate(() => {
    const files = new DataTransfer();
    files.items.add(new File(['Dropped on the page.\n'], 'letter.txt', { lastModified: Date.UTC(2025, 5, 1) }));
    files.items.add(new File(['x'], 'a:b.txt'));
    return document.getElementById('lcd').dispatchEvent(new DragEvent('drop',
      { dataTransfer: files, bubbles: true, cancelable: true }));
  });
  const dropSays = 'Added 1 file to the card\'s root. warning: a:b.txt skipped: a FAT name cannot hold this name';
  const dropSaid = await page.waitForFunction((t) => document.getElementById('status').textContent === t,
    dropSays, { timeout: 20000 }).then(() => dropSays).catch(() => page.textContent('#status'));
  const [dropDownload] = await Promise.all([page.waitForEvent('download'), page.click('#save-card')]);
  const droppedCard = path.join(work, 'dropped-card.img');
  await dropDownload.saveAs(droppedCard);
  const letter = path.join(work, 'letter.txt');
  let onCard = '';
  try {
    execFileSync('mcopy', ['-n', '-o', '-i', droppedCard, '::/letter.txt', letter]);
    onCard = fs.readFileSync(letter, 'utf8');
  } catch (e) {
    onCard = String(e);
  }
  let droppedFsck = '';
  try {
    execFileSync('fsck.fat', ['-n', droppedCard], { stdio: 'pipe' });
  } catch (e) {
    droppedFsck = String(e.stdout);
  }
  check(!dropped && dropSaid === dropSays && onCard === 'Dropped on the page.\n' && droppedFsck === '',
    `files dropped onto the page go onto the card, its warnings shown (${dropSaid}; ${JSON.stringify(onCard)})`);

  // A card image without a FAT volume runs as the device would, and the page says so in the
  // simulator's own sentence (naming the card as the user knows it).
  const junk = path.join(work, 'junk.img');
  const junkBytes = Buffer.alloc(512 * 2048);
  for (let i = 0; i < junkBytes.length; ++i) junkBytes[i] = (i * 7919 + (i >> 9) * 31) & 0xff;
  fs.writeFileSync(junk, junkBytes);
  const simSays = spawnSync(path.join(build, 'quernfold-sim'), ['--headless', '--card', junk, '--eeprom',
    path.join(work, 'junk-eeprom.bin'), '--flash', path.join(work, 'junk-flash.bin'), '--script', '/dev/null'],
  { encoding: 'utf8' }).stderr;
  const sentence = simSays.split('\n').find((l) => /holds no FAT volume/.test(l)).replace(/^quernfold-sim: /, '')
    .split(junk).join('junk.img').split(path.join(build, 'quernfold-card')).join('quernfold-card');
  const beforeJunk = await page.evaluate(() => window.quernfold.startedAt);
  await page.setInputFiles('#open-card', junk);
  const junkSaid = await page.waitForFunction((t) => document.getElementById('status').textContent === t,
    sentence, { timeout: 20000 }).then(() => sentence).catch(() => page.textContent('#status'));
  const junkRun = await page.evaluate(() => ({ startedAt: window.quernfold.startedAt, ended: window.quernfold.ended }));
  check(junkSaid === sentence && junkRun.startedAt !== beforeJunk && !junkRun.ended,
    `a card without a FAT volume runs, with the simulator's sentence (${junkSaid})`);

  // A card over 64 MB shows how far opening and saving it got.
  const big = path.join(work, 'big.img');
  execFileSync(path.join(build, 'quernfold-card'), ['create', big, '96', '--fat', '16'], { stdio: 'ignore' });
  await page.evaluate(() => { window.__said = []; });
  const beforeBig = await page.evaluate(() => window.quernfold.startedAt);
  await page.setInputFiles('#open-card', big);
  await page.waitForFunction((b) => window.quernfold.startedAt !== b && window.quernfold.frames > 0,
    beforeBig, { polling: 'raf', timeout: 30000 });
  const [bigDownload] = await Promise.all([page.waitForEvent('download', { timeout: 30000 }), page.click('#save-card')]);
  const bigSaved = path.join(work, 'big-saved.img');
  await bigDownload.saveAs(bigSaved);
  const bigSaid = await page.evaluate(() => window.__said);
  check(bigSaid.some((t) => /^Opening big\.img: \d+% of 96 MB$/.test(t)) &&
    bigSaid.some((t) => /^Saving big\.img: \d+% of 96 MB$/.test(t)) &&
    fs.statSync(bigSaved).size === 96 * 2 ** 20 && /saved as big\.img/.test(bigSaid[bigSaid.length - 1]),
  `a 96 MB card shows its progress as it is opened and saved (${bigSaid.filter((t) => /%/.test(t)).slice(-2).join('; ')})`);
  fs.rmSync(bigSaved);

  // A control used with the mouse gives the keys back to the console: Space and Enter do not use
  // it again (Enter is the console's A). A control that has the focus keeps the keys from the
  // console.
  await page.click('#restart');
  await page.waitForFunction(() => window.quernfold.frames > 10, null, { polling: 'raf', timeout: 20000 });
  const restarted = await page.evaluate(() => window.quernfold.startedAt);
  await page.evaluate(() => { window.quernfold.buttonsSeen = 0; });
  await page.keyboard.press('Space');
  await page.keyboard.press('Enter');
  await waitFrames(page, KEY_GAP * 3);
  const afterKeys = await page.evaluate(() => ({ startedAt: window.quernfold.startedAt, seen: window.quernfold.buttonsSeen }));
  check(afterKeys.startedAt === restarted && afterKeys.seen === 1 << 4,
    `after Restart, Space and Enter do not restart again; Enter is the console's A (${JSON.stringify(afterKeys)})`);
  await page.focus('#sample-card');
  await page.evaluate(() => { window.quernfold.buttonsSeen = 0; });
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('x');
  await waitFrames(page, KEY_GAP * 3);
  check(await page.evaluate(() => window.quernfold.buttonsSeen) === 0,
    'keys do not reach the console while a control has the focus');

  check(outside.length === 0, `nothing fetched from outside the page (${outside.join(' ') || 'none'})`);
  check(errors.length === 0, `no errors in the page (${errors.join('; ') || 'none'})`);

  // The page on the screens of phones and desktops.
  const screens = [
    { name: 'a phone, portrait (393 x 851)', device: devices['Pixel 5'], width: 393, height: 851 },
    { name: 'another phone, portrait (390 x 844)', device: devices['iPhone 12'], width: 390, height: 844 },
    { name: 'a phone, landscape (851 x 393)', device: devices['Pixel 5 landscape'], width: 851, height: 393 },
    { name: 'a phone, landscape, under the browser\'s bars (802 x 293)', device: devices['Pixel 5 landscape'], width: 802, height: 293 },
    { name: 'a laptop (1366 x 768)', device: { deviceScaleFactor: 1, hasTouch: true }, width: 1366, height: 768 },
    { name: 'a desktop (1920 x 1080)', device: { deviceScaleFactor: 1, hasTouch: true }, width: 1920, height: 1080 },
  ];
  for (const screen of screens) {
    const emulated = await browser.newContext({ ...screen.device, viewport: { width: screen.width, height: screen.height } });
    const phone = await emulated.newPage();
    phone.on('pageerror', (e) => errors.push(e.message));
    await phone.goto(`${origin}/?time=${TIME}`);
    await phone.waitForFunction(() => window.quernfold.frames > 2, null, { polling: 'raf', timeout: 20000 });
    const fit = await phone.evaluate(() => {
      const outside = [];
      const shown = [...document.querySelectorAll('#lcd, [data-button], #controls button:not([hidden]), #controls label')];
      for (const element of shown) {
        const r = element.getBoundingClientRect();
        if (r.width === 0 || r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) {
          outside.push(element.id || element.getAttribute('aria-label') || element.textContent);
        }
      }
      const lcd = document.getElementById('lcd').getBoundingClientRect();
      return { outside, scrollX: document.documentElement.scrollWidth - innerWidth,
        scale: (lcd.width * devicePixelRatio) / 220, aspect: (lcd.width / lcd.height) / (220 / 176) };
    });
    const wholeOrLargest = fit.scale >= 2 ? Math.abs(fit.scale - Math.round(fit.scale)) < 0.01 : fit.scale > 1;
    check(fit.outside.length === 0 && fit.scrollX <= 0 && wholeOrLargest && Math.abs(fit.aspect - 1) < 0.01,
      `${screen.name}: the LCD (${fit.scale.toFixed(2)} screen pixels to one), the buttons and the controls on ` +
      `screen (${fit.outside.join(', ') || 'none outside'})`);
    // A tap on each button lands on it and reaches the program.
    const missed = [];
    for (let button = 0; button < 7; ++button) {
      const target = phone.locator(`[data-button="${button}"]`);
      const box = await target.boundingBox();
      const hit = await phone.evaluate(([x, y, b]) => document.elementFromPoint(x, y) ===
        document.querySelector(`[data-button="${b}"]`), [box.x + box.width / 2, box.y + box.height / 2, button]);
      await phone.evaluate(() => { window.quernfold.buttonsSeen = 0; });
      await target.tap();
      await waitFrames(phone, KEY_GAP);
      const seen = await phone.evaluate(() => window.quernfold.buttonsSeen);
      if (!hit || seen !== 1 << button) missed.push(`${button}${hit ? '' : ' (covered)'}: ${seen}`);
    }
    check(missed.length === 0, `${screen.name}: a tap on every button reaches the program (${missed.join(', ') || 'all seven'})`);
    if (screen.width === 1920) {
      // Full screen on request, and back; the console keeps the keys.
      await phone.click('#fullscreen');
      const full = await phone.waitForFunction(() => document.fullscreenElement?.id === 'stage' &&
        document.getElementById('fullscreen').textContent === 'Leave full screen', null, { timeout: 5000 })
        .then(() => true).catch(() => false);
      const label = await phone.textContent('#fullscreen');
      await phone.keyboard.press('Escape');
      await phone.evaluate(() => document.fullscreenElement && document.exitFullscreen());
      const focused = await phone.evaluate(() => document.activeElement.id);
      check(full && label === 'Leave full screen' && focused === 'console',
        `${screen.name}: full screen on request (${full}, "${label}", focus on ${focused})`);
    }
    await emulated.close();
  }

  const pageBytes = fs.readdirSync(web, { recursive: true })
    .map((f) => path.join(web, f)).filter((f) => fs.statSync(f).isFile())
    .reduce((sum, f) => sum + fs.statSync(f).size, 0);
  console.log(`page size: ${(pageBytes / 1024).toFixed(0)} KB (${web})`);
  console.log(`first menu frame: ${firstMenu ? firstMenuMs : 'never'} ms after navigation (the page's first frame ` +
    `at ${start.firstFrameMs.toFixed(0)} ms; the menu at device frame ${start.frames})`);
  console.log(`frames per second: ${fps.toFixed(1)}; the program's time per frame: ${busy.toFixed(2)} ms`);
} finally {
  await browser.close();
  server.kill();
}
if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
// The card images (64 MB each) go; the pictures and scripts stay for a look.
for (const f of fs.readdirSync(work, { recursive: true })) {
  if (f.endsWith('.img')) fs.rmSync(path.join(work, f));
}
console.log('all checks passed');
