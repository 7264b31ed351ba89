// The web page in a browser, headless, against the native program: for each key script,
// typed as real keyboard events and given as ?keys=, the canvas must hold exactly the pixels of
// the native headless screenshot of the same script. Besides: the page asks the network for
// nothing but its own file, no error reaches the console, the browser keeps its own shortcuts, a
// bad link shows the command line's message, and the end offers a fresh start.
//
//   OSC_PAGE=build/web/osciloscopio.html OSC_NATIVE=build/test/bin/osciloscopio \
//     node --test tests/web/page_test.mjs
//
// OSC_ENGINE names the browser: chromium (the default), firefox or webkit (tests/web/engines); the
// same tests run in each, but for those that need what only chromium's driver gives (downloads,
// the clipboard's permissions). CTest runs it once per engine in the web build
// (tests/web/CMakeLists.txt); `npm ci` in tests/web installs the drivers first. OSC_CHROMIUM,
// OSC_FIREFOX and OSC_MINIBROWSER may name the browsers (by default chromium on PATH, Debian's
// firefox-esr and WebKitGTK's MiniBrowser).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {launch} from './engines/index.mjs';
import {difference, expect, sleep, waitFor, waitForPicture} from './picture.mjs';

const pagePath = path.resolve(process.env.OSC_PAGE ?? 'build/web/osciloscopio.html');
const nativePath = path.resolve(process.env.OSC_NATIVE ?? 'build/test/bin/osciloscopio');
const pageUrl = pathToFileURL(pagePath).href;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'osc-web-test-'));

// The closing notice is typed out over about 30 seconds.
const kNoticeTime = 60_000;

// The key scripts, and what the native program is given for the same screen where that differs:
// headless, the help program has no keyboard and ends at once, so Esc has no page to leave.
const cases = [
  {name: 'the first screen', script: ''},
  {name: '2 ms/div at 2500 Hz', script: '<Left><Left><Left><Left>F2500<Enter>'},
  {name: '150 Vpp at 5 mV/div', script: '<Up><Up><Up><Up><Up>T150<Enter>'},
  {name: 'the help and back', script: '<F1><Esc>', native: '<F1>'},
  {name: 'the closing notice', script: '<Esc>', ends: true},
  {name: 'entry errors', script: 'F999999<Enter>Tx1<BS><BS>-5<Enter>F12ñ<BS><BS>7<lt><Enter>'},
  {name: 'an entry left with Esc', script: '<Right>T12<Esc>3<Enter><Down>'},
];

// The key script's names as KeyboardEvent.key names them.
const kBrowserNames = {
  esc: 'Escape', enter: 'Enter', bs: 'Backspace', tab: 'Tab', up: 'ArrowUp', down: 'ArrowDown',
  left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End', pgup: 'PageUp',
  pgdn: 'PageDown', ins: 'Insert', del: 'Delete', lt: '<',
};

// The keys of a script, each as playwright's keyboard names it (and so the engines' sessions).
function browserKeys(script) {
  const keys = [];
  for (let at = 0; at < script.length;) {
    const named = /^<([A-Za-z0-9]+)>/.exec(script.slice(at));
    if (named) {
      const name = named[1].toLowerCase();
      keys.push(kBrowserNames[name] ?? (/^f\d+$/.test(name) ? name.toUpperCase() : null));
      assert.ok(keys.at(-1), `no browser key for <${named[1]}>`);
      at += named[0].length;
    } else {
      const character = String.fromCodePoint(script.codePointAt(at));
      keys.push(character);
      at += character.length;
    }
  }
  return keys;
}

function runNative(args) {
  // F1 finds the help program beside the simulator.
  const env = {...process.env, PATH: `${path.dirname(nativePath)}:${process.env.PATH}`};
  return spawnSync(nativePath, ['--headless', ...args], {env, encoding: 'utf8', timeout: 60_000});
}

// The native headless screenshot after a script.
let screenshots = 0;
function nativeScreenshot(name, script) {
  const file = path.join(folder, `${++screenshots}-${name.replace(/[^a-z0-9]+/gi, '-')}.png`);
  const run = runNative([...(script ? ['--keys', script] : []), '--screenshot', file]);
  assert.equal(run.status, 0, `the native program failed: ${run.stderr}`);
  return fs.readFileSync(file);
}

