#include "bridge/routing.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "bridge/names.h"
#include "bridge/patterns.h"

namespace kovalin::bridge {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";

// Whether `url` can be written relative to `base`: the base has a hierarchical path, and both
// have the same scheme, host and port.
bool can_be_made_relative(const Url& base, const Url& url) {
  if (base.path().empty() || base.path().front() != '/')
    return false;
  return base.scheme() == url.scheme() && base.host() == url.host() && base.port() == url.port();
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Makes sure a request is answered at most once, whatever a command handler does with the
// responder it is given.
Responder answer_once(Responder respond) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [answered, respond = std::move(respond)](Answer answer) {
    if (!answered->exchange(true) && respond)
      respond(std::move(answer));
  };
}

}  // namespace

bool is_local_origin(const Url& origin, const LocalAddresses& addresses,
                     const std::vector<std::string>& custom_protocols) {
  const auto host = origin.host();
  std::string app_scheme;
  std::string app_host;
  if (addresses.form == ProtocolAddressForm::http_host) {
    app_scheme = origin.scheme() == "https" ? "https" : "http";
    app_host = addresses.asset_protocol + std::string(kLocalhostSuffix);
  } else {
    app_scheme = addresses.asset_protocol;
    app_host = std::string(kLocalhost);
  }

  // Step 2: the asset protocol's own address.
  if (origin.scheme() == app_scheme && host == app_host)
    return true;

  // Step 3: the application's address.
  const std::optional<Url> asset_address = Url::parse(app_scheme + "://" + app_host + "/");
  const std::optional<Url>& app_address =
      addresses.frontend_url ? addresses.frontend_url : asset_address;
  if (app_address && can_be_made_relative(*app_address, origin))
    return true;

  // Step 4: another custom protocol of this web view.
  if (!host)
    return false;
  if (addresses.form == ProtocolAddressForm::http_host) {
    if (origin.scheme() != app_scheme || !host->ends_with(kLocalhostSuffix))
      return false;
    return contains(custom_protocols, host->substr(0, host->size() - kLocalhostSuffix.size()));
  }
  return *host == kLocalhost && contains(custom_protocols, origin.scheme());
}

CommandName split_command_name(std::string_view full_name) {
  if (!full_name.starts_with(kPluginPrefix))
    return CommandName{false, {}, full_name};
  const std::string_view rest = full_name.substr(kPluginPrefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos)
    return CommandName{true, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return CommandName{true, rest.substr(0, bar), command};
}

bool context_matches(const context::ExecutionContext& grant_context, const Caller& caller) {
  if (grant_context.kind == context::ExecutionContext::Kind::local)
    return caller.local;
  return !caller.local && caller.origin != nullptr &&
         url_pattern_match(grant_context.url_pattern, *caller.origin);
}

std::optional<std::vector<context::CommandGrant>> check_access(const context::AccessTable& table,
                                                               std::string_view full_name,
                                                               const Caller& caller) {
  if (const auto* denied = table.denied(full_name)) {
    for (const auto& grant : *denied) {
      if (context_matches(grant.context, caller))
        return std::nullopt;
    }
  }
  const auto* allowed = table.allowed(full_name);
  if (allowed == nullptr)
    return std::nullopt;
  std::vector<context::CommandGrant> matching;
  for (const auto& grant : *allowed) {
    if (!context_matches(grant.context, caller))
      continue;
    const bool webview = std::any_of(
        grant.webviews.begin(), grant.webviews.end(),
        [&](const std::string& pattern) { return glob_match(pattern, caller.webview_label); });
    const bool window = std::any_of(
        grant.windows.begin(), grant.windows.end(),
        [&](const std::string& pattern) { return glob_match(pattern, caller.window_label); });
    if (webview || window)
      matching.push_back(grant);
  }
  if (matching.empty())
    return std::nullopt;
  return matching;
}

std::string refusal_text(std::string_view full_name) {
  return "Command " + std::string(full_name) + " not allowed by ACL";
}

std::string not_found_text(std::string_view full_name) {
  return "Command " + std::string(full_name) + " not found";
}

Router::Router(std::string invoke_key, const context::AccessTable& table,
               std::vector<shell::Plugin> plugins, std::function<void(std::string_view)> diagnostic,
               LocalAddresses addresses)
    : invoke_key_(std::move(invoke_key)),
      table_(table),
      plugins_(std::move(plugins)),
      diagnostic_(std::move(diagnostic)),
      addresses_(std::move(addresses)) {}

bool Router::key_matches(std::string_view received) const {
  // Every byte of the run's key is looked at whatever the received key holds, so that the time
  // taken tells a page nothing about how much of a guess was right.
  unsigned difference = received.size() == invoke_key_.size() ? 0u : 1u;
  for (std::size_t i = 0; i < invoke_key_.size(); ++i) {
    const auto got = i < received.size() ? static_cast<unsigned char>(received[i]) : 0u;
    difference |= static_cast<unsigned char>(invoke_key_[i]) ^ got;
  }
  return difference == 0;
}

void Router::route(RequestRecord request, const WebViewInfo& web_view, Responder respond) const {
  // 1. A request that does not carry this run's key is dropped without an answer.
  if (!key_matches(request.invoke_key)) {
    if (diagnostic_) {
      // The line names where the request came from (scheme, host and port only, since the rest
      // of an address may hold what the page would not want written down).
      std::string line(kWrongKeyDiagnostic);
      line += " (sent from ";
      line += request.origin.scheme();
      if (const auto host = request.origin.host()) {
        line += "://";
        line += *host;
        if (const auto port = request.origin.port())
          line += ":" + std::to_string(*port);
      } else {
        line += ':';
      }
      line += ')';
      const std::lock_guard lock(diagnostic_lock_);
      diagnostic_(line);
    }
    return;
  }
  respond = answer_once(std::move(respond));

  // 2. The origin's class.
  const Caller caller{is_local_origin(request.origin, addresses_, web_view.custom_protocols),
                      &request.origin, web_view.window_label, web_view.webview_label};
  const std::string full_name = request.command;
  const CommandName name = split_command_name(full_name);

  // 3. The access check, skipped only for application commands of the application's own
  // documents while the catalogue describes no application commands.
  std::vector<context::CommandGrant> grants;
  const bool skip_check = caller.local && !table_.has_app_manifest() && !name.is_plugin;
  if (!skip_check && full_name != names::kChannelFetchCommand) {
    auto granted = check_access(table_, full_name, caller);
    if (!granted) {
      respond(Answer::failure(refusal_text(full_name)));
      return;
    }
    grants = std::move(*granted);
  }

  // 4. A plugin command goes to the plugin of that name.
  if (name.is_plugin) {
    // Registration replaces a plugin of the same name, so there is at most one; the latest wins
    // should the list ever hold two.
    const auto plugin = std::find_if(plugins_.rbegin(), plugins_.rend(),
                                     [&](const shell::Plugin& p) { return p.name == name.plugin; });
    if (plugin != plugins_.rend() && plugin->commands) {
      Invoke invoke{std::string(name.command), std::move(request), std::move(grants), respond};
      if (plugin->commands(invoke))
        return;
    }
    respond(Answer::failure(not_found_text(full_name)));
    return;
  }

  // 5. An application command: this program defines none.
  respond(Answer::failure(not_found_text(full_name)));
}

}  // namespace kovalin::bridge
