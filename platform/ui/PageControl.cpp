/*
 * Keeps the page index within the page count and turns the side of a tap into a step of one page;
 * setters clamp silently, while a tap sends its event only if the index really changed.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr double kDot = 7, kGap = 9, kHeight = 37;
}

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long n) {
    pages_ = std::max(0L, n);
    // Clamps again once pages_ holds the new count: index 4 of 5 pages becomes 2 when the count
    // drops to 3, and 0 when it drops to 0.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(long p) { current_ = std::clamp(p, 0L, std::max(0L, pages_ - 1)); }

Size PageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, kHeight};
    // Gaps lie only between dots: 3 pages take 3 * 7 + 2 * 9 = 39.
    return {double(pages) * kDot + double(pages - 1) * kGap, kHeight};
}

void PageControl::endTracking(Point location) {
    if (!pointInside(location) || pages_ <= 1) return;
    long next = location.x < bounds().midX() ? current_ - 1 : current_ + 1;
    next = std::clamp(next, 0L, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

std::string PageControl::stateDescription() const {
    std::string s =
        "page " + std::to_string(pages_ ? current_ + 1 : 0) + "/" + std::to_string(pages_);
    std::string c = Control::stateDescription();
    return c.empty() ? s : s + ", " + c;
}

}  // namespace platform::ui
