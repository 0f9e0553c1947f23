/*
 * Tests the bridge's routing: classing an origin as local, splitting command names, checking
 * grants in an access table, and the Router, which takes each request through the key check, the
 * access check and plugin dispatch. Helpers build parsed URLs and grants. RouterHarness wraps a
 * Router and keeps every answer and diagnostic line so a test can check what came back. Router
 * tests use either build_access_table with the program's plugins or a hand-built table with a test
 * plugin. Each test sends one request, then reads exactly one answer through failure().
 */
#include "bridge/routing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/channel_data.h"
#include "bridge/names.h"
#include "bridge/shell_plugins.h"
#include "context/access_table.h"
#include "desktop/link_opener_commands.h"

namespace kovalin::bridge {
namespace {

// The invoke key the harness gives the Router; send passes it by default, so only requests given
// another key are rejected.
constexpr std::string_view kKey = "0123456789abcdefghij";

// A parse failure is recorded as a non-fatal test failure naming the text, and an empty Url is
// returned so the test can continue.
Url url(std::string_view text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : Url{};
}

// One origin and whether is_local_origin must class it as local.
struct LocalCase {
  std::string_view origin;
  bool local;
};

// Every origin is checked with the same address settings and the same list of protocols registered
// for the web view.
void expect_classes(const LocalAddresses& addresses, const std::vector<std::string>& protocols,
                    const std::vector<LocalCase>& cases) {
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(std::string(c.origin));
    EXPECT_EQ(is_local_origin(url(c.origin), addresses, protocols), c.local);
  }
}

// In this form a protocol's address is http or https on the host made of its name followed by
// .localhost, with any path, query or port. Bare localhost, extra labels, look-alike prefixes,
// other schemes and the scheme-host spelling are not local.
TEST(LocalOriginTest, WindowsAddressForm) {
  const LocalAddresses addresses{ProtocolAddressForm::http_host, "asset", std::nullopt};
  expect_classes(addresses, {"ipc", "asset"},
                 {
                     {"http://asset.localhost", true},
                     {"https://asset.localhost/", true},
                     {"http://asset.localhost/some/file.png?x", true},
                     {"http://asset.localhost:8080/", true},
                     {"http://ipc.localhost/", true},
                     {"https://ipc.localhost/", true},
                     {"http://other.localhost/", false},
                     {"http://a.ipc.localhost/", false},
                     {"http://xipc.localhost/", false},
                     {"http://localhost/", false},
                     {"http://localhost:5173/", false},
                     {"https://kovalin.app/", false},
                     {"https://asset.localhost.kovalin.app/", false},
                     {"ipc://localhost/", false},
                     {"asset://localhost/", false},
                     {"ws://ipc.localhost/", false},
                     {"about:blank", false},
                     {"data:text/html,hi", false},
                 });
  // A custom protocol counts only when it is registered for this web view.
  expect_classes(addresses, {"asset"}, {{"http://ipc.localhost/", false}});
  // The asset protocol's own address is the application's, registered or not.
  expect_classes(addresses, {}, {{"http://asset.localhost/", true}});
}

// In this form only the protocol name used as the scheme with host localhost is local; the http
// spellings that count in the other form do not.
TEST(LocalOriginTest, LinuxAddressForm) {
  const LocalAddresses addresses{ProtocolAddressForm::scheme_host, "asset", std::nullopt};
  expect_classes(addresses, {"ipc", "asset"},
                 {
                     {"asset://localhost/", true},
                     {"asset://localhost/some/file.png", true},
                     {"ipc://localhost/", true},
                     {"ipc://other/", false},
                     {"asset://other/", false},
                     {"other://localhost/", false},
                     {"http://asset.localhost/", false},
                     {"https://asset.localhost/", false},
                     {"http://ipc.localhost/", false},
                     {"http://localhost/", false},
                     {"https://kovalin.app/", false},
                 });
  // ipc is left out of the registered list here, so its address stops being local.
  expect_classes(addresses, {"asset"}, {{"ipc://localhost/", false}});
}

// In both forms, the configured front-end URL makes its scheme, host and port local whatever the
// path. A different port, a different scheme or a numeric address in place of localhost is not
// local.
TEST(LocalOriginTest, ConfiguredFrontEndAddressIsLocal) {
  for (const auto form : {ProtocolAddressForm::http_host, ProtocolAddressForm::scheme_host}) {
    const LocalAddresses addresses{form, "asset", url("http://localhost:5173/app/")};
    expect_classes(addresses, {"ipc"},
                   {
                       {"http://localhost:5173/", true},
                       {"http://localhost:5173/other", true},
                       {"http://localhost:5174/", false},
                       {"https://localhost:5173/", false},
                       {"http://127.0.0.1:5173/", false},
                   });
  }
}

// The prefix plugin: must match exactly in case. The plugin name runs up to the first |, and the
// command runs from there to the next |, so plugin:a|b|c gives a and b. With no | the whole rest
// is the plugin name. A non-plugin name keeps the full text as its command and an empty plugin.
TEST(CommandNameTest, SplitsPluginCommands) {
  struct Case {
    std::string_view full;
    bool is_plugin;
    std::string_view plugin;
    std::string_view command;
  };
  const std::vector<Case> cases = {
      {"plugin:opener|open_url", true, "opener", "open_url"},
      {"plugin:", true, "", ""},
      {"plugin:opener", true, "opener", ""},
      {"plugin:opener|", true, "opener", ""},
      {"plugin:|x", true, "", "x"},
      {"plugin:a|b|c", true, "a", "b"},
      {"plugin:a||c", true, "a", ""},
      {"Plugin:a|b", false, "", "Plugin:a|b"},
      {"plugin", false, "", "plugin"},
      {"greet", false, "", "greet"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.full));
    const CommandName name = split_command_name(c.full);
    EXPECT_EQ(name.is_plugin, c.is_plugin);
    EXPECT_EQ(name.plugin, c.plugin);
    EXPECT_EQ(name.command, c.command);
  }
}