let engine;
let firstScreen;
// What only chromium's driver does.
const chromiumOnly = {skip: (process.env.OSC_ENGINE ?? 'chromium') !== 'chromium' &&
                      'only chromium\'s driver does this'};

before(async () => {
  assert.ok(fs.existsSync(pagePath), `no page at ${pagePath}`);
  assert.ok(fs.existsSync(nativePath), `no native program at ${nativePath}`);
  firstScreen = nativeScreenshot('first', '');
  engine = await launch();
});

after(async () => {
  await engine?.close();
  fs.rmSync(folder, {recursive: true, force: true});
});

// A fresh page that notes every request it makes and every error that reaches its console.
function openPage(url, options) {
  return engine.open(url, options);
}

// Types the keys as the keyboard does: a keydown and a keyup each. Characters beyond the US
// layout go straight to the browser's input, as a layout with them would send them.
async function type(page, script) {
  for (const key of browserKeys(script)) await page.press(key);
}

// Whether an element is there and shows, as playwright sees it.
const shows = (selector) => {
  const element = document.querySelector(selector);
  return !!element && element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden';
};
const isHidden = async (page, selector) => !await page.evaluate(shows, selector);
const textContent = (page, selector) =>
  page.evaluate((s) => document.querySelector(s).textContent, selector);
const activeId = (page) => page.evaluate(() => document.activeElement.id);

// As playwright's waitForSelector(`${selector}:not([hidden])`) does.
async function waitForShown(page, selector, timeout = 20_000) {
  const unhidden = (s) => {
    const element = document.querySelector(s);
    return !!element && !element.hidden && element.getClientRects().length > 0 &&
        getComputedStyle(element).visibility !== 'hidden';
  };
  assert.ok(await waitFor(page, unhidden, {arg: selector, timeout}), `${selector} does not show`);
}

const canvasHeight = () => document.getElementById('screen').height;
async function waitForHelp(page) {
  assert.ok(await waitFor(page, canvasHeight, {want: 400}), 'the help does not show');
}

// Every request was for the page's own file: as the driver saw them where it sees them, and as
// the page itself has them in every engine.
async function checkQuiet(page, base = pageUrl) {
  for (const url of page.requests() ?? []) {
    assert.equal(url.split('?')[0], base, `a request for ${url}`);
  }
  assert.deepEqual(await page.evaluate(
      () => performance.getEntriesByType('resource').map((entry) => entry.name)), [],
                   'requests for resources');
  assert.deepEqual(await page.errors(), [], 'errors on the console');
}

async function checkEnding(page) {
  await waitForShown(page, '#ended');
  assert.equal(await textContent(page, '#ended-text'), 'El programa ha terminado.');
  assert.equal(await activeId(page), 'again');
  await page.clickElement('#again');
  await waitForPicture(page, firstScreen, 'a fresh start');
  assert.equal(await isHidden(page, '#ended'), true);
}

describe('the canvas equals the native screenshot', {concurrency: 4}, () => {
  for (const c of cases) {
    test(`${c.name}, typed`, async () => {
      const expected = nativeScreenshot(c.name, c.native ?? c.script);
      const page = await openPage(pageUrl);
      // The first screen shows when the program waits for its first key.
      await waitForPicture(page, firstScreen, 'the first screen');
      await type(page, c.script);
      await waitForPicture(page, expected, c.script, c.ends ? kNoticeTime : undefined);
      if (c.ends) await checkEnding(page);
      await checkQuiet(page);
      await page.close();
    });

    test(`${c.name}, through ?keys=`, async () => {
      const expected = nativeScreenshot(c.name, c.native ?? c.script);
      const url = `${pageUrl}?keys=${encodeURIComponent(c.script)}`;
      const page = await openPage(url);
      await waitForPicture(page, expected, url, c.ends ? kNoticeTime : undefined);
      if (c.ends) await checkEnding(page);
      await checkQuiet(page);
      await page.close();
    });
  }

  test('a key held down repeats', async () => {
    const expected = nativeScreenshot('repeat', '<Left><Left><Left><Left>');
    const page = await openPage(pageUrl);
    await waitForPicture(page, firstScreen, 'the first screen');
    await page.hold('ArrowLeft', 4);
    await waitForPicture(page, expected, 'Left held for four presses');
    await checkQuiet(page);
    await page.close();
  });
});

