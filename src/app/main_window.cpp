#include "app/main_window.h"

#include "desktop/link_opener.h"
#include "shell/fatal.h"

namespace kovalin::app {

NavigationOutcome navigation_rule(const Url& target, std::string_view service_host) {
  if (const auto host = target.host()) {
    if (*host == service_host)
      return NavigationOutcome::allow;
    if (host->size() > service_host.size() && host->ends_with(service_host) &&
        (*host)[host->size() - service_host.size() - 1] == '.') {
      return NavigationOutcome::allow;
    }
  }
  if (target.scheme() == "http" || target.scheme() == "https") {
    return NavigationOutcome::open_externally;
  }
  return NavigationOutcome::cancel;
}

Result<void> create_main_window(shell::Application& app, std::string_view service_url) {
  auto url = Url::parse(service_url);
  if (!url || !url->host()) {
    fatal_stop("the service address is not an absolute URL with a host: " +
               std::string(service_url));
  }

  shell::WindowRequest request("main", *url);
  request.title = "Kovalin";
  request.inner_size = {1100, 780};
  request.min_width = 380;
  request.min_height = 560;
  // The rule keeps its own copy of the service host, apart from the service address.
  request.navigation_handler = [service_host = std::string(*url->host())](const Url& target) {
    switch (navigation_rule(target, service_host)) {
      case NavigationOutcome::allow:
        return true;
      case NavigationOutcome::open_externally:
        // A browser that fails to start is not the page's concern: the error is dropped.
        (void)desktop::open_url(target.href());
        return false;
      case NavigationOutcome::cancel:
        return false;
    }
    return false;
  };
  return app.build_window(std::move(request));
}

}  // namespace kovalin::app
