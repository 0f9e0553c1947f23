// The event dispatcher the shell calls, and the event plugin's unregisterListener, with and
// without the page listener table.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPage } from './harness.mjs';

// A page with listeners registered for `event` under the given listener identifiers; each
// listener's callback records the event's name, payload and the id it was given.
function pageWithListeners(event, listenerIds, { withTable = true } = {}) {
  const page = openPage();
  const calls = [];
  const handlerIds = {};
  const entries = {};
  for (const listenerId of listenerIds) {
    handlerIds[listenerId] = page.bridge.transformCallback((data) => {
      calls.push({ listenerId, event: data.event, payload: data.payload, id: data.id });
    });
    entries[listenerId] = { handlerId: handlerIds[listenerId] };
  }
  if (withTable) {
    page.window[page.names.listenerTable] = { [event]: entries };
  }
  const dispatch = (data, ids) => page.window[page.names.eventDispatcher](data, ids);
  const unregisterListener = (...args) =>
    page.window[page.names.eventInternals].unregisterListener(...args);
  return { ...page, calls, handlerIds, dispatch, unregisterListener };
}

test('the dispatcher runs the listed listeners in the given order, skipping unknown ones', () => {
  const { dispatch, calls } = pageWithListeners('saved', [3, 5]);
  dispatch({ event: 'saved', payload: { n: 1 } }, [5, 4, 3]);
  assert.deepEqual(calls, [
    { listenerId: 5, event: 'saved', payload: { n: 1 }, id: 5 },
    { listenerId: 3, event: 'saved', payload: { n: 1 }, id: 3 },
  ]);
});

test('the dispatcher does nothing for an event without listeners or a page without the table', () => {
  const cases = [
    { name: 'other event', withTable: true, event: 'closed' },
    { name: 'no table', withTable: false, event: 'saved' },
  ];
  for (const c of cases) {
    const { dispatch, calls, console } = pageWithListeners('saved', [1], {
      withTable: c.withTable,
    });
    dispatch({ event: c.event, payload: null }, [1]);
    assert.deepEqual(calls, [], c.name);
    assert.equal(console.warn.length, 0, c.name);
  }
});

test('unregisterListener forgets exactly the callback of that listener', () => {
  const page = pageWithListeners('saved', [1, 2]);
  const { unregisterListener, bridge, handlerIds, dispatch, calls } = page;
  unregisterListener('saved', 1);
  assert.equal(bridge.callbacks.has(handlerIds[1]), false);
  assert.equal(bridge.callbacks.has(handlerIds[2]), true);
  // The table still lists listener 1; its callback is gone, so only a warning remains of it.
  dispatch({ event: 'saved', payload: 0 }, [1, 2]);
  assert.deepEqual(
    calls.map((call) => call.listenerId),
    [2]
  );
  assert.equal(page.console.warn.length, 1);
});

test('unregisterListener does nothing for an unknown event or without the table', () => {
  const cases = [
    { name: 'other event', withTable: true, event: 'closed' },
    { name: 'no table', withTable: false, event: 'saved' },
  ];
  for (const c of cases) {
    const { unregisterListener, bridge, handlerIds } = pageWithListeners('saved', [1], {
      withTable: c.withTable,
    });
    unregisterListener(c.event, 1);
    assert.equal(bridge.callbacks.has(handlerIds[1]), true, c.name);
  }
});
