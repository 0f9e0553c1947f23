/*
 * Parses semantic versions strictly by consuming the text from the front: three dot-separated
 * numbers, then an optional pre-release led by "-" and an optional build list led by "+". Every
 * failure quotes the whole input and names the part that was wrong.
 */
#include "context/semver.h"

#include <limits>

namespace kovalin::context {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c))
      return false;
  }
  return true;
}

Error version_error(std::string_view text, std::string_view why) {
  return Error{"invalid version \"" + std::string(text) + "\": " + std::string(why)};
}

// Reads a numeric part (no leading zero unless it is "0") up to the next delimiter.
bool read_number(std::string_view& rest, std::uint64_t& out) {
  // Takes the longest run of digits. "01" is refused for its leading zero, while "0" alone passes.
  std::size_t n = 0;
  while (n < rest.size() && is_digit(rest[n]))
    ++n;
  if (n == 0 || (n > 1 && rest[0] == '0'))
    return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto digit = static_cast<std::uint64_t>(rest[i] - '0');
    // This checks before multiplying that v * 10 + d cannot exceed the maximum.
    // "18446744073709551615" parses, because 1844674407370955161 ≤ (max − 5) / 10, but
    // "18446744073709551616" fails, because (max − 6) / 10 is 1844674407370955160.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  out = value;
  // Only a successful read advances the caller's view. On failure neither rest nor out changes.
  rest.remove_prefix(n);
  return true;
}

bool read_identifiers(std::string_view list, bool numeric_without_leading_zero,
                      std::vector<std::string>& out) {
  while (true) {
    const std::size_t dot = list.find('.');
    const std::string_view id = list.substr(0, dot);
    // An empty identifier fails, as in "1.0.0-a..b", a trailing dot, or a bare "1.0.0-".
    if (id.empty())
      return false;
    for (char c : id) {
      if (!is_identifier_char(c))
        return false;
    }
    // The leading-zero rule applies only to all-digit pre-release identifiers. "01" fails, while
    // "0" and "0a" pass. Build identifiers skip the rule.
    if (numeric_without_leading_zero && all_digits(id) && id.size() > 1 && id[0] == '0') {
      return false;
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos)
      return true;
    list.remove_prefix(dot + 1);
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view rest = text;
  if (!read_number(rest, version.major) || rest.empty() || rest[0] != '.') {
    return version_error(text, "expected major.minor.patch");
  }
  rest.remove_prefix(1);
  if (!read_number(rest, version.minor) || rest.empty() || rest[0] != '.') {
    return version_error(text, "expected major.minor.patch");
  }
  rest.remove_prefix(1);
  if (!read_number(rest, version.patch)) {
    return version_error(text, "expected major.minor.patch");
  }
  // The build part starts at the first "+", and everything before it must be a pre-release
  // beginning with "-". "1.0.0-rc.1+b.5" gives pre-release rc, 1 and build b, 5. "1.0.0x" fails as
  // an invalid pre-release.
  const std::size_t plus = rest.find('+');
  std::string_view pre = rest.substr(0, plus);
  if (!pre.empty()) {
    if (pre[0] != '-' || !read_identifiers(pre.substr(1), true, version.pre_release)) {
      return version_error(text, "invalid pre-release");
    }
  }
  if (plus != std::string_view::npos &&
      !read_identifiers(rest.substr(plus + 1), false, version.build)) {
    return version_error(text, "invalid build metadata");
  }
  return version;
}

}  // namespace kovalin::context
