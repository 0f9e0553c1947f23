/*
 * Makes the invoke key: 16 random bytes, each four packed big-endian into 32 bits and written as
 * five base-85 digits.
 */
#include "app/invoke_key.h"

#include "platform/process.h"

namespace kovalin::app {

std::string encode_invoke_key(const InvokeKeyBytes& bytes) {
  std::string key(20, '\0');
  for (std::size_t group = 0; group < 4; ++group) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = (value << 8) | bytes[group * 4 + i];
    }
    // Fills from the group's last slot backwards, so a group of value 1 yields the digits 0, 0, 0,
    // 0, 1.
    for (std::size_t digit = 5; digit-- > 0;) {
      key[group * 5 + digit] = kZ85Alphabet[value % 85];
      value /= 85;
    }
  }
  return key;
}

std::string make_invoke_key() {
  InvokeKeyBytes bytes{};
  platform::fill_random(bytes);
  return encode_invoke_key(bytes);
}

}  // namespace kovalin::app
