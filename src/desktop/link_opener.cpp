/*
 * Builds the "opener" plugin record from its click script and command handler, and passes URL
 * opening straight to the platform layer.
 */
#include "desktop/link_opener.h"

#include "bridge/page_scripts.h"
#include "desktop/link_opener_commands.h"
#include "platform/window_system.h"

namespace kovalin::desktop {

shell::Plugin link_opener_plugin() {
  return shell::Plugin{"opener", std::string(bridge::link_opener_click_script()),
                       link_opener_commands()};
}

Result<void> open_url(const std::string& url) {
  return platform::open_uri(url);
}

}  // namespace kovalin::desktop
