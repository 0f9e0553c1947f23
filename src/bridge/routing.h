#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/invoke.h"
#include "context/access_table.h"
#include "shell/plugin.h"
#include "shell/url.h"

namespace kovalin::bridge {

// The web view a request came from, as routing needs to know it.
struct WebViewInfo {
  std::string window_label;
  std::string webview_label;
  // Names of the custom protocols registered for this web view ("ipc", "asset", ...).
  std::vector<std::string> custom_protocols;
};

// How the web engine addresses a custom protocol named N.
enum class ProtocolAddressForm {
  // "http://N.localhost" (or "https://N.localhost"): the Windows engine serves custom protocols
  // under reserved host names.
  http_host,
  // "N://localhost": WebKit registers N as a scheme of its own and cannot serve http hosts.
  scheme_host,
};

// What decides whether a document belongs to the application itself.
struct LocalAddresses {
  ProtocolAddressForm form = ProtocolAddressForm::http_host;
  // The application asset protocol's name.
  std::string asset_protocol = "asset";
  // The configured front-end address when the settings give one as a URL; none in this program.
  std::optional<Url> frontend_url;
};

// Whether a calling document's address is one of the application's own (local) or not (remote).
//
// With http_host addresses:
//   1. Let A be "https://" + asset protocol + ".localhost/" when the address's scheme is
//      "https", else the same with "http://".
//   2. Local when the address has A's scheme and host.
//   3. Local when it has the scheme, host and port of the front-end address, or of A when there
//      is none.
//   4. Local when its host is a registered custom protocol's name followed by ".localhost" and
//      its scheme is A's (that is, http or https).
//   5. Otherwise remote.
// With scheme_host addresses the same four steps apply to that form: A is
// asset protocol + "://localhost/", so step 2 asks for A's scheme and the host "localhost", step
// 3 is unchanged, and step 4 asks for the host "localhost" and a scheme that is the name of a
// registered custom protocol. An http(s) address under ".localhost" is then an ordinary remote
// address: on such a desktop those names resolve to the loopback, where any local server could
// answer, so they must not count as the application's own.
bool is_local_origin(const Url& origin, const LocalAddresses& addresses,
                     const std::vector<std::string>& custom_protocols);

// A command name split into its parts. Plugin commands are "plugin:" + plugin + "|" + command;
// the rest after a second "|" is ignored. Anything else is an application command.
struct CommandName {
  bool is_plugin = false;
  std::string_view plugin;   // plugin commands only
  std::string_view command;  // the part after "|" (empty when there is none); else the whole name
};
CommandName split_command_name(std::string_view full_name);

// Who is calling: the origin's class and the labels of the web view and its window.
struct Caller {
  bool local = false;
  const Url* origin = nullptr;  // the calling document's address
  std::string_view window_label;
  std::string_view webview_label;
};

// Whether a grant's execution context admits the caller: a local context admits local callers,
// a remote one remote callers whose address its URL pattern accepts.
bool context_matches(const context::ExecutionContext& grant_context, const Caller& caller);

// The access check for a command that is not exempt. Refused (nothing) when a denied grant's
// context matches the caller, or when no allowed grant matches; otherwise the matching allowed
// grants. An allowed grant matches when its context matches and one of its web view patterns
// matches the web view's label or one of its window patterns the window's label.
std::optional<std::vector<context::CommandGrant>> check_access(const context::AccessTable& table,
                                                               std::string_view full_name,
                                                               const Caller& caller);

// The failure texts of routing.
std::string refusal_text(std::string_view full_name);    // "Command X not allowed by ACL"
std::string not_found_text(std::string_view full_name);  // "Command X not found"

// Decides what happens to each well-formed request: the invoke-key check, the origin's class,
// the access check and the hand-over to a plugin's command handler. Everything it holds is
// fixed at construction; `route` may be called from several threads at once.
class Router {
 public:
  // `table` must outlive the router. `diagnostic` receives single lines for the error output
  // and is never called by two threads at once.
  Router(std::string invoke_key, const context::AccessTable& table,
         std::vector<shell::Plugin> plugins, std::function<void(std::string_view)> diagnostic,
         LocalAddresses addresses);

  // Answers through `respond` at most once: now, later from whatever thread the command answers
  // on, or never (a wrong invoke key).
  void route(RequestRecord request, const WebViewInfo& web_view, Responder respond) const;

 private:
  bool key_matches(std::string_view received) const;

  std::string invoke_key_;
  const context::AccessTable& table_;
  std::vector<shell::Plugin> plugins_;
  std::function<void(std::string_view)> diagnostic_;
  LocalAddresses addresses_;
  mutable std::mutex diagnostic_lock_;
};

// The one line written when a request with a wrong invoke key is dropped.
inline constexpr std::string_view kWrongKeyDiagnostic =
    "Kovalin: dropped a bridge request whose invoke key does not match this run's key";

}  // namespace kovalin::bridge
