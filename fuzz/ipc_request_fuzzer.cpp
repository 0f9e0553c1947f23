// Feeds arbitrary requests to the "ipc" protocol handler.
//
// Input layout, line by line: the method; the path; the web view's window label and web view
// label separated by "|" (an empty line: no web view); then "Name: value" header lines up to an
// empty line; the rest is the body. A first byte "W" sends the request to the bridge over the
// shipped table with Windows addresses, any other byte to the one with grants and Linux
// addresses.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/bridge.h"
#include "bridge/ipc_protocol.h"
#include "bridge/names.h"
#include "fuzz_bridge.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovalin;
  using fuzz::check;
  fuzz::Lines lines(data, size);
  const std::string_view selector = lines.next();
  const bool windows = !selector.empty() && selector.front() == 'W';

  bridge::HttpRequest request;
  request.method = std::string(lines.next());
  request.path = "/" + std::string(lines.next());
  std::optional<bridge::WebViewInfo> web_view;
  if (const std::string_view labels = lines.next(); !labels.empty()) {
    const std::size_t bar = labels.find('|');
    web_view = bridge::WebViewInfo{
        std::string(labels.substr(0, bar)),
        bar == std::string_view::npos ? std::string(labels) : std::string(labels.substr(bar + 1)),
        {"ipc", "asset"}};
  }
  while (!lines.empty()) {
    const std::string_view line = lines.next();
    if (line.empty())
      break;
    const std::size_t colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ')
      value.remove_prefix(1);
    request.headers.add(std::string(line.substr(0, colon)), std::string(value));
  }
  const std::string_view body = lines.rest();
  request.body.assign(body.begin(), body.end());

  // The parser alone: a record's command is always valid UTF-8 (a strict JSON dump throws
  // otherwise).
  if (auto record = bridge::parse_post(request); record.ok()) {
    (void)nlohmann::json(record.value().command).dump();
  }

  // The whole handler: at most one response, and every response carries the CORS headers.
  int responses = 0;
  const auto& pair = fuzz::bridges();
  const bridge::Bridge& target = windows ? pair.windows : pair.linux_form;
  target.handle_ipc(request, web_view, [&](bridge::HttpResponse response) {
    ++responses;
    check(response.status == 200 || response.status == 405 || response.status == 500);
    check(response.headers.get("Access-Control-Allow-Origin") == "*");
    check(response.headers.get("Access-Control-Expose-Headers") ==
          bridge::names::kResponseStatusHeader);
    if (response.status == 200 && request.method == "POST") {
      const auto status = response.headers.get(bridge::names::kResponseStatusHeader);
      check(status == "ok" || status == "error");
      if (status == "error") {
        // A failure's body is always a JSON text.
        const std::string text(response.body.begin(), response.body.end());
        check(!nlohmann::json::parse(text, nullptr, false).is_discarded());
      }
    }
  });
  check(responses <= 1);
  return 0;
}
