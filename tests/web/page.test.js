'use strict';
// The browser build in a real browser: Debian's chromium, headless, driven
// by puppeteer-core, against a static server on 127.0.0.1 serving
// build-web/. The native programs in build/ are the reference.
//   NODE_PATH=build/npm/node_modules node --test tests/web/
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {
  site, demo, work, startServer, nativeDataDir, runNative, openPage, state, waitEnded, sleep, box,
} = require('./harness.js');

// The same program and key script on the page's virtual clock and natively
// give the same frames (the hash log, line for line) and the same chaining.
for (const c of [
  { program: 'intro', keys: '5 tap space; 9 tap space; 14 tap enter', chained: 'QZ.GAM QZ' },
  { program: 'intro', keys: '10 tap space', chained: 'QZ.DEM QZ' },
  { program: 'ending', keys: '5 tap esc; 30 tap space; 40 tap esc', chained: null },
]) {
  test(`${c.program} with "${c.keys}": the page's frame hashes are the native run's`, async () => {
    const dir = nativeDataDir(`hashes-${c.program}-${c.chained}`);
    runNative(c.program, ['--hash-log=native.log', `--keys=${c.keys}`], dir);
    const expected = fs.readFileSync(path.join(dir, 'native.log'), 'utf8');
    assert.ok(expected.split('\n').length > 500, 'the native run shows its frames');
    const page = await openPage(`program=${c.program}&clock=virtual&hashlog&keys=${encodeURIComponent(c.keys)}`);
    await page.click('#overlay');
    const s = await waitEnded(page, 120000);
    assert.equal(s.status, 0);
    assert.equal(s.hashes, expected);
    assert.equal(s.chained, c.chained);
    if (c.chained) {
      assert.equal(fs.readFileSync(path.join(dir, 'started.txt'), 'utf8'), `${c.chained}\n`);
      assert.equal(await page.$eval('#after-text', (e) => e.textContent),
        c.chained.startsWith('QZ.GAM') ? 'Here the game would start.'
          : 'Here the game\'s demo would start, as it does when nobody presses a key.');
    }
    assert.deepEqual(page.outside, []);
    await page.close();
  });
}

test('real clock: about 70 refreshes a second, the worklet plays with no underrun; ESC held 100 ms ends the scene', async () => {
  const page = await openPage('program=intro');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.audio && qzPage.audio.started', { timeout: 10000 });
  await sleep(500);
  const a = await state(page);
  const t0 = Date.now();
  await sleep(3000);
  const b = await state(page);
  const seconds = (Date.now() - t0) / 1000;
  const rate = (b.refreshes - a.refreshes) / seconds;
  assert.ok(rate > 63 && rate < 77, `refreshes a second: ${rate}`);
  assert.ok(b.audio.time - a.audio.time > 2.5, `the worklet's time went on ${b.audio.time - a.audio.time} s`);
  assert.ok((b.audio.played - a.audio.played) / b.audio.rate > 2.5, 'the worklet played the engine\'s sound');
  assert.equal(b.audio.underruns, 0);
  assert.equal(b.ended, false);

  await page.keyboard.down('Escape');
  await sleep(100);
  await page.keyboard.up('Escape');
  const s = await waitEnded(page, 5000);
  assert.equal(s.status, 0);
  assert.equal(s.chained, null);
  const reference = runNative('intro', ['--keys=1 hold esc 0.1'], nativeDataDir('esc'));
  assert.equal(s.output.join('\n') + '\n', reference.stdout);  // the credits, as natively
  // Nothing sounds any more: the sound is suspended, its clock stands.
  await page.waitForFunction('qzPage.soundSuspended', { timeout: 3000 });
  const before = (await state(page)).audio.time;
  await sleep(500);
  assert.equal((await state(page)).audio.time, before);
  await page.close();
});

