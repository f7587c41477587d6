/*
 * Draws the dot grid and turns a finger path into a comma-separated list of node numbers.
 * selectedNodes_ is the one source for what is shown: touches and setPasscode change it, then
 * refreshNodes rebuilds lines and pictures from it. touchesBegan opens a stroke, touchesMoved
 * extends it, touchesEnded hands the text to the delegate and touchesCancelled drops it. nodeRect
 * supplies the geometry for both drawing and hit testing, so the two agree.
 */
#include "QVGestureView/View/GestureLockPreviewView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Touch.h"

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Touch;

namespace {
// A node's touch area is this share of its cell, so a path can pass between nodes.
constexpr double kNodeShare = 0.6;
}  // namespace

GestureLockPreviewView::GestureLockPreviewView(const Rect& frame)
    : View(frame), contentViewRect_(bounds()) {
    setUserInteractionEnabled(false);
}

void GestureLockPreviewView::init() {
    View::init();
    for (int node = 0; node < kNodeCount; ++node) {
        auto nodeView = View::make<platform::ui::ImageView>(nodeRect(node));
        nodeView->setUserInteractionEnabled(false);
        // Lets a driver find the dots (the simulator draws through them).
        nodeView->setAccessibilityIdentifier("gestureNode" + std::to_string(node));
        addSubview(nodeView);
        nodeViews_.push_back(nodeView);
    }
    refreshNodes();
}

void GestureLockPreviewView::layoutSubviews() {
    View::layoutSubviews();
    for (int node = 0; node < static_cast<int>(nodeViews_.size()); ++node)
        nodeViews_[node]->setFrame(nodeRect(node));
}

void GestureLockPreviewView::setLineColor(const platform::ui::Color& color) {
    lineColor_ = color;
    refreshNodes();
}

void GestureLockPreviewView::setLineWidth(double width) {
    lineWidth_ = width;
    refreshNodes();
}

