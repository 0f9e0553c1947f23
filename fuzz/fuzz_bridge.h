#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/channel_data.h"
#include "bridge/shell_plugins.h"
#include "context/access_table.h"
#include "desktop/link_opener_commands.h"
#include "fuzz_input.h"

namespace kovalin::fuzz {

// The program's plugins, as the shell registers them.
inline std::vector<shell::Plugin> program_plugins() {
  std::vector<shell::Plugin> plugins{
      shell::Plugin{"opener", std::nullopt, desktop::link_opener_commands()}};
  for (auto& plugin : bridge::shell_plugins())
    plugins.push_back(std::move(plugin));
  return plugins;
}

// A table with grants, so that inputs also reach the label and URL pattern matching and the
// plugins' own handlers.
inline context::AccessTable granting_table() {
  context::AccessTable table = context::build_access_table();
  using Kind = context::ExecutionContext::Kind;
  auto& allowed = table.resolved.allowed_commands;
  allowed["plugin:opener|open_url"] = {
      {{Kind::remote, "https://*.kovalin.app/channel/*"}, {"ma?n", "w-[0-9]*"}, {}, 1},
      {{Kind::remote, "http://[::1]:*"}, {"*"}, {"*"}, std::nullopt},
      {{Kind::local, ""}, {"main"}, {"[!x]*"}, 2}};
  allowed["plugin:event|listen"] = {{{Kind::remote, "*://*"}, {"*"}, {}, std::nullopt}};
  allowed["plugin:window|close"] = {{{Kind::local, ""}, {"*"}, {}, std::nullopt}};
  table.resolved.denied_commands["plugin:event|listen"] = {
      {{Kind::remote, "https://evil.*/*"}, {}, {}, std::nullopt}};
  return table;
}

// Two bridges over the shipped and the granting table, one for each custom-protocol address
// form, built once per fuzzing process.
struct FuzzBridges {
  context::AccessTable shipped = context::build_access_table();
  context::AccessTable granting = granting_table();
  std::vector<shell::Plugin> plugins = program_plugins();
  bridge::Bridge windows{
      std::string(kFuzzInvokeKey), shipped,      plugins,
      [](std::string_view) {},     std::nullopt, bridge::ProtocolAddressForm::http_host};
  bridge::Bridge linux_form{std::string(kFuzzInvokeKey),
                            granting,
                            plugins,
                            [](std::string_view) {},
                            Url::parse("http://localhost:5173/"),
                            bridge::ProtocolAddressForm::scheme_host};
};

inline const FuzzBridges& bridges() {
  static const FuzzBridges instance;
  return instance;
}

}  // namespace kovalin::fuzz
