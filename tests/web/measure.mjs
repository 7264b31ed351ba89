// Measures the web page in each engine the page's tests use (a benchmark, not a test: it asserts
// nothing), through the same drivers (tests/web/engines): the first frame after navigation, from
// a file and from http on 127.0.0.1; the time from a key to its frame; the main thread's busy
// time over 5 s of idling against a blank page's; the trace's speed against the native
// benchmark's; and in chromium the first frame and a key's frame again with the CPU slowed 4x in
// a phone's viewport. Then the file's size raw and gzip -9, and what Asyncify costs in size (a
// variant linked without it into build/web-measure, which does not run). The trace is timed in a
// variant that exports it (build/web-measure-trace); scripts/bench builds the native benchmark in
// build/bench, OSC_BENCH may name another.
//
//   node tests/web/measure.mjs [build/web/osciloscopio.html]
//
// Run from the top of the repository after scripts/web. OSC_ENGINES names the engines to measure
// (chromium,firefox,webkit by default), OSC_RUNS the page loads of each first frame (15).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {launch} from './engines/index.mjs';

const pagePath = path.resolve(process.argv[2] ?? 'build/web/osciloscopio.html');
const engineNames = (process.env.OSC_ENGINES ?? 'chromium,firefox,webkit').split(',');
const kRuns = Number(process.env.OSC_RUNS ?? 15);
const kKeys = 60;
const kIdleSeconds = 5;
const kSettleSeconds = 10;
const kSlowdown = 4;
const kPhone = {width: 360, height: 740, scale: 3, touch: true, mobile: true};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB (${bytes} bytes)`;
const number = (value) => Number.isFinite(value) ? value.toFixed(value < 10 ? 2 : 1) : '-';
const spread = (values) => values.length ?
    `${number(median(values))} (${number(Math.min(...values))}–${number(Math.max(...values))})` :
    '-';

function sizes(file) {
  const gzip = spawnSync('gzip', ['-9c', file], {maxBuffer: 1 << 30});
  if (gzip.status !== 0) throw new Error(`gzip -9c ${file}: ${gzip.stderr}`);
  return {raw: fs.statSync(file).size, gzip: gzip.stdout.length};
}

function build(dir, options) {
  const configure = fs.existsSync(path.join(dir, 'build.ninja')) ? [] :
      [['cmake', ['--preset', 'web', '-B', dir, '-DOSC_TESTS=OFF', ...options]]];
  for (const [command, args] of [...configure, ['cmake', ['--build', dir]]]) {
    const run = spawnSync(command, args, {encoding: 'utf8'});
    if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  }
  return path.join(dir, 'osciloscopio.html');
}

// The page without Asyncify: the same build with -sASYNCIFY=0 last on its link line.
function sizesWithoutAsyncify() {
  return sizes(build(path.resolve('build/web-measure'), ['-DOSC_WEB_LINK_OPTIONS=-sASYNCIFY=0']));
}

// Runs first in the page, in every engine: notes when each frame went onto the canvas and when
// each key came, in the page's own clock (0 is the navigation's start). oscFrameAfter(n) settles
// once there are more than n frames.
function instrument() {
  window.oscFrames = [];
  window.oscKeys = [];
  const waiting = [];
  window.oscFrameAfter = (n) => new Promise((resolve) => {
    if (window.oscFrames.length > n) {
      resolve();
    } else {
      waiting.push({n, resolve});
    }
  });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    put.apply(this, args);
    window.oscFrames.push(performance.now());
    for (let i = waiting.length - 1; i >= 0; --i) {
      if (window.oscFrames.length > waiting[i].n) waiting.splice(i, 1)[0].resolve();
    }
  };
  window.addEventListener('keydown', (event) => window.oscKeys.push(event.timeStamp), true);
}

// A copy of a page with that script first in its head: the drivers have no common way to run a
// script before the page's own, and a copy measures the same in each.
function instrumented(file) {
  const text = fs.readFileSync(file, 'utf8');
  const at = text.indexOf('<meta charset="utf-8">');
  if (at < 0) throw new Error(`${file} has no <meta charset="utf-8">`);
  const end = at + '<meta charset="utf-8">'.length;
  return `${text.slice(0, end)}\n<script>(${instrument})()</script>${text.slice(end)}`;
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'osc-measure-'));
process.on('exit', () => fs.rmSync(folder, {recursive: true, force: true}));
const page = instrumented(pagePath);
fs.writeFileSync(path.join(folder, 'osciloscopio.html'), page);
const fileUrl = pathToFileURL(path.join(folder, 'osciloscopio.html')).href;

// The page from http on 127.0.0.1, under its own name (not a folder's index, which would make it
// the site's and register its worker), never cached.
const server = http.createServer((request, response) => {
  if (new URL(request.url, 'http://x').pathname !== '/osciloscopio.html') {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8',
                           'Cache-Control': 'no-store'});
  response.end(page);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const httpUrl = `http://127.0.0.1:${server.address().port}/osciloscopio.html`;

