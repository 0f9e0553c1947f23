/*
 * Builds the event plugin's record, with no page script and a handler that answers each of the
 * four commands as unavailable.
 */
#include "events/event_plugin.h"

#include "bridge/command_handlers.h"

namespace kovalin::events {

std::vector<std::string> event_commands() {
  return {"listen", "unlisten", "emit", "emit_to"};
}

shell::Plugin event_plugin() {
  return shell::Plugin{
      std::string(kEventPluginName), std::nullopt,
      bridge::unavailable_commands(std::string(kEventPluginName), event_commands())};
}

}  // namespace kovalin::events
