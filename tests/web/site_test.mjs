// The site (build/web/site) in Debian's chromium, served over HTTP from 127.0.0.1 under a folder
// of the server: an app the browser can install, whose page opens with no network after one
// visit, shows the same first screen and plays ?keys= links as the native program does, and is
// replaced by a new version of the page; the site is the same bytes however often it is written.
//
//   OSC_SITE=build/web/site OSC_PAGE=build/web/osciloscopio.html \
//     OSC_NATIVE=build/test/bin/osciloscopio OSC_CMAKE=cmake \
//     OSC_FIRST_SCREEN=build/web/frontends/web/first-screen.png \
//     OSC_MAKE_ICONS=build/web-host/native/tools/make_icons node --test tests/web/site_test.mjs
//
// CTest runs it in the web build (tests/web/CMakeLists.txt).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {difference, expect, launchProfile, waitForPicture} from './picture.mjs';

const sitePath = path.resolve(process.env.OSC_SITE ?? 'build/web/site');
const pagePath = path.resolve(process.env.OSC_PAGE ?? 'build/web/osciloscopio.html');
const nativePath = path.resolve(process.env.OSC_NATIVE ?? 'build/test/bin/osciloscopio');
const siteScript = fileURLToPath(new URL('../../frontends/web/site.cmake', import.meta.url));
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'osc-site-test-'));
const kFiles = ['icon-192.png', 'icon-512.png', 'index.html', 'manifest.webmanifest', 'sw.js'];

function nativeScreenshot(name, script) {
  const file = path.join(folder, `${name}.png`);
  const env = {...process.env, PATH: `${path.dirname(nativePath)}:${process.env.PATH}`};
  const run = spawnSync(nativePath, ['--headless', ...(script ? ['--keys', script] : []),
                                     '--screenshot', file], {env, encoding: 'utf8'});
  assert.equal(run.status, 0, `the native program failed: ${run.stderr}`);
  return fs.readFileSync(file);
}

