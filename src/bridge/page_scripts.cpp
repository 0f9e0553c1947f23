/*
 * Fills in the compiled-in page script templates and assembles the ordered list of scripts a new
 * web view receives. Each template is stripped of its trailing line ends, then render substitutes
 * its placeholders one after another. Value placeholders carry JSON literals escaped for use
 * inside a script, and raw ones carry other rendered scripts as they are. The bridge bundle nests
 * the pattern, dispatch, core, event-initialisation and optional freeze-prototype scripts.
 * web_view_scripts places the bundle after the bridge object, request and metadata scripts, then
 * appends the plugin and own scripts.
 */
#include "bridge/page_scripts.h"

#include <cstdint>
#include <span>

#include "bridge/embedded_scripts.h"
#include "bridge/names.h"

namespace kovalin::bridge {
namespace {

// A compiled-in script file's text, without the line ends that close the file: the texts are
// spliced into other scripts and the message-channel statement must stand exactly as written.
std::string_view script_text(std::span<const std::uint8_t> bytes) {
  // The view points into the embedded bytes. Only "\n" and "\r" at the end are dropped, so
  // "a;\r\n\n" becomes "a;".
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

void replace_all(std::string& text, std::string_view token, std::string_view replacement) {
  // An empty token would match at every position, so it is treated as absent.
  if (token.empty())
    return;
  std::size_t at = text.find(token);
  while (at != std::string::npos) {
    text.replace(at, token.size(), replacement);
    // Searching resumes after the inserted text, so a replacement that contains the token is not
    // replaced again and the loop always ends.
    at = text.find(token, at + replacement.size());
  }
}

std::string protocol_scheme(bool https_custom_scheme) {
  return https_custom_scheme ? "https" : "http";
}

std::string render_core_script(const PlatformValues& platform, bool https_custom_scheme) {
  return render(script_text(embedded::core_js()),
                {Placeholder::value("os_name", platform.os_name),
                 Placeholder::value("protocol_scheme", protocol_scheme(https_custom_scheme))});
}

std::string render_event_initialisation_script() {
  return render(script_text(embedded::event_initialisation_js()),
                {Placeholder::value("listener_table", names::kListenerTable),
                 Placeholder::value("event_dispatcher", names::kEventDispatcher)});
}

}  // namespace

// The value becomes its JSON literal once, when the placeholder is made.
Placeholder Placeholder::value(std::string name, const nlohmann::json& value) {
  return Placeholder{Kind::value, std::move(name), json_literal(value)};
}

Placeholder Placeholder::raw(std::string name, std::string_view text) {
  return Placeholder{Kind::raw, std::move(name), std::string(text)};
}

// For example, a value placeholder named "os_name" appears in a template as "$value_os_name$".
std::string Placeholder::token() const {
  return std::string(kind == Kind::value ? "$value_" : "$raw_") + name + "$";
}

std::string json_literal(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // These characters occur only inside JSON strings, where the escapes mean the same.
  replace_all(text, "<", "\\u003c");
  replace_all(text, "\u2028", "\\u2028");
  replace_all(text, "\u2029", "\\u2029");
  return text;
}

std::string render(std::string_view template_text, const std::vector<Placeholder>& in_order) {
  std::string text(template_text);
  // Later placeholders search text put in by earlier ones. In render_request_script the message
  // encoder goes in first, so any "$value_os_name$" inside it is filled as well.
  for (const Placeholder& placeholder : in_order) {
    replace_all(text, placeholder.token(), placeholder.replacement);
  }
  return text;
}

std::string render_request_script(const PlatformValues& platform, std::string_view invoke_key) {
  return render(script_text(embedded::request_js()),
                {Placeholder::raw("message_encoder", message_encoder_script()),
                 Placeholder::value("os_name", platform.os_name),
                 Placeholder::value("channel_fetch_command", names::kChannelFetchCommand),
                 Placeholder::value("invoke_key", invoke_key)});
}

std::string_view bridge_object_script() {
  return script_text(embedded::bridge_object_js());
}

std::string render_metadata_script(std::string_view window_label, std::string_view webview_label) {
  return render(script_text(embedded::metadata_js()),
                {Placeholder::value("window_label", window_label),
                 Placeholder::value("webview_label", webview_label)});
}

nlohmann::json pattern_value() {
  return nlohmann::json{{"pattern", "brownfield"}};
}

std::string render_pattern_script(const nlohmann::json& pattern) {
  return render(script_text(embedded::pattern_js()), {Placeholder::value("pattern", pattern)});
}

std::string_view dispatch_script() {
  return script_text(embedded::dispatch_js());
}

std::string_view message_encoder_script() {
  return script_text(embedded::message_encoder_js());
}

std::string render_bridge_bundle(const PlatformValues& platform, bool https_custom_scheme,
                                 bool freeze_prototype) {
  // With the option off, the placeholder is replaced by empty text.
  const std::string_view freeze_prototype_text =
      freeze_prototype ? script_text(embedded::freeze_prototype_js()) : std::string_view();
  // Each nested script is rendered before it is inserted, so its own placeholders are filled with
  // its own values before the bundle's placeholders are searched.
  return render(script_text(embedded::bundle_js()),
                {Placeholder::raw("pattern", render_pattern_script(pattern_value())),
                 Placeholder::raw("dispatch", dispatch_script()),
                 Placeholder::raw("core", render_core_script(platform, https_custom_scheme)),
                 Placeholder::raw("event_initialisation", render_event_initialisation_script()),
                 Placeholder::raw("freeze_prototype", freeze_prototype_text)});
}

std::string wrap_plugin_script(std::string_view text) {
  // Each plugin script gets its own function scope, so its top-level declarations do not collide
  // with those of other scripts.
  return "(function () { " + std::string(text) + " })();";
}

std::vector<ScriptRecord> web_view_scripts(std::string_view request_script,
                                           const PlatformValues& platform,
                                           const WebViewScriptInputs& web_view) {
  std::vector<ScriptRecord> list;
  // There are four fixed entries plus one per plugin script and one per own script; for example,
  // two plugins and one own script make seven.
  list.reserve(4 + web_view.plugin_scripts.size() + web_view.own_scripts.size());
  list.push_back({std::string(bridge_object_script()), true});
  list.push_back({std::string(request_script), true});
  list.push_back({render_metadata_script(web_view.window_label, web_view.webview_label), true});
  list.push_back(
      {render_bridge_bundle(platform, web_view.https_custom_scheme, web_view.freeze_prototype),
       true});
  for (const std::string_view plugin_script : web_view.plugin_scripts) {
    list.push_back({wrap_plugin_script(plugin_script), true});
  }
  for (const std::string_view own_script : web_view.own_scripts) {
    // Own scripts go in verbatim and unwrapped, after every plugin script.
    list.push_back({std::string(own_script), true});
  }
  return list;
}

std::string_view link_opener_click_script() {
  return script_text(embedded::link_opener_click_js());
}

std::string path_plugin_script(const PlatformValues& platform) {
  return render(script_text(embedded::path_plugin_js()),
                {Placeholder::value("path_separator", platform.path_separator),
                 Placeholder::value("path_delimiter", platform.path_delimiter)});
}

std::string_view event_plugin_script() {
  return script_text(embedded::event_plugin_js());
}

std::string_view window_plugin_script() {
  // The window plugin's page script is the drag-region script.
  return script_text(embedded::drag_region_js());
}

std::string_view message_channel_script() {
  return script_text(embedded::message_channel_js());
}

}  // namespace kovalin::bridge
