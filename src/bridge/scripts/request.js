// The sender of bridge calls: the "ipc" custom protocol first, the web view's message channel
// for the rest of the document once the protocol has failed.
(function () {
  const encodeMessage = $raw_message_encoder$;
  // Every request script receives the operating-system name and the channel-data fetch
  // command's name as well; the sending rules below need neither (the fetch command travels
  // like any other call).
  const osName = $value_os_name$;
  const channelFetchCommand = $value_channel_fetch_command$;
  const invokeKey = $value_invoke_key$;
  const bridge = window.__KOVALIN_BRIDGE__;
  // Taken before the page's own scripts run, so that a page that wraps fetch (for logging, say)
  // never sees bridge calls and their invoke key go through its wrapper.
  const pageFetch = window.fetch;
  const PageHeaders = window.Headers;

  // Set once a request over the custom protocol failed; it holds for the life of the document.
  let customProtocolFailed = false;

  function readAnswer(response) {
    const succeeded = response.headers.get('Kovalin-Response') === 'ok';
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0];
    let body;
    if (contentType === 'application/json') {
      body = response.json();
    } else if (contentType === 'text/plain') {
      body = response.text();
    } else {
      body = response.arrayBuffer();
    }
    return body.then((value) => ({ succeeded, value }));
  }

  function sendOverCustomProtocol(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = encodeMessage(payload);
    new Promise((resolve) => {
      const headers = new PageHeaders((options && options.headers) || {});
      headers.set('Content-Type', contentType);
      headers.set('Kovalin-Callback', String(callback));
      headers.set('Kovalin-Error', String(error));
      headers.set('Kovalin-Invoke-Key', invokeKey);
      resolve(
        pageFetch.call(window, bridge.convertFileSrc(cmd, 'ipc'), {
          method: 'POST',
          body: data,
          headers,
        })
      );
    })
      .then(readAnswer)
      .then(
        // Outside the failure branch: an answer that arrived is never sent a second time,
        // even when the page's callback throws.
        ({ succeeded, value }) => {
          bridge.runCallback(succeeded ? callback : error, value);
        },
        (failure) => {
          console.warn(
            `Kovalin: the ipc custom protocol failed (${failure}); this document sends ` +
              'its bridge calls over the message channel from now on.'
          );
          customProtocolFailed = true;
          send(message);
        }
      );
  }

  function sendOverMessageChannel(message) {
    const { cmd, callback, error, payload, options } = message;
    const channelMessage = {
      cmd,
      callback,
      error,
      options: { ...options, customProtocolIpcBlocked: customProtocolFailed },
      payload,
      __KOVALIN_INVOKE_KEY__: invokeKey,
    };
    window.ipc.postMessage(encodeMessage(channelMessage).data);
  }

  function send(message) {
    if (customProtocolFailed) {
      sendOverMessageChannel(message);
    } else {
      sendOverCustomProtocol(message);
    }
  }

  Object.defineProperty(bridge, 'postMessage', { value: send });
})();
