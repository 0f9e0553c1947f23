// A press of the primary button inside a drag region moves the window (single click) or
// toggles its maximised state (double click).
const dragRegionAttribute = 'data-kovalin-drag-region';
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const clickableRoles = new Set([
  'button',
  'link',
  'menuitem',
  'tab',
  'checkbox',
  'radio',
  'switch',
  'option',
]);

function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true;
  }
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') {
    return true;
  }
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') {
    return true;
  }
  return clickableRoles.has(element.getAttribute('role'));
}

function inDragRegion(path) {
  for (let index = 0; index < path.length; index++) {
    const entry = path[index];
    if (!(entry instanceof window.HTMLElement)) {
      continue;
    }
    const value = entry.getAttribute(dragRegionAttribute);
    if (value === null) {
      if (isClickable(entry)) {
        return false;
      }
      continue;
    }
    if (value === 'false') {
      return false;
    }
    if (value === 'deep') {
      return true;
    }
    if (value === '' || value === 'true') {
      // Only the element that was hit itself, not its descendants.
      return index === 0;
    }
  }
  return false;
}

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) {
    return;
  }
  if (!inDragRegion(event.composedPath())) {
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
  window.__KOVALIN_BRIDGE__.invoke('plugin:window|' + command);
});
