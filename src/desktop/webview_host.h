#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "shell/result.h"

namespace kovalin::desktop {

// The web view's profile folder: the application identifier inside the user's local data
// folder, created with every missing parent when it cannot be looked at. Nothing when the local
// data folder is unknown (the engine then keeps its profile in its own default place); an
// error, with the operating system's text, when the folder cannot be created.
Result<std::optional<std::filesystem::path>> prepare_profile_folder(
    const std::optional<std::filesystem::path>& local_data_folder, std::string_view identifier);

}  // namespace kovalin::desktop
