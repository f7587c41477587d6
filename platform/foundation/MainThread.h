#pragma once
// The main thread: the thread the process starts on, as on the phone. UI, timers, request
// completions and the main run loop belong to it.
//
// assertIsMainThread() checks that contract where the build defines QV_CHECK_MAIN_THREAD
// (the sanitizer build does); elsewhere it costs nothing. A failed check names the caller
// and aborts.

#include <source_location>

namespace platform {

bool isMainThread();

[[noreturn]] void mainThreadViolation(const std::source_location& where);

inline void assertIsMainThread(
    [[maybe_unused]] const std::source_location& where = std::source_location::current()) {
#if defined(QV_CHECK_MAIN_THREAD)
    if (!isMainThread()) mainThreadViolation(where);
#endif
}

}  // namespace platform
