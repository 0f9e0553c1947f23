/*
 * Keeps a mutex-guarded list of listeners and turns each emitted event into one delivery script
 * per web view that listens for it. emit copies the matching listener identifiers under the lock
 * and calls the delivery callback only after releasing it, so a callback that adds a listener
 * cannot deadlock on the same mutex.
 */
#include "events/event_bus.h"

#include "bridge/names.h"
#include "bridge/wire_text.h"

namespace kovalin::events {

void EventBus::add_listener(Listener listener) {
  const std::lock_guard lock(lock_);
  listeners_.push_back(std::move(listener));
}

std::size_t EventBus::listener_count() const {
  const std::lock_guard lock(lock_);
  return listeners_.size();
}

void EventBus::emit(const Event& event) const {
  // Listener identifiers per web view, in the order they were recorded.
  std::map<std::string, std::vector<std::uint32_t>> targets;
  {
    const std::lock_guard lock(lock_);
    for (const Listener& listener : listeners_) {
      if (listener.event == event.name)
        targets[listener.webview_label].push_back(listener.id);
    }
  }
  // Nothing is serialised when no web view listens or no delivery callback was given.
  if (targets.empty() || !deliver_)
    return;

  const nlohmann::json data{{"event", event.name}, {"payload", event.payload}};
  // A std::map, so scripts go out in label order; identifiers {3, 7} dump as "[3,7]".
  for (const auto& [webview, ids] : targets) {
    const std::string script = "window['" + std::string(bridge::names::kEventDispatcher) + "'](" +
                               bridge::wire::json_for_script(bridge::wire::to_json_text(data)) +
                               ", " + nlohmann::json(ids).dump() + ")";
    deliver_(webview, script);
  }
}

}  // namespace kovalin::events
