Object.defineProperty(window, '__KOVALIN_EVENT_INTERNALS__', {
  value: {
    // Forgets the page callback of one listener; an event the page listener table does not know
    // (or a document without the table) leaves everything as it is.
    unregisterListener(event, eventId) {
      const table = window.__internal_unstable_listeners_object_id__;
      const listeners = table && table[event];
      if (listeners) {
        window.__KOVALIN_BRIDGE__.unregisterCallback(listeners[eventId].handlerId);
      }
    },
  },
});
