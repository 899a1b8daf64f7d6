'use strict';
// The page's cost in the browser, side by side with the floor (floor.html:
// a 320x200 canvas drawn at 70 Hz, a worklet tone, and the chip's work of
// the intro's music, Nuked OPL rendered in the engine's module in step
// with the sound): CPU seconds a second of chromium's renderer and GPU
// processes (and its audio service, and the whole browser), from /proc,
// over a stretch of the intro; medians and min..max of interleaved
// repetitions; the page while hidden (paused), and on the ending's still
// closing picture. Also the start-up (load, and click to first frame) and
// the OPL emulators' real-time factors in the page. It runs the page's
// bench build (the shipped page and the emulators' speed measure, which
// the floor uses too), which web.sh leaves out:
//   QZ_WEB_BENCH=1 ./web.sh
//   NODE_PATH=build/npm/node_modules node bench/web/page_cpu.js [SECONDS] [REPETITIONS] [floor,page,hidden,closing]
// QZ_BENCH_AGAINST=DIR measures another build's page beside this one's,
// interleaved: DIR is its build-web/ with its bench build's qz.* in it.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const seconds = Number(process.argv[2]) || 10;
const repetitions = Number(process.argv[3]) || 3;
const kinds = ['floor', 'page', 'hidden', 'closing'];
const only = process.argv[4] ? process.argv[4].split(',') : kinds;  // e.g. closing
const tick = 100;  // clock ticks a second (getconf CLK_TCK)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// This browser's processes: those of its own profile (other browsers on
// the machine, a test run's say, are not its cost).
function processes(browserPid, profile) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (!cmdline.includes(`--user-data-dir=${profile}`) && Number(entry) !== browserPid) continue;
      const type = /--type=([a-z-]+)/.exec(cmdline);
      const kind = !type ? 'browser' : type[1] === 'utility' && cmdline.includes('AudioService') ? 'audio' : type[1];
      out.push({ pid: Number(entry), kind, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) { /* gone */ }
  }
  return out;
}

function cpu(before, after, kind) {
  let t = 0;
  for (const p of after.filter((q) => kind === null || q.kind === kind)) {
    const b = before.find((q) => q.pid === p.pid);
    t += p.ticks - (b ? b.ticks : 0);
  }
  return t / tick / seconds;
}

async function withBrowser(fn) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-bench-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-gpu', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    return await fn(browser, profile);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function measure(base, which) {
  return withBrowser(async (browser, profile) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 1000 });
    let frames = -1;  // the closing picture's, once it stays
    if (which === 'floor') {
      await page.goto(`${base}/floor.html`);
      await page.click('canvas');
      await page.waitForFunction('floor.started');
    } else if (which === 'closing') {
      // Esc in the crawl, then the closing picture fades in and stays.
      await page.goto(`${base}/index.html?program=ending&keys=${encodeURIComponent('2 tap esc')}`);
      await page.waitForFunction('qzPage.loaded');
      await page.click('#overlay');
      for (let still = 0; still < 3;) {
        await sleep(1000);
        const now = await page.evaluate(() => qzPage.frames);
        still = now === frames ? still + 1 : 0;
        frames = now;
      }
    } else {
      await page.goto(`${base}/index.html?program=intro`);
      await page.waitForFunction('qzPage.loaded');
      await page.click('#overlay');
      await page.waitForFunction('qzPage.audio && qzPage.audio.started');
      if (which === 'hidden') {  // as when its tab is hidden
        await page.evaluate(() => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
          document.dispatchEvent(new Event('visibilitychange'));
        });
      }
    }
    await sleep(2000);
    const pid = browser.process().pid;
    const before = processes(pid, profile);
    await sleep(seconds * 1000);
    const after = processes(pid, profile);
    const result = { renderer: cpu(before, after, 'renderer'), gpu: cpu(before, after, 'gpu-process'),
      audio: cpu(before, after, 'audio'), all: cpu(before, after, null) };
    if (which === 'closing') {
      result.state = await page.evaluate(() => ({ frames: qzPage.frames, soundSuspended: qzPage.soundSuspended }));
      if (result.state.frames !== frames) throw new Error('the closing picture changed while it was measured');
    }
    if (which === 'page') {
      result.state = await page.evaluate(() => ({ refreshes: qzPage.refreshes, underruns: qzPage.audio.underruns,
        load: qzPage.loadedAt - qzPage.loadStart, firstFrame: qzPage.firstFrameAt - qzPage.startedAt }));
    }
    return result;
  });
}

