// Feeds arbitrary bytes to the URL parser, which reads every address the web engine and pages
// hand the program (navigation targets, Origin headers, posting documents' addresses). Beyond
// not crashing, an accepted URL must be a fixed point: its serialisation parses again to the
// same URL, and its parts are slices of that serialisation.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovalin;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto url = Url::parse(input);
  if (!url)
    return 0;
  const auto again = Url::parse(url->href());
  if (!again || again->href() != url->href() || again->host() != url->host() ||
      again->port() != url->port() || again->scheme() != url->scheme()) {
    std::abort();
  }
  if (url->href().find(url->scheme()) != 0)
    std::abort();
  if (const auto host = url->host(); host && url->href().find(*host) == std::string::npos) {
    std::abort();
  }
  return 0;
}
