// The page around quernfold-web (the program on the simulated console, built with emscripten):
// the LCD on the canvas, the seven buttons from the keyboard and the buttons on the page, the
// speaker through Web Audio, the card image (the sample card, or one the user opens) and the
// console's EEPROM and flash, kept in the browser's localStorage.
//
// For tests the page is window.quernfold: frames (frames shown so far), firstFrameMs (when the
// first was shown, from the navigation), busyMs (time spent in
// the program), soundSamples (samples handed to Web Audio), ended (the run's exit code and
// why); the query parameter ?time=EPOCH starts the console's clock there.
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

  const canvas = document.getElementById('lcd');
  const context = canvas.getContext('2d');
  const picture = context.createImageData(W, H);
  const status = document.getElementById('status');

  const page = {
    frames: 0,
    busyMs: 0,
    soundSamples: 0,
    firstFrameMs: 0,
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

  function say(text, attention) {
    status.textContent = text;
    status.classList.toggle('attention', !!attention);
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
            if (performance.now() + 1 >= dueMs) {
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
        return keys;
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
    page.startedAt = performance.now();
    held = tapped = 0;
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
        if (!page.ended) say(card ? `Running on your card ${cardName}.` : 'Running on the sample card.');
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

  window.addEventListener('keydown', (e) => {
    const button = BUTTON_CODES[e.code];
    if (button === undefined || e.target instanceof HTMLInputElement) return;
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
    start(new Uint8Array(await file.arrayBuffer()), file.name);
  });

  document.getElementById('sample-card').addEventListener('click', () => {
    if (cardChanged() && !confirm('The card in the console was changed and not saved. Use the sample card anyway?')) return;
    start(null);
  });

  document.getElementById('save-card').addEventListener('click', () => {
    const bytes = module && currentCard();
    if (!bytes) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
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

  // ---- The canvas at a whole multiple of the LCD ------------------------------------------------

  // Counted in the screen's own pixels, so that every LCD pixel covers the same number of them.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth - 72, 4 * W) * ratio;
    const scale = Math.max(1, Math.floor(room / W));
    canvas.style.width = `${(W * scale) / ratio}px`;
    canvas.style.height = `${(H * scale) / ratio}px`;
  }
  window.addEventListener('resize', fit);
  fit();

  start(null);
})();
