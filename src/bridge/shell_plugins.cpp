/*
 * Builds the shell's plugin records in registration order. Most records pair a name and command
 * list with the handler that unavailable_commands builds, and carry no page script. The event and
 * channel plugins come whole from their own modules.
 */
#include "bridge/shell_plugins.h"

#include <string>
#include <utility>

#include "bridge/channel_data.h"
#include "bridge/command_handlers.h"
#include "events/event_plugin.h"

namespace kovalin::bridge {

namespace {

// name is passed to unavailable_commands before it is moved into the record, so the handler is
// built first.
shell::Plugin unavailable_plugin(std::string name, std::vector<std::string> commands) {
  auto handler = unavailable_commands(name, std::move(commands));
  return shell::Plugin{std::move(name), std::nullopt, std::move(handler)};
}

}  // namespace

// The order matters to routing, which searches the list from its back, so a later record of the
// same name would win.
std::vector<shell::Plugin> shell_plugins() {
  std::vector<shell::Plugin> plugins;
  plugins.push_back(unavailable_plugin("path", {"resolve_directory", "join", "basename"}));
  plugins.push_back(events::event_plugin());
  plugins.push_back(unavailable_plugin("window", {"start_dragging", "internal_toggle_maximize",
                                                  "close", "set_title", "minimize", "maximize"}));
  plugins.push_back(unavailable_plugin("webview", {"create_webview", "print"}));
  plugins.push_back(unavailable_plugin("app", {"version", "name", "identifier"}));
  plugins.push_back(unavailable_plugin("resources", {"close"}));
  plugins.push_back(unavailable_plugin("image", {"new", "size", "rgba"}));
  plugins.push_back(unavailable_plugin("menu", {"new", "popup"}));
  plugins.push_back(channel_plugin());
  return plugins;
}

}  // namespace kovalin::bridge
