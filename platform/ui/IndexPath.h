#pragma once
// A position in a sectioned list: (section, row) for tables, (section, item) for
// collections. Ordered by section, then row. Plain value type.

#include <compare>
#include <string>

namespace platform::ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath indexPathForRow(long row, long inSection) { return {inSection, row}; }
    static IndexPath indexPathForItem(long item, long inSection) { return {inSection, item}; }
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

// "[section,row]"
inline std::string toString(const IndexPath& p) {
    return "[" + std::to_string(p.section) + "," + std::to_string(p.row) + "]";
}

}  // namespace platform::ui
