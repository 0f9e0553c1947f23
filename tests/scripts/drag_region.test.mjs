// The window plugin's drag-region script: which presses start a window drag or toggle
// maximising, by the drag-region attribute along the event's composed path.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage, rendered } from './harness.mjs';

const region = rendered().names.dragRegionAttribute;
const commandPrefix = 'ipc://localhost/';

// Presses the element `#hit` (inside the open shadow root of `#host` when `shadow` is given) and
// reports the window commands sent, whether the default was prevented and whether a listener the
// page added on the document after the script still saw the press.
function press({ body, shadow, init = {} }) {
  const page = openPage();
  const { document, window } = page;
  document.body.innerHTML = body;
  let root = document;
  if (shadow !== undefined) {
    root = document.getElementById('host').attachShadow({ mode: 'open' });
    root.innerHTML = shadow;
  }
  let pageSawIt = false;
  document.addEventListener('mousedown', () => (pageSawIt = true));
  const event = new window.MouseEvent('mousedown', {
    bubbles: true,
    cancelable: true,
    composed: true,
    button: 0,
    detail: 1,
    ...init,
  });
  root.querySelector('#hit').dispatchEvent(event);
  const commands = page.fetches.map((request) => {
    assert.ok(request.address.startsWith(commandPrefix));
    assert.equal(request.init.body, '{}', 'the window commands carry no payload');
    return decodeURIComponent(request.address.slice(commandPrefix.length));
  });
  return { commands, prevented: event.defaultPrevented, pageSawIt };
}

const drags = { commands: ['plugin:window|start_dragging'], prevented: true, pageSawIt: false };
const stays = { commands: [], prevented: false, pageSawIt: true };

test('single presses start a drag and double presses toggle maximising, with the primary button', () => {
  const body = `<div ${region} id="hit">title</div>`;
  const cases = [
    { init: { detail: 1 }, expected: drags },
    { init: { detail: 2 }, expected: { ...drags, commands: ['plugin:window|internal_toggle_maximize'] } },
    { init: { detail: 3 }, expected: stays },
    { init: { detail: 0 }, expected: stays },
    { init: { detail: 1, button: 1 }, expected: stays },
    { init: { detail: 2, button: 2 }, expected: stays },
  ];
  for (const c of cases) {
    assert.deepEqual(press({ body, init: c.init }), c.expected, JSON.stringify(c.init));
  }
});

test('the drag-region attribute along the path decides', () => {
  const cases = [
    ['empty value on the element hit', `<div ${region} id="hit"></div>`, drags],
    ['"true" on the element hit', `<div ${region}="true" id="hit"></div>`, drags],
    ['empty value on an ancestor', `<div ${region}><span id="hit"></span></div>`, stays],
    ['"true" on an ancestor', `<div ${region}="true"><span id="hit"></span></div>`, stays],
    ['"deep" on an ancestor', `<div ${region}="deep"><p><span id="hit"></span></p></div>`, drags],
    ['"deep" on the element hit', `<div ${region}="deep" id="hit"></div>`, drags],
    ['"false" on the element hit', `<div ${region}="false" id="hit"></div>`, stays],
    ['"false" below "deep"', `<div ${region}="deep"><div ${region}="false"><span id="hit"></span></div></div>`, stays],
    ['other values are passed over', `<div ${region}="deep"><span ${region}="yes" id="hit"></span></div>`, drags],
    ['other values alone', `<div ${region}="yes" id="hit"></div>`, stays],
    ['no attribute anywhere', '<div><span id="hit"></span></div>', stays],
    ['BUTTON inside "deep"', `<div ${region}="deep"><button id="hit">b</button></div>`, stays],
    ['text inside a BUTTON inside "deep"', `<div ${region}="deep"><button><span id="hit">b</span></button></div>`, stays],
    ['BUTTON carrying the empty value itself', `<div ${region}="deep"><button ${region}="" id="hit">b</button></div>`, drags],
    ['BUTTON carrying "deep" itself', `<button ${region}="deep"><span id="hit">b</span></button>`, drags],
    ['an SVG element is passed over', `<div ${region}="deep"><svg id="hit"></svg></div>`, drags],
    ['an SVG element carrying the attribute is passed over', `<div><svg ${region}="deep" id="hit"></svg></div>`, stays],
  ];
  for (const [name, body, expected] of cases) {
    assert.deepEqual(press({ body }), expected, name);
  }
});

test('clickable elements inside a "deep" region do not drag', () => {
  const inside = (element) => `<div ${region}="deep">${element}</div>`;
  const cases = [
    ['A', '<a id="hit" href="#">a</a>', stays],
    ['A without href', '<a id="hit">a</a>', stays],
    ['INPUT', '<input id="hit">', stays],
    ['SELECT', '<select id="hit"></select>', stays],
    ['TEXTAREA', '<textarea id="hit"></textarea>', stays],
    ['LABEL', '<label id="hit">l</label>', stays],
    ['SUMMARY', '<details><summary id="hit">s</summary></details>', stays],
    ['contenteditable', '<div contenteditable id="hit"></div>', stays],
    ['contenteditable="true"', '<div contenteditable="true" id="hit"></div>', stays],
    ['contenteditable="plaintext-only"', '<div contenteditable="plaintext-only" id="hit"></div>', stays],
    ['contenteditable="false"', '<div contenteditable="false" id="hit"></div>', drags],
    ['tabindex="0"', '<div tabindex="0" id="hit"></div>', stays],
    ['tabindex="3"', '<div tabindex="3" id="hit"></div>', stays],
    ['tabindex="-1"', '<div tabindex="-1" id="hit"></div>', drags],
    ...['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'].map((role) => [
      `role="${role}"`,
      `<div role="${role}" id="hit"></div>`,
      stays,
    ]),
    ['role="presentation"', '<div role="presentation" id="hit"></div>', drags],
    ['role="Button" (roles compared exactly)', '<div role="Button" id="hit"></div>', drags],
    ['DETAILS is not clickable', '<details id="hit"></details>', drags],
  ];
  for (const [name, element, expected] of cases) {
    assert.deepEqual(press({ body: inside(element) }), expected, name);
  }
});

test('the composed path reaches into shadow trees', () => {
  const cases = [
    ['"deep" host', `<div ${region}="deep" id="host"></div>`, '<span id="hit"></span>', drags],
    ['button in a "deep" host', `<div ${region}="deep" id="host"></div>`, '<button id="hit"></button>', stays],
    ['"deep" inside the shadow tree', '<div id="host"></div>', `<div ${region}="deep"><span id="hit"></span></div>`, drags],
  ];
  for (const [name, body, shadow, expected] of cases) {
    assert.deepEqual(press({ body, shadow }), expected, name);
  }
});
