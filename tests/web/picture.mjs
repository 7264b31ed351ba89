// What the tests of the page and of the site share: Debian's chromium, and the canvas compared
// pixel for pixel with a picture in any of the engines.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';

import {chromium} from 'playwright-core';

function chromiumPath() {
  if (process.env.OSC_CHROMIUM) return process.env.OSC_CHROMIUM;
  const found = spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'});
  assert.equal(found.status, 0, 'chromium is not on PATH');
  return found.stdout.trim();
}

// The browser, headless: OSC_CHROMIUM, or chromium on PATH.
function launchOptions() {
  return {
    executablePath: chromiumPath(),
    headless: true,
    // The sandbox cannot start as root; playwright leaves it off unless asked.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
  };
}

export function launchChromium() {
  return chromium.launch(launchOptions());
}

// The browser with a profile of its own in `folder`, as a user's: one in which a site can be
// installed, which the browser's other contexts (its private ones) cannot.
export function launchProfile(folder, contextOptions) {
  return chromium.launchPersistentContext(folder, {...launchOptions(), ...contextOptions});
}

// Puts a PNG into the page, decoded by the browser itself with no colour conversion.
export async function expect(page, png) {
  await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    window.oscExpected = context.getImageData(0, 0, bitmap.width, bitmap.height);
  }, png.toString('base64'));
}

// How the canvas differs from the expected picture; empty when every pixel is the same.
export function difference() {
  const canvas = document.getElementById('screen');
  const expected = window.oscExpected;
  if (canvas.width !== expected.width || canvas.height !== expected.height) {
    return `the canvas is ${canvas.width} x ${canvas.height}, the picture ` +
           `${expected.width} x ${expected.height}`;
  }
  const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let differing = 0;
  let first = -1;
  for (let i = 0; i < got.length; i += 4) {
    if (got[i] !== expected.data[i] || got[i + 1] !== expected.data[i + 1] ||
        got[i + 2] !== expected.data[i + 2] || got[i + 3] !== expected.data[i + 3]) {
      if (differing++ === 0) first = i / 4;
    }
  }
  if (differing === 0) return '';
  return `${differing} pixels differ, the first at (${first % canvas.width}, ` +
         `${Math.floor(first / canvas.width)})`;
}

// Waits until `check` in the page returns `want`, or a value that `want` takes if it is a function
// (polled every 50 ms); false when it does not
// within the timeout. `page` is anything with playwright's evaluate(fn, arg): a page of it, or a
// session of tests/web/engines.
export async function waitFor(page, check, {arg, want = true, timeout = 20_000} = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const got = await page.evaluate(check, arg);
    if (typeof want === 'function' ? want(got) : got === want) return true;
    if (Date.now() >= end) return false;
    await sleep(50);
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the canvas shows exactly the picture, then checks that it stays so.
export async function waitForPicture(page, png, what, timeout = 20_000) {
  await expect(page, png);
  if (!await waitFor(page, difference, {want: '', timeout})) {
    assert.fail(`${what}: ${await page.evaluate(difference)}`);
  }
  await sleep(200);
  assert.equal(await page.evaluate(difference), '', `${what}, a moment later`);
}
