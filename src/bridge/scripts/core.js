// Calls and callbacks: the bridge members page code uses to call commands and that the shell
// uses to answer them.
(function () {
  const osName = $value_os_name$;
  const protocolScheme = $value_protocol_scheme$;
  const bridge = window.__KOVALIN_BRIDGE__;
  const callbacks = new Map();

  // The address of a custom protocol's resource. The Windows web view serves a custom protocol
  // N at <scheme>://N.localhost; other systems' web views serve it as a scheme of its own.
  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      // A once-callback is gone before it runs, so it is gone even when it throws.
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const wrapper = callbacks.get(id);
    if (wrapper) {
      wrapper(data);
    } else {
      console.warn(
        `Kovalin: no callback with id ${id}. This may happen when the page was reloaded ` +
          'while the shell was still running an asynchronous operation.'
      );
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((data) => {
        resolve(data);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((data) => {
        reject(data);
        unregisterCallback(callback);
      }, true);
      bridge.ipc({ cmd, callback, error, payload, options });
    });
  }

  const members = {
    convertFileSrc,
    transformCallback,
    unregisterCallback,
    runCallback,
    callbacks,
    invoke,
  };
  for (const [name, value] of Object.entries(members)) {
    Object.defineProperty(bridge, name, { value });
  }
})();
