'use strict';
// The page as visitors meet it: the browser's own keys, one download of
// each file, every control in view on a laptop screen while a program
// plays, a fresh press after a run, the captions' frames and the first
// visit's language, and axe-core's checks.
//   NODE_PATH=build/npm/node_modules node --test tests/web/
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  site, nativeDataDir, runNative, startServer, openPage, state, waitEnded, sleep, box,
} = require('./harness.js');

const seconds = (s) => s.split(':').reduce((a, b) => a * 60 + Number(b), 0);

// A key event sent to the picture as the browser would: whether the page
// (the program's frontend) prevented its default.
const prevented = (page, init) => page.evaluate((i) => {
  const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i });
  document.getElementById('stage').dispatchEvent(e);
  return e.defaultPrevented;
}, init);

test("the browser's keys stay the browser's and never reach the program; the program's keys are its", async () => {
  const page = await openPage('program=intro&hashlog');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.refreshes > 70', { timeout: 10000 });
  for (const init of [
    { code: 'Equal', key: '=', ctrlKey: true }, { code: 'Minus', key: '-', ctrlKey: true },
    { code: 'Digit0', key: '0', ctrlKey: true }, { code: 'KeyR', key: 'r', ctrlKey: true },
    { code: 'KeyF', key: 'f', ctrlKey: true }, { code: 'KeyL', key: 'l', ctrlKey: true },
    { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true }, { code: 'KeyQ', key: 'q', metaKey: true },
    { code: 'ControlLeft', key: 'Control', ctrlKey: true }, { code: 'AltLeft', key: 'Alt', altKey: true },
    { code: 'F5', key: 'F5' }, { code: 'F11', key: 'F11' }, { code: 'F12', key: 'F12' },
  ]) {
    assert.equal(await prevented(page, init), false, JSON.stringify(init));
  }
  // Any key ends the opening scene: frame for frame the native run without
  // keys shows that none of those reached the program.
  await sleep(500);
  await page.click('#run');  // Stop
  const s = await waitEnded(page, 10000);
  const dir = nativeDataDir('browser-keys');
  runNative('intro', ['--hash-log=native.log', '--time-limit=20'], dir);
  const expected = fs.readFileSync(path.join(dir, 'native.log'), 'utf8').split('\n');
  const seen = s.hashes.trim().split('\n').slice(0, -1);
  assert.ok(seen.length > 100, `${seen.length} refreshes`);
  assert.deepEqual(seen, expected.slice(0, seen.length));
  await page.close();

  const ending = await openPage('program=ending&clock=virtual&hold=100000');
  await ending.click('#overlay');
  await ending.waitForFunction('qzPage.frames > 10');
  for (const init of [
    { code: 'Escape', key: 'Escape' }, { code: 'Space', key: ' ' }, { code: 'Enter', key: 'Enter' },
    { code: 'KeyA', key: 'a' }, { code: 'Digit1', key: '1' }, { code: 'ArrowUp', key: 'ArrowUp' },
    { code: 'F1', key: 'F1' }, { code: 'F10', key: 'F10' }, { code: 'KeyA', key: 'A', shiftKey: true },
  ]) {
    assert.equal(await prevented(ending, init), true, JSON.stringify(init));
  }
  await ending.close();
});

test('a first visit downloads each file once, and the offline copy is made of them', async () => {
  const own = await startServer();
  try {
    const page = await openPage('program=intro&clock=virtual', undefined, own.at);
    await page.waitForFunction('qzPage.offline === "ready"', { timeout: 30000 });
    const bodies = new Map();
    for (const r of own.requests.filter((q) => q.status === 200)) bodies.set(r.path, (bodies.get(r.path) || 0) + 1);
    const twice = [...bodies].filter(([, n]) => n > 1);
    assert.deepEqual(twice, [], `downloaded more than once: ${JSON.stringify(twice)}`);
    for (const name of ['/index.html', '/qz.js', '/qz.wasm', '/qz.data', '/qz-page.js']) {
      assert.equal(bodies.get(name), 1, `${name} downloaded`);
    }
    // The worker's copy is whole: the page is the one served, the engine's files their full size.
    const cached = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const size = async (f) => (await (await cache.match(f)).arrayBuffer()).byteLength;
      return { page: await (await cache.match('index.html')).text(), wasm: await size('qz.wasm'), data: await size('qz.data') };
    });
    assert.equal(cached.page, fs.readFileSync(path.join(site, 'index.html'), 'utf8'));
    assert.equal(cached.wasm, fs.statSync(path.join(site, 'qz.wasm')).size);
    assert.equal(cached.data, fs.statSync(path.join(site, 'qz.data')).size);
    await page.close();
  } finally {
    own.process.kill();
  }
});

