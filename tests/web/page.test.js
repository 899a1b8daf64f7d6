'use strict';
// The browser build in a real browser: Debian's chromium, headless, driven
// by puppeteer-core, against a static server on 127.0.0.1 serving
// build-web/. The native programs in build/ are the reference.
//   NODE_PATH=build/npm/node_modules node --test tests/web/
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build-web');
const native = path.join(root, 'build');
const demo = path.join(native, 'demo-data');
const chromium = process.env.QZ_CHROMIUM || '/usr/bin/chromium';

let server, browser, base, work;

// The argument list every launch of chromium here gets.
function chromiumArgs(profile) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-gpu', '--disable-quic', '--force-color-profile=srgb', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return args;
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-web-'));
  server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', site],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the static server did not start')), 10000);
    server.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
  });
  base = `http://127.0.0.1:${port}/index.html`;
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args: chromiumArgs(path.join(work, 'profile')),
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) process.kill(server.pid);
  fs.rmSync(work, { recursive: true, force: true });
});

// A copy of the demo data with stand-ins for the game and the demo that
// note how they were started, for the native runs.
function nativeDataDir(name) {
  const dir = path.join(work, name);
  fs.cpSync(demo, dir, { recursive: true });
  for (const program of ['QZ.GAM', 'QZ.DEM']) {
    fs.writeFileSync(path.join(dir, program), `#!/bin/sh\necho "${program} $*" > started.txt\n`, { mode: 0o755 });
  }
  return dir;
}

function runNative(program, args, cwd) {
  const r = spawnSync(path.join(native, program), ['--video=headless', ...args, 'QZ'], { cwd, encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

async function openPage(query, viewport = { width: 1100, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, deviceScaleFactor: 1 });
  const outside = [];
  page.on('request', (r) => { if (!r.url().startsWith(base.replace('index.html', ''))) outside.push(r.url()); });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(`${base}?${query}`);
  await page.waitForFunction('qzPage.loaded', { timeout: 30000 });
  page.outside = outside;
  return page;
}

const state = (page) => page.evaluate(() => {
  const { module, ...rest } = window.qzPage;
  return rest;
});

async function waitEnded(page, timeout) {
  await page.waitForFunction('qzPage.ended', { timeout, polling: 100 });
  return state(page);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
      assert.match(await page.$eval('#after-text', (e) => e.textContent), new RegExp(`would start now:\\s*${c.chained}`));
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

test("the user's own files without QZ.FNT: the program's one-line message on the page", async () => {
  const dir = path.join(work, 'no-font');
  fs.cpSync(demo, dir, { recursive: true });
  fs.rmSync(path.join(dir, 'QZ.FNT'));
  const reference = runNative('intro', [], dir);
  assert.equal(reference.status, 1);
  const line = reference.stderr.trim();
  assert.ok(line.length > 0 && !line.includes('\n'), `one line: ${reference.stderr}`);

  const page = await openPage('program=intro&clock=virtual');
  const input = await page.$('#files-input');
  await input.uploadFile(...fs.readdirSync(dir).map((f) => path.join(dir, f)));
  await page.waitForFunction(() => document.getElementById('files-state').textContent.startsWith('your'));
  await page.click('#overlay');
  const s = await waitEnded(page, 20000);
  assert.equal(s.status, 1);
  assert.equal(s.frames, 0, 'nothing changed on the screen');
  assert.equal(await page.$eval('#message', (e) => e.textContent), line);
  // Back to the demo data, and again: a new run, from the start.
  await page.click('#demo-files');
  await page.click('#again');
  const again = await waitEnded(page, 60000);
  assert.equal(again.status, 0);
  assert.equal(again.chained, 'QZ.DEM QZ');
  assert.ok(again.frames > 100);
  await page.close();
});

// The cues of a WebVTT file: start and end in ms, and the text.
function readCues(file) {
  const cues = [];
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const ms = (s) => { const [h, m, rest] = s.split(':'); return ((Number(h) * 60 + Number(m)) * 60 + Number(rest)) * 1000; };
  for (let i = 0; i < lines.length; ++i) {
    const m = /^(\S+) --> (\S+)$/.exec(lines[i]);
    if (m) cues.push({ start: Math.round(ms(m[1])), end: Math.round(ms(m[2])), text: lines[i + 1] });
  }
  return cues;
}

test('captions on the page: the lines on screen under the picture, in an aria-live region, CC and the language', async () => {
  const frame = 700;  // 10 s into the prologue
  const dir = nativeDataDir('captions');
  runNative('intro', ['--hash-log=native.log', '--caption-language=en', '--captions=en.vtt', '--time-limit=12'], dir);
  runNative('intro', ['--captions=ko.vtt', '--time-limit=12'], dir);
  const line = fs.readFileSync(path.join(dir, 'native.log'), 'utf8').split('\n')[frame].split(' ');
  const t = Number(line[1]) / 1000;
  const onScreen = (cues) => cues.filter((c) => c.start <= t && t < c.end).map((c) => c.text).slice(-3);
  const english = onScreen(readCues(path.join(dir, 'en.vtt'))), korean = onScreen(readCues(path.join(dir, 'ko.vtt')));
  assert.equal(english.length, 3);

  const page = await openPage(`program=intro&clock=virtual&captions=en&hold=${frame}`);
  assert.equal(await page.$eval('#captions', (e) => e.getAttribute('aria-live')), 'polite');
  await page.click('#overlay');
  await page.waitForFunction(`qzPage.held === ${frame}`, { timeout: 60000 });
  const shown = () => page.$$eval('#captions div', (ds) => ds.map((d) => d.textContent));
  assert.deepEqual(await shown(), english);
  if (process.env.QZ_PAGE_SHOT) await page.screenshot({ path: process.env.QZ_PAGE_SHOT });
  await page.select('#caption-language', 'ko');
  assert.deepEqual(await shown(), korean);
  await page.click('#cc');
  assert.equal(await page.$eval('#cc', (e) => e.getAttribute('aria-pressed')), 'false');
  assert.deepEqual(await shown(), []);
  await page.click('#cc');
  assert.deepEqual(await shown(), korean);
  await page.close();
});
