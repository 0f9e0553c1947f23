#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Reads a fuzzer's bytes as a sequence of lines, so that one input describes a whole request
// deterministically.
namespace kovalin::fuzz {

class Lines {
 public:
  Lines(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next line without its "\n"; the whole rest when there is no "\n" left.
  std::string_view next() {
    const std::size_t end = rest_.find('\n');
    const std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return line;
  }
  std::string_view rest() const { return rest_; }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The invoke key the fuzz targets' bridges are built with; the seed corpus carries it, so that
// inputs get past the key check into routing.
inline constexpr std::string_view kFuzzInvokeKey = "0123456789abcdefghij";

// Stops the run, so that libFuzzer keeps the input, when a property does not hold.
inline void check(bool condition) {
  if (!condition)
    std::abort();
}

}  // namespace kovalin::fuzz
