#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace kovalin::context {

// The files of the front-end folder, compiled in brotli-compressed and looked up by exact path.
class EmbeddedAssets {
 public:
  struct Entry {
    std::string_view path;
    std::span<const std::uint8_t> compressed;
  };

  explicit EmbeddedAssets(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // The stored (compressed) bytes for a path such as "/index.html"; nothing for any other path.
  std::optional<std::span<const std::uint8_t>> find(std::string_view path) const;
  // The decompressed contents for a path.
  Result<std::string> read(std::string_view path) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Decodes one brotli stream (RFC 7932) that must end exactly at the end of the input.
Result<std::string> brotli_decode(std::span<const std::uint8_t> compressed);

// The program's assets: the placeholder page at "/index.html".
EmbeddedAssets program_assets();

}  // namespace kovalin::context
