// The web page in a frame of another site's page, as a learning platform shows it: the host page
// keeps the keyboard while the page loads, and the instrument takes it at the first click on its
// picture. The host and the page are served by two servers on 127.0.0.1, so they are of
// different origins.
//
//   OSC_PAGE=build/web/osciloscopio.html OSC_NATIVE=build/test/bin/osciloscopio \
//     node --test tests/web/embed_test.mjs
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {launchChromium, waitForPicture} from './picture.mjs';

const pagePath = path.resolve(process.env.OSC_PAGE ?? 'build/web/osciloscopio.html');
const nativePath = path.resolve(process.env.OSC_NATIVE ?? 'build/test/bin/osciloscopio');
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'osc-embed-test-'));

function nativeScreenshot(name, script) {
  const file = path.join(folder, `${name}.png`);
  const run = spawnSync(nativePath, ['--headless', ...(script ? ['--keys', script] : []),
                                     '--screenshot', file], {encoding: 'utf8', timeout: 60_000});
  assert.equal(run.status, 0, `the native program failed: ${run.stderr}`);
  return fs.readFileSync(file);
}

// A server on 127.0.0.1 that answers every request with one HTML document.
async function serve(html) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    response.end(html());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

let browser, pageServer, hostServer;
before(async () => {
  assert.ok(fs.existsSync(pagePath), `no page at ${pagePath}`);
  const page = fs.readFileSync(pagePath);
  pageServer = await serve(() => page);
  const pageUrl = `http://127.0.0.1:${pageServer.address().port}/osciloscopio.html`;
  hostServer = await serve(() => `<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8"><title>Lección</title></head><body>
<p><input id="answer" autofocus></p>
<iframe src="${pageUrl}" title="Osciloscopio" width="680" height="600"
        allow="fullscreen; clipboard-write"></iframe>
</body></html>`);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  pageServer?.close();
  hostServer?.close();
  fs.rmSync(folder, {recursive: true, force: true});
});

test('in a frame the keys stay with the host page until the picture is clicked', async () => {
  const firstScreen = nativeScreenshot('first', '');
  const left = nativeScreenshot('left', '<Left>');
  const context = await browser.newContext({viewport: {width: 900, height: 800}});
  const host = await context.newPage();
  const errors = [];
  host.on('pageerror', (error) => errors.push(String(error)));
  await host.goto(`http://127.0.0.1:${hostServer.address().port}/`);
  const frame = host.frames().find((f) => f !== host.mainFrame());
  assert.ok(frame, 'no frame in the host page');
  await waitForPicture(frame, firstScreen, 'the first screen in the frame');

  // The host's field has the keyboard, and what is typed goes into it, not to the instrument.
  assert.equal(await host.evaluate(() => document.activeElement.id), 'answer');
  await host.keyboard.type('1 kHz');
  await host.keyboard.press('ArrowLeft');
  assert.equal(await host.inputValue('#answer'), '1 kHz');
  await waitForPicture(frame, firstScreen, 'the first screen after keys typed in the host');

  // A click on the picture, away from its key boxes, gives the instrument the keyboard.
  await frame.locator('#screen').click({position: {x: 200, y: 200}});
  await host.keyboard.press('ArrowLeft');
  await waitForPicture(frame, left, 'Left after a click on the picture');
  assert.equal(await host.inputValue('#answer'), '1 kHz');
  assert.deepEqual(errors, []);
  await context.close();
});