// The controls and the messages a visitor may need while a program plays.
const inView = (page, viewport) => page.$$eval(
  'button, select, input, .file-button, #program-note, #problems, #message, #captions, #language',
  (all, v) => all
    .filter((e) => e.offsetParent !== null && !e.closest('.file-button') && getComputedStyle(e).display !== 'none')
    .map((e) => ({ e: e.id || e.className || e.tagName, r: e.getBoundingClientRect() }))
    .filter(({ r }) => r.left < 0 || r.top < 0 || r.right > v.width || r.bottom > v.height)
    .map(({ e, r }) => `${e} at ${Math.round(r.left)},${Math.round(r.top)}..${Math.round(r.right)},${Math.round(r.bottom)}`),
  viewport);

test('on laptop screens every control and message is in view while a program plays', async () => {
  for (const viewport of [{ width: 1366, height: 768 }, { width: 1280, height: 720 }]) {
    const where = `${viewport.width}x${viewport.height}`;
    // A parameter problem, a note on the next run and a message, all at once.
    const page = await openPage('program=intro&scale=abc&captions=on&language=en', viewport);
    await page.click('#overlay');
    await page.waitForFunction('qzPage.refreshes > 700 && document.querySelector("#captions div")', { timeout: 30000 });
    await page.select('#program', 'ending');
    await page.evaluate(() => { document.getElementById('message').textContent = 'A new build of the page is here: reload the page to use it.'; });
    assert.notEqual(await page.$eval('#program-note', (e) => e.textContent), '');
    assert.deepEqual(await inView(page, viewport), [], where);
    const picture = await box(page, '#stage');
    assert.ok(picture.height > viewport.height * 0.75, `${where}: the picture is ${picture.width}x${picture.height}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, `${where}: no sideways scrolling`);
    if (process.env.QZ_PAGE_SHOTS) await page.screenshot({ path: path.join(process.env.QZ_PAGE_SHOTS, `playing-${where}.png`) });
    await page.close();
  }
});

test('after a run a fresh press on the picture starts the next; the keys of the run that ended it do not', async () => {
  const page = await openPage('program=intro&clock=virtual');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.frames > 0');
  await page.keyboard.down('Escape');  // ends the intro, and is still held
  await waitEnded(page, 30000);
  const early = await page.evaluate(() => performance.now() - window.qzPage.endedAt);
  await page.keyboard.down('Escape');  // its auto-repeat
  await page.keyboard.up('Escape');
  await page.keyboard.press('Escape');  // a second Esc soon after
  const late = await page.evaluate(() => performance.now() - window.qzPage.endedAt);
  assert.ok(early < 500 && late < 500, `checked ${early}..${late} ms after the end`);
  await sleep(100);
  assert.equal((await state(page)).running, false);

  await sleep(500);
  await page.keyboard.press('Enter');
  await page.waitForFunction('qzPage.running');
  await page.click('#run');  // Stop
  await waitEnded(page, 10000);
  await sleep(600);
  await page.click('#stage');
  await page.waitForFunction('qzPage.running');
  await page.close();
});

test('captions show each caption frame whole: roll-up lines, a block at once, nothing once the program ends', async () => {
  // Browsers that do not put Korean first get English captions on; the
  // visitor's one click lasts to the next visit.
  const withLanguage = (language) => (p) => p.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, 'languages', { get: () => [l] });
  }, language);
  const korean = await openPage('program=ending&clock=virtual', undefined, undefined, withLanguage('ko-KR'));
  assert.deepEqual(await korean.evaluate(() => [document.getElementById('cc').getAttribute('aria-pressed'),
    document.getElementById('language').value]), ['false', 'ko']);
  await korean.close();
  const page = await openPage('program=ending&clock=virtual&hold=20', undefined, undefined, withLanguage('en-GB'));
  const choice = () => page.evaluate(() => [document.getElementById('cc').getAttribute('aria-pressed'),
    document.getElementById('language').value]);
  assert.deepEqual(await choice(), ['true', 'en']);

  await page.click('#overlay');
  await page.waitForFunction('qzPage.held !== null');  // the program hands nothing now
  // The caption frames as the program hands them to the page.
  const hand = (korean, english, block) => page.evaluate((k, e, b) => {
    window.qzPage.module.qzCaptions(k, e, b);
    const region = document.getElementById('captions');
    return [...region.children].map((d) => ({ block: d.classList.contains('block'), text: d.innerText }));
  }, korean, english, block);
  const first = await page.$('#captions');
  assert.deepEqual(await hand('가\n나\n다', 'one\ntwo\nthree', false),
    [{ block: false, text: 'one' }, { block: false, text: 'two' }, { block: false, text: 'three' }]);
  // The crawl moves on: the lines that stay are the same elements, so the
  // live region announces the new line only.
  const kept = await page.evaluateHandle(() => document.querySelector('#captions div:nth-child(2)'));
  assert.deepEqual(await hand('나\n다\n라', 'two\nthree\nfour', false),
    [{ block: false, text: 'two' }, { block: false, text: 'three' }, { block: false, text: 'four' }]);
  assert.ok(await page.evaluate((k) => k === document.querySelector('#captions div:nth-child(1)'), kept), 'the line moved up');
  // A still screen of eleven lines: one element, every line in order.
  const eleven = Array.from({ length: 11 }, (_, i) => `line ${i + 1}`);
  const block = await hand(eleven.map((l) => `${l} ko`).join('\n'), eleven.join('\n'), true);
  assert.equal(block.length, 1);
  assert.equal(block[0].block, true);
  assert.deepEqual(block[0].text.split('\n'), eleven);
  const lines = await page.$$eval('#captions .block > div', (ds) => ds.map((d) => {
    const r = d.getBoundingClientRect(), c = document.getElementById('captions').getBoundingClientRect();
    return r.bottom <= c.bottom + 0.5 && r.right <= c.right + 0.5 && r.width > 0;
  }));
  assert.deepEqual(lines, eleven.map(() => true), 'every line of the block is drawn');
  assert.deepEqual(await hand('', '', false), []);
  assert.equal(await page.evaluate((f) => f === document.getElementById('captions'), first), true);

  await page.click('#cc');
  await page.close();
  const again = await openPage('program=ending&clock=virtual', undefined, undefined, withLanguage('en-GB'));
  assert.equal(await again.$eval('#cc', (e) => e.getAttribute('aria-pressed')), 'false');
  await again.close();
});

test("the closing picture's caption is its whole block, as the native run's captions have it", async () => {
  const frame = 1500, keys = '2 tap esc';  // the closing picture, still
  const dir = nativeDataDir('closing');
  runNative('ending', ['--hash-log=native.log', `--keys=${keys}`, '--caption-language=en', '--captions=en.vtt', '--time-limit=30'], dir);
  const t = Number(fs.readFileSync(path.join(dir, 'native.log'), 'utf8').split('\n')[frame].split(' ')[1]) / 1e6;
  const cues = fs.readFileSync(path.join(dir, 'en.vtt'), 'utf8').split('\n\n').map((c) => c.split('\n'))
    .map((c) => c.slice(c.findIndex((l) => / --> /.test(l)))).filter((c) => c.length > 1 && / --> /.test(c[0]))
    .map(([time, ...lines]) => ({ time: time.split(' --> ').map(seconds), lines }));
  const native = cues.filter((c) => c.time[0] <= t && t < c.time[1]).map((c) => c.lines);
  assert.equal(native.length, 1, 'one cue at a time');
  assert.ok(native[0].length >= 8, `the block has ${native[0].length} lines`);

  const page = await openPage(`program=ending&clock=virtual&captions=on&language=en&hold=${frame}&keys=${encodeURIComponent(keys)}`);
  await page.click('#overlay');
  await page.waitForFunction(`qzPage.held === ${frame}`, { timeout: 60000 });
  const shown = await page.$$eval('#captions > div', (ds) => ds.map((d) => ({ block: d.classList.contains('block'),
    lines: [...d.children].map((row) => row.textContent) })));
  assert.deepEqual(shown, [{ block: true, lines: native[0] }]);
  await page.close();
});

test('a program that ends leaves no captions under what follows it', async () => {
  const page = await openPage('program=intro&clock=virtual&captions=on&language=en');
  await page.click('#overlay');
  await page.waitForFunction('document.querySelector("#captions div")', { timeout: 30000 });
  await page.keyboard.press('Escape');
  await waitEnded(page, 30000);
  assert.equal(await page.$eval('#captions', (e) => e.children.length), 0);
  await page.close();
});

test('full screen: the player alone, Esc locked for the program where the browser can, a control to leave', async () => {
  const viewport = { width: 1366, height: 768 };
  const page = await openPage('program=ending&clock=virtual&hold=5000', viewport);
  await page.click('#overlay');
  await page.click('#fullscreen');
  await page.waitForFunction('document.fullscreenElement && document.fullscreenElement.id === "player"');
  await page.waitForFunction('!document.getElementById("leave-fullscreen").hidden');
  const leave = await box(page, '#leave-fullscreen');
  assert.ok(leave.width >= 44 && leave.right <= viewport.width && leave.bottom <= viewport.height, JSON.stringify(leave));
  const lockable = await page.evaluate(() => Boolean(navigator.keyboard && navigator.keyboard.lock));
  const message = await page.$eval('#message', (e) => e.textContent);
  assert.equal(message.includes('the browser takes the first Esc'), !lockable, message);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stage');
  await page.click('#leave-fullscreen');
  await page.waitForFunction('!document.fullscreenElement && document.getElementById("leave-fullscreen").hidden');
  await page.close();
});

test('axe-core finds nothing on the page, before and during a run', async () => {
  const axe = require.resolve('axe-core/axe.min.js');
  const page = await openPage('program=intro&clock=virtual&captions=on&language=en');
  const check = async (when) => {
    await page.addScriptTag({ path: axe });
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(found, [], when);
  };
  await check('before a run');
  await page.click('#overlay');
  await page.waitForFunction('qzPage.refreshes > 700');
  await check('during a run');
  await page.close();
});
