// The call and callback machinery of the bridge: callback identifiers, invoke, convertFileSrc.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installRecordingSender, openPage, settle } from './harness.mjs';

function callbackIds(fetchRecord, names) {
  const headers = fetchRecord.init.headers;
  return {
    callback: Number(headers.get(names.callbackHeader)),
    error: Number(headers.get(names.errorHeader)),
  };
}

test('transformCallback registers a wrapper under an unsigned 32-bit identifier', () => {
  const { bridge } = openPage();
  const seen = [];
  const id = bridge.transformCallback((data) => seen.push(data));
  assert.ok(Number.isInteger(id) && id >= 0 && id <= 0xffffffff);
  assert.equal(typeof bridge.callbacks.get(id), 'function');
  bridge.runCallback(id, 'first');
  bridge.runCallback(id, 'second');
  assert.deepEqual(seen, ['first', 'second'], 'without the once flag the callback stays');
  bridge.unregisterCallback(id);
  assert.equal(bridge.callbacks.has(id), false);
});

test('identifiers come from crypto.getRandomValues', () => {
  const { bridge, window } = openPage();
  const drawn = [7, 0xffffffff];
  window.crypto.getRandomValues = (array) => {
    array[0] = drawn.shift();
    return array;
  };
  assert.equal(bridge.transformCallback(() => {}), 7);
  assert.equal(bridge.transformCallback(() => {}), 0xffffffff);
});

test('a once-callback is unregistered before it runs, even when it throws', () => {
  const { bridge } = openPage();
  let sawItselfRegistered;
  const id = bridge.transformCallback(() => {
    sawItselfRegistered = bridge.callbacks.has(id);
    throw new Error('page callback failed');
  }, true);
  assert.throws(() => bridge.runCallback(id, null), /page callback failed/);
  assert.equal(sawItselfRegistered, false);
  assert.equal(bridge.callbacks.has(id), false);
});

test('a wrapper without a callback only unregisters itself', () => {
  const { bridge } = openPage();
  const id = bridge.transformCallback(undefined, true);
  bridge.runCallback(id, 1);
  assert.equal(bridge.callbacks.has(id), false);
});

test('runCallback warns about an unknown identifier and does nothing else', () => {
  const page = openPage();
  const before = page.bridge.callbacks.size;
  page.bridge.runCallback(12345, 'late answer');
  assert.equal(page.console.warn.length, 1);
  assert.match(page.console.warn[0], /12345/);
  assert.match(page.console.warn[0], /reloaded/);
  assert.equal(page.bridge.callbacks.size, before);
});

test('invoke with a command name alone sends an empty object as its payload', () => {
  const { bridge, fetches } = openPage();
  bridge.invoke('plugin:opener|open_url');
  assert.equal(fetches.length, 1);
  assert.equal(fetches[0].init.body, '{}');
  assert.equal(fetches[0].init.headers.get('Content-Type'), 'application/json');
});

test('invoke hands cmd, both identifiers, payload and options on to the sender', () => {
  // The bundle runs on a bridge whose sender only records what the dispatch hands it.
  const sent = [];
  const { bridge } = openPage({
    scripts: (rendering, window) => {
      installRecordingSender(rendering, window, sent);
      window.eval(rendering.list[3].text);
    },
  });
  const options = { headers: { 'X-Page': '1' } };
  const promise = bridge.invoke('plugin:a|b', { value: 1 }, options);
  assert.equal(typeof promise.then, 'function');
  assert.equal(sent.length, 1);
  const message = sent[0];
  assert.deepEqual(Object.keys(message), ['cmd', 'callback', 'error', 'payload', 'options']);
  assert.equal(message.cmd, 'plugin:a|b');
  assert.deepEqual({ ...message.payload }, { value: 1 });
  assert.equal(message.options, options);
  assert.notEqual(message.callback, message.error);
  assert.ok(bridge.callbacks.has(message.callback));
  assert.ok(bridge.callbacks.has(message.error));
});

test('invoke settles through runCallback and forgets both identifiers', async () => {
  const cases = [
    { answer: 'callback', data: { ok: true }, settled: 'resolved' },
    { answer: 'error', data: 'Command plugin:a|b not allowed by ACL', settled: 'rejected' },
  ];
  for (const c of cases) {
    const { bridge, fetches, names } = openPage();
    const outcome = bridge.invoke('plugin:a|b').then(
      (value) => ({ settled: 'resolved', value }),
      (value) => ({ settled: 'rejected', value })
    );
    const ids = callbackIds(fetches[0], names);
    bridge.runCallback(ids[c.answer], c.data);
    const result = await outcome;
    assert.equal(result.settled, c.settled);
    assert.equal(result.value, c.data);
    assert.equal(bridge.callbacks.has(ids.callback), false);
    assert.equal(bridge.callbacks.has(ids.error), false);
  }
});

test('a call that gets no answer stays pending', async () => {
  const { bridge } = openPage();
  let settled = false;
  bridge.invoke('plugin:a|b').then(
    () => (settled = true),
    () => (settled = true)
  );
  await settle();
  assert.equal(settled, false);
});

test('convertFileSrc gives the address form of the system', () => {
  const cases = [
    { args: ['--os', 'windows'], path: 'C:\\a b.txt', protocol: undefined, address: 'http://asset.localhost/C%3A%5Ca%20b.txt' },
    { args: ['--os', 'windows', '--https'], path: 'C:\\a b.txt', protocol: undefined, address: 'https://asset.localhost/C%3A%5Ca%20b.txt' },
    { args: ['--os', 'windows'], path: 'plugin:opener|open_url', protocol: 'ipc', address: 'http://ipc.localhost/plugin%3Aopener%7Copen_url' },
    { args: ['--os', 'linux'], path: 'plugin:opener|open_url', protocol: 'ipc', address: 'ipc://localhost/plugin%3Aopener%7Copen_url' },
    { args: ['--os', 'linux', '--https'], path: '/home/a b/ç.txt', protocol: undefined, address: 'asset://localhost/%2Fhome%2Fa%20b%2F%C3%A7.txt' },
  ];
  for (const c of cases) {
    const { bridge } = openPage({ args: c.args });
    assert.equal(bridge.convertFileSrc(c.path, c.protocol), c.address, JSON.stringify(c));
  }
});
