// The shell-presence flag and the bridge object. A document that already has a bridge object
// keeps it; every later script adds its members to whichever object stands here.
Object.defineProperty(window, 'isKovalin', { value: true });
if (!window.__KOVALIN_BRIDGE__) {
  Object.defineProperty(window, '__KOVALIN_BRIDGE__', { value: { plugins: {} } });
}
