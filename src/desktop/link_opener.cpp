#include "desktop/link_opener.h"

#include "platform/window_system.h"

namespace kovalin::desktop {

shell::Plugin link_opener_plugin() { return shell::Plugin{"opener", std::nullopt, {}}; }

Result<void> open_url(const std::string& url) { return platform::open_uri(url); }

}  // namespace kovalin::desktop
