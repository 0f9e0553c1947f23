#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/invoke.h"
#include "shell/result.h"

namespace kovalin::shell {

// The name of the shell's own channel plugin, which no other plugin may take.
inline constexpr std::string_view kChannelPluginName = "__KOVALIN_CHANNEL__";

// A plugin as the shell keeps it: a name, the script every document of a web view receives, and
// its command handler.
struct Plugin {
  std::string name;
  std::optional<std::string> page_script;
  bridge::CommandHandler commands;
};

// Refuses the names reserved for the shell itself ("core" and its channel plugin), compared
// byte for byte.
Result<void> check_plugin_name(std::string_view name);

}  // namespace kovalin::shell
