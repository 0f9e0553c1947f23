#pragma once

#include <string>
#include <string_view>

#include "shell/application.h"
#include "shell/result.h"
#include "shell/url.h"

namespace kovalin::app {

enum class NavigationOutcome {
  allow,            // the target stays in the window
  open_externally,  // cancelled here and handed to the default browser
  cancel,           // cancelled; nothing opens
};

// The main window's navigation rule: the service host and its subdomains load in the window,
// whatever the scheme; other http and https addresses go to the default browser; everything
// else (no host, or another scheme) is cancelled. Hosts compare byte for byte on the parsed
// URL, whose host is already in lower case.
NavigationOutcome navigation_rule(const Url& target, std::string_view service_host);

// The setup hook: builds the main window, labelled "main" and titled "Kovalin", 1100 × 780
// with a minimum of 380 × 560, loading the service address and guarded by the navigation rule.
Result<void> create_main_window(shell::Application& app, std::string_view service_url);

}  // namespace kovalin::app
