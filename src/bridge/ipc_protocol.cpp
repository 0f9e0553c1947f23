/*
 * Turns an "ipc" protocol request into either a response to send at once or a request record for
 * routing, and turns a routed answer into a response. read_ipc_request answers OPTIONS preflights
 * and refuses other methods or a missing web view. Otherwise it hands the POST to parse_post,
 * which checks the command path, Content-Type (through parse_media_type), invoke key, Origin,
 * identifier headers and body, and stops at the first failure. Every response built here passes
 * through add_cors_headers, so the page can read the response-status header across origins.
 */
#include "bridge/ipc_protocol.h"

#include <utility>

#include "bridge/names.h"
#include "bridge/wire_text.h"

#include "shell/url.h"

namespace kovalin::bridge {

namespace {

// The HTTP token characters are ASCII letters, digits and the listed punctuation; space, "/", ";",
// "=" and a double quote each end a token.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

// Only space and tab may surround the media type or its ";" separators; any other control
// character makes the value unreadable.
bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Reads one or more token characters at `at`; returns how many.
std::size_t token_length(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_token_char(text[end]))
    ++end;
  // Zero means the character at `at`, or the end of the text, is not a token character; every
  // caller treats that as a malformed value.
  return end - at;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Builds a refusal response: the text as a text/plain body, with the protocol's CORS headers.
HttpResponse plain_text(int status, std::string_view text) {
  HttpResponse response;
  response.status = status;
  response.headers.set("Content-Type", std::string(kTextPlain));
  response.body = bytes_of(text);
  add_cors_headers(response);
  return response;
}

std::string missing_header(std::string_view name) {
  return "missing " + std::string(name) + " header";
}

// Reads the callback or error identifier header.
Result<std::uint32_t> read_identifier(const Headers& headers, std::string_view header,
                                      std::string_view role) {
  // Checks run in order (present, visible ASCII, decimal u32), and the first one that fails picks
  // the text.
  const auto value = headers.get(header);
  if (!value)
    return Error{missing_header(header)};
  if (!wire::is_visible_ascii(*value)) {
    return Error{std::string(names::kShell) + " " + std::string(role) +
                 " header value must be a string"};
  }
  const auto number = wire::parse_u32_decimal(*value);
  if (!number) {
    return Error{std::string(names::kShell) + " " + std::string(role) +
                 " header value must be a numeric string"};
  }
  return *number;
}

}  // namespace

std::optional<MediaType> parse_media_type(std::string_view value) {
  while (!value.empty() && is_space(value.front()))
    value.remove_prefix(1);
  while (!value.empty() && is_space(value.back()))
    value.remove_suffix(1);

  const std::size_t type_length = token_length(value, 0);
  // The type must be followed directly by "/", so "text", "/json" and "text /plain" all fail here.
  if (type_length == 0 || type_length >= value.size() || value[type_length] != '/') {
    return std::nullopt;
  }
  const std::size_t subtype_length = token_length(value, type_length + 1);
  if (subtype_length == 0)
    return std::nullopt;
  // For example, for "Application/JSON; charset=utf-8", type_length is 11 and subtype_length is 4,
  // so essence_end is 16 and the parameters start at the space before ";".
  const std::size_t essence_end = type_length + 1 + subtype_length;

  std::size_t at = essence_end;
  const auto skip_space = [&] {
    while (at < value.size() && is_space(value[at]))
      ++at;
  };
  // Each pass reads one parameter. The loop ends only at the end of the text, so any trailing
  // character that does not form a parameter rejects the whole value.
  while (true) {
    skip_space();
    if (at == value.size())
      break;
    if (value[at] != ';')
      return std::nullopt;
    ++at;
    skip_space();
    if (at == value.size())
      break;
    const std::size_t name_length = token_length(value, at);
    if (name_length == 0)
      return std::nullopt;
    at += name_length;
    if (at == value.size() || value[at] != '=')
      return std::nullopt;
    ++at;
    // A quoted value runs to the next unescaped quote, and a backslash skips the character after
    // it. A backslash as the last character, or a missing closing quote, rejects the value.
    if (at < value.size() && value[at] == '"') {
      ++at;
      bool closed = false;
      while (at < value.size()) {
        const char c = value[at];
        if (c == '"') {
          closed = true;
          ++at;
          break;
        }
        if (c == '\\') {
          if (at + 1 == value.size())
            return std::nullopt;
          at += 2;
        } else {
          ++at;
        }
      }
      if (!closed)
        return std::nullopt;
    } else {
      const std::size_t value_length = token_length(value, at);
      if (value_length == 0)
        return std::nullopt;
      at += value_length;
    }
  }
  // Only the essence is lowered; the parameters keep their case and spacing.
  return MediaType{ascii_lower(value.substr(0, essence_end)),
                   std::string(value.substr(essence_end))};
}

Result<RequestRecord> parse_post(const HttpRequest& request) {
  RequestRecord record;

  // The command name: the path after its "/", percent-decoded, read as UTF-8.
  const std::string_view path = request.path;
  // An empty path stays empty. Otherwise its leading "/" is dropped before decoding, so "/a%20b"
  // names the command "a b".
  record.command = wire::utf8_lossy(percent_decode(path.empty() ? path : path.substr(1)));

  // The content type. A missing value, or one with bytes other than visible ASCII, means raw
  // bytes.
  std::string content_type(kOctetStream);
  if (const auto value = request.headers.get("Content-Type");
      value && wire::is_visible_ascii(*value)) {
    const auto media_type = parse_media_type(*value);
    // A visible-ASCII value that does not parse is refused. A parsed one keeps its parameters
    // unless its essence is one of the two known types, so "text/plain; a=b" is later refused with
    // that full text.
    if (!media_type)
      return Error{std::string(kUnknownContentType)};
    // Parameters do not change what the body is: "application/json; charset=utf-8" is JSON.
    content_type = media_type->essence == kOctetStream || media_type->essence == kJson
                       ? media_type->essence
                       : media_type->text();
  }

  // The invoke key, compared only by routing.
  const auto key = request.headers.get(names::kInvokeKeyHeader);
  if (!key)
    return Error{missing_header(names::kInvokeKeyHeader)};
  if (!wire::is_visible_ascii(*key)) {
    return Error{std::string(names::kShell) + " invoke key header value must be a string"};
  }
  record.invoke_key = std::string(*key);

  // The calling document's origin.
  const auto origin = request.headers.get("Origin");
  if (!origin)
    return Error{"missing Origin header"};
  if (!wire::is_visible_ascii(*origin))
    return Error{"Origin header value must be a string"};
  auto origin_url = Url::parse(*origin);
  if (!origin_url)
    return Error{"Origin header is not a valid URL"};
  record.origin = std::move(*origin_url);

  // The callback header is read before the error header, so a request missing both reports the
  // callback header.
  auto callback = read_identifier(request.headers, names::kCallbackHeader, "callback");
  if (!callback)
    return callback.error();
  record.callback = callback.value();
  auto error = read_identifier(request.headers, names::kErrorHeader, "error");
  if (!error)
    return error.error();
  record.error = error.value();

  // The body, as its content type says.
  if (content_type == kOctetStream) {
    record.body = request.body;
  } else if (content_type == kJson) {
    // An empty JSON body becomes an empty object rather than a parse failure.
    if (request.body.empty()) {
      record.body = nlohmann::json::object();
    } else {
      // The text views request.body in place, and request.body outlives the parse.
      const std::string_view text(reinterpret_cast<const char*>(request.body.data()),
                                  request.body.size());
      auto value = wire::parse_json(text);
      if (!value)
        return value.error();
      record.body = std::move(value.value());
    }
  } else {
    return Error{"content type " + content_type + " is not implemented"};
  }

  // All headers are copied into the record, including the ones already read into its fields.
  record.headers = request.headers;
  return record;
}

IpcOutcome read_ipc_request(const HttpRequest& request, bool web_view_found) {
  // A preflight gets 200 with every request header allowed, before any method, web-view or header
  // check.
  if (request.method == "OPTIONS") {
    HttpResponse response;
    response.status = 200;
    response.headers.set("Access-Control-Allow-Headers", "*");
    add_cors_headers(response);
    return response;
  }
  // Refusals come in order: a wrong method (405), then a missing web view (500), then a malformed
  // POST (500, with the parse failure's text).
  if (request.method != "POST")
    return plain_text(405, kMethodNotAllowed);
  if (!web_view_found)
    return plain_text(500, kNoWebView);
  auto record = parse_post(request);
  if (!record)
    return plain_text(500, record.error().message);
  return std::move(record.value());
}

// Every answer, failures included, is sent with status 200. The page tells a failure from a
// success only by the response-status header, "error" or "ok".
HttpResponse answer_response(const Answer& answer) {
  HttpResponse response;
  response.status = 200;
  switch (answer.kind) {
    case Answer::Kind::failure:
      response.headers.set("Content-Type", std::string(kJson));
      response.headers.set(std::string(names::kResponseStatusHeader), "error");
      response.body = bytes_of(answer.json);
      break;
    case Answer::Kind::success_json:
      response.headers.set("Content-Type", std::string(kJson));
      response.headers.set(std::string(names::kResponseStatusHeader), "ok");
      response.body = bytes_of(answer.json);
      break;
    case Answer::Kind::success_bytes:
      response.headers.set("Content-Type", std::string(kOctetStream));
      response.headers.set(std::string(names::kResponseStatusHeader), "ok");
      response.body = answer.bytes;
      break;
  }
  add_cors_headers(response);
  return response;
}

// set replaces earlier values, so a response passed here twice still carries one of each header.
void add_cors_headers(HttpResponse& response) {
  response.headers.set("Access-Control-Allow-Origin", "*");
  response.headers.set("Access-Control-Expose-Headers", std::string(names::kResponseStatusHeader));
}

}  // namespace kovalin::bridge
