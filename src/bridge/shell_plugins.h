#pragma once

#include <vector>

#include "shell/plugin.h"

namespace kovalin::bridge {

// The shell's own plugins, in the order they are registered after the builder's: path, event,
// window, webview, app, resources, image, menu, and the channel plugin. Each record carries its
// command handler but no page script; the page scripts (path, event and window have one) are
// joined to these records where the plugins are registered.
//
// The channel plugin answers "fetch" from the run's stored message table. Every other command
// named here is refused by the access table before it could run; each handler still knows its
// commands by name and answers that they are not available, never pretending to act.
std::vector<shell::Plugin> shell_plugins();

}  // namespace kovalin::bridge