const frameAfter = (n) => window.oscFrameAfter(n);
const firstFrame = () => window.oscFrameAfter(0).then(() => window.oscFrames[0]);

// Each in a fresh session: the first frame, in milliseconds after the navigation began.
async function firstFrames(engine, url, options) {
  const times = [];
  for (let i = 0; i < kRuns; ++i) {
    const session = await engine.open(url, options);
    times.push(await session.evaluate(firstFrame));
    await session.close();
  }
  return times;
}

// From each key's event to the frame it drew: ← and → in turn, each a new time base.
async function keyToFrame(session) {
  await session.evaluate(frameAfter, 0);
  const times = [];
  for (let i = 0; i < kKeys; ++i) {
    const before = await session.evaluate(() => window.oscFrames.length);
    await session.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
    times.push(await session.evaluate(
        (n) => window.oscFrameAfter(n).then(() => window.oscFrames.at(-1) - window.oscKeys.at(-1)),
        before));
  }
  return times;
}

// The processes of the engine where pages run (this script's descendants: one engine runs at a
// time), by /proc.
function contentProcesses(engine) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Ended since the folder was read.
    }
  }
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === process.pid) return true;
    }
    return false;
  };
  const isContent = {
    chromium: (args) => args.includes('--type=renderer'),
    firefox: (args) => args.includes('-contentproc') && args.at(-1) === 'tab',
    webkit: (args) => path.basename(args[0] ?? '') === 'WebKitWebProcess',
  }[engine.name];
  const found = [];
  for (const pid of parents.keys()) {
    if (pid === process.pid || !descends(pid)) continue;
    try {
      // Chromium writes its arguments over its command line as one string.
      const args =
          fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]+/).filter(Boolean);
      if (isContent(args)) found.push(pid);
    } catch {
      // Ended since.
    }
  }
  return found;
}

// The time on the CPU of the main thread of each of those processes, in ms, by pid.
function mainThreadTimes(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      const line = fs.readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8');
      times.set(pid, Number(line.split(' ')[0]) / 1e6);
    } catch {
      // Ended since.
    }
  }
  return times;
}

