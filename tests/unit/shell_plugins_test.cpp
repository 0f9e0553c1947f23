#include "bridge/shell_plugins.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/command_handlers.h"
#include "context/access_table.h"
#include "desktop/link_opener_commands.h"
#include "events/event_plugin.h"

namespace kovalin::bridge {
namespace {

// The commands the access catalogue knows for a plugin key.
std::set<std::string> catalogue_commands(const context::AccessTable& table,
                                         const std::string& key) {
  std::set<std::string> commands;
  const auto it = table.catalogue.find(key);
  if (it == table.catalogue.end())
    return commands;
  for (const auto& permission : it->second.permissions) {
    commands.insert(permission.allow_commands.begin(), permission.allow_commands.end());
    commands.insert(permission.deny_commands.begin(), permission.deny_commands.end());
  }
  return commands;
}

// Asks a handler about each name and returns the texts of the answers it gave.
std::vector<std::string> answers_for(const CommandHandler& handler,
                                     const std::set<std::string>& commands,
                                     std::set<std::string>& handled) {
  std::vector<std::string> texts;
  for (const std::string& command : commands) {
    std::vector<Answer> answers;
    Invoke invoke{command, RequestRecord{}, {}, [&](Answer a) { answers.push_back(a); }};
    if (handler(invoke)) {
      handled.insert(command);
      EXPECT_EQ(answers.size(), 1u) << command;
      for (const Answer& a : answers) {
        EXPECT_EQ(a.kind, Answer::Kind::failure);
        texts.push_back(nlohmann::json::parse(a.json).get<std::string>());
      }
    } else {
      EXPECT_TRUE(answers.empty()) << command;
    }
  }
  return texts;
}

TEST(ShellPluginsTest, ComeInRegistrationOrderWithoutPageScripts) {
  const auto plugins = shell_plugins();
  std::vector<std::string> names;
  for (const auto& plugin : plugins) {
    names.push_back(plugin.name);
    EXPECT_FALSE(plugin.page_script.has_value()) << plugin.name;
    EXPECT_TRUE(static_cast<bool>(plugin.commands)) << plugin.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app",
                                             "resources", "image", "menu", "__KOVALIN_CHANNEL__"}));
}

TEST(ShellPluginsTest, EachKnowsExactlyTheCatalogueCommandsAndSaysTheyAreUnavailable) {
  const context::AccessTable table = context::build_access_table();
  struct Entry {
    std::string name;
    std::string catalogue_key;
    CommandHandler handler;
  };
  std::vector<Entry> entries;
  for (const auto& plugin : shell_plugins()) {
    if (plugin.name == shell::kChannelPluginName)
      continue;
    entries.push_back({plugin.name, "core:" + plugin.name, plugin.commands});
  }
  entries.push_back({"opener", "opener", desktop::link_opener_commands()});
  entries.push_back({"event", "core:event", events::event_plugin().commands});

  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const std::set<std::string> known = catalogue_commands(table, entry.catalogue_key);
    ASSERT_FALSE(known.empty());
    std::set<std::string> asked = known;
    asked.insert({"", "unknown", "open-url", "LISTEN", "fetch"});
    std::set<std::string> handled;
    const auto texts = answers_for(entry.handler, asked, handled);
    EXPECT_EQ(handled, known);
    std::set<std::string> expected;
    for (const std::string& command : known) {
      expected.insert("Command plugin:" + entry.name + "|" + command + " is not available");
    }
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected);
  }
}

TEST(ShellPluginsTest, EventPluginNamesItsFourCommands) {
  const shell::Plugin plugin = events::event_plugin();
  EXPECT_EQ(plugin.name, "event");
  EXPECT_EQ(events::event_commands(),
            (std::vector<std::string>{"listen", "unlisten", "emit", "emit_to"}));
  EXPECT_EQ(desktop::link_opener_command_names(),
            (std::vector<std::string>{"open_url", "open_path", "reveal_item_in_dir"}));
}

}  // namespace
}  // namespace kovalin::bridge
