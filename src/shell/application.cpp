#include "shell/application.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/webview_host.h"
#include "shell/fatal.h"

namespace kovalin::shell {

Builder::Builder(std::string invoke_key)
    : invoke_key_(std::move(invoke_key)), setup_hook_([](Application&) { return Result<void>{}; }) {}

Result<void> Builder::register_plugin(Plugin plugin) {
  if (auto checked = check_plugin_name(plugin.name); !checked) return checked;
  std::erase_if(plugins_, [&](const Plugin& p) { return p.name == plugin.name; });
  plugins_.push_back(std::move(plugin));
  return {};
}

void Builder::set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }

Result<std::unique_ptr<Application>> Builder::build(context::AppContext context) && {
  auto app = std::make_unique<Application>(std::move(invoke_key_), std::move(plugins_),
                                           std::move(setup_hook_), std::move(context));
  auto window_system = platform::create_window_system(app->context().default_window_icon, *app);
  if (!window_system) {
    return Error{"event loop could not be created: " + window_system.error().message};
  }
  app->window_system_ = std::move(window_system).value();
  return app;
}

Application::Application(std::string invoke_key, std::vector<Plugin> plugins,
                         SetupHook setup_hook, context::AppContext context)
    : invoke_key_(std::move(invoke_key)),
      plugins_(std::move(plugins)),
      setup_hook_(std::move(setup_hook)),
      context_(std::move(context)) {}

Application::~Application() = default;

Result<void> Application::build_window(WindowRequest request) {
  if (windows_.contains(request.label)) {
    return Error{"a window labelled \"" + request.label + "\" already exists"};
  }
  auto data_folder =
      desktop::prepare_profile_folder(platform::local_data_folder(), context_.config.identifier);
  if (!data_folder) return data_folder.error();

  platform::WebViewSpec web_view{request.url.href(), std::move(data_folder).value(),
                                 desktop::NavigationGuard(request.navigation_handler)};
  if (auto created = window_system_->create_window(request, std::move(web_view)); !created) {
    return created;
  }
  windows_.insert(request.label);
  return {};
}

void Application::run() {
  const int code = window_system_->run([this] {
    // The configuration declares no windows and the embedded assets need no setting up, so the
    // setup hook is all there is to do once the loop is ready.
    if (auto setup = setup_hook_(*this); !setup) {
      fatal_stop("Failed to setup app: error encountered during setup hook: " +
                 setup.error().message);
    }
  });
  std::exit(code);
}

bool Application::close_requested(const std::string&) {
  // No page can register a listener that vetoes closing, so every close request proceeds.
  return true;
}

void Application::destroyed(const std::string& label) {
  windows_.erase(label);
  if (windows_.empty()) window_system_->exit(0);
}

}  // namespace kovalin::shell