test('a title frame on the page is the native headless picture, scaled', async () => {
  const keys = '5 tap space; 9 tap space';
  const frame = 1050;  // the title, the logo whole
  const dir = nativeDataDir('title');
  runNative('intro', [`--keys=${keys}`, '--frames=frames', `--frame-every=${frame}`, '--time-limit=20'], dir);
  const png = path.join(dir, 'frames', `frame-${String(frame).padStart(6, '0')}.png`);
  const page = await openPage(`program=intro&clock=virtual&scaling=sharp&hold=${frame}&keys=${encodeURIComponent(keys)}`,
    { width: 1700, height: 1400 });
  await page.click('#overlay');
  await page.waitForFunction(`qzPage.held === ${frame}`, { timeout: 60000 });
  // 5 x 6 device pixels a screen pixel: 1600 x 1200, 4:3.
  await page.evaluate(() => {
    const s = document.getElementById('stage');
    s.style.width = '1600px';
    s.style.maxWidth = 'none';
    s.style.height = '1200px';
  });
  const canvas = await page.$('#screen');
  const shot = path.join(work, 'title-shot.png');
  await canvas.screenshot({ path: shot });
  const rgb = (args) => execFileSync('convert', [...args, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 });
  const seen = rgb([shot]);
  const wanted = rgb([png, '-sample', '1600x1200!']);
  assert.equal(seen.length, wanted.length);
  let differing = 0;
  for (let i = 0; i < seen.length; i += 3) {
    if (seen[i] !== wanted[i] || seen[i + 1] !== wanted[i + 1] || seen[i + 2] !== wanted[i + 2]) ++differing;
  }
  assert.equal(differing, 0, `${differing} of ${seen.length / 3} pixels differ`);
  await page.close();
});

test("the user's own files without QZ.FNT: the program's message on the page", async () => {
  const dir = path.join(work, 'no-font');
  fs.cpSync(demo, dir, { recursive: true });
  fs.rmSync(path.join(dir, 'QZ.FNT'));
  const reference = runNative('intro', [], dir);
  assert.equal(reference.status, 1);
  // What is missing, in one line (a second says where it was looked for).
  const line = reference.stderr.trim().split('\n')[0];
  assert.match(line, /QZ\.FNT is missing/);

  const page = await openPage('program=intro&clock=virtual');
  const input = await page.$('#files-input');
  await input.uploadFile(...fs.readdirSync(dir).map((f) => path.join(dir, f)));
  await page.waitForFunction(() => document.getElementById('files-state').textContent.startsWith('your'));
  await page.click('#overlay');
  const s = await waitEnded(page, 20000);
  assert.equal(s.status, 1);
  assert.equal(s.frames, 0, 'nothing changed on the screen');
  assert.equal(await page.$eval('#message', (e) => e.textContent), line);
  assert.equal(s.errors[0], line);
  // Back to the demo data, and again: a new run, from the start.
  await page.click('#demo-files');
  await page.click('#run');
  const again = await waitEnded(page, 60000);
  assert.equal(again.status, 0);
  assert.equal(again.chained, 'QZ.DEM QZ');
  assert.ok(again.frames > 100);
  await page.close();
});

// The page around the run.

const touchPhone = { width: 390, height: 844, isMobile: true, hasTouch: true };
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

test('a focused slider takes the arrow keys during a run; the program does not see them', async () => {
  const page = await openPage('program=intro&hashlog');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.refreshes > 70', { timeout: 10000 });
  await page.focus('#volume');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowLeft');
  assert.equal(await page.$eval('#volume', (e) => e.value), '77');
  await sleep(1000);
  await page.click('#run');  // Stop
  const s = await waitEnded(page, 10000);
  assert.equal(s.stopped, true);
  assert.match(await page.$eval('#after-text', (e) => e.textContent), /Stopped/);
  assert.equal(await page.$eval('#run', (e) => e.textContent), 'Play again');
  // Frame for frame the native run without keys, so the opening scene did not
  // end on an arrow (the last refresh, at the stop, aside).
  const dir = nativeDataDir('no-keys');
  runNative('intro', ['--hash-log=native.log', '--time-limit=20'], dir);
  const expected = fs.readFileSync(path.join(dir, 'native.log'), 'utf8').split('\n');
  const seen = s.hashes.trim().split('\n').slice(0, -1);
  assert.ok(seen.length > 140, `${seen.length} refreshes`);
  assert.deepEqual(seen, expected.slice(0, seen.length));
  await page.close();
});

test('Tab moves the focus: it does not start a run, and leaves the stage during one', async () => {
  const page = await openPage('program=intro&clock=virtual&hold=2000');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'stage');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'play');
  assert.equal((await state(page)).running, false);
  await page.keyboard.press('Enter');
  await page.waitForFunction('qzPage.running');
  assert.equal(await focused(page), 'stage', 'a run gives the stage the focus');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'run');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await focused(page), 'stage');
  assert.equal((await state(page)).running, true);
  await page.close();
});

