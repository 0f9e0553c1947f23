#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

// Small readers and writers for the texts that cross the bridge: header values, identifiers,
// the percent-encoded command path, JSON bodies and the scripts the shell evaluates in pages.
namespace kovalin::bridge::wire {

// Whether a header value holds only visible ASCII: the printable characters from space to "~",
// and tab. Anything else (controls, DEL, any byte above 0x7F) is not a string we accept.
bool is_visible_ascii(std::string_view value);

// An unsigned 32-bit decimal: an optional leading "+", then at least one digit and nothing else
// (leading zeros allowed), at most 4294967295. An empty text, a lone "+" and any "-" fail.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

// Reads bytes as UTF-8, replacing each maximal invalid subsequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The deepest nesting of arrays and objects our JSON reader accepts. Deeper documents are
// refused with "recursion limit exceeded": every later step (copying, writing) walks a value
// recursively, and a page must not be able to exhaust the stack with a few kilobytes of brackets.
inline constexpr std::size_t kJsonDepthLimit = 128;

// Parses a complete JSON text. A failure's message is the reader's description followed by
// " at line L column C": L counts lines from 1, C counts bytes from 1 within the line, and at the
// end of the input C is one past the line's last byte. Where the reader quotes what it last
// read, a quotation longer than 64 bytes is cut to "..." and its last 64 bytes.
Result<nlohmann::json> parse_json(std::string_view text);

// Writes a JSON value as JSON text (compact, UTF-8; invalid UTF-8 in strings is replaced).
std::string to_json_text(const nlohmann::json& value);

// Makes a JSON text safe to place into a script as an expression: U+2028 and U+2029, which are
// JSON but were line terminators for older script engines, are written as escapes. They can
// only occur inside string literals of a JSON text, so the value is unchanged.
std::string json_for_script(std::string_view json_text);

// A script string literal (JSON form, ASCII only) holding the given text; invalid UTF-8 in the
// text is replaced by U+FFFD.
std::string script_string_literal(std::string_view text);

}  // namespace kovalin::bridge::wire
