#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kovalin::events {

// The events the shell raises about its windows and web views, by the names pages listen for.
namespace names {
inline constexpr std::string_view kResized = "kovalin://resize";
inline constexpr std::string_view kMoved = "kovalin://move";
inline constexpr std::string_view kCloseRequested = "kovalin://close-requested";
inline constexpr std::string_view kDestroyed = "kovalin://destroyed";
inline constexpr std::string_view kFocused = "kovalin://focus";
inline constexpr std::string_view kBlurred = "kovalin://blur";
inline constexpr std::string_view kScaleChanged = "kovalin://scale-change";
inline constexpr std::string_view kThemeChanged = "kovalin://theme-changed";
}  // namespace names

// One event: its name, the label of the window it is about, and its payload.
struct Event {
  std::string name;
  std::string window_label;
  nlohmann::json payload;
};

// A listener recorded for a document of a web view: the event it listens for, its identifier
// and the page callback that receives the event.
struct Listener {
  std::string webview_label;
  std::string event;
  std::uint32_t id = 0;
  std::uint32_t handler = 0;
};

// The shell's event bus. Events go only to listeners recorded for a document, and only through
// a delivery script evaluated in a web view that has such a listener. A listener is recorded
// only when a page's listen request is accepted; the access table accepts none, so in this
// program the bus holds no listener and delivers nothing into any page.
class EventBus {
 public:
  // Runs a delivery script in the web view of the given label.
  using Deliver = std::function<void(const std::string& webview_label, const std::string& script)>;

  explicit EventBus(Deliver deliver) : deliver_(std::move(deliver)) {}

  void add_listener(Listener listener);
  // Raises an event: one delivery script per web view that listens for it, calling the page's
  // event dispatcher with the event and the identifiers of that web view's listeners.
  void emit(const Event& event) const;
  std::size_t listener_count() const;

 private:
  Deliver deliver_;
  mutable std::mutex lock_;
  std::vector<Listener> listeners_;
};

}  // namespace kovalin::events
