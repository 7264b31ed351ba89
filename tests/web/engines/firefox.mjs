// Debian's firefox-esr through puppeteer-core over WebDriver BiDi: no driver of its own, and
// puppeteer-core downloads no browser. OSC_FIREFOX may name the browser.
import puppeteer from 'puppeteer-core';

import {elementCentre} from './index.mjs';

export async function launch() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.OSC_FIREFOX ?? '/usr/bin/firefox-esr',
    protocol: 'webDriverBiDi', headless: true,
  });
  return {
    name: 'firefox',
    realTouch: true,
    async open(url, {width = 1300, height = 1000, scale = 1, touch = false, mobile = false} = {}) {
      const context = await browser.createBrowserContext();
      // A window each: firefox slows the timers of a tab behind another.
      const page = await context.newPage({type: 'window'});
      const session = new Session(page, context);
      await page.bringToFront();
      await page.setViewport({width, height, deviceScaleFactor: scale, hasTouch: touch,
                              isMobile: mobile});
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
    this.seen = {errors: []};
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

  // 'Control+w': the modifiers held while the last key is pressed.
  async press(key) {
    const keys = key.length > 1 ? key.split('+').map((k) => k === 'Space' ? ' ' : k) : [key];
    for (const k of keys.slice(0, -1)) await this.page.keyboard.down(k);
    await this.page.keyboard.press(keys.at(-1));
    for (const k of keys.slice(0, -1).reverse()) await this.page.keyboard.up(k);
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

  async clickElement(selector) {
    const {x, y} = await elementCentre(this, selector);
    await this.click(x, y);
  }

  async tapElement(selector) {
    const {x, y} = await elementCentre(this, selector);
    await this.tap(x, y);
  }

  setViewport(width, height) {
    return this.page.setViewport({width, height});
  }

  errors() {
    return this.seen.errors;
  }

  // BiDi's network events leave out the file: URLs the page is opened from.
  requests() {
    return null;
  }

  close() {
    return this.context.close();
  }
}
