#include "bridge/wire_text.h"

#include <cstddef>
#include <limits>

namespace kovalin::bridge::wire {

namespace {

void append_replacement(std::string& out) {
  out += "\xEF\xBF\xBD";
}

bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// Walks a JSON document without building it: it finds syntax errors exactly where the full
// reader would, and stops at the first array or object that goes deeper than the limit.
class DepthCheck final : public nlohmann::json::json_sax_t {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& failure) override {
    error_position = position;
    error_text = failure.what();
    error_token = last_token;
    return false;
  }

  bool too_deep = false;
  std::optional<std::size_t> error_position;
  std::string error_text;
  std::string error_token;

 private:
  bool enter() {
    if (++depth_ > kJsonDepthLimit) {
      too_deep = true;
      return false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

// The longest piece of the input a failure text quotes. The reader quotes everything it read of
// the failing token, which for an unterminated string is the rest of the body: a few megabytes
// of request must not come back as a few megabytes of error text.
constexpr std::size_t kQuotedTokenLimit = 64;

// The reader's own words for a syntax error: its message without the leading exception id and
// position, which we write in our own form, and with a long quoted token cut to its end.
std::string describe_parse_error(std::string_view what, std::string_view token) {
  std::string description(what);
  const std::size_t prefix = what.find("parse error");
  if (prefix != std::string_view::npos) {
    const std::size_t colon = what.find(": ", prefix);
    if (colon != std::string_view::npos)
      description = what.substr(colon + 2);
  }
  if (token.size() > kQuotedTokenLimit) {
    const std::string quoted = "last read: '" + std::string(token) + "'";
    const std::size_t at = description.find(quoted);
    if (at != std::string::npos) {
      description.replace(
          at, quoted.size(),
          "last read: '..." + std::string(token.substr(token.size() - kQuotedTokenLimit)) + "'");
    }
  }
  return description;
}

// " at line L column C" for the byte at `index` (0-based; the text's size means the end).
std::string position_text(std::string_view text, std::size_t index) {
  if (index > text.size())
    index = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(index - line_start + 1);
}

// The offset of the first "[" or "{" that opens a level deeper than the limit. Only called on a
// prefix the reader has accepted, where counting brackets outside strings is exact.
std::size_t first_too_deep_bracket(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonDepthLimit)
        return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

bool is_visible_ascii(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E))
      return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max())
      return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // How many continuation bytes the lead byte asks for, and the range the first of them must
    // fall in (narrower for leads that could start overlong forms, surrogates or values past
    // U+10FFFF).
    std::size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in_range(lead, 0xC2, 0xDF)) {
      needed = 1;
    } else if (lead == 0xE0) {
      needed = 2;
      low = 0xA0;
    } else if (in_range(lead, 0xE1, 0xEC) || lead == 0xEE || lead == 0xEF) {
      needed = 2;
    } else if (lead == 0xED) {
      needed = 2;
      high = 0x9F;
    } else if (lead == 0xF0) {
      needed = 3;
      low = 0x90;
    } else if (in_range(lead, 0xF1, 0xF3)) {
      needed = 3;
    } else if (lead == 0xF4) {
      needed = 3;
      high = 0x8F;
    } else {
      append_replacement(out);
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool complete = true;
    for (std::size_t k = 0; k < needed; ++k) {
      if (i + taken >= bytes.size()) {
        complete = false;
        break;
      }
      const auto next = static_cast<unsigned char>(bytes[i + taken]);
      const bool fits = k == 0 ? in_range(next, low, high) : in_range(next, 0x80, 0xBF);
      if (!fits) {
        complete = false;
        break;
      }
      ++taken;
    }
    if (complete) {
      out.append(bytes.substr(i, taken));
    } else {
      append_replacement(out);
    }
    i += taken;
  }
  return out;
}

Result<nlohmann::json> parse_json(std::string_view text) {
  DepthCheck check;
  nlohmann::json::sax_parse(text, &check);
  if (check.error_position) {
    // The reader counts the byte it failed on as read: its position is one past that byte.
    const std::size_t at = *check.error_position == 0 ? 0 : *check.error_position - 1;
    return Error{describe_parse_error(check.error_text, check.error_token) +
                 position_text(text, at)};
  }
  if (check.too_deep) {
    return Error{"recursion limit exceeded" + position_text(text, first_too_deep_bracket(text))};
  }
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded())
    return Error{"invalid JSON" + position_text(text, 0)};
  return value;
}

std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_for_script(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (json_text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += json_text[i];
    }
  }
  return out;
}

std::string script_string_literal(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace kovalin::bridge::wire
