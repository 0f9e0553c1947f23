/*
 * Turns the web engine's navigation events into allow or cancel verdicts. Unparsable addresses are
 * cancelled, requests for web and in-place schemes pass, and the remaining decisions go through
 * ask, which consults the handler.
 */
#include "desktop/navigation_guard.h"

namespace kovalin::desktop {

namespace {

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

bool loads_in_place(std::string_view scheme) {
  return scheme == "about" || scheme == "data" || scheme == "blob";
}

}  // namespace

NavigationVerdict NavigationGuard::ask(std::string_view uri) const {
  const auto url = Url::parse(uri);
  if (!url)
    return NavigationVerdict::cancel;
  // With no handler, every parseable address is allowed.
  if (!handler_)
    return NavigationVerdict::allow;
  return handler_(*url) ? NavigationVerdict::allow : NavigationVerdict::cancel;
}

NavigationVerdict NavigationGuard::before_request(std::string_view uri) const {
  const auto url = Url::parse(uri);
  if (!url)
    return NavigationVerdict::cancel;
  // Web requests are let through here so that they can be judged at their response, once the
  // engine knows whether they are top-level.
  if (is_web_scheme(url->scheme()) || loads_in_place(url->scheme())) {
    return NavigationVerdict::allow;
  }
  return ask(uri);
}

NavigationVerdict NavigationGuard::on_response(std::string_view uri, bool top_level) const {
  if (!top_level)
    return NavigationVerdict::allow;
  return ask(uri);
}

bool NavigationGuard::on_top_level_failure(std::string_view uri, LoadFailure failure) const {
  // An interrupted load is not judged again, and its failure page may show. Any other failure goes
  // to the handler.
  if (failure == LoadFailure::interrupted)
    return true;
  return ask(uri) == NavigationVerdict::allow;
}

}  // namespace kovalin::desktop
