#pragma once

#include <cstdint>
#include <span>

namespace kovalin::context {

// An image of 8-bit red, green, blue and alpha channels, rows top to bottom, no padding.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The window icon of every window without one of its own: the 32 × 32 image of the
// executable's icon, used where it lies in the program's constant data.
Icon default_window_icon();

}  // namespace kovalin::context
