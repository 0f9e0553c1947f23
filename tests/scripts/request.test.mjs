// The request script: the call over the "ipc" custom protocol, the reading of its answer, and
// the fall-back to the host message channel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';

import { ipcAnswer, openPage, settle } from './harness.mjs';

// A key made of the invoke key's alphabet, with the characters that need care in a script.
const key = 'aZ09.-:+=^!/*?&<>(){';

test('a call is a POST to the ipc address of the command with the encoded payload', () => {
  const cases = [
    { os: 'linux', address: 'ipc://localhost/plugin%3Aopener%7Copen_url' },
    { os: 'windows', address: 'http://ipc.localhost/plugin%3Aopener%7Copen_url' },
  ];
  for (const c of cases) {
    const { bridge, fetches, names } = openPage({ args: ['--os', c.os, '--key', key] });
    bridge.invoke('plugin:opener|open_url', { url: 'https://example.com/' });
    assert.equal(fetches.length, 1);
    const { address, init } = fetches[0];
    assert.equal(address, c.address);
    assert.equal(init.method, 'POST');
    assert.equal(init.body, '{"url":"https://example.com/"}');
    assert.equal(init.headers.get('Content-Type'), 'application/json');
    assert.equal(init.headers.get(names.invokeKeyHeader), key);
    assert.match(init.headers.get(names.callbackHeader), /^\d+$/);
    assert.match(init.headers.get(names.errorHeader), /^\d+$/);
  }
});

test('bytes go as the body itself, typed application/octet-stream', () => {
  const { bridge, fetches, window } = openPage();
  const bytes = window.eval('new Uint8Array([1, 2, 3])');
  bridge.invoke('plugin:a|b', bytes);
  assert.equal(fetches[0].init.body, bytes);
  assert.equal(fetches[0].init.headers.get('Content-Type'), 'application/octet-stream');
});

test("the page's headers go along, but never in place of the four the bridge sets", () => {
  const { bridge, fetches, names } = openPage({ args: ['--key', key] });
  const pageHeaders = {
    'X-Page': 'kept',
    'content-type': 'text/html',
    [names.callbackHeader.toLowerCase()]: '1',
    [names.errorHeader.toUpperCase()]: '2',
    [names.invokeKeyHeader]: 'forged-key',
  };
  bridge.invoke('plugin:a|b', { n: 1 }, { headers: pageHeaders });
  const headers = fetches[0].init.headers;
  const callback = headers.get(names.callbackHeader);
  assert.equal(headers.get('X-Page'), 'kept');
  assert.equal(headers.get('Content-Type'), 'application/json');
  assert.equal(headers.get(names.invokeKeyHeader), key);
  assert.notEqual(callback, '1');
  assert.notEqual(headers.get(names.errorHeader), '2');
  assert.ok(bridge.callbacks.has(Number(callback)));
  assert.deepEqual(
    [...headers.keys()].sort(),
    [
      'content-type',
      names.callbackHeader.toLowerCase(),
      names.errorHeader.toLowerCase(),
      names.invokeKeyHeader.toLowerCase(),
      'x-page',
    ].sort()
  );
});

test("the answer goes to the callback the response-status header names, read as its type says", async () => {
  const bytes = new Uint8Array([0, 7, 255]);
  const cases = [
    { name: 'json success', body: '{"a":[1,2]}', contentType: 'application/json', status: 'ok', settled: 'resolved', value: { a: [1, 2] } },
    { name: 'json failure', body: '"Command plugin:a|b not allowed by ACL"', contentType: 'application/json', status: 'error', settled: 'rejected', value: 'Command plugin:a|b not allowed by ACL' },
    { name: 'plain text without status', body: 'failed to acquire webview reference', contentType: 'text/plain', status: undefined, settled: 'rejected', value: 'failed to acquire webview reference' },
    { name: 'plain text success', body: 'fine', contentType: 'text/plain', status: 'ok', settled: 'resolved', value: 'fine' },
    { name: 'status compared exactly', body: '1', contentType: 'application/json', status: 'OK', settled: 'rejected', value: 1 },
    { name: 'content type up to its first comma', body: '{"b":true}', contentType: 'application/json, text/plain', status: 'ok', settled: 'resolved', value: { b: true } },
    { name: 'bytes', body: bytes, contentType: 'application/octet-stream', status: 'ok', settled: 'resolved', bytes: [0, 7, 255] },
    { name: 'no content type', body: bytes, contentType: undefined, status: 'error', settled: 'rejected', bytes: [0, 7, 255] },
    { name: 'json with parameters is not json', body: '{"c":1}', contentType: 'application/json; charset=utf-8', status: 'ok', settled: 'resolved', bytes: [...new TextEncoder().encode('{"c":1}')] },
  ];
  for (const c of cases) {
    const page = openPage({
      fetch: async () => ipcAnswer(c.body, { contentType: c.contentType, status: c.status }),
    });
    const result = await page.bridge.invoke('plugin:a|b').then(
      (value) => ({ settled: 'resolved', value }),
      (value) => ({ settled: 'rejected', value })
    );
    assert.equal(result.settled, c.settled, c.name);
    if (c.bytes) {
      assert.equal(Object.prototype.toString.call(result.value), '[object ArrayBuffer]', c.name);
      assert.deepEqual([...new Uint8Array(result.value)], c.bytes, c.name);
    } else {
      assert.deepEqual(result.value, c.value, c.name);
    }
    assert.equal(page.channelMessages.length, 0, c.name);
    assert.equal(page.bridge.callbacks.size, 0, c.name);
  }
});

