// The three browser engines the page is tested in, behind one small page
// interface: Chromium and Firefox headless through puppeteer-core (over
// Chromium's DevTools protocol and WebDriver BiDi), WebKitGTK through its
// W3C WebDriver server, under the X display the stage gives it. Each page
// is opened on a server of its own, so that no service worker or cache of
// one case reaches another.
//   SWARM_WEB_ENGINES=chromium,firefox,webkit   the engines to test (all three by default)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../serve.js');
const wd = require('./webdriver.js');

const ENGINES = (process.env.SWARM_WEB_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
const PROGRAMS = {
  chromium: process.env.SWARM_CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.SWARM_FIREFOX || '/usr/bin/firefox-esr',
  webkit: process.env.SWARM_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver',
};
const MINIBROWSER = ['x86_64', 'aarch64', 'arm'].map((cpu) => `/usr/lib/${cpu}-linux-gnu${cpu === 'arm' ? 'eabihf' : ''}/webkit2gtk-4.1/MiniBrowser`)
  .find((file) => fs.existsSync(file));
const SESSION_MS = 60000;  // the longest WebKitGTK's browser may take to start, ms

// Keys by their place (KeyboardEvent.code), as WebDriver sends them: its
// Return is the main Enter, its Enter the keypad's.
const WEBDRIVER_KEYS = {
  Enter: '\uE006', NumpadEnter: '\uE007', Escape: '\uE00C', Tab: '\uE004', ShiftLeft: '\uE008', Space: ' ',
  KeyS: 's', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
};

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Said as a console error in every page and frame, for the errors the tests
// gather: whatever the page's Content-Security-Policy refused, which not
// every engine writes to its console by itself.
function report_refusals() {
  document.addEventListener('securitypolicyviolation', (e) => {
    console.error(`Refused by the page's policy: ${e.effectiveDirective} ${e.blockedURI || ''}`);
  });
}

// A page in Chromium or Firefox, through puppeteer.
class PuppeteerPage {
  constructor(engine, page, server) {
    this.engine = engine;
    this.page = page;
    this.target = page;  // the page, or the frame in it that the tests look into
    this.server = server;
    this.base = `http://127.0.0.1:${server.address().port}/`;
    this.errors = [];
    page.on('console', (m) => { if (m.type() === 'error') this.errors.push(m.text()); });
    page.on('pageerror', (e) => this.errors.push(e.message));
  }

  key(code) {
    return this.engine === 'chromium' ? code : WEBDRIVER_KEYS[code];
  }

  // Every console error and uncaught exception so far.
  async all_errors() {
    return this.errors;
  }

  goto(address) {
    this.target = this.page;
    return this.page.goto(address);
  }

  // The browser's Back, as the page before asks for it: the page coming
  // back from the back/forward cache fires no load for goBack() to wait on.
  back() {
    this.target = this.page;
    return this.page.evaluate(() => history.back()).catch(() => {});
  }

  // From now on looks into the page's frame whose address starts with prefix.
  async enter_frame(prefix) {
    this.target = await this.page.waitForFrame((f) => f.url().startsWith(prefix), { timeout: 10000 });
  }

  evaluate(fn, ...args) {
    return this.target.evaluate(fn, ...args);
  }

  // Runs the function whose source is source where the tests look, with no
  // arguments: for a function that carries a whole library inside it.
  evaluate_source(source) {
    return this.target.evaluate(`(${source})()`);
  }

  // Runs fn in the top page, around the frame the tests look into.
  in_top(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async wait_for(fn, timeout, ...args) {
    await this.target.waitForFunction(fn, { timeout, polling: 50 }, ...args);
  }

  move(x, y) {
    return this.page.mouse.move(x, y);
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  key_down(code) {
    return this.page.keyboard.down(this.key(code));
  }

  key_up(code) {
    return this.page.keyboard.up(this.key(code));
  }

  async touch(points) {
    const [first, ...rest] = points;
    await this.page.touchscreen.touchStart(first[0], first[1]);
    for (const [x, y] of rest) {
      await this.page.touchscreen.touchMove(x, y);
      await sleep(16);
    }
    await this.page.touchscreen.touchEnd();
  }

  // A finger held at x, y while held() runs.
  async touch_hold(x, y, held) {
    await this.page.touchscreen.touchStart(x, y);
    await held();
    await this.page.touchscreen.touchEnd();
  }

  // Two fingers from distance apart at x, y to to apart (Chromium's own touch events).
  async pinch(x, y, from, to) {
    const cdp = await this.page.createCDPSession();
    const fingers = (d) => [{ x: x - d / 2, y, id: 1 }, { x: x + d / 2, y, id: 2 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(from) });
    for (let i = 1; i <= 10; i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(from + ((to - from) * i) / 10) });
      await sleep(16);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  screenshot() {
    return this.page.screenshot({ type: 'png' });
  }

  // Opens another tab in front of this one, hiding it; closing it shows this again.
  async cover() {
    const other = await this.page.browser().newPage();
    await other.bringToFront();
    return async () => {
      await other.close();
      await this.page.bringToFront();
    };
  }

  async close() {
    if (this.closed)
      return;
    this.closed = true;
    await this.page.close().catch(() => {});
    this.server.stop();
  }
}

// A page in WebKitGTK, one WebDriver session (a MiniBrowser) of its own.
class WebDriverPage {
  constructor(session, server) {
    this.engine = 'webkit';
    this.session = session;
    this.server = server;
    this.base = `http://127.0.0.1:${server.address().port}/`;
    this.errors = [];
  }

  async goto(address) {
    await this.session.go(address);
    await this.catch_errors();
  }

  // The browser's Back.
  async back() {
    await this.session.back();
    await this.catch_errors();
  }

  // WebDriver has no console to listen to: the page's errors are caught in it.
  catch_errors() {
    const catching = () => {
      window.webErrors = [];
      window.addEventListener('error', (e) => window.webErrors.push(e.message));
      const error = console.error.bind(console);
      console.error = (...what) => { window.webErrors.push(what.join(' ')); error(...what); };
    };
    return this.session.run(`() => { (${catching})(); (${report_refusals})(); }`, []);
  }

  // From now on looks into the page's one frame (prefix: its address's start).
  async enter_frame(prefix) {
    await this.session.frame(await this.session.find('iframe'));
    await this.wait_for((prefix) => location.href.startsWith(prefix), 10000, prefix);
    await this.catch_errors();
  }

  evaluate(fn, ...args) {
    return this.session.run(fn.toString(), args);
  }

  evaluate_source(source) {
    return this.session.run(source, []);
  }

  // Runs fn in the top page, then looks into the page's one frame again.
  async in_top(fn, ...args) {
    await this.session.frame(null);
    try {
      return await this.session.run(fn.toString(), args);
    } finally {
      await this.session.frame(await this.session.find('iframe'));
    }
  }

  async wait_for(fn, timeout, ...args) {
    const deadline = Date.now() + timeout;
    while (!(await this.evaluate(fn, ...args))) {
      if (Date.now() > deadline)
        throw new Error(`waited ${timeout} ms in vain for ${fn}`);
      await sleep(50);
    }
  }

  pointer(type, moves) {
    return this.session.actions([{ type: 'pointer', id: type, parameters: { pointerType: type }, actions: moves }]);
  }

  move(x, y) {
    return this.pointer('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 }]);
  }

  click(x, y) {
    return this.pointer('mouse', [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  }

  key_down(code) {
    return this.session.actions([{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: WEBDRIVER_KEYS[code] }] }]);
  }

  key_up(code) {
    return this.session.actions([{ type: 'key', id: 'keys', actions: [{ type: 'keyUp', value: WEBDRIVER_KEYS[code] }] }]);
  }

  touch(points) {
    const [first, ...rest] = points;
    return this.pointer('touch', [{ type: 'pointerMove', x: Math.round(first[0]), y: Math.round(first[1]), duration: 0 },
      { type: 'pointerDown', button: 0 },
      ...rest.map(([x, y]) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 16 })),
      { type: 'pointerUp', button: 0 }]);
  }

  screenshot() {
    return this.session.screenshot();
  }

  // Every console error and uncaught exception so far, caught in the page.
  async all_errors() {
    return this.errors.concat(await this.evaluate(() => window.webErrors || []));
  }

  async close() {
    if (this.closed)
      return;
    this.closed = true;
    await this.session.end().catch(() => {});
    this.server.stop();
  }
}

// One engine, started: open(root, options) gives a page on a server of
// its own; close() ends the engine.
async function launch(engine, { language = null } = {}) {
  if (engine === 'webkit')
    return launch_webkit();
  // A browser set to language, where given: Chromium's --lang, and its
  // --accept-lang, which headless Chromium's pages take their languages
  // from; Firefox's list of languages for pages.
  const start = (prefs) => puppeteer.launch({
    browser: engine === 'firefox' ? 'firefox' : 'chrome',
    executablePath: PROGRAMS[engine],
    headless: true,
    // As root Chromium has no sandbox; its GPU is a software one here.
    args: engine === 'chromium' ? ['--no-sandbox', '--disable-gpu', '--mute-audio', ...(language ? [`--lang=${language}`, `--accept-lang=${language}`] : [])] : [],
    extraPrefsFirefox: { ...(language ? { 'intl.accept_languages': language } : {}), ...prefs },
  });
  const browser = await start({});
  // Firefox asks for reduced motion in a browser of its own, set so.
  let calm = null;
  const browser_for = async (reduced) => {
    if (!reduced || engine !== 'firefox')
      return browser;
    calm = calm || await start({ 'ui.prefersReducedMotion': 1 });
    return calm;
  };
  const pages = new Set();    // the pages opened, each closed when the next opens
  return {
    engine,
    browser,
    // The page served from folder root, in a window of width by height CSS
    // pixels; mobile: a phone's touch screen at three device pixels a CSS
    // pixel (Chromium's emulation); touch: a computer's window with a touch
    // screen beside its mouse; reduced: the system asks for reduced motion.
    async open(root, { width, height, mobile = false, touch = false, reduced = false }) {
      await Promise.all([...pages].map((page) => page.close()));
      pages.clear();
      const server = await serve(root, 0);
      const page = await (await browser_for(reduced)).newPage();
      await page.evaluateOnNewDocument(report_refusals);
      if (mobile)
        await page.emulate({
          userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
            'Chrome/156.0.0.0 Mobile Safari/537.36',
          viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
        });
      else
        await page.setViewport({ width, height });
      // A touch screen beside the mouse or touchpad, which stays the first
      // pointer and hovers: the browser reports touch points, and its
      // pointer media as a computer's. The engines' touch emulation would
      // make the finger the only pointer.
      if (touch)
        await page.evaluateOnNewDocument(() => {
          Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 10 });
        });
      if (reduced && engine === 'chromium')
        await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      const opened = new PuppeteerPage(engine, page, server);
      pages.add(opened);
      return opened;
    },
    close: async () => {
      await Promise.all([...pages].map((page) => page.close()));
      await browser.close();
      if (calm)
        await calm.close();
    },
  };
}

