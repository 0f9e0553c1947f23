/*
 * Keeps answers in a locked map from id to message. Each one is served back once through the
 * channel plugin's "fetch" command, which reads the id from a request header and removes the entry
 * it returns.
 */
#include "bridge/channel_data.h"

#include <utility>

#include "bridge/names.h"
#include "bridge/wire_text.h"

namespace kovalin::bridge {

void ChannelDataStore::insert(std::uint32_t id, ChannelData data) {
  const std::lock_guard guard(lock_);
  // A repeated id overwrites the earlier message instead of failing.
  messages_.insert_or_assign(id, std::move(data));
}

std::optional<ChannelData> ChannelDataStore::take(std::uint32_t id) {
  const std::lock_guard guard(lock_);
  const auto it = messages_.find(id);
  if (it == messages_.end())
    return std::nullopt;
  // The message is moved out and erased under the same lock, so each one is handed out at most
  // once.
  ChannelData data = std::move(it->second);
  messages_.erase(it);
  return data;
}

ChannelDataStore& channel_data_store() {
  // Function-local static: built on first use, and the same store for every caller.
  static ChannelDataStore store;
  return store;
}

Answer fetch_channel_data(const Headers& headers, ChannelDataStore& store) {
  const auto value = headers.get(names::kChannelIdHeader);
  if (!value || !wire::is_visible_ascii(*value))
    return Answer::failure(kMissingChannelId);
  const auto id = wire::parse_u32_decimal(*value);
  if (!id)
    return Answer::failure(kMissingChannelId);
  auto data = store.take(*id);
  if (!data)
    return Answer::failure(kDataNotFound);
  if (auto* json = std::get_if<std::string>(&*data)) {
    return Answer{Answer::Kind::success_json, std::move(*json), {}};
  }
  return Answer{Answer::Kind::success_bytes, {}, std::move(std::get<1>(*data))};
}

shell::Plugin channel_plugin(ChannelDataStore& store) {
  return shell::Plugin{std::string(shell::kChannelPluginName), std::nullopt,
                       [&store](Invoke& invoke) {
                         // Any other command is declined by returning false, leaving it unhandled
                         // by this plugin.
                         if (invoke.command != "fetch")
                           return false;
                         invoke.respond(fetch_channel_data(invoke.request.headers, store));
                         return true;
                       }};
}

}  // namespace kovalin::bridge
