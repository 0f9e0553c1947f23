#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "shell/result.h"

// The message channel, the transport a document falls back to when its requests to the "ipc"
// protocol fail: the text a page posts, and the scripts the shell evaluates to answer it.
namespace kovalin::bridge {

struct ChannelOptions {
  Headers headers;                           // "headers": an object of strings; empty when absent
  bool custom_protocol_ipc_blocked = false;  // "customProtocolIpcBlocked"; false when absent
};

struct ChannelMessage {
  std::string cmd;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  nlohmann::json payload;                 // null when the member is absent
  std::optional<ChannelOptions> options;  // absent (or null) in the text: nothing
  std::string invoke_key;                 // the invoke-key field
};

// Reads a posted text: a JSON object with the string "cmd", the unsigned 32-bit integers
// "callback" and "error", "payload" (any value), "options" (an object, or absent or null) and
// the invoke-key field (a string). Other members are ignored. A failure's text says what was
// wrong; it is what the page's console shows.
Result<ChannelMessage> parse_channel_message(std::string_view text);

// The script that reports a text on the page's console as an error.
std::string console_error_script(std::string_view text);

// The script that hands an answer to the page: runCallback on the bridge object with the error
// identifier and the failure value, or with the callback identifier and the success value (a
// byte answer as an array of numbers).
std::string delivery_script(const Answer& answer, std::uint32_t callback, std::uint32_t error);

// The failure a page receives in place of an answer whose JSON text cannot be read.
inline constexpr std::string_view kUnreadableAnswer = "the command's answer is not valid JSON";

// Said on the console when the document that posted a message has an address that is not a URL:
// the message is then dropped, since without a URL its origin cannot be classified.
inline constexpr std::string_view kUnreadableDocumentAddress =
    "Kovalin: a bridge message was dropped because the posting document's address is not a valid "
    "URL";

}  // namespace kovalin::bridge
