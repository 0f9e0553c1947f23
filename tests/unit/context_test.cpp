// The compiled-in application context: identity, settings, the placeholder page and the access
// table.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "context/app_context.h"

namespace kovalin::context {
namespace {

// Appends the relative path to KOVALIN_SOURCE_DIR, which the build must define, and reads the
// whole file in binary so line endings stay exactly as stored. A file that cannot be opened yields
// an empty string, which then fails the comparisons that use it.
std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(KOVALIN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every test builds its own context with the same identifier, so the identifier check below sees
// exactly the argument passed here. A failed build is recorded as a test failure.
AppContext context() {
  auto built = build_app_context("app.kovalin.test");
  EXPECT_TRUE(built.ok());
  return std::move(built).value();
}

TEST(AppContext, CarriesTheProgramsIdentityAndSettings) {
  const AppContext ctx = context();
  EXPECT_EQ(ctx.config.product_name, "Kovalin");
  EXPECT_EQ(ctx.config.version, "0.1.0");
  EXPECT_EQ(ctx.config.identifier, "app.kovalin.test");
  EXPECT_EQ(ctx.config.frontend_dist, "placeholder");
  EXPECT_EQ(
      ctx.config.bundle_icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_TRUE(ctx.config.windows.empty());
  EXPECT_FALSE(ctx.config.csp.has_value());
  EXPECT_FALSE(ctx.config.freeze_prototype);
  EXPECT_TRUE(ctx.config.capabilities.empty());
  EXPECT_FALSE(ctx.config.headers.has_value());
  EXPECT_FALSE(ctx.config.with_global_bridge_api);
  EXPECT_TRUE(ctx.config.plugins.empty());

  EXPECT_EQ(ctx.package.name, "Kovalin");
  // Major 0, minor 1, patch 0 with both trailing members empty, the same version the config
  // carries as the text "0.1.0".
  EXPECT_EQ(ctx.package.version, (SemVer{0, 1, 0, {}, {}}));
  EXPECT_EQ(ctx.package.authors, "");
  EXPECT_EQ(ctx.package.description, "Kovalin masaüstü");
  EXPECT_EQ(ctx.package.package_name, "kovalin");
  EXPECT_EQ(ctx.pattern, RequestPattern::brownfield);
  EXPECT_TRUE(ctx.global_scripts.empty());
}

TEST(EmbeddedAssets, HoldOnlyThePlaceholderPageAsTheFileOnDisk) {
  const AppContext ctx = context();
  // Exactly one embedded entry: the placeholder page, stored under its rooted path "/index.html".
  ASSERT_EQ(ctx.assets.entries().size(), 1u);
  const auto stored = ctx.assets.find("/index.html");
  ASSERT_TRUE(stored.has_value());
  const std::string page = read_source_file("resources/placeholder/index.html");
  // Stored bytes strictly shorter than the file on disk show that the page is kept compressed.
  // read must then expand them back to the exact file.
  EXPECT_LT(stored->size(), page.size());  // stored compressed

  const auto decoded = ctx.assets.read("/index.html");
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.value(), page);
  EXPECT_EQ(page,
            "<!doctype html>\n<html lang=\"ku\">\n\t<head>\n\t\t<meta charset=\"utf-8\">\n"
            "\t\t<title>Kovalin</title>\n\t</head>\n\t<body></body>\n</html>\n");

  // Lookups match the name exactly: there is no added leading slash, no case folding, no near-miss
  // extension and no directory index. Each of these names therefore misses in both find and read.
  for (std::string_view other : {"index.html", "/index.htm", "/INDEX.HTML", "/", ""}) {
    EXPECT_FALSE(ctx.assets.find(other).has_value()) << other;
    EXPECT_FALSE(ctx.assets.read(other).ok()) << other;
  }
}

TEST(EmbeddedAssets, BrotliDecoderRefusesDamagedStreams) {
  const auto stored = *context().assets.find("/index.html");
  const std::vector<std::uint8_t> whole(stored.begin(), stored.end());

  // Dropping the last byte, appending a zero byte, and four 0xff bytes cover three cases: a stream
  // that ends early, data after the stream's end, and input that is invalid from its first byte.
  // brotli_decode must report failure for each rather than hand back partial output.
  std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 1);
  std::vector<std::uint8_t> trailing = whole;
  trailing.push_back(0);
  const std::vector<std::uint8_t> garbage{0xff, 0xff, 0xff, 0xff};
  for (const std::vector<std::uint8_t>& bytes : {truncated, trailing, garbage}) {
    EXPECT_FALSE(brotli_decode(bytes).ok());
  }
}

TEST(AccessTable, GrantsNothingAndCataloguesOnlyTheShellAndTheLinkOpener) {
  // The built table's resolved maps are all empty, so even real plugin command names are neither
  // allowed nor denied.
  const AccessTable table = context().access_table;
  EXPECT_TRUE(table.resolved.allowed_commands.empty());
  EXPECT_TRUE(table.resolved.denied_commands.empty());
  EXPECT_TRUE(table.resolved.command_scopes.empty());
  EXPECT_TRUE(table.resolved.global_scopes.empty());
  EXPECT_FALSE(table.has_app_manifest());
  // "plugin:" and "anything" check that lookups neither match on a prefix nor fall back to a
  // default entry.
  for (std::string_view command : {"plugin:opener|open_url", "plugin:window|start_dragging",
                                   "plugin:event|listen", "plugin:", "anything"}) {
    EXPECT_EQ(table.allowed(command), nullptr) << command;
    EXPECT_EQ(table.denied(command), nullptr) << command;
  }
  ASSERT_TRUE(table.catalogue.contains("core"));
  ASSERT_TRUE(table.catalogue.contains("opener"));
  // Catalogue keys are limited to "core", names starting with "core:" and "opener"; any other key
  // fails here.
  for (const auto& [key, permissions] : table.catalogue) {
    EXPECT_TRUE(key == "core" || key.starts_with("core:") || key == "opener") << key;
  }
  const auto& opener = table.catalogue.at("opener").permissions;
  // Reports whether the opener's permission list holds an entry whose identifier equals id
  // exactly.
  const auto has = [&](std::string_view id) {
    return std::any_of(opener.begin(), opener.end(),
                       [&](const Permission& p) { return p.identifier == id; });
  };
  EXPECT_TRUE(has("allow-open-url"));
  EXPECT_TRUE(has("allow-reveal-item-in-dir"));
}

TEST(AccessTable, LooksUpGrantsByExactCommandName) {
  // A default-constructed table filled by hand tests the lookups apart from the built context.
  AccessTable table;
  // The grant's last member, 3, is read back below as scope_id. The local context has an empty URL
  // pattern, and the window list names only "main".
  table.resolved.allowed_commands["plugin:opener|open_url"] = {
      CommandGrant{{ExecutionContext::Kind::local, ""}, {"main"}, {}, 3}};
  table.resolved.denied_commands["plugin:event|emit"] = {
      CommandGrant{{ExecutionContext::Kind::remote, "https://*.kovalin.app/*"}, {"*"}, {}, {}}};
  ASSERT_NE(table.allowed("plugin:opener|open_url"), nullptr);
  EXPECT_EQ(table.allowed("plugin:opener|open_url")->front().scope_id, 3u);
  // A trailing space makes a different key, so the lookup misses.
  EXPECT_EQ(table.allowed("plugin:opener|open_url "), nullptr);
  // allowed and denied consult separate maps: a command listed only among the denied ones is not
  // found by allowed.
  EXPECT_EQ(table.allowed("plugin:event|emit"), nullptr);
  ASSERT_NE(table.denied("plugin:event|emit"), nullptr);
  EXPECT_EQ(table.denied("plugin:event|emit")->front().context.url_pattern,
            "https://*.kovalin.app/*");
  // Any entry under kAppManifestKey, even an empty one, makes has_app_manifest true.
  table.catalogue[std::string(kAppManifestKey)] = {};
  EXPECT_TRUE(table.has_app_manifest());
}

}  // namespace
}  // namespace kovalin::context