// WebKitGTK: its WebDriver server, which starts a MiniBrowser a session.
// Reduced motion is GTK's own setting, read from the configuration folder
// the browser is given.
async function launch_webkit() {
  const calm = fs.mkdtempSync(path.join(os.tmpdir(), 'swarm-webkit-'));
  fs.mkdirSync(path.join(calm, 'gtk-3.0'));
  fs.writeFileSync(path.join(calm, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  const drivers = {};
  const pages = new Set();  // the pages opened, each closed when the next opens
  const driver = async (reduced) => {
    if (!drivers[reduced]) {
      const env = reduced ? { XDG_CONFIG_HOME: calm } : {};
      drivers[reduced] = await wd.start_driver(PROGRAMS.webkit, env);
    }
    return drivers[reduced];
  };
  // A session in a browser of its own. A browser that dies as it starts
  // (once in a CI run, "cannot open display" on a display that served the
  // others) is not the page's fault: its driver is started again and the
  // session asked for once more.
  const start_session = async (reduced) => {
    const capabilities = { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } };
    try {
      return await wd.Session.start((await driver(reduced)).url, capabilities, SESSION_MS);
    } catch {
      drivers[reduced]?.stop();
      delete drivers[reduced];
      return wd.Session.start((await driver(reduced)).url, capabilities, SESSION_MS);
    }
  };
  return {
    engine: 'webkit',
    async open(root, { width, height, mobile = false, touch = false, reduced = false }) {
      if (mobile || touch)
        throw new Error('WebKitGTK has no touch emulation');
      // The driver runs one session at a time.
      for (const page of pages)
        await page.close();
      pages.clear();
      const server = await serve(root, 0);
      // A server left listening would keep the tests' process alive.
      const session = await start_session(reduced).catch((error) => {
        server.stop();
        throw error;
      });
      // The window holds the browser's own bar above the page.
      await session.set_window(width, height);
      const inner = await session.run('() => outerHeight - innerHeight', []);
      await session.set_window(width, height + inner);
      const page = new WebDriverPage(session, server);
      pages.add(page);
      return page;
    },
    close: async () => {
      for (const page of pages)
        await page.close();
      for (const d of Object.values(drivers))
        d.stop();
      fs.rmSync(calm, { recursive: true, force: true });
    },
  };
}

module.exports = { ENGINES, launch, sleep };
