#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovalin {

// An absolute URL with URL-Standard semantics for the forms the web engine hands over:
// special schemes with lower-cased hosts, default ports dropped, the "/" path of an empty
// special path, and percent-encoding as a browser writes it. The parser is strict: input it
// does not understand is refused rather than guessed at, so that every URL it accepts means
// exactly what a browser would make of it.
class Url {
 public:
  // Parses an absolute URL. Returns nothing for relative references and for any input the
  // parser does not accept. Never throws, whatever the bytes.
  static std::optional<Url> parse(std::string_view input) noexcept;

  // The serialisation, as a browser's `href` writes it.
  const std::string& href() const { return href_; }
  // Lower-case scheme without the ":".
  std::string_view scheme() const;
  // The host as serialised (a domain in lower case, a dotted IPv4 address, or an IPv6 address
  // in brackets); nothing when the URL has no host (mailto:, data:, about:blank).
  std::optional<std::string_view> host() const;
  // The port, when one is given and it is not the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  std::string_view username() const;
  std::string_view password() const;
  std::string_view path() const;
  // Query and fragment without their "?" and "#"; nothing when absent.
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;
  bool is_special() const { return special_; }

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  std::string_view slice(Span s) const {
    return std::string_view(href_).substr(s.begin, s.end - s.begin);
  }

  std::string href_;
  Span scheme_;
  Span username_;
  Span password_;
  std::optional<Span> host_;
  std::optional<std::uint16_t> port_;
  Span path_;
  std::optional<Span> query_;
  std::optional<Span> fragment_;
  bool special_ = false;
};

// Decodes "%XY" escapes (hex digits in either case); a "%" not followed by two hex digits stays
// as it is. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

// The default port of a special scheme with ports (http, https, ws, wss, ftp); nothing for any
// other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The text with ASCII upper-case letters made lower-case; other bytes unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace kovalin