// Rebuilds the lines from scratch: n selected nodes give n - 1 of them. Before init has run
// nodeViews_ is empty, so a setter called that early touches no picture.
void GestureLockPreviewView::refreshNodes() {
    // The line: one thin view per segment, centre to centre, under the node pictures.
    for (const auto& line : lineViews_) line->removeFromSuperview();
    lineViews_.clear();
    for (std::size_t i = 1; i < selectedNodes_.size(); ++i) {
        const Rect a = nodeRect(selectedNodes_[i - 1]);
        const Rect b = nodeRect(selectedNodes_[i]);
        const Point from{a.origin.x + a.size.width / 2, a.origin.y + a.size.height / 2};
        const Point to{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A level bar of the segment's length is centred on the midpoint and then turned. From
        // node 0 to node 4 with cells of 100, dx and dy are both 100, so the bar is about 141 long
        // and turned by 45 degrees.
        auto line = View::make<View>(Rect{0, 0, length, lineWidth_});
        line->setUserInteractionEnabled(false);
        line->setBackgroundColor(lineColor_.value_or(platform::ui::Color::white(1, 0.3)));
        line->setCenter(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
        line->setTransform(platform::ui::AffineTransform::rotation(std::atan2(dy, dx)));
        insertSubview(line, 0);
        lineViews_.push_back(line);
    }
    for (int node = 0; node < static_cast<int>(nodeViews_.size()); ++node) {
        const bool selected =
            std::find(selectedNodes_.begin(), selectedNodes_.end(), node) != selectedNodes_.end();
        // Without a selected picture, a selected node keeps the normal one.
        nodeViews_[node]->setImage(selected && selectedNodeImage_ ? selectedNodeImage_
                                                                  : normalNodeImage_);
    }
}

void GestureLockPreviewView::setNormalGestureNodeImage(platform::media::ImagePtr image) {
    normalNodeImage_ = std::move(image);
    refreshNodes();
}

void GestureLockPreviewView::setSelectedGestureNodeImage(platform::media::ImagePtr image) {
    selectedNodeImage_ = std::move(image);
    refreshNodes();
}

// passcode_ keeps the text as given, while the selection takes only the usable entries, in order
// and once: "0,4,4,9,x" selects 0 and 4.
void GestureLockPreviewView::setPasscode(const std::string& passcode) {
    passcode_ = passcode;
    selectedNodes_.clear();
    std::size_t start = 0;
    // The bound includes size(), so the last part, which has no comma after it, goes through the
    // same steps; start then becomes size() + 1 and the loop ends.
    while (start <= passcode.size()) {
        const auto end = std::min(passcode.find(',', start), passcode.size());
        const std::string part = passcode.substr(start, end - start);
        // At most two digits reach stoi, so it can neither throw nor overflow.
        const bool digits =
            !part.empty() && part.size() <= 2 &&
            std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            const int node = std::stoi(part);
            if (node < kNodeCount && std::find(selectedNodes_.begin(), selectedNodes_.end(),
                                               node) == selectedNodes_.end())
                selectedNodes_.push_back(node);
        }
        start = end + 1;
    }
    refreshNodes();
}

std::string GestureLockPreviewView::selectedPasscode() const {
    std::string text;
    for (std::size_t i = 0; i < selectedNodes_.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(selectedNodes_[i]);
    }
    return text;
}

void GestureLockPreviewView::setContentViewRect(const Rect& rect) {
    contentViewRect_ = rect;
    setNeedsLayout();
}

// The shorter cell side sets the size, so the area stays square in an oblong rectangle. With a
// content rectangle of 300 by 300 at (50, 320), cells are 100 and squares 60; node 5 is column 2,
// row 1, centred at (300, 470), which gives the origin (270, 440).
Rect GestureLockPreviewView::nodeRect(int node) const {
    const double cellWidth = contentViewRect_.size.width / 3;
    const double cellHeight = contentViewRect_.size.height / 3;
    const double side = std::min(cellWidth, cellHeight) * kNodeShare;
    const double centreX = contentViewRect_.origin.x + cellWidth * (node % 3 + 0.5);
    const double centreY = contentViewRect_.origin.y + cellHeight * (node / 3 + 0.5);
    return Rect{centreX - side / 2, centreY - side / 2, side, side};
}

std::optional<int> GestureLockPreviewView::nodeAtPoint(Point point) const {
    for (int node = 0; node < kNodeCount; ++node) {
        if (nodeRect(node).contains(point)) return node;
    }
    return std::nullopt;
}

// Only the first touch steers the path. Crossing a selected node again neither repeats nor removes
// it, and a point in the gaps between squares changes nothing.
void GestureLockPreviewView::trackTouch(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const auto node = nodeAtPoint(touches.front().locationInView(this));
    if (node &&
        std::find(selectedNodes_.begin(), selectedNodes_.end(), *node) == selectedNodes_.end()) {
        selectedNodes_.push_back(*node);
        refreshNodes();
    }
}

void GestureLockPreviewView::touchesBegan(const std::vector<Touch>& touches) {
    selectedNodes_.clear();
    refreshNodes();
    tracking_ = true;
    trackTouch(touches);
}

void GestureLockPreviewView::touchesMoved(const std::vector<Touch>& touches) {
    if (tracking_) trackTouch(touches);
}

void GestureLockPreviewView::touchesEnded(const std::vector<Touch>& touches) {
    // After a cancel tracking_ is false, so further events are ignored until the next
    // touchesBegan.
    if (!tracking_) return;
    trackTouch(touches);
    tracking_ = false;
    // Copied out before the selection is cleared, so the grid is already blank when the delegate
    // runs.
    const std::string drawn = selectedPasscode();
    selectedNodes_.clear();
    refreshNodes();
    if (drawn.empty()) return;
    if (auto delegate = delegate_.lock()) delegate->gestureLockViewDidFinish(*this, drawn);
}

void GestureLockPreviewView::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    tracking_ = false;
    selectedNodes_.clear();
    refreshNodes();
}
