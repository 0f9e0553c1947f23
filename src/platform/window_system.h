#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/ipc_protocol.h"
#include "bridge/page_scripts.h"
#include "bridge/routing.h"
#include "context/icons.h"
#include "desktop/navigation_guard.h"
#include "events/event_bus.h"
#include "shell/result.h"
#include "shell/window_request.h"

namespace kovalin::platform {

// What a web view is made with, beyond its window's request.
struct WebViewSpec {
  std::string url;                                   // first address to load
  std::optional<std::filesystem::path> data_folder;  // none: the engine's own default place
  desktop::NavigationGuard navigation;
  // Scripts every document (and every frame) runs before its own, in this order.
  std::vector<std::string> document_scripts;
  // Custom protocols the web view serves; requests to them go to `WindowEvents::ipc_request`.
  std::vector<std::string> custom_protocols;
};

// What the window system reports back to the shell about its windows and web views. Called on
// the thread that runs the event loop.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user asked to close the window; returns whether it is to be destroyed.
  virtual bool close_requested(const std::string& label) = 0;
  virtual void destroyed(const std::string& label) = 0;
  // Something happened to a window (resized, moved, focused, ...), named as the event bus names
  // it, with its payload.
  virtual void window_event(const std::string& label, std::string_view event,
                            nlohmann::json payload) = 0;

  // A request to the "ipc" protocol from the web view labelled `label` (nothing when the web
  // view it came from is gone). `respond` may be called later and from any thread.
  virtual void ipc_request(const std::optional<std::string>& label,
                           const bridge::HttpRequest& request,
                           std::function<void(bridge::HttpResponse)> respond) = 0;
  // A text posted on the message channel by the document at `document_address`. `evaluate`
  // runs a script in the web view's top-level document; it may be called later and from any
  // thread, and does nothing once the web view is gone.
  virtual void channel_message(const std::string& label, std::string_view message,
                               std::string_view document_address,
                               std::function<void(std::string)> evaluate) = 0;
};

// The operating system's windows, web views and event loop, on the thread that created it.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Creates a window with its web view, shown as the request asks.
  virtual Result<void> create_window(const shell::WindowRequest& request, WebViewSpec web_view) = 0;
  // Destroys a window and its web view.
  virtual void destroy_window(const std::string& label) = 0;
  // Runs a script in the top-level document of the web view labelled `label`, if it exists.
  virtual void evaluate_script(const std::string& label, const std::string& script) = 0;
  // Runs the event loop, calling `on_ready` once at its start, until `exit` is called; returns
  // the exit code.
  virtual int run(const std::function<void()>& on_ready) = 0;
  virtual void exit(int code) = 0;
};

// Connects to the window system on the calling (first) thread. Every window without an icon of
// its own shows `default_icon`.
Result<std::unique_ptr<WindowSystem>> create_window_system(const context::Icon& default_icon,
                                                           WindowEvents& events);

// Values the page scripts carry that differ by operating system.
bridge::PlatformValues page_script_values();
// How the web engine addresses custom protocols.
bridge::ProtocolAddressForm protocol_address_form();

// The per-user folder for application data (local, not roaming); nothing when unknown.
std::optional<std::filesystem::path> local_data_folder();

// Asks the desktop to open a URL with the program registered for its scheme, without waiting
// for that program.
Result<void> open_uri(const std::string& uri);

}  // namespace kovalin::platform
