// The pattern property and the dispatch of call messages by pattern.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installRecordingSender, openPage } from './harness.mjs';

// The pattern and dispatch scripts alone, on a bridge whose sender records what it receives.
function dispatchPage(pattern) {
  const sent = [];
  const page = openPage({
    args: ['--pattern', JSON.stringify(pattern)],
    scripts: (rendering, window) => {
      installRecordingSender(rendering, window, sent);
      window.eval(rendering.parts.pattern);
      window.eval(rendering.parts.dispatch);
    },
  });
  return { ...page, sent };
}

test('the system pattern is brownfield, and its messages reach the sender unchanged', () => {
  const { bridge, names } = openPage();
  assert.deepEqual({ ...bridge[names.patternProperty] }, { pattern: 'brownfield' });

  const { bridge: dispatching, sent, console } = dispatchPage({ pattern: 'brownfield' });
  const message = { cmd: 'plugin:a|b', callback: 1, error: 2, payload: {} };
  dispatching.ipc(message);
  assert.equal(sent.length, 1);
  assert.equal(sent[0], message);
  assert.equal(console.error.length, 0);
});

test('any other pattern drops the message with a console error', () => {
  for (const pattern of ['error', 'isolation', '', 'Brownfield']) {
    const { bridge, sent, console } = dispatchPage({ pattern });
    bridge.ipc({ cmd: 'plugin:a|b', callback: 1, error: 2, payload: {} });
    assert.equal(sent.length, 0, pattern);
    assert.equal(console.error.length, 1, pattern);
  }
});

test('the pattern value is frozen all the way down and cannot be replaced', () => {
  const pattern = {
    pattern: 'brownfield',
    nested: { list: [1, { deep: true }], text: 'x' },
    nothing: null,
  };
  const { bridge, window, names } = dispatchPage(pattern);
  const value = bridge[names.patternProperty];
  assert.deepEqual(JSON.parse(JSON.stringify(value)), pattern);
  for (const part of [value, value.nested, value.nested.list, value.nested.list[1]]) {
    assert.ok(Object.isFrozen(part), JSON.stringify(part));
  }
  window.eval(`
    const value = window.${names.bridgeObject}.${names.patternProperty};
    value.pattern = 'error';
    try {
      value.nested.list.push(2);
    } catch {}
  `);
  assert.equal(value.pattern, 'brownfield');
  assert.equal(value.nested.list.length, 2);
  const descriptor = Object.getOwnPropertyDescriptor(bridge, names.patternProperty);
  assert.equal(descriptor.writable, false);
  assert.equal(descriptor.configurable, false);
  assert.equal(descriptor.enumerable, false);
});
