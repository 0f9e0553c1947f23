// The bridge member `ipc`: hands call messages on to the sender as the pattern says.
(function () {
  const bridge = window.__KOVALIN_BRIDGE__;
  const pattern = bridge.__KOVALIN_PATTERN__.pattern;

  let ipc;
  if (pattern === 'brownfield') {
    ipc = function ipc(message) {
      bridge.postMessage(message);
    };
  } else if (pattern === 'error') {
    ipc = function ipc() {
      console.error('Kovalin: the bridge is in its error pattern and drops every call.');
    };
  } else {
    ipc = function ipc() {
      console.error(`Kovalin: the bridge drops the call: unknown pattern ${JSON.stringify(pattern)}.`);
    };
  }

  Object.defineProperty(bridge, 'ipc', { value: Object.freeze(ipc) });
})();
