// Window events reach the shell's event bus and no page: no listener can exist, so no script
// is ever evaluated; closing the last window ends the loop with 0.

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "events/event_bus.h"
#include "fake_platform.h"

namespace kovalin {
namespace {

using testing::FakePlatform;

TEST(WindowEvents, ReachNoPageAndClosingTheLastWindowExitsWithZero) {
  FakePlatform::get().reset();
  auto ctx = context::build_app_context("app.kovalin.test");
  ASSERT_TRUE(ctx.ok());
  auto built = shell::Builder("k", "request script").build(std::move(ctx).value());
  ASSERT_TRUE(built.ok());
  auto app = std::move(built).value();
  ASSERT_TRUE(app::create_main_window(*app, "https://kovalin.app/").ok());

  platform::WindowEvents* events = FakePlatform::get().events;
  ASSERT_NE(events, nullptr);
  events->window_event("main", events::names::kResized, {{"width", 900}, {"height", 700}});
  events->window_event("main", events::names::kMoved, {{"x", 10}, {"y", 20}});
  events->window_event("main", events::names::kFocused, nullptr);
  events->window_event("main", events::names::kBlurred, nullptr);
  EXPECT_EQ(FakePlatform::get().exit_code, -1);
  EXPECT_TRUE(events->close_requested("main"));
  events->destroyed("main");

  EXPECT_TRUE(FakePlatform::get().evaluated.empty());
  EXPECT_EQ(FakePlatform::get().exit_code, 0);
  FakePlatform::get().reset();
}

}  // namespace
}  // namespace kovalin
