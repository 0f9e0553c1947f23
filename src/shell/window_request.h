#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/url.h"

namespace kovalin::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

enum class Theme { light, dark };

// Decides whether the web view's top-level document may navigate to a URL.
using NavigationHandler = std::function<bool(const Url&)>;

// What a window and its web view are built from. Fields not set by the caller keep the shell's
// defaults.
struct WindowRequest {
  WindowRequest(std::string label_, Url url_) : label(std::move(label_)), url(std::move(url_)) {}

  std::string label;
  Url url;  // the external content the web view loads first
  std::string title = "Kovalin shell";
  LogicalSize inner_size{800, 600};
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<LogicalPosition> position;  // none: the window system places the window
  bool resizable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focused = true;
  bool maximized = false;
  bool fullscreen = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  std::optional<Theme> theme;            // none: follows the system
  NavigationHandler navigation_handler;  // none: every navigation is allowed
};

}  // namespace kovalin::shell
