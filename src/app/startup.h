#pragma once

namespace kovalin::app {

// The program's entry: makes the invoke key, registers the link opener, installs the setup
// hook, builds the application context on a thread of its own and hands everything to the
// shell, whose event loop then keeps the calling (first) thread until the process ends.
[[noreturn]] void run_startup_sequence();

}  // namespace kovalin::app
