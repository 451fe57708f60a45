// A W3C WebDriver client of the few calls the page's tests make, for
// WebKitGTK, whose driver (WebKitWebDriver) speaks only WebDriver: start a
// browser, open an address, look into a frame, run a script, send input
// actions, take a screenshot, end.
'use strict';
const { spawn } = require('node:child_process');
const net = require('node:net');

// A free port on 127.0.0.1.
function free_port() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The driver program at path, started on a free port with env added to
// the environment it and its browsers get: { url, stop }.
async function start_driver(path, env = {}) {
  const port = await free_port();
  const driver = spawn(path, [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, ...env },
  });
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      const status = await (await fetch(`${url}/status`)).json();
      if (status.value && status.value.ready !== undefined)
        break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline || driver.exitCode !== null)
      throw new Error(`${path} did not start`);
    await new Promise((done) => setTimeout(done, 100));
  }
  return { url, stop: () => driver.kill() };
}

// One WebDriver session at driver url, made with capabilities, given up
// after ms milliseconds: a browser that dies as it starts leaves its
// driver waiting for it for good.
class Session {
  static async start(url, capabilities, ms) {
    const session = new Session(url, null);
    const made = await session.call('POST', '/session', { capabilities: { alwaysMatch: capabilities } },
      AbortSignal.timeout(ms));
    session.id = made.sessionId;
    return session;
  }

  constructor(url, id) {
    this.url = url;
    this.id = id;
  }

  // Sends one command; its value, or an error with the driver's message.
  // signal, where given, can abort it.
  async call(method, path, body, signal) {
    const where = this.id && path !== '/session' ? `${this.url}/session/${this.id}${path}` : `${this.url}${path}`;
    const response = await fetch(where, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal,
    });
    const answer = await response.json();
    if (!response.ok)
      throw new Error(`WebDriver ${method} ${path}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  }

  go(address) {
    return this.call('POST', '/url', { url: address });
  }

  // Back to the page before, as the browser's Back button goes.
  back() {
    return this.call('POST', '/back', {});
  }

  // Runs fn (its source) in the page with args, awaiting what it returns.
  async run(fn, args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, ${JSON.stringify(args)}))
        .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`;
    const result = await this.call('POST', '/execute/async', { script, args: [] });
    if (result.error)
      throw new Error(`in the page: ${result.error}`);
    return result.value;
  }

  // The first element matching the CSS selector, as WebDriver refers to it.
  find(selector) {
    return this.call('POST', '/element', { using: 'css selector', value: selector });
  }

  // Sends what follows into the frame element (a reference find() gave).
  frame(element) {
    return this.call('POST', '/frame', { id: element });
  }

  actions(sources) {
    return this.call('POST', '/actions', { actions: sources });
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  set_window(width, height) {
    return this.call('POST', '/window/rect', { width, height });
  }

  end() {
    return this.call('DELETE', '');
  }
}

module.exports = { start_driver, Session };