// The main thread's busy time while nothing happens in a session, two ways: chromium's own
// counter of the page's main thread (CDP's Performance metrics), where the engine has one; and
// in every engine the time on the CPU that the kernel counts for the main threads of its content
// processes, the page's and any other the engine keeps (a blank page's are measured the same).
async function idleBusy(engine, session) {
  const cdp = engine.name === 'chromium' ?
      await session.context.newCDPSession(session.page) : null;
  const counters = async () => {
    if (!cdp) return {};
    const {metrics} = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  if (cdp) await cdp.send('Performance.enable');
  // The engine's own work after the page's load and keys is left to end first.
  await new Promise((resolve) => setTimeout(resolve, kSettleSeconds * 1000));
  const pids = contentProcesses(engine);
  const threadsBefore = mainThreadTimes(pids);
  const before = await counters();
  await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
  const after = await counters();
  const threadsAfter = mainThreadTimes(pids);
  let threads = 0;
  for (const [pid, time] of threadsAfter) threads += time - (threadsBefore.get(pid) ?? time);
  return {
    threads: pids.length ? threads : NaN,
    task: cdp ? (after.TaskDuration - before.TaskDuration) * 1000 : NaN,
    script: cdp ? (after.ScriptDuration - before.ScriptDuration) * 1000 : NaN,
  };
}

// The trace's speed: app::DrawTrace at the settings of bench/trace_bench.cpp, reached by keys,
// called in a loop in a variant of the page that exports it, and the native benchmark of the same
// (build/bench, scripts/bench), when it is there.
const traceSettings = [
  {name: 'first_screen', setup: ''},
  {name: '150Vpp_at_5mV', setup: '<Up>'.repeat(5) + 'T150<Enter>'},
  {name: '200kHz_at_500ms', setup: 'F200000<Enter>' + '<Left>'.repeat(11)},
];
// app::DrawTrace() by its symbol, as emscripten names it.
const kDrawTrace = '__ZN3app9DrawTraceEv';
const tracePath = path.join(folder, 'trace.html');
fs.writeFileSync(tracePath, instrumented(build(path.resolve('build/web-measure-trace'),
                                                [`-DOSC_WEB_MORE_EXPORTS=${kDrawTrace}`])));
const traceUrl = pathToFileURL(tracePath).href;

// The least time a call takes, over rounds of at least 200 ms each.
function timeCalls(name) {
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
}

async function traces(engine) {
  const times = {};
  for (const setting of traceSettings) {
    const session = await engine.open(`${traceUrl}?keys=${encodeURIComponent(setting.setup)}`);
    await session.evaluate(frameAfter, 0);
    await new Promise((resolve) => setTimeout(resolve, 200));
    times[setting.name] = await session.evaluate(timeCalls, kDrawTrace);
    await session.close();
  }
  return times;
}

// The native benchmark's least time of five repetitions, in ms.
function nativeTraces() {
  const benchPath = path.resolve(process.env.OSC_BENCH ?? 'build/bench/bench/osc_bench');
  if (!fs.existsSync(benchPath)) return {};
  const out = path.join(folder, 'native-bench.json');
  const run = spawnSync(benchPath, ['--benchmark_filter=^DrawTrace/', '--benchmark_repetitions=5',
                                    `--benchmark_out=${out}`, '--benchmark_out_format=json'],
                        {encoding: 'utf8'});
  const results = run.status === 0 ? JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks : [];
  const times = {};
  for (const {name} of traceSettings) {
    const found = results.filter((b) => b.run_name === `DrawTrace/${name}` &&
                                        b.run_type === 'iteration')
                      .map((b) => b.real_time * {ns: 1e-6, us: 1e-3, ms: 1}[b.time_unit]);
    times[name] = found.length ? Math.min(...found) : NaN;
  }
  return times;
}

// In chromium, the CPU slowed down as a slow phone's is, in a phone's viewport and its touch
// screen: the first frame of each page load (the slowdown set on a blank page, kept across the
// navigation) and a key's frame.
async function slowPhone(engine, url) {
  const times = [];
  let keys = [];
  for (let i = 0; i < kRuns; ++i) {
    const session = await engine.open('about:blank', kPhone);
    const cdp = await session.context.newCDPSession(session.page);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: kSlowdown});
    await session.goto(url);
    times.push(await session.evaluate(firstFrame));
    if (i === 0) keys = await keyToFrame(session);
    await session.close();
  }
  return {first: times, keys};
}

