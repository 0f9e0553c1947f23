#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/access_table.h"
#include "context/assets.h"
#include "context/icons.h"
#include "context/semver.h"
#include "shell/result.h"

namespace kovalin::context {

// A window the configuration asks the shell to create at start. The program declares none.
struct WindowConfig {
  std::string label;
};

// The shell's settings record. The program sets the first five; the rest keep the shell's
// defaults.
struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;

  std::vector<WindowConfig> windows;      // none: the setup hook creates the only window
  std::optional<std::string> csp;         // none: no policy added to served documents
  bool freeze_prototype = false;          // the prototype-freezing script is left out
  std::vector<std::string> capabilities;  // none: the access table grants nothing
  std::optional<std::map<std::string, std::string>> headers;  // no custom response headers
  bool with_global_bridge_api = false;            // no plugin's global API script compiled in
  std::map<std::string, nlohmann::json> plugins;  // every plugin on its built-in defaults
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// How pages talk to the shell: directly, with no isolation frame in between.
enum class RequestPattern { brownfield };

// Everything the shell receives at start, compiled in.
struct AppContext {
  Config config;
  PackageInfo package;
  EmbeddedAssets assets;
  Icon default_window_icon;
  AccessTable access_table;
  RequestPattern pattern = RequestPattern::brownfield;
  std::vector<std::string> global_scripts;
};

// Builds the application context from the compiled-in data and the application identifier.
// Fails only when the compiled-in version text does not parse.
Result<AppContext> build_app_context(std::string_view identifier);

}  // namespace kovalin::context
