/*
 * Tests the posted-message path of the bridge. It checks the parser that turns the JSON text
 * posted by the request script into a channel message, with its defaults and its exact error
 * texts. It checks the builders of the scripts that return answers and console errors to the page.
 * It also drives Bridge::handle_channel_message through a harness that records every script
 * evaluated back into the page and every diagnostic line.
 */
#include "bridge/channel_message.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/names.h"
#include "bridge/shell_plugins.h"
#include "context/access_table.h"

namespace kovalin::bridge {
namespace {

// The Bridge in the harness is built with this key, so messages carrying it pass the key check and
// reach command handling.
constexpr std::string_view kKey = "0123456789abcdefghij";

// A message as the request script posts it, with one member replaced or removed.
std::string message(std::string_view member = "", std::optional<std::string_view> value = "") {
  // With an empty member the base text comes back unchanged. Otherwise the member is erased: a
  // nullopt value leaves it absent, and any other value is spliced in as raw text. Raw splicing
  // lets cases write what the JSON library would not produce from typed values, such as
  // message("callback", "-1"), which ends with ,"callback":-1}.
  nlohmann::json m = {
      {"cmd", "plugin:opener|open_url"},
      {"callback", 12},
      {"error", 34},
      {"payload", {{"url", "https://example.com/"}}},
      {"options", {{"headers", {{"X-A", "1"}}}, {"customProtocolIpcBlocked", true}}},
      {std::string(names::kInvokeKeyField), std::string(kKey)}};
  std::string text = m.dump();
  if (!member.empty()) {
    m.erase(std::string(member));
    text = m.dump();
    if (value) {
      // Drops the closing brace of the dumped object so the raw member can be appended before a
      // new one.
      text.pop_back();
      text += ",\"" + std::string(member) + "\":" + std::string(*value) + "}";
    }
  }
  return text;
}

TEST(ChannelMessageTest, ReadsTheMessageTheScriptPosts) {
  const auto read = parse_channel_message(message());
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read.value().cmd, "plugin:opener|open_url");
  EXPECT_EQ(read.value().callback, 12u);
  EXPECT_EQ(read.value().error, 34u);
  EXPECT_EQ(read.value().payload["url"], "https://example.com/");
  ASSERT_TRUE(read.value().options.has_value());
  // Header lookup ignores case: "X-A" as posted is found as "x-a".
  EXPECT_EQ(read.value().options->headers.get("x-a"), "1");
  EXPECT_TRUE(read.value().options->custom_protocol_ipc_blocked);
  EXPECT_EQ(read.value().invoke_key, kKey);
}

TEST(ChannelMessageTest, OptionalMembersHaveDefaults) {
  struct Case {
    std::string text;
    bool has_options;
    std::size_t headers;
    bool blocked;
  };
  // Absent or null options mean no options at all. An empty object gives options with no headers
  // and blocking off. Unknown members such as "other" are ignored.
  const std::vector<Case> cases = {
      {message("options", std::nullopt), false, 0, false},
      {message("options", "null"), false, 0, false},
      {message("options", "{}"), true, 0, false},
      {message("options", R"({"headers":{}})"), true, 0, false},
      {message("options", R"({"customProtocolIpcBlocked":false,"other":1})"), true, 0, false},
      {message("options", R"({"headers":{"a":"1","b":""}})"), true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = parse_channel_message(c.text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read.value().options.has_value(), c.has_options);
    if (c.has_options) {
      EXPECT_EQ(read.value().options->headers.entries().size(), c.headers);
      EXPECT_EQ(read.value().options->custom_protocol_ipc_blocked, c.blocked);
    }
  }
  const auto without_payload = parse_channel_message(message("payload", std::nullopt));
  ASSERT_TRUE(without_payload.ok());
  EXPECT_TRUE(without_payload.value().payload.is_null());
  // 4294967295 is the largest unsigned 32-bit value, so the callback identifier still fits. One
  // more is refused in the next test.
  const auto max_ids = parse_channel_message(message("callback", "4294967295"));
  ASSERT_TRUE(max_ids.ok());
  EXPECT_EQ(max_ids.value().callback, 4294967295u);
}

TEST(ChannelMessageTest, FailuresSayWhatIsWrong) {
  const std::string key(names::kInvokeKeyField);
  struct Case {
    std::string text;
    std::string failure;
  };
  // Every failure carries the prefix "invalid bridge message: ". Syntax errors pass the JSON
  // library's own text through, including line and column. A null "error" counts as a wrong type,
  // not as a missing field. Nested fields are named by path, such as "options.headers".
  const std::vector<Case> cases = {
      {"",
       "invalid bridge message: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal at line 1 column 1"},
      {"{\"cmd\":",
       "invalid bridge message: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal at line 1 column 8"},
      {"[]", "invalid bridge message: expected an object"},
      {"\"text\"", "invalid bridge message: expected an object"},
      {message("cmd", std::nullopt), "invalid bridge message: missing field \"cmd\""},
      {message("cmd", "1"), "invalid bridge message: field \"cmd\" must be a string"},
      {message("callback", std::nullopt), "invalid bridge message: missing field \"callback\""},
      {message("callback", "-1"),
       "invalid bridge message: field \"callback\" must be an unsigned 32-bit integer"},
      {message("callback", "4294967296"),
       "invalid bridge message: field \"callback\" must be an unsigned 32-bit integer"},
      {message("callback", "1.5"),
       "invalid bridge message: field \"callback\" must be an unsigned 32-bit integer"},
      {message("callback", "\"1\""),
       "invalid bridge message: field \"callback\" must be an unsigned 32-bit integer"},
      {message("error", std::nullopt), "invalid bridge message: missing field \"error\""},
      {message("error", "null"),
       "invalid bridge message: field \"error\" must be an unsigned 32-bit integer"},
      {message("options", "[]"), "invalid bridge message: field \"options\" must be an object"},
      {message("options", R"({"headers":[]})"),
       "invalid bridge message: field \"options.headers\" must be an object of strings"},
      {message("options", R"({"headers":{"a":1}})"),
       "invalid bridge message: field \"options.headers\" must be an object of strings"},
      {message("options", R"({"customProtocolIpcBlocked":"yes"})"),
       "invalid bridge message: field \"options.customProtocolIpcBlocked\" must be a boolean"},
      {message(key, std::nullopt),
       "invalid bridge message: missing field \"__KOVALIN_INVOKE_KEY__\""},
      {message(key, "7"),
       "invalid bridge message: field \"__KOVALIN_INVOKE_KEY__\" must be a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = parse_channel_message(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, c.failure);
  }
}

TEST(ChannelMessageTest, ScriptsAreSafeForAnyText) {
  // Quotes, the newline and U+2028 (bytes E2 80 A8) become escapes, so the text stays inside one
  // string literal of the generated script.
  EXPECT_EQ(console_error_script("bad \"x\"\n\xE2\x80\xA8"),
            "console.error(\"bad \\\"x\\\"\\n\\u2028\")");
  struct Case {
    Answer answer;
    std::string script;
  };
  // Failures go to the error callback (34) and successes to the success callback (12). JSON
  // answers are parsed and written compactly: "{\"a\": [1, 2]}" becomes {"a":[1,2]}. Bytes become
  // a number array. Answer text that does not parse as JSON becomes a fixed error on 34, whichever
  // kind it was built with. "</script>" stays as written, while the quote after it is escaped.
  const std::vector<Case> cases = {
      {Answer::failure("Command x not allowed by ACL"),
       "window.__KOVALIN_BRIDGE__.runCallback(34, \"Command x not allowed by ACL\")"},
      {Answer::failure("line\xE2\x80\xA8sep\xE2\x80\xA9"
                       "end"),
       "window.__KOVALIN_BRIDGE__.runCallback(34, \"line\\u2028sep\\u2029end\")"},
      {Answer::failure("</script><script>alert(1)</script>\")"),
       "window.__KOVALIN_BRIDGE__.runCallback(34, "
       "\"</script><script>alert(1)</script>\\\")\")"},
      {Answer{Answer::Kind::success_json, "{\"a\": [1, 2]}", {}},
       "window.__KOVALIN_BRIDGE__.runCallback(12, {\"a\":[1,2]})"},
      {Answer{Answer::Kind::success_bytes, {}, {0, 7, 255}},
       "window.__KOVALIN_BRIDGE__.runCallback(12, [0,7,255])"},
      // A command's JSON text is never placed into a script unread.
      {Answer{Answer::Kind::success_json, "1); alert(1", {}},
       "window.__KOVALIN_BRIDGE__.runCallback(34, \"the command's answer is not valid JSON\")"},
      {Answer{Answer::Kind::failure, "1); alert(1", {}},
       "window.__KOVALIN_BRIDGE__.runCallback(34, \"the command's answer is not valid JSON\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(delivery_script(c.answer, 12, 34), c.script);
  }
}

// The bridge's channel end with the program's table, recording every evaluated script.
struct ChannelHarness {
  // The diagnostic sink captures this, so a harness must stay where it was built. Copying or
  // moving it would leave the bridge writing into the old object.
  explicit ChannelHarness(const context::AccessTable& table)
      : bridge(
            std::string(kKey), table, shell_plugins(),
            [this](std::string_view line) { diagnostics.emplace_back(line); }, std::nullopt,
            ProtocolAddressForm::http_host) {}

  // By default a message comes from a remote https page in a web view labelled main/main.
  // with_web_view false passes nullopt, which the tests below use for a web view that is gone.
  void post(const std::string& text, std::string_view address = "https://kovalin.app/channel/1",
            bool with_web_view = true) {
    const std::optional<WebViewInfo> web_view =
        with_web_view ? std::optional(WebViewInfo{"main", "main", {"ipc", "asset"}}) : std::nullopt;
    bridge.handle_channel_message(text, address, web_view,
                                  [this](std::string script) { scripts.push_back(script); });
  }

  Bridge bridge;
  std::vector<std::string> scripts;
  std::vector<std::string> diagnostics;
};

TEST(ChannelBridgeTest, HandlesPostedMessages) {
  const context::AccessTable table = context::build_access_table();
  ChannelHarness harness(table);

  // A well-formed message with the right key reaches the access check. The program's table does
  // not allow the opener's open_url there, so the refusal goes to error callback 34.
  harness.post(message());
  EXPECT_EQ(harness.scripts,
            std::vector<std::string>{"window.__KOVALIN_BRIDGE__.runCallback(34, \"Command "
                                     "plugin:opener|open_url not allowed by ACL\")"});
  harness.scripts.clear();

  // The channel fetch reads its identifier from the options' headers.
  nlohmann::json fetch = nlohmann::json::parse(message());
  // The fetch takes its identifier from options.headers. "+7" parses, but nothing is stored,
  // giving "data not found". Once options are removed there is no header at all, giving "missing
  // channel id header".
  fetch["cmd"] = names::kChannelFetchCommand;
  fetch["options"]["headers"] = {{std::string(names::kChannelIdHeader), "+7"}};
  harness.post(fetch.dump());
  fetch.erase("options");
  harness.post(fetch.dump());
  EXPECT_EQ(harness.scripts,
            (std::vector<std::string>{
                "window.__KOVALIN_BRIDGE__.runCallback(34, \"data not found\")",
                "window.__KOVALIN_BRIDGE__.runCallback(34, \"missing channel id header\")"}));
  harness.scripts.clear();

  // A text that does not parse is reported on the console and nothing else happens.
  harness.post("{\"cmd\":");
  ASSERT_EQ(harness.scripts.size(), 1u);
  EXPECT_TRUE(harness.scripts[0].starts_with("console.error(\"invalid bridge message: "));
  harness.scripts.clear();

  // A posting document without a URL cannot be classified: dropped, with a console line.
  harness.post(message(), "not a url");
  EXPECT_EQ(harness.scripts,
            std::vector<std::string>{console_error_script(kUnreadableDocumentAddress)});
  harness.scripts.clear();

  // A gone web view: dropped silently, even a malformed text.
  harness.post(message(), "https://kovalin.app/", false);
  harness.post("garbage", "https://kovalin.app/", false);
  EXPECT_TRUE(harness.scripts.empty());

  // A wrong key: no script, one diagnostic line.
  harness.post(message(std::string(names::kInvokeKeyField), "\"wrong\""));
  EXPECT_TRUE(harness.scripts.empty());
  EXPECT_EQ(harness.diagnostics.size(), 1u);
}

TEST(ChannelBridgeTest, LocalDocumentsGetNotFoundForApplicationCommands) {
  const context::AccessTable table = context::build_access_table();
  ChannelHarness harness(table);
  nlohmann::json m = nlohmann::json::parse(message());
  m["cmd"] = "greet";
  // The same unknown command fails differently by origin: "not found" from the local asset
  // address, and "not allowed by ACL" from the remote page. The scripts follow posting order.
  harness.post(m.dump(), "http://asset.localhost/index.html");
  harness.post(m.dump(), "https://kovalin.app/");
  EXPECT_EQ(
      harness.scripts,
      (std::vector<std::string>{
          "window.__KOVALIN_BRIDGE__.runCallback(34, \"Command greet not found\")",
          "window.__KOVALIN_BRIDGE__.runCallback(34, \"Command greet not allowed by ACL\")"}));
}

}  // namespace
}  // namespace kovalin::bridge
