// Prints the page scripts exactly as a web view receives them, as one JSON object, so that the
// script tests run the real rendered texts.
//
//   kovalin-render-scripts [--os linux|windows] [--https] [--freeze-prototype]
//                          [--window LABEL] [--webview LABEL] [--key INVOKE_KEY]
//                          [--pattern JSON] [--own SCRIPT]...

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/names.h"
#include "bridge/page_scripts.h"

namespace {

using kovalin::bridge::PlatformValues;
namespace names = kovalin::bridge::names;

// Writes the problem to standard error and returns 2, which main returns as its exit status. Any
// bad command line therefore ends the run before anything reaches standard output.
int usage(std::string_view problem) {
  std::cerr << "kovalin-render-scripts: " << problem << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // These are the values that --os linux sets, so leaving out --os is the same as passing linux.
  PlatformValues platform{"linux", "/", ":"};
  std::string window_label = "main";
  std::string webview_label = "main";
  std::string invoke_key = "0123456789abcdefghij";
  nlohmann::json pattern = kovalin::bridge::pattern_value();
  bool https = false;
  bool freeze_prototype = false;
  std::vector<std::string> own_scripts;

  // Skips argv[0], the program name. The views point into argv, which lives for the whole run.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The two flags take no value. Every other option consumes the next argument, so these two are
    // checked before any value is read.
    if (arg == "--https") {
      https = true;
      continue;
    }
    if (arg == "--freeze-prototype") {
      freeze_prototype = true;
      continue;
    }
    // An option given last has no value to read. Because this check comes before the name check,
    // "--bogus" given last reports a missing value rather than an unknown option.
    if (i + 1 >= args.size())
      return usage("missing value after " + std::string(arg));
    // The pre-increment consumes the value, and the loop's own increment then moves past it.
    // "--window x --https" therefore reads x as the label and --https as a flag.
    const std::string value(args[++i]);
    if (arg == "--os") {
      if (value == "linux") {
        platform = {"linux", "/", ":"};
      } else if (value == "windows") {
        platform = {"windows", "\\", ";"};
      } else {
        return usage("unknown system " + value);
      }
    } else if (arg == "--window") {
      window_label = value;
    } else if (arg == "--webview") {
      webview_label = value;
    } else if (arg == "--key") {
      invoke_key = value;
    } else if (arg == "--pattern") {
      // Parsing with no callback and exceptions off returns a discarded value for bad text instead
      // of throwing. The next line turns that into a usage error.
      pattern = nlohmann::json::parse(value, nullptr, false);
      if (pattern.is_discarded())
        return usage("--pattern is not JSON");
    } else if (arg == "--own") {
      // --own may repeat. Each occurrence appends, so own scripts keep their command-line order.
      own_scripts.push_back(value);
    } else {
      return usage("unknown option " + std::string(arg));
    }
  }

  // The plugins with page scripts, in the order the shell registers them: the link opener
  // (given to the builder), then the shell's own path, event and window plugins.
  const std::string path_script = kovalin::bridge::path_plugin_script(platform);
  kovalin::bridge::WebViewScriptInputs web_view;
  web_view.window_label = window_label;
  web_view.webview_label = webview_label;
  web_view.https_custom_scheme = https;
  web_view.freeze_prototype = freeze_prototype;
  web_view.plugin_scripts = {kovalin::bridge::link_opener_click_script(), path_script,
                             kovalin::bridge::event_plugin_script(),
                             kovalin::bridge::window_plugin_script()};
  for (const std::string& script : own_scripts)
    web_view.own_scripts.push_back(script);

  // The request script depends on the platform and the invoke key. It is passed whole to
  // web_view_scripts, which returns the records a web view receives.
  const std::string request_script = kovalin::bridge::render_request_script(platform, invoke_key);
  nlohmann::json list = nlohmann::json::array();
  // Each record becomes {"text", "mainFrameOnly"}, in the order web_view_scripts returns the
  // records.
  for (const auto& record : kovalin::bridge::web_view_scripts(request_script, platform, web_view)) {
    list.push_back({{"text", record.text}, {"mainFrameOnly", record.main_frame_only}});
  }

  // Besides the assembled list, the output carries the key, the individual script parts and the
  // shared names, so each piece can be checked apart from the list.
  const nlohmann::json out = {
      {"invokeKey", invoke_key},
      {"messageChannel", kovalin::bridge::message_channel_script()},
      {"list", list},
      {"parts",
       {{"bridgeObject", kovalin::bridge::bridge_object_script()},
        {"encoder", kovalin::bridge::message_encoder_script()},
        {"pattern", kovalin::bridge::render_pattern_script(pattern)},
        {"dispatch", kovalin::bridge::dispatch_script()}}},
      {"names",
       {{"bridgeObject", names::kBridgeObject},
        {"shellPresenceFlag", names::kShellPresenceFlag},
        {"patternProperty", names::kPatternProperty},
        {"eventInternals", names::kEventInternals},
        {"listenerTable", names::kListenerTable},
        {"eventDispatcher", names::kEventDispatcher},
        {"dragRegionAttribute", names::kDragRegionAttribute},
        {"invokeKeyHeader", names::kInvokeKeyHeader},
        {"callbackHeader", names::kCallbackHeader},
        {"errorHeader", names::kErrorHeader},
        {"responseStatusHeader", names::kResponseStatusHeader},
        {"invokeKeyField", names::kInvokeKeyField},
        {"serializeHookKey", names::kSerializeHookKey},
        {"channelFetchCommand", names::kChannelFetchCommand},
        {"ipcProtocol", names::kIpcProtocol}}},
  };
  // dump() without an indent writes the whole object on one line, followed by a single newline.
  std::cout << out.dump() << "\n";
  return 0;
}