test('F1 shows the help on the text screen, a page at a time', async () => {
  const page = await openPage(pageUrl);
  await waitForPicture(page, firstScreen, 'the first screen');
  const size = () => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return `${canvas.width}x${canvas.height}`;
  });
  await page.press('F1');
  await waitForHelp(page);
  assert.equal(await size(), '640x400');
  await page.press('ArrowRight');
  await page.press('q');
  await waitForPicture(page, firstScreen, 'the instrument after the help');
  await checkQuiet(page);
  await page.close();
});

test('PgUp in the help goes back a page, and on the first one stays', async () => {
  const page = await openPage(pageUrl);
  await waitForPicture(page, firstScreen, 'the first screen');
  await page.press('F1');
  await waitForHelp(page);
  const firstPage = Buffer.from((await page.evaluate(
      () => document.getElementById('screen').toDataURL('image/png'))).split(',')[1], 'base64');
  await page.press('ArrowRight');
  assert.ok(await waitFor(page, difference, {want: (d) => d !== ''}), 'the help page stays');
  await page.press('PageUp');
  await waitForPicture(page, firstPage, 'the first help page after PgUp');
  await page.press('PageUp');
  await waitForPicture(page, firstPage, 'the first help page after PgUp on it');
  await page.press('Escape');
  await waitForPicture(page, firstScreen, 'the instrument after the help');
  await checkQuiet(page);
  await page.close();
});

test('the browser keeps its own shortcuts', async () => {
  const page = await openPage(pageUrl);
  await waitForPicture(page, firstScreen, 'the first screen');
  // Noted after the page's own handler, on the way up.
  await page.evaluate(() => {
    window.oscPrevented = [];
    window.addEventListener('keydown', (event) => {
      if (!['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) {
        window.oscPrevented.push(event.defaultPrevented);
      }
    });
  });
  const keys = [
    ['F1', true], ['ArrowDown', true], ['a', true], ['Space', true],
    ['Backspace', true], ['Control+w', false], ['Control+t', false], ['Control+l', false],
    ['Control+r', false], ['Control+Shift+I', false], ['F11', false], ['Shift+Tab', false],
    ['Alt+ArrowLeft', false], ['Control+PageDown', false], ['Alt+Enter', false],
    // Tab is the instrument's only while a number is typed (a11y_test.mjs); here it moves the
    // focus on to the page's buttons, so it comes last.
    ['Tab', false],
  ];
  for (const [key] of keys) {
    await page.press(key);
    // F1's help takes the keys that follow; Esc leaves it.
    if (key === 'F1') await page.press('Escape');
  }
  const prevented = await page.evaluate(() => window.oscPrevented);
  const expectedPrevented = keys.flatMap(([key, taken]) => key === 'F1' ? [taken, true] : [taken]);
  assert.deepEqual(prevented, expectedPrevented);
  await checkQuiet(page);
  await page.close();
});

test('a bad script in the link starts nothing and says why, as the command line does', async () => {
  for (const script of ['F2<Nope>', 'T5 €<Enter>', 'F2<Enterr']) {
    const native = runNative(['--keys', script]);
    assert.equal(native.status, 2);
    const message = native.stderr.trimEnd().replace('--keys', '?keys=');
    const page = await openPage(`${pageUrl}?keys=${encodeURIComponent(script)}`);
    await waitForShown(page, '#refused');
    assert.equal(await textContent(page, '#refused'), message);
    assert.equal(await isHidden(page, '#stage'), true);
    await checkQuiet(page);
    await page.close();
  }
});

test('a link too long for the page starts nothing and tells the limit', async () => {
  const page = await openPage(`${pageUrl}?keys=${'a'.repeat(800000)}`);
  await waitForShown(page, '#refused');
  assert.equal(await textContent(page, '#refused'),
               'osciloscopio: ?keys=: el guion pasa de 64 KiB, lo m\u00e1s largo que se lee en un ' +
               'enlace');
  assert.equal(await isHidden(page, '#stage'), true);
  await checkQuiet(page);
  await page.close();
});

test('the page takes no other base for its links and sends no form anywhere', async () => {
  const page = await openPage(pageUrl);
  // Each is refused by the page's security policy, which says so by an event; none, if no event
  // comes in a while.
  const refused = await page.evaluate(() => {
    const refusal = () => new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation',
                                (event) => resolve(event.effectiveDirective), {once: true});
      setTimeout(() => resolve('none'), 5000);
    });
    const base = document.createElement('base');
    base.href = 'http://127.0.0.1:9/';
    const baseRefused = refusal();
    document.head.append(base);
    return baseRefused.then((baseDirective) => {
      const form = document.createElement('form');
      form.action = 'http://127.0.0.1:9/sent';
      document.body.append(form);
      const formRefused = refusal();
      // Firefox throws besides.
      try {
        form.submit();
      } catch {}
      return formRefused.then((formDirective) => [baseDirective, formDirective, document.baseURI]);
    });
  });
  assert.deepEqual(refused, ['base-uri', 'form-action', pageUrl]);
  await page.close();
});

