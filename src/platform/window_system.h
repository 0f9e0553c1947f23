#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "context/icons.h"
#include "desktop/navigation_guard.h"
#include "shell/result.h"
#include "shell/window_request.h"

namespace kovalin::platform {

// What a web view is made with, beyond its window's request.
struct WebViewSpec {
  std::string url;                                 // first address to load
  std::optional<std::filesystem::path> data_folder;  // none: the engine's own default place
  desktop::NavigationGuard navigation;
};

// What the window system reports back to the shell about its windows.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user asked to close the window; returns whether it is to be destroyed.
  virtual bool close_requested(const std::string& label) = 0;
  virtual void destroyed(const std::string& label) = 0;
};

// The operating system's windows, web views and event loop, on the thread that created it.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Creates a window with its web view, shown as the request asks.
  virtual Result<void> create_window(const shell::WindowRequest& request, WebViewSpec web_view) = 0;
  // Destroys a window and its web view.
  virtual void destroy_window(const std::string& label) = 0;
  // Runs the event loop, calling `on_ready` once at its start, until `exit` is called; returns
  // the exit code.
  virtual int run(const std::function<void()>& on_ready) = 0;
  virtual void exit(int code) = 0;
};

// Connects to the window system on the calling (first) thread. Every window without an icon of
// its own shows `default_icon`.
Result<std::unique_ptr<WindowSystem>> create_window_system(const context::Icon& default_icon,
                                                           WindowEvents& events);

// The per-user folder for application data (local, not roaming); nothing when unknown.
std::optional<std::filesystem::path> local_data_folder();

// Asks the desktop to open a URL with the program registered for its scheme, without waiting
// for that program.
Result<void> open_uri(const std::string& uri);

}  // namespace kovalin::platform
