#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "context/app_context.h"
#include "events/event_bus.h"
#include "platform/window_system.h"
#include "shell/plugin.h"
#include "shell/result.h"
#include "shell/window_request.h"

namespace kovalin::shell {

class Application;

// Creates the program's windows once the event loop is ready.
using SetupHook = std::function<Result<void>(Application&)>;

// Collects what the shell needs before the application exists.
class Builder {
 public:
  // The run's invoke key and the request script rendered with it; every web view receives the
  // same script.
  Builder(std::string invoke_key, std::string request_script);

  // Adds a plugin after the reserved-name check: a plugin of the same name is removed first and
  // the new one takes the last place.
  Result<void> register_plugin(Plugin plugin);
  // Replaces the setup hook (the default one does nothing).
  void set_setup_hook(SetupHook hook);

  const std::vector<Plugin>& plugins() const { return plugins_; }
  const std::string& invoke_key() const { return invoke_key_; }

  // Adds the shell's own plugins after the registered ones, connects to the window system on the
  // calling thread and builds the application.
  Result<std::unique_ptr<Application>> build(context::AppContext context) &&;

 private:
  std::string invoke_key_;
  std::string request_script_;
  std::vector<Plugin> plugins_;
  SetupHook setup_hook_;
};

// The running program: its context, plugins, windows and event loop.
class Application final : private platform::WindowEvents {
 public:
  Application(std::string invoke_key, std::string request_script, std::vector<Plugin> plugins,
              SetupHook setup_hook, context::AppContext context);
  ~Application() override;

  const context::AppContext& context() const { return context_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }

  // Builds a window with its web view. The web view keeps its profile in the folder named
  // after the application identifier inside the user's local data folder.
  Result<void> build_window(WindowRequest request);

  // Runs the event loop on the calling thread: the setup hook first, then until the last window
  // is gone. The process ends with the loop's exit code; this never returns.
  [[noreturn]] void run();

 private:
  friend class Builder;

  bool close_requested(const std::string& label) override;
  void destroyed(const std::string& label) override;
  void window_event(const std::string& label, std::string_view event,
                    nlohmann::json payload) override;
  void ipc_request(const std::optional<std::string>& label, const bridge::HttpRequest& request,
                   std::function<void(bridge::HttpResponse)> respond) override;
  void channel_message(const std::string& label, std::string_view message,
                       std::string_view document_address,
                       std::function<void(std::string)> evaluate) override;
  // The bridge's view of a web view of this application, when it exists.
  std::optional<bridge::WebViewInfo> web_view_info(const std::string& label) const;

  std::string request_script_;
  std::vector<Plugin> plugins_;
  SetupHook setup_hook_;
  context::AppContext context_;
  bridge::Bridge bridge_;
  events::EventBus event_bus_;
  std::unique_ptr<platform::WindowSystem> window_system_;
  std::set<std::string> windows_;
};

}  // namespace kovalin::shell
