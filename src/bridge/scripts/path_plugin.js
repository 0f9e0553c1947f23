Object.defineProperty(window.__KOVALIN_BRIDGE__.plugins, 'path', {
  value: { sep: $value_path_separator$, delimiter: $value_path_delimiter$ },
});
