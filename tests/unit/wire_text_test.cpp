/*
 * Tests the wire text helpers: the visible-ASCII check, strict unsigned 32-bit decimal reading,
 * lossy UTF-8 repair, JSON parsing with positioned error messages, and escaping of text placed
 * into scripts. Each test runs a table of cases through one helper, and SCOPED_TRACE names the
 * input that failed. The cases pin exact limits: 4294967295 against 4294967296, nesting depth 128
 * against 129, and a 64-byte quote window. Changing any of those limits will show up here first.
 */
#include "bridge/wire_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace kovalin::bridge::wire {
namespace {

TEST(WireTextTest, VisibleAsciiIsSpaceToTildeAndTab) {
  struct Case {
    std::string_view value;
    bool visible;
  };
  // The empty string counts as visible, and tab is the only control byte allowed. The NUL case
  // needs an explicit length of 3, because a plain literal would end at the NUL.
  const std::vector<Case> cases = {
      {"", true},
      {"abc XYZ 019 ~!", true},
      {"a\tb", true},
      {std::string_view("a\0b", 3), false},
      {"a\rb", false},
      {"a\nb", false},
      {"\x1f", false},
      {"\x7f", false},
      {"caf\xc3\xa9", false},
      {"\xff", false},
  };
  for (const Case& c : cases) {
    // PrintToString escapes non-printable bytes, so failure output stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.value)));
    EXPECT_EQ(is_visible_ascii(c.value), c.visible);
  }
}

TEST(WireTextTest, ReadsUnsigned32BitDecimals) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  };
  // Leading '+' and leading zeros are accepted, and the limit is on the value rather than the
  // digit count. So "00000000004294967295" passes with 20 digits, while "4294967296" fails. A '-'
  // is always rejected, even in "-0". Whitespace, hex, fractions and exponents are rejected too.
  const std::vector<Case> cases = {
      {"0", 0u},
      {"7", 7u},
      {"+7", 7u},
      {"007", 7u},
      {"+0", 0u},
      {"4294967295", 4294967295u},
      {"+4294967295", 4294967295u},
      {"00000000004294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"++1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(parse_u32_decimal(c.text), c.value);
  }
}

TEST(WireTextTest, ReplacesEachMaximalInvalidUtf8SubsequenceOnce) {
  // The expected output replaces each invalid run with this sequence.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string input;
    std::string output;
  };
  // A byte that cannot continue the sequence gets its own replacement; for example, E0 80 AF gives
  // three. A valid prefix cut short gives one replacement. In "\xC3\xC3\xA9" the first C3 is
  // interrupted by a new lead byte, so it becomes one replacement and the following pair survives.
  const std::vector<Case> cases = {
      {"ascii", "ascii"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x9C\x93", "\xE2\x9C\x93"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", r},
      {"\x80", r},
      {"\xC0\xAF", r + r},                  // overlong lead bytes are never valid
      {"\xE0\x80\xAF", r + r + r},          // E0 needs A0..BF next
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xE2\x9C", r},                      // truncated: one replacement for the subpart
      {"\xE2\x9Cx", r + "x"},
      {"\xF0\x9F\x98", r},
      {"a\xF0\x9F\x98"
       "b",
       "a" + r + "b"},
      {"\xC3", r},
      {"\xC3\xC3\xA9", r + "\xC3\xA9"},
      {"\xF5\x80", r + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(utf8_lossy(c.input), c.output);
  }
}

TEST(WireTextTest, JsonErrorsCarryTheReadersDescriptionAndOurPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"x",
       "syntax error while parsing value - invalid literal; last read: 'x' at line 1 column 1"},
      {"[1,",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 4"},
      {"{\"a\":1,}",
       "syntax error while parsing object key - unexpected '}'; expected string literal at line "
       "1 column 8"},
      {"\n  nul",
       "syntax error while parsing value - invalid literal; last read: '<U+000A>  nul' at line 2 "
       "column 6"},
      {"[1]x",
       "syntax error while parsing value - invalid literal; last read: '1]x'; expected end of "
       "input at line 1 column 4"},
      {std::string(129, '['), "recursion limit exceeded at line 1 column 129"},
      // A long failing token is quoted by its last 64 bytes only.
      {"\"" + std::string(1000, 'a') +
           "bcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-",
       "syntax error while parsing value - invalid string: missing closing quote; last read: "
       "'...abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-' at line 1 column "
       "1065"},
      {"{\"a\":\n " + std::string(200, '['), "recursion limit exceeded at line 2 column 129"},
      // A syntax error before the nesting gets too deep is the one reported.
      {"[x" + std::string(200, '['),
       "syntax error while parsing value - invalid literal; last read: '[x' at line 1 column 2"},
      // Brackets inside strings do not nest.
      {"[\"" + std::string(300, '[') + "\"]", ""},
      {std::string(128, '[') + std::string(128, ']'), ""},
  };
  for (const Case& c : cases) {
    // The trace is cut to 40 characters because some inputs exceed 1000 bytes.
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto result = parse_json(c.text);
    if (c.error.empty()) {
      // The message is streamed only when the check fails, so error() is read only on a failed
      // result.
      EXPECT_TRUE(result.ok()) << result.error().message;
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, c.error);
    }
  }
}

TEST(WireTextTest, ParsedJsonKeepsItsValue) {
  const auto value = parse_json(R"({"b":[1,-2,3.5,"\u2028"],"a":null,"c":true})");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value()["b"][1], -2);
  EXPECT_EQ(value.value()["b"][3], "\xE2\x80\xA8");
  EXPECT_TRUE(value.value()["a"].is_null());
}

TEST(WireTextTest, ScriptTextsEscapeLineSeparatorsAndStayAscii) {
  // Only the two line separators are escaped; other multi-byte characters pass through unchanged.
  EXPECT_EQ(json_for_script("\"a\xE2\x80\xA8"
                            "b\xE2\x80\xA9"
                            "c\xE2\x9C\x93\""),
            "\"a\\u2028b\\u2029c\xE2\x9C\x93\"");
  // The literal is quoted, with quote, newline and U+2028 escaped; "</script>" is left as it is.
  EXPECT_EQ(script_string_literal("say \"hi\"\n\xE2\x80\xA8</script>"),
            "\"say \\\"hi\\\"\\n\\u2028</script>\"");
  EXPECT_EQ(script_string_literal("bad \xFF byte"), "\"bad \\ufffd byte\"");
}

}  // namespace
}  // namespace kovalin::bridge::wire