const results = [];
for (const name of engineNames) {
  const engine = await launch(name);
  try {
    const result = {name};
    result.file = await firstFrames(engine, fileUrl);
    result.http = await firstFrames(engine, httpUrl);
    const session = await engine.open(fileUrl);
    result.agent = await session.evaluate(() => navigator.userAgent);
    result.keys = await keyToFrame(session);
    result.idle = await idleBusy(engine, session);
    await session.close();
    const blank = await engine.open('about:blank');
    result.blank = await idleBusy(engine, blank);
    await blank.close();
    result.traces = await traces(engine);
    if (name === 'chromium') {
      result.slowFile = await slowPhone(engine, fileUrl);
      result.slowHttp = await slowPhone(engine, httpUrl);
    }
    results.push(result);
  } finally {
    await engine.close();
  }
}
server.close();
const native = nativeTraces();
const withAsyncify = sizes(pagePath);
const without = sizesWithoutAsyncify();

const slow = (get) => (r) => r.name === 'chromium' ? get(r) : 'n/a';
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
const rows = [
  [`first frame after navigation, ms, file://`, (r) => spread(r.file)],
  [`  http://127.0.0.1`, (r) => spread(r.http)],
  [`key to frame, ms`, (r) => spread(r.keys)],
  [`  mean`, (r) => number(mean(r.keys))],
  [`main thread busy over ${kIdleSeconds} s idle, ms: the page's (counter)`,
   (r) => r.name === 'chromium' ? `${number(r.idle.task)} (blank ${number(r.blank.task)})` :
                                  'n/a'],
  [`  the engine's page processes' (kernel)`,
   (r) => `${number(r.idle.threads)} (blank ${number(r.blank.threads)})`],
  ...traceSettings.map(({name}) => [`DrawTrace/${name}, µs`, (r) => {
    const time = r.traces[name] * 1000;
    const ratio = r.traces[name] / native[name];
    return `${number(time)}${Number.isFinite(ratio) ? ` (${ratio.toFixed(1)}×)` : ''}`;
  }]),
  [`CPU slowed ${kSlowdown}x, phone: first frame, ms, file://`,
   slow((r) => spread(r.slowFile.first))],
  [`  http://127.0.0.1`, slow((r) => spread(r.slowHttp.first))],
  [`  key to frame, ms`, slow((r) => spread(r.slowFile.keys))],
];
const width = Math.max(...rows.map(([label]) => label.length)) + 2;
const line = (label, cells) => label.padEnd(width) + cells.map((c) => c.padEnd(24)).join('');
console.log(`page: ${path.relative(process.cwd(), pagePath)}`);
console.log(`size: ${kb(withAsyncify.raw)} raw, ${kb(withAsyncify.gzip)} gzip -9`);
console.log(`without Asyncify (does not run): ${kb(without.raw)} raw, ` +
            `${kb(without.gzip)} gzip -9; ` +
            `Asyncify costs ${kb(withAsyncify.raw - without.raw)} raw, ` +
            `${kb(withAsyncify.gzip - without.gzip)} gzip -9`);
console.log();
console.log(line('', results.map((r) => r.name)));
for (const [label, cell] of rows) console.log(line(label, results.map(cell)));
console.log();
for (const r of results) console.log(`${r.name}: ${r.agent}`);
console.log(`
Each time is the median of ${kRuns} page loads (of ${kKeys} keys), with the least and the most;
firefox and webkit give a page its clock in whole milliseconds. The idle time is counted once
the page, or a blank page instead, has been left alone ${kSettleSeconds} s. The counter of a
page's main thread is chromium's own (CDP); the drivers of firefox and webkit have none. The
kernel's is the
time on the CPU of the main threads of every process the engine runs pages in (/proc), the
page's and those the engine keeps besides.
DrawTrace natively (build/bench): ${
    traceSettings.map(({name}) => `${name} ${number(native[name] * 1000)} µs`).join(', ')};
(×) the page's time over it.
The CPU slowed ${kSlowdown}x (CDP's Emulation.setCPUThrottlingRate) in a viewport of ` +
            `${kPhone.width} x ${kPhone.height} CSS pixels, ${kPhone.scale} device pixels each, ` +
            `with touch.`);
