// The web page without sight or mouse: axe-core finds no violation in any of its states (a
// practice's and the teacher's form among them) at a phone's width and a desktop's; Tab reaches
// every control of the page and comes back to the picture; in a practice it goes from the picture
// to the answer, which the keyboard types and Enter checks; the live region reads the help's page
// while the help is shown.
//
//   OSC_PAGE=build/web/osciloscopio.html node --test tests/web/a11y_test.mjs
//
// OSC_ENGINE names the browser as for page_test.mjs (chromium by default).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {launch} from './engines/index.mjs';
import {waitFor} from './picture.mjs';

const pagePath = path.resolve(process.env.OSC_PAGE ?? 'build/web/osciloscopio.html');
const pageUrl = pathToFileURL(pagePath).href;
const axeSource =
    fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The closing notice is typed out over about 30 seconds.
const kNoticeTime = 60_000;
const kWidths = [[360, 640], [1920, 1080]];

let engine;

before(async () => {
  assert.ok(fs.existsSync(pagePath), `no page at ${pagePath}`);
  engine = await launch();
});

after(async () => {
  await engine?.close();
});

const canvasHeight = () => document.getElementById('screen').height;
const words = () => document.getElementById('words').textContent;
const shown = (id) => !document.getElementById(id).hidden;

// The states of the page, each reached by its link (its keys, or a practice) and what is done on
// it then, and what shows that it is reached.
const settled = (w) => w.startsWith('Sensibilidad');
const keys = (script) => `?keys=${encodeURIComponent(script)}`;
const practice = (page) => waitFor(page, shown, {arg: 'cover'});
// Firefox loses clicks on pages of a phone's size side by side: the page's controls are clicked
// from the page.
const click = (page, selector) => page.evaluate((s) => document.querySelector(s).click(), selector);
const states = [
  {name: 'the first screen', query: keys(''),
   ready: (page) => waitFor(page, words, {want: settled})},
  {name: 'a number typed', query: keys('F'),
   ready: (page) => waitFor(page, words, {want: 'Frecuencia:'})},
  {name: 'the help', query: keys('<F1>'),
   ready: (page) => waitFor(page, canvasHeight, {want: 400})},
  {name: 'the end', query: keys('<Esc>'),
   ready: (page) => waitFor(page, shown, {arg: 'ended', timeout: kNoticeTime})},
  {name: 'a practice, F refused and an answer judged', query: '?practica=azar',
   ready: async (page) => {
     if (!await practice(page)) return false;
     await page.press('F');
     await page.evaluate(() => {
       document.getElementById('answer-frequency').value = '1,5';
     });
     await click(page, '#check');
     return waitFor(page, () => document.getElementById('practice-note').textContent,
                    {want: (t) => t.includes('Intentos: 1')});
   }},
  {name: 'a practice over', query: '?practica=azar',
   ready: async (page) => {
     if (!await practice(page)) return false;
     await click(page, '#solution');
     return waitFor(page, shown, {arg: 'another'});
   }},
  {name: 'the teacher\'s form and its link', query: '',
   ready: async (page) => {
     for (const selector of ['#maker', '#make-random', '#make button']) {
       await click(page, selector);
     }
     return waitFor(page, shown, {arg: 'make-out'});
   }},
];

// axe-core's violations on the page as it is: each rule's id and the elements it found.
async function violations(page) {
  return page.evaluate(async (source) => {
    if (!window.axe) (0, eval)(source);
    const results = await window.axe.run(document);
    return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
  }, axeSource);
}

describe('axe-core finds nothing', {concurrency: 4}, () => {
  for (const state of states) {
    test(state.name, {timeout: kNoticeTime + 60_000}, async () => {
      const [width, height] = kWidths[0];
      const page = await engine.open(`${pageUrl}${state.query}`, {width, height});
      assert.ok(await state.ready(page), `${state.name} does not show`);
      for (const [w, h] of kWidths) {
        await page.setViewport(w, h);
        assert.deepEqual(await violations(page), [], `at ${w} px`);
      }
      await page.close();
    });
  }
});