test('from a web server the page asks for nothing but itself', async () => {
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.url);
    if (request.url.split('?')[0] !== '/osciloscopio.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    response.end(fs.readFileSync(pagePath));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const base = `http://127.0.0.1:${server.address().port}/osciloscopio.html`;
    const script = '<Left><Left><Left><Left>F2500<Enter>';
    const page = await openPage(`${base}?keys=${encodeURIComponent(script)}`);
    await waitForPicture(page, nativeScreenshot('served', script), 'served');
    assert.deepEqual(asked, [`/osciloscopio.html?keys=${encodeURIComponent(script)}`]);
    await checkQuiet(page, base);
    await page.close();
  } finally {
    server.close();
  }
});

// The seven key boxes of the panel, in pixels of the picture (their top-left pixel and size), and
// the key each stands for in a key script.
const kKeyBoxes = {
  T: {x: 4, y: 141, width: 16, height: 21, script: 'T'},
  F: {x: 540, y: 141, width: 16, height: 21, script: 'F'},
  Esc: {x: 541, y: 13, width: 47, height: 21, script: '<Esc>'},
  Up: {x: 21, y: 445, width: 31, height: 21, script: '<Up>'},
  Down: {x: 165, y: 445, width: 31, height: 21, script: '<Down>'},
  Left: {x: 309, y: 445, width: 31, height: 21, script: '<Left>'},
  Right: {x: 469, y: 445, width: 31, height: 21, script: '<Right>'},
};

// Where a pixel of the picture is on the page, in CSS pixels: the centre of pixel (x, y), or
// `dx` pixels off it.
async function pagePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {x: box.left + (x + 0.5) * box.width / 640, y: box.top + (y + 0.5) * box.height / 480};
}

async function boxCentre(page, name) {
  const b = kKeyBoxes[name];
  return pagePoint(page, b.x + (b.width - 1) / 2, b.y + (b.height - 1) / 2);
}

async function tapBox(page, name) {
  const point = await boxCentre(page, name);
  await page.tap(point.x, point.y);
}

// The number key of the page's pad that shows `text`.
async function tapPad(page, text) {
  const at = await page.evaluate((t) => [...document.querySelectorAll('#pad button')]
                                      .findIndex((button) => button.textContent === t), text);
  assert.ok(at >= 0, `no number key ${text}`);
  await page.tapElement(`#pad button:nth-of-type(${at + 1})`);
}

const kSettings = (volts, time, frequency, amplitude) =>
  `Sensibilidad ${volts} por división; base de tiempos ${time} por división; ` +
  `frecuencia ${frequency}; tensión ${amplitude}`;

