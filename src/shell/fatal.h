#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace kovalin {

// Names the calling thread for fatal-stop reports (and for the operating system, where it
// keeps thread names).
void set_current_thread_name(std::string name);
const std::string& current_thread_name();

// The text a fatal stop writes to standard error: thread name, source position and message.
std::string fatal_report(std::string_view thread, const std::source_location& where,
                         std::string_view message);

// Ends the process at once after writing the report: no unwinding, no clean-up, no dialog.
[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location where = std::source_location::current());

}  // namespace kovalin
