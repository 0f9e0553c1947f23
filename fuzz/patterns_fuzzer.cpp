// Feeds arbitrary glob and URL patterns with arbitrary labels and addresses to the access
// table's matchers. Input layout: pattern line, then the label or address.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge/patterns.h"
#include "fuzz_input.h"
#include "shell/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovalin;
  fuzz::Lines lines(data, size);
  const std::string_view pattern = lines.next();
  const std::string_view subject = lines.rest();

  const bool matched = bridge::glob_match(pattern, subject);
  // A pattern matches itself whenever it holds no character with a meaning of its own.
  if (pattern.find_first_of("*?[") == std::string_view::npos &&
      bridge::glob_match(pattern, pattern) != true) {
    std::abort();
  }
  // "*" around a matching pattern still matches.
  if (matched && !bridge::glob_match("*" + std::string(pattern) + "*", subject))
    std::abort();

  if (const auto url = Url::parse(subject))
    (void)bridge::url_pattern_match(pattern, *url);
  return 0;
}
