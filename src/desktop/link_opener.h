#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/plugin.h"
#include "shell/result.h"

namespace kovalin::desktop {

// The link opener's plugin record, registered under the name "opener".
shell::Plugin link_opener_plugin();

// Hands a URL's full text, unchanged, to the desktop so that the program registered for its
// scheme opens it (the default browser for web links); returns at once, without waiting for
// that program. The program never names a "with" program, so none is accepted here.
Result<void> open_url(const std::string& url);

}  // namespace kovalin::desktop
