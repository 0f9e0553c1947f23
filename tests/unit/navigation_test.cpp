// The main window: its request, its navigation rule and how the rule meets the web engine.

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "desktop/navigation_guard.h"
#include "fake_platform.h"

namespace kovalin::app {
namespace {

using testing::FakePlatform;

TEST(NavigationRule, KeepsTheServiceHostAndItsSubdomainsAndHandsOtherWebLinksOn) {
  using enum NavigationOutcome;
  struct Case {
    std::string_view target;
    NavigationOutcome outcome;
  };
  const Case cases[] = {
      {"https://kovalin.app/", allow},
      {"https://kovalin.app/inbox?tab=1#top", allow},
      {"http://kovalin.app/", allow},  // the host decides before the scheme
      {"https://KOVALIN.App/Path", allow},
      {"https://kovalin.app:8443/", allow},
      {"https://www.kovalin.app/", allow},
      {"https://a.b.c.kovalin.app/x", allow},
      {"wss://kovalin.app/socket", allow},
      {"https://user:pw@kovalin.app/", allow},
      // Hosts that only look like the service host.
      {"https://evilkovalin.app/", open_externally},
      {"https://kovalin.app.evil.com/", open_externally},
      {"https://kovalin.app@evil.com/", open_externally},
      {"https://evil.com/?next=https://kovalin.app/", open_externally},
      {"https://kovalin.app./", open_externally},
      {"https://kovalin.appx/", open_externally},
      {"https://xkovalin.app.evil/", open_externally},
      {"https://app/", open_externally},
      {"http://example.com:8080/a b", open_externally},
      {"https://127.0.0.1/", open_externally},
      {"http://[::1]:8080/", open_externally},
      // Not web addresses: nothing opens.
      {"mailto:someone@kovalin.app", cancel},
      {"tel:+905551112233", cancel},
      {"about:blank", cancel},
      {"data:text/html,<p>hi</p>", cancel},
      {"javascript:alert(1)", cancel},
      {"file:///etc/passwd", cancel},
      {"ftp://example.com/file", cancel},
  };
  for (const Case& c : cases) {
    const auto url = Url::parse(c.target);
    ASSERT_TRUE(url.has_value()) << c.target;
    EXPECT_EQ(navigation_rule(*url, "kovalin.app"), c.outcome) << c.target;
  }
}

TEST(NavigationRule, ComparesAgainstTheServiceHostAsGiven) {
  // IPv4, IPv6 and dotted service hosts match only themselves and, for names, their
  // subdomains.
  struct Case {
    std::string_view service_host;
    std::string_view target;
    NavigationOutcome outcome;
  };
  const Case cases[] = {
      {"127.0.0.1", "http://127.0.0.1:9000/", NavigationOutcome::allow},
      {"127.0.0.1", "http://127.0.0.11/", NavigationOutcome::open_externally},
      {"[::1]", "http://[::1]/", NavigationOutcome::allow},
      {"[::1]", "http://[::2]/", NavigationOutcome::open_externally},
      {"kovalin.localhost", "http://x.kovalin.localhost:47811/", NavigationOutcome::allow},
      {"kovalin.localhost", "http://kovalin.localhost.:47811/", NavigationOutcome::open_externally},
  };
  for (const Case& c : cases) {
    const auto url = Url::parse(c.target);
    ASSERT_TRUE(url.has_value()) << c.target;
    EXPECT_EQ(navigation_rule(*url, c.service_host), c.outcome) << c.target;
  }
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePlatform::get().reset();
    shell::Builder builder("k", "request script");
    builder.set_setup_hook(
        [this](shell::Application& app) { return create_main_window(app, service_url_); });
    auto ctx = context::build_app_context("app.kovalin.test");
    ASSERT_TRUE(ctx.ok());
    auto built = std::move(builder).build(std::move(ctx).value());
    ASSERT_TRUE(built.ok());
    app_ = std::move(built).value();
  }

