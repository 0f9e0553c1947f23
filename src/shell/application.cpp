/*
 * Builder gathers plugins and a setup hook; build then appends the shell's own plugins, constructs
 * the Application and connects it to the window system, with the Application as the receiver of
 * its events. The Application owns the bridge, the event bus and the set of live window labels.
 * build_window adds a label only after the platform has created the window, and destroyed removes
 * it and ends the loop once the set is empty. Platform callbacks go to the event bus (window
 * events) or to the bridge (ipc requests and channel messages), and web_view_info gives the bridge
 * its view of the sending window.
 */
#include "shell/application.h"

#include <algorithm>
#include <cstdlib>

#include "bridge/names.h"
#include "bridge/page_scripts.h"
#include "bridge/shell_plugins.h"
#include "desktop/webview_host.h"
#include "platform/process.h"
#include "shell/fatal.h"

namespace kovalin::shell {

namespace {

// The custom protocols every web view serves.
const std::vector<std::string>& custom_protocols() {
  // A function-local static, so every caller gets a reference to the same list, built on the first
  // call.
  static const std::vector<std::string> protocols{std::string(bridge::names::kIpcProtocol)};
  return protocols;
}

// The page script of one of the shell's own plugins, by name; nothing for those without one.
std::optional<std::string> shell_plugin_script(std::string_view name,
                                               const bridge::PlatformValues& values) {
  // The path script is the only one that depends on the platform values; any other shell plugin
  // name gets no script.
  if (name == "path")
    return bridge::path_plugin_script(values);
  if (name == "event")
    return std::string(bridge::event_plugin_script());
  if (name == "window")
    return std::string(bridge::window_plugin_script());
  return std::nullopt;
}

// Keeps names unique, with the newest entry last. For example, [a, b] plus a new b gives [a, b'].
void append_replacing(std::vector<Plugin>& plugins, Plugin plugin) {
  std::erase_if(plugins, [&](const Plugin& p) { return p.name == plugin.name; });
  plugins.push_back(std::move(plugin));
}

}  // namespace

// The default hook returns success without doing anything, so run works even if set_setup_hook is
// never called.
Builder::Builder(std::string invoke_key, std::string request_script)
    : invoke_key_(std::move(invoke_key)),
      request_script_(std::move(request_script)),
      setup_hook_([](Application&) { return Result<void>{}; }) {}

// The name is checked before anything is removed, so a refused plugin leaves the existing list
// unchanged.
Result<void> Builder::register_plugin(Plugin plugin) {
  if (auto checked = check_plugin_name(plugin.name); !checked)
    return checked;
  append_replacing(plugins_, std::move(plugin));
  return {};
}

void Builder::set_setup_hook(SetupHook hook) {
  setup_hook_ = std::move(hook);
}

// Rvalue-qualified: invoke key, script, plugins and hook are moved out, so the builder is spent
// afterwards.
Result<std::unique_ptr<Application>> Builder::build(context::AppContext context) && {
  // The shell's own plugins come after the registered ones, under the same replacing rule; their
  // names are the shell's, so the reserved-name check does not apply to them.
  const bridge::PlatformValues values = platform::page_script_values();
  // A registered plugin named like a shell plugin (for example "window") is dropped here, and the
  // shell's plugin takes the last place.
  for (Plugin plugin : bridge::shell_plugins()) {
    plugin.page_script = shell_plugin_script(plugin.name, values);
    append_replacing(plugins_, std::move(plugin));
  }
  auto app = std::make_unique<Application>(std::move(invoke_key_), std::move(request_script_),
                                           std::move(plugins_), std::move(setup_hook_),
                                           std::move(context));
  // Builder is a friend, so the private WindowEvents base of Application can be bound here.
  auto window_system = platform::create_window_system(app->context().default_window_icon, *app);
  // On failure the new Application is destroyed with its unique_ptr, and only the prefixed error
  // is returned.
  if (!window_system) {
    return Error{"event loop could not be created: " + window_system.error().message};
  }
  // Until this assignment window_system_ is null; the event bus callback checks for that.
  app->window_system_ = std::move(window_system).value();
  return app;
}

// bridge_ reads context_ and plugins_ during construction. This works because both are declared,
// and so initialised, before bridge_.
Application::Application(std::string invoke_key, std::string request_script,
                         std::vector<Plugin> plugins, SetupHook setup_hook,
                         context::AppContext context)
    : request_script_(std::move(request_script)),
      plugins_(std::move(plugins)),
      setup_hook_(std::move(setup_hook)),
      context_(std::move(context)),
      bridge_(
          std::move(invoke_key), context_.access_table, plugins_,
          [](std::string_view line) {
            // Each line the bridge reports goes to standard error with a newline added.
            std::string text(line);
            text += '\n';
            platform::write_standard_error(text);
          },
          std::nullopt, platform::protocol_address_form(),
          std::string(bridge::names::kAssetProtocol)),
      event_bus_([this](const std::string& webview_label, const std::string& script) {
        // Scripts emitted before build has attached the window system are dropped.
        if (window_system_)
          window_system_->evaluate_script(webview_label, script);
      }) {}

Application::~Application() = default;

// Windows are keyed by label, and a second window with the same label is refused before any folder
// or script work is done.
Result<void> Application::build_window(WindowRequest request) {
  if (windows_.contains(request.label)) {
    return Error{"a window labelled \"" + request.label + "\" already exists"};
  }
  // The profile folder is prepared again for every window, and a failure there stops the build
  // before the platform is asked for anything.
  auto data_folder =
      desktop::prepare_profile_folder(platform::local_data_folder(), context_.config.identifier);
  if (!data_folder)
    return data_folder.error();

  // The web view host's message-channel script runs first, then the bridge's list.
  bridge::WebViewScriptInputs inputs{
      request.label, request.label, false, context_.config.freeze_prototype, {}, {}};
  // Plugin scripts keep the order of plugins_: registered plugins first, then the shell's own.
  for (const Plugin& plugin : plugins_) {
    if (plugin.page_script)
      inputs.plugin_scripts.emplace_back(*plugin.page_script);
  }
  std::vector<std::string> scripts{std::string(bridge::message_channel_script())};
  for (auto& record :
       bridge::web_view_scripts(request_script_, platform::page_script_values(), inputs)) {
    scripts.push_back(std::move(record.text));
  }

  // Each web view gets the same custom protocol list, the one web_view_info reports to the bridge.
  platform::WebViewSpec web_view{request.url.href(), std::move(data_folder).value(),
                                 desktop::NavigationGuard(request.navigation_handler),
                                 std::move(scripts), custom_protocols()};
  // The label is recorded only after the platform has created the window, so a failed creation
  // leaves windows_ unchanged.
  if (auto created = window_system_->create_window(request, std::move(web_view)); !created) {
    return created;
  }
  windows_.insert(request.label);
  return {};
}

void Application::run() {
  // The setup hook runs once, when the loop is ready; if it fails, fatal_stop ends the process
  // without returning here.
  const int code = window_system_->run([this] {
    // The configuration declares no windows and the embedded assets need no setting up, so the
    // setup hook is all there is to do once the loop is ready.
    if (auto setup = setup_hook_(*this); !setup) {
      fatal_stop("Failed to setup app: error encountered during setup hook: " +
                 setup.error().message);
    }
  });
  // std::exit does not unwind the stack, so automatic objects in the caller, such as the
  // unique_ptr holding this Application, are not destroyed.
  std::exit(code);
}

bool Application::close_requested(const std::string& label) {
  // The close-requested event carries a null payload.
  event_bus_.emit({std::string(events::names::kCloseRequested), label, nullptr});
  // Only a page's listener could veto closing, and no page can register one: every close
  // request proceeds.
  return true;
}

// The label is erased before the event is emitted, and the loop ends with code 0 only when this
// erase leaves no window.
void Application::destroyed(const std::string& label) {
  windows_.erase(label);
  event_bus_.emit({std::string(events::names::kDestroyed), label, nullptr});
  if (windows_.empty())
    window_system_->exit(0);
}

void Application::window_event(const std::string& label, std::string_view event,
                               nlohmann::json payload) {
  event_bus_.emit({std::string(event), label, std::move(payload)});
}

// Labels not in windows_ (never built, or already destroyed) give nothing to the bridge.
std::optional<bridge::WebViewInfo> Application::web_view_info(const std::string& label) const {
  // Each window holds one web view of the same label.
  if (!windows_.contains(label))
    return std::nullopt;
  return bridge::WebViewInfo{label, label, custom_protocols()};
}

void Application::ipc_request(const std::optional<std::string>& label,
                              const bridge::HttpRequest& request,
                              std::function<void(bridge::HttpResponse)> respond) {
  // A request whose web view is gone reaches the bridge with no web view info.
  bridge_.handle_ipc(request, label ? web_view_info(*label) : std::nullopt, std::move(respond));
}

void Application::channel_message(const std::string& label, std::string_view message,
                                  std::string_view document_address,
                                  std::function<void(std::string)> evaluate) {
  // The label always comes from the platform here; web_view_info still gives nothing once that
  // window has left windows_.
  bridge_.handle_channel_message(message, document_address, web_view_info(label),
                                 std::move(evaluate));
}

}  // namespace kovalin::shell
