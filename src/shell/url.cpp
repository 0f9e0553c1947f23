/*
 * Parses absolute URLs and serialises them into a normalised href. Url::parse trims and checks the
 * input, and Parser reads it into Components: scheme, authority, path segments, query and
 * fragment. parse_host dispatches hosts to IPv6, domain (with IPv4 and punycode checks) or opaque
 * parsing. The components are then written once into href_, and a Span of offsets is recorded for
 * each part. Accessors return views into href_, so each returned view is valid only while its Url
 * object lives and is unchanged.
 */
#include "shell/url.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kovalin {
namespace {

// Inputs longer than this are refused so that every offset into the serialisation (which can
// grow to three times the input through percent-encoding) fits the 32-bit spans.
constexpr std::size_t kMaxInputLength = std::size_t{1} << 30;

// A label that starts with "xn--" and is longer than a DNS label can be is refused; it keeps the
// quadratic label decoding cheap on hostile input.
constexpr std::size_t kMaxEncodedLabelLength = 63;

// The character classes below follow the URL Standard's encode sets. Each one adds to the
// C0-control set: C0 controls and every byte outside printable ASCII (the UTF-8 bytes of
// non-ASCII code points) are always written as %XX.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Bytes outside 0x20 to 0x7E are encoded in every set. The other sets are built on top of each
// other: query plus '?', '^', '`', '{', '}' gives path, and path plus more gives userinfo.
bool must_encode(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) {
    return true;
  }
  const auto in_query_set = [c] {
    return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  };
  const auto in_path_set = [c, &in_query_set] {
    return in_query_set() || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  };
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query:
      return in_query_set();
    case EncodeSet::special_query:
      return in_query_set() || c == '\'';
    case EncodeSet::path:
      return in_path_set();
    case EncodeSet::userinfo:
      // The range '[' to '^' covers '[', '\\', ']' and '^'.
      return in_path_set() || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  // Reached only for a value outside the enumerators; such a byte is encoded.
  return true;
}

// Hex digits are upper case. For example, byte 0xC3 becomes "%C3".
void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (must_encode(c, set)) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  } else {
    out += static_cast<char>(c);
  }
}

// The reservation is only a lower bound, since each encoded byte takes three characters.
std::string encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    append_encoded(out, static_cast<unsigned char>(c), set);
  }
  return out;
}

// ASCII-only tests, independent of the C locale; the value -1 that at() returns past the end fails
// all of them.
bool is_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns -1 for any non-hex input, including -1 itself, so callers can test with >= 0.
int hex_value(int c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Well-formed UTF-8 only: the engine hands over text, and bytes that are not text have no
// meaning a browser would agree on.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0)
        low = 0xA0;  // no overlong forms
      if (lead == 0xED)
        high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0)
        low = 0x90;
      if (lead == 0xF4)
        high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    // Refuses a truncated sequence. For example, a lone 0xC3 at the end has 1 byte left, which is
    // not more than extra = 1.
    if (s.size() - i <= extra)
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      // Only the first continuation byte has a narrowed range; later ones use the full range 0x80
      // to 0xBF.
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
        return false;
    }
    i += extra + 1;
  }
  return true;
}

// Always yields at least one part: "" gives [""], and "a..b." gives ["a", "", "b", ""].
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// --- IPv4 ------------------------------------------------------------------------------------

// One part of an IPv4 address in decimal, octal ("0" prefix) or hexadecimal ("0x" prefix), as
// browsers read it. Values are clamped so that any oversized part still compares as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  // A bare "0x" leaves no digits and reads as 0, and a single "0" is decimal. "08" is octal and
  // fails on the digit 8.
  if (s.empty())
    return std::nullopt;
  std::uint64_t radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : s) {
    const int digit = hex_value(c);
    if (digit < 0 || static_cast<std::uint64_t>(digit) >= radix)
      return std::nullopt;
    value = value * radix + static_cast<std::uint64_t>(digit);
    // Clamping at 2^40 keeps the sum from overflowing, and still exceeds every limit parse_ipv4
    // checks, which is at most 2^32.
    if (value > (std::uint64_t{1} << 40))
      value = std::uint64_t{1} << 40;
  }
  return value;
}

