/*
 * Starts the program by creating a fresh invoke key and the request script that carries it. The
 * link opener and the main-window setup hook are registered with the builder. The application
 * context is then built on a separate deep-stack thread, and finally the shell application is
 * built and run. Any failure along the way goes to fatal_stop.
 */
#include "app/startup.h"

#include <optional>

#include "app/build_settings.h"
#include "app/invoke_key.h"
#include "app/main_window.h"
#include "bridge/page_scripts.h"
#include "context/app_context.h"
#include "desktop/link_opener.h"
#include "platform/process.h"
#include "platform/window_system.h"
#include "shell/application.h"
#include "shell/fatal.h"

namespace kovalin::app {

namespace {
constexpr std::size_t kContextThreadStack = std::size_t{8} << 20;
}

void run_startup_sequence() {
  set_current_thread_name("main");

  // The key feeds both the request script and the builder, so the script is rendered before the
  // key is moved into the builder.
  std::string invoke_key = make_invoke_key();
  std::string request_script =
      bridge::render_request_script(platform::page_script_values(), invoke_key);
  shell::Builder builder(std::move(invoke_key), std::move(request_script));

  if (auto registered = builder.register_plugin(desktop::link_opener_plugin()); !registered) {
    fatal_stop("valid plugin: " + registered.error().message);
  }

  builder.set_setup_hook([](shell::Application& app) {
    return create_main_window(app, build_settings().service_url);
  });

  // The context is built in one long routine on a thread with a deep stack while this thread
  // waits; only the finished context passes between the two.
  std::optional<context::AppContext> context;
  // The routine fills `context` by reference, and this thread reads it only after the wait
  // returns. A failed build goes to fatal_stop instead of leaving `context` empty.
  auto thread = platform::run_on_thread_and_wait("context-builder", kContextThreadStack, [&] {
    set_current_thread_name("context-builder");
    auto built = context::build_app_context(build_settings().identifier);
    if (!built)
      fatal_stop(built.error().message);
    context.emplace(std::move(built).value());
  });
  if (!thread)
    fatal_stop("unable to create thread with 8MiB stack: " + thread.error().message);

  auto app = std::move(builder).build(std::move(*context));
  if (!app)
    fatal_stop("Kovalin başlatılamadı: " + app.error().message);
  app.value()->run();
}

}  // namespace kovalin::app
