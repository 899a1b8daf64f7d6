'use strict';
// What the page's test files share: Debian's chromium, headless, driven by
// puppeteer-core, against a static server on 127.0.0.1 serving build-web/,
// the native programs in build/ as the reference, and a scratch folder.
// Requiring it sets up the browser and the server before the file's tests
// and takes them down after.
const { before, after } = require('node:test');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build-web');
const native = path.join(root, 'build');
const demo = path.join(native, 'demo-data');
const chromium = process.env.QZ_CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-web-'));

let server, browser, base;

// The argument list every launch of chromium here gets.
function chromiumArgs(profile) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-gpu', '--disable-quic', '--force-color-profile=srgb', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return args;
}

// A static server for build-web/ (or another folder) on a free port: the
// process, the page's address, and the requests it answered (path and
// status), from its log.
async function startServer(folder = site) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', folder],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const requests = [];
  let log = '';
  child.stderr.on('data', (d) => {
    log += String(d);
    const lines = log.split('\n');
    log = lines.pop();
    for (const line of lines) {
      const m = /"GET (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
      if (m) requests.push({ path: m[1].split('?')[0], status: Number(m[2]) });
    }
  });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the static server did not start')), 10000);
    child.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
  });
  return { process: child, at: `http://127.0.0.1:${port}/index.html`, requests };
}

before(async () => {
  ({ process: server, at: base } = await startServer());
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

// A new tab on the page with `query`, loaded. `before(page)` runs before
// the page is opened (to stand in for the browser's settings).
async function openPage(query, viewport = { width: 1100, height: 1000 }, at = base, before = null) {
  const page = await browser.newPage();
  await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  const outside = [], consoleErrors = [];
  page.on('request', (r) => { if (!r.url().startsWith(at.replace('index.html', ''))) outside.push(r.url()); });
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => { throw e; });
  if (before) await before(page);
  await page.goto(`${at}?${query}`);
  await page.waitForFunction('qzPage.loaded', { timeout: 30000 });
  page.outside = outside;
  page.consoleErrors = consoleErrors;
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

const box = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});

module.exports = {
  site, demo, work, chromiumArgs, startServer, nativeDataDir, runNative, openPage, state, waitEnded, sleep, box,
  browser: () => browser,
};
