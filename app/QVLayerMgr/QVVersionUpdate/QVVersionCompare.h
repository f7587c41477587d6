#pragma once
// Ordering of two app version strings ("5.3.0", "1.10"), numerically part by part: each
// run of digits is one part, compared by value; a missing part counts as 0, so "2.3" and
// "2.3.0" are the same version. Text that holds no digits reads as "0".
//
// Pure; any thread.

#include <string_view>

// -1 when `version` is older than `other`, 0 when equal, 1 when newer.
int QVCompareVersions(std::string_view version, std::string_view other);
