// Loads the page scripts, as the core renders them, into a jsdom document in the order a web
// view runs them, with the page's outside world (fetch, the host message channel, the console)
// replaced by recorders.
import { execFileSync } from 'node:child_process';
import { JSDOM, VirtualConsole } from 'jsdom';

const renderer = process.env.KOVALIN_RENDER_SCRIPTS;
if (!renderer) {
  throw new Error('KOVALIN_RENDER_SCRIPTS must name the kovalin-render-scripts program');
}

const renderings = new Map();

// The renderer's output for the given options (see render_scripts.cpp).
export function rendered(args = []) {
  const key = JSON.stringify(args);
  if (!renderings.has(key)) {
    renderings.set(key, JSON.parse(execFileSync(renderer, args, { encoding: 'utf8' })));
  }
  return renderings.get(key);
}

// A fresh document. `scripts` chooses what runs: 'all' (the message-channel script, then the
// list) or a function that receives the rendering and the window and runs what it wants.
// `fetch` answers the request script's fetches; by default they never settle.
export function openPage({
  args = [],
  url = 'https://kovalin.app/start',
  fetch = () => new Promise(() => {}),
  scripts = 'all',
} = {}) {
  const rendering = rendered(args);
  const consoleMessages = { log: [], info: [], warn: [], error: [] };
  const virtualConsole = new VirtualConsole();
  for (const level of Object.keys(consoleMessages)) {
    virtualConsole.on(level, (...parts) => consoleMessages[level].push(parts.map(String).join(' ')));
  }
  const dom = new JSDOM('<!DOCTYPE html><html><head></head><body></body></html>', {
    url,
    runScripts: 'outside-only',
    virtualConsole,
  });
  const { window } = dom;

  const fetches = [];
  window.fetch = (address, init) => {
    fetches.push({ address, init });
    return fetch(address, init);
  };
  // jsdom has no Fetch API; Node's Headers stands in, as the request script builds its headers
  // with whatever Headers the document has.
  window.Headers = Headers;
  const channelMessages = [];
  window.chrome = { webview: { postMessage: (text) => channelMessages.push(text) } };

  if (scripts === 'all') {
    window.eval(rendering.messageChannel);
    for (const record of rendering.list) {
      window.eval(record.text);
    }
  } else {
    scripts(rendering, window);
  }

  return {
    window,
    document: window.document,
    rendering,
    names: rendering.names,
    bridge: window[rendering.names.bridgeObject],
    fetches,
    channelMessages,
    console: consoleMessages,
  };
}

// Lets pending promise callbacks (and the fetch chain of the request script) run.
// Creates the bridge object with a sender that only records the messages handed to it, in
// place of the request script, so that a test sees exactly what the page side sends.
export function installRecordingSender(rendering, window, sent) {
  window.sentMessages = sent;
  window.eval(rendering.parts.bridgeObject);
  window.eval(
    `Object.defineProperty(window.${rendering.names.bridgeObject}, 'postMessage', ` +
      `{ value: (message) => window.sentMessages.push(message) });`
  );
}

export function settle() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// An answer of the "ipc" custom protocol.
export function ipcAnswer(body, { contentType, status } = {}) {
  const headers = new Headers();
  if (contentType !== undefined) headers.set('Content-Type', contentType);
  if (status !== undefined) headers.set('Kovalin-Response', status);
  return new Response(body, { headers });
}