describe('touch, buttons, words, pictures and links', {concurrency: 4}, () => {
  // A phone held upright: 360 CSS pixels wide at three device pixels each, a touch screen only.
  // WebKitGTK's driver sets no scale and delivers touch as the mouse: there the taps are a
  // finger's pointer events, dispatched from the page (engines/webkit.mjs).
  test('a tap on each key box does what its key does, and the number keys type the number',
       async () => {
    const page = await openPage(pageUrl, {width: 360, height: 640, scale: 3, touch: true,
                                          mobile: true});
    await waitForPicture(page, firstScreen, 'the first screen');
    let script = '';
    for (const name of ['Up', 'Down', 'Left', 'Right', 'Left']) {
      await tapBox(page, name);
      script += kKeyBoxes[name].script;
      await waitForPicture(page, nativeScreenshot(`tap ${name}`, script), `a tap on ${name}`);
    }
    assert.equal(await isHidden(page, '#pad'), true);
    // T and F ask for a number: the page's number keys appear and type it.
    for (const [name, digits] of [['T', '1.5'], ['F', '2500']]) {
      await tapBox(page, name);
      script += kKeyBoxes[name].script;
      await waitForPicture(page, nativeScreenshot(`tap ${name}`, script), `a tap on ${name}`);
      await waitForShown(page, '#pad');
      for (const digit of digits + '9⌫') await tapPad(page, digit);
      await tapPad(page, 'Intro');
      script += `${digits}9<BS><Enter>`;
      await waitForPicture(page, nativeScreenshot(`typed ${name}`, script), `${digits} typed`);
      assert.equal(await isHidden(page, '#pad'), true);
    }
    await tapBox(page, 'Esc');
    script += '<Esc>';
    await waitForPicture(page, nativeScreenshot('tap Esc', script), 'a tap on Esc', kNoticeTime);
    await waitForShown(page, '#ended');
    // The taps and the number keys are in the session's link as the keys they typed; a fresh
    // start is a new session, whose link is not that one.
    await page.tapElement('#link');
    const link = await page.evaluate(() => document.getElementById('link-out').value);
    assert.equal(new URL(link).searchParams.get('keys'), script);
    await page.tapElement('#again');
    await waitForPicture(page, firstScreen, 'a fresh start');
    assert.equal(await isHidden(page, '#link-note'), true);
    await checkQuiet(page);
    await page.close();
  });

  // A finger covers more than the mouse's pointer: a little way off a box a tap still hits it,
  // a click does not.
  test('a tap just off a key box hits it, a click does not', async () => {
    const page = await openPage(pageUrl, {touch: true});
    await waitForPicture(page, firstScreen, 'the first screen');
    const b = kKeyBoxes.Left;
    const off = await pagePoint(page, b.x + b.width + 2, b.y + 10);
    await page.click(off.x, off.y);
    await sleep(300);
    assert.equal(await page.evaluate(difference), '', 'a click beside the box typed a key');
    await page.tap(off.x, off.y);
    await waitForPicture(page, nativeScreenshot('tap beside', '<Left>'), 'a tap beside Left');
    const inside = await boxCentre(page, 'Right');
    await page.click(inside.x, inside.y);
    await waitForPicture(page, nativeScreenshot('click', '<Left><Right>'), 'a click on Right');
    // The keyboard still reaches the program after the clicks.
    await page.press('ArrowUp');
    await waitForPicture(page, nativeScreenshot('click, key', '<Left><Right><Up>'), 'then Up');
    await page.close();
  });

  test('the screen reader region says the settings and the number being typed', async () => {
    const page = await openPage(pageUrl);
    await waitForPicture(page, firstScreen, 'the first screen');
    const words = () => textContent(page, '#words');
    assert.equal(await page.evaluate(() => document.getElementById('words')
                                         .getAttribute('aria-live')), 'polite');
    assert.equal(await words(), kSettings('200 mV', '100 µs', '1.0 KHz', '1 Vpp'));
    // Said, but not seen.
    const size = await page.evaluate(() => {
      const r = document.getElementById('words').getBoundingClientRect();
      return r.width * r.height;
    });
    assert.ok(size <= 1, `the region takes ${size} square pixels`);
    await type(page, '<Left><Up>');
    const settled = kSettings('100 mV', '200 µs', '1.0 KHz', '1 Vpp');
    assert.ok(await waitFor(page, () => document.getElementById('words').textContent,
                            {want: settled}), settled);
    await type(page, 'T2');
    assert.equal(await words(), 'Tensión: 2');
    await type(page, '5');
    assert.equal(await words(), 'Tensión: 25');
    // Typed on the keyboard: the page's number keys stay away.
    assert.equal(await isHidden(page, '#pad'), true);
    await type(page, '<Enter>F<BS>');
    assert.equal(await words(), 'Frecuencia:');
    await type(page, '3<Enter>');
    assert.equal(await words(), kSettings('100 mV', '200 µs', '3 Hz', '25 Vpp'));
    await checkQuiet(page);
    await page.close();
  });

  // Playwright's downloads and the clipboard's permissions.
  test('Guardar imagen and PrintScreen download the screen as the native program sees it',
       chromiumOnly, async () => {
    const session = await openPage(pageUrl);
    const {page} = session;
    await waitForPicture(page, firstScreen, 'the first screen');
    const downloaded = async (act) => {
      const [download] = await Promise.all([page.waitForEvent('download'), act()]);
      assert.match(download.suggestedFilename(), /^osciloscopio-\d{8}-\d{6}\.png$/);
      return fs.readFileSync(await download.path());
    };
    const script = '<Left><Left>F2500<Enter><Up>';
    await type(session, script);
    const expected = nativeScreenshot('saved', script);
    await waitForPicture(page, expected, script);
    for (const [what, act] of [['Guardar imagen', () => page.click('#save')],
                               ['PrintScreen', () => page.keyboard.press('PrintScreen')]]) {
      const png = await downloaded(act);
      // Both pictures decoded by the browser, the saved one where the canvas was.
      await expect(page, expected);
      const same = await page.evaluate(async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                               {colorSpaceConversion: 'none',
                                                premultiplyAlpha: 'none'});
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        canvas.getContext('2d').drawImage(bitmap, 0, 0);
        const got = canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height);
        const want = window.oscExpected;
        if (got.width !== want.width || got.height !== want.height) {
          return `${got.width} x ${got.height}`;
        }
        for (let i = 0; i < got.data.length; ++i) {
          if (got.data[i] !== want.data[i]) return `byte ${i} differs`;
        }
        return '';
      }, png.toString('base64'));
      assert.equal(same, '', `${what}: the saved picture`);
    }
    // The keyboard's focus is on the picture again.
    assert.equal(await activeId(page), 'screen');
    await checkQuiet(session);
    await session.close();
  });

  test('Copiar enlace gives a link that replays the session to the same picture', chromiumOnly,
       async () => {
    const session = await openPage(pageUrl);
    const {page, context} = session;
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await waitForPicture(page, firstScreen, 'the first screen');
    // Keys of every kind: an entry with a mistake, the help's own keys, a character beyond ASCII.
    const script = '<Left>F12ñ<BS><BS>5<Enter><F1><Right><Esc><Up>T7<lt><Enter>';
    await type(session, script);
    const expected = nativeScreenshot('linked', script.replace('<F1><Right><Esc>', '<F1>'));
    await waitForPicture(page, expected, script);
    await page.click('#link');
    await page.waitForSelector('#link-note:not([hidden])');
    const link = await page.inputValue('#link-out');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    assert.equal(await page.textContent('#link-text'), 'Enlace copiado:');
    assert.ok(link.startsWith(`${pageUrl}?keys=`), link);
    await checkQuiet(session);
    await session.close();

    const opened = await openPage(link);
    await waitForPicture(opened, expected, link);
    await checkQuiet(opened);
    await opened.close();
  });
});

