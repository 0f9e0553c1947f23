#pragma once

// A stand-in for the window system: records what the shell asks of it, opens nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kovalin::testing {

struct CreatedWindow {
  shell::WindowRequest request;
  platform::WebViewSpec web_view;
};

struct FakePlatform {
  std::vector<CreatedWindow> windows;
  std::vector<std::string> opened_uris;
  std::vector<std::string> evaluated;        // "label: script"
  platform::WindowEvents* events = nullptr;  // the shell's side, to raise window events
  int exit_code = -1;                        // what the shell asked the loop to exit with
  std::optional<std::filesystem::path> local_data_folder;
  std::optional<std::string> fail_window_system;  // makes create_window_system fail
  std::optional<std::string> fail_open_uri;       // makes open_uri fail

  static FakePlatform& get();
  void reset() { *this = FakePlatform{}; }
};

}  // namespace kovalin::testing
