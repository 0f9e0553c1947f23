#include <gtest/gtest.h>

#include "context/semver.h"

namespace kovalin::context {
namespace {

TEST(SemVer, ParsesValidVersions) {
  struct Case {
    std::string_view text;
    SemVer version;
  };
  const Case cases[] = {
      {"0.1.0", {0, 1, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
      {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
      {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
      {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
      {"1.0.0+001", {1, 0, 0, {}, {"001"}}},  // build identifiers may have leading zeros
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, {}, {}}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_semver(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value(), c.version) << c.text;
  }
}

TEST(SemVer, RefusesAnythingElse) {
  for (std::string_view text : {"",
                                "0",
                                "0.1",
                                "0.1.0.0",
                                "v0.1.0",
                                " 0.1.0",
                                "0.1.0 ",
                                "01.1.0",
                                "0.01.0",
                                "0.1.00",
                                "0.1.0-",
                                "0.1.0+",
                                "0.1.0-a..b",
                                "0.1.0-01",
                                "0.1.0-a_b",
                                "0.1.0+a+b",
                                "-1.0.0",
                                "0.1.x",
                                "18446744073709551616.0.0",
                                "0.1.0-é"}) {
    const auto parsed = parse_semver(text);
    ASSERT_FALSE(parsed.ok()) << '"' << text << '"';
    EXPECT_NE(parsed.error().message.find(text), std::string::npos);
  }
}

}  // namespace
}  // namespace kovalin::context