const focusable = () => [...document.querySelectorAll('button, input, [tabindex]')]
    .filter((e) => e.getClientRects().length > 0 && !e.disabled)
    .map((e) => e.id || e.textContent);
const active = () => document.activeElement.id || document.activeElement.textContent;

// Tab from the picture through every control until it is back; what had the focus on the way.
async function tabRound(page) {
  const passed = [];
  for (let i = 0; i < 20; ++i) {
    await page.press('Tab');
    const now = await page.evaluate(active);
    if (now === 'screen') return passed;
    passed.push(now);
  }
  assert.fail(`Tab never came back to the picture: ${passed.join(', ')}`);
}

// One at a time: firefox's Tab leaves the page's last control only in the window in front.
describe('the keyboard', () => {
  test('Tab reaches every control and comes back to the picture', async () => {
    const page = await engine.open(pageUrl);
    assert.ok(await waitFor(page, words, {want: settled}));
    assert.equal(await page.evaluate(active), 'screen');
    const controls = (await page.evaluate(focusable)).filter((id) => id !== 'screen');
    assert.ok(controls.includes('help') && controls.includes('save'), controls.join(', '));
    const passed = await tabRound(page);
    for (const control of controls) assert.ok(passed.includes(control), `${control} is skipped`);
    // The instrument had none of the Tabs: its screen is still the first one.
    assert.ok(settled(await page.evaluate(words)));
    await page.close();
  });

  test('while a number is typed, Tab is one of its keys; after Enter it moves on', async () => {
    const page = await engine.open(pageUrl);
    assert.ok(await waitFor(page, words, {want: settled}));
    await page.press('F');
    assert.ok(await waitFor(page, words, {want: 'Frecuencia:'}));
    const hint = await page.evaluate(() => document.getElementById('screen')
        .getAttribute('aria-describedby').split(' ')
        .map((id) => document.getElementById(id).textContent).join(' '));
    assert.match(hint, /Tab/);
    await page.press('Tab');
    assert.equal(await page.evaluate(active), 'screen');
    assert.ok(await waitFor(page, words, {want: (w) => /^Frecuencia: \S$/.test(w)}),
              await page.evaluate(words));
    for (const key of ['Backspace', '5', 'Enter']) await page.press(key);
    assert.ok(await waitFor(page, words, {want: (w) => w.includes('frecuencia 5 Hz')}),
              await page.evaluate(words));
    await tabRound(page);
    await page.close();
  });

  test('in a practice, Tab goes from the picture to the answer, and Enter checks it', async () => {
    const page = await engine.open(`${pageUrl}?practica=azar`);
    assert.ok(await practice(page));
    assert.equal(await page.evaluate(active), 'screen');
    for (const [key, want] of [['Tab', 'answer-frequency'], ['1', 'answer-frequency'],
                               ['Tab', 'answer-frequency-unit'], ['Tab', 'answer-amplitude'],
                               ['2', 'answer-amplitude']]) {
      await page.press(key);
      assert.equal(await page.evaluate(active), want, `after ${key}`);
    }
    await page.press('Enter');
    assert.ok(await waitFor(page, () => document.getElementById('practice-note').textContent,
                            {want: (t) => /^Frecuencia: .*Tensión: .*Intentos: 1\.$/.test(t)}),
              await page.evaluate(() => document.getElementById('practice-note').textContent));
    await page.evaluate(() => document.getElementById('screen').focus());
    const passed = await tabRound(page);
    for (const control of ['check', 'solution', 'link']) {
      assert.ok(passed.includes(control), `${control} is skipped: ${passed.join(', ')}`);
    }
    await page.close();
  });

  test('the live region reads the help page, then the settings again', async () => {
    const page = await engine.open(pageUrl);
    assert.ok(await waitFor(page, words, {want: settled}));
    const settings = await page.evaluate(words);
    await page.press('F1');
    assert.ok(await waitFor(page, words,
                            {want: (w) => w.startsWith('Ayuda del osciloscopio: las teclas\n')}),
              await page.evaluate(words));
    assert.match(await page.evaluate(words), /Página 1 de \d+/);
    await page.press('Escape');
    assert.ok(await waitFor(page, words, {want: settings}), await page.evaluate(words));
    await page.close();
  });
});
