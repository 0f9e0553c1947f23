// The request pattern, frozen all the way down so that page code cannot change how calls go.
(function () {
  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const member = object[name];
      if (typeof member === 'object' && member !== null) {
        deepFreeze(member);
      }
    }
    return Object.freeze(object);
  }

  Object.defineProperty(window.__KOVALIN_BRIDGE__, '__KOVALIN_PATTERN__', {
    value: deepFreeze($value_pattern$),
  });
})();