// A grant for local callers; its pattern is empty and it carries no scope id.
context::CommandGrant local_grant(std::vector<std::string> windows,
                                  std::vector<std::string> webviews = {}) {
  return context::CommandGrant{{context::ExecutionContext::Kind::local, ""},
                               std::move(windows),
                               std::move(webviews),
                               std::nullopt};
}

// A grant for remote callers whose pattern is matched against the caller's origin; the optional
// scope lets a test tell which grants were returned.
context::CommandGrant remote_grant(std::string pattern, std::vector<std::string> windows,
                                   std::vector<std::string> webviews = {},
                                   std::optional<std::uint64_t> scope = std::nullopt) {
  return context::CommandGrant{{context::ExecutionContext::Kind::remote, std::move(pattern)},
                               std::move(windows),
                               std::move(webviews),
                               scope};
}

// One access-check row: the grants allowed and denied for one command, the caller's locality,
// origin and labels, and the expected result.
struct AccessCase {
  std::string_view name;
  std::vector<context::CommandGrant> allowed;
  std::vector<context::CommandGrant> denied;
  bool local;
  std::string_view origin;
  std::string_view window;
  std::string_view webview;
  std::optional<std::size_t> granted;  // how many grants match; nothing: refused
};

// A grant must have the caller's locality and, when remote, match the origin. The caller's window
// or web view label must then match one of the grant's patterns; empty pattern lists match
// nothing. Denials need the same locality and origin but ignore labels. In the row with five
// grants, scopes 1 and 4 pass: 2 names another window, 3 needs a subdomain, and the local grant
// has the wrong context.
TEST(AccessCheckTest, MatchesGrantsByContextAndLabels) {
  const std::string service = "https://kovalin.app";
  const std::vector<AccessCase> cases = {
      {"no grant at all", {}, {}, false, "https://kovalin.app/", "main", "main", std::nullopt},
      {"remote grant for the service",
       {remote_grant(service, {"main"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       1},
      {"remote grant, other site",
       {remote_grant(service, {"main"})},
       {},
       false,
       "https://evil.example/",
       "main",
       "main",
       std::nullopt},
      {"remote grant, look-alike host",
       {remote_grant(service, {"main"})},
       {},
       false,
       "https://kovalin.app.evil.example/",
       "main",
       "main",
       std::nullopt},
      {"remote grant does not serve a local caller",
       {remote_grant("http://*", {"*"})},
       {},
       true,
       "http://asset.localhost/",
       "main",
       "main",
       std::nullopt},
      {"local grant does not serve a remote caller",
       {local_grant({"*"}, {"*"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"local grant serves a local caller",
       {local_grant({"main"})},
       {},
       true,
       "http://asset.localhost/",
       "main",
       "main",
       1},
      {"window pattern mismatch",
       {remote_grant(service, {"settings"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"window glob",
       {remote_grant(service, {"ma*"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "other",
       1},
      {"web view pattern alone is enough",
       {remote_grant(service, {}, {"view-?"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "view-1",
       1},
      {"web view pattern mismatch, window pattern match",
       {remote_grant(service, {"main"}, {"nope"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       1},
      {"neither label matches",
       {remote_grant(service, {"a"}, {"b"})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"no label patterns match nothing",
       {remote_grant(service, {}, {})},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"only the matching grants are handed on",
       {remote_grant(service, {"main"}, {}, 1), remote_grant(service, {"other"}, {}, 2),
        remote_grant("https://*.kovalin.app", {"main"}, {}, 3), local_grant({"main"}),
        remote_grant("https://kovalin.app/*", {"*"}, {}, 4)},
       {},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       2},
      {"denied wins over allowed",
       {remote_grant(service, {"main"})},
       {remote_grant(service, {"main"})},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"denied applies whatever its labels",
       {remote_grant(service, {"main"})},
       {remote_grant(service, {"elsewhere"})},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       std::nullopt},
      {"denied for another site does not apply",
       {remote_grant("https://*", {"main"})},
       {remote_grant("https://evil.example", {"*"})},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       1},
      {"denied for local callers does not apply to remote ones",
       {remote_grant(service, {"main"})},
       {local_grant({"*"})},
       false,
       "https://kovalin.app/",
       "main",
       "main",
       1},
      {"denied for local callers applies to local ones",
       {local_grant({"main"})},
       {local_grant({})},
       true,
       "http://asset.localhost/",
       "main",
       "main",
       std::nullopt},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // A fresh table per row; empty vectors are skipped so the map has no entry for the command.
    context::AccessTable table;
    const std::string command = "plugin:test|run";
    if (!c.allowed.empty())
      table.resolved.allowed_commands[command] = c.allowed;
    if (!c.denied.empty())
      table.resolved.denied_commands[command] = c.denied;
    const Url origin = url(c.origin);
    // Caller holds a pointer to origin, so origin is declared first and must outlive every check
    // that uses caller.
    const Caller caller{c.local, &origin, c.window, c.webview};
    const auto result = check_access(table, command, caller);
    // A refusal is nullopt; the number of returned grants is compared only when access is granted.
    ASSERT_EQ(result.has_value(), c.granted.has_value());
    if (result) {
      EXPECT_EQ(result->size(), *c.granted);
    }
    // Grants are kept per full name: another command gets none of them.
    EXPECT_FALSE(check_access(table, "plugin:test|other", caller).has_value());
  }
}

// Routes requests and keeps what comes back.
class RouterHarness {
 public:
  // The diagnostic sink captures this, so lines land in this harness's vector. The Router reads
  // the table the caller passed: the manifest test changes the table after construction and the
  // next request sees the change, so the table must outlive the harness.
  RouterHarness(const context::AccessTable& table, std::vector<shell::Plugin> plugins,
                ProtocolAddressForm form = ProtocolAddressForm::http_host)
      : router_(
            std::string(kKey), table, std::move(plugins),
            [this](std::string_view line) { diagnostics.emplace_back(line); },
            LocalAddresses{form, "asset", std::nullopt}) {}

  // Each record has callback id 1, error id 2 and an empty JSON object body. The web view
  // registers ipc and asset. Answers arrive through the responder, and a dropped request adds
  // none.
  void send(std::string command, std::string_view origin, std::string key = std::string(kKey),
            Headers headers = {}, std::string window = "main", std::string webview = "main") {
    RequestRecord record;
    record.command = std::move(command);
    record.callback = 1;
    record.error = 2;
    record.origin = url(origin);
    record.body = nlohmann::json::object();
    record.headers = std::move(headers);
    record.invoke_key = std::move(key);
    router_.route(std::move(record), WebViewInfo{window, webview, {"ipc", "asset"}},
                  [this](Answer answer) { answers.push_back(std::move(answer)); });
  }

  // The one failure text answered since the last call.
  std::string failure() {
    // On a count mismatch an empty string is returned, so the caller's comparison also fails with
    // the expected text shown.
    EXPECT_EQ(answers.size(), 1u);
    if (answers.size() != 1)
      return "";
    // The answer is copied before clearing, because front() refers into the vector.
    const Answer answer = answers.front();
    answers.clear();
    EXPECT_EQ(answer.kind, Answer::Kind::failure);
    // A failure answer's json is a JSON string; parsing it yields the message text.
    return nlohmann::json::parse(answer.json).get<std::string>();
  }

  std::vector<Answer> answers;
  std::vector<std::string> diagnostics;

 private:
  Router router_;
};

// The opener plugin built from link_opener_commands comes first, followed by every plugin from
// shell_plugins.
std::vector<shell::Plugin> program_plugins() {
  std::vector<shell::Plugin> plugins{
      shell::Plugin{"opener", std::nullopt, desktop::link_opener_commands()}};
  for (auto& plugin : shell_plugins())
    plugins.push_back(std::move(plugin));
  return plugins;
}

// The wrong keys are empty, one short, one long, a changed last or first character, unrelated
// text, and the key followed by a NUL. The NUL case passes only if the comparison covers the full
// length.
TEST(RouterTest, WrongInvokeKeyGetsNoAnswerAndOneLineNamingNeitherKey) {
  const context::AccessTable table = context::build_access_table();
  RouterHarness harness(table, program_plugins());
  const std::vector<std::string> wrong_keys = {"",
                                               "0123456789abcdefghi",
                                               "0123456789abcdefghijk",
                                               "0123456789abcdefghiJ",
                                               "x123456789abcdefghij",
                                               "completely different",
                                               std::string(kKey) + std::string(1, '\0')};
  for (const std::string& wrong : wrong_keys) {
    SCOPED_TRACE(wrong);
    harness.diagnostics.clear();
    // Three requests, from a remote, a local and a local origin, must give three lines and no
    // answer.
    harness.send(std::string(names::kChannelFetchCommand), "https://kovalin.app", wrong);
    harness.send("plugin:opener|open_url", "http://asset.localhost", wrong);
    harness.send("greet", "http://asset.localhost", wrong);
    EXPECT_TRUE(harness.answers.empty());
    ASSERT_EQ(harness.diagnostics.size(), 3u);
    // Each line says where the request came from, by origin alone.
    EXPECT_EQ(harness.diagnostics[0],
              std::string(kWrongKeyDiagnostic) + " (sent from https://kovalin.app)");
    // The third line, for greet, is only checked for line breaks and for key text.
    EXPECT_EQ(harness.diagnostics[1],
              std::string(kWrongKeyDiagnostic) + " (sent from http://asset.localhost)");
    for (const std::string& line : harness.diagnostics) {
      EXPECT_EQ(line.find('\n'), std::string::npos);
      EXPECT_EQ(line.find(kKey), std::string::npos);
      // Keys of three characters or fewer are skipped: the empty key is found at position 0 of any
      // line, and a very short key could occur by chance.
      if (wrong.size() > 3) {
        EXPECT_EQ(line.find(wrong), std::string::npos);
      }
    }
  }
}

// The shipped table grants no plugin command to any origin or label, including variants of the
// channel plugin name with extra or missing parts. So every answer is the ACL refusal and nothing
// is logged.
TEST(RouterTest, ShippedTableRefusesEveryPluginCommand) {
  const context::AccessTable table = context::build_access_table();
  RouterHarness harness(table, program_plugins());
  const std::vector<std::string> commands = {"plugin:opener|open_url",
                                             "plugin:opener|open_path",
                                             "plugin:opener|reveal_item_in_dir",
                                             "plugin:window|start_dragging",
                                             "plugin:window|internal_toggle_maximize",
                                             "plugin:event|listen",
                                             "plugin:event|emit",
                                             "plugin:event|emit_to",
                                             "plugin:event|unlisten",
                                             "plugin:path|join",
                                             "plugin:app|version",
                                             "plugin:",
                                             "plugin:nope|x",
                                             "plugin:__KOVALIN_CHANNEL__|other",
                                             "plugin:__KOVALIN_CHANNEL__|fetch|x",
                                             "plugin:__KOVALIN_CHANNEL__"};
  const std::vector<std::string_view> origins = {"https://kovalin.app", "https://eu.kovalin.app",
                                                 "http://asset.localhost", "http://ipc.localhost",
                                                 "https://evil.example"};
  for (const std::string& command : commands) {
    for (const std::string_view origin : origins) {
      for (const std::string_view label : {"main", "other"}) {
        SCOPED_TRACE(command + " from " + std::string(origin) + " in " + std::string(label));
        harness.send(command, origin, std::string(kKey), {}, std::string(label),
                     std::string(label));
        EXPECT_EQ(harness.failure(), "Command " + command + " not allowed by ACL");
      }
    }
  }
  EXPECT_TRUE(harness.diagnostics.empty());
}

// With the shipped table, non-plugin names, including the empty one and an upper-case prefix, are
// not checked against the table for local origins in either form, and no handler exists, so they
// are not found. A remote origin is refused.
TEST(RouterTest, ApplicationCommandsAreNotFoundLocallyAndRefusedRemotely) {
  const context::AccessTable table = context::build_access_table();
  for (const auto form : {ProtocolAddressForm::http_host, ProtocolAddressForm::scheme_host}) {
    RouterHarness harness(table, program_plugins(), form);
    const std::string_view local_origin =
        form == ProtocolAddressForm::http_host ? "http://asset.localhost" : "asset://localhost";
    const std::string_view ipc_origin =
        form == ProtocolAddressForm::http_host ? "http://ipc.localhost" : "ipc://localhost";
    for (const std::string command : {"greet", "", "plugin", "PLUGIN:x|y"}) {
      SCOPED_TRACE(command);
      harness.send(command, local_origin);
      EXPECT_EQ(harness.failure(), "Command " + command + " not found");
      harness.send(command, ipc_origin);
      EXPECT_EQ(harness.failure(), "Command " + command + " not found");
      harness.send(command, "https://kovalin.app");
      EXPECT_EQ(harness.failure(), "Command " + command + " not allowed by ACL");
    }
  }
}

TEST(RouterTest, AnAppManifestPutsApplicationCommandsUnderTheTable) {
  context::AccessTable table = context::build_access_table();
  // A catalogue entry under kAppManifestKey makes application commands go through the table.
  table.catalogue[std::string(context::kAppManifestKey)] = {};
  RouterHarness harness(table, program_plugins());
  harness.send("greet", "http://asset.localhost");
  EXPECT_EQ(harness.failure(), "Command greet not allowed by ACL");
  // The harness holds the same table, so this grant applies to the next request, which then fails
  // only because no handler serves greet.
  table.resolved.allowed_commands["greet"] = {local_grant({"main"})};
  harness.send("greet", "http://asset.localhost");
  EXPECT_EQ(harness.failure(), "Command greet not found");
}

// The channel fetch command bypasses the table even with a denial for every origin; its answers
// come from the channel-data path.
TEST(RouterTest, ChannelFetchSkipsTheTableFromAnyOrigin) {
  context::AccessTable table = context::build_access_table();
  // Even a denial in the table does not stop it.
  table.resolved.denied_commands[std::string(names::kChannelFetchCommand)] = {
      remote_grant("https://*", {"*"}), local_grant({"*"})};
  RouterHarness harness(table, program_plugins());
  for (const std::string_view origin :
       {"https://kovalin.app", "https://evil.example", "http://asset.localhost"}) {
    SCOPED_TRACE(std::string(origin));
    harness.send(std::string(names::kChannelFetchCommand), origin);
    EXPECT_EQ(harness.failure(), "missing channel id header");
    // With the id header present, the failure moves from the missing header to the data lookup.
    harness.send(std::string(names::kChannelFetchCommand), origin, std::string(kKey),
                 Headers{{std::string(names::kChannelIdHeader), "+7"}});
    EXPECT_EQ(harness.failure(), "data not found");
  }
}

TEST(RouterTest, GrantedCommandReachesItsPluginWithTheMatchingGrants) {
  context::AccessTable table;
  table.resolved.allowed_commands["plugin:test|run"] = {
      remote_grant("https://kovalin.app", {"main"}, {}, 7),
      remote_grant("https://kovalin.app", {"other"}, {}, 8)};
  table.resolved.allowed_commands["plugin:test|decline"] = {
      remote_grant("https://kovalin.app", {"main"})};
  table.resolved.allowed_commands["plugin:missing|run"] = {
      remote_grant("https://kovalin.app", {"main"})};
  table.resolved.allowed_commands["plugin:test|twice"] = {
      remote_grant("https://kovalin.app", {"main"})};

  std::vector<Invoke> seen;
  // The handler records every Invoke it receives. For run it responds and returns true. For twice
  // it responds twice and returns false. For every other command it only returns false.
  shell::Plugin test{"test", std::nullopt, [&](Invoke& invoke) {
                       seen.push_back(invoke);
                       if (invoke.command == "run") {
                         invoke.respond(Answer{Answer::Kind::success_json, "\"done\"", {}});
                         return true;
                       }
                       if (invoke.command == "twice") {
                         invoke.respond(Answer::failure("first"));
                         invoke.respond(Answer::failure("second"));
                         return false;
                       }
                       return false;
                     }};
  // A later plugin of another name and an earlier one of the same name: the latest wins.
  shell::Plugin stale{"test", std::nullopt, [](Invoke&) -> bool {
                        ADD_FAILURE() << "a replaced plugin was called";
                        return false;
                      }};
  // The list holds stale, test and other; test replaces stale because it is later and has the same
  // name, while other has no handler and receives nothing here.
  RouterHarness harness(table, {stale, test, shell::Plugin{"other", std::nullopt, {}}});

  harness.send("plugin:test|run", "https://kovalin.app");
  ASSERT_EQ(harness.answers.size(), 1u);
  EXPECT_EQ(harness.answers[0].kind, Answer::Kind::success_json);
  EXPECT_EQ(harness.answers[0].json, "\"done\"");
  harness.answers.clear();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, "run");
  EXPECT_EQ(seen[0].request.command, "plugin:test|run");
  // Scope 8's grant names window other, so only scope 7 matches a caller in main.
  ASSERT_EQ(seen[0].grants.size(), 1u);
  EXPECT_EQ(seen[0].grants[0].scope_id, 7u);

  // A handler that does not take the command leaves routing to answer "not found".
  harness.send("plugin:test|decline", "https://kovalin.app");
  EXPECT_EQ(harness.failure(), "Command plugin:test|decline not found");
  // So does a granted plugin that is not registered.
  harness.send("plugin:missing|run", "https://kovalin.app");
  EXPECT_EQ(harness.failure(), "Command plugin:missing|run not found");
  // A request is answered once, whatever the handler does.
  harness.send("plugin:test|twice", "https://kovalin.app");
  // Only the first response is delivered; returning false after responding adds no "not found"
  // answer.
  EXPECT_EQ(harness.failure(), "first");
  // Wrong window: refused before the plugin sees it.
  seen.clear();
  harness.send("plugin:test|run", "https://kovalin.app", std::string(kKey), {}, "settings",
               "settings");
  EXPECT_EQ(harness.failure(), "Command plugin:test|run not allowed by ACL");
  // The refusal happens in the access check, so the handler never records this request.
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace kovalin::bridge
