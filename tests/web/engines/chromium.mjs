// Debian's chromium through playwright-core: real keys, mouse and touch, and the page's own
// requests and console.
import {launchChromium} from '../picture.mjs';

export async function launch() {
  const browser = await launchChromium();
  return {
    name: 'chromium',
    realTouch: true,
    browser,
    async open(url, {width = 1300, height = 1000, scale, touch = false, mobile = false} = {}) {
      const context = await browser.newContext({
        viewport: {width, height}, ...(scale ? {deviceScaleFactor: scale} : {}),
        ...(touch ? {hasTouch: true} : {}), ...(mobile ? {isMobile: true} : {}),
      });
      const page = await context.newPage();
      const session = new Session(page, context);
      await page.goto(url);
      return session;
    },
    close: () => browser.close(),
  };
}

class Session {
  constructor(page, context) {
    this.page = page;
    this.context = context;
    this.seen = {requests: [], errors: []};
    page.on('request', (request) => this.seen.requests.push(request.url()));
    page.on('console', (message) => {
      if (message.type() === 'error') this.seen.errors.push(message.text());
    });
    page.on('pageerror', (error) => this.seen.errors.push(String(error)));
  }

  async goto(url) {
    await this.page.goto(url);
  }

  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  // Characters beyond the US layout that playwright knows (ñ) go straight to the browser's
  // input, as a layout with them would send them.
  async press(key) {
    if (key.length > 1 || key.charCodeAt(0) < 0x80) return this.page.keyboard.press(key);
    this.cdp ??= await this.context.newCDPSession(this.page);
    await this.cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key, text: key});
    await this.cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key});
  }

  async hold(key, presses) {
    for (let i = 0; i < presses; ++i) await this.page.keyboard.down(key);
    await this.page.keyboard.up(key);
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  clickElement(selector) {
    return this.page.click(selector);
  }

  tapElement(selector) {
    return this.page.tap(selector);
  }

  setViewport(width, height) {
    return this.page.setViewportSize({width, height});
  }

  errors() {
    return this.seen.errors;
  }

  requests() {
    return this.seen.requests;
  }

  close() {
    return this.context.close();
  }
}
