/*
 * Builds the program's access table: the catalogue gives each core plugin and the link opener an
 * allow and a deny permission per command, plus a default set, and the resolved grant and scope
 * maps are left empty. Lookups of allowed and denied grants share one helper over the transparent
 * maps, so a string_view finds a std::string key without building a string.
 */
#include "context/access_table.h"

#include <initializer_list>

namespace kovalin::context {

namespace {

// Returns a pointer into the map's own vector. It stays valid only while that entry is unchanged.
// A missing command gives null, not an empty vector.
const std::vector<CommandGrant>* find(
    const std::map<std::string, std::vector<CommandGrant>, std::less<>>& map,
    std::string_view command) {
  const auto it = map.find(command);
  return it == map.end() ? nullptr : &it->second;
}

// A plugin's catalogue entry: an "allow-" and a "deny-" permission for each of its commands,
// and a default set naming the given permissions.
PluginPermissions plugin_permissions(std::initializer_list<std::string_view> commands,
                                     std::initializer_list<std::string_view> defaults) {
  PluginPermissions entry;
  for (std::string_view command : commands) {
    std::string name(command);
    // Permission names use hyphens where command names use underscores. "emit_to" gives
    // "allow-emit-to" and "deny-emit-to", while the command lists keep "emit_to".
    for (char& c : name) {
      if (c == '_')
        c = '-';
    }
    // The allow permission lists the command only in its allow list, and the deny permission only
    // in its deny list. Neither carries a scope.
    entry.permissions.push_back(Permission{"allow-" + name, {std::string(command)}, {}, {}});
    entry.permissions.push_back(Permission{"deny-" + name, {}, {std::string(command)}, {}});
  }
  // Default names are copied as given, without the underscore conversion, so they must already be
  // in hyphen form to match a permission of the entry.
  for (std::string_view permission : defaults)
    entry.default_set.emplace_back(permission);
  return entry;
}

}  // namespace

// Both lookups read the resolved maps, which build_access_table never fills, so for its table each
// returns null for every command.
const std::vector<CommandGrant>* AccessTable::allowed(std::string_view command) const {
  return find(resolved.allowed_commands, command);
}

const std::vector<CommandGrant>* AccessTable::denied(std::string_view command) const {
  return find(resolved.denied_commands, command);
}

AccessTable build_access_table() {
  AccessTable table;
  auto& catalogue = table.catalogue;
  // "core" has no commands of its own. Its default set names the other core entries' default sets
  // by their full keys.
  catalogue.emplace(
      "core",
      plugin_permissions({}, {"core:app:default", "core:event:default", "core:image:default",
                              "core:menu:default", "core:path:default", "core:resources:default",
                              "core:webview:default", "core:window:default"}));
  catalogue.emplace("core:app", plugin_permissions({"version", "name", "identifier"},
                                                   {"allow-version", "allow-name"}));
  catalogue.emplace("core:event", plugin_permissions({"listen", "unlisten", "emit", "emit_to"},
                                                     {"allow-listen", "allow-unlisten",
                                                      "allow-emit", "allow-emit-to"}));
  // core:image, core:menu and core:webview have empty default sets, so none of their permissions
  // is among the defaults.
  catalogue.emplace("core:image", plugin_permissions({"new", "size", "rgba"}, {}));
  catalogue.emplace("core:menu", plugin_permissions({"new", "popup"}, {}));
  catalogue.emplace("core:path", plugin_permissions({"resolve_directory", "join", "basename"},
                                                    {"allow-join", "allow-basename"}));
  catalogue.emplace("core:resources", plugin_permissions({"close"}, {"allow-close"}));
  catalogue.emplace("core:webview", plugin_permissions({"create_webview", "print"}, {}));
  // Of the six window commands, only the maximize toggle is in the default set.
  catalogue.emplace("core:window",
                    plugin_permissions({"start_dragging", "internal_toggle_maximize", "close",
                                        "set_title", "minimize", "maximize"},
                                       {"allow-internal-toggle-maximize"}));
  // The opener's defaults cover open_url and reveal_item_in_dir but not open_path.
  catalogue.emplace("opener", plugin_permissions({"open_url", "open_path", "reveal_item_in_dir"},
                                                 {"allow-open-url", "allow-reveal-item-in-dir"}));
  return table;
}

}  // namespace kovalin::context
