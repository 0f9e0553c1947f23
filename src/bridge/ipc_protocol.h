#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/invoke.h"
#include "shell/result.h"

// The "ipc" custom protocol: how a page's request becomes a request record, and how an answer
// becomes a response.
namespace kovalin::bridge {

struct HttpRequest {
  std::string method;
  std::string path;  // percent-encoded, starts with "/"
  Headers headers;
  std::vector<std::uint8_t> body;
};

struct HttpResponse {
  int status = 200;
  Headers headers;
  std::vector<std::uint8_t> body;
};

// The media types the protocol knows by name.
inline constexpr std::string_view kOctetStream = "application/octet-stream";
inline constexpr std::string_view kJson = "application/json";
inline constexpr std::string_view kTextPlain = "text/plain";

// Texts a page can receive for a request the protocol cannot take.
inline constexpr std::string_view kMethodNotAllowed = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kNoWebView = "failed to acquire webview reference";
inline constexpr std::string_view kUnknownContentType = "unknown content type";

// A media type read from a Content-Type value: "type/subtype" in lower case, and the value's
// parameters exactly as they were written (with their leading ";"), if any.
struct MediaType {
  std::string essence;
  std::string parameters;
  // How the type is named in texts: the essence followed by the parameters.
  std::string text() const { return essence + parameters; }
};

// Reads a Content-Type value: optional spaces and tabs around it, a type and a subtype made of
// token characters separated by "/" (a "+" suffix is part of the subtype), then any number of
// ";" name "=" value parameters (value a token or a quoted string), a ";" with nothing after it
// allowed at the end. Nothing when the value does not have that form.
std::optional<MediaType> parse_media_type(std::string_view value);

// Turns a POST into a request record, checking in this order: command name, content type,
// invoke key, Origin, callback and error identifiers, body. The failure text is the one the page
// receives. (Whether the request's web view exists is asked before this, by the caller.)
Result<RequestRecord> parse_post(const HttpRequest& request);

// What the protocol does with one request before routing: either the response to send now, or a
// well-formed request record for routing.
using IpcOutcome = std::variant<HttpResponse, RequestRecord>;
IpcOutcome read_ipc_request(const HttpRequest& request, bool web_view_found);

// The response for a routed request's answer.
HttpResponse answer_response(const Answer& answer);

// Adds the headers every response of the protocol carries: Access-Control-Allow-Origin "*" and
// Access-Control-Expose-Headers naming the response-status header.
void add_cors_headers(HttpResponse& response);

}  // namespace kovalin::bridge
