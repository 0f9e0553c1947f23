#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace kovalin::context {

// A semantic version: major.minor.patch with optional pre-release and build identifiers.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Parses a semantic version strictly: three numeric parts without leading zeros, then an
// optional "-" pre-release and an optional "+" build, each a dot-separated list of non-empty
// identifiers of ASCII letters, digits and "-" (numeric pre-release identifiers without leading
// zeros). Nothing else is accepted: no "v" prefix, no spaces, no missing parts.
Result<SemVer> parse_semver(std::string_view text);

}  // namespace kovalin::context
