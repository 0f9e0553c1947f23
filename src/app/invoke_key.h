#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kovalin::app {

// The bytes an invoke key is made from.
using InvokeKeyBytes = std::array<std::uint8_t, 16>;

// The 85 characters of the invoke key's alphabet (ZeroMQ's Z85), indexed by digit value.
inline constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Z85 text of 16 bytes: four big-endian 32-bit groups, five base-85 digits each, most
// significant first. Always 20 characters.
std::string encode_invoke_key(const InvokeKeyBytes& bytes);

// A fresh invoke key for this run: 16 bytes from the operating system's random source, encoded.
std::string make_invoke_key();

}  // namespace kovalin::app
