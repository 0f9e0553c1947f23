#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/app_context.h"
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
  explicit Builder(std::string invoke_key);

  // Adds a plugin after the reserved-name check: a plugin of the same name is removed first and
  // the new one takes the last place.
  Result<void> register_plugin(Plugin plugin);
  // Replaces the setup hook (the default one does nothing).
  void set_setup_hook(SetupHook hook);

  const std::vector<Plugin>& plugins() const { return plugins_; }
  const std::string& invoke_key() const { return invoke_key_; }

  // Connects to the window system on the calling thread and builds the application.
  Result<std::unique_ptr<Application>> build(context::AppContext context) &&;

 private:
  std::string invoke_key_;
  std::vector<Plugin> plugins_;
  SetupHook setup_hook_;
};

// The running program: its context, plugins, windows and event loop.
class Application final : private platform::WindowEvents {
 public:
  Application(std::string invoke_key, std::vector<Plugin> plugins, SetupHook setup_hook,
              context::AppContext context);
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

  std::string invoke_key_;
  std::vector<Plugin> plugins_;
  SetupHook setup_hook_;
  context::AppContext context_;
  std::unique_ptr<platform::WindowSystem> window_system_;
  std::set<std::string> windows_;
};

}  // namespace kovalin::shell
