// The page's measurement practice in a browser, against the native program: a link
// ?practica=CODE (or azar) sets a signal up with keys that the student does not see; the canvas
// holds exactly the native headless picture of the keys the page was given, the cover over the
// two readouts lies exactly on their cells at every size and leaves with the graphics screen, F
// and T are refused and the page says why, the answers are judged within the tolerance in both
// units, the saved picture has the readouts blank, the teacher's form makes the links. The codes
// are written and read by the tests' own practice_code.mjs.
//
//   OSC_PAGE=build/web/osciloscopio.html OSC_NATIVE=build/test/bin/osciloscopio \
//     node --test tests/web/practice_test.mjs
//
// OSC_ENGINE names the browser as for page_test.mjs (chromium by default).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {launch} from './engines/index.mjs';
import {expect, sleep, waitFor, waitForPicture} from './picture.mjs';
import {decode, encode, plain, practiceKeys} from './practice_code.mjs';

const pagePath = path.resolve(process.env.OSC_PAGE ?? 'build/web/osciloscopio.html');
const nativePath = path.resolve(process.env.OSC_NATIVE ?? 'build/test/bin/osciloscopio');
const pageUrl = pathToFileURL(pagePath).href;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'osc-practice-test-'));
const engineName = process.env.OSC_ENGINE ?? 'chromium';

// The readouts' text cells (8 x 16 pixels, from 1): the frequency's, then the amplitude's.
const kCells = [{row: 12, first: 71, last: 79}, {row: 12, first: 2, last: 9}];
const kRefusedKey = 'Durante la práctica, F y T no cambian la señal: mídala en la pantalla.';
// 2500 Hz and 2.5 Vpp within 5 %: every edge is a binary fraction, exact in both units.
const kPractice = {frequency: {m: 25, e: 2}, amplitude: {m: 25, e: -1}, tolerance: 5, volt: 4,
                   time: 8};
const kCode = encode(kPractice);

let engine;
before(async () => {
  assert.ok(fs.existsSync(pagePath), `no page at ${pagePath}`);
  assert.ok(fs.existsSync(nativePath), `no native program at ${nativePath}`);
  engine = await launch();
});

after(async () => {
  await engine?.close();
  fs.rmSync(folder, {recursive: true, force: true});
});

// The native headless screenshot after a script. Headless, the help ends at once: the Esc that
// leaves it on the page has no help to leave there.
let screenshots = 0;
function nativeScreenshot(script) {
  const file = path.join(folder, `${++screenshots}.png`);
  const env = {...process.env, PATH: `${path.dirname(nativePath)}:${process.env.PATH}`};
  const keys = script.replaceAll('<F1><Esc>', '<F1>');
  const run = spawnSync(nativePath, ['--headless', '--keys', keys, '--screenshot', file],
                        {env, encoding: 'utf8'});
  assert.equal(run.status, 0, `the native program failed: ${run.stderr}`);
  return fs.readFileSync(file);
}

const played = (page) => page.evaluate(() => UTF8ToString(_osc_played()));
const textOf = (id) => document.getElementById(id).textContent;
const text = (page, id) => page.evaluate(textOf, id);
const shown = (id) => {
  const element = document.getElementById(id);
  return !element.hidden && element.getClientRects().length > 0;
};
const isShown = (page, id) => page.evaluate(shown, id);
const coverShown = (page) => isShown(page, 'cover');

// Every key the instrument was given: the practice's own, which the page leaves out of its
// session's keys, set up the signal of its code.
async function typed(page) {
  const code = await page.evaluate(() => UTF8ToString(_osc_practice_code()));
  return practiceKeys(decode(code)) + await played(page);
}

// The canvas holds the native picture of every key the instrument was given.
async function checkPicture(page, what) {
  await waitForPicture(page, nativeScreenshot(await typed(page)), what);
}

