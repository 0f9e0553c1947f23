/*
 * Tests the event bus, which turns an emitted event into scripts handed to a delivery callback,
 * one script per web view listening for the event's name. Each test captures deliveries in a
 * vector through that callback. Listeners are registered with add_listener, and events are sent
 * with emit.
 */
#include <gtest/gtest.h>

#include "events/event_bus.h"

namespace kovalin::events {
namespace {

struct Delivered {
  std::string webview;
  std::string script;
};

TEST(EventBus, WithoutListenersDeliversNothing) {
  std::vector<Delivered> delivered;
  EventBus bus([&](const std::string& w, const std::string& s) { delivered.push_back({w, s}); });
  for (std::string_view name : {names::kResized, names::kMoved, names::kCloseRequested,
                                names::kDestroyed, names::kFocused, names::kBlurred}) {
    bus.emit(Event{std::string(name), "main", {{"width", 1100}, {"height", 780}}});
  }
  EXPECT_EQ(bus.listener_count(), 0u);
  EXPECT_TRUE(delivered.empty());
}

TEST(EventBus, DeliversOneScriptPerListeningWebViewWithItsListenersInOrder) {
  std::vector<Delivered> delivered;
  EventBus bus([&](const std::string& w, const std::string& s) { delivered.push_back({w, s}); });
  // The third value is the id that appears in the delivered script: "main" listens for resize with
  // ids 4, then 3, and "other" with id 1.
  bus.add_listener({"main", "kovalin://resize", 4, 900});
  bus.add_listener({"other", "kovalin://resize", 1, 901});
  bus.add_listener({"main", "kovalin://move", 2, 902});
  bus.add_listener({"main", "kovalin://resize", 3, 903});

  bus.emit(Event{"kovalin://resize", "main", {{"width", 1}, {"text", "\u2028</script>"}}});
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].webview, "main");
  EXPECT_EQ(delivered[0].script,
            "window['__internal_unstable_listeners_function_id__']({\"event\":\"kovalin://resize\","
            "\"payload\":{\"text\":\"\\u2028</script>\",\"width\":1}}, [4,3])");
  EXPECT_EQ(delivered[1].webview, "other");
  EXPECT_NE(delivered[1].script.find(", [1])"), std::string::npos);

  delivered.clear();
  // No listener has this name, so the null payload produces no delivery at all.
  bus.emit(Event{"kovalin://focus", "main", nullptr});
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace kovalin::events
