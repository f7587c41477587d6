#pragma once
// Stand-in for "this server is slower than the phone waits" (tests and the simulator): while
// set, every request of the process whose URL contains urlPart gives up after at most
// `seconds` without a byte moving, whatever timeout it asked for. An empty urlPart or a
// non-positive time clears it. Any thread.

#include <string>

namespace platform {

void setHttpTimeoutLimit(const std::string& urlPart, double seconds);

}  // namespace platform
