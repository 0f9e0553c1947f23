/*
 * Serves compiled-in front-end files. A lookup scans the entry list for an exact path, and a read
 * decompresses the stored brotli bytes in one streaming pass. Entries only view their paths and
 * bytes, so that data must outlive the asset set.
 */
#include "context/assets.h"

#include <brotli/decode.h>

#include <memory>

#include "context/embedded.h"

namespace kovalin::context {

std::optional<std::span<const std::uint8_t>> EmbeddedAssets::find(std::string_view path) const {
  // This is a linear scan, and with duplicate paths the first entry wins.
  for (const Entry& entry : entries_) {
    if (entry.path == path)
      return entry.compressed;
  }
  return std::nullopt;
}

Result<std::string> EmbeddedAssets::read(std::string_view path) const {
  const auto stored = find(path);
  if (!stored)
    return Error{"asset not found: " + std::string(path)};
  return brotli_decode(*stored);
}

Result<std::string> brotli_decode(std::span<const std::uint8_t> compressed) {
  // The unique_ptr releases the decoder state on every return path, errors included.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state)
    return Error{"out of memory"};
  std::string out;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  // Output is drained through this fixed buffer. The decoder reports NEEDS_MORE_OUTPUT whenever it
  // fills, and the loop appends and calls again, so 10000 decoded bytes arrive in chunks of at
  // most 4096 over at least three calls.
  std::uint8_t buffer[4096];
  while (true) {
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Success with input left over means bytes follow the stream's end. These are refused
        // rather than ignored.
        if (available_in != 0)
          return Error{"brotli stream followed by extra bytes"};
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      // All input is handed over in the first call, so a request for more input means the stream
      // is cut short.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Error{"brotli stream is truncated"};
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return Error{std::string("brotli stream is corrupt: ") +
                     BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))};
    }
  }
}

EmbeddedAssets program_assets() {
  // "/index.html" is the only entry, so every other path reads as not found.
  return EmbeddedAssets({{"/index.html", embedded::placeholder_index_html()}});
}

}  // namespace kovalin::context
