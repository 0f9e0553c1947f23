#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "bridge/invoke.h"
#include "shell/plugin.h"

// The channel plugin's stored messages: answers too large to place inline into a script wait
// here until the page fetches them with the channel plugin's "fetch" command.
namespace kovalin::bridge {

// A stored message: a JSON text, or bytes.
using ChannelData = std::variant<std::string, std::vector<std::uint8_t>>;

// The table of stored messages, safe to use from any thread: every insert and removal takes its
// lock.
class ChannelDataStore {
 public:
  // Stores a message under an identifier, replacing any message stored under it before.
  void insert(std::uint32_t id, ChannelData data);
  // Removes and returns the message stored under an identifier; nothing when there is none.
  std::optional<ChannelData> take(std::uint32_t id);

 private:
  std::mutex lock_;
  std::unordered_map<std::uint32_t, ChannelData> messages_;
};

// The run's one table, shared by every web view.
ChannelDataStore& channel_data_store();

inline constexpr std::string_view kMissingChannelId = "missing channel id header";
inline constexpr std::string_view kDataNotFound = "data not found";

// The fetch command: reads the channel-data-id header (an unsigned 32-bit decimal with an
// optional "+"; anything else counts as missing) and answers with the message it removes from
// the table, or with one of the two failures above.
Answer fetch_channel_data(const Headers& headers, ChannelDataStore& store);

// The channel plugin's record (no page script), with its one command "fetch" on the given table.
shell::Plugin channel_plugin(ChannelDataStore& store = channel_data_store());

}  // namespace kovalin::bridge
