#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The page side of the bridge: the scripts every document of a web view receives before its own,
// filled in from their templates (src/bridge/scripts/*.js, compiled in).
//
// A template names its placeholders as `$value_NAME$` (replaced by the JSON text of a value) and
// `$raw_NAME$` (replaced by script text as it is). Both forms are plain identifiers, so every
// template is valid JavaScript before it is filled in.
namespace kovalin::bridge {

// The values that differ by operating system; the platform layer supplies them.
struct PlatformValues {
  std::string os_name;         // "linux", "windows", ...
  std::string path_separator;  // "/" or "\\"
  std::string path_delimiter;  // ":" or ";"
};

// One placeholder of a template and the text that replaces it.
struct Placeholder {
  enum class Kind { value, raw };
  Kind kind = Kind::raw;
  std::string name;
  std::string replacement;

  // Replaced by `json_literal(value)`.
  static Placeholder value(std::string name, const nlohmann::json& value);
  // Replaced by `text` verbatim.
  static Placeholder raw(std::string name, std::string_view text);

  // The placeholder as it stands in a template.
  std::string token() const;
};

// A value as a JavaScript literal: its JSON text, with "<", U+2028 and U+2029 written as \u
// escapes (so the literal can close no script element and break no line) and invalid UTF-8
// replaced by U+FFFD.
std::string json_literal(const nlohmann::json& value);

// Replaces every occurrence of each placeholder, one placeholder after the other in the given
// order; a placeholder that does not occur leaves the text as it is. Text put in by an earlier
// placeholder is searched by the later ones.
std::string render(std::string_view template_text, const std::vector<Placeholder>& in_order);

// The request script, rendered once per run after the invoke key is made: the message encoder,
// then the operating-system name, the channel-data fetch command's name and the invoke key.
std::string render_request_script(const PlatformValues& platform, std::string_view invoke_key);

// One entry of a web view's initialisation list.
struct ScriptRecord {
  std::string text;
  bool main_frame_only = true;

  bool operator==(const ScriptRecord&) const = default;
};

// What a new web view contributes to its initialisation list.
struct WebViewScriptInputs {
  std::string_view window_label;
  std::string_view webview_label;
  bool https_custom_scheme = false;              // the web view serves custom protocols over https
  bool freeze_prototype = false;                 // the settings' freeze-prototype option
  std::vector<std::string_view> plugin_scripts;  // in plugin registration order, unwrapped
  std::vector<std::string_view> own_scripts;     // the web view creator's extra scripts
};

// The list for a new web view, in order: bridge object, the run's request script, metadata,
// bridge bundle, each plugin script wrapped in a function of its own, the web view's own
// scripts. Every entry is for the main frame only.
std::vector<ScriptRecord> web_view_scripts(std::string_view request_script,
                                           const PlatformValues& platform,
                                           const WebViewScriptInputs& web_view);

// The pieces of that list, each as it stands there.
std::string_view bridge_object_script();
std::string render_metadata_script(std::string_view window_label, std::string_view webview_label);
std::string render_bridge_bundle(const PlatformValues& platform, bool https_custom_scheme,
                                 bool freeze_prototype);
std::string wrap_plugin_script(std::string_view text);

// The request pattern of this system, {"pattern": "brownfield"}, and the bundle's pattern script
// rendered with a pattern value.
nlohmann::json pattern_value();
std::string render_pattern_script(const nlohmann::json& pattern);
// The bundle's dispatch script and the request script's message encoder (no placeholders).
std::string_view dispatch_script();
std::string_view message_encoder_script();

// Page scripts of plugins, unwrapped: the link opener's click script and the shell's own path,
// event and window plugins.
std::string_view link_opener_click_script();
std::string path_plugin_script(const PlatformValues& platform);
std::string_view event_plugin_script();
std::string_view window_plugin_script();

// The web view host's message-channel script, registered ahead of the list: defines
// `window.ipc.postMessage`, which hands a string to the host's message channel.
std::string_view message_channel_script();

}  // namespace kovalin::bridge
