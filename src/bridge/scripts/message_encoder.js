function encodeMessage(value) {
  // Bytes, and arrays, travel as they are; everything else as JSON text.
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value) || Array.isArray(value)) {
    return { contentType: 'application/octet-stream', data: value };
  }
  const data = JSON.stringify(value, (_key, entry) => {
    if (entry instanceof Map) {
      return Object.fromEntries(entry.entries());
    }
    if (entry instanceof Uint8Array) {
      return Array.from(entry);
    }
    if (entry instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(entry));
    }
    if (
      entry !== null &&
      (typeof entry === 'object' || typeof entry === 'function') &&
      '__KOVALIN_TO_IPC_KEY__' in entry
    ) {
      return entry['__KOVALIN_TO_IPC_KEY__']();
    }
    return entry;
  });
  return { contentType: 'application/json', data };
}