// Each edge of each part of the cover is the edge of its readout's cells, mapped through the
// canvas's box, to within a device pixel's rounding.
async function checkCover(page, what) {
  const layout = () => page.evaluate(() => {
    const rect = (e) => {
      const r = e.getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    };
    const canvas = document.getElementById('screen');
    return {canvas: rect(canvas), size: [canvas.width, canvas.height],
            parts: [...document.getElementById('cover').children].map(rect),
            device: 1 / devicePixelRatio};
  });
  const wrong = ({canvas: [left, top, right, bottom], size, parts, device}) => {
    if (size[1] !== 480) return `the canvas is ${size.join(' x ')}`;
    const across = (right - left) / 640, down = (bottom - top) / 480;
    return kCells.map(({row, first, last}, i) => {
      const want = [left + (first - 1) * 8 * across, top + (row - 1) * 16 * down,
                    left + last * 8 * across, top + row * 16 * down];
      const off = want.map((edge, j) => Math.abs(edge - parts[i][j]));
      return off.some((d) => d > device + 1e-6) ?
          `part ${i} at ${parts[i].join(', ')}, its cells at ${want.join(', ')}` : '';
    }).join('');
  };
  // A resize reaches the page a moment later.
  let got;
  for (let tries = 0; tries < 40; ++tries) {
    got = await layout();
    if (!wrong(got) && await coverShown(page)) return;
    await sleep(50);
  }
  assert.fail(`${what}: ${await coverShown(page) ? wrong(got) : 'the cover does not show'}`);
}

async function openPractice(query, options) {
  const page = await engine.open(`${pageUrl}?practica=${query}`, options);
  assert.ok(await waitFor(page, shown, {arg: 'cover'}), `${query}: the cover does not show`);
  return page;
}

// The picture downloaded by Guardar imagen, caught from the page's link as a data URL.
async function saved(page, act) {
  await page.evaluate(() => {
    window.oscSaved = [];
    HTMLAnchorElement.prototype.click = function() {
      if (this.download) window.oscSaved.push(this.href);
    };
  });
  await act();
  assert.ok(await waitFor(page, () => window.oscSaved.length, {want: 1}), 'nothing saved');
  return page.evaluate(() => window.oscSaved[0]);
}

