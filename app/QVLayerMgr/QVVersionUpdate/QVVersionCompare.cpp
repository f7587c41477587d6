#include "QVLayerMgr/QVVersionUpdate/QVVersionCompare.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The digit runs, each without its leading zeros (so "010" and "10" are one value, and
// parts of any length compare without overflow).
std::vector<std::string> versionParts(std::string_view version) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < version.size()) {
        if (!std::isdigit(static_cast<unsigned char>(version[i]))) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
        std::string_view run = version.substr(start, i - start);
        while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
        parts.emplace_back(run);
    }
    return parts;
}

int comparePart(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int QVCompareVersions(std::string_view version, std::string_view other) {
    auto a = versionParts(version);
    auto b = versionParts(other);
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& pa = i < a.size() ? a[i] : std::string("0");
        const std::string& pb = i < b.size() ? b[i] : std::string("0");
        // A part "0" and a missing part are equal.
        if (int c = comparePart(pa, pb); c != 0) return c;
    }
    return 0;
}
