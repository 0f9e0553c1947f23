// The labels of this document's window and web view.
Object.defineProperty(window.__KOVALIN_BRIDGE__, 'metadata', {
  value: {
    currentWindow: { label: $value_window_label$ },
    currentWebview: { label: $value_webview_label$ },
  },
});
