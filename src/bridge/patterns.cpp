/*
 * Matches window and web view labels, and calling documents' addresses, against the glob and URL
 * pattern languages. Text is first decoded into code points, with each invalid byte mapped above
 * U+10FFFF. The pattern is compiled into tokens, and a backtracking matcher that remembers only
 * the latest star walks the text. URL patterns are split into scheme, host, port and optional
 * path, and each part is checked on its own against the parsed Url. The glob matcher handles the
 * scheme, the host and the path. Nothing is cached: each call decodes and compiles anew.
 */
#include "bridge/patterns.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/wire_text.h"

#include "shell/url.h"

namespace kovalin::bridge {

namespace {

// A byte of an invalid UTF-8 sequence becomes a value above every code point, so that it matches
// only itself.
constexpr char32_t kInvalidByteBase = 0x110000;

// Decodes by lead-byte class; 0x80–0xC1 and 0xF5–0xFF get length 0 and so are invalid. Example:
// "é" as C3 A9 gives length 2 and value 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07u;
    }
    // A sequence cut off by the end of the text is invalid. Only its lead byte is consumed, and
    // each following byte is then tried afresh.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) {
        valid = false;
      } else {
        value = (value << 6) | (next & 0x3Fu);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid too.
    if (valid) {
      // Indexed by sequence length. E0 80 80 decodes to 0, below 0x800, so it is rejected as
      // overlong.
      static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        valid = false;
      }
    }
    if (valid) {
      out.push_back(value);
      i += length;
    } else {
      // A lone 0xFF becomes 0x1100FF, which only the same byte in a pattern can equal.
      out.push_back(kInvalidByteBase + lead);
      ++i;
    }
  }
  return out;
}

// One compiled glob element. literal is read only by the literal kind; negated and ranges are read
// only by set.
struct Token {
  enum class Kind { any_run, any_one, literal, set };
  static Token of(Kind kind, char32_t literal = 0) {
    Token token;
    token.kind = kind;
    token.literal = literal;
    return token;
  }

  Kind kind = Kind::literal;
  char32_t literal = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive

  // any_run yields false here because match_tokens tests for stars before it calls this. Example:
  // "[!a-c]" on 'b': inside is true and negated is true, so the result is false.
  bool matches(char32_t c) const {
    switch (kind) {
      case Kind::any_one:
        return true;
      case Kind::literal:
        return c == literal;
      case Kind::set: {
        bool inside = false;
        for (const auto& [low, high] : ranges) {
          if (c >= low && c <= high)
            inside = true;
        }
        return inside != negated;
      }
      case Kind::any_run:
        break;
    }
    return false;
  }
};

// Example: "a**?" compiles to literal 'a', one any_run and one any_one.
std::vector<Token> compile_glob(const std::vector<char32_t>& pattern) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char32_t c = pattern[i];
    if (c == U'*') {
      // A run of stars means the same as one.
      if (tokens.empty() || tokens.back().kind != Token::Kind::any_run) {
        tokens.push_back(Token::of(Token::Kind::any_run));
      }
      ++i;
      continue;
    }
    if (c == U'?') {
      tokens.push_back(Token::of(Token::Kind::any_one));
      ++i;
      continue;
    }
    if (c == U'[') {
      std::size_t j = i + 1;
      Token set = Token::of(Token::Kind::set);
      if (j < pattern.size() && (pattern[j] == U'!' || pattern[j] == U'^')) {
        set.negated = true;
        ++j;
      }
      // Lets a "]" right after "[" or the negation mark be a member: "[]a]" holds ']' and 'a'.
      bool first = true;
      bool closed = false;
      while (j < pattern.size()) {
        if (pattern[j] == U']' && !first) {
          closed = true;
          break;
        }
        first = false;
        const char32_t low = pattern[j];
        // A "-" just before "]" is a member: "[a-]" holds 'a' and '-'.
        if (j + 2 < pattern.size() && pattern[j + 1] == U'-' && pattern[j + 2] != U']') {
          const char32_t high = pattern[j + 2];
          // A backwards range ("z-a") holds nothing.
          if (low <= high)
            set.ranges.emplace_back(low, high);
          j += 3;
        } else {
          set.ranges.emplace_back(low, low);
          ++j;
        }
      }
      // When unclosed, the set is dropped and "[" falls through as a literal. Scanning resumes at
      // i + 1, so what followed is compiled as ordinary tokens.
      if (closed) {
        tokens.push_back(std::move(set));
        i = j + 1;
        continue;
      }
      // An unclosed "[" is an ordinary character.
    }
    tokens.push_back(Token::of(Token::Kind::literal, c));
    ++i;
  }
  return tokens;
}