  std::string service_url_ = "https://Kovalin.app";
  std::unique_ptr<shell::Application> app_;
};

TEST_F(MainWindow, IsRequestedAsTheProgramWantsIt) {
  ASSERT_TRUE(create_main_window(*app_, service_url_).ok());
  ASSERT_EQ(FakePlatform::get().windows.size(), 1u);
  const auto& [request, web_view] = FakePlatform::get().windows.front();
  EXPECT_EQ(request.label, "main");
  EXPECT_EQ(request.url.href(), "https://kovalin.app/");
  EXPECT_EQ(web_view.url, "https://kovalin.app/");
  EXPECT_EQ(request.title, "Kovalin");
  EXPECT_EQ(request.inner_size.width, 1100);
  EXPECT_EQ(request.inner_size.height, 780);
  EXPECT_EQ(request.min_width, 380);
  EXPECT_EQ(request.min_height, 560);
  EXPECT_FALSE(request.max_width || request.max_height || request.position || request.theme);
  EXPECT_TRUE(request.resizable && request.minimizable && request.maximizable && request.closable &&
              request.decorations && request.visible && request.focused);
  EXPECT_FALSE(request.maximized || request.fullscreen || request.transparent ||
               request.always_on_top || request.always_on_bottom);
  // No local data folder is known to the stand-in, so the engine keeps its own default place.
  EXPECT_FALSE(web_view.data_folder.has_value());

  // A second window with the same label is refused.
  EXPECT_FALSE(create_main_window(*app_, service_url_).ok());
}

TEST_F(MainWindow, HandlesExternalWebLinksToTheOpenerAndDropsItsErrors) {
  ASSERT_TRUE(create_main_window(*app_, service_url_).ok());
  const auto& handler = FakePlatform::get().windows.front().request.navigation_handler;
  ASSERT_TRUE(handler);
  EXPECT_TRUE(handler(*Url::parse("https://docs.kovalin.app/x")));
  EXPECT_FALSE(handler(*Url::parse("mailto:a@b.c")));
  EXPECT_TRUE(FakePlatform::get().opened_uris.empty());

  EXPECT_FALSE(handler(*Url::parse("https://Example.com/a b?q=ü")));
  FakePlatform::get().fail_open_uri = "no browser";
  EXPECT_FALSE(handler(*Url::parse("http://other.org/")));
  EXPECT_EQ(FakePlatform::get().opened_uris,
            (std::vector<std::string>{"https://example.com/a%20b?q=%C3%BC", "http://other.org/"}));
}

TEST_F(MainWindow, SetupHookFailureStopsTheStartWithItsText) {
  FakePlatform::get().local_data_folder = "/proc/kovalin-cannot-create-here";
  EXPECT_DEATH(app_->run(),
               "Failed to setup app: error encountered during setup hook: cannot create the "
               "profile folder /proc/kovalin-cannot-create-here/app.kovalin.test");
}

TEST(Startup, BuildFailureIsReportedToTheCaller) {
  FakePlatform::get().reset();
  FakePlatform::get().fail_window_system = "cannot open the display";
  auto ctx = context::build_app_context("app.kovalin.test");
  ASSERT_TRUE(ctx.ok());
  auto built = shell::Builder("k", "request script").build(std::move(ctx).value());
  ASSERT_FALSE(built.ok());
  EXPECT_NE(built.error().message.find("cannot open the display"), std::string::npos);
  FakePlatform::get().reset();
}

}  // namespace
}  // namespace kovalin::app

namespace kovalin::desktop {
namespace {

// A handler that records what it was asked and allows only the service host.
struct RecordingHandler {
  std::vector<std::string> asked;
  shell::NavigationHandler handler() {
    return [this](const Url& url) {
      asked.push_back(url.href());
      return url.host() == "kovalin.app";
    };
  }
};

TEST(NavigationGuard, AsksTheHandlerOnlyForTopLevelDocuments) {
  using enum NavigationVerdict;
  struct Case {
    std::string_view uri;
    NavigationVerdict before_request;
    std::optional<bool> response_top_level;  // a response arrives for this frame kind
    NavigationVerdict at_response;
    bool asked;
  };
  const Case cases[] = {
      // Web navigations are judged at their response, and only for the top-level document.
      {"https://kovalin.app/a", allow, true, allow, true},
      {"https://elsewhere.org/", allow, true, cancel, true},
      {"https://elsewhere.org/frame", allow, false, allow, false},
      {"http://kovalin.app/", allow, false, allow, false},
      // Documents made in place load in frames; a top-level data: document is cancelled.
      {"about:blank", allow, std::nullopt, allow, false},
      {"about:srcdoc", allow, std::nullopt, allow, false},
      {"data:text/html,x", allow, false, allow, false},
      {"data:text/html,x", allow, true, cancel, true},
      // Other schemes are put to the handler before they start.
      {"mailto:a@b.c", cancel, std::nullopt, allow, true},
      {"tel:123", cancel, std::nullopt, allow, true},
      {"file:///etc/passwd", cancel, std::nullopt, allow, true},
      // What cannot be parsed cannot be judged: it does not load.
      {"http://exa mple.com/", cancel, true, cancel, false},
  };
  for (const Case& c : cases) {
    RecordingHandler recorder;
    NavigationGuard guard(recorder.handler());
    EXPECT_EQ(guard.before_request(c.uri), c.before_request) << c.uri;
    if (c.response_top_level) {
      EXPECT_EQ(guard.on_response(c.uri, *c.response_top_level), c.at_response) << c.uri;
    }
    EXPECT_EQ(recorder.asked.size(), c.asked ? 1u : 0u) << c.uri;
  }
}

TEST(NavigationGuard, TopLevelFailuresBeforeAResponseAreJudgedThen) {
  RecordingHandler recorder;
  NavigationGuard guard(recorder.handler());
  // The service is unreachable: the engine's failure page is shown.
  EXPECT_TRUE(guard.on_top_level_failure("https://kovalin.app/", LoadFailure::failed));
  // Another host is unreachable: handed on, and the window stays on its page.
  EXPECT_FALSE(guard.on_top_level_failure("https://down.example/", LoadFailure::failed));
  // A navigation stopped by a decision or by the next navigation is not judged again.
  EXPECT_TRUE(guard.on_top_level_failure("https://elsewhere.org/", LoadFailure::interrupted));
  EXPECT_EQ(recorder.asked,
            (std::vector<std::string>{"https://kovalin.app/", "https://down.example/"}));
}

TEST(NavigationGuard, WithoutAHandlerEverythingLoads) {
  NavigationGuard guard(nullptr);
  EXPECT_EQ(guard.on_response("https://anywhere.org/", true), NavigationVerdict::allow);
  EXPECT_EQ(guard.before_request("mailto:x@y.z"), NavigationVerdict::allow);
}

}  // namespace
}  // namespace kovalin::desktop
