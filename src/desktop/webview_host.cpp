/*
 * Makes sure the profile folder, the identifier under the local data folder, exists as a directory
 * before returning it.
 */
#include "desktop/webview_host.h"

#include <system_error>

namespace kovalin::desktop {

Result<std::optional<std::filesystem::path>> prepare_profile_folder(
    const std::optional<std::filesystem::path>& local_data_folder, std::string_view identifier) {
  if (!local_data_folder)
    return std::optional<std::filesystem::path>{};
  std::filesystem::path folder = *local_data_folder / std::filesystem::path(identifier);
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  // A status error is treated like absence, and the folder is then created. Only a creation error
  // is reported.
  if (error || !std::filesystem::exists(status)) {
    error.clear();
    std::filesystem::create_directories(folder, error);
    if (error) {
      return Error{"cannot create the profile folder " + folder.string() + ": " + error.message()};
    }
  } else if (!std::filesystem::is_directory(status)) {
    // An existing entry that is not a directory, such as a file of that name, is refused rather
    // than replaced.
    return Error{"cannot use the profile folder " + folder.string() + ": not a directory"};
  }
  return std::optional<std::filesystem::path>{std::move(folder)};
}

}  // namespace kovalin::desktop
