#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace kovalin::platform {

// Fills `bytes` from the operating system's cryptographic random source in one request.
void fill_random(std::span<std::uint8_t> bytes);

// Writes the whole text to the standard error stream, unbuffered; errors are ignored (the
// stream may not be connected at all).
void write_standard_error(std::string_view text);

// Ends the process at once: no unwinding, no clean-up handlers, no dialog.
[[noreturn]] void fail_fast() noexcept;

// Gives the calling thread a name the operating system's tools show.
void name_current_thread(const std::string& name);

// Runs `work` on a new thread named `name` with a stack of `stack_bytes` and waits until that
// thread has ended. Fails, with the operating system's description, when the thread cannot be
// created.
Result<void> run_on_thread_and_wait(const std::string& name, std::size_t stack_bytes,
                                    const std::function<void()>& work);

}  // namespace kovalin::platform
