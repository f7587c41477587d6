/*
 * Keeps a row of segments plus the index of the selected one, and turns a lifted touch into a
 * selection change. endTracking asks segmentAtPoint for the segment under the finger, which in
 * turn tests the rectangles that frameForSegment works out afresh from bounds and the stored
 * widths. Inserting and removing adjust the selected index so that it follows its segment. A
 * stored width of 0 means automatic, both when placing segments and in sizeThatFits.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMeasure.h"

namespace platform::ui {

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items) {
    for (auto& t : items) segments_.push_back(Segment{t, nullptr, true, 0});
    // The segments must be in place first, because sizeThatFits measures them to give the initial
    // frame.
    Size s = sizeThatFits({});
    setFrame(Rect{0, 0, s.width, s.height});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, std::size_t segment, bool) {
    // An index past the end appends instead of failing.
    segment = std::min(segment, segments_.size());
    segments_.insert(segments_.begin() + long(segment), Segment{title, nullptr, true, 0});
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2, while
    // inserting at 2 leaves it. No selection is -1, which is below any index and so stays.
    if (selected_ >= long(segment)) ++selected_;
    setNeedsLayout();
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, std::size_t segment, bool) {
    segment = std::min(segment, segments_.size());
    segments_.insert(segments_.begin() + long(segment), Segment{"", std::move(image), true, 0});
    if (selected_ >= long(segment)) ++selected_;
    setNeedsLayout();
}

void SegmentedControl::removeSegmentAtIndex(std::size_t segment, bool) {
    if (segment >= segments_.size()) return;
    segments_.erase(segments_.begin() + long(segment));
    // Removing the selected segment clears the selection instead of passing it to a neighbour.
    // With 2 selected, removing 0 gives 1.
    if (selected_ == long(segment))
        selected_ = SegmentedControlNoSegment;
    else if (selected_ > long(segment))
        --selected_;
    setNeedsLayout();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = SegmentedControlNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, std::size_t segment) {
    if (segment < segments_.size()) {
        segments_[segment].title = title;
        // A segment shows a title or an image, so setting one drops the other. sizeThatFits
        // prefers the image and would measure a leftover one.
        segments_[segment].image = nullptr;
    }
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() ? segments_[segment].title : std::string();
}

void SegmentedControl::setImage(ImagePtr image, std::size_t segment) {
    if (segment < segments_.size()) {
        segments_[segment].image = std::move(image);
        segments_[segment].title.clear();
    }
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() ? segments_[segment].image : nullptr;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t segment) {
    if (segment < segments_.size()) segments_[segment].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() && segments_[segment].enabled;
}

void SegmentedControl::setWidth(double width, std::size_t segment) {
    // Negative widths become 0, which makes the segment automatic.
    if (segment < segments_.size()) segments_[segment].width = std::max(0.0, width);
    setNeedsLayout();
}

double SegmentedControl::widthForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() ? segments_[segment].width : 0;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // An index out of range clears the selection; it is not clamped to the nearest segment.
    if (index < 0 || index >= long(segments_.size())) index = SegmentedControlNoSegment;
    selected_ = index;
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    titleAttributes_[state] = attributes;
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned state) const {
    if (auto it = titleAttributes_.find(state); it != titleAttributes_.end()) return it->second;
    return std::nullopt;
}

Rect SegmentedControl::frameForSegment(std::size_t segment) const {
    if (segment >= segments_.size()) return Rect{};
    Rect b = bounds();
    double fixed = 0;
    std::size_t automatic = 0;
    // Fixed widths are taken first and the automatic segments split the rest. In bounds 300 wide,
    // widths 120, 0 and 0 leave a share of (300 - 120) / 2 = 90, so segment 2 starts at 210.
    for (auto& s : segments_) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++automatic;
    }
    // The share is 0 when fixed widths use up the bounds, and the division is skipped when no
    // segment is automatic.
    double share = automatic ? std::max(0.0, b.width() - fixed) / double(automatic) : 0;
    double x = b.x();
    for (std::size_t i = 0; i < segment; ++i)
        x += segments_[i].width > 0 ? segments_[i].width : share;
    double w = segments_[segment].width > 0 ? segments_[segment].width : share;
    return Rect{x, b.y(), w, b.height()};
}

long SegmentedControl::segmentAtPoint(Point p) const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (frameForSegment(i).contains(p)) return long(i);
    }
    return SegmentedControlNoSegment;
}

void SegmentedControl::endTracking(Point location) {
    if (!pointInside(location)) return;
    long seg = segmentAtPoint(location);
    // The negative check must come first, since it guards the array access.
    if (seg < 0 || !segments_[std::size_t(seg)].enabled) return;
    if (momentary_) {
        selected_ = SegmentedControlNoSegment;
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    if (seg == selected_) return;
    // The index is stored before sending, so a handler reads the new selection.
    selected_ = seg;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// Gives every segment the room of the widest one. Two titles measuring 30 and 50 become 50 and 70
// with padding, so the width is 70 * 2 = 140. An explicit width counts without padding, and no
// segments give width 0.
Size SegmentedControl::sizeThatFits(Size) const {
    Font font = Font::systemFont(13);
    if (auto a = titleTextAttributesForState(ControlStateNormal); a && a->font) font = *a->font;
    double widest = 0;
    for (auto& s : segments_) {
        double w = s.width;
        if (w <= 0) {
            if (s.image)
                w = s.image->size().width;
            else
                w = measureText(s.title, font, {}).size.width;
            w += 20;  // padding on both sides
        }
        widest = std::max(widest, w);
    }
    return {std::ceil(widest * double(segments_.size())), 28};
}

std::vector<std::string> SegmentedControl::displayTexts() const {
    std::vector<std::string> out;
    for (auto& s : segments_) {
        // Segments without a title are skipped, so positions in the result need not match segment
        // indices.
        if (!s.title.empty()) out.push_back(s.title);
    }
    return out;
}

std::string SegmentedControl::stateDescription() const {
    std::string s = "selected=" + std::to_string(selected_);
    std::string c = Control::stateDescription();
    return c.empty() ? s : s + ", " + c;
}

}  // namespace platform::ui
