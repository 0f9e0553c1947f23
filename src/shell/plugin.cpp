/*
 * Refuses plugin names that clash with the shell's own; other names pass.
 */
#include "shell/plugin.h"

namespace kovalin::shell {

Result<void> check_plugin_name(std::string_view name) {
  if (name == "core" || name == kChannelPluginName) {
    return Error{"plugin name \"" + std::string(name) + "\" is reserved by the shell"};
  }
  return {};
}

}  // namespace kovalin::shell