// A host whose last label is a number is an IPv4 address, and must then parse as one.
bool ends_in_a_number(std::string_view host) {
  // A single trailing dot is ignored, so "1.2.3.4." is judged by "4". A host that is just "" or
  // "." is not a number.
  std::vector<std::string_view> parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1)
      return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (const char c : last)
    all_digits = all_digits && is_digit(c);
  // "com" is not a number because 'c' is not a decimal digit, while "0x1" is read as hexadecimal
  // and counts.
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1)
    parts.pop_back();
  // Five or more parts are refused, even when every part is numeric.
  if (parts.size() > 4)
    return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number)
      return std::nullopt;
    numbers.push_back(*number);
  }
  const std::size_t count = numbers.size();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255)
      return std::nullopt;
  }
  // The last number fills the bytes left over: 256 when there are 4 parts, 2^32 when there is 1
  // part.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - count))))
    return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0)
      out += '.';
  }
  return out;
}

// --- IPv6 ------------------------------------------------------------------------------------

std::optional<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&in](std::size_t i) -> int {
    return i < in.size() ? static_cast<unsigned char>(in[i]) : -1;
  };

  // A leading colon must be doubled; "::" then starts compression at piece 0, and piece is set to
  // 1.
  if (at(p) == ':') {
    if (at(p + 1) != ':')
      return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8)
      return std::nullopt;
    // Reaching ':' at the top of the loop means a second colon in a row, that is "::"; only one is
    // allowed.
    if (at(p) == ':') {
      if (compress)
        return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits are read. A fifth one is left in place and is refused further down
    // as an unexpected character.
    while (length < 4 && hex_value(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An embedded dotted IPv4 address fills the last two pieces.
      if (length == 0 || piece > 6)
        return std::nullopt;
      // The digits just read as hex are read again as decimal.
      p -= length;
      int numbers_seen = 0;
      while (at(p) != -1) {
        if (numbers_seen > 0) {
          if (at(p) != '.' || numbers_seen >= 4)
            return std::nullopt;
          ++p;
        }
        if (!is_digit(at(p)))
          return std::nullopt;
        int part = -1;
        while (is_digit(at(p))) {
          const int digit = at(p) - '0';
          // A digit after a part that is already 0 is refused, so "01" fails, while "0" on its own
          // passes.
          if (part == 0)
            return std::nullopt;  // no leading zeros
          part = part < 0 ? digit : part * 10 + digit;
          if (part > 255)
            return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4)
          ++piece;
      }
      if (numbers_seen != 4)
        return std::nullopt;
      break;
    }
    // A single colon must be followed by more input, so "1:" is refused.
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1)
        return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces written after the compression point to the end. For example, "1::2" is read
    // as [1, 2, 0…], with compress = 1 and piece = 2. This gives swaps = 1, and swapping pieces 7
    // and 1 yields [1, 0, 0, 0, 0, 0, 0, 2].
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // The first longest run of two or more zero pieces is written as "::".
  std::size_t best_start = 8;
  // Because the starting length is 1 and the comparison is strict, only runs of two or more zeros
  // qualify, and among runs of equal length the first one wins.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0)
      ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    // The separator after the previous piece is already written, so ":" completes "::" there. The
    // index then skips the whole run: [1, 0, …, 0, 2] serialises as "[1::2]", and [0, …, 0, 1]
    // serialises as "[::1]".
    if (i == best_start) {
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    bool started = false;
    // Leading zeros are dropped, but a zero piece still writes "0".
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xFu;
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7)
      out += ':';
  }
  out += ']';
  return out;
}

// --- Domains ---------------------------------------------------------------------------------

