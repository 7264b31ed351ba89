// Debian's WebKitGTK through its WebKitWebDriver and selenium-webdriver: one driver, with its own
// port and its own X server (Xvfb) for the MiniBrowser, for each session, so that sessions run
// side by side. The driver has no log to read: the page's errors are collected from the page side
// right after each load. WebKitGTK delivers W3C touch actions as the mouse, so a tap is the
// pointer events a finger makes, dispatched from the page side; nor does it repeat a key held
// down, whose repeats come from the page side too.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

import {Builder, Key} from 'selenium-webdriver';

import {elementCentre} from './index.mjs';

const kBrowser = process.env.OSC_MINIBROWSER ??
    ['4.1', '4.0', '6.0'].map((v) => `/usr/lib/x86_64-linux-gnu/webkit2gtk-${v}/MiniBrowser`)
        .find((p) => fs.existsSync(p));

// The sessions still open, which close() ends, and the processes they started, which end with
// the test however it ends.
const sessions = new Set();
process.on('exit', () => {
  for (const session of sessions) session.kill();
});

export async function launch() {
  return {
    name: 'webkit',
    realTouch: false,
    async open(url, {width = 1300, height = 1000} = {}) {
      const session = new Session();
      sessions.add(session);
      try {
        await session.start(width, height);
        await session.goto(url);
      } catch (error) {
        await session.close();
        throw error;
      }
      return session;
    },
    close: () => Promise.all([...sessions].map((session) => session.close())),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server on a display it picks itself, which it writes to a pipe once it listens.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten',
                                'tcp'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    let text = '';
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve({xvfb, display: `:${text.trim()}`});
    });
  });
}

async function waitForPort(port, process) {
  for (let tries = 0; tries < 200; ++tries) {
    if (process.exitCode !== null) throw new Error('WebKitWebDriver ended');
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`WebKitWebDriver does not listen on ${port}`);
}

// Collects what reaches console.error, uncaught errors and rejected promises nobody handled.
function hookErrors() {
  if (window.oscErrors) return;
  window.oscErrors = [];
  const error = console.error.bind(console);
  console.error = (...args) => {
    window.oscErrors.push(args.map(String).join(' '));
    error(...args);
  };
  window.addEventListener('error', (event) => window.oscErrors.push(String(event.message)));
  window.addEventListener('unhandledrejection',
                          (event) => window.oscErrors.push(String(event.reason)));
}

// Playwright's key names as WebDriver's.
const kKeys = {
  Escape: Key.ESCAPE, Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT, Home: Key.HOME, End: Key.END, PageUp: Key.PAGE_UP,
  PageDown: Key.PAGE_DOWN, Insert: Key.INSERT, Delete: Key.DELETE, Control: Key.CONTROL,
  Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META, Space: ' ',
  ...Object.fromEntries(Array.from({length: 12}, (_, i) => [`F${i + 1}`, Key[`F${i + 1}`]])),
};

function webdriverKey(name) {
  const key = kKeys[name] ?? (name.length <= 2 ? name : undefined);
  if (key === undefined) throw new Error(`WebDriver has no key ${name}`);
  return key;
}

class Session {
  async start(width, height) {
    ({xvfb: this.xvfb, display: this.display} = await startXvfb());
    const port = await freePort();
    this.service = spawn('WebKitWebDriver', [`--port=${port}`],
                         {env: {...process.env, DISPLAY: this.display}, stdio: 'ignore'});
    await waitForPort(port, this.service);
    this.driver = await new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {binary: kBrowser, args: ['--automation']},
        })
        .build();
    await this.setViewport(width, height);
  }

  async goto(url) {
    await this.driver.get(url);
    await this.driver.executeScript(`(${hookErrors})()`);
  }

  evaluate(fn, arg) {
    return this.driver.executeScript(`return (${fn})(arguments[0]);`, arg);
  }

  async press(key) {
    const keys = key.length > 1 ? key.split('+').map(webdriverKey) : [key];
    let actions = this.driver.actions();
    for (const k of keys) actions = actions.keyDown(k);
    for (const k of keys.reverse()) actions = actions.keyUp(k);
    await actions.perform();
  }

  // The driver sends no repeats for a key already down: they are dispatched from the page side
  // between the real keydown and keyup, as the keyboard's repeats come.
  async hold(key, presses) {
    await this.driver.actions().keyDown(webdriverKey(key)).perform();
    await this.evaluate(({key, repeats}) => {
      for (let i = 0; i < repeats; ++i) {
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
          key, code: key, repeat: true, bubbles: true, cancelable: true, composed: true,
        }));
      }
    }, {key, repeats: presses - 1});
    await this.driver.actions().keyUp(webdriverKey(key)).perform();
  }

  click(x, y) {
    return this.driver.actions()
        .move({x: Math.round(x), y: Math.round(y), origin: 'viewport'})
        .press()
        .release()
        .perform();
  }

  // A finger's pointer events at the point, on what is there.
  tap(x, y) {
    return this.evaluate(({x, y}) => {
      const target = document.elementFromPoint(x, y);
      const init = {bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y,
                    pointerId: 2, pointerType: 'touch', isPrimary: true, button: 0, buttons: 1};
      target.dispatchEvent(new PointerEvent('pointerdown', init));
      target.dispatchEvent(new PointerEvent('pointerup', {...init, buttons: 0}));
      target.dispatchEvent(new MouseEvent('click', {...init, buttons: 0}));
    }, {x, y});
  }

  async clickElement(selector) {
    const {x, y} = await elementCentre(this, selector);
    await this.click(x, y);
  }

  async tapElement(selector) {
    const {x, y} = await elementCentre(this, selector);
    await this.tap(x, y);
  }

  // The window as large as the viewport asked for, and its frame.
  async setViewport(width, height) {
    const window = this.driver.manage().window();
    await window.setRect({width, height});
    const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    const rect = await window.getRect();
    await window.setRect({width: rect.width + width - inner[0],
                          height: rect.height + height - inner[1]});
  }

  async errors() {
    return this.evaluate(() => window.oscErrors ?? ['the errors were never collected']);
  }

  requests() {
    return null;
  }

  async close() {
    await this.driver?.quit().catch(() => {});
    this.kill();
  }

  kill() {
    this.service?.kill();
    this.xvfb?.kill();
    sessions.delete(this);
  }
}
