/*
 * Stands in for the real platform layer: the free functions, and the window system they create,
 * read and write one process-wide FakePlatform. Tests can set failures beforehand and afterwards
 * inspect created windows, evaluated scripts, opened URIs and the requested exit code. Nothing is
 * displayed, and run calls its ready callback at once and returns 0.
 */
#include "fake_platform.h"

namespace kovalin::testing {

FakePlatform& FakePlatform::get() {
  // A function-local static is created on first use and shared by every test in the process, so a
  // test that needs a clean state must call reset.
  static FakePlatform platform;
  return platform;
}

namespace {

class FakeWindowSystem final : public platform::WindowSystem {
 public:
  Result<void> create_window(const shell::WindowRequest& request,
                             platform::WebViewSpec web_view) override {
    FakePlatform::get().windows.push_back(CreatedWindow{request, std::move(web_view)});
    return {};
  }
  void destroy_window(const std::string&) override {}
  void evaluate_script(const std::string& label, const std::string& script) override {
    FakePlatform::get().evaluated.push_back(label + ": " + script);
  }
  int run(const std::function<void()>& on_ready) override {
    on_ready();
    return 0;
  }
  void exit(int code) override { FakePlatform::get().exit_code = code; }
};

}  // namespace
}  // namespace kovalin::testing

namespace kovalin::platform {

Result<std::unique_ptr<WindowSystem>> create_window_system(const context::Icon&,
                                                           WindowEvents& events) {
  // A configured failure text makes creation fail before the events pointer is stored.
  if (auto& failure = testing::FakePlatform::get().fail_window_system)
    return Error{*failure};
  // Keeps the address of the shell's events object so tests can raise window events through it.
  // The pointer is not owned.
  testing::FakePlatform::get().events = &events;
  return std::unique_ptr<WindowSystem>(std::make_unique<testing::FakeWindowSystem>());
}

bridge::PlatformValues page_script_values() {
  return {"linux", "/", ":"};
}

bridge::ProtocolAddressForm protocol_address_form() {
  return bridge::ProtocolAddressForm::scheme_host;
}

std::optional<std::filesystem::path> local_data_folder() {
  return testing::FakePlatform::get().local_data_folder;
}

Result<void> open_uri(const std::string& uri) {
  auto& platform = testing::FakePlatform::get();
  // The URI is recorded even when a failure is configured, so tests see the attempt either way.
  platform.opened_uris.push_back(uri);
  if (platform.fail_open_uri)
    return Error{*platform.fail_open_uri};
  return {};
}

}  // namespace kovalin::platform
