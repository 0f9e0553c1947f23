/*
 * Lists the opener's three command names and builds from them a handler that answers each one as
 * unavailable.
 */
#include "desktop/link_opener_commands.h"

#include "bridge/command_handlers.h"

namespace kovalin::desktop {

std::vector<std::string> link_opener_command_names() {
  return {"open_url", "open_path", "reveal_item_in_dir"};
}

bridge::CommandHandler link_opener_commands() {
  return bridge::unavailable_commands("opener", link_opener_command_names());
}

}  // namespace kovalin::desktop