test("on a touch screen the on-screen Esc finishes the ending", async () => {
  const page = await openPage('program=ending&clock=virtual', touchPhone);
  await page.tap('#overlay');
  await page.waitForFunction('qzPage.frames > 10');
  const esc = await box(page, '#key-esc');
  assert.ok(esc.width >= 44 && esc.height >= 44, `the key is ${esc.width}x${esc.height}`);
  // Esc darkens the crawl, any key ends the wait on the closing picture, Esc
  // ends the white screen: a tap now and then gets through all three.
  for (let i = 0; i < 30 && !(await state(page)).ended; ++i) {
    await page.tap('#key-esc');
    await sleep(1000);
  }
  const s = await state(page);
  assert.equal(s.ended, true);
  assert.equal(s.status, 0);
  assert.equal(s.stopped, false);
  await page.close();
});

test("after ESC the intro's credits show on the text screen, as the native intro prints them", async () => {
  const reference = runNative('intro', ['--keys=1 hold esc 0.1'], nativeDataDir('credits'));
  const page = await openPage('program=intro&clock=virtual');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.frames > 0');
  await page.keyboard.press('Escape');
  const s = await waitEnded(page, 30000);
  assert.equal(s.status, 0);
  const text = await page.$eval('#text-screen', (e) => (e.hidden ? null : e.textContent));
  assert.equal(text.split('\n').length, 25);
  assert.equal(text.replace(/\n+$/, ''), reference.stdout.replace(/\n+$/, ''));
  // In the picture's place (to the scale's rounding).
  const [textBox, stageBox] = [await box(page, '#text-screen'), await box(page, '#stage')];
  for (const side of ['left', 'top', 'right', 'bottom']) {
    assert.ok(Math.abs(textBox[side] - stageBox[side]) < 0.5, `${side}: ${textBox[side]}, ${stageBox[side]}`);
  }
  await page.close();
});

test('a phone on its side and upright: the whole picture, the strip and 44-pixel controls in view', async () => {
  for (const viewport of [{ ...touchPhone, width: 844, height: 390 }, touchPhone]) {
    const page = await openPage('program=intro&clock=virtual&hold=300', viewport);
    await page.tap('#overlay');
    await page.waitForFunction('qzPage.held !== null');
    const where = `${viewport.width}x${viewport.height}`;
    const picture = await box(page, '#stage');
    assert.ok(picture.left >= 0 && picture.top >= 0 && picture.right <= viewport.width && picture.bottom <= viewport.height,
      `${where}: the picture ${JSON.stringify(picture)}`);
    assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `${where}: 4:3`);
    assert.ok(Math.max(picture.width / viewport.width, picture.height / viewport.height) > 0.85,
      `${where}: the picture is large (${picture.width}x${picture.height})`);
    for (const id of ['key-esc', 'key-space', 'run']) {
      const b = await box(page, `#${id}`);
      assert.ok(b.right <= viewport.width && b.bottom <= viewport.height, `${where}: #${id} in view`);
    }
    const small = await page.$$eval('button, select, input, .file-button', (all) => all
      .filter((e) => e.offsetParent !== null && !e.closest('.file-button, [hidden]'))
      .map((e) => ({ e: e.id || e.className, r: e.getBoundingClientRect() }))
      .filter(({ r }) => r.width < 44 || r.height < 44).map(({ e, r }) => `${e} ${r.width}x${r.height}`));
    assert.deepEqual(small, [], `${where}: touch targets under 44 px`);
    assert.deepEqual(page.consoleErrors, []);
    await page.close();
  }
});

test('after one visit the page loads and plays with the network off', async () => {
  const own = await startServer();
  try {
    const page = await openPage('program=intro&clock=virtual&hold=50', undefined, own.at);
    await page.waitForFunction('qzPage.offline === "ready"', { timeout: 30000 });
    own.process.kill();
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction('qzPage.loaded', { timeout: 30000 });
    await page.click('#overlay');
    await page.waitForFunction('qzPage.held === 50', { timeout: 30000 });
    assert.ok((await state(page)).frames > 10);
    assert.deepEqual(page.outside, []);
    await page.close();
  } finally {
    own.process.kill();
  }
});

