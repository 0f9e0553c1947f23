// The page scripts' renderer and the initialisation list of a web view. What the scripts do in a
// page is tested under tests/scripts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bridge/names.h"
#include "bridge/page_scripts.h"

namespace kovalin::bridge {
namespace {

// The three fields are the system name, the path separator and the path-list delimiter, as the
// path plugin test below reads them back.
const PlatformValues kLinux{"linux", "/", ":"};
const PlatformValues kWindows{"windows", "\\", ";"};
// The request script must hold this key exactly once, in its JSON literal form, so the key is
// looked up through json_literal rather than as raw text.
constexpr std::string_view kKey = "aZ09.-:+=^!/*?&<>(){";

// Counts non-overlapping matches, because each search resumes after the end of the previous match:
// count("aaaa", "aa") finds offsets 0 and 2 and returns 2.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

// The returned views point into path_script, so the string passed in must outlive the vector. The
// order matches the wrapped plugin entries that web_view_scripts is expected to produce.
std::vector<std::string_view> plugin_scripts(const std::string& path_script) {
  return {link_opener_click_script(), path_script, event_plugin_script(), window_plugin_script()};
}

// A token is a dollar sign, the kind ("value" or "raw"), an underscore, the name and a closing
// dollar sign, whatever the placeholder holds.
TEST(Placeholder, TokensNameTheirKind) {
  EXPECT_EQ(Placeholder::value("os_name", "linux").token(), "$value_os_name$");
  EXPECT_EQ(Placeholder::raw("core", "x").token(), "$raw_core$");
}

TEST(JsonLiteral, EscapesValuesSoThatTheyReadBackAsGiven) {
  struct Case {
    nlohmann::json value;
    std::string literal;
  };
  const std::vector<Case> cases = {
      {"main", R"("main")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"\\", R"("\\")"},
      {"</script><!--", R"("\u003c/script>\u003c!--")"},
      {"line\nbreak\ttab", R"("line\nbreak\ttab")"},
      {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
      {"çay ☕ 𝄞", "\"çay ☕ 𝄞\""},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {std::string("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\""},
      {nlohmann::json{{"pattern", "brownfield"}}, R"({"pattern":"brownfield"})"},
      {nlohmann::json::array({1, true, nullptr}), "[1,true,null]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_literal(c.value), c.literal) << c.literal;
  }
}

// Every occurrence is replaced, including tokens that touch each other as in "$raw_b$$raw_b$".
// Values are quoted as JSON, while raw text is inserted as given.
TEST(Render, ReplacesEveryOccurrenceOfEachPlaceholder) {
  EXPECT_EQ(render("$value_a$ + $value_a$ / $raw_b$$raw_b$",
                   {Placeholder::value("a", "x"), Placeholder::raw("b", "f()")}),
            R"("x" + "x" / f()f())");
}

// Only complete tokens match, so "$raw_a" and "$value_a" without a closing dollar sign stay as
// they are. A token for another name is also left alone, and empty input gives empty output.
TEST(Render, LeavesTextWithoutThePlaceholderUnchanged) {
  const std::string text = "const a = $value_other$; // $raw_a $value_a";
  EXPECT_EQ(render(text, {Placeholder::value("a", 1), Placeholder::raw("a", "x")}), text);
  EXPECT_EQ(render("", {Placeholder::value("a", 1)}), "");
}

// The same characters go through both kinds: a value comes out JSON-escaped, a raw placeholder
// comes out untouched, and an empty raw text leaves nothing between "= " and ";".
TEST(Render, ValuesAreJsonAndRawTextIsVerbatim) {
  struct Case {
    Placeholder placeholder;
    std::string rendered;
  };
  const std::vector<Case> cases = {
      {Placeholder::value("v", "a\"b\\c</script>ö"), R"(x = "a\"b\\c\u003c/script>ö";)"},
      {Placeholder::raw("v", "a\"b\\c</script>ö"), "x = a\"b\\c</script>ö;"},
      {Placeholder::value("v", nlohmann::json{{"k", {1, 2}}}), R"(x = {"k":[1,2]};)"},
      {Placeholder::raw("v", ""), "x = ;"},
  };
  for (const Case& c : cases) {
    // The token comes from the placeholder itself, so each case checks the token format and the
    // replacement together.
    const std::string token = c.placeholder.token();
    EXPECT_EQ(render("x = " + token + ";", {c.placeholder}), c.rendered) << token;
  }
}

// Third case, traced: "second" runs first and gives "$raw_first$ $raw_first$". Then "first" turns
// both into "$raw_second$", and those tokens are never searched again.
TEST(Render, ReplacesOnePlaceholderAfterTheOtherInTheGivenOrder) {
  // Text put in by an earlier placeholder is searched by the later ones, not the other way round.
  const std::string text = "$raw_first$ $raw_second$";
  EXPECT_EQ(
      render(text, {Placeholder::raw("first", "[$raw_second$]"), Placeholder::raw("second", "2")}),
      "[2] 2");
  EXPECT_EQ(
      render(text, {Placeholder::raw("second", "[$raw_first$]"), Placeholder::raw("first", "1")}),
      "1 [1]");
  EXPECT_EQ(render(text, {Placeholder::raw("second", "$raw_first$"),
                          Placeholder::raw("first", "$raw_second$")}),
            "$raw_second$ $raw_second$");
}

// Each part must appear exactly once and no token may be left unfilled. Changing either the
// platform or the key must change the rendered script.
TEST(RequestScript, CarriesTheEncoderAndTheRunsValues) {
  const std::string script = render_request_script(kWindows, kKey);
  EXPECT_EQ(count(script, message_encoder_script()), 1u);
  EXPECT_EQ(count(script, json_literal(std::string(kKey))), 1u);
  EXPECT_EQ(count(script, R"("windows")"), 1u);
  EXPECT_EQ(count(script, json_literal(std::string(names::kChannelFetchCommand))), 1u);
  EXPECT_EQ(script.find("$value_"), std::string::npos);
  EXPECT_EQ(script.find("$raw_"), std::string::npos);
  EXPECT_NE(render_request_script(kLinux, kKey), script);
  EXPECT_NE(render_request_script(kWindows, "bbbbbbbbbbbbbbbbbbbb"), script);
}

// These names must appear verbatim, so the script and the native side agree on the headers and
// fields they use.
TEST(RequestScript, UsesTheBridgesHeaderAndFieldNames) {
  const std::string script = render_request_script(kLinux, kKey);
  for (const std::string_view name :
       {names::kBridgeObject, names::kInvokeKeyHeader, names::kCallbackHeader, names::kErrorHeader,
        names::kResponseStatusHeader, names::kInvokeKeyField, names::kSerializeHookKey}) {
    EXPECT_NE(script.find(name), std::string::npos) << name;
  }
}

// The expected order is: bridge object, the shared request script, per-view metadata, the bundle
// with plain http and no freeze, the four plugin scripts each wrapped, and then the view's own
// scripts unwrapped.
TEST(WebViewScripts, ListsTheScriptsInTheirFixedOrder) {
  const std::string request = render_request_script(kWindows, kKey);
  const std::string path = path_plugin_script(kWindows);
  WebViewScriptInputs web_view;
  web_view.window_label = "main";
  web_view.webview_label = "main-view";
  web_view.plugin_scripts = plugin_scripts(path);
  web_view.own_scripts = {"window.first = 1;", "window.second = 2;"};

  // The request script is rendered once and passed in, so the same text can serve several web
  // views.
  const std::vector<ScriptRecord> list = web_view_scripts(request, kWindows, web_view);
  const std::vector<ScriptRecord> expected = {
      {std::string(bridge_object_script()), true},
      {request, true},
      {render_metadata_script("main", "main-view"), true},
      {render_bridge_bundle(kWindows, false, false), true},
      {wrap_plugin_script(link_opener_click_script()), true},
      {wrap_plugin_script(path), true},
      {wrap_plugin_script(event_plugin_script()), true},
      {wrap_plugin_script(window_plugin_script()), true},
      {"window.first = 1;", true},
      {"window.second = 2;", true},
  };
  EXPECT_EQ(list, expected);
  for (const ScriptRecord& record : list) {
    EXPECT_EQ(record.text.find("$value_"), std::string::npos) << record.text;
    EXPECT_EQ(record.text.find("$raw_"), std::string::npos) << record.text;
  }
}

// The body goes between "{ " and " }" unchanged, which is why an empty body leaves two spaces.
TEST(WebViewScripts, WrapsEachPluginScriptInAFunctionOfItsOwn) {
  EXPECT_EQ(wrap_plugin_script("a();"), "(function () { a(); })();");
  EXPECT_EQ(wrap_plugin_script(""), "(function () {  })();");
}

// The second input is a copy of the first with only its labels changed, so any difference between
// the lists must come from the labels.
TEST(WebViewScripts, ShareTheRequestScriptAndDifferInTheirLabels) {
  const std::string request = render_request_script(kLinux, kKey);
  const std::string path = path_plugin_script(kLinux);
  WebViewScriptInputs first;
  first.window_label = "main";
  first.webview_label = "main";
  first.plugin_scripts = plugin_scripts(path);
  WebViewScriptInputs second = first;
  second.window_label = "about";
  second.webview_label = "about-view";

  const auto a = web_view_scripts(request, kLinux, first);
  const auto b = web_view_scripts(request, kLinux, second);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Entry 2 is the metadata script, the only entry that depends on the labels.
    if (i == 2) {
      EXPECT_NE(a[i], b[i]);
    } else {
      EXPECT_EQ(a[i], b[i]) << "entry " << i;
    }
  }
  // In the first view both labels are "main", so that literal appears twice. In the second view
  // each distinct label appears once.
  EXPECT_EQ(count(a[2].text, R"("main")"), 2u);
  EXPECT_EQ(count(b[2].text, R"("about")"), 1u);
  EXPECT_EQ(count(b[2].text, R"("about-view")"), 1u);
}

// The core part has no shared name, so it is located by its convertFileSrc function text. The
// checks require pattern, then dispatch, then core, then events.
TEST(BridgeBundle, HoldsItsPartsInOrder) {
  const std::string bundle = render_bridge_bundle(kLinux, false, false);
  const std::size_t pattern = bundle.find(render_pattern_script(pattern_value()));
  const std::size_t dispatch = bundle.find(dispatch_script());
  const std::size_t core = bundle.find("function convertFileSrc");
  const std::size_t events = bundle.find(names::kEventDispatcher);
  ASSERT_NE(pattern, std::string::npos);
  ASSERT_NE(dispatch, std::string::npos);
  ASSERT_NE(core, std::string::npos);
  ASSERT_NE(events, std::string::npos);
  EXPECT_LT(pattern, dispatch);
  EXPECT_LT(dispatch, core);
  EXPECT_LT(core, events);
  EXPECT_NE(bundle.find(names::kListenerTable), std::string::npos);
  // The pattern value appears in its pattern script exactly once, as compact JSON.
  EXPECT_EQ(count(render_pattern_script(pattern_value()), R"({"pattern":"brownfield"})"), 1u);
}

// The third argument turns on the freeze. When it is on, the freeze appears once and ahead of the
// pattern script, so it runs before anything later in the bundle.
TEST(BridgeBundle, FreezesObjectPrototypeFirstOnlyWithTheOption) {
  const std::string freeze = "Object.freeze(Object.prototype);";
  const std::string off = render_bridge_bundle(kLinux, false, false);
  const std::string on = render_bridge_bundle(kLinux, false, true);
  EXPECT_EQ(off.find(freeze), std::string::npos);
  ASSERT_EQ(count(on, freeze), 1u);
  EXPECT_LT(on.find(freeze), on.find(render_pattern_script(pattern_value())));
}

// The second argument picks the scheme. Because the quotes are part of the searched text, "http"
// with its closing quote never matches inside "https".
TEST(BridgeBundle, FillsInTheSystemAndTheProtocolScheme) {
  struct Case {
    PlatformValues platform;
    bool https;
    std::vector<std::string> literals;
  };
  const std::vector<Case> cases = {
      {kWindows, false, {R"("windows")", R"("http")"}},
      {kWindows, true, {R"("windows")", R"("https")"}},
      {kLinux, false, {R"("linux")", R"("http")"}},
  };
  for (const Case& c : cases) {
    const std::string bundle = render_bridge_bundle(c.platform, c.https, false);
    for (const std::string& literal : c.literals) {
      EXPECT_EQ(count(bundle, literal), 1u) << c.platform.os_name << " " << literal;
    }
  }
}

// The Windows backslash is written escaped, as it appears inside the script's string literal.
TEST(PluginScripts, PathPluginCarriesTheSystemsSeparators) {
  EXPECT_NE(path_plugin_script(kWindows).find(R"(sep: "\\", delimiter: ";")"), std::string::npos);
  EXPECT_NE(path_plugin_script(kLinux).find(R"(sep: "/", delimiter: ":")"), std::string::npos);
}

TEST(PluginScripts, UseTheBridgesNames) {
  EXPECT_NE(event_plugin_script().find(names::kEventInternals), std::string::npos);
  EXPECT_NE(event_plugin_script().find(names::kListenerTable), std::string::npos);
  EXPECT_NE(window_plugin_script().find(names::kDragRegionAttribute), std::string::npos);
  EXPECT_NE(window_plugin_script().find(names::kBridgeObject), std::string::npos);
  EXPECT_NE(link_opener_click_script().find(names::kBridgeObject), std::string::npos);
  EXPECT_NE(bridge_object_script().find(names::kShellPresenceFlag), std::string::npos);
  EXPECT_NE(render_pattern_script(pattern_value()).find(names::kPatternProperty),
            std::string::npos);
  EXPECT_NE(dispatch_script().find(names::kPatternProperty), std::string::npos);
}

// The statement defines window.ipc without writable or configurable flags, so by JavaScript's
// defaults the frozen object cannot be replaced. Its postMessage forwards the string to
// window.chrome.webview.postMessage.
TEST(MessageChannelScript, IsTheOneFixedStatement) {
  const std::string_view script = message_channel_script();
  EXPECT_EQ(script,
            "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> "
            "window.chrome.webview.postMessage(s) }) });");
  EXPECT_EQ(script.size(), 122u);
}

}  // namespace
}  // namespace kovalin::bridge