// Writes a site from `page` into `site`, as the build does.
function writeSite(page, site) {
  const run = spawnSync(process.env.OSC_CMAKE ?? 'cmake', [
    `-DPAGE=${page}`, `-DFIRST_SCREEN=${process.env.OSC_FIRST_SCREEN}`,
    `-DMAKE_ICONS=${process.env.OSC_MAKE_ICONS}`, `-DSITE=${site}`, '-P', siteScript,
  ], {encoding: 'utf8'});
  assert.equal(run.status, 0, `site.cmake failed: ${run.stderr}`);
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A static server on 127.0.0.1 that serves each folder of `mounts` under its path ('/a/b/'), a
// folder's index.html for the folder itself, and notes every request it hears.
async function serve(mounts) {
  const asked = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    asked.push(url.pathname + url.search);
    const mount = Object.keys(mounts).find((prefix) => url.pathname.startsWith(prefix));
    const name = mount && (url.pathname.slice(mount.length) || 'index.html');
    if (!name || !kFiles.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(name)]});
    response.end(fs.readFileSync(path.join(mounts[mount], name)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    asked,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

let firstScreen;

before(async () => {
  for (const file of kFiles) {
    assert.ok(fs.existsSync(path.join(sitePath, file)), `no ${file} in ${sitePath}`);
  }
  firstScreen = nativeScreenshot('first', '');
});

after(() => {
  fs.rmSync(folder, {recursive: true, force: true});
});

// A fresh browser profile, whose pages' console errors are noted, with a page at `url` once its
// worker has taken it over. `done` closes the browser, and the server.
let profiles = 0;
async function visit(url, server) {
  const context = await launchProfile(path.join(folder, `profile-${++profiles}`),
                                      {viewport: {width: 1300, height: 1000}});
  const page = context.pages()[0] ?? await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  const done = async () => {
    await context.close();
    await server.close();
  };
  try {
    await page.goto(url);
    await takenOver(page);
  } catch (error) {
    await done();
    throw error;
  }
  return {context, page, errors, done};
}

// Waits until `predicate(arg)`, which may return a promise, holds in the page.
async function until(page, predicate, arg, what) {
  const deadline = Date.now() + 20_000;
  while (!await page.evaluate(predicate, arg)) {
    assert.ok(Date.now() < deadline, `waited in vain for ${what}`);
    await page.waitForTimeout(50);
  }
}

// Waits until the page's folder has one worker, active, that controls the page.
async function takenOver(page) {
  await until(page, () => navigator.serviceWorker.getRegistration().then((r) =>
    r?.active?.state === 'activated' && !r.installing && !r.waiting &&
    navigator.serviceWorker.controller !== null), null, 'the worker');
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
const title = (page) => page.evaluate(() => document.title);

test('the site is the page, and the same bytes wherever and however often it is written', () => {
  assert.deepEqual(fs.readFileSync(path.join(sitePath, 'index.html')), fs.readFileSync(pagePath));
  for (const again of ['again', 'elsewhere/again']) {
    const site = path.join(folder, again);
    writeSite(pagePath, site);
    assert.deepEqual(fs.readdirSync(site).sort(), kFiles);
    for (const file of kFiles) {
      assert.deepEqual(fs.readFileSync(path.join(site, file)),
                       fs.readFileSync(path.join(sitePath, file)), file);
    }
  }
});

test('the manifest is read and the browser finds nothing against installing the site',
     async () => {
  const server = await serve({'/aula/osciloscopio/': sitePath});
  const base = `${server.origin}/aula/osciloscopio/`;
  const {context, page, errors, done} = await visit(base, server);
  try {
    const session = await context.newCDPSession(page);
    const manifest = await session.send('Page.getAppManifest');
    assert.equal(manifest.url, `${base}manifest.webmanifest`);
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.name, 'Simulador de osciloscopio');
    assert.equal(data.short_name, 'Osciloscopio');
    assert.equal(data.lang, 'es');
    assert.equal(data.display, 'standalone');
    assert.equal(data.start_url, './');
    assert.equal(data.scope, './');
    assert.deepEqual(data.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(errors, []);
    for (const url of server.asked) {
      assert.ok(url === '/aula/osciloscopio/' ||
                kFiles.some((file) => url === `/aula/osciloscopio/${file}`), `a request for ${url}`);
    }
  } finally {
    await done();
  }
});

// The time from a reload to the first screen on the canvas, in milliseconds.
async function reloadToPicture(page, png) {
  const started = performance.now();
  await page.reload();
  await expect(page, png);
  await page.waitForFunction(`(${difference})() === ''`, null, {timeout: 20_000, polling: 10});
  return performance.now() - started;
}

test('after one visit the page opens with no network, and its links play there', async (t) => {
  const server = await serve({'/aula/osciloscopio/': sitePath});
  const base = `${server.origin}/aula/osciloscopio/`;
  // The first visit through a link, by the page's own name.
  const first = '<Left><Left><Left><Left>F2500<Enter>';
  const {context, page, errors, done} =
      await visit(`${base}index.html?keys=${encodeURIComponent(first)}`, server);
  try {
    await waitForPicture(page, nativeScreenshot('first-link', first), 'the first visit');
    await page.goto(base);
    await waitForPicture(page, firstScreen, 'the folder');
    const heard = server.asked.length;
    await context.setOffline(true);
    const times = [];
    for (let i = 0; i < 5; ++i) times.push(await reloadToPicture(page, firstScreen));
    await waitForPicture(page, firstScreen, 'offline');
    times.sort((a, b) => a - b);
    const size = kFiles.reduce((sum, file) => sum + fs.statSync(path.join(sitePath, file)).size, 0);
    t.diagnostic(`offline reload to the first screen: ${times[2].toFixed(0)} ms (median of 5); ` +
                 `the site: ${size} bytes`);
    for (const [name, script] of [['offline-up', '<Up><Up><Up><Up><Up>T150<Enter>'],
                                  ['offline-entry', '<Right>T12<Esc>3<Enter><Down>']]) {
      for (const url of [`${base}?keys=${encodeURIComponent(script)}`,
                         `${base}index.html?keys=${encodeURIComponent(script)}`]) {
        await page.goto(url);
        await waitForPicture(page, nativeScreenshot(name, script), url);
      }
    }
    assert.equal(server.asked.length, heard, `asked offline: ${server.asked.slice(heard)}`);
    assert.deepEqual(errors, []);
  } finally {
    await done();
  }
});

test('a new page replaces the kept one at the next visit, and only this folder\'s', async () => {
  // Two copies of the site on one server; the first gets a new page.
  const mine = path.join(folder, 'mine');
  const other = path.join(folder, 'other');
  fs.cpSync(sitePath, mine, {recursive: true});
  fs.cpSync(sitePath, other, {recursive: true});
  const server = await serve({'/mine/': mine, '/other/': other});
  const {context, page, errors, done} = await visit(`${server.origin}/other/`, server);
  try {
    await page.goto(`${server.origin}/mine/`);
    await takenOver(page);
    await waitForPicture(page, firstScreen, 'the kept page');
    const kept = await cacheNames(page);
    assert.equal(kept.length, 2, `caches: ${kept}`);
    const oldTitle = await title(page);

    const changed = path.join(folder, 'changed.html');
    const html = fs.readFileSync(pagePath, 'utf8');
    assert.ok(html.includes(`<title>${oldTitle}</title>`));
    fs.writeFileSync(changed, html.replace(`<title>${oldTitle}</title>`,
                                           `<title>${oldTitle}, nueva</title>`));
    const oldWorker = fs.readFileSync(path.join(mine, 'sw.js'), 'utf8');
    writeSite(changed, mine);
    assert.notEqual(fs.readFileSync(path.join(mine, 'sw.js'), 'utf8'), oldWorker);

    // The visit that finds the new version opens the kept one, and keeps the new one instead.
    await page.reload();
    assert.equal(await title(page), oldTitle);
    await until(page, (before) => caches.keys().then((names) =>
      names.length === 2 && names.filter((name) => before.includes(name)).length === 1), kept,
                'the new cache in place of the old');
    await takenOver(page);
    const now = await cacheNames(page);
    assert.ok(now.some((name) => name.startsWith(`osciloscopio ${server.origin}/other/ `)), now);
    await page.reload();
    assert.equal(await title(page), `${oldTitle}, nueva`);
    await waitForPicture(page, firstScreen, 'the new page');
    await context.setOffline(true);
    await page.reload();
    assert.equal(await title(page), `${oldTitle}, nueva`);
    await waitForPicture(page, firstScreen, 'the new page, offline');
    await page.goto(`${server.origin}/other/`);
    assert.equal(await title(page), oldTitle);
    assert.deepEqual(errors, []);
  } finally {
    await done();
  }
});