test('a failed request falls back to the message channel, once per document', async () => {
  const failures = [
    { name: 'fetch refused', fetch: async () => { throw new TypeError('Load failed'); } },
    { name: 'fetch throws at once', fetch: () => { throw new TypeError('blocked'); } },
    { name: 'body unreadable as announced', fetch: async () => ipcAnswer('not json', { contentType: 'application/json', status: 'ok' }) },
  ];
  for (const failure of failures) {
    const page = openPage({ args: ['--key', key], fetch: failure.fetch });
    const { bridge, fetches, channelMessages, names } = page;
    const options = { headers: { 'X-Page': 'kept' } };
    bridge.invoke('plugin:a|b', { n: 1 }, options);
    await settle();
    assert.equal(fetches.length, 1, failure.name);
    assert.equal(page.console.warn.length, 1, failure.name);
    assert.equal(channelMessages.length, 1, failure.name);
    const callback = Number(fetches[0].init.headers.get(names.callbackHeader));
    const error = Number(fetches[0].init.headers.get(names.errorHeader));
    assert.equal(
      channelMessages[0],
      JSON.stringify({
        cmd: 'plugin:a|b',
        callback,
        error,
        options: { headers: { 'X-Page': 'kept' }, customProtocolIpcBlocked: true },
        payload: { n: 1 },
        [names.invokeKeyField]: key,
      }),
      failure.name
    );
    assert.equal(options.customProtocolIpcBlocked, undefined, 'the page\'s options are copied');

    // The flag holds for the document: the next call goes straight to the channel.
    bridge.invoke('plugin:c|d');
    await settle();
    assert.equal(fetches.length, 1, failure.name);
    assert.equal(page.console.warn.length, 1, failure.name);
    assert.equal(channelMessages.length, 2, failure.name);
    const second = JSON.parse(channelMessages[1]);
    assert.equal(second.cmd, 'plugin:c|d');
    assert.deepEqual(second.options, { customProtocolIpcBlocked: true });
    assert.deepEqual(second.payload, {});

    // A new document starts with the custom protocol again.
    const next = openPage({ fetch: failure.fetch });
    next.bridge.invoke('plugin:a|b');
    assert.equal(next.fetches.length, 1, failure.name);
  }
});

test('channel messages encode their payload with the encoder', async () => {
  const { bridge, window, channelMessages } = openPage({
    fetch: async () => {
      throw new TypeError('Load failed');
    },
  });
  bridge.invoke('plugin:a|b', window.eval('({ m: new Map([["k", new Uint8Array([9])]]) })'));
  await settle();
  assert.deepEqual(JSON.parse(channelMessages[0]).payload, { m: { k: [9] } });
});

test('an answer that arrived is never sent again, even when its callback throws', async () => {
  // The page's throwing callback ends in an unhandled rejection inside the page; that runs in a
  // worker of its own so that the test runner does not take it for a failure of this test.
  const harness = new URL('./harness.mjs', import.meta.url).href;
  const worker = new Worker(
    `
    const { parentPort } = require('node:worker_threads');
    const rejections = [];
    process.on('unhandledRejection', (reason) => rejections.push(String(reason)));
    import(${JSON.stringify(harness)}).then(async ({ openPage, ipcAnswer, settle }) => {
      const page = openPage({ fetch: async () => ipcAnswer('1', { contentType: 'application/json', status: 'ok' }) });
      const callback = page.bridge.transformCallback(() => { throw new Error('page callback failed'); }, true);
      const error = page.bridge.transformCallback(() => {}, true);
      page.bridge.postMessage({ cmd: 'plugin:a|b', callback, error, payload: {} });
      await settle();
      await settle();
      parentPort.postMessage({
        fetches: page.fetches.length,
        channelMessages: page.channelMessages.length,
        warnings: page.console.warn.length,
        rejections,
      });
    });
    `,
    { eval: true }
  );
  const result = await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  await worker.terminate();
  assert.equal(result.fetches, 1);
  assert.equal(result.channelMessages, 0);
  assert.equal(result.warnings, 0);
  assert.equal(result.rejections.length, 1);
  assert.match(result.rejections[0], /page callback failed/);
});
