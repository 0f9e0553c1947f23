#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/invoke.h"

namespace kovalin::bridge {

// "Command " + full name + " is not available": what a command answers that this program knows
// by name but does not carry out.
std::string unavailable_text(std::string_view full_name);

// A command handler for a plugin whose commands this program knows by name but never carries
// out (the access table lets none of them through). It recognises exactly the given command
// names and answers each with the failure above; any other name is left unhandled, so routing
// answers it as not found.
CommandHandler unavailable_commands(std::string plugin_name, std::vector<std::string> commands);

}  // namespace kovalin::bridge
