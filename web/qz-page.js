'use strict';
// The page around the engine (qz.js, qz.wasm, qz.data): loading, the start
// overlay, the picture, sound through an AudioWorklet, the user's own files,
// and what follows the run. Page parameters: program=intro|ending,
// clock=real|virtual, keys=SCRIPT (as --keys), hashlog (keep the hash log),
// hold=FRAME (stop on that frame, for pictures), opl=KIND, scaling=sharp|smooth,
// captions=en|ko (captions on, in that language).
(() => {
  const kChipRate = 49716;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), screen = $('screen'), overlay = $('overlay');
  const clock = params.get('clock') === 'virtual' ? 'virtual' : 'real';
  const holdAt = params.has('hold') ? Number(params.get('hold')) : -1;
  for (const name of ['program', 'scaling']) {
    if (params.has(name)) $(name).value = params.get(name);
  }

  // What the page and its tests can see of a run.
  const page = window.qzPage = {
    loaded: false, running: false, ended: false, status: null, chained: null,
    errors: [], output: [], refreshes: 0, frames: 0, held: null,
    loadStart: performance.now(), loadedAt: null, startedAt: null, firstFrameAt: null,
    audio: null, hashes: null, module: null, captions: [],
  };

  // The picture: the program's 320x200 frame, then scaled at 4:3. Sharp is
  // nearest; smooth first scales nearest to a whole multiple at least as
  // large as the picture on the page, and lets the browser smooth that.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameContext = frame.getContext('2d');
  const image = frameContext.createImageData(320, 200);
  const screenContext = screen.getContext('2d');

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
  function blank() {
    frameContext.fillStyle = '#000';
    frameContext.fillRect(0, 0, 320, 200);
    drawScreen();
  }
  $('scaling').addEventListener('change', drawScreen);
  window.addEventListener('resize', drawScreen);
  document.addEventListener('fullscreenchange', () => requestAnimationFrame(drawScreen));
  blank();

  function say(line) { $('message').textContent = line; }

  // Captions: the lines the program shows now (the newest three), under
  // the picture while CC is on, in Korean or English. Each line is an
  // element of its own in the aria-live region, so a screen reader reads
  // the new lines only.
  const caption = { ko: [], en: [] };
  const kCaptionLines = 3;
  function showCaptions() {
    const on = $('cc').getAttribute('aria-pressed') === 'true';
    const language = $('caption-language').value;
    const lines = on ? caption[language].slice(-kCaptionLines) : [];
    const region = $('captions');
    region.lang = language;
    const kept = [];
    for (const div of [...region.children]) {
      if (lines.includes(div.textContent) && !kept.includes(div.textContent)) kept.push(div.textContent);
      else div.remove();
    }
    for (const line of lines) {
      if (kept.includes(line)) continue;
      const div = document.createElement('div');
      div.textContent = line;
      region.appendChild(div);
    }
  }
  function setCaptions(on) {
    $('cc').setAttribute('aria-pressed', String(on));
    showCaptions();
  }
  if (['en', 'ko'].includes(params.get('captions'))) {
    $('caption-language').value = params.get('captions');
    setCaptions(true);
  }
  $('cc').addEventListener('click', () => setCaptions($('cc').getAttribute('aria-pressed') !== 'true'));
  $('caption-language').addEventListener('change', showCaptions);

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
  function setVolume() {
    if (sound) sound.gain.gain.value = $('mute').checked ? 0 : $('volume').value / 100;
  }
  $('mute').addEventListener('change', setVolume);
  $('volume').addEventListener('input', setVolume);
  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen();
  });

  // The user's own files, read here; the program checks them as it does
  // natively and its one-line messages show on the page.
  let userFiles = null;
  async function takeFiles(list) {
    const files = [...list].filter((f) => f.size >= 0 && !f.name.startsWith('.'));
    if (!files.length) return;
    userFiles = await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
    $('files-state').textContent = `your ${userFiles.length} files: ${userFiles.map((f) => f.name).join(', ')}`;
    $('demo-files').hidden = false;
    say('');
  }
  $('folder-input').addEventListener('change', (e) => takeFiles(e.target.files));
  $('files-input').addEventListener('change', (e) => takeFiles(e.target.files));
  $('demo-files').addEventListener('click', () => {
    userFiles = null;
    $('files-state').textContent = 'the demo data set';
    $('demo-files').hidden = true;
  });
  stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('dropping'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (e) => {
    e.preventDefault();
    stage.classList.remove('dropping');
    takeFiles(e.dataTransfer.files);
  });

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

  function finished(status) {
    page.running = false;
    page.ended = true;
    page.status = status;
    if (sound && sound.node) sound.node.port.postMessage('end');
    let text;
    if (page.chained) {
      const what = page.chained.toUpperCase().startsWith('QZ.GAM') ? 'The game' : 'The demo';
      text = `${what} would start now:\n${page.chained}`;
    } else if (status === 0) {
      text = 'The program has ended.';
    } else {
      text = `The program stopped${page.errors.length ? `:\n${page.errors[page.errors.length - 1]}` : ` (status ${status}).`}`;
    }
    $('after-text').textContent = text;
    $('after').hidden = false;
  }

  async function start() {
    if (!binaries || page.running) return;
    const soundWanted = clock === 'real';
    const soundReady = soundWanted ? openSound() : Promise.resolve(false);
    overlay.hidden = true;
    $('after').hidden = true;
    Object.assign(page, {
      running: true, ended: false, status: null, chained: null, errors: [], output: [],
      refreshes: 0, frames: 0, held: null, firstFrameAt: null, audio: null, hashes: null, captions: [],
    });
    caption.ko = [];
    caption.en = [];
    showCaptions();
    say('');
    blank();
    const hasSound = await soundReady;
    if (hasSound) newFeed();
    const module = await createQz({
      noInitialRun: true,
      wasmBinary: binaries.wasm,
      getPreloadedPackage: () => binaries.data.slice(0),
      print: (line) => page.output.push(line),
      printErr: (line) => { page.errors.push(line); say(line); },
      qzRefresh: (rgba, number) => {
        ++page.refreshes;
        if (rgba) {
          image.data.set(rgba);
          frameContext.putImageData(image, 0, 0);
          drawScreen();
          ++page.frames;
          if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
        }
        if (holdAt >= 0 && number >= holdAt) {
          page.held = number;
          return 1;
        }
        return 0;
      },
      qzMode: (graphics) => { if (!graphics) blank(); },
      qzCaptions: (korean, english) => {
        caption.ko = korean.split('\n').filter((l) => l);
        caption.en = english.split('\n').filter((l) => l);
        for (const line of caption.ko) {
          if (!page.captions.includes(line)) page.captions.push(line);
        }
        showCaptions();
      },
      qzSound: (samples) => {
        if (!sound || !sound.node) return;
        const block = new Float32Array(samples.length);
        for (let i = 0; i < samples.length; ++i) block[i] = samples[i] / 32768;
        sound.node.port.postMessage(block, [block.buffer]);
      },
      qzSoundEnd: () => { if (sound && sound.node) sound.node.port.postMessage('end'); },
      qzChain: (command) => { page.chained = command; },
      qzEnd: (status) => {
        if (params.has('hashlog')) {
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
    const args = [$('program').value, `--clock=${clock}`, `--data=${data}`, '--caption-language=en'];
    if (!soundWanted) args.push('--audio=none');
    if (params.get('keys')) args.push(`--keys=${params.get('keys')}`);
    if (params.has('hashlog')) args.push('--hash-log=/qz-hashes.log');
    if (params.get('opl')) args.push(`--opl=${params.get('opl')}`);
    args.push('QZ');
    page.startedAt = performance.now();
    module.callMain(args);
  }

  // The start overlay: browsers give a page sound only after a click or a key.
  overlay.addEventListener('click', start);
  overlay.addEventListener('touchend', (e) => { e.preventDefault(); start(); });
  document.addEventListener('keydown', (e) => {
    if (!overlay.hidden && page.loaded && !page.running && !e.repeat) {
      e.preventDefault();
      start();
    }
  });
  $('again').addEventListener('click', start);

  load().catch((e) => {
    $('loading-text').textContent = `Could not load the program: ${e.message}`;
  });
})();
