#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/access_table.h"
#include "shell/url.h"

namespace kovalin::bridge {

// Request or response headers in arrival order; names compare without regard to ASCII case.
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> entries) : entries_(entries) {}

  void add(std::string name, std::string value) {
    entries_.emplace_back(std::move(name), std::move(value));
  }
  // Replaces every header of that name with one of the given value.
  void set(std::string name, std::string value) {
    std::erase_if(entries_, [&](const auto& entry) { return same_name(entry.first, name); });
    add(std::move(name), std::move(value));
  }
  // The first value of a header; nothing when it is absent.
  std::optional<std::string_view> get(std::string_view name) const {
    for (const auto& [n, v] : entries_) {
      if (same_name(n, name))
        return std::string_view(v);
    }
    return std::nullopt;
  }
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  static bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      };
      if (lower(a[i]) != lower(b[i]))
        return false;
    }
    return true;
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// A request's body: raw bytes, or a JSON value.
using Body = std::variant<std::vector<std::uint8_t>, nlohmann::json>;

// A well-formed request from either transport, handed to routing.
struct RequestRecord {
  std::string command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  Url origin;
  Body body;
  Headers headers;
  std::string invoke_key;
};

// What a command or routing answers: a success (JSON text or bytes) or a failure (a JSON value;
// every refusal is a JSON string).
struct Answer {
  enum class Kind { success_json, success_bytes, failure };
  Kind kind = Kind::failure;
  std::string json;                 // success_json: JSON text; failure: JSON text of the value
  std::vector<std::uint8_t> bytes;  // success_bytes

  static Answer failure(std::string_view text) {
    // Invalid UTF-8 is replaced rather than refused: a refusal must always reach the page.
    return Answer{Kind::failure,
                  nlohmann::json(std::string(text))
                      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  {}};
  }
};

// Delivers the one answer of a request to the page. Called at most once.
using Responder = std::function<void(Answer)>;

// A request that passed the access checks, as a plugin's command handler receives it.
struct Invoke {
  std::string command;  // the part of the command name after "|"
  RequestRecord request;
  std::vector<context::CommandGrant> grants;  // the allowed grants that matched
  Responder respond;
};

// A plugin's commands: reports whether it handled the command (and then answers through
// `respond`, now or later).
using CommandHandler = std::function<bool(Invoke&)>;

}  // namespace kovalin::bridge