// Whether a picture (a data URL) is the expected one (expect()) with the cells blank: black.
function sameAsBlanked(page, url, cells) {
  return page.evaluate(async ({url, cells}) => {
    const bytes = Uint8Array.from(atob(url.split(',')[1]), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(
        new Blob([bytes], {type: 'image/png'}),
        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const got = canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height);
    const want = window.oscExpected;
    if (got.width !== want.width || got.height !== want.height) {
      return `${got.width} x ${got.height}`;
    }
    for (const {row, first, last} of cells) {
      for (let y = (row - 1) * 16; y < row * 16; ++y) {
        for (let x = (first - 1) * 8; x < last * 8; ++x) {
          want.data.set([0, 0, 0, 255], (y * want.width + x) * 4);
        }
      }
    }
    for (let i = 0; i < got.data.length; ++i) {
      if (got.data[i] !== want.data[i]) {
        return `pixel (${(i >> 2) % got.width}, ${Math.floor((i >> 2) / got.width)}) differs`;
      }
    }
    return '';
  }, {url, cells});
}

// Types into a field of the page as the keyboard does, after emptying it.
async function typeInto(page, id, keys) {
  await page.evaluate((i) => {
    const field = document.getElementById(i);
    field.value = '';
    field.focus();
  }, id);
  for (const key of keys) await page.press(key);
}

// waitFor() across a load of the page, which some drivers fail an evaluation for while it loads.
async function waitForLoad(page, check) {
  for (let tries = 0; tries < 200; ++tries) {
    try {
      if (await page.evaluate(check)) return true;
    } catch {}
    await sleep(100);
  }
  return false;
}

const choose = (page, id, value) => page.evaluate(({id, value}) => {
  document.getElementById(id).value = value;
}, {id, value});

describe('a practice', {concurrency: 3}, () => {
  test('the canvas is the native picture of its keys, and the cover lies on the readouts',
       async () => {
    // A scale of a device pixel and a half, where the engine sets one: the edges fall between
    // device pixels.
    const page = await openPractice(kCode, {width: 1100, height: 900, scale: 1.5});
    assert.equal(await typed(page), 'F2500<Enter>T2.5<Enter><Down><Down><Left><Left><Left>');
    // Checked at every frame from here on: the cover shows while the graphics screen does, on the
    // frequency's first cell, never a frame behind the picture.
    await page.evaluate(() => {
      window.oscLate = [];
      const canvas = document.getElementById('screen');
      const cover = document.getElementById('cover');
      const frame = () => {
        const r = canvas.getBoundingClientRect();
        const part = cover.children[0].getBoundingClientRect();
        const off = Math.max(Math.abs(part.left - r.left - 560 * r.width / 640),
                             Math.abs(part.top - r.top - 176 * r.height / 480));
        if ((canvas.height === 480) === cover.hidden) {
          window.oscLate.push(`the cover ${cover.hidden ? 'hidden' : 'shown'} on ${canvas.height}`);
        } else if (!cover.hidden && off > 1 / devicePixelRatio + 1e-6) {
          window.oscLate.push(`the cover ${off} px off`);
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    await checkPicture(page, 'the first screen');
    await checkCover(page, 'the first screen');
    for (const key of ['ArrowLeft', 'ArrowUp', 'ArrowUp']) await page.press(key);
    await checkPicture(page, 'after the arrows');
    await checkCover(page, 'after the arrows');
    await page.press('F1');
    assert.ok(await waitFor(page, () => document.getElementById('screen').height, {want: 400}));
    assert.equal(await coverShown(page), false, 'the cover stays over the help');
    await page.press('Escape');
    await checkPicture(page, 'after the help');
    await checkCover(page, 'after the help');
    for (const [width, height] of [[500, 800], [1600, 700]]) {
      await page.setViewport(width, height);
      // The window takes its size, and the page fits the picture to it, a moment later.
      const fitted = ({width, height}) => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return innerWidth === width && innerHeight === height &&
            Math.abs(r.left + r.right - width) <= 2;
      };
      assert.ok(await waitFor(page, fitted, {arg: {width, height}}), 'the picture stays');
      await checkCover(page, `at ${width} x ${height}`);
    }
    assert.deepEqual(await page.evaluate(() => window.oscLate.slice(0, 3)), []);

    // F and T, typed or tapped, leave the signal and the picture as they are.
    const before = await played(page);
    await page.press('f');
    assert.ok(await waitFor(page, textOf, {arg: 'practice-note', want: kRefusedKey}),
              'F says nothing');
    await page.evaluate(() => {
      document.getElementById('practice-note').textContent = '';
    });
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {x: r.left + 548 * r.width / 640, y: r.top + 151 * r.height / 480};
    });
    await page.click(box.x, box.y);
    assert.ok(await waitFor(page, textOf, {arg: 'practice-note', want: kRefusedKey}),
              'a click on F says nothing');
    await page.press('T');
    await sleep(200);
    assert.equal(await played(page), before);
    assert.equal(await page.evaluate(() => document.getElementById('practice-note')
                                         .getAttribute('role')), 'status');
    await checkPicture(page, 'after F and T');

    // The link is the practice's; the picture saved has its readouts blank.
    await page.clickElement('#link');
    const link = await page.evaluate(() => document.getElementById('link-out').value);
    assert.equal(link, `${pageUrl}?practica=${kCode}`);
    const ways = [['Guardar imagen', () => page.clickElement('#save')]];
    if (engineName === 'chromium') ways.push(['Impr Pant', () => page.press('PrintScreen')]);
    for (const [what, act] of ways) {
      await expect(page, nativeScreenshot(await typed(page)));
      assert.equal(await sameAsBlanked(page, await saved(page, act), kCells), '', what);
    }
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });

  // The edges of 2500 Hz and 2.5 Vpp within 5 %: 2375 and 2625 Hz, 2.375 and 2.625 V.
  test('the answers are judged within the tolerance, in both units', async () => {
    const page = await openPractice(kCode, {width: 700, height: 900});
    const cases = [
      {frequency: '2626', amplitude: '', said: 'Frecuencia: Demasiado alta'},
      {frequency: '2,3749', unit: 3, amplitude: '2625', volts: -3,
       said: 'Frecuencia: Demasiado baja. Tensión: Correcto'},
      {frequency: '2.375', unit: 3, amplitude: '2,626', said: 'Frecuencia: Correcto. Tensión: ' +
       'Demasiado alta'},
      {frequency: '2625', amplitude: '2374', volts: -3,
       said: 'Frecuencia: Correcto. Tensión: Demasiado baja'},
      {frequency: '12x', amplitude: '', said: 'Frecuencia: escriba un número', tries: 4},
    ];
    const keys = await played(page);
    let tries = 0;
    for (const c of cases) {
      await choose(page, 'answer-frequency-unit', c.unit ?? 0);
      await choose(page, 'answer-amplitude-unit', c.volts ?? 0);
      await typeInto(page, 'answer-amplitude', [...c.amplitude]);
      await typeInto(page, 'answer-frequency', [...c.frequency, 'Enter']);
      tries = c.tries ?? tries + 1;
      assert.equal(await text(page, 'practice-note'), `${c.said}. Intentos: ${tries}.`);
    }
    // The keys typed in the fields were theirs.
    assert.equal(await played(page), keys);
    assert.equal(await coverShown(page), true);

    await choose(page, 'answer-frequency-unit', 3);
    await typeInto(page, 'answer-amplitude', [...'2,375']);
    await typeInto(page, 'answer-frequency', [...'2,625']);
    await page.clickElement('#check');
    assert.match(await text(page, 'practice-note'),
                 /^Frecuencia: Correcto\. Tensión: Correcto\. Intentos: 5\. Práctica terminada/);
    assert.equal(await coverShown(page), false);
    for (const id of ['check', 'solution', 'another']) assert.equal(await isShown(page, id), false);
    // F works again.
    await page.evaluate(() => document.getElementById('screen').focus());
    await page.press('F');
    assert.ok(await waitFor(page, () => document.getElementById('words').textContent,
                            {want: 'Frecuencia:'}), 'F does not ask for the frequency');
    // Shown now, the signal goes into a link of the session.
    const code = await page.evaluate(() => UTF8ToString(_osc_practice_code()));
    assert.ok((await played(page)).startsWith(practiceKeys(decode(code)) + keys));
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });
});

describe('links', {concurrency: 4}, () => {
  // Once over, a practice drawn at random offers another.
  const good = [
    {name: 'a signal given', query: kCode, margin: '5', random: false},
    {name: 'the smallest and largest values', margin: '20', random: false,
     query: encode({frequency: {m: 1, e: 0}, amplitude: {m: 15, e: 1}, tolerance: 20})},
    {name: 'a random one with its own tolerance', query: encode({tolerance: 12}), margin: '12',
     random: true},
    {name: 'azar in capitals', query: 'AZAR', margin: '5', random: true},
  ];
  for (const {name, query, margin, random} of good) {
    test(`${name}: the practice starts`, async () => {
      const page = await openPractice(query);
      assert.equal(await text(page, 'answer-margin'), margin);
      await checkPicture(page, name);
      await page.clickElement('#solution');
      assert.equal(await isShown(page, 'another'), random);
      await page.close();
    });
  }

  const bad = [
    ['too short', kCode.slice(0, 15)],
    ['a character outside the alphabet', `${kCode.slice(0, 15)}=`],
    ['a wrong checksum', encode({...kPractice, crc: 0})],
    ['another version', encode({...kPractice, version: 2})],
    ['a frequency above 200 kHz', encode({...kPractice, frequency: {m: 2001, e: 2}})],
    ['an amplitude above 150 V', encode({...kPractice, amplitude: {m: 1501, e: -1}})],
    ['a tolerance of 21 %', encode({...kPractice, tolerance: 21})],
    ['a sensitivity beyond the last', encode({...kPractice, volt: 12})],
    ['only the frequency drawn at random', encode({...kPractice, frequency: {m: 0, e: -8}})],
    ['keys as well', `${kCode}&keys=${encodeURIComponent('F2<Enter>')}`],
  ];
  for (const [name, query] of bad) {
    test(`${name}: refused`, async () => {
      const page = await engine.open(`${pageUrl}?practica=${query}`);
      assert.ok(await waitFor(page, shown, {arg: 'refused'}), 'no refusal');
      assert.match(await text(page, 'refused'), /\?practica=/);
      for (const id of ['stage', 'answer', 'controls']) {
        assert.equal(await isShown(page, id), false, id);
      }
      await page.close();
    });
  }
});

test('the teacher\'s form makes the links that the tests\' decoder reads', async () => {
  const page = await engine.open(pageUrl);
  await page.clickElement('#maker');
  assert.equal(await page.evaluate(() => document.getElementById('maker')
                                       .getAttribute('aria-expanded')), 'true');
  const made = async () => {
    await page.evaluate(() => {
      document.getElementById('make-text').textContent = '';
    });
    await page.clickElement('#make button');
    assert.ok(await waitFor(page, textOf, {arg: 'make-text', want: (t) => t !== ''}),
              'the form says nothing');
    const link = await page.evaluate(() => {
      const out = document.getElementById('make-out');
      return out.hidden ? '' : out.value;
    });
    if (!link) return null;
    assert.ok(link.startsWith(`${pageUrl}?practica=`), link);
    assert.match(await text(page, 'make-text'), /^(Enlace copiado|Copie este enlace):$/);
    return decode(new URL(link).searchParams.get('practica'));
  };
  const value = (number) => Number(plain(number));

  await choose(page, 'make-frequency-unit', 3);
  await typeInto(page, 'make-frequency', [...'2,5']);
  await choose(page, 'make-amplitude-unit', -3);
  await typeInto(page, 'make-amplitude', [...'300']);
  await typeInto(page, 'make-tolerance', [...'10']);
  await choose(page, 'make-volts', 7);
  await choose(page, 'make-time', 8);
  const given = await made();
  assert.deepEqual([value(given.frequency), value(given.amplitude), given.tolerance, given.volt,
                    given.time], [2500, 0.3, 10, 7, 8]);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#make select')]
                                           .map((s) => s.selectedOptions[0].textContent)),
                   ['kHz', 'mV', '100 mV', '1 ms']);

  await page.clickElement('#make-random');
  await choose(page, 'make-volts', -1);
  const random = await made();
  assert.deepEqual(random, {version: 1, frequency: {m: 0, e: -8}, amplitude: {m: 0, e: -8},
                            tolerance: 10, volt: -1, time: 8});

  // A value no practice can have: the program says why, and there is no link.
  await page.clickElement('#make-random');
  await choose(page, 'make-frequency-unit', 0);
  await typeInto(page, 'make-frequency', [...'300000', 'Enter']);
  assert.equal(await made(), null);
  assert.notEqual(await text(page, 'make-text'), '');
  assert.deepEqual(await page.errors(), []);
  await page.close();

  // The link made opens the practice with its starting settings.
  const opened = await openPractice(encode(given));
  await checkPicture(opened, 'the practice made');
  assert.match(await opened.evaluate(() => document.getElementById('words').textContent),
               /^Sensibilidad 100 mV por división; base de tiempos 1 ms por división/);
  await opened.close();
});