// Apart from the others, on a page in front: firefox gives the full screen to none behind it.
test('the help button is F1 and the full-screen button fills the screen', async () => {
  const page = await openPage(pageUrl);
  await waitForPicture(page, firstScreen, 'the first screen');
  await page.clickElement('#help');
  await waitForHelp(page);
  assert.equal(await activeId(page), 'screen');
  await page.press('Escape');
  await waitForPicture(page, firstScreen, 'the instrument after the help');
  const full = (want) => waitFor(page, () => {
    const element = document.fullscreenElement;
    return element === null ? 'none' : element === document.documentElement ? 'page' : 'other';
  }, {want});
  await page.clickElement('#full');
  assert.ok(await full('page'), 'the page does not fill the screen');
  await page.clickElement('#full');
  assert.ok(await full('none'), 'the page still fills the screen');
  await checkQuiet(page);
  await page.close();
});

// One at a time: firefox loses taps on pages of a phone's size opened side by side.
describe('touch on screens of every size', () => {
  // A finger needs about 44 CSS pixels: on a phone's screen a tap that far from the middle of
  // the smallest boxes still hits them, the nearest one.
  test('a tap within a finger\'s reach of a small key box hits it', async () => {
    const page = await openPage(pageUrl, {width: 360, height: 640, scale: 3, touch: true,
                                          mobile: true});
    await waitForPicture(page, firstScreen, 'the first screen');
    let script = '';
    // CSS pixels off the box's edge: above the box (dy < 0) or right of it (dx > 0).
    for (const {name, dx, dy} of [{name: 'Up', dx: 0, dy: -16}, {name: 'T', dx: 17, dy: 0}]) {
      const b = kKeyBoxes[name];
      const r = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height};
      });
      const across = r.width / 640, down = r.height / 480;
      const x = dx > 0 ? r.left + (b.x + b.width) * across + dx :
                         r.left + (b.x + b.width / 2) * across;
      const y = dy < 0 ? r.top + b.y * down + dy : r.top + (b.y + b.height / 2) * down;
      await page.tap(x, y);
      script += b.script;
      await waitForPicture(page, nativeScreenshot(`reach ${name}`, script), `a tap near ${name}`);
    }
    await page.close();
  });

  // Without a keyboard the help's pages turn by taps on the picture and by buttons shown only
  // with them.
  test('a tap turns the help\'s page, its buttons go back and leave', async () => {
    const page = await openPage(pageUrl, {width: 360, height: 640, scale: 3, touch: true,
                                          mobile: true});
    await waitForPicture(page, firstScreen, 'the first screen');
    assert.equal(await isHidden(page, '#help-keys'), true);
    await page.tapElement('#help');
    await waitForHelp(page);
    await waitForShown(page, '#help-keys');
    const firstPage = Buffer.from((await page.evaluate(
        () => document.getElementById('screen').toDataURL('image/png'))).split(',')[1], 'base64');
    const centre = await pagePoint(page, 320, 200);
    await page.tap(centre.x, centre.y);
    assert.ok(await waitFor(page, difference, {want: (d) => d !== ''}), 'the help page stays');
    await page.tapElement('#help-back');
    await waitForPicture(page, firstPage, 'the first help page after Página anterior');
    await page.tapElement('#help-next');
    assert.ok(await waitFor(page, difference, {want: (d) => d !== ''}), 'Siguiente turns nothing');
    await page.tapElement('#help-leave');
    await waitForPicture(page, firstScreen, 'the instrument after the help');
    assert.equal(await isHidden(page, '#help-keys'), true);
    await checkQuiet(page);
    await page.close();
  });

  // The number keys are a phone's, and never cover the picture, upright or across, small or large.
  for (const [width, height] of [[360, 640], [640, 360], [3840, 2160]]) {
    test(`the number keys stay off the picture at ${width} x ${height}`, async () => {
      const page = await openPage(pageUrl, {width, height, touch: true});
      await waitForPicture(page, firstScreen, 'the first screen');
      await tapBox(page, 'T');
      await waitForShown(page, '#pad');
      const layout = await page.evaluate(() => {
        const rect = (e) => {
          const r = e.getBoundingClientRect();
          return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
        };
        return {
          canvas: rect(document.getElementById('screen')),
          keys: [...document.querySelectorAll('#pad button')].map((b) => ({
            text: b.textContent, label: b.getAttribute('aria-label'), key: b.dataset.key,
            ...rect(b)})),
        };
      });
      const c = layout.canvas;
      for (const k of layout.keys) {
        const apart = k.right <= c.left || k.left >= c.right || k.bottom <= c.top ||
            k.top >= c.bottom;
        assert.ok(apart, `the number key ${k.text} covers the picture: ${JSON.stringify(k)} ` +
                  `over ${JSON.stringify(c)}`);
      }
      const rows = [];
      for (const k of layout.keys) {
        const row = rows.find((r) => Math.abs(r.top - k.top) < 1);
        if (row) row.texts.push(k.text); else rows.push({top: k.top, texts: [k.text]});
      }
      assert.deepEqual(rows.sort((a, b) => a.top - b.top).map((r) => r.texts.join(' ')),
                       ['1 2 3', '4 5 6', '7 8 9', '. 0 ⌫', 'Intro Cancelar']);
      const erase = layout.keys.find((k) => k.text === '⌫');
      assert.deepEqual([erase.label, erase.key], ['Borrar', 'Backspace']);
      assert.equal(layout.keys.find((k) => k.text === 'Cancelar').key, 'Escape');
      await page.close();
    });
  }
});
