// Measures the web page in Debian's chromium, headless (a benchmark, not a test: it asserts
// nothing): the file's size raw and gzip-compressed, the first frame after navigation, the time
// from a key to its frame, the main thread's busy time over 5 s of idling against a blank page's,
// what Asyncify costs in size (a variant linked without it into build/web-measure, which does not
// run), and the trace's speed in the page against the native benchmark's (scripts/bench builds it
// in build/bench; OSC_BENCH may name another).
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
const ms = (value) => `${value.toFixed(3)} ms`;

function sizes(file) {
  const bytes = fs.readFileSync(file);
  return {raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
}

// The page without Asyncify: the same build with -sASYNCIFY=0 last on its link line.
function sizesWithoutAsyncify() {
  return sizes(build(path.resolve('build/web-measure'), ['-DOSC_WEB_LINK_OPTIONS=-sASYNCIFY=0']));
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

// The trace's speed: app::DrawTrace at the settings of bench/trace_bench.cpp, reached by keys,
// called in a loop in a variant of the page that exports it (build/web-measure-trace), and the
// native benchmark of the same (build/bench, scripts/bench), when it is there.
const traceSettings = [
  {name: 'first_screen', setup: ''},
  {name: '150Vpp_at_5mV', setup: '<Up>'.repeat(5) + 'T150<Enter>'},
  {name: '200kHz_at_500ms', setup: 'F200000<Enter>' + '<Left>'.repeat(11)},
];
const kDrawTrace = '__ZN3app9DrawTraceEv';  // app::DrawTrace() by its symbol, as emscripten names it

function build(dir, options) {
  const configure = fs.existsSync(path.join(dir, 'build.ninja')) ? [] :
      [['cmake', ['--preset', 'web', '-B', dir, '-DOSC_TESTS=OFF', ...options]]];
  for (const [command, args] of [...configure, ['cmake', ['--build', dir]]]) {
    const run = spawnSync(command, args, {encoding: 'utf8'});
    if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  }
  return path.join(dir, 'osciloscopio.html');
}

const tracePage = pathToFileURL(build(path.resolve('build/web-measure-trace'),
                                      [`-DOSC_WEB_MORE_EXPORTS=${kDrawTrace}`])).href;
const traces = [];
for (const setting of traceSettings) {
  const opened = await openPage(`${tracePage}?keys=${encodeURIComponent(setting.setup)}`);
  await opened.page.waitForFunction(() => window.oscFrames.length > 0);
  await opened.page.waitForTimeout(200);
  // The least time a call takes, over rounds of at least 200 ms each.
  const page = await opened.page.evaluate((name) => {
    const draw = window[name];
    let least = Infinity;
    for (let round = 0; round < 5; ++round) {
      let calls = 0;
      const start = performance.now();
      let now = start;
      while (now - start < 200) {
        for (let i = 0; i < 50; ++i) draw();
        calls += 50;
        now = performance.now();
      }
      least = Math.min(least, (now - start) / calls);
    }
    return least;
  }, kDrawTrace);
  await opened.context.close();
  traces.push({name: setting.name, page});
}

// The native benchmark's least time of five repetitions, in ms.
const benchPath = path.resolve(process.env.OSC_BENCH ?? 'build/bench/bench/osc_bench');
if (fs.existsSync(benchPath)) {
  const out = path.resolve('build/web-measure-trace/native-bench.json');
  const run = spawnSync(benchPath, ['--benchmark_filter=^DrawTrace/', '--benchmark_repetitions=5',
                                    `--benchmark_out=${out}`, '--benchmark_out_format=json'],
                        {encoding: 'utf8'});
  const results = run.status === 0 ? JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks : [];
  for (const trace of traces) {
    const times = results.filter((b) => b.run_name === `DrawTrace/${trace.name}` &&
                                        b.run_type === 'iteration')
                      .map((b) => b.real_time * {ns: 1e-6, us: 1e-3, ms: 1}[b.time_unit]);
    trace.native = times.length ? Math.min(...times) : NaN;
  }
}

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
for (const trace of traces) {
  const native = trace.native ?? NaN;
  console.log(`DrawTrace/${trace.name}: page ${ms(trace.page)}, native ${ms(native)} ` +
              `(the page takes ${(trace.page / native).toFixed(1)} times as long)`);
}
