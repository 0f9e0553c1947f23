// The invoke key, the plugin list and the fatal stop of the startup sequence.

#include <gtest/gtest.h>

#include <set>

#include "app/invoke_key.h"
#include "shell/application.h"
#include "shell/fatal.h"

namespace kovalin {
namespace {

using app::InvokeKeyBytes;

TEST(InvokeKey, EncodesEachBigEndianGroupAsFiveZ85Digits) {
  struct Case {
    InvokeKeyBytes bytes;
    std::string_view key;
  };
  const Case cases[] = {
      // ZeroMQ's own example: 86 4F D2 6F B5 59 F7 5B is "HelloWorld".
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B, 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7,
        0x5B},
       "HelloWorldHelloWorld"},
      {{}, "00000000000000000000"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF},
       "%nSc0%nSc0%nSc0%nSc0"},
      // Each group is read big-endian and encoded on its own, wherever it stands.
      {{0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x7F, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04},
       "000000rJuaE/GDH0rJua"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::encode_invoke_key(c.bytes), c.key);
}

TEST(InvokeKey, EveryRunGetsANewKeyOfTwentyAlphabetCharacters) {
  std::set<std::string> keys;
  for (int i = 0; i < 64; ++i) {
    const std::string key = app::make_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) {
      EXPECT_NE(app::kZ85Alphabet.find(c), std::string_view::npos) << key;
      EXPECT_NE(c, '"');
      EXPECT_NE(c, '\\');
    }
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 64u);
}

std::vector<std::string> names(const shell::Builder& builder) {
  std::vector<std::string> out;
  for (const auto& plugin : builder.plugins())
    out.push_back(plugin.name);
  return out;
}

TEST(PluginRegistration, ALaterPluginOfTheSameNameReplacesTheEarlierAndGoesLast) {
  shell::Builder builder("key", "request script");
  ASSERT_TRUE(builder.register_plugin({"opener", "first", {}}).ok());
  ASSERT_TRUE(builder.register_plugin({"path", std::nullopt, {}}).ok());
  ASSERT_TRUE(builder.register_plugin({"opener", "second", {}}).ok());
  EXPECT_EQ(names(builder), (std::vector<std::string>{"path", "opener"}));
  EXPECT_EQ(builder.plugins().back().page_script, "second");
}

TEST(PluginRegistration, ReservedNamesAreRefusedAndLeaveTheListAlone) {
  shell::Builder builder("key", "request script");
  ASSERT_TRUE(builder.register_plugin({"opener", std::nullopt, {}}).ok());
  for (std::string_view reserved : {std::string_view("core"), shell::kChannelPluginName}) {
    const auto result = builder.register_plugin({std::string(reserved), std::nullopt, {}});
    ASSERT_FALSE(result.ok()) << reserved;
    EXPECT_NE(result.error().message.find(reserved), std::string::npos);
  }
  // Only exact names are reserved.
  for (std::string_view allowed : {"Core", "core ", "cor", "core:window"}) {
    EXPECT_TRUE(shell::check_plugin_name(allowed).ok()) << allowed;
  }
  EXPECT_EQ(names(builder), (std::vector<std::string>{"opener"}));
}

TEST(FatalStop, ReportNamesThreadPositionAndMessage) {
  const auto where = std::source_location::current();
  const std::string report = fatal_report("context-builder", where, "Kovalin başlatılamadı: x");
  EXPECT_EQ(report, "thread 'context-builder' stopped at " + std::string(where.file_name()) + ":" +
                        std::to_string(where.line()) + ":" + std::to_string(where.column()) +
                        ":\nKovalin başlatılamadı: x\n");
}

TEST(FatalStopDeathTest, WritesTheReportAndEndsTheProcessAbnormally) {
  EXPECT_DEATH(
      {
        set_current_thread_name("main");
        fatal_stop("unable to create thread with 8MiB stack: no memory");
      },
      "thread 'main' stopped at tests/unit/startup_test.cpp:[0-9]+:[0-9]+:\n"
      "unable to create thread with 8MiB stack: no memory\n");
}

}  // namespace
}  // namespace kovalin
