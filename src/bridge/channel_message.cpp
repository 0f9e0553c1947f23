/*
 * Reads a message posted on the channel into a ChannelMessage and writes the scripts sent back to
 * the page. Parsing checks cmd, callback, error, payload, options and the invoke key in that order
 * and stops at the first problem. Every error is prefixed with "invalid bridge message: ".
 * delivery_script picks the callback or the error id from the Answer's kind, and it reparses JSON
 * before placing it into the script.
 */
#include "bridge/channel_message.h"

#include <limits>
#include <utility>

#include "bridge/names.h"
#include "bridge/wire_text.h"

namespace kovalin::bridge {

namespace {

constexpr std::string_view kPrefix = "invalid bridge message: ";

Error invalid(std::string_view what) {
  return Error{std::string(kPrefix) + std::string(what)};
}

Error missing(std::string_view field) {
  return invalid("missing field \"" + std::string(field) + "\"");
}

Error wrong_type(std::string_view field, std::string_view expected) {
  return invalid("field \"" + std::string(field) + "\" must be " + std::string(expected));
}

// Accepts only JSON unsigned integers up to 4294967295; -1, 1.0 and 4294967296 all fail.
std::optional<std::uint32_t> as_u32(const nlohmann::json& value) {
  if (!value.is_number_unsigned())
    return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  if (number > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

}  // namespace

Result<ChannelMessage> parse_channel_message(std::string_view text) {
  auto parsed = wire::parse_json(text);
  if (!parsed)
    return invalid(parsed.error().message);
  const nlohmann::json& root = parsed.value();
  if (!root.is_object())
    return invalid("expected an object");

  ChannelMessage message;
  // Returns a pointer into root, or null when the key is absent; a key present with a null value
  // counts as found.
  const auto field = [&](std::string_view name) -> const nlohmann::json* {
    const auto it = root.find(name);
    return it == root.end() ? nullptr : &*it;
  };

  const auto* cmd = field("cmd");
  if (cmd == nullptr)
    return missing("cmd");
  if (!cmd->is_string())
    return wrong_type("cmd", "a string");
  message.cmd = cmd->get<std::string>();

  // Both ids are required. For example, "callback": -1 is found but fails as_u32, giving "field
  // \"callback\" must be an unsigned 32-bit integer".
  for (const auto& [name, target] :
       {std::pair{"callback", &message.callback}, std::pair{"error", &message.error}}) {
    const auto* value = field(name);
    if (value == nullptr)
      return missing(name);
    const auto number = as_u32(*value);
    if (!number)
      return wrong_type(name, "an unsigned 32-bit integer");
    *target = *number;
  }

  // payload is optional and may be any JSON value.
  if (const auto* payload = field("payload"))
    message.payload = *payload;

  // An absent options field and a null one both mean no options.
  if (const auto* options = field("options"); options != nullptr && !options->is_null()) {
    if (!options->is_object())
      return wrong_type("options", "an object");
    ChannelOptions read;
    if (const auto headers = options->find("headers"); headers != options->end()) {
      if (!headers->is_object())
        return wrong_type("options.headers", "an object of strings");
      // Every header value must be a string; a single number fails the whole message.
      for (const auto& [name, value] : headers->items()) {
        if (!value.is_string())
          return wrong_type("options.headers", "an object of strings");
        read.headers.add(name, value.get<std::string>());
      }
    }
    if (const auto blocked = options->find("customProtocolIpcBlocked"); blocked != options->end()) {
      if (!blocked->is_boolean()) {
        return wrong_type("options.customProtocolIpcBlocked", "a boolean");
      }
      read.custom_protocol_ipc_blocked = blocked->get<bool>();
    }
    message.options = std::move(read);
  }

  // A missing or non-string invoke key fails parsing even when every earlier field was valid.
  const auto* key = field(names::kInvokeKeyField);
  if (key == nullptr)
    return missing(names::kInvokeKeyField);
  if (!key->is_string())
    return wrong_type(names::kInvokeKeyField, "a string");
  message.invoke_key = key->get<std::string>();
  return message;
}

// Used for parse failures and unreadable document addresses, so the page sees the reason in its
// console.
std::string console_error_script(std::string_view text) {
  return "console.error(" + wire::script_string_literal(text) + ")";
}

std::string delivery_script(const Answer& answer, std::uint32_t callback, std::uint32_t error) {
  // The value becomes part of a script, so it is read and written again rather than trusted:
  // whatever a command placed into its answer, only a JSON value reaches the page.
  const auto script_value = [](std::string_view json_text) {
    const auto value = wire::parse_json(json_text);
    return value ? wire::json_for_script(wire::to_json_text(value.value()))
                 : wire::script_string_literal(kUnreadableAnswer);
  };
  // Successes go to the callback id, while failures and unreadable JSON successes go to the error
  // id. Bytes always reach the callback as a JSON array of numbers, such as [1,2].
  std::uint32_t target = callback;
  std::string value;
  switch (answer.kind) {
    case Answer::Kind::failure:
      target = error;
      // A failure's text is reparsed too; text that is not JSON reaches the page as
      // kUnreadableAnswer.
      value = script_value(answer.json);
      break;
    case Answer::Kind::success_json:
      // An answer that cannot be read is a failure of the command, not a success.
      if (const auto read = wire::parse_json(answer.json); read) {
        value = wire::json_for_script(wire::to_json_text(read.value()));
      } else {
        target = error;
        value = wire::script_string_literal(kUnreadableAnswer);
      }
      break;
    case Answer::Kind::success_bytes:
      value = wire::to_json_text(nlohmann::json(answer.bytes));
      break;
  }
  // For example, a failure with callback 3 and error 4 calls runCallback(4, ...) on the bridge
  // object.
  return "window." + std::string(names::kBridgeObject) + ".runCallback(" + std::to_string(target) +
         ", " + value + ")";
}

}  // namespace kovalin::bridge
