#pragma once

#include <string_view>

#include "shell/plugin.h"

// Names the shell places into pages and requests. The page scripts and the shell use the same
// ones; a page meets them as they stand here.
namespace kovalin::bridge::names {

// The shell's own name, which opens some of the texts a malformed request gets.
inline constexpr std::string_view kShell = "Kovalin";

// Page globals.
inline constexpr std::string_view kBridgeObject = "__KOVALIN_BRIDGE__";
inline constexpr std::string_view kShellPresenceFlag = "isKovalin";
inline constexpr std::string_view kPatternProperty = "__KOVALIN_PATTERN__";
inline constexpr std::string_view kEventInternals = "__KOVALIN_EVENT_INTERNALS__";
inline constexpr std::string_view kListenerTable = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kEventDispatcher = "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kDragRegionAttribute = "data-kovalin-drag-region";

// Request headers of the "ipc" protocol, and the one response header the page reads.
inline constexpr std::string_view kInvokeKeyHeader = "Kovalin-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Kovalin-Callback";
inline constexpr std::string_view kErrorHeader = "Kovalin-Error";
inline constexpr std::string_view kResponseStatusHeader = "Kovalin-Response";
inline constexpr std::string_view kChannelIdHeader = "Kovalin-Channel-Id";

// Member names inside messages.
inline constexpr std::string_view kInvokeKeyField = "__KOVALIN_INVOKE_KEY__";
inline constexpr std::string_view kSerializeHookKey = "__KOVALIN_TO_IPC_KEY__";

// The channel plugin's one command, the only one the access check lets through.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__KOVALIN_CHANNEL__|fetch";
static_assert(kChannelFetchCommand.substr(7, shell::kChannelPluginName.size()) ==
              shell::kChannelPluginName);

// The custom protocol that carries bridge requests.
inline constexpr std::string_view kIpcProtocol = "ipc";
// The shell's own protocol for local content (the application's embedded assets).
inline constexpr std::string_view kAssetProtocol = "kovalin";

}  // namespace kovalin::bridge::names
