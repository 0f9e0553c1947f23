#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/ipc_protocol.h"
#include "bridge/routing.h"
#include "context/access_table.h"
#include "shell/plugin.h"
#include "shell/url.h"

namespace kovalin::bridge {

// The shell's end of the page bridge, as the platform layer meets it: one call for each request
// to the "ipc" protocol and one for each text posted on the message channel. Safe to call from
// several threads at once.
class Bridge {
 public:
  // `table` must outlive the bridge; `plugins` are copied, in registration order. `diagnostic`
  // receives single lines for the error output, never from two threads at once. `form` is how
  // the platform's engine addresses custom protocols.
  Bridge(std::string invoke_key, const context::AccessTable& table,
         const std::vector<shell::Plugin>& plugins,
         std::function<void(std::string_view)> diagnostic, std::optional<Url> frontend_url,
         ProtocolAddressForm form, std::string asset_protocol = "asset");

  // Handles one request to the "ipc" protocol. `web_view` is the web view it came from, nothing
  // when it is gone. `respond` is called at most once: at once for OPTIONS, other methods and
  // malformed requests; later, and possibly from another thread, when a command answers
  // asynchronously; never for a request with a wrong invoke key (the platform should release
  // such a request when its web view goes away).
  void handle_ipc(const HttpRequest& request, const std::optional<WebViewInfo>& web_view,
                  std::function<void(HttpResponse)> respond) const;

  // Handles one text posted on the message channel by the document at `document_address`.
  // `evaluate` runs a script in the web view's top-level document; it is called at most once per
  // message, possibly later and from another thread.
  void handle_channel_message(std::string_view message, std::string_view document_address,
                              const std::optional<WebViewInfo>& web_view,
                              std::function<void(std::string script)> evaluate) const;

 private:
  Router router_;
};

}  // namespace kovalin::bridge
