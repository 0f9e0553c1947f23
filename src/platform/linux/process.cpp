/*
 * Linux versions of the process helpers, built on getrandom, write, abort and pthreads. The random
 * and error-stream writers loop over partial results and retry on EINTR. A failed random source is
 * reported on standard error and then aborts the process.
 */
#include "platform/process.h"

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kovalin::platform {

void fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked, so `filled` advances until the span is full; an
    // empty span makes no call.
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      // Without the random source there is no key worth having.
      write_standard_error("the operating system's random source failed\n");
      fail_fast();
    }
    filled += static_cast<std::size_t>(n);
  }
}

void write_standard_error(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR)
      continue;
    // A zero-byte write, or any error but EINTR, drops the rest of the text.
    if (n <= 0)
      return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void fail_fast() noexcept {
  std::abort();
}

void name_current_thread(const std::string& name) {
  // The kernel keeps at most 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

namespace {
void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}
}  // namespace

Result<void> run_on_thread_and_wait(const std::string& name, std::size_t stack_bytes,
                                    const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0)
    return Error{std::strerror(error)};
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  if (error == 0) {
    error =
        pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work));
  }
  pthread_attr_destroy(&attributes);
  if (error != 0)
    return Error{std::strerror(error)};
  // The name is set from outside after creation, cut to the kernel's 15 bytes.
  pthread_setname_np(thread, name.substr(0, 15).c_str());
  // Blocks until `work` has returned on the new thread.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace kovalin::platform