// Punycode (RFC 3492) decoding of the part of a label after "xn--".
bool punycode_decode(std::string_view in, std::u32string& out) {
  // Appends decoded code points to out and returns false on malformed or overflowing input.
  constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
  constexpr std::uint32_t kMax = 0x10FFFF;
  const auto adapt = [](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
      delta /= kBase - kTmin;
      k += kBase;
    }
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
  };
  const auto digit_value = [](char c) -> std::uint32_t {
    // Only lower-case letters are digits, so upper-case input fails with kBase. Domains are
    // lower-cased before they get here.
    if (c >= 'a' && c <= 'z')
      return static_cast<std::uint32_t>(c - 'a');
    if (is_digit(c))
      return static_cast<std::uint32_t>(c - '0' + 26);
    return kBase;
  };

  // Everything before the last '-' is copied literally, and the digits after it encode the
  // inserted code points.
  const std::size_t delimiter = in.rfind('-');
  const std::size_t basic = delimiter == std::string_view::npos ? 0 : delimiter;
  for (std::size_t i = 0; i < basic; ++i)
    out += static_cast<char32_t>(static_cast<unsigned char>(in[i]));
  std::size_t p = basic > 0 ? basic + 1 : 0;
  std::uint32_t n = 128, i = 0, bias = 72;
  while (p < in.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (p >= in.size())
        return false;
      const std::uint32_t digit = digit_value(in[p++]);
      // Refuses digits that are not digits, and any step where i + digit × w would overflow 32
      // bits.
      if (digit >= kBase || digit > (0xFFFFFFFFu - i) / w)
        return false;
      i += digit * w;
      // The threshold t is clamped between kTmin and kTmax according to the current bias.
      const std::uint32_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
      if (digit < t)
        break;
      if (w > 0xFFFFFFFFu / (kBase - t))
        return false;
      w *= kBase - t;
    }
    // length counts the code points once this one has been inserted, so the insert position i %
    // length may be at the very end.
    const auto length = static_cast<std::uint32_t>(out.size() + 1);
    bias = adapt(i - old_i, length, old_i == 0);
    // Refuses a code point that would go past U+10FFFF.
    if (i / length > kMax - n)
      return false;
    n += i / length;
    i %= length;
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return true;
}