test('a new build replaces the offline copy', async () => {
  const folder = path.join(work, 'next-build');
  fs.cpSync(site, folder, { recursive: true });
  const own = await startServer(folder);
  const caches = (page) => page.evaluate(() => caches.keys());
  try {
    const page = await openPage('clock=virtual', undefined, own.at);
    await page.waitForFunction('qzPage.offline === "ready"', { timeout: 30000 });
    const first = await caches(page);
    assert.equal(first.length, 1);
    // The next build: another page, so another name in the worker.
    const worker = path.join(folder, 'qz-sw.js');
    const build = /const kBuild = '([0-9a-f]+)'/.exec(fs.readFileSync(worker, 'utf8'))[1];
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(build, 'f'.repeat(build.length)));
    fs.appendFileSync(path.join(folder, 'index.html'), '<!-- the next build -->\n');
    const later = new Date(Date.now() + 60000);  // not the first build's second, for the server's Last-Modified
    for (const f of [worker, path.join(folder, 'index.html')]) fs.utimesSync(f, later, later);
    await page.reload();
    await page.waitForFunction(() => caches.keys().then((k) => k.length === 1 && k[0].endsWith('ffff')), { timeout: 30000 });
    await page.reload();
    await page.waitForFunction('qzPage.loaded');
    assert.match(await page.content(), /the next build/);
    await page.close();
  } finally {
    own.process.kill();
  }
});

test("wrong page parameters: each told in the page's words, and the page goes on without it", async () => {
  for (const c of [
    { query: 'program=xyz&clock=xyz&scaling=blurry&hold=-1', lines: [
      'program=xyz: there is no such program here, only intro and ending; the page uses intro.',
      'clock=xyz: the clock is real (as on a PC) or virtual (as fast as it goes); the page uses real.',
      'scaling=blurry: the picture is smooth or sharp; the page uses smooth.',
      'hold=-1: the frame to stop on is a whole number, 0 or more; the page stops on none.',
    ] },
    { query: 'hold=abc&scale=abc&language=fr', lines: [
      'scale: the page has no such parameter and goes on without it; it knows program, clock, keys, hashlog, hold, presentlog, opl, scaling, language, captions.',
      'language=fr: the language is ko (the Korean original), en (with English captions) or edition (the English edition); the page keeps the last choice made on it.',
      'hold=abc: the frame to stop on is a whole number, 0 or more; the page stops on none.',
    ] },
  ]) {
    const page = await openPage(c.query);
    assert.deepEqual(await page.$$eval('#problems li', (all) => all.map((e) => e.textContent)), c.lines);
    assert.equal(await page.$eval('#program', (e) => e.value), 'intro');
    assert.equal(await page.$eval('#scaling', (e) => e.value), 'smooth');
    await page.close();
  }
});

test('a hidden page pauses the machine and the sound, and goes on when shown', async () => {
  const page = await openPage('program=intro');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.audio && qzPage.audio.started', { timeout: 10000 });
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await sleep(300);
  const a = await state(page);
  await sleep(1500);
  const b = await state(page);
  assert.equal(b.paused, true);
  assert.ok(b.refreshes - a.refreshes <= 1, `refreshes while hidden: ${b.refreshes - a.refreshes}`);
  assert.ok(b.audio.time - a.audio.time < 0.2, 'the sound stopped');
  await setHidden(false);
  await sleep(1500);
  const c = await state(page);
  assert.equal(c.paused, false);
  assert.ok(c.refreshes - b.refreshes > 60, `refreshes once shown: ${c.refreshes - b.refreshes}`);
  assert.equal(c.audio.underruns, 0);
  assert.equal(c.ended, false);
  await page.close();
});

// The cues of a WebVTT file: start and end in ms, and the text's lines.
function readCues(file) {
  const cues = [];
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const ms = (s) => { const [h, m, rest] = s.split(':'); return ((Number(h) * 60 + Number(m)) * 60 + Number(rest)) * 1000; };
  for (let i = 0; i < lines.length; ++i) {
    const m = /^(\S+) --> (\S+)$/.exec(lines[i]);
    if (!m) continue;
    const text = [];
    while (i + 1 < lines.length && lines[i + 1] !== '') text.push(lines[++i]);
    cues.push({ start: Math.round(ms(m[1])), end: Math.round(ms(m[2])), lines: text });
  }
  return cues;
}

