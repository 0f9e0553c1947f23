#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin.h"

namespace kovalin::events {

inline constexpr std::string_view kEventPluginName = "event";

// The event plugin's page commands. Each needs a grant of the access table, which grants none,
// so a request for one is refused before any of its arguments is read.
std::vector<std::string> event_commands();  // listen, unlisten, emit, emit_to

// The event plugin's record, without its page script (the page scripts are joined to the
// records where the shell's plugins are registered). Its handler recognises the four commands
// and answers that they are not available: no listener is ever registered and no event is ever
// delivered into a page.
shell::Plugin event_plugin();

}  // namespace kovalin::events
