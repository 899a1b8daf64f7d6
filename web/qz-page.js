'use strict';
// The page around the engine (qz.js, qz.wasm, qz.data): loading, the start,
// the picture and the text screen, sound through an AudioWorklet, keys
// where the user aims them, the touch keys, the user's own files, what
// follows the run, a pause while the page is hidden, and the offline copy.
// The page parameters are read in qz-params.js.
(() => {
  const kChipRate = 49716;
  // The refresh's answers to the program (host/video/web_canvas.cpp).
  const kGoOn = 0, kWait = 1, kStop = 2, kGoOnAhead = 3;
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), screen = $('screen'), overlay = $('overlay'), player = $('player');
  const options = qzParams(location.search);
  const { clock } = options;
  for (const name of qzOptions.program) $('program').append(new Option(name, name));
  $('program').value = options.program;
  $('scaling').value = options.scaling;
  for (const line of options.problems) {
    const item = document.createElement('li');
    item.textContent = line;
    $('problems').append(item);
  }

  // What the page and its tests can see of a run.
  const page = window.qzPage = {
    loaded: false, running: false, ended: false, status: null, chained: null, stopped: false,
    errors: [], output: [], refreshes: 0, frames: 0, presented: 0, animationFrames: 0, held: null, paused: false, offline: null,
    loadStart: performance.now(), loadedAt: null, startedAt: null, firstFrameAt: null,
    audio: null, hashes: null, module: null, program: null, edition: false, captions: [], endedAt: null,
    soundSuspended: false, presentLog: null,
  };

  // The picture: the program's 320x200 frame, then scaled at 4:3. Sharp is
  // nearest; smooth first scales nearest to a whole multiple at least as
  // large as the picture on the page, and lets the browser smooth that.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameContext = frame.getContext('2d');
  const screenContext = screen.getContext('2d');
  const textScreen = new QzTextScreen($('text-screen'));

  function drawScreen() {
    const sharp = $('scaling').value === 'sharp';
    screen.classList.toggle('sharp', sharp);
    const ratio = window.devicePixelRatio || 1;
    const k = sharp ? 1 : Math.max(1, Math.ceil(Math.max(screen.clientWidth * ratio / 320, screen.clientHeight * ratio / 200)));
    if (screen.width !== 320 * k) screen.width = 320 * k;
    if (screen.height !== 200 * k) screen.height = 200 * k;
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(frame, 0, 0, screen.width, screen.height);
  }
  // The presenter: each animation frame (the display's refresh) shows the
  // picture the module's presenter picks for it, the window's rule
  // (host/video/presenter.h), so at 60 Hz ten of the machine's 70 frames a
  // second are left out evenly. Animation frames are asked for only while
  // a picture not yet drawn waits: a still picture costs none. (With the
  // presentlog parameter they are asked for at every display refresh of a
  // run, each noting the machine frame it shows.)
  const image = frameContext.createImageData(320, 200);
  let asked = false;
  function draw(module, at) {
    if (!at) return;
    image.data.set(module.HEAPU8.subarray(at, at + image.data.length));
    frameContext.putImageData(image, 0, 0);
    drawScreen();
    ++page.presented;
  }
  function present(now) {
    asked = false;
    const { module } = page;
    if (!module || !page.running) return;
    ++page.animationFrames;
    draw(module, module._qz_present(now));
    if (page.presentLog) page.presentLog.push([now, module._qz_shown_frame()]);
    if (page.presentLog || module._qz_picture_waiting()) ask();
  }
  function ask() {
    if (asked) return;
    asked = true;
    requestAnimationFrame(present);
  }
  // A program that stops (a held frame, a hidden page, its end) leaves its
  // newest picture on screen at once: no animation frame may come for it.
  function flushPictures() {
    if (page.module) draw(page.module, page.module._qz_present(Infinity));
  }
  function blank() {
    frameContext.fillStyle = '#000';
    frameContext.fillRect(0, 0, 320, 200);
    drawScreen();
  }
  // Graphics in the canvas, or the text screen in its place.
  function showText(on) {
    $('text-screen').hidden = !on;
    if (on) {
      textScreen.clear();
      textScreen.fit(stage.clientWidth, stage.clientHeight);
    }
  }
  $('scaling').addEventListener('change', drawScreen);  // at once, also during a run
  new ResizeObserver(() => {
    drawScreen();
    if (!$('text-screen').hidden) textScreen.fit(stage.clientWidth, stage.clientHeight);
  }).observe(stage);
  blank();

  function say(line) { $('message').textContent = line; }

  // Captions: the caption frame the program shows now (the newest three
  // lines of a crawl, or a still screen's whole block), under the picture
  // while CC is on. The Language choice says which lines: the Korean
  // original's own, its English translation, or the English edition's.
  // The live region gets each new line once (a crawl's lines that move up
  // stay the same elements) and a block once, as one element.
  const caption = { ko: [], en: [], block: false };
  const captionsOn = () => $('cc').getAttribute('aria-pressed') === 'true';
  const captionLanguage = () => ($('language').value === 'ko' ? 'ko' : 'en');
  function showCaptions() {
    const region = $('captions');
    const language = captionLanguage();
    const lines = captionsOn() ? caption[language] : [];
    region.lang = language;
    const block = caption.block && lines.length > 0;
    region.classList.toggle('block', block);
    if (block) {
      const text = lines.join('\n');
      const shown = region.firstElementChild;
      if (region.children.length === 1 && shown.classList.contains('block') && shown.dataset.text === text) return;
      const div = document.createElement('div');
      div.className = 'block';
      div.dataset.text = text;
      for (const line of lines) {
        const row = document.createElement('div');
        row.textContent = line;
        div.append(row);
      }
      region.replaceChildren(div);
      return;
    }
    // Roll-up: the shown lines that are still there moved up; the rest are new.
    const rows = [...region.children].filter((d) => !d.classList.contains('block'));
    const texts = rows.map((d) => d.textContent);
    let kept = Math.min(texts.length, lines.length);
    while (kept > 0 && texts.slice(texts.length - kept).join('\n') !== lines.slice(0, kept).join('\n')) --kept;
    const stay = rows.slice(rows.length - kept);
    for (const d of [...region.children]) if (!stay.includes(d)) d.remove();
    for (const line of lines.slice(kept)) {
      const div = document.createElement('div');
      div.textContent = line;
      region.append(div);
    }
  }
  let captionsDue = [];  // timers of caption frames made ahead of their time
  function clearCaptions() {
    for (const timer of captionsDue) clearTimeout(timer);
    captionsDue = [];
    Object.assign(caption, { ko: [], en: [], block: false });
    showCaptions();
  }

  // The visitor's choices last from one visit to the next; at the first,
  // a browser that does not put Korean first gets English captions on.
  const remembered = (name) => { try { return localStorage.getItem(`qz-${name}`); } catch (e) { return null; } };
  const remember = (name, value) => { try { localStorage.setItem(`qz-${name}`, value); } catch (e) { /* private mode */ } };
  const koreanFirst = /^ko\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || '');
  $('language').value = options.language || remembered('language') || (koreanFirst ? 'ko' : 'en');
  const ccAtStart = options.captions || remembered('captions') || (koreanFirst ? 'off' : 'on');
  function setCaptions(on) {
    $('cc').setAttribute('aria-pressed', String(on));
    showCaptions();
  }
  setCaptions(ccAtStart === 'on');
  $('cc').addEventListener('click', () => {
    setCaptions(!captionsOn());
    remember('captions', captionsOn() ? 'on' : 'off');
  });
  $('language').addEventListener('change', () => {
    remember('language', $('language').value);
    showCaptions();
    noteProgram();
  });

  // Sound: one context for the page's life, at the chip's rate; the
  // worklet is fed a block at every refresh.
  let sound = null;
  function openSound() {  // inside the click or key that starts the page
    if (sound) return sound.ready;
    let context;
    try {
      context = new AudioContext({ sampleRate: kChipRate });
    } catch (e) {
      context = new AudioContext();
    }
    context.resume();
    const gain = context.createGain();
    gain.connect(context.destination);
    sound = { context, gain, node: null };
    setVolume();
    sound.ready = context.audioWorklet.addModule('qz-audio-worklet.js').then(() => true, (e) => {
      say(`no sound: ${e.message}`);
      sound = null;
      return false;
    });
    return sound.ready;
  }
  function newFeed() {
    if (!sound) return;
    if (sound.node) sound.node.disconnect();
    const node = new AudioWorkletNode(sound.context, 'qz-feed', {
      numberOfInputs: 0, outputChannelCount: [2],
      processorOptions: { inputRate: kChipRate, prebuffer: Math.round(0.08 * kChipRate), maxQueued: kChipRate / 2 },
    });
    node.port.onmessage = (e) => { page.audio = e.data; };
    node.connect(sound.gain);
    sound.node = node;
  }
  const muted = () => $('mute').getAttribute('aria-pressed') === 'true';
  function setVolume() {
    if (sound) sound.gain.gain.value = muted() ? 0 : $('volume').value / 100;
  }
  $('mute').addEventListener('click', () => {
    $('mute').setAttribute('aria-pressed', String(!muted()));
    setVolume();
    followQuiet();
  });
  $('volume').addEventListener('input', setVolume);

  // While nothing sounds (silence, or muted) for a second, the sound is
  // suspended, as a running context costs even when it plays zeros; the
  // first sound wakes it. The engine's blocks of that time are not kept,
  // so the sound after the wake is as late as before the sleep.
  const kQuietMs = 1000;
  const kQuietLevel = 32;  // -60 dB: the chip's residue of a few steps is silence
  let lastSoundAt = 0;
  function followQuiet() {
    if (!sound || page.paused) return;
    const quiet = !page.running || muted() || performance.now() - lastSoundAt > kQuietMs;
    if (quiet !== page.soundSuspended) {
      page.soundSuspended = quiet;
      if (quiet) sound.context.suspend();
      else sound.context.resume();
      sound.woken = !quiet;
    }
  }

  // Full screen: the player (picture, captions, strip); keys go to the
  // program there. Esc too, where the browser lets the page lock it (the
  // visitor then leaves by "Exit full screen", F11, or holding Esc);
  // elsewhere the browser takes the first Esc, and the page says so.
  async function enterFullScreen() {
    try {
      await player.requestFullscreen();
    } catch (e) {
      say(`no full screen: ${e.message}`);
      return;
    }
    stage.focus();
    try {
      await navigator.keyboard.lock(['Escape']);
    } catch (e) {
      say('In full screen the browser takes the first Esc to leave full screen: press Esc again for the program.');
    }
  }
  $('fullscreen').addEventListener('click', () => (document.fullscreenElement ? document.exitFullscreen() : enterFullScreen()));
  $('leave-fullscreen').addEventListener('click', () => document.exitFullscreen());
  document.addEventListener('fullscreenchange', () => {
    $('leave-fullscreen').hidden = !document.fullscreenElement;
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });

  // Keys: the program's frontend listens on the stage only, so a key aimed
  // at a page control stays with it. The page follows which keys are down
  // on the stage: when the focus leaves it, they are let go, so none is
  // left held in the program. The browser's own keys (as the frontend
  // leaves them: with Ctrl, Alt or Meta, those keys, F5, F11, F12) start
  // nothing either.
  const down = new Map();  // code -> key
  const browserKey = (e) => e.ctrlKey || e.altKey || e.metaKey || /^(Control|Alt|Meta)/.test(e.code) || /^F(5|11|12)$/.test(e.code);
  function sendKey(type, code, key) {
    stage.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true, cancelable: true }));
  }
  // Between runs a fresh press on the picture starts the next one: not a
  // key held from the run (nor its auto-repeat or its release), nor a key
  // within half a second of the end (a second Esc after the one that ended it).
  const kAfterEnd = 500;
  const mayStart = () => page.loaded && !page.running && (page.endedAt === null || performance.now() - page.endedAt >= kAfterEnd);
  stage.addEventListener('keydown', (e) => {
    if (e.code === 'Tab' || browserKey(e)) return;  // the focus moves, or the browser's
    const held = down.has(e.code);
    down.set(e.code, e.key);
    if (mayStart() && !e.repeat && !held && !/^Shift/.test(e.code)) {
      e.preventDefault();
      start();
    }
  });
  stage.addEventListener('keyup', (e) => down.delete(e.code));
  // A click or tap on the picture after a run: the press began after it.
  let pressedBetweenRuns = false;
  stage.addEventListener('pointerdown', () => { pressedBetweenRuns = mayStart(); });
  stage.addEventListener('click', (e) => {
    if (e.target.closest('#overlay') || !pressedBetweenRuns || !mayStart()) return;
    pressedBetweenRuns = false;
    start();
  });
  stage.addEventListener('focus', () => stage.classList.toggle('focused', page.running));
  stage.addEventListener('blur', () => {
    stage.classList.remove('focused');
    for (const [code, key] of [...down]) sendKey('keyup', code, key);
    down.clear();
  });

  // The touch keys press and release a key as long as the finger is on
  // them; they do not take the focus.
  for (const button of document.querySelectorAll('.touch-key')) {
    const { code, key } = button.dataset;
    let pressed = false;
    const release = () => {
      if (pressed) sendKey('keyup', code, key);
      pressed = false;
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (!page.running) return;
      pressed = true;
      sendKey('keydown', code, key);
    });
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('click', (e) => {
      if (e.detail !== 0 || !page.running) return;  // a pointer's click: pressed above
      sendKey('keydown', code, key);                // from the keyboard: a tap
      sendKey('keyup', code, key);
    });
  }
  document.addEventListener('touchstart', () => document.body.classList.add('touched'), { once: true, passive: true });

  // The user's own files, read here; the program checks them as it does
  // natively and its one-line messages show on the page.
  let userFiles = null;
  const nextRun = () => (page.running ? ' (from the next run)' : '');
  async function takeFiles(list) {
    const files = [...list].filter((f) => f.size >= 0 && !f.name.startsWith('.'));
    if (!files.length) return;
    userFiles = await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
    $('files-state').textContent = `your ${userFiles.length} files${nextRun()}: ${userFiles.map((f) => f.name).join(', ')}`;
    $('demo-files').hidden = false;
    say('');
  }
  $('folder-input').addEventListener('change', (e) => takeFiles(e.target.files));
  $('files-input').addEventListener('change', (e) => takeFiles(e.target.files));
  $('demo-files').addEventListener('click', () => {
    userFiles = null;
    $('files-state').textContent = `the demo data set${nextRun()}`;
    $('demo-files').hidden = true;
  });
  stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('dropping'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (e) => {
    e.preventDefault();
    stage.classList.remove('dropping');
    takeFiles(e.dataTransfer.files);
  });

  // Another program can only start with a new run: the page says so.
  function noteProgram() {
    const next = [];
    if (page.running && $('program').value !== page.program) next.push(`the ${$('program').value}`);
    if (page.running && ($('language').value === 'edition') !== page.edition) {
      next.push($('language').value === 'edition' ? 'the English edition' : 'the Korean original');
    }
    $('program-note').textContent = next.length ? `${next.join(' in ')} plays from the next run: Stop, then Play again` : '';
  }
  $('program').addEventListener('change', noteProgram);

  // The engine's files, fetched once with one progress bar; every run
  // gets a fresh module instance made from them.
  let binaries = null;
  async function load() {
    const names = ['qz.wasm', 'qz.data'];
    const total = new Map(), got = new Map();
    const progress = () => {
      const t = [...total.values()].reduce((a, b) => a + b, 0), g = [...got.values()].reduce((a, b) => a + b, 0);
      $('loading-bar').value = t ? Math.min(1, g / t) : 0;
    };
    const buffers = await Promise.all(names.map(async (name) => {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      total.set(name, Number(response.headers.get('content-length')) || 0);
      const reader = response.body.getReader();
      const chunks = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        got.set(name, length);
        progress();
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      return bytes.buffer;
    }));
    binaries = { wasm: buffers[0], data: buffers[1] };
    page.loaded = true;
    page.loadedAt = performance.now();
    $('loading').hidden = true;
    $('start').hidden = false;
  }

  // The run's strip: the touch keys while it goes on, and from the first
  // run on one button that stops it or plays again.
  function showRunning(running) {
    $('run').hidden = false;
    $('run').textContent = running ? 'Stop' : 'Play again';
    for (const key of document.querySelectorAll('.touch-key')) key.disabled = !running;
    noteProgram();
  }

  function finished(status) {
    page.running = false;
    page.ended = true;
    page.endedAt = performance.now();
    page.status = status;
    if (sound && sound.node) sound.node.port.postMessage('end');
    setTimeout(followQuiet, kQuietMs);  // the last sound played out, nothing runs until the next run
    clearCaptions();
    let text;
    if (page.chained) {
      // The intro goes on to the game, or after a while without a key to
      // its demo; neither is part of this page.
      text = page.chained.toUpperCase().startsWith('QZ.GAM')
        ? 'Here the game would start.' : 'Here the game\'s demo would start, as it does when nobody presses a key.';
    } else if (page.stopped) {
      text = 'Stopped.';
    } else if (status === 0) {
      text = 'The program has ended.';
    } else {
      text = `The program stopped${page.errors.length ? `:\n${page.errors[page.errors.length - 1]}` : ` (status ${status}).`}`;
    }
    $('after-text').textContent = text;
    $('after-text').hidden = false;
    stage.classList.remove('focused');
    showRunning(false);
  }

  // A refresh goes on, waits or stops. It waits while the page is hidden
  // (as a video player pauses) or on the frame to hold; a waiting program
  // costs nothing, as nothing runs until the page wakes it. While the
  // picture stands (no new picture, caption or mode) and nothing sounds,
  // it goes on ahead: the machine runs its next refreshes in one wake, its
  // timeline the same, and whatever they change the page holds till its time.
  let wake = null;
  let changedSinceRefresh = false;  // a caption frame or a mode
  const answer = () => (page.stopped ? kStop : page.paused || page.held !== null ? kWait : kGoOn);
  function waitForPage() {
    return new Promise((resolve) => { wake = resolve; });
  }
  function nudge() {
    const a = answer();
    if (wake && a !== kWait) {
      const w = wake;
      wake = null;
      w(a);
    }
  }
  document.addEventListener('visibilitychange', () => {
    const hidden = document.visibilityState === 'hidden';
    if (!page.running && !hidden) return;
    page.paused = hidden && page.running;
    if (sound) {
      if (page.paused) sound.context.suspend();
      else if (!page.soundSuspended) sound.context.resume();
    }
    nudge();
  });

  function stop() {
    if (!page.running) return;
    page.stopped = true;
    nudge();
  }

  async function start() {
    if (!binaries || page.running) return;
    const soundWanted = clock === 'real';
    const soundReady = soundWanted ? openSound() : Promise.resolve(false);
    if (sound) sound.context.resume();
    page.soundSuspended = false;
    lastSoundAt = performance.now();
    overlay.hidden = true;
    $('after-text').hidden = true;
    Object.assign(page, {
      running: true, ended: false, status: null, chained: null, stopped: false, errors: [], output: [],
      refreshes: 0, frames: 0, presented: 0, animationFrames: 0, held: null, paused: false, firstFrameAt: null, audio: null, hashes: null,
      program: $('program').value, edition: $('language').value === 'edition', captions: [], endedAt: null,
      presentLog: options.presentlog ? [] : null,
    });
    clearCaptions();
    showRunning(true);
    say('');
    showText(false);
    blank();
    stage.focus();
    stage.classList.add('focused');
    const hasSound = await soundReady;
    if (hasSound) newFeed();
    let textMode = false;
    const module = await createQz({
      noInitialRun: true,
      wasmBinary: binaries.wasm,
      getPreloadedPackage: () => binaries.data.slice(0),
      print: (line) => {
        page.output.push(line);
        if (textMode) textScreen.write(line);  // as DOS puts standard output on the screen
      },
      // The first line says what is wrong; the next ones (where the
      // program looked, in the module's own folders) mean little here.
      printErr: (line) => {
        page.errors.push(line);
        if (page.errors.length === 1) say(line);
      },
      qzRefresh: (fresh, number) => {
        ++page.refreshes;
        if (fresh) {
          ++page.frames;
          if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
          ask();
        }
        if (options.hold >= 0 && number >= options.hold) page.held = number;
        followQuiet();
        const a = answer();
        if (a !== kGoOn) flushPictures();
        const still = !fresh && !changedSinceRefresh && page.soundSuspended;
        changedSinceRefresh = false;
        return a === kGoOn && still ? kGoOnAhead : a;
      },
      qzWait: waitForPage,
      qzRelease: flushPictures,
      qzCaptions: (korean, english, block, due) => {
        changedSinceRefresh = true;
        const show = () => {
          caption.ko = korean.split('\n').filter((l) => l);
          caption.en = english.split('\n').filter((l) => l);
          caption.block = Boolean(block);
          for (const line of caption.ko) {
            if (!page.captions.includes(line)) page.captions.push(line);
          }
          showCaptions();
        };
        const early = due - performance.now();
        if (early > 1) captionsDue.push(setTimeout(show, early));
        else show();
      },
      qzMode: (graphics) => {
        changedSinceRefresh = true;
        textMode = !graphics;
        showText(textMode);
        if (graphics) blank();
      },
      // The answer: whether nothing hears the sound (it is suspended, and
      // has been silent, not only muted, for a while); the machine's chip
      // then rests until the program plays on it again.
      qzSound: (samples, ahead) => {
        if (!sound || !sound.node) return true;
        if (samples.some((v) => v > kQuietLevel || v < -kQuietLevel)) lastSoundAt = performance.now();
        followQuiet();
        if (page.soundSuspended) return performance.now() - lastSoundAt > kQuietMs;
        // The first sound after a quiet stretch may be made ahead of its
        // time (the machine ran ahead): silence first, so it plays at it.
        if (sound.woken && ahead > 0) {
          sound.node.port.postMessage(new Float32Array(2 * Math.round(ahead / 1000 * kChipRate)));
        }
        sound.woken = false;
        const block = new Float32Array(samples.length);
        for (let i = 0; i < samples.length; ++i) block[i] = samples[i] / 32768;
        sound.node.port.postMessage(block, [block.buffer]);
        return false;
      },
      qzSoundEnd: () => { if (sound && sound.node) sound.node.port.postMessage('end'); },
      qzChain: (command) => { page.chained = command; },
      qzEnd: (status) => {
        if (options.hashlog) {
          try { page.hashes = module.FS.readFile('/qz-hashes.log', { encoding: 'utf8' }); } catch (e) { page.hashes = ''; }
        }
        finished(status);
      },
    });
    page.module = module;
    let data = '/demo';
    if (userFiles) {
      data = '/user';
      module.FS.mkdir(data);
      for (const f of userFiles) module.FS.writeFile(`${data}/${f.name}`, f.bytes);
    }
    // The English edition's captions are its own lines; the original's
    // come with their English translation.
    const args = [page.program, `--clock=${clock}`, `--data=${data}`, page.edition ? '--language=en' : '--caption-language=en'];
    if (!soundWanted) args.push('--audio=none');
    if (options.keys) args.push(`--keys=${options.keys}`);
    if (options.hashlog) args.push('--hash-log=/qz-hashes.log');
    if (options.opl) args.push(`--opl=${options.opl}`);
    args.push('QZ');
    page.startedAt = performance.now();
    module.callMain(args);
  }

  // The start: browsers give a page sound only after a click or a key.
  overlay.addEventListener('click', start);
  overlay.addEventListener('touchend', (e) => { e.preventDefault(); start(); });
  $('run').addEventListener('click', () => (page.running ? stop() : start()));

  // The offline copy: a service worker keeps the page's files (qz-sw.js).
  // A new build's worker takes over from the one this page came from: the
  // page says so, as it goes on with the files it has.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    const earlier = navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (earlier) say('A new build of the page is here: reload the page to use it.');
    });
    navigator.serviceWorker.register('qz-sw.js').then(() => navigator.serviceWorker.ready).then(
      () => { page.offline = 'ready'; },
      (e) => { page.offline = `no offline copy: ${e.message}`; });
  }

  load().catch((e) => {
    $('loading-text').textContent = `Could not load the program: ${e.message}`;
  });
})();