async function emulatorSpeeds(base) {
  return withBrowser(async (browser) => {
    const page = await browser.newPage();
    await page.goto(`${base}/index.html?clock=virtual&hold=0`);
    await page.waitForFunction('qzPage.loaded');
    await page.click('#overlay');
    await page.waitForFunction('qzPage.held === 0');
    const out = {};
    for (const [name, kind] of [['nuked', 0], ['mame', 1], ['woody', 2], ['ken', 3]]) {
      out[name] = await page.evaluate((k) => qzPage.module._qz_opl_real_time_factor(k, 30), kind);
    }
    return out;
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => `${Math.min(...xs).toFixed(3)}..${Math.max(...xs).toFixed(3)}`;

(async () => {
  const bench = path.join(root, 'build/web/cmake/bench-page');
  const module = ['qz.js', 'qz.wasm', 'qz.data'];
  const missing = module.find((f) => !fs.existsSync(path.join(bench, f)));
  if (missing) {
    console.error(`page_cpu: no ${missing} in ${bench} (QZ_WEB_BENCH=1 ./web.sh makes it)`);
    process.exit(1);
  }
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-bench-site-'));
  fs.cpSync(path.join(root, 'build-web'), site, { recursive: true });
  for (const f of module) fs.copyFileSync(path.join(bench, f), path.join(site, f));
  fs.copyFileSync(path.join(__dirname, 'floor.html'), path.join(site, 'floor.html'));
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', site],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((res) => server.stdout.on('data', (d) => { const m = /port (\d+)/.exec(String(d)); if (m) res(m[1]); }));
  const base = `http://127.0.0.1:${port}`;
  const against = process.env.QZ_BENCH_AGAINST;
  if (against) fs.cpSync(against, path.join(site, 'against'), { recursive: true });
  try {
    const runs = { floor: [], page: [], hidden: [], closing: [] };
    const againstRuns = { page: [], hidden: [], closing: [] };
    for (let i = 0; i < repetitions; ++i) {
      for (const which of only) {
        runs[which].push(await measure(base, which));
        if (against && which !== 'floor') againstRuns[which].push(await measure(`${base}/against`, which));
      }
    }
    const line = (label, f) => {
      const a = runs.floor.map(f), b = runs.page.map(f);
      console.log(`${label.padEnd(16)} floor ${median(a).toFixed(3)} (${range(a)})   page ${median(b).toFixed(3)} (${range(b)})   ratio ${(median(b) / median(a)).toFixed(2)}`);
    };
    console.log(`CPU seconds a second over ${seconds} s, ${repetitions} repetitions, median (min..max):`);
    if (runs.floor.length && runs.page.length) {
      line('renderer', (r) => r.renderer);
      line('gpu process', (r) => r.gpu);
      line('renderer + gpu', (r) => r.renderer + r.gpu);
      line('audio service', (r) => r.audio);
      line('whole browser', (r) => r.all);
    }
    const pages = [['the page hidden (paused)', 'hidden', runs], ['the still closing picture', 'closing', runs]];
    if (against) {
      pages.push(['against: the playing intro', 'page', againstRuns], ['against: the page hidden (paused)', 'hidden', againstRuns],
        ['against: the still closing picture', 'closing', againstRuns]);
    }
    for (const [label, which, from] of pages) {
      if (!from[which].length) continue;
      const m = (f) => `${median(from[which].map(f)).toFixed(3)} (${range(from[which].map(f))})`;
      console.log(`${label}: renderer ${m((r) => r.renderer)}, gpu ${m((r) => r.gpu)}, audio ${m((r) => r.audio)}, whole browser ${m((r) => r.all)}`);
    }
    if (runs.closing.length) console.log(`the closing picture's sound suspended: ${runs.closing.map((r) => r.state.soundSuspended).join(' ')}`);
    if (!runs.page.length) return;
    const s = runs.page.map((r) => r.state);
    console.log(`page: load ${median(s.map((x) => x.load)).toFixed(0)} ms, click to first frame ${median(s.map((x) => x.firstFrame)).toFixed(0)} ms, underruns ${s.map((x) => x.underruns).join(' ')}`);
    const speeds = await emulatorSpeeds(base);
    console.log(`OPL emulators in the page, times real time: ${Object.entries(speeds).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ')}`);
  } finally {
    process.kill(server.pid);
    fs.rmSync(site, { recursive: true, force: true });
  }
})();
