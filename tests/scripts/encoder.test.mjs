// The message encoder of the request script: bytes and arrays as they are, everything else as
// JSON text with Maps, byte arrays and serialisation hooks turned into plain JSON.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage } from './harness.mjs';

function encoderPage() {
  const page = openPage({ scripts: () => {} });
  const encode = page.window.eval(`(${page.rendering.parts.encoder})`);
  return { ...page, encode };
}

test('bytes and arrays travel as octet streams, as the very value given', () => {
  const { window, encode } = encoderPage();
  const values = [
    'new ArrayBuffer(4)',
    'new Uint8Array([1, 2, 3])',
    'new Float64Array([0.5])',
    'new DataView(new ArrayBuffer(2))',
    '[1, 2, 3]',
    '[]',
  ];
  for (const expression of values) {
    const value = window.eval(expression);
    const encoded = encode(value);
    assert.equal(encoded.contentType, 'application/octet-stream', expression);
    assert.equal(encoded.data, value, expression);
  }
});

test('everything else travels as JSON text', () => {
  const { window, encode, names } = encoderPage();
  const hook = names.serializeHookKey;
  const cases = [
    ['({ a: 1, b: "two" })', '{"a":1,"b":"two"}'],
    ['"text"', '"text"'],
    ['null', 'null'],
    ['42', '42'],
    ['true', 'true'],
    ['new Map([["a", 1], ["b", [2]]])', '{"a":1,"b":[2]}'],
    ['({ m: new Map([["k", new Map([["inner", true]])]]) })', '{"m":{"k":{"inner":true}}}'],
    ['({ bytes: new Uint8Array([1, 255]) })', '{"bytes":[1,255]}'],
    ['({ buffer: new Uint8Array([3, 4]).buffer })', '{"buffer":[3,4]}'],
    ['({ list: [1, new Uint8Array([5])] })', '{"list":[1,[5]]}'],
    // Other typed arrays are not turned into byte lists.
    ['({ other: new Int16Array([7]) })', '{"other":{"0":7}}'],
    [`({ custom: { ${hook}() { return { converted: true }; } } })`, '{"custom":{"converted":true}}'],
    [
      `(() => { class Point { constructor() { this.x = 1; } ${hook}() { return [this.x, 2]; } }
               return { point: new Point() }; })()`,
      '{"point":[1,2]}',
    ],
    [`({ ${hook}: () => "whole value" })`, '"whole value"'],
  ];
  for (const [expression, json] of cases) {
    const encoded = encode(window.eval(expression));
    assert.equal(encoded.contentType, 'application/json', expression);
    assert.equal(encoded.data, json, expression);
  }
});
