// Measures the web page in Debian's chromium, headless (a benchmark, not a test: it asserts
// nothing): the file's size raw and gzip-compressed, the first frame after navigation, the time
// from a key to its frame, the main thread's busy time over 5 s of idling against a blank page's,
// and what Asyncify costs in size (a variant linked without it into build/web-measure, which
// does not run).
//
//   node tests/web/measure.mjs [build/web/osciloscopio.html]
//
// Run from the top of the repository after scripts/web; OSC_CHROMIUM may name the browser.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

const pagePath = path.resolve(process.argv[2] ?? 'build/web/osciloscopio.html');
const pageUrl = pathToFileURL(pagePath).href;
const kRuns = 15;
const kKeys = 60;
const kIdleSeconds = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB (${bytes} bytes)`;
const ms = (value) => `${value.toFixed(2)} ms`;

function sizes(file) {
  const bytes = fs.readFileSync(file);
  return {raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
}

// The page without Asyncify: the same build with -sASYNCIFY=0 last on its link line.
function sizesWithoutAsyncify() {
  const dir = path.resolve('build/web-measure');
  const configure = fs.existsSync(path.join(dir, 'build.ninja')) ? [] :
      [['cmake', ['--preset', 'web', '-B', dir, '-DOSC_TESTS=OFF',
                  '-DOSC_WEB_LINK_OPTIONS=-sASYNCIFY=0']]];
  for (const [command, args] of [...configure, ['cmake', ['--build', dir]]]) {
    const run = spawnSync(command, args, {encoding: 'utf8'});
    if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  }
  return sizes(path.join(dir, 'osciloscopio.html'));
}

// Notes, in the page, when each frame went onto the canvas and when each key came.
function instrument() {
  window.oscFrames = [];
  window.oscKeys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    put.apply(this, args);
    window.oscFrames.push(performance.now());
  };
  window.addEventListener('keydown', (event) => window.oscKeys.push(event.timeStamp), true);
}

const findChromium = () => process.env.OSC_CHROMIUM ||
    spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).stdout.trim();

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  chromiumSandbox: process.getuid?.() !== 0,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
});

async function openPage(url) {
  const context = await browser.newContext({viewport: {width: 1300, height: 1000}});
  await context.addInitScript(instrument);
  const page = await context.newPage();
  await page.goto(url);
  return {page, context};
}

// The first frame, in milliseconds after the navigation began.
const firstFrames = [];
for (let i = 0; i < kRuns; ++i) {
  const {page, context} = await openPage(pageUrl);
  await page.waitForFunction(() => window.oscFrames.length > 0);
  firstFrames.push(await page.evaluate(() => window.oscFrames[0]));
  await context.close();
}

// From each key's event to the frame it drew: ← and → in turn, each a new time base.
const {page, context} = await openPage(pageUrl);
await page.waitForFunction(() => window.oscFrames.length > 0);
const keyToFrame = [];
for (let i = 0; i < kKeys; ++i) {
  const before = await page.evaluate(() => window.oscFrames.length);
  await page.keyboard.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
  await page.waitForFunction((n) => window.oscFrames.length > n, before);
  keyToFrame.push(await page.evaluate(() => window.oscFrames.at(-1) - window.oscKeys.at(-1)));
}

// The main thread's busy time while nothing happens, from the browser's own counters.
async function idleBusy(target) {
  const session = await target.context().newCDPSession(target);
  await session.send('Performance.enable');
  const read = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  await target.waitForTimeout(1000);
  const start = await read();
  await target.waitForTimeout(kIdleSeconds * 1000);
  const end = await read();
  return {
    task: (end.TaskDuration - start.TaskDuration) * 1000,
    script: (end.ScriptDuration - start.ScriptDuration) * 1000,
  };
}
const pageIdle = await idleBusy(page);
await context.close();
const blank = await openPage('about:blank');
const blankIdle = await idleBusy(blank.page);
await blank.context.close();
await browser.close();

const withAsyncify = sizes(pagePath);
const without = sizesWithoutAsyncify();

console.log(`page: ${path.relative(process.cwd(), pagePath)}`);
console.log(`size: ${kb(withAsyncify.raw)} raw, ${kb(withAsyncify.gzip)} gzip -9`);
console.log(`without Asyncify (does not run): ${kb(without.raw)} raw, ${kb(without.gzip)} gzip; ` +
            `Asyncify costs ${kb(withAsyncify.raw - without.raw)} raw, ` +
            `${kb(withAsyncify.gzip - without.gzip)} gzip`);
console.log(`first frame after navigation: median ${ms(median(firstFrames))} of ${kRuns} ` +
            `(least ${ms(Math.min(...firstFrames))}, most ${ms(Math.max(...firstFrames))})`);
console.log(`key to frame: median ${ms(median(keyToFrame))} of ${kKeys} ` +
            `(least ${ms(Math.min(...keyToFrame))}, most ${ms(Math.max(...keyToFrame))})`);
console.log(`main thread busy over ${kIdleSeconds} s idle: page ${ms(pageIdle.task)} ` +
            `(script ${ms(pageIdle.script)}), blank page ${ms(blankIdle.task)} ` +
            `(script ${ms(blankIdle.script)})`);
