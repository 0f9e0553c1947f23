/*
 * Wraps the compiled-in 32 × 32 RGBA window icon without copying it.
 */
#include "context/icons.h"

#include "context/embedded.h"

namespace kovalin::context {

Icon default_window_icon() {
  return Icon{embedded::window_icon_rgba(), 32, 32};
}

}  // namespace kovalin::context
