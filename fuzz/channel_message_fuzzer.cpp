// Feeds arbitrary texts to the message-channel handler.
//
// Input layout: the first line is the posting document's address, the rest is the posted text.
// A first byte "W" of the address line picks the bridge over the shipped table with Windows
// addresses (the byte is dropped), any other the one with grants and Linux addresses.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/bridge.h"
#include "bridge/channel_message.h"
#include "fuzz_bridge.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovalin;
  using fuzz::check;
  fuzz::Lines lines(data, size);
  std::string_view address = lines.next();
  const bool windows = !address.empty() && address.front() == 'W';
  if (windows)
    address.remove_prefix(1);
  const std::string_view text = lines.rest();

  // The parser alone: whatever it reads can be written again.
  if (auto message = bridge::parse_channel_message(text); message.ok()) {
    (void)message.value().payload.dump();
    (void)nlohmann::json(message.value().cmd)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  // The whole handler: at most one script per message, never a raw line separator in it.
  int scripts = 0;
  const auto& pair = fuzz::bridges();
  const bridge::Bridge& target = windows ? pair.windows : pair.linux_form;
  const bridge::WebViewInfo web_view{"main", "main", {"ipc", "asset"}};
  target.handle_channel_message(text, address, web_view, [&](std::string script) {
    ++scripts;
    check(script.find("\xE2\x80\xA8") == std::string::npos);
    check(script.find("\xE2\x80\xA9") == std::string::npos);
    check(script.starts_with("console.error(\"") ||
          script.starts_with("window.__KOVALIN_BRIDGE__.runCallback("));
    check(script.ends_with(")"));
  });
  check(scripts <= 1);
  return 0;
}
