/*
 * Builds the refusal text for commands known by name but not carried out, and a handler that
 * matches a fixed list of command names and answers each with that failure.
 */
#include "bridge/command_handlers.h"

#include <algorithm>
#include <utility>

namespace kovalin::bridge {

std::string unavailable_text(std::string_view full_name) {
  return "Command " + std::string(full_name) + " is not available";
}

CommandHandler unavailable_commands(std::string plugin_name, std::vector<std::string> commands) {
  return [plugin_name = std::move(plugin_name), commands = std::move(commands)](Invoke& invoke) {
    // Returning false leaves the responder unused, so routing answers the command instead.
    if (std::find(commands.begin(), commands.end(), invoke.command) == commands.end()) {
      return false;
    }
    invoke.respond(
        Answer::failure(unavailable_text("plugin:" + plugin_name + "|" + invoke.command)));
    return true;
  };
}

}  // namespace kovalin::bridge
