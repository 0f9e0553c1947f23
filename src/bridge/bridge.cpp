/*
 * Connects the platform's two entry points to one Router. An "ipc" protocol request becomes either
 * an immediate HTTP response or a request record. A channel message is parsed into the same kind
 * of record. Either way, the router's Answer is converted back into the caller's form inside the
 * callback: an HTTP response or a script to evaluate.
 */
#include "bridge/bridge.h"

#include <utility>

#include "bridge/channel_message.h"

namespace kovalin::bridge {

Bridge::Bridge(std::string invoke_key, const context::AccessTable& table,
               const std::vector<shell::Plugin>& plugins,
               std::function<void(std::string_view)> diagnostic, std::optional<Url> frontend_url,
               ProtocolAddressForm form, std::string asset_protocol)
    : router_(std::move(invoke_key), table, plugins, std::move(diagnostic),
              LocalAddresses{form, std::move(asset_protocol), std::move(frontend_url)}) {}

void Bridge::handle_ipc(const HttpRequest& request, const std::optional<WebViewInfo>& web_view,
                        std::function<void(HttpResponse)> respond) const {
  IpcOutcome outcome = read_ipc_request(request, web_view.has_value());
  // Answers the reader produced itself, such as for OPTIONS or malformed requests, go straight
  // back; anything else holds a RequestRecord for the router.
  if (auto* response = std::get_if<HttpResponse>(&outcome)) {
    respond(std::move(*response));
    return;
  }
  router_.route(
      std::move(std::get<RequestRecord>(outcome)), *web_view,
      [respond = std::move(respond)](Answer answer) { respond(answer_response(answer)); });
}

void Bridge::handle_channel_message(std::string_view message, std::string_view document_address,
                                    const std::optional<WebViewInfo>& web_view,
                                    std::function<void(std::string script)> evaluate) const {
  // Without a web view there is nowhere to run a script, so the message is dropped and evaluate is
  // never called.
  if (!web_view)
    return;
  auto parsed = parse_channel_message(message);
  if (!parsed) {
    evaluate(console_error_script(parsed.error().message));
    return;
  }
  // The posting document's address becomes the record's origin; an unreadable one is reported to
  // the console instead of routed.
  auto origin = Url::parse(document_address);
  if (!origin) {
    evaluate(console_error_script(kUnreadableDocumentAddress));
    return;
  }
  ChannelMessage& read = parsed.value();
  RequestRecord record;
  record.command = std::move(read.cmd);
  record.callback = read.callback;
  record.error = read.error;
  record.origin = std::move(*origin);
  record.body = std::move(read.payload);
  if (read.options)
    record.headers = std::move(read.options->headers);
  record.invoke_key = std::move(read.invoke_key);
  // The ids are copied before the record is moved into route, because the delivery callback needs
  // them after the record is gone.
  const std::uint32_t callback = record.callback;
  const std::uint32_t error = record.error;
  router_.route(std::move(record), *web_view,
                [evaluate = std::move(evaluate), callback, error](Answer answer) {
                  evaluate(delivery_script(answer, callback, error));
                });
}

}  // namespace kovalin::bridge