test('captions on the page: the lines on screen under the picture, aria-live, CC and the language', async () => {
  const frame = 700;  // 10 s into the prologue
  const dir = nativeDataDir('captions');
  runNative('intro', ['--hash-log=native.log', '--caption-language=en', '--captions=en.vtt', '--time-limit=12'], dir);
  runNative('intro', ['--captions=ko.vtt', '--time-limit=12'], dir);
  const t = Number(fs.readFileSync(path.join(dir, 'native.log'), 'utf8').split('\n')[frame].split(' ')[1]) / 1000;
  const onScreen = (cues) => cues.filter((c) => c.start <= t && t < c.end).flatMap((c) => c.lines);
  const english = onScreen(readCues(path.join(dir, 'en.vtt'))), korean = onScreen(readCues(path.join(dir, 'ko.vtt')));
  assert.ok(english.length >= 1 && english.length === korean.length, `${english.length} lines, ${korean.length} in Korean`);

  const page = await openPage(`program=intro&clock=virtual&language=en&captions=on&hold=${frame}`);
  assert.equal(await page.$eval('#captions', (e) => e.getAttribute('aria-live')), 'polite');
  await page.click('#overlay');
  await page.waitForFunction(`qzPage.held === ${frame}`, { timeout: 60000 });
  const shown = () => page.$$eval('#captions div', (ds) => ds.map((d) => d.textContent));
  assert.deepEqual(await shown(), english);
  await page.select('#language', 'ko');
  assert.deepEqual(await shown(), korean);
  await page.click('#cc');
  assert.equal(await page.$eval('#cc', (e) => e.getAttribute('aria-pressed')), 'false');
  assert.deepEqual(await shown(), []);
  await page.click('#cc');
  assert.deepEqual(await shown(), korean);
  // Every Korean line the page was handed so far is the native run's, in order.
  const seen = await page.evaluate(() => window.qzPage.captions);
  const native = [...new Set(readCues(path.join(dir, 'ko.vtt')).filter((c) => c.start <= t).flatMap((c) => c.lines))];
  assert.deepEqual(seen, native);
  await page.close();
});

// On the real clock each picture goes to the canvas at an animation frame
// (the display's refresh), and animation frames are asked for only while a
// new picture waits: the opening's 12 pictures a second cost about 12
// animation frames a second, not the display's 60, and none is lost.
test('the page shows its pictures at animation frames, asked for only while one waits', async () => {
  const page = await openPage('program=intro&clock=real');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.frames > 0');
  const from = await state(page);
  await sleep(4000);
  const to = await state(page);
  const pictures = to.frames - from.frames, presented = to.presented - from.presented;
  const asked = to.animationFrames - from.animationFrames;
  assert.ok(pictures > 30, `${pictures} pictures in 4 s`);
  assert.ok(presented >= pictures - 2, `${presented} of ${pictures} pictures presented`);
  assert.ok(asked <= 2 * pictures + 4, `${asked} animation frames for ${pictures} pictures`);
  await page.close();
});

// The page's presenter is the window's: at the display's 60 Hz (headless
// chromium's animation frames) a 70 Hz machine shows 60 of every 70
// frames, the 10 skipped spread out, never two within 6 frames. The
// presentlog parameter asks for every animation frame and notes the frame
// each shows. An animation frame the loaded machine missed may leave one
// window of 70 off by a frame, and a skip pair closer: a few are let pass.
test('at 60 animation frames a second the page shows 60 of every 70 machine frames, the skips spread out', async () => {
  const page = await openPage('program=intro&clock=real&presentlog');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.presentLog.length > 30');
  await sleep(6000);
  const log = await page.evaluate(() => qzPage.presentLog.slice(30));
  await page.close();
  const seconds = (log[log.length - 1][0] - log[0][0]) / 1000;
  assert.ok(log.length > 55 * seconds, `${log.length} animation frames in ${seconds} s`);
  const shown = new Set();
  for (let i = 1; i < log.length; ++i) {
    assert.ok(log[i][1] >= log[i - 1][1], `frame ${log[i][1]} after frame ${log[i - 1][1]}`);
    shown.add(log[i][1]);
  }
  const first = log[1][1], last = log[log.length - 1][1];
  const windows = [];
  for (let s = first; s + 70 <= last; s += 70) {
    let n = 0;
    for (let k = s; k < s + 70; ++k) n += shown.has(k);
    windows.push(n);
  }
  let previous = -100, close = 0;
  for (let k = first; k <= last; ++k) {
    if (shown.has(k)) continue;
    if (k - previous < 6) ++close;
    previous = k;
  }
  const pattern = windows.map((n) => `${n}/${70 - n}`).join(' ');
  assert.ok(windows.length >= 4, `shown/skipped per 70 frames: ${pattern}`);
  assert.ok(windows.filter((n) => n < 59 || n > 61).length <= 1, `shown/skipped per 70 frames: ${pattern}`);
  assert.ok(close <= 2, `${close} skips within 6 frames of the one before; ${pattern}`);
});