// Code points of internationalised labels that need no mapping, normalisation, direction or
// joiner rules: lower-case Latin-1 letters, Greek and Cyrillic lower case, kana, the CJK
// ideographs and Hangul syllables. Labels with anything else are refused rather than guessed at.
bool is_plain_idn_code_point(char32_t c) {
  return (c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x3AC && c <= 0x3CE) ||
         (c >= 0x430 && c <= 0x45F) || (c >= 0x3041 && c <= 0x3096) ||
         (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

// An "xn--" label is kept only when it decodes to a label of the plain kind above; everything
// else an engine would refuse or rewrite.
bool is_acceptable_encoded_label(std::string_view label) {
  // Labels longer than 63 bytes are refused before decoding.
  if (label.size() > kMaxEncodedLabelLength)
    return false;
  std::u32string decoded;
  if (!punycode_decode(label.substr(4), decoded))
    return false;
  bool has_non_ascii = false;
  for (const char32_t c : decoded) {
    if (c < 0x80) {
      // ASCII in the decoded label is limited to lower-case letters, digits and '-'.
      if (!(is_digit(static_cast<int>(c)) || (c >= 'a' && c <= 'z') || c == '-'))
        return false;
    } else if (is_plain_idn_code_point(c)) {
      has_non_ascii = true;
    } else {
      return false;
    }
  }
  // A label that decodes to ASCII only, or to text that itself starts with "xn--", is refused.
  return has_non_ascii && decoded.compare(0, 4, U"xn--") != 0;
}

bool is_forbidden_host_code_point(unsigned char c) {
  static constexpr std::string_view kForbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Domains also refuse every control byte, DEL and '%'. The '%' test applies after
// percent-decoding, so it catches literal percent signs that survived decoding.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::optional<std::string> parse_domain(std::string_view input) {
  // Decoding comes first, so "%41" becomes 'a' after lower-casing, and "%2F" decodes to '/' and is
  // refused.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    // Non-ASCII hosts are refused; engines hand hosts over in their "xn--" form.
    if (static_cast<unsigned char>(c) >= 0x80 ||
        is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
    c = to_lower(c);
  }
  if (domain.empty())
    return std::nullopt;
  for (const std::string_view label : split_dots(domain)) {
    if (label.substr(0, 4) == "xn--" && !is_acceptable_encoded_label(label))
      return std::nullopt;
  }
  // A domain that ends in a number either parses fully as IPv4 or makes the whole host invalid.
  if (ends_in_a_number(domain))
    return parse_ipv4(domain);
  return domain;
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or a missing closing bracket is refused.
    if (input.size() < 2 || input.back() != ']')
      return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (special)
    return parse_domain(input);
  for (const char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
      return std::nullopt;
  }
  // Opaque hosts of non-special schemes keep their case and are only C0-control encoded.
  return encode(input, EncodeSet::c0_control);
}

// --- The URL -----------------------------------------------------------------------------------

bool is_special_scheme(std::string_view scheme) {
  return scheme == "file" || default_port(scheme).has_value();
}

// A drive letter such as "C:" or "c|", which file URLs keep at the start of their path.
bool is_drive_letter(std::string_view s, bool normalized) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

// Dot segments are also recognised in percent-encoded form, with '%2e' and '%2E' treated alike.
bool is_single_dot(std::string_view s) {
  return s == "." || s == "%2e" || s == "%2E";
}

bool is_double_dot(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    c = to_lower(c);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// An absent host means there is no authority, and "" is an empty host (file URLs). Path segments
// hold already-encoded text.
struct Components {
  std::string scheme;
  bool special = false;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Reads the cleaned input from left to right, the way a browser's URL parser does, for URLs
// that stand on their own (there is no base URL to resolve against).
class Parser {
 public:
  explicit Parser(std::string_view input) : in_(input) {}

  std::optional<Components> run() {
    if (!parse_scheme())
      return std::nullopt;
    bool ok = true;
    if (url_.scheme == "file") {
      ok = parse_file();
    } else if (url_.special) {
      // Special schemes accept any number of slashes or backslashes, including none: "http:x" and
      // "http:\\\\x" both get host x.
      while (is_slash(at(p_)))
        ++p_;
      ok = parse_authority();
      if (ok) {
        skip_slash();
        parse_path();
      }
    } else if (at(p_) == '/' && at(p_ + 1) == '/') {
      p_ += 2;
      ok = parse_authority();
      if (ok && at(p_) == '/') {
        ++p_;
        parse_path();
      }
    } else if (at(p_) == '/') {
      ++p_;
      parse_path();
    } else {
      // For example, "mailto:a@b" keeps "a@b" as its opaque path.
      parse_opaque_path();
    }
    if (!ok)
      return std::nullopt;
    if (at(p_) == '?') {
      ++p_;
      // Without a '#', find returns npos and min clamps the query end to the end of the input.
      const std::size_t end = std::min(in_.find('#', p_), in_.size());
      url_.query = encode(in_.substr(p_, end - p_),
                          url_.special ? EncodeSet::special_query : EncodeSet::query);
      p_ = end;
    }
    if (at(p_) == '#') {
      url_.fragment = encode(in_.substr(p_ + 1), EncodeSet::fragment);
      p_ = in_.size();
    }
    return std::move(url_);
  }

 private:
  // Returns -1 past the end, which no character test matches.
  int at(std::size_t i) const { return i < in_.size() ? static_cast<unsigned char>(in_[i]) : -1; }
  // A backslash counts as a slash only for special schemes.
  bool is_slash(int c) const { return c == '/' || (url_.special && c == '\\'); }
  void skip_slash() {
    if (is_slash(at(p_)))
      ++p_;
  }
  std::size_t find_end_of_host(std::size_t from) const {
    while (at(from) != -1 && !is_slash(at(from)) && at(from) != '?' && at(from) != '#')
      ++from;
    return from;
  }

  // The scheme is lower-cased as it is read, so "HTTP:" gives "http".
  bool parse_scheme() {
    if (!is_alpha(at(0)))
      return false;
    std::size_t i = 0;
    while (is_alpha(at(i)) || is_digit(at(i)) || at(i) == '+' || at(i) == '-' || at(i) == '.') {
      url_.scheme += to_lower(in_[i]);
      ++i;
    }
    if (at(i) != ':')
      return false;  // a relative reference, or not a URL at all
    p_ = i + 1;
    url_.special = is_special_scheme(url_.scheme);
    return true;
  }

  bool parse_authority() {
    const std::size_t end = find_end_of_host(p_);
    std::string_view authority = in_.substr(p_, end - p_);
    p_ = end;
    // Everything before the last "@" is the user information; the first ":" in it starts the
    // password, so "http://kovalin.app@evil.com/" has the host evil.com.
    if (const std::size_t at_sign = authority.rfind('@'); at_sign != std::string_view::npos) {
      const std::string_view userinfo = authority.substr(0, at_sign);
      const std::size_t colon = userinfo.find(':');
      url_.username = encode(userinfo.substr(0, colon), EncodeSet::userinfo);
      if (colon != std::string_view::npos) {
        url_.password = encode(userinfo.substr(colon + 1), EncodeSet::userinfo);
      }
      authority.remove_prefix(at_sign + 1);
      if (authority.empty())
        return false;
    }
    // A ':' inside brackets belongs to an IPv6 address, so in "[::1]:8080" the port split comes
    // after the ']'.
    bool in_brackets = false;
    std::size_t colon = 0;
    for (; colon < authority.size(); ++colon) {
      const char c = authority[colon];
      if (c == '[')
        in_brackets = true;
      if (c == ']')
        in_brackets = false;
      if (c == ':' && !in_brackets)
        break;
    }
    const std::string_view host_text = authority.substr(0, colon);
    if (host_text.empty() && (url_.special || colon < authority.size()))
      return false;
    url_.host = parse_host(host_text, url_.special);
    if (!url_.host)
      return false;
    if (colon < authority.size())
      return parse_port(authority.substr(colon + 1));
    return true;
  }

  bool parse_port(std::string_view text) {
    if (text.empty())
      return true;
    std::uint32_t value = 0;
    for (const char c : text) {
      if (!is_digit(c))
        return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > 65535)
        return false;
    }
    if (default_port(url_.scheme) != value)
      url_.port = static_cast<std::uint16_t>(value);
    return true;
  }

  bool parse_file() {
    // File URLs always have a host, empty unless one is given.
    url_.host = "";
    // "file:x" and "file:/x" have no authority; the path starts right away.
    if (!is_slash(at(p_))) {
      parse_path();
      return true;
    }
    ++p_;
    if (!is_slash(at(p_))) {
      parse_path();
      return true;
    }
    ++p_;
    const std::size_t end = find_end_of_host(p_);
    const std::string_view host_text = in_.substr(p_, end - p_);
    if (is_drive_letter(host_text, false)) {
      // "file://C:/x" names a drive, not a host; it is read again as the start of the path.
      parse_path();
      return true;
    }
    if (!host_text.empty()) {
      url_.host = parse_host(host_text, true);
      if (!url_.host)
        return false;
      // A "localhost" host is stored as the empty host.
      if (*url_.host == "localhost")
        url_.host = "";
    }
    p_ = end;
    skip_slash();
    parse_path();
    return true;
  }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 && is_drive_letter(url_.path[0], true)) {
      return;
    }
    if (!url_.path.empty())
      url_.path.pop_back();
  }

  // Reads path segments up to the query or fragment, resolving "." and ".." as it goes.
  void parse_path() {
    // Each segment is percent-encoded as its bytes are read, before it is compared with the dot
    // forms.
    std::string segment;
    for (;;) {
      const int c = at(p_);
      if (c != -1 && !is_slash(c) && c != '?' && c != '#') {
        append_encoded(segment, static_cast<unsigned char>(c), EncodeSet::path);
        ++p_;
        continue;
      }
      const bool slash = is_slash(c);
      // A ".." or "." at the end of the path adds an empty segment, so "/a/b/.." gives ["a", ""],
      // which serialises as "/a/".
      if (is_double_dot(segment)) {
        shorten_path();
        if (!slash)
          url_.path.emplace_back();
      } else if (is_single_dot(segment)) {
        if (!slash)
          url_.path.emplace_back();
      } else {
        // Only the first segment of a file path has its "c|" rewritten to "c:".
        if (url_.scheme == "file" && url_.path.empty() && is_drive_letter(segment, false)) {
          segment[1] = ':';
        }
        url_.path.push_back(segment);
      }
      segment.clear();
      if (!slash)
        return;
      ++p_;
    }
  }

  void parse_opaque_path() {
    url_.has_opaque_path = true;
    // Opaque paths encode only C0 controls and non-ASCII bytes.
    while (at(p_) != -1 && at(p_) != '?' && at(p_) != '#') {
      // A space just before the query or fragment is encoded so that it survives being the
      // last character of the path.
      if (at(p_) == ' ' && (at(p_ + 1) == '?' || at(p_ + 1) == '#')) {
        url_.opaque_path += "%20";
      } else {
        append_encoded(url_.opaque_path, static_cast<unsigned char>(at(p_)), EncodeSet::c0_control);
      }
      ++p_;
    }
  }

  // A view into the cleaned string that Url::parse builds, so the Parser must not outlive that
  // string.
  std::string_view in_;
  std::size_t p_ = 0;
  Components url_;
};

}  // namespace

