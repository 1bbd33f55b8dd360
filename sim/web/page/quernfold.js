// The page around quernfold-web (the program on the simulated console, built with emscripten):
// the LCD on the canvas, the seven buttons from the keyboard and the buttons on the page, the
// speaker through Web Audio, the card image (the sample card, or one the user opens) and the
// console's EEPROM and flash, kept in the browser's localStorage.
//
// The console, its status line and the card controls fill the screen: the LCD gets the room
// the rest leaves, at a whole multiple of its size in the screen's own pixels where one of at
// least two fits, else at the largest size that fits; the buttons go beside the LCD or under it,
// whichever leaves it larger. Keys reach the program while the console has the focus (or
// nothing on the page has it); a control used with the mouse or a tap gives the focus back to
// the console, so that Space or Enter never uses it again.
//
// For tests the page is window.quernfold: frames (frames shown so far), firstFrameMs (when the
// first was shown, from the navigation), busyMs (time spent in
// the program), soundSamples (samples handed to Web Audio), buttonsSeen (the buttons the
// program was given since it started, bit n = button n), ended (the run's exit code and why);
// the query parameter ?time=EPOCH starts the console's clock there.
'use strict';

(() => {
  const W = 220, H = 176;
  const RATE = 11025;
  const BUTTON_CODES = {
    ArrowLeft: 0, ArrowUp: 1, ArrowRight: 2, ArrowDown: 3,
    KeyZ: 4, Enter: 4, NumpadEnter: 4, KeyX: 5, Backspace: 5, KeyC: 6,
  };
  const STATES = [
    { name: 'eeprom', path: '/state/eeprom.bin', sample: 'sample/eeprom.bin.gz' },
    { name: 'flash', path: '/state/flash.bin', sample: 'sample/flash.bin.gz' },
  ];
  const CARD = '/card/card.img';
  const STORE = 'quernfold.';
  const MAX_CARD = 1024 * 2 ** 20;
  // Cards larger than this show their progress while they are opened or saved.
  const SHOW_PROGRESS = 64 * 2 ** 20;
  const CHUNK = 8 * 2 ** 20;

  const canvas = document.getElementById('lcd');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(W, H);
  const status = document.getElementById('status');
  const stage = document.getElementById('stage');
  const consoleBox = document.getElementById('console');
  const controls = document.getElementById('controls');

  const page = {
    frames: 0,
    busyMs: 0,
    soundSamples: 0,
    firstFrameMs: 0,
    buttonsSeen: 0,
    ended: null,
    startedAt: 0,
  };
  window.quernfold = page;

  let module = null;        // the running program
  let cardName = 'card.img';
  let cardSavedAt = 0;      // the card file's time when it was loaded or last saved
  let held = 0, tapped = 0;
  let lastPersist = 0;
  const saved = {};         // what localStorage holds, per state
  let audio = null, soundOn = false, soundAt = 0;
  let paused = false;       // the program waits (while the card is saved)
  let notes = [];           // what the program's simulator said of the card as it went in

  function say(text, attention) {
    const lines = status.getBoundingClientRect().height;
    status.textContent = text;
    status.classList.toggle('attention', !!attention);
    // A message of another height leaves the LCD another room.
    if (status.getBoundingClientRect().height !== lines) fit();
  }

  // Lets the browser draw (the status line) between two pieces of a long job.
  function breathe() {
    return new Promise((resolve) => setTimeout(resolve, 0));
  }

  function megabytes(bytes) {
    return `${Math.round(bytes / 2 ** 20)} MB`;
  }

  // ---- Files ----------------------------------------------------------------------------

  async function gunzip(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const stream = response.body.pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // A card image from pack-card.py: its size, then runs of sectors (first, count, bytes).
  function unpackCard(packed) {
    const view = new DataView(packed.buffer, packed.byteOffset, packed.byteLength);
    if (packed.length < 16 || new TextDecoder().decode(packed.subarray(0, 8)) !== 'QFSPARSE') {
      throw new Error('the sample card is damaged');
    }
    const size = view.getUint32(8, true) + view.getUint32(12, true) * 2 ** 32;
    if (size % 512 !== 0 || size > MAX_CARD) throw new Error('the sample card is damaged');
    const image = new Uint8Array(size);
    for (let at = 16; at < packed.length;) {
      if (at + 8 > packed.length) throw new Error('the sample card is damaged');
      const first = view.getUint32(at, true), count = view.getUint32(at + 4, true);
      const bytes = count * 512;
      at += 8;
      if (at + bytes > packed.length || (first + count) * 512 > size) throw new Error('the sample card is damaged');
      image.set(packed.subarray(at, at + bytes), first * 512);
      at += bytes;
    }
    return image;
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function stored(state) {
    const text = localStorage.getItem(STORE + state.name);
    if (text === null) return null;
    try {
      return fromBase64(text);
    } catch (e) {
      return null;
    }
  }

  // Copies the EEPROM and flash of the running program to localStorage where they changed.
  function persist() {
    if (!module) return;
    for (const state of STATES) {
      let bytes;
      try {
        bytes = module.FS.readFile(state.path);
      } catch (e) {
        continue;
      }
      if (sameBytes(bytes, saved[state.name])) continue;
      try {
        localStorage.setItem(STORE + state.name, toBase64(bytes));
        saved[state.name] = bytes;
      } catch (e) {
        say(`The ${state.name} cannot be kept in this browser: ${e.message}`, true);
      }
    }
  }

  function cardTime() {
    try {
      return module.FS.stat(CARD).mtime.getTime();
    } catch (e) {
      return 0;
    }
  }

  function cardChanged() {
    return module && cardTime() !== cardSavedAt;
  }

  function currentCard() {
    try {
      return module.FS.readFile(CARD);
    } catch (e) {
      return null;
    }
  }

  // The card as a list of pieces, read a piece at a time; a large card says how far it got.
  async function readCard(what) {
    const FS = module.FS;
    let size;
    try {
      size = FS.stat(CARD).size;
    } catch (e) {
      return null;
    }
    const stream = FS.open(CARD, 'r');
    const pieces = [];
    try {
      for (let at = 0; at < size; at += CHUNK) {
        const piece = new Uint8Array(Math.min(CHUNK, size - at));
        FS.read(stream, piece, 0, piece.length, at);
        pieces.push(piece);
        if (size > SHOW_PROGRESS) {
          say(`${what}: ${Math.floor(((at + piece.length) * 100) / size)}% of ${megabytes(size)}`);
          await breathe();
        }
      }
    } finally {
      FS.close(stream);
    }
    return pieces;
  }

  // A file the user opened, read a piece at a time; a large one says how far it got.
  async function readFile(file) {
    if (file.size <= SHOW_PROGRESS) return new Uint8Array(await file.arrayBuffer());
    const bytes = new Uint8Array(file.size);
    const reader = file.stream().getReader();
    let at = 0, shown = -1;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      bytes.set(value, at);
      at += value.length;
      const percent = Math.floor((at * 100) / file.size);
      if (percent !== shown) {
        shown = percent;
        say(`Opening ${file.name}: ${percent}% of ${megabytes(file.size)}`);
      }
    }
    return bytes;
  }

  // ---- The program's side of each frame ---------------------------------------------------

  function show(lcd) {
    const rgba = picture.data;
    for (let i = 0, o = 0; i < W * H; ++i, o += 4) {
      const c = lcd[i];
      const r = c >> 11, g = (c >> 5) & 0x3f, b = c & 0x1f;
      rgba[o] = (r << 3) | (r >> 2);
      rgba[o + 1] = (g << 2) | (g >> 4);
      rgba[o + 2] = (b << 3) | (b >> 2);
      rgba[o + 3] = 255;
    }
    context.putImageData(picture, 0, 0);
  }

  function play(samples) {
    if (!soundOn || !audio || audio.state !== 'running' || samples.length === 0) return;
    const now = audio.currentTime;
    if (soundAt < now) soundAt = now + 0.05;
    // At most a quarter second ahead, so the sound stays with the picture.
    if (soundAt > now + 0.25) return;
    const buffer = audio.createBuffer(1, samples.length, RATE);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) channel[i] = (samples[i] - 128) / 128;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(soundAt);
    soundAt += samples.length / RATE;
    page.soundSamples += samples.length;
  }

  function hooks(self) {
    let resumedAt = 0;
    return {
      pageFrame(lcd, sound, dueMs) {
        if (resumedAt) page.busyMs += performance.now() - resumedAt;
        show(lcd);
        play(sound);
        if (++page.frames === 1) page.firstFrameMs = performance.now();
        const now = performance.now();
        if (now - lastPersist > 1000) {
          lastPersist = now;
          persist();
        }
        return new Promise((resolve) => {
          const tick = () => {
            if (self.stopped) return;  // a newer program took over: this one never resumes
            if (!paused && performance.now() + 1 >= dueMs) {
              resumedAt = performance.now();
              resolve();
            } else {
              requestAnimationFrame(tick);
            }
          };
          requestAnimationFrame(tick);
        });
      },
      pageButtons() {
        const keys = held | tapped;
        tapped = 0;
        page.buttonsSeen |= keys;
        return keys;
      },
      pageNote(text) {
        // The program knows the card by its path in the page's file system; the user by its name.
        notes.push(text.split(CARD).join(cardName));
      },
      pageEnded(code, why) {
        persist();
        page.ended = { code, why };
        if (code === 3) {
          say('The program started another program image (the console\'s loader). Restart runs Quernfold again.', true);
        } else {
          say(`The program ended: ${why} (exit code ${code}). Restart runs it again.`, true);
        }
      },
    };
  }

  // ---- Starting and stopping ----------------------------------------------------------------

  async function start(card, name) {
    if (module) {
      persist();
      module.stopped = true;
      module = null;
    }
    say('Starting…');
    page.ended = null;
    page.frames = 0;
    page.busyMs = 0;
    page.buttonsSeen = 0;
    page.startedAt = performance.now();
    held = tapped = 0;
    notes = [];
    try {
      // The card and the states unpack side by side.
      const [bytes, ...kept] = await Promise.all([card || gunzip('sample/card.sparse.gz').then(unpackCard),
        ...STATES.map((state) => stored(state) || gunzip(state.sample))]);
      cardName = card ? name : 'card.img';
      const states = {};
      STATES.forEach((state, i) => {
        states[state.name] = kept[i];
        saved[state.name] = stored(state);
      });
      const args = ['--card', CARD, '--eeprom', STATES[0].path, '--flash', STATES[1].path];
      const time = new URLSearchParams(location.search).get('time');
      if (time !== null) args.push('--time', time);
      const self = {
        arguments: args,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        preRun: [() => {
          self.FS.mkdir('/card');
          self.FS.mkdir('/state');
          self.FS.writeFile(CARD, bytes, { canOwn: true });
          for (const state of STATES) self.FS.writeFile(state.path, states[state.name]);
        }],
      };
      Object.assign(self, hooks(self));
      module = self;
      await createQuernfold(self);
      if (module === self) {
        cardSavedAt = cardTime();
        if (notes.length) {
          say(notes.join(' '), true);
        } else if (!page.ended) {
          say(card ? `Running on your card ${cardName}.` : 'Running on the sample card.');
        }
      }
    } catch (e) {
      say(`The program could not start: ${e.message || e}`, true);
    }
  }

  function restart() {
    const card = module && currentCard();
    start(card, cardName);
  }

  // ---- Keys and buttons ---------------------------------------------------------------------

  function press(button) {
    held |= 1 << button;
    tapped |= 1 << button;
    startSound();
  }
  function release(button) {
    held &= ~(1 << button);
  }

  // The console has the keys while it has the focus, or while nothing else on the page has it.
  function consoleHasKeys() {
    const focused = document.activeElement;
    return !focused || focused === document.body || consoleBox.contains(focused);
  }

  function focusConsole() {
    consoleBox.focus({ preventScroll: true });
  }

  window.addEventListener('keydown', (e) => {
    if (!consoleHasKeys() || e.ctrlKey || e.altKey || e.metaKey) return;
    const button = BUTTON_CODES[e.code];
    if (button === undefined) {
      // Space would scroll the page away from the console.
      if (e.code === 'Space') e.preventDefault();
      return;
    }
    e.preventDefault();
    if (!e.repeat) press(button);
  });
  window.addEventListener('keyup', (e) => {
    const button = BUTTON_CODES[e.code];
    if (button !== undefined) release(button);
  });
  window.addEventListener('blur', () => { held = 0; });

  for (const element of document.querySelectorAll('[data-button]')) {
    const button = Number(element.dataset.button);
    const up = () => {
      element.classList.remove('held');
      release(button);
    };
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      focusConsole();
      element.setPointerCapture(e.pointerId);
      element.classList.add('held');
      press(button);
    });
    element.addEventListener('pointerup', up);
    element.addEventListener('pointercancel', up);
    element.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // ---- Sound -------------------------------------------------------------------------------

  const soundButton = document.getElementById('sound');
  function startSound() {
    // Browsers let a page play sound only after the user did something on it.
    if (!audio) {
      try {
        audio = new AudioContext();
        soundOn = true;
      } catch (e) {
        soundButton.disabled = true;
        return;
      }
    }
    if (soundOn && audio.state === 'suspended') audio.resume();
    soundButton.textContent = soundOn ? 'Sound: on' : 'Sound: off';
  }
  soundButton.addEventListener('click', () => {
    if (audio) soundOn = !soundOn;
    startSound();
  });

  // ---- Cards and state -----------------------------------------------------------------------

  document.getElementById('open-card').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    if (cardChanged() && !confirm('The card in the console was changed and not saved. Open another one anyway?')) return;
    if (file.size === 0) {
      say(`${file.name} is no card image: it is empty.`, true);
      return;
    }
    if (file.size % 512 !== 0) {
      say(`${file.name} is no card image: its size is not a whole number of 512-byte sectors.`, true);
      return;
    }
    // The page holds the whole card in memory.
    if (file.size > MAX_CARD) {
      say(`${file.name} is larger than the page can hold (${MAX_CARD / 2 ** 20} MB); the desktop simulator runs it.`, true);
      return;
    }
    let bytes;
    try {
      bytes = await readFile(file);
    } catch (error) {
      say(`${file.name} could not be read: ${error.message || error}`, true);
      return;
    }
    start(bytes, file.name);
  });

  document.getElementById('sample-card').addEventListener('click', () => {
    if (cardChanged() && !confirm('The card in the console was changed and not saved. Use the sample card anyway?')) return;
    start(null);
  });

  document.getElementById('save-card').addEventListener('click', async () => {
    if (!module || paused) return;
    // The program waits while its card is read, so that the file is the card of one moment.
    paused = true;
    let pieces;
    try {
      pieces = await readCard(`Saving ${cardName}`);
    } finally {
      paused = false;
    }
    if (!pieces) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(pieces, { type: 'application/octet-stream' }));
    link.download = cardName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    cardSavedAt = cardTime();
    say(`The card was saved as ${cardName}.`);
  });

  document.getElementById('restart').addEventListener('click', restart);

  document.getElementById('reset-state').addEventListener('click', () => {
    if (!confirm('Start the console\'s EEPROM and flash afresh? Their saves and settings are lost.')) return;
    const card = module && currentCard();
    if (module) {
      module.stopped = true;
      module = null;
    }
    for (const state of STATES) localStorage.removeItem(STORE + state.name);
    start(card, cardName);
  });

  // ---- Host files dropped onto the page ---------------------------------------------------------

  // The dropped files go into the card's root by the card tool's rules (its warnings shown), in
  // a module that never starts the program; then the program starts again on the card.
  async function importFiles(files) {
    if (!module || paused) return;
    const card = currentCard();
    if (!card) return;
    const folders = files.filter((f) => f.folder).map((f) => f.name);
    const plain = files.filter((f) => !f.folder);
    const left = folders.length ? ` Folders are not copied (${folders.join(', ')}): drop the files in them.` : '';
    if (plain.length === 0) {
      say(`Nothing to add to the card.${left}`, true);
      return;
    }
    persist();
    module.stopped = true;
    module = null;
    say(`Adding ${plain.length} file${plain.length === 1 ? '' : 's'} to the card…`);
    let said, bytes;
    try {
      const contents = await Promise.all(plain.map((f) => f.file.arrayBuffer()));
      const importer = {
        noInitialRun: true,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        preRun: [() => {
          importer.FS.mkdir('/card');
          importer.FS.mkdir('/dropped');
          importer.FS.writeFile(CARD, card, { canOwn: true });
          plain.forEach((f, i) => {
            importer.FS.writeFile(`/dropped/${f.name}`, new Uint8Array(contents[i]));
            const when = f.file.lastModified / 1000;
            importer.FS.utime(`/dropped/${f.name}`, when, when);
          });
        }],
      };
      await createQuernfold(importer);
      said = importer.ccall('quernfold_import', 'string', ['string', 'string', 'string'], [CARD, '/dropped', '']);
      bytes = importer.FS.readFile(CARD);
    } catch (e) {
      said = `error: ${e.message || e}\n`;
      bytes = card;
    }
    const lines = said.split('\n').filter((l) => l).map((l) => l.split('/dropped/').join(''));
    const failed = lines.some((l) => l.startsWith('error: '));
    const skipped = lines.filter((l) => l.startsWith('warning: ')).length;
    const added = plain.length - skipped;
    await start(bytes, cardName);
    const summary = failed ? 'The files could not all be added.'
      : `Added ${added} file${added === 1 ? '' : 's'} to the card's root.`;
    say([summary, ...lines].join(' ') + left, failed || skipped > 0 || folders.length > 0);
  }

  document.addEventListener('dragover', (e) => {
    if (!e.dataTransfer || !e.dataTransfer.types.includes('Files')) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    const items = [...e.dataTransfer.items];
    const files = [...e.dataTransfer.files].map((file, i) => {
      const entry = items[i] && items[i].webkitGetAsEntry ? items[i].webkitGetAsEntry() : null;
      return { name: file.name, file, folder: !!(entry && entry.isDirectory) };
    });
    importFiles(files).then(focusConsole);
  });

  // A control used gives the keys back to the console (Enter or Space would use it again).
  for (const element of controls.querySelectorAll('button, input')) {
    element.addEventListener(element.tagName === 'INPUT' ? 'change' : 'click', focusConsole);
  }

  const fullscreen = document.getElementById('fullscreen');
  if (!document.fullscreenEnabled) fullscreen.hidden = true;
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch((e) => say(`No full screen: ${e.message}`, true));
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
  });

  window.addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') persist();
  });
  window.addEventListener('beforeunload', (e) => {
    persist();
    if (cardChanged()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // ---- The LCD as large as the screen lets it be ----------------------------------------------

  function px(value) {
    return parseFloat(value) || 0;
  }

  // Counted in the screen's own pixels, so that every LCD pixel covers the same number of them
  // where the scale is whole.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    const stageStyle = getComputedStyle(stage);
    const consoleStyle = getComputedStyle(consoleBox);
    const stagePadX = px(stageStyle.paddingLeft) + px(stageStyle.paddingRight);
    const stagePadY = px(stageStyle.paddingTop) + px(stageStyle.paddingBottom);
    const stageGap = px(stageStyle.rowGap);
    const boxX = px(consoleStyle.paddingLeft) + px(consoleStyle.paddingRight);
    const boxY = px(consoleStyle.paddingTop) + px(consoleStyle.paddingBottom);
    const gap = px(consoleStyle.columnGap);
    const below = status.getBoundingClientRect().height + controls.getBoundingClientRect().height + 2 * stageGap;
    let best = null;
    for (const mode of ['row', 'column']) {
      consoleBox.classList.toggle('row', mode === 'row');
      consoleBox.classList.toggle('column', mode === 'column');
      const dpad = consoleBox.querySelector('.dpad').getBoundingClientRect();
      const abc = consoleBox.querySelector('.abc').getBoundingClientRect();
      const roomX = width - stagePadX - boxX - (mode === 'row' ? dpad.width + abc.width + 2 * gap : 0);
      const roomY = height - stagePadY - below - boxY - (mode === 'column' ? Math.max(dpad.height, abc.height) + gap : 0);
      let scale = Math.min((roomX * ratio) / W, (roomY * ratio) / H);
      // Buttons beside the LCD taller than the room leave no room at all.
      if (mode === 'row' && Math.max(dpad.height, abc.height) > roomY) scale = 0;
      if (scale >= 2) scale = Math.floor(scale);
      if (!best || scale > best.scale) best = { mode, scale };
    }
    consoleBox.classList.toggle('row', best.mode === 'row');
    consoleBox.classList.toggle('column', best.mode === 'column');
    const scale = Math.max(best.scale, 0.25);
    canvas.style.width = `${(W * scale) / ratio}px`;
    canvas.style.height = `${(H * scale) / ratio}px`;
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  fit();
  focusConsole();

  start(null);
})();
