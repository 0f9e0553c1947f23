#pragma once

#include <string>
#include <vector>

#include "bridge/invoke.h"

namespace kovalin::desktop {

// The link opener's page commands: open_url, open_path and reveal_item_in_dir.
std::vector<std::string> link_opener_command_names();

// Their handler. The access table grants none of them, so no page request ever reaches it; were
// one to arrive, it is answered that the command is not available. Links leave the program only
// through the main window's navigation rule, which calls the open-URL operation directly.
bridge::CommandHandler link_opener_commands();

}  // namespace kovalin::desktop
