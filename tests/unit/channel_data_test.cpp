/*
 * Tests the channel data store and the fetch that reads from it. A fetch reads a channel
 * identifier from a header, parses it as an unsigned 32-bit number, and takes the stored entry out
 * of the store, so a second fetch finds nothing. The cases cover malformed headers, replacement on
 * a duplicate insert, inserts and takes racing across threads, and the plugin whose only command
 * is the fetch.
 */
#include "bridge/channel_data.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/names.h"

namespace kovalin::bridge {
namespace {

// Puts only the channel id header, under its canonical name, into the headers, with the value
// exactly as given, so each case controls the raw text.
Headers with_id(std::string_view value) {
  return Headers{{std::string(names::kChannelIdHeader), std::string(value)}};
}

// Checks that the answer is a failure, then decodes its JSON string: a failure holding "\"data not
// found\"" yields data not found.
std::string failure_text(const Answer& answer) {
  EXPECT_EQ(answer.kind, Answer::Kind::failure);
  return nlohmann::json::parse(answer.json).get<std::string>();
}

TEST(ChannelDataTest, IdentifierHeaderRules) {
  struct Case {
    std::optional<std::string_view> header;  // nothing: no header
    std::string failure;
  };
  // Every malformed value fails exactly like an absent header. Values that parse reach the empty
  // store and fail with "data not found". The bounds: "4294967295" (2^32 - 1) is accepted and
  // "4294967296" is refused; a leading "+" is accepted, while "-1", a leading space or a trailing
  // non-digit are refused.
  const std::vector<Case> cases = {
      {std::nullopt, "missing channel id header"},
      {"", "missing channel id header"},
      {"+", "missing channel id header"},
      {"-", "missing channel id header"},
      {"-1", "missing channel id header"},
      {"4294967296", "missing channel id header"},
      {"7a", "missing channel id header"},
      {" 7", "missing channel id header"},
      {"7\xC3\xA9", "missing channel id header"},
      {"\x01", "missing channel id header"},
      {"7", "data not found"},
      {"+7", "data not found"},
      {"0", "data not found"},
      {"4294967295", "data not found"},
  };
  // Nothing is inserted here, so any identifier that parses can only end in "data not found".
  ChannelDataStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header.value_or("(none)")));
    const Headers headers = c.header ? with_id(*c.header) : Headers{};
    EXPECT_EQ(failure_text(fetch_channel_data(headers, store)), c.failure);
  }
  // The header's name is compared without regard to case.
  EXPECT_EQ(failure_text(fetch_channel_data(Headers{{"kovalin-channel-id", "5"}}, store)),
            "data not found");
}

TEST(ChannelDataTest, FetchRemovesWhatItReturns) {
  ChannelDataStore store;
  store.insert(7, std::string("{\"big\":true}"));
  store.insert(8, std::vector<std::uint8_t>{1, 2, 3});
  store.insert(9, std::string("1"));
  // The second insert under 9 replaces the first, which the fetch of "0009" below confirms by
  // returning "2".
  store.insert(9, std::string("2"));  // replaces

  // "+7" parses to 7. The fetch removes the entry, so the next fetch with "7" fails.
  Answer answer = fetch_channel_data(with_id("+7"), store);
  EXPECT_EQ(answer.kind, Answer::Kind::success_json);
  EXPECT_EQ(answer.json, "{\"big\":true}");
  EXPECT_EQ(failure_text(fetch_channel_data(with_id("7"), store)), "data not found");

  answer = fetch_channel_data(with_id("8"), store);
  EXPECT_EQ(answer.kind, Answer::Kind::success_bytes);
  EXPECT_EQ(answer.bytes, (std::vector<std::uint8_t>{1, 2, 3}));

  // Leading zeros are accepted: "0009" reads as 9, and taking it empties that slot too.
  answer = fetch_channel_data(with_id("0009"), store);
  EXPECT_EQ(answer.json, "2");
  EXPECT_EQ(failure_text(fetch_channel_data(with_id("9"), store)), "data not found");
}

TEST(ChannelDataTest, EachStoredMessageIsTakenExactlyOnceAcrossThreads) {
  ChannelDataStore store;
  constexpr std::uint32_t kPerThread = 2000;
  constexpr int kThreads = 4;
  // One counter per identifier. The counters are atomic because taker threads increment them
  // concurrently.
  std::vector<std::atomic<int>> taken(kPerThread * kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each of the four inserters writes its own 2000 identifiers, t*2000 to t*2000+1999, with the
    // decimal text as the value. Each of the four takers sweeps all 8000 identifiers twice.
    threads.emplace_back([&, t] {
      const auto base = static_cast<std::uint32_t>(t) * kPerThread;
      for (std::uint32_t i = 0; i < kPerThread; ++i) {
        store.insert(base + i, std::to_string(base + i));
      }
    });
    threads.emplace_back([&] {
      // Takers race the inserters and each other over every identifier, twice.
      for (int round = 0; round < 2; ++round) {
        for (std::uint32_t id = 0; id < kPerThread * kThreads; ++id) {
          if (auto data = store.take(id)) {
            EXPECT_EQ(std::get<std::string>(*data), std::to_string(id));
            ++taken[id];
          }
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // After the joins, an entry no taker got is still in the store. Taken plus leftover must equal
  // 1: a 2 means two takers received one entry, and a 0 means an insert was lost.
  for (std::uint32_t id = 0; id < kPerThread * kThreads; ++id) {
    const int leftover = store.take(id) ? 1 : 0;
    EXPECT_EQ(taken[id].load() + leftover, 1) << id;
  }
}

TEST(ChannelDataTest, PluginHandlesOnlyFetch) {
  ChannelDataStore store;
  store.insert(3, std::string("\"hello\""));
  shell::Plugin plugin = channel_plugin(store);
  EXPECT_EQ(plugin.name, "__KOVALIN_CHANNEL__");
  EXPECT_FALSE(plugin.page_script.has_value());

  std::vector<Answer> answers;
  // The reply callback records each answer, so the count of answers shows whether a command
  // replied.
  Invoke invoke{"fetch", RequestRecord{}, {}, [&](Answer a) { answers.push_back(a); }};
  invoke.request.headers = with_id("3");
  EXPECT_TRUE(plugin.commands(invoke));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].json, "\"hello\"");

  // Matching is exact and case-sensitive. Empty, capitalised, space-padded and unknown names all
  // return false and send no reply, which is why the count stays at 1.
  for (const std::string command : {"", "Fetch", "fetch ", "other"}) {
    invoke.command = command;
    EXPECT_FALSE(plugin.commands(invoke)) << command;
  }
  EXPECT_EQ(answers.size(), 1u);
}

}  // namespace
}  // namespace kovalin::bridge
