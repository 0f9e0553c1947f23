// The globals and members the scripts define, the order they run in, and what each window and
// system fills in.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage, rendered } from './harness.mjs';

function assertFixedProperty(object, name, what) {
  const descriptor = Object.getOwnPropertyDescriptor(object, name);
  assert.ok(descriptor, `${what} is defined`);
  assert.equal(descriptor.writable, false, `${what} is read-only`);
  assert.equal(descriptor.enumerable, false, `${what} is not enumerable`);
  assert.equal(descriptor.configurable, false, `${what} is not configurable`);
}

test('window globals are fixed, read-only properties', () => {
  const { window, names } = openPage();
  for (const name of [
    names.shellPresenceFlag,
    names.bridgeObject,
    names.eventDispatcher,
    names.eventInternals,
    'ipc',
  ]) {
    assertFixedProperty(window, name, `window.${name}`);
  }
  assert.equal(window[names.shellPresenceFlag], true);
  assert.equal(typeof window[names.eventDispatcher], 'function');
  assert.equal(typeof window[names.eventInternals].unregisterListener, 'function');
});

test('bridge members are fixed properties, except plugins, which is an ordinary member', () => {
  const { bridge, names } = openPage();
  const fixed = [
    'postMessage',
    'metadata',
    names.patternProperty,
    'ipc',
    'convertFileSrc',
    'transformCallback',
    'unregisterCallback',
    'runCallback',
    'callbacks',
    'invoke',
  ];
  for (const name of fixed) {
    assertFixedProperty(bridge, name, `bridge.${name}`);
  }
  assert.deepEqual(Object.keys(bridge), ['plugins']);
  const plugins = Object.getOwnPropertyDescriptor(bridge, 'plugins');
  assert.equal(plugins.writable, true);
  assert.equal(plugins.enumerable, true);
  assert.equal(plugins.configurable, true);
  assertFixedProperty(bridge.plugins, 'path', 'bridge.plugins.path');
  assert.ok(Object.isFrozen(bridge.ipc), 'ipc is a frozen function');
  assert.equal(Object.prototype.toString.call(bridge.callbacks), '[object Map]');
});

test('page code cannot replace the bridge or its members', () => {
  const { window, names, bridge } = openPage();
  window.eval(`
    window.${names.bridgeObject} = { hijacked: true };
    window.${names.bridgeObject}.invoke = () => 'hijacked';
    delete window.${names.bridgeObject}.postMessage;
  `);
  assert.equal(window[names.bridgeObject], bridge);
  assert.equal(typeof bridge.invoke('plugin:x|y').then, 'function');
  assert.equal(typeof bridge.postMessage, 'function');
  assert.throws(() => window.eval(`'use strict'; window.${names.bridgeObject}.ipc = null;`));
});

test('a bridge object that a document already has is kept and extended', () => {
  const { bridge, window, names } = openPage({
    scripts: (rendering, win) => {
      win.eval(`window.${rendering.names.bridgeObject} = { plugins: { early: 1 }, own: 'kept' };`);
      win.eval(rendering.messageChannel);
      for (const record of rendering.list) win.eval(record.text);
    },
  });
  assert.equal(bridge.own, 'kept');
  assert.equal(bridge.plugins.early, 1);
  assert.equal(typeof bridge.invoke, 'function');
  assert.equal(window[names.shellPresenceFlag], true);
});

test('every script of the list is for the main frame only', () => {
  for (const record of rendered().list) {
    assert.equal(record.mainFrameOnly, true);
  }
});

test('the list runs in its fixed order, each script finding what the earlier ones defined', () => {
  const args = [
    '--own',
    'window.ownScriptSaw = Object.getOwnPropertyNames(window.__KOVALIN_BRIDGE__.plugins);',
  ];
  const rendering = rendered(args);
  const { names } = rendering;
  // What each entry adds, checked right after it ran.
  const expectations = [
    (w) => w[names.bridgeObject] && w[names.shellPresenceFlag] === true,
    (w) => typeof w[names.bridgeObject].postMessage === 'function' && !w[names.bridgeObject].metadata,
    (w) => w[names.bridgeObject].metadata && !w[names.bridgeObject].invoke,
    (w) => typeof w[names.bridgeObject].invoke === 'function' && typeof w[names.eventDispatcher] === 'function',
    // The link opener's click script defines no global.
    (w) => !w[names.bridgeObject].plugins.path,
    (w) => w[names.bridgeObject].plugins.path && !w[names.eventInternals],
    (w) => Boolean(w[names.eventInternals]),
    (w) => Boolean(w[names.eventInternals]),
    (w) => Array.isArray(w.ownScriptSaw) && w.ownScriptSaw.includes('path'),
  ];
  assert.equal(rendering.list.length, expectations.length);
  openPage({
    args,
    scripts: (r, w) => {
      w.eval(r.messageChannel);
      r.list.forEach((record, index) => {
        w.eval(record.text);
        assert.ok(expectations[index](w), `state after script ${index}`);
      });
    },
  });
});

test('plugin scripts are wrapped in a function of their own', () => {
  const { list } = rendered();
  for (const record of list.slice(4)) {
    assert.ok(record.text.startsWith('(function () { '), record.text.slice(0, 40));
    assert.ok(record.text.endsWith(' })();'));
  }
});

test('metadata carries the window and web view labels', () => {
  const cases = [
    { args: [], window: 'main', webview: 'main' },
    { args: ['--window', 'settings', '--webview', 'settings-view'], window: 'settings', webview: 'settings-view' },
    { args: ['--window', 'quote"back\\slash</script>', '--webview', 'çay ☕'], window: 'quote"back\\slash</script>', webview: 'çay ☕' },
  ];
  for (const c of cases) {
    const { bridge } = openPage({ args: c.args });
    assert.equal(bridge.metadata.currentWindow.label, c.window);
    assert.equal(bridge.metadata.currentWebview.label, c.webview);
    assert.deepEqual(Object.keys(bridge.metadata), ['currentWindow', 'currentWebview']);
  }
});

test('the path plugin carries the separator and list delimiter of the system', () => {
  const cases = [
    { os: 'linux', sep: '/', delimiter: ':' },
    { os: 'windows', sep: '\\', delimiter: ';' },
  ];
  for (const c of cases) {
    const { bridge } = openPage({ args: ['--os', c.os] });
    assert.deepEqual({ ...bridge.plugins.path }, { sep: c.sep, delimiter: c.delimiter });
  }
});

test('Object.prototype is frozen only with the freeze-prototype option', () => {
  assert.equal(Object.isFrozen(openPage().window.eval('Object.prototype')), false);
  const { window, bridge } = openPage({ args: ['--freeze-prototype'] });
  assert.equal(window.eval('Object.isFrozen(Object.prototype)'), true);
  assert.equal(typeof bridge.invoke, 'function', 'the rest of the bundle still ran');
});

test('the message-channel script is the one fixed statement and hands strings to the host', () => {
  const { window, channelMessages, rendering } = openPage();
  assert.equal(
    rendering.messageChannel,
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> window.chrome.webview.postMessage(s) }) });"
  );
  assert.equal(rendering.messageChannel.length, 122);
  assert.ok(Object.isFrozen(window.ipc));
  assert.deepEqual(Object.keys(window.ipc), ['postMessage']);
  window.ipc.postMessage('hello');
  assert.deepEqual(channelMessages, ['hello']);
});
