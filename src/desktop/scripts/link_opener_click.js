// Links that ask for a new window (target "_blank", or Ctrl or Shift held) go to the link
// opener instead of the web view; every other click keeps its default action.
window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return;
  }
  // The composed path, so that anchors inside shadow trees count too.
  const anchor = event
    .composedPath()
    .find((node) => typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');
  if (!anchor || !anchor.href) {
    return;
  }
  if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) {
    return;
  }
  let url;
  try {
    url = new URL(anchor.href);
  } catch {
    return;
  }
  if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) {
    return;
  }
  event.preventDefault();
  window.__KOVALIN_BRIDGE__.invoke('plugin:opener|open_url', { url: url.href });
});
