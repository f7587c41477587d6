#pragma once
// Helpers shared by the fuzz targets.
//
// QV_FUZZ_CHECK stops the process on a broken expectation: the fuzzing engine records the
// input as a crash, the replay fails its test. scratchHome() gives the process one private
// app home under the system temp folder (never the user's real home), removed at exit.
// Fuzz targets run on one thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define QV_FUZZ_CHECK(condition)                                                               \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace qvfuzz {

// The first byte picks one of `modes` ways to use the input; the rest is the payload.
struct Input {
    unsigned mode = 0;
    std::string_view payload;
};
Input splitInput(const std::uint8_t* data, std::size_t size, unsigned modes);

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The process's app home (created on first use, removed at exit).
const std::string& scratchHome();

}  // namespace qvfuzz
