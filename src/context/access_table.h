#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kovalin::context {

// Where a grant applies: documents of the application itself, or remote documents whose
// address matches a URL pattern.
struct ExecutionContext {
  enum class Kind { local, remote };
  Kind kind = Kind::local;
  std::string url_pattern;  // remote only
};

// One grant of a command to callers matching an execution context and label patterns.
struct CommandGrant {
  ExecutionContext context;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web view labels
  std::optional<std::uint64_t> scope_id;
};

// Values a command may or may not act on.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// What is allowed and denied, resolved from the capabilities. Empty in this program.
struct ResolvedTable {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed_commands;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied_commands;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
};

// A named permission of a plugin: the commands it allows or denies and its scope values.
struct Permission {
  std::string identifier;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<Scope> scope;
};

struct PluginPermissions {
  std::vector<std::string> default_set;
  std::vector<Permission> permissions;
};

// The catalogue key under which the application's own commands would have their permissions.
inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// Which commands page code may call, from where, with which scopes.
struct AccessTable {
  ResolvedTable resolved;
  std::map<std::string, PluginPermissions, std::less<>> catalogue;

  // Grants for a command name in the allowed or denied map; nothing when it has none.
  const std::vector<CommandGrant>* allowed(std::string_view command) const;
  const std::vector<CommandGrant>* denied(std::string_view command) const;
  // Whether the catalogue describes commands of the application itself.
  bool has_app_manifest() const { return catalogue.contains(kAppManifestKey); }
};

// The program's table: a catalogue of the shell's core plugins and the link opener, and four
// empty maps, so that no page may call any plugin command.
AccessTable build_access_table();

}  // namespace kovalin::context
