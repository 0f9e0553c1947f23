// The event dispatcher: the shell calls it with an event and the identifiers of the listeners
// that should receive it, and it runs each listener's callback from the page listener table.
(function () {
  const listenerTable = $value_listener_table$;
  Object.defineProperty(window, $value_event_dispatcher$, {
    value: function (eventData, ids) {
      const table = window[listenerTable];
      const listeners = (table && table[eventData.event]) || [];
      for (const id of ids) {
        const listener = listeners[id];
        if (listener) {
          eventData.id = id;
          window.__KOVALIN_BRIDGE__.runCallback(listener.handlerId, eventData);
        }
      }
    },
  });
})();
