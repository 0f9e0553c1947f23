// The link opener's click script: which clicks it takes from the web view and hands to the
// opener command, and which it leaves alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage } from './harness.mjs';

const openUrlAddress = 'ipc://localhost/plugin%3Aopener%7Copen_url';

// Builds the document's body, clicks the element `#hit` (inside an open shadow root when the
// body has a `#host` with `shadow` markup), and reports what the click script did.
function click({ body, shadow, init = {}, pagePrevents = false }) {
  const page = openPage();
  const { document, window } = page;
  document.body.innerHTML = body;
  let root = document;
  if (shadow !== undefined) {
    const host = document.getElementById('host');
    root = host.attachShadow({ mode: 'open' });
    root.innerHTML = shadow;
  }
  const target = root.querySelector('#hit');
  if (pagePrevents) {
    target.addEventListener('click', (event) => event.preventDefault());
  }
  const event = new window.MouseEvent('click', {
    bubbles: true,
    cancelable: true,
    composed: true,
    button: 0,
    ...init,
  });
  target.dispatchEvent(event);
  const opened = page.fetches.filter((request) => request.address === openUrlAddress);
  assert.equal(opened.length, page.fetches.length, 'the script sends nothing but open_url');
  return {
    prevented: event.defaultPrevented,
    opened: opened.map((request) => JSON.parse(request.init.body)),
  };
}

test('links that ask for a new window are handed to the opener', () => {
  const cases = [
    { name: 'target _blank', body: '<a id="hit" href="https://example.com/x" target="_blank">x</a>' },
    { name: 'Ctrl', body: '<a id="hit" href="https://example.com/x">x</a>', init: { ctrlKey: true } },
    { name: 'Shift', body: '<a id="hit" href="https://example.com/x">x</a>', init: { shiftKey: true } },
    { name: 'Ctrl on _self', body: '<a id="hit" href="https://example.com/x" target="_self">x</a>', init: { ctrlKey: true } },
    { name: 'inside the anchor', body: '<a href="https://example.com/x" target="_blank"><span><b id="hit">x</b></span></a>' },
    { name: 'anchor in a shadow tree', body: '<div id="host"></div>', shadow: '<a href="https://example.com/x" target="_blank"><span id="hit">x</span></a>' },
    { name: 'shadow host inside an anchor', body: '<a href="https://example.com/x" target="_blank"><div id="host"></div></a>', shadow: '<span id="hit">x</span>' },
  ];
  for (const c of cases) {
    const result = click(c);
    assert.deepEqual(result, { prevented: true, opened: [{ url: 'https://example.com/x' }] }, c.name);
  }
});

test('the opener receives the URL as parsed, for the four protocols it takes', () => {
  const cases = [
    { href: 'http://example.com', url: 'http://example.com/' },
    { href: 'HTTPS://Example.COM/a b?q=1#f', url: 'https://example.com/a%20b?q=1#f' },
    { href: 'mailto:someone@example.com', url: 'mailto:someone@example.com' },
    { href: 'tel:+90 212 000', url: 'tel:+90 212 000' },
    { href: '/elsewhere', url: 'https://kovalin.app/elsewhere' },
  ];
  for (const c of cases) {
    const result = click({ body: `<a id="hit" href="${c.href}" target="_blank">x</a>` });
    assert.deepEqual(result, { prevented: true, opened: [{ url: c.url }] }, c.href);
  }
});

test('every other click keeps its default action', () => {
  const link = (attributes) => `<a id="hit" ${attributes}>x</a>`;
  const cases = [
    { name: 'no target, no modifier', body: link('href="https://example.com/x"') },
    { name: 'target _self', body: link('href="https://example.com/x" target="_self"') },
    { name: 'target compared exactly', body: link('href="https://example.com/x" target="_BLANK"') },
    { name: 'Meta', body: link('href="https://example.com/x" target="_blank"'), init: { metaKey: true } },
    { name: 'Alt', body: link('href="https://example.com/x" target="_blank"'), init: { altKey: true } },
    { name: 'middle button', body: link('href="https://example.com/x" target="_blank"'), init: { button: 1 } },
    { name: 'secondary button', body: link('href="https://example.com/x"'), init: { button: 2, ctrlKey: true } },
    { name: 'no href', body: link('target="_blank"'), init: { ctrlKey: true } },
    { name: 'not an anchor', body: '<span id="hit" href="https://example.com/x" target="_blank">x</span>' },
    { name: 'ftp', body: link('href="ftp://example.com/f" target="_blank"') },
    { name: 'file', body: link('href="file:///etc/passwd" target="_blank"') },
    { name: 'javascript', body: link('href="javascript:void(0)" target="_blank"') },
    { name: 'data', body: link('href="data:text/plain,x" target="_blank"') },
    { name: 'default already prevented', body: link('href="https://example.com/x" target="_blank"'), pagePrevents: true },
  ];
  for (const c of cases) {
    const result = click(c);
    assert.deepEqual(result.opened, [], c.name);
    assert.equal(result.prevented, c.pagePrevents === true, c.name);
  }
});

test('the first anchor of the path decides, even when it has no address', () => {
  const page = openPage();
  const { document, window } = page;
  const outer = document.createElement('a');
  outer.href = 'https://example.com/outer';
  outer.target = '_blank';
  const inner = document.createElement('a');
  inner.textContent = 'x';
  outer.append(inner);
  document.body.append(outer);
  const event = new window.MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
  inner.dispatchEvent(event);
  assert.equal(event.defaultPrevented, false);
  assert.equal(page.fetches.length, 0);
});
