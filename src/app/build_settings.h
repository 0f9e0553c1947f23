#pragma once

#include <string_view>

namespace kovalin::app {

// Settings fixed when the program is built.
struct BuildSettings {
  std::string_view service_url;  // the service's root address, an absolute http(s) URL
  std::string_view identifier;   // the application identifier, reverse-domain
};

// This build's settings (each program build compiles in its own).
const BuildSettings& build_settings();

}  // namespace kovalin::app