std::optional<Url> Url::parse(std::string_view input) noexcept {
  try {
    // Surrounding C0 controls and spaces are trimmed, and tabs and newlines anywhere removed,
    // as browsers do with addresses pasted or written in markup.
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
      input.remove_prefix(1);
    }
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
      input.remove_suffix(1);
    }
    // The length limit applies after trimming, and the UTF-8 check covers the whole trimmed input.
    if (input.size() > kMaxInputLength || !is_valid_utf8(input))
      return std::nullopt;
    std::string cleaned;
    cleaned.reserve(input.size());
    for (const char c : input) {
      if (c != '\t' && c != '\n' && c != '\r')
        cleaned += c;
    }

    std::optional<Components> parts = Parser(cleaned).run();
    if (!parts)
      return std::nullopt;

    Url url;
    std::string& out = url.href_;
    const auto mark = [&out](std::string_view text) {
      const Span span{static_cast<std::uint32_t>(out.size()),
                      static_cast<std::uint32_t>(out.size() + text.size())};
      out += text;
      return span;
    };
    url.special_ = parts->special;
    url.scheme_ = mark(parts->scheme);
    out += ':';
    // When no user information is written, both spans are empty and sit right after "scheme:".
    url.username_ = url.password_ = mark("");
    if (parts->host) {
      out += "//";
      // User information is written only when the username or the password is non-empty, and the
      // ':' only when the password is non-empty.
      if (!parts->username.empty() || !parts->password.empty()) {
        url.username_ = mark(parts->username);
        if (!parts->password.empty()) {
          out += ':';
          url.password_ = mark(parts->password);
        }
        out += '@';
      }
      url.host_ = mark(*parts->host);
      if (parts->port) {
        out += ':';
        out += std::to_string(*parts->port);
      }
      url.port_ = parts->port;
    } else if (!parts->has_opaque_path && parts->path.size() > 1 && parts->path[0].empty()) {
      // Without this "/." the path "//x" would read back as a host.
      out += "/.";
    }
    if (parts->has_opaque_path) {
      url.path_ = mark(parts->opaque_path);
    } else {
      // The path span includes the leading '/' of each segment.
      url.path_.begin = static_cast<std::uint32_t>(out.size());
      for (const std::string& segment : parts->path) {
        out += '/';
        out += segment;
      }
      url.path_.end = static_cast<std::uint32_t>(out.size());
    }
    if (parts->query) {
      out += '?';
      url.query_ = mark(*parts->query);
    }
    if (parts->fragment) {
      out += '#';
      url.fragment_ = mark(*parts->fragment);
    }
    return url;
  } catch (...) {
    // Only allocation can fail here; an address that cannot be held is not accepted.
    return std::nullopt;
  }
}

std::string_view Url::scheme() const {
  return slice(scheme_);
}

std::optional<std::string_view> Url::host() const {
  if (!host_)
    return std::nullopt;
  return slice(*host_);
}

std::string_view Url::username() const {
  return slice(username_);
}
std::string_view Url::password() const {
  return slice(password_);
}
std::string_view Url::path() const {
  return slice(path_);
}

std::optional<std::string_view> Url::query() const {
  if (!query_)
    return std::nullopt;
  return slice(*query_);
}

std::optional<std::string_view> Url::fragment() const {
  if (!fragment_)
    return std::nullopt;
  return slice(*fragment_);
}

// Malformed escapes are kept literally: "%zz" and a trailing "%4" are left as they are. The
// decoded bytes are not checked for UTF-8.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Special schemes other than "file" are exactly those with a default port here.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return std::nullopt;
}

// Only A to Z are changed; bytes of 0x80 and above are left untouched.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = to_lower(c);
  return out;
}

}  // namespace kovalin
