/*
 * Table-driven tests for two matchers. glob_match compares a whole label against a glob with *, ?
 * and bracket classes. url_pattern_match compares a parsed Url against a pattern one part at a
 * time. Each test walks its vector of rows, tags every check with the pattern and input, and
 * compares the result with the row's expected flag. The glob rows show a case-sensitive match in
 * which ? takes one UTF-8 code point or one invalid byte. The URL rows show scheme and host
 * compared without regard to case, the default port standing for an absent one, and unreadable
 * patterns matching nothing.
 */
#include "bridge/patterns.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace kovalin::bridge {
namespace {

// One glob row: the pattern, the label it is tried on, and whether glob_match must accept it.
struct GlobCase {
  std::string_view pattern;
  std::string_view label;
  bool matches;
};

// In classes, ! and ^ both negate, a leading ] is a member, a trailing - is literal, a reversed
// range such as z-a matches nothing, and * ? [ are plain characters. The four-star row against
// forty a's has no final b, so every way of splitting the label must fail.
TEST(GlobTest, MatchesWholeLabels) {
  const std::vector<GlobCase> cases = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "mai", false},
      {"", "", true},
      {"", "main", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"main*", "xmain", false},
      {"*main", "the-main", true},
      {"*main", "main-x", false},
      {"m*n", "mn", true},
      {"m*n", "main", true},
      {"m*n", "mainx", false},
      {"*a*b*c*", "xxaxxbxxcxx", true},
      {"*a*b*c*", "xxcxxbxxaxx", false},
      {"**", "x", true},
      {"a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"m??n", "main", true},
      {"m??n", "man", false},
      {"?", "\xC3\xA9", true},  // one code point, two bytes
      {"??", "\xC3\xA9", false},
      {"?", "\xFF", true},  // an invalid byte is one character
      {"?", "\xFF\xFE", false},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "b", false},
      {"[^a-c]", "d", true},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[!]]", "a", true},
      {"[a-]", "-", true},
      {"[z-a]", "m", false},
      {"[*]", "*", true},
      {"[*]", "x", false},
      {"[?]", "?", true},
      {"[?]", "x", false},
      {"[[]", "[", true},
      {"[ab", "[ab", true},  // unclosed: ordinary characters
      {"[ab", "a", false},
      {"\\*", "\\x", true},  // the backslash is an ordinary character
      {"window-[0-9]*", "window-12", true},
      {"window-[0-9]*", "window-x", false},
      {"[\xC3\xA9]", "\xC3\xA9", true},
      {"[\xC3\xA9]", "\xC3", false},
  };
  for (const GlobCase& c : cases) {
    // std::string copies are needed because two string_views cannot be joined with +; the trace
    // names the failing row.
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.label));
    EXPECT_EQ(glob_match(c.pattern, c.label), c.matches);
  }
}

// One URL row: the pattern, the URL text (which must parse), and the expected result.
struct UrlCase {
  std::string_view pattern;
  std::string_view url;
  bool matches;
};

// A pattern without a path admits any path and query, while a pattern with a path must match the
// path and query whole, and the fragment is ignored. So /a* takes /a?tab=1 but /a does not. A host
// wildcard needs at least one label before the suffix; a port of * also accepts an absent port.
TEST(UrlPatternTest, MatchesPartByPart) {
  const std::vector<UrlCase> cases = {
      {"https://kovalin.app", "https://kovalin.app/", true},
      {"https://kovalin.app", "https://kovalin.app/any/path?x=1", true},
      {"https://kovalin.app", "http://kovalin.app/", false},
      {"https://kovalin.app", "https://kovalin.app.evil.com/", false},
      {"https://kovalin.app", "https://evilkovalin.app/", false},
      {"https://kovalin.app", "https://kovalin.app:8443/", false},
      {"https://kovalin.app", "https://eu.kovalin.app/", false},
      {"https://KOVALIN.app", "https://kovalin.app/", true},
      {"HTTPS://kovalin.app", "https://kovalin.app/", true},
      {"https://*.kovalin.app", "https://eu.kovalin.app/", true},
      {"https://*.kovalin.app", "https://a.b.kovalin.app/", true},
      {"https://*.kovalin.app", "https://kovalin.app/", false},
      {"https://*.kovalin.app", "https://eu.kovalin.app.evil.com/", false},
      {"https://*", "https://anything.example/", true},
      {"*://kovalin.app", "http://kovalin.app/", true},
      {"http?://kovalin.app", "https://kovalin.app/", true},
      {"http?://kovalin.app", "http://kovalin.app/", false},
      {"https://kovalin.app:*", "https://kovalin.app:8443/", true},
      {"https://kovalin.app:*", "https://kovalin.app/", true},
      {"https://kovalin.app:8443", "https://kovalin.app:8443/", true},
      {"https://kovalin.app:8443", "https://kovalin.app/", false},
      {"https://kovalin.app:443", "https://kovalin.app/", true},  // the default port
      {"http://localhost:5173", "http://localhost:5173/", true},
      {"http://localhost:5173", "http://localhost:5174/", false},
      {"http://[::1]:3000", "http://[::1]:3000/", true},
      {"http://[::1]", "http://[::1]:3000/", false},
      {"https://kovalin.app/", "https://kovalin.app/", true},
      {"https://kovalin.app/", "https://kovalin.app/channel", false},
      {"https://kovalin.app/channel/*", "https://kovalin.app/channel/42", true},
      {"https://kovalin.app/channel/*", "https://kovalin.app/settings", false},
      {"https://kovalin.app/a*", "https://kovalin.app/a?tab=1", true},
      {"https://kovalin.app/a", "https://kovalin.app/a?tab=1", false},
      {"https://kovalin.app/a", "https://kovalin.app/a#frag", true},
      {"mailto://x", "mailto:x@example.com", false},  // no host to match
      // Patterns that cannot be read grant nothing.
      {"kovalin.app", "https://kovalin.app/", false},
      {"", "https://kovalin.app/", false},
      {"*", "https://kovalin.app/", false},
      {"://kovalin.app", "https://kovalin.app/", false},
      {"https://", "https://kovalin.app/", false},
      {"https://kovalin.app:", "https://kovalin.app/", false},
      {"https://kovalin.app:99999", "https://kovalin.app/", false},
      {"https://kovalin.app:+443", "https://kovalin.app/", false},
      {"https://kovalin.app:4a", "https://kovalin.app/", false},
      {"http://[::1", "http://[::1]/", false},
      {"http://[::1]x", "http://[::1]/", false},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.url));
    // ASSERT_TRUE ends the whole test, not just this row, so a URL that fails to parse cannot pass
    // as a mismatch.
    const auto url = Url::parse(c.url);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url_pattern_match(c.pattern, *url), c.matches);
  }
}

}  // namespace
}  // namespace kovalin::bridge
