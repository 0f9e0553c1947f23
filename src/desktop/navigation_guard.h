#pragma once

#include <string_view>

#include "shell/window_request.h"

namespace kovalin::desktop {

enum class NavigationVerdict { allow, cancel };

// How a top-level load ended without a response.
enum class LoadFailure {
  interrupted,  // stopped by a policy decision or replaced by another navigation
  failed,       // the request itself failed (no such host, refused, unreadable)
};

// Applies a web view's navigation handler to its top-level document only, with a web engine
// that announces a navigation before its request is sent but says which frame it is for only
// once the response has arrived.
//
// Web navigations (http and https) are therefore judged when their response arrives: the
// handler is asked for the top-level document's responses and never for a frame's, so a frame
// of another host loads in its frame, while a top-level document of another host is never
// shown and is handed on by the handler. What differs from a decision made before the request
// is sent: the request of a top-level navigation that leaves the allowed hosts has already
// reached the other host (with the profile's cookies for that host) when it is cancelled, and a
// top-level navigation that fails before any response is judged at its failure instead, where
// the handler hands it on and the failure page is not shown.
//
// Navigations that send no request are judged before they start: "about:", "data:" and
// "blob:" documents load in place in frames, so they are let through and a top-level "data:"
// document is judged at its response; every other scheme (mailto:, tel:, file: and the like)
// is put to the handler at once, which for them never opens anything. A top-level "about:blank"
// gets no response from the engine and is the one navigation the handler never sees.
class NavigationGuard {
 public:
  explicit NavigationGuard(shell::NavigationHandler handler) : handler_(std::move(handler)) {}

  // A navigation of some frame is about to send its request.
  NavigationVerdict before_request(std::string_view uri) const;
  // A navigation's response arrived; `top_level` says whether it is the top-level document's.
  NavigationVerdict on_response(std::string_view uri, bool top_level) const;
  // A top-level navigation ended before a response; returns whether the engine's failure page
  // may be shown in the window.
  bool on_top_level_failure(std::string_view uri, LoadFailure failure) const;

 private:
  NavigationVerdict ask(std::string_view uri) const;

  shell::NavigationHandler handler_;
};

}  // namespace kovalin::desktop