// On a phone, apart from the others: firefox loses taps on pages of a phone's size opened side by
// side. WebKitGTK's taps are a finger's pointer events dispatched from the page
// (engines/webkit.mjs).
test('on a phone, a random practice is tapped through: F refused, the solution, another',
     async () => {
  const page = await openPractice('azar', {width: 360, height: 640, scale: 3, touch: true,
                                           mobile: true});
  assert.equal(await text(page, 'answer-margin'), '5');
  await checkPicture(page, 'a random practice');
  await checkCover(page, 'a random practice');
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.left + 548 * r.width / 640, y: r.top + 151 * r.height / 480};
  });
  await page.tap(box.x, box.y);
  assert.ok(await waitFor(page, textOf, {arg: 'practice-note', want: kRefusedKey}),
            'a tap on F says nothing');
  assert.equal(await isShown(page, 'pad'), false);

  await page.tapElement('#link');
  const drawn = decode(new URL(await page.evaluate(
      () => document.getElementById('link-out').value)).searchParams.get('practica'));
  assert.equal(drawn.tolerance, 5);
  assert.ok(drawn.frequency.m > 0 && drawn.amplitude.m > 0, JSON.stringify(drawn));
  await page.tapElement('#solution');
  assert.match(await text(page, 'practice-note'), /^Práctica terminada/);
  assert.equal(await coverShown(page), false);
  await page.evaluate(() => {
    window.oscBefore = true;
  });
  await page.tapElement('#another');
  assert.ok(await waitForLoad(page, () => !window.oscBefore &&
                              !document.getElementById('cover').hidden), 'no other practice');
  assert.equal(await text(page, 'practice-note'), '');
  assert.equal(await isShown(page, 'another'), false);
  await checkPicture(page, 'another random practice');
  await page.close();
});
