/*
 * Keeps a per-thread name, "<unnamed>" until set_current_thread_name is called on that thread, and
 * uses it in fatal reports. fatal_stop formats the report with the caller's source location,
 * writes it to standard error, then ends the process through the platform.
 */
#include "shell/fatal.h"

#include "platform/process.h"

namespace kovalin {

namespace {
thread_local std::string thread_name = "<unnamed>";
}

void set_current_thread_name(std::string name) {
  platform::name_current_thread(name);
  thread_name = std::move(name);
}

const std::string& current_thread_name() {
  return thread_name;
}

std::string fatal_report(std::string_view thread, const std::source_location& where,
                         std::string_view message) {
  std::string report = "thread '";
  report += thread;
  report += "' stopped at ";
  report += where.file_name();
  report += ':';
  report += std::to_string(where.line());
  report += ':';
  report += std::to_string(where.column());
  report += ":\n";
  report += message;
  report += '\n';
  return report;
}

void fatal_stop(std::string_view message, std::source_location where) {
  platform::write_standard_error(fatal_report(current_thread_name(), where, message));
  platform::fail_fast();
}

}  // namespace kovalin
