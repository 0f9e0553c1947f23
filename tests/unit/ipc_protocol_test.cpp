/*
 * Tests the bridge's IPC layer. parse_post turns a POST request into a record: the command comes
 * from the path, the identifiers and key from headers, and the body is read by its content type.
 * The tests also cover parse_media_type, the HTTP answers handle_ipc gives by method and failure,
 * and answer_response. well_formed supplies a request every check accepts, and each case changes
 * one part of it, so every failure text can be tied to one change. IpcHarness wraps a Bridge built
 * with the fixed key and the program's access table, and collects its responses and diagnostic
 * lines.
 */
#include "bridge/ipc_protocol.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/names.h"
#include "bridge/shell_plugins.h"
#include "context/access_table.h"
#include "desktop/link_opener_commands.h"

namespace kovalin::bridge {
namespace {

// Invoke key shared by well_formed and the harness's Bridge; the wrong-key test sends any other
// value.
constexpr std::string_view kKey = "0123456789abcdefghij";

std::vector<std::uint8_t> bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string text(const std::vector<std::uint8_t>& body) {
  return std::string(body.begin(), body.end());
}

// A request as the request script sends it.
HttpRequest well_formed() {
  HttpRequest request;
  request.method = "POST";
  // Percent-encoded ':' and '|', which parse_post decodes to "plugin:opener|open_url".
  request.path = "/plugin%3Aopener%7Copen_url";
  request.headers = Headers{{"Content-Type", "application/json"},
                            {std::string(names::kInvokeKeyHeader), std::string(kKey)},
                            {"Origin", "https://kovalin.app"},
                            {std::string(names::kCallbackHeader), "12"},
                            {std::string(names::kErrorHeader), "34"},
                            {"X-Page-Header", "kept"}};
  request.body = bytes(R"({"url":"https://example.com/"})");
  return request;
}

// Drops a header by rebuilding: each entry is copied unless Headers::same_name reports its name
// equal to name, and the rest keep their order.
void remove_header(HttpRequest& request, std::string_view name) {
  Headers kept;
  for (const auto& [n, v] : request.headers.entries()) {
    if (!Headers::same_name(n, name))
      kept.add(n, v);
  }
  request.headers = kept;
}

// Returns the failure text. If the request unexpectedly parses, it records a test failure and
// returns an empty string.
std::string parse_failure(const HttpRequest& request) {
  const auto record = parse_post(request);
  EXPECT_FALSE(record.ok());
  return record.ok() ? "" : record.error().message;
}

TEST(MediaTypeTest, ReadsTypeSubtypeAndParameters) {
  struct Case {
    std::string_view value;
    std::optional<std::string_view> text;  // essence + parameters; nothing: not a media type
  };
  // Type and subtype are lowercased, but parameter text is kept as written (charset=UTF-8 stays).
  // Outer whitespace is dropped, and a trailing ';' survives without the space after it. The input
  // is not a media type when it has a missing part, whitespace beside the slash, a second slash,
  // or a parameter with no '=' or no name or value. An unterminated quoted string, an empty
  // parameter between semicolons, or a character such as '(' also rejects it.
  const std::vector<Case> cases = {
      {"application/json", "application/json"},
      {"Application/JSON", "application/json"},
      {"application/json; charset=utf-8", "application/json; charset=utf-8"},
      {"application/json;charset=UTF-8", "application/json;charset=UTF-8"},
      {"text/plain; a=1 ;b=\"x; y\\\"z\"", "text/plain; a=1 ;b=\"x; y\\\"z\""},
      {"  text/plain\t", "text/plain"},
      {"application/vnd.kovalin+json", "application/vnd.kovalin+json"},
      {"text/plain;", "text/plain;"},
      {"text/plain; ", "text/plain;"},
      {"*/*", "*/*"},
      {"", std::nullopt},
      {"application", std::nullopt},
      {"application/", std::nullopt},
      {"/json", std::nullopt},
      {"application /json", std::nullopt},
      {"application/ json", std::nullopt},
      {"application/json/x", std::nullopt},
      {"application/json charset=utf-8", std::nullopt},
      {"application/json; charset", std::nullopt},
      {"application/json; charset=", std::nullopt},
      {"application/json; =utf-8", std::nullopt},
      {"application/json; a=\"open", std::nullopt},
      {"application/json; a=\"x\\", std::nullopt},
      {"application/json;;", std::nullopt},
      {"text/(plain)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    const auto type = parse_media_type(c.value);
    ASSERT_EQ(type.has_value(), c.text.has_value());
    if (type) {
      EXPECT_EQ(type->text(), *c.text);
    }
  }
}

TEST(IpcParseTest, WellFormedRequestBecomesARecord) {
  const auto record = parse_post(well_formed());
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(record.value().command, "plugin:opener|open_url");
  EXPECT_EQ(record.value().callback, 12u);
  EXPECT_EQ(record.value().error, 34u);
  EXPECT_EQ(record.value().invoke_key, kKey);
  EXPECT_EQ(record.value().origin.href(), "https://kovalin.app/");
  // A JSON content type yields a parsed json body rather than raw bytes.
  const auto* body = std::get_if<nlohmann::json>(&record.value().body);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ((*body)["url"], "https://example.com/");
  // Every header stays with the record, the page's own ones too.
  EXPECT_EQ(record.value().headers.entries(), well_formed().headers.entries());
}

TEST(IpcParseTest, CommandNameIsDecodedFromThePath) {
  struct Case {
    std::string_view path;
    std::string_view command;
  };
  // %XX escapes are decoded, while literal ':' and '|' pass through unchanged. Invalid UTF-8 left
  // after decoding becomes U+FFFD, both for a lone %FF and for the cut-off sequence %E2%9C. A '%'
  // not followed by two hex digits stays literal. Only the first '/' is stripped, so "/" gives an
  // empty command and "//x" gives "/x".
  const std::vector<Case> cases = {
      {"/plugin%3Aopener%7Copen_url", "plugin:opener|open_url"},
      {"/plugin:opener|open_url", "plugin:opener|open_url"},
      {"/plugin%3A__KOVALIN_CHANNEL__%7Cfetch", "plugin:__KOVALIN_CHANNEL__|fetch"},
      {"/", ""},
      {"/a%2Fb/c", "a/b/c"},
      {"/%E2%9C%93", "\xE2\x9C\x93"},
      {"/%FF%41",
       "\xEF\xBF\xBD"
       "A"},
      {"/%E2%9C", "\xEF\xBF\xBD"},
      {"/100%", "100%"},
      {"/%zz", "%zz"},
      {"//x", "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    HttpRequest request = well_formed();
    request.path = std::string(c.path);
    const auto record = parse_post(request);
    ASSERT_TRUE(record.ok()) << record.error().message;
    EXPECT_EQ(record.value().command, c.command);
  }
}

TEST(IpcParseTest, HeaderFailuresHaveTheirTexts) {
  using Change = std::function<void(HttpRequest&)>;
  const auto set = [](std::string name, std::string value) -> Change {
    return [=](HttpRequest& r) { r.headers.set(name, value); };
  };
  const auto drop = [](std::string name) -> Change {
    return [=](HttpRequest& r) { remove_header(r, name); };
  };
  const std::string key(names::kInvokeKeyHeader);
  const std::string callback(names::kCallbackHeader);
  const std::string error(names::kErrorHeader);
  struct Case {
    std::string name;
    Change change;
    std::string failure;
  };
  // Each case changes one header of a well-formed request. "must be a string" marks a value
  // holding a control or non-ASCII byte. The other texts mark a header that is absent, or present
  // but not a valid URL or number. Numbers must fit in 32 bits, so 4294967296 and 99999999999
  // fail; a minus sign, a lone plus, a leading space or no digits at all also fail.
  const std::vector<Case> cases = {
      {"bad content type", set("Content-Type", "application json"), "unknown content type"},
      {"empty content type", set("Content-Type", ""), "unknown content type"},
      {"missing key", drop(key), "missing Kovalin-Invoke-Key header"},
      {"key with a control", set(key, "abc\x01"),
       "Kovalin invoke key header value must be a string"},
      {"key with a non-ASCII byte", set(key, "abc\xC3\xA9"),
       "Kovalin invoke key header value must be a string"},
      {"missing Origin", drop("Origin"), "missing Origin header"},
      {"Origin with a non-ASCII byte", set("Origin", "https://k\xC3\xB6valin.app"),
       "Origin header value must be a string"},
      {"Origin null", set("Origin", "null"), "Origin header is not a valid URL"},
      {"Origin empty", set("Origin", ""), "Origin header is not a valid URL"},
      {"Origin relative", set("Origin", "/path"), "Origin header is not a valid URL"},
      {"missing callback", drop(callback), "missing Kovalin-Callback header"},
      {"callback with a control", set(callback, "1\x7f"),
       "Kovalin callback header value must be a string"},
      {"callback too large", set(callback, "4294967296"),
       "Kovalin callback header value must be a numeric string"},
      {"callback negative", set(callback, "-1"),
       "Kovalin callback header value must be a numeric string"},
      {"callback empty", set(callback, ""),
       "Kovalin callback header value must be a numeric string"},
      {"callback lone plus", set(callback, "+"),
       "Kovalin callback header value must be a numeric string"},
      {"callback with a space", set(callback, " 1"),
       "Kovalin callback header value must be a numeric string"},
      {"missing error", drop(error), "missing Kovalin-Error header"},
      {"error with a non-ASCII byte", set(error, "\xFF"),
       "Kovalin error header value must be a string"},
      {"error not a number", set(error, "abc"),
       "Kovalin error header value must be a numeric string"},
      {"error too large", set(error, "99999999999"),
       "Kovalin error header value must be a numeric string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = well_formed();
    c.change(request);
    EXPECT_EQ(parse_failure(request), c.failure);
  }
}

TEST(IpcParseTest, IdentifiersAcceptTheirWholeRange) {
  struct Case {
    std::string_view value;
    std::uint32_t number;
  };
  // Accepted forms include a leading plus and leading zeros, over the whole range 0 to 4294967295
  // (the uint32 maximum). The same value is set in both identifier headers.
  for (const Case& c : std::vector<Case>{{"0", 0},
                                         {"+7", 7},
                                         {"007", 7},
                                         {"4294967295", 4294967295u},
                                         {"+4294967295", 4294967295u}}) {
    SCOPED_TRACE(std::string(c.value));
    HttpRequest request = well_formed();
    request.headers.set(std::string(names::kCallbackHeader), std::string(c.value));
    request.headers.set(std::string(names::kErrorHeader), std::string(c.value));
    const auto record = parse_post(request);
    ASSERT_TRUE(record.ok()) << record.error().message;
    EXPECT_EQ(record.value().callback, c.number);
    EXPECT_EQ(record.value().error, c.number);
  }
}

TEST(IpcParseTest, FailuresComeInTheirOrder) {
  // Start with every fault at once and mend them one by one: each step must reveal the next
  // text in the order of the checks.
  HttpRequest request = well_formed();
  // Replacing all headers removes the key and Origin, sets an invalid content type and non-numeric
  // identifiers, and the body "{" is incomplete JSON.
  request.headers = Headers{{"Content-Type", "nonsense"},
                            {std::string(names::kCallbackHeader), "x"},
                            {std::string(names::kErrorHeader), "x"}};
  request.body = bytes("{");
  // The steps give the order of the checks: content type, invoke key, Origin, callback, error,
  // then the body. Once "{}" replaces the body, the request parses.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"unknown content type", [&] { request.headers.set("Content-Type", "application/json"); }},
      {"missing Kovalin-Invoke-Key header",
       [&] { request.headers.set(std::string(names::kInvokeKeyHeader), std::string(kKey)); }},
      {"missing Origin header", [&] { request.headers.set("Origin", "https://kovalin.app"); }},
      {"Kovalin callback header value must be a numeric string",
       [&] { request.headers.set(std::string(names::kCallbackHeader), "1"); }},
      {"Kovalin error header value must be a numeric string",
       [&] { request.headers.set(std::string(names::kErrorHeader), "2"); }},
      {"syntax error while parsing object key - unexpected end of input; expected string literal "
       "at line 1 column 2",
       [&] { request.body = bytes("{}"); }},
  };
  for (const auto& [failure, mend] : steps) {
    EXPECT_EQ(parse_failure(request), failure);
    mend();
  }
  EXPECT_TRUE(parse_post(request).ok());
}

TEST(IpcParseTest, BodyIsReadAsItsContentTypeSays) {
  struct Case {
    std::optional<std::string> content_type;  // nothing: no Content-Type header
    std::string body;
    std::string expected;  // "bytes:" + raw body, "json:" + JSON text, or "fail:" + failure
  };
  // Without Content-Type, or with application/octet-stream in any case and with parameters, the
  // body stays raw bytes even when it is not JSON. A content-type value with non-ASCII bytes is
  // also treated as raw. JSON bodies are parsed, with an empty body read as {}, and parse errors
  // report line and column. Two hundred '[' hit the recursion limit, reported at column 129. Other
  // valid media types fail as not implemented, and the message repeats the type in the form
  // parse_media_type gives it.
  const std::vector<Case> cases = {
      {std::nullopt, "", "bytes:"},
      {std::nullopt, "\x01\x02\xFF", "bytes:\x01\x02\xFF"},
      {"application/octet-stream", "{not json", "bytes:{not json"},
      {"Application/Octet-Stream", "raw", "bytes:raw"},
      {"application/octet-stream; x=y", "raw", "bytes:raw"},
      // A value with other bytes than visible ASCII counts as raw bytes.
      {"application/json\xC3\xA9", "{", "bytes:{"},
      {"application/json", "", "json:{}"},
      {"application/json", "null", "json:null"},
      {"application/json", " [1, \"a\"] ", "json:[1,\"a\"]"},
      {"application/json; charset=utf-8", "{\"a\":1}", "json:{\"a\":1}"},
      {"APPLICATION/JSON", "{}", "json:{}"},
      {"application/json", "{\"a\":}",
       "fail:syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal "
       "at line 1 column 6"},
      {"application/json", "[1,\n2,\n",
       "fail:syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal at line 3 "
       "column 1"},
      {"application/json", std::string(200, '['),
       "fail:recursion limit exceeded at line 1 column 129"},
      {"text/plain", "hi", "fail:content type text/plain is not implemented"},
      {"Text/Plain; charset=UTF-8", "hi",
       "fail:content type text/plain; charset=UTF-8 is not implemented"},
      {"application/x-www-form-urlencoded", "a=b",
       "fail:content type application/x-www-form-urlencoded is not implemented"},
      {"application/vnd.kovalin+json", "{}",
       "fail:content type application/vnd.kovalin+json is not implemented"},
  };
  for (const Case& c : cases) {
    // The body is cut to 20 characters so the 200-bracket case does not flood the trace.
    SCOPED_TRACE(c.content_type.value_or("(none)") + " / " + c.body.substr(0, 20));
    HttpRequest request = well_formed();
    // Removed first, so each case alone decides whether Content-Type is present.
    remove_header(request, "Content-Type");
    if (c.content_type)
      request.headers.add("Content-Type", *c.content_type);
    request.body = bytes(c.body);
    const auto record = parse_post(request);
    std::string got;
    if (!record.ok()) {
      got = "fail:" + record.error().message;
    } else if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&record.value().body)) {
      got = "bytes:" + text(*raw);
    } else {
      got = "json:" + std::get<nlohmann::json>(record.value().body).dump();
    }
    EXPECT_EQ(got, c.expected);
  }
}

// The bridge with the program's table and plugins, recording what it sends back.
class IpcHarness {
 public:
  // The Bridge gets the fixed key, the given table, the opener and shell plugins, a sink that
  // stores each diagnostic line, no optional value, and the http_host address form. diagnostics is
  // declared before bridge_, so it already exists when the lambda is bound.
  explicit IpcHarness(const context::AccessTable& table)
      : bridge_(
            std::string(kKey), table, plugins(),
            [this](std::string_view line) { diagnostics.emplace_back(line); }, std::nullopt,
            ProtocolAddressForm::http_host) {}

  // Sending with with_web_view false passes no web view, which leads to the "failed to acquire
  // webview reference" answer.
  void send(const HttpRequest& request, bool with_web_view = true) {
    const std::optional<WebViewInfo> web_view =
        with_web_view ? std::optional(WebViewInfo{"main", "main", {"ipc", "asset"}}) : std::nullopt;
    bridge_.handle_ipc(request, web_view,
                       [this](HttpResponse response) { responses.push_back(std::move(response)); });
  }

  // Takes the single response and clears the list, so each check sees only what its own send
  // produced. If none arrived, an empty HttpResponse follows the recorded failure.
  HttpResponse only_response() {
    EXPECT_EQ(responses.size(), 1u);
    HttpResponse response = responses.empty() ? HttpResponse{} : responses.front();
    responses.clear();
    return response;
  }

  std::vector<HttpResponse> responses;
  std::vector<std::string> diagnostics;

 private:
  // The opener plugin with the link opener's commands comes first, followed by every shell plugin.
  static std::vector<shell::Plugin> plugins() {
    std::vector<shell::Plugin> list{
        shell::Plugin{"opener", std::nullopt, desktop::link_opener_commands()}};
    for (auto& plugin : shell_plugins())
      list.push_back(std::move(plugin));
    return list;
  }
  Bridge bridge_;
};

// Every answer checked in these tests, success or failure, carries these two CORS headers.
void expect_cors(const HttpResponse& response) {
  EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(response.headers.get("Access-Control-Expose-Headers"), "Kovalin-Response");
}

TEST(IpcProtocolTest, AnswersByMethod) {
  const context::AccessTable table = context::build_access_table();
  IpcHarness harness(table);

  // Method handling does not depend on the web view. OPTIONS gets an empty 200 preflight answer
  // without a Kovalin-Response header. Every other method gets 405 with a plain-text reason,
  // including the lowercase spellings and an empty method, since the match is exact.
  for (const bool with_web_view : {true, false}) {
    SCOPED_TRACE(with_web_view);
    HttpRequest options = well_formed();
    options.method = "OPTIONS";
    harness.send(options, with_web_view);
    HttpResponse response = harness.only_response();
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Headers"), "*");
    EXPECT_FALSE(response.headers.get("Kovalin-Response").has_value());
    expect_cors(response);

    for (const std::string method : {"GET", "PUT", "DELETE", "HEAD", "post", "options", ""}) {
      SCOPED_TRACE(method);
      HttpRequest request = well_formed();
      request.method = method;
      harness.send(request, with_web_view);
      response = harness.only_response();
      EXPECT_EQ(response.status, 405);
      EXPECT_EQ(response.headers.get("Content-Type"), "text/plain");
      EXPECT_EQ(text(response.body), "only POST and OPTIONS are allowed");
      EXPECT_FALSE(response.headers.get("Kovalin-Response").has_value());
      expect_cors(response);
    }
  }
}

TEST(IpcProtocolTest, MalformedPostIsAnswered500WithPlainText) {
  const context::AccessTable table = context::build_access_table();
  IpcHarness harness(table);

  // The web view comes first: even an otherwise broken request gets its text.
  HttpRequest broken = well_formed();
  broken.headers = Headers{};
  harness.send(broken, false);
  HttpResponse response = harness.only_response();
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(text(response.body), "failed to acquire webview reference");
  EXPECT_EQ(response.headers.get("Content-Type"), "text/plain");
  expect_cors(response);

  // Without invoke key and Origin, the invoke-key text comes first.
  HttpRequest request = well_formed();
  remove_header(request, names::kInvokeKeyHeader);
  remove_header(request, "Origin");
  harness.send(request);
  response = harness.only_response();
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(text(response.body), "missing Kovalin-Invoke-Key header");
  EXPECT_FALSE(response.headers.get("Kovalin-Response").has_value());
  expect_cors(response);
}

TEST(IpcProtocolTest, RoutedFailuresAreJsonStringsWithTheErrorStatus) {
  const context::AccessTable table = context::build_access_table();
  IpcHarness harness(table);

  struct Case {
    std::string path;
    Headers extra;
    std::string body_text;
  };
  // With the built table nothing is allowed, so plugin commands are refused by the ACL. The
  // channel fetch command instead reports its id header: missing or above the 32-bit range gives
  // the same text, and an id with no stored data gives "data not found". The last path shows
  // quotes and a backslash in the command escaped inside the JSON string.
  const std::vector<Case> cases = {
      {"/plugin%3Aopener%7Copen_url", {}, "\"Command plugin:opener|open_url not allowed by ACL\""},
      {"/plugin%3Awindow%7Cstart_dragging",
       {},
       "\"Command plugin:window|start_dragging not allowed by ACL\""},
      {"/plugin%3A", {}, "\"Command plugin: not allowed by ACL\""},
      {"/plugin%3A__KOVALIN_CHANNEL__%7Cfetch", {}, "\"missing channel id header\""},
      {"/plugin%3A__KOVALIN_CHANNEL__%7Cfetch",
       {{std::string(names::kChannelIdHeader), "4294967296"}},
       "\"missing channel id header\""},
      {"/plugin%3A__KOVALIN_CHANNEL__%7Cfetch",
       {{std::string(names::kChannelIdHeader), "7"}},
       "\"data not found\""},
      {"/%22quoted%22%5C", {}, "\"Command \\\"quoted\\\"\\\\ not allowed by ACL\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest request = well_formed();
    request.path = c.path;
    for (const auto& [name, value] : c.extra.entries())
      request.headers.set(name, value);
    harness.send(request);
    const HttpResponse response = harness.only_response();
    // Failures found after parsing are answered with status 200, Kovalin-Response set to error,
    // and the message encoded as a JSON string.
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.get("Kovalin-Response"), "error");
    EXPECT_EQ(response.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(text(response.body), c.body_text);
    expect_cors(response);
  }
}

TEST(IpcProtocolTest, WrongKeyGetsNoResponse) {
  const context::AccessTable table = context::build_access_table();
  IpcHarness harness(table);
  HttpRequest request = well_formed();
  request.headers.set(std::string(names::kInvokeKeyHeader), "not the key");
  harness.send(request);
  // A wrong key gets no response at all, only one diagnostic line, and that line contains neither
  // the expected key nor the one that was sent.
  EXPECT_TRUE(harness.responses.empty());
  ASSERT_EQ(harness.diagnostics.size(), 1u);
  EXPECT_EQ(harness.diagnostics[0].find(kKey), std::string::npos);
  EXPECT_EQ(harness.diagnostics[0].find("not the key"), std::string::npos);
}

TEST(IpcProtocolTest, AnswersBecomeResponses) {
  struct Case {
    Answer answer;
    std::string status;
    std::string content_type;
    std::string body;
  };
  // failure maps to "error" with the message as a JSON string, and success_json maps to "ok" with
  // its text unchanged. success_bytes maps to "ok" with an octet-stream body holding the raw
  // bytes.
  const std::vector<Case> cases = {
      {Answer::failure("no"), "error", "application/json", "\"no\""},
      {Answer{Answer::Kind::success_json, "{\"a\":1}", {}}, "ok", "application/json", "{\"a\":1}"},
      {Answer{Answer::Kind::success_bytes, {}, {0, 1, 255}}, "ok", "application/octet-stream",
       std::string("\0\1\xFF", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const HttpResponse response = answer_response(c.answer);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.get("Kovalin-Response"), c.status);
    EXPECT_EQ(response.headers.get("Content-Type"), c.content_type);
    EXPECT_EQ(text(response.body), c.body);
    expect_cors(response);
  }
}

}  // namespace
}  // namespace kovalin::bridge
