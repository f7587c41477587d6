#include "platform/foundation/MainThread.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {
// Set while the process starts, which happens on its first thread.
const std::thread::id gMainThread = std::this_thread::get_id();
}  // namespace

bool isMainThread() { return std::this_thread::get_id() == gMainThread; }

void mainThreadViolation(const std::source_location& where) {
    std::fprintf(stderr, "%s:%u: %s called off the main thread\n", where.file_name(),
                 static_cast<unsigned>(where.line()), where.function_name());
    std::abort();
}

}  // namespace platform