// Trace "a*c" against "abc": 'a' matches, and the star records t = 2, s = 1. 'c' fails on 'b', so
// the star takes 'b' and s becomes 2. 'c' then matches, and t reaches 3, the token count.
bool match_tokens(const std::vector<Token>& tokens, const std::vector<char32_t>& text) {
  // Every token but "*" takes exactly one character, so it is enough to remember the latest
  // star and let it take one more character whenever what follows it fails.
  std::size_t t = 0;
  std::size_t s = 0;
  std::optional<std::size_t> star_token;
  std::size_t star_text = 0;
  while (s < text.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Kind::any_run) {
      star_token = t;
      star_text = s;
      ++t;
    } else if (t < tokens.size() && tokens[t].matches(text[s])) {
      ++t;
      ++s;
    } else if (star_token) {
      t = *star_token + 1;
      s = ++star_text;
    } else {
      return false;
    }
  }
  // Trailing stars may take the empty run, so "ab*" matches "ab".
  while (t < tokens.size() && tokens[t].kind == Token::Kind::any_run)
    ++t;
  return t == tokens.size();
}

// scheme and host are held lower-cased. port is read only when port_kind is exact. A missing path
// means any path and query.
struct UrlPattern {
  std::string scheme;
  std::string host;
  bool host_literal = false;  // an IPv6 address: its brackets are not a glob set
  enum class Port { absent, any, exact } port_kind = Port::absent;
  std::uint16_t port = 0;
  std::optional<std::string> path;
};

std::optional<UrlPattern> read_url_pattern(std::string_view pattern) {
  const std::size_t separator = pattern.find("://");
  if (separator == std::string_view::npos || separator == 0)
    return std::nullopt;
  UrlPattern out;
  out.scheme = ascii_lower(pattern.substr(0, separator));
  std::string_view rest = pattern.substr(separator + 3);
  // The path keeps its leading "/", and any "?" in it stays part of the path glob.
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos)
    out.path = std::string(rest.substr(slash));

  std::string_view host = authority;
  std::optional<std::string_view> port;
  // The host keeps its brackets. Anything after "]" must be ":" and a port.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    host = authority.substr(0, close + 1);
    out.host_literal = true;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return std::nullopt;
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty())
    return std::nullopt;
  out.host = ascii_lower(host);
  if (port) {
    if (*port == "*") {
      out.port_kind = UrlPattern::Port::any;
    } else {
      if (port->empty() || port->size() > 5)
        return std::nullopt;
      const auto value = wire::parse_u32_decimal(*port);
      // parse_u32_decimal accepts a leading '+', so it is refused here: "+80" and "65536" both
      // fail.
      if (!value || *value > 65535 || port->front() == '+')
        return std::nullopt;
      out.port_kind = UrlPattern::Port::exact;
      out.port = static_cast<std::uint16_t>(*value);
    }
  }
  return out;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view label) {
  return match_tokens(compile_glob(code_points(pattern)), code_points(label));
}

bool url_pattern_match(std::string_view pattern, const Url& url) {
  const auto parts = read_url_pattern(pattern);
  if (!parts)
    return false;
  if (!glob_match(parts->scheme, url.scheme()))
    return false;
  const auto host = url.host();
  if (!host)
    return false;
  // A bracketed host is compared whole, since its brackets would otherwise compile into a glob
  // set.
  if (parts->host_literal ? parts->host != *host : !glob_match(parts->host, *host))
    return false;
  switch (parts->port_kind) {
    // Any port the Url reports fails a pattern that names none.
    case UrlPattern::Port::absent:
      if (url.port())
        return false;
      break;
    case UrlPattern::Port::any:
      break;
    case UrlPattern::Port::exact: {
      const auto port = url.port() ? url.port() : default_port(url.scheme());
      if (port != parts->port)
        return false;
      break;
    }
  }
  if (parts->path) {
    // Example: "/a?b=1" is matched by "/a[?]*"; a bare "?" there would match any character.
    std::string target(url.path());
    if (const auto query = url.query()) {
      target += '?';
      target += *query;
    }
    if (!glob_match(*parts->path, target))
      return false;
  }
  return true;
}

}  // namespace kovalin::bridge
