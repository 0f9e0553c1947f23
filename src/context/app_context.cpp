/*
 * Assembles the application context from compiled-in constants: the settings record, the package
 * details with the parsed version, the embedded assets, the default window icon and the access
 * table.
 */
#include "context/app_context.h"

namespace kovalin::context {

namespace {
constexpr std::string_view kProductName = "Kovalin";
constexpr std::string_view kVersion = "0.1.0";
}  // namespace

Result<AppContext> build_app_context(std::string_view identifier) {
  Config config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = identifier;
  config.frontend_dist = "placeholder";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};

  // The version is parsed from the same constant written into the settings, so the two cannot
  // disagree. A malformed constant fails the whole build with the parser's error.
  auto version = parse_semver(kVersion);
  if (!version)
    return version.error();

  PackageInfo package{std::string(kProductName), std::move(version).value(), "", "Kovalin masaüstü",
                      "kovalin"};

  // The global scripts, the last member, start empty.
  return AppContext{std::move(config),
                    std::move(package),
                    program_assets(),
                    default_window_icon(),
                    build_access_table(),
                    RequestPattern::brownfield,
                    {}};
}

}  // namespace kovalin::context
