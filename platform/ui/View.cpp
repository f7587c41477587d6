/*
 * Implements the geometry, tree, layout and event core of the view base class. Position is stored
 * as a centre, bounds and a transform; frames are computed from these, and the geometry setters
 * copy the result to the layer, record it when an animation block is open, and tell the layout
 * engine that its inputs moved. Tree changes go through attach and removeFromSuperview, which keep
 * the owning list, the weak link and the raw superview pointer in step around the hooks.
 * layoutIfNeeded then consumes the marks that these operations leave, while hit testing, point
 * conversion and descriptions read the resulting tree.
 */
#include "platform/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/foundation/MainThread.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// __cxa_demangle allocates its result with malloc, so it is copied and then freed; freeing null
// after a failure does nothing. A name that cannot be demangled is returned unchanged.
std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = (status == 0 && out) ? out : name;
    std::free(out);
    return s;
}

// %g keeps six significant digits and drops trailing zeros: 100.0 prints as 100, 0.5 as 0.5 and
// 1234567 as 1.23457e+06.
std::string viewFmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::string toString(const Point& p) { return "(" + viewFmt(p.x) + "," + viewFmt(p.y) + ")"; }
std::string toString(const Size& s) {
    return "(" + viewFmt(s.width) + "," + viewFmt(s.height) + ")";
}
std::string toString(const Rect& r) {
    return "(" + viewFmt(r.x()) + "," + viewFmt(r.y()) + "," + viewFmt(r.width()) + "," +
           viewFmt(r.height()) + ")";
}

View::View() : layer_(std::make_shared<Layer>()) {}

// During construction the virtual call reaches View's own setFrame, so a subclass override does
// not see this first frame.
View::View(const Rect& frame) : View() { setFrame(frame); }

// Subviews can outlive their parent when someone else holds them. The weak link expires by itself,
// but the raw pointer would dangle, so it is cleared here, provided it still names this view.
View::~View() {
    for (auto& s : subviews_)
        if (s->superviewPointer_ == this) s->superviewPointer_ = nullptr;
}

// typeid gives the dynamic type, which is the completed class for a made view. For a label,
// platform::ui::detail::MadeView<platform::ui::Label> loses its wrapper first and its namespace
// second, leaving Label. Classes outside the namespace keep their full name.
std::string View::className() const {
    std::string n = demangle(typeid(*this).name());
    // The class View::make completed is named for the view class it completes.
    const std::string made = "platform::ui::detail::MadeView<";
    if (n.rfind(made, 0) == 0 && n.back() == '>')
        n = n.substr(made.size(), n.size() - made.size() - 1);
    const std::string prefix = "platform::ui::";
    if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
    return n;
}

// ---- Geometry

Rect View::frame() const {
    if (transform_.isIdentity()) {
        return Rect{center_.x - bounds_.width() / 2, center_.y - bounds_.height() / 2,
                    bounds_.width(), bounds_.height()};
    }
    // Bounding box of the transformed bounds around the centre.
    double hw = bounds_.width() / 2, hh = bounds_.height() / 2;
    Point corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    // The extremes start beyond any real coordinate so that the first corner replaces all four.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (auto c : corners) {
        // Only the linear part is applied per corner, since translation cannot change the box's
        // size; tx and ty are added once at the end. A 100 by 50 view turned by 90 degrees has
        // corners at x = ±25 and y = ±50, so its frame is 50 by 100 around the same centre.
        Point p{transform_.a * c.x + transform_.c * c.y, transform_.b * c.x + transform_.d * c.y};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect{center_.x + transform_.tx + minX, center_.y + transform_.ty + minY, maxX - minX,
                maxY - minY};
}

void View::setFrame(const Rect& f) {
    Size old = bounds_.size;
    Point newCenter{f.x() + f.width() / 2, f.y() + f.height() / 2};
    // The recorder is handed the old values straight from the fields, so this has to run before
    // they are overwritten. A frame change is split into a position and a bounds change, and a
    // part that stays equal is not recorded.
    if (detail::isRecordingViewChanges()) {
        if (newCenter != center_) detail::recordViewChange(*this, "position", center_, newCenter);
        if (f.size != old)
            detail::recordViewChange(*this, "bounds", bounds_, Rect{bounds_.origin, f.size});
    }
    // Writing the same frame again (layouts do, every pass) leaves solved layouts valid.
    if (newCenter != center_ || f.size != old) detail::layoutInputsChanged();
    center_ = newCenter;
    bounds_.size = f.size;
    layer_->setFrame(f);
    // A pure move skips this, because subviews are placed relative to the bounds. bounds_ must
    // already hold the new size here: the resize below takes its delta from it.
    if (old != f.size) {
        resizeSubviewsWithOldSize(old);
        setNeedsLayoutFromGeometryChange();
    }
}

// The size changes around a fixed centre, so the frame's origin moves too: with centre 50,
// shrinking the width from 100 to 60 moves the frame's x from 0 to 20. Changing just the origin,
// as scrolling does, shifts where subviews appear without resizing them or marking layout.
void View::setBounds(const Rect& b) {
    Size old = bounds_.size;
    if (b != bounds_ && detail::isRecordingViewChanges())
        detail::recordViewChange(*this, "bounds", bounds_, b);
    if (b != bounds_) detail::layoutInputsChanged();
    bounds_ = b;
    // The layer takes a rectangle in the superview's coordinates, hence the derived frame and not
    // b.
    layer_->setFrame(frame());
    if (old != b.size) {
        resizeSubviewsWithOldSize(old);
        setNeedsLayoutFromGeometryChange();
    }
}

void View::setCenter(Point c) {
    if (c != center_ && detail::isRecordingViewChanges())
        detail::recordViewChange(*this, "position", center_, c);
    if (c != center_) detail::layoutInputsChanged();
    center_ = c;
    layer_->setFrame(frame());
}

void View::setTransform(const AffineTransform& t) {
    if (t != transform_ && detail::isRecordingViewChanges()) {
        // The recorder gets both ends widened to 3D transforms, while the view itself keeps the
        // affine form.
        detail::recordViewChange(*this, "transform", Transform3D::fromAffine(transform_),
                                 Transform3D::fromAffine(t));
    }
    if (t != transform_) detail::layoutInputsChanged();
    transform_ = t;
    layer_->setAffineTransform(t);
}

// Opacity is no input to layout, so nothing is invalidated. It does affect hit testing and
// visibility, which treat 0.01 or less as hidden.
void View::setAlpha(double a) {
    if (a != alpha_ && detail::isRecordingViewChanges())
        detail::recordViewChange(*this, "opacity", alpha_, a);
    alpha_ = a;
}

void View::setBackgroundColor(const Color& c) {
    if (c != backgroundColor_ && detail::isRecordingViewChanges()) {
        detail::recordViewChange(*this, "backgroundColor", backgroundColor_, c);
    }
    backgroundColor_ = c;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    detail::layoutInputsChanged();
}

// The superview is marked as well, since its layoutSubviews may arrange siblings by this view's
// size. The mark goes one level up and no further. setFrame and setBounds have already called
// layoutInputsChanged when they get here.
void View::setNeedsLayoutFromGeometryChange() {
    needsLayout_ = true;
    if (auto s = superview()) s->needsLayout_ = true;
}

void View::resizeSubviewsWithOldSize(Size old) {
    if (!autoresizesSubviews_) return;
    double dw = bounds_.width() - old.width, dh = bounds_.height() - old.height;
    for (auto& v : subviews_) {
        unsigned m = v->autoresizingMask_;
        // Views that opted out of mask translation are left alone, so the mask does not move what
        // constraints place.
        if (m == AutoresizingNone || !v->translatesMask_) continue;
        Rect f = v->frame();
        auto distribute = [](double delta, bool flexA, bool flexSize, bool flexB, double& pos,
                             double& size) {
            // The change is shared equally among the flexible parts. If the width grows from 100
            // to 160 with flexible width and right margin, each part gets 30: the view becomes 30
            // wider and x stays. The trailing margin is counted but needs no write, as it is
            // whatever remains.
            int parts = int(flexA) + int(flexSize) + int(flexB);
            // With nothing flexible on this axis, position and size stay as they are, and the
            // division by zero is avoided.
            if (parts == 0) return;
            double share = delta / parts;
            if (flexA) pos += share;
            if (flexSize) size += share;
        };
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        distribute(dw, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, x, w);
        distribute(dh, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin, y, h);
        // Going through setFrame carries the resize down, as a subview whose size changes resizes
        // its own subviews in turn.
        v->setFrame(Rect{x, y, w, h});
    }
}

namespace {
// Offset of a view's bounds origin in window coordinates (transforms other than
// translation are ignored for conversion, which is all the app needs).
Point originInWindow(const View* v) {
    Point p{0, 0};
    while (v) {
        Rect f = v->frame();
        Rect b = v->bounds();
        // Subtracting the bounds origin accounts for scrolling. A child at y 60 in a parent with
        // frame y 100 and bounds y 40 ends up at 60 + 100 - 40 = 120, given a parent at the root
        // and a child with a zero bounds origin.
        p.x += f.x() - b.x();
        p.y += f.y() - b.y();
        auto s = v->superview();
        v = s.get();
    }
    return p;
}
}  // namespace

// Both views are measured from the root and the difference is applied, so the two need no direct
// relation but should share a tree. A null view counts as origin (0,0).
Point View::convertPointToView(Point p, const View* other) const {
    Point a = originInWindow(this);
    Point b = other ? originInWindow(other) : Point{0, 0};
    return Point{p.x + a.x - b.x, p.y + a.y - b.y};
}

// The inverse of convertPointToView, with the two origins swapped.
Point View::convertPointFromView(Point p, const View* other) const {
    Point a = other ? originInWindow(other) : Point{0, 0};
    Point b = originInWindow(this);
    return Point{p.x + a.x - b.x, p.y + a.y - b.y};
}

Rect View::convertRectToView(const Rect& r, const View* other) const {
    return Rect{convertPointToView(r.origin, other), r.size};
}

Rect View::convertRectFromView(const Rect& r, const View* other) const {
    return Rect{convertPointFromView(r.origin, other), r.size};
}

const Color& View::tintColor() const {
    // An own tint wins, then the nearest ancestor's, then this view's default. The result may
    // refer to an ancestor's field, so copy it if it must outlast that ancestor or a later change.
    if (hasTintColor_) return tintColor_;
    for (auto s = superview(); s; s = s->superview()) {
        if (s->hasTintColor_) return s->tintColor_;
    }
    return tintColor_;
}

// ---- Hierarchy

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    platform::assertIsMainThread();
    if (!view || view.get() == this) return;
    auto oldWindow = view->window();
    auto newWindow = window();
    if (auto old = view->superview()) {
        if (old.get() == this) {
            auto it = std::find(subviews_.begin(), subviews_.end(), view);
            std::size_t from = std::size_t(it - subviews_.begin());
            subviews_.erase(it);
            // index was counted with the view still in the list, so taking it out from below
            // shifts the target by one. Moving A to index 2 in A, B, C inserts at 1 and gives B,
            // A, C.
            if (index > from) --index;
            subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
            // Reordering within the same parent runs no hooks and marks no layout.
            return;
        }
        view->removeFromSuperview();
    }
    view->willMoveToSuperview(this);
    // An index past the end appends, so callers of insertSubview need no range check.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = weak_from_this();
    // Both superview links are set before the did-hooks run, so a hook that walks up the tree sees
    // the new parent.
    view->superviewPointer_ = this;
    view->didMoveToSuperview();
    didAddSubview(view.get());
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow.get(), newWindow.get());
    needsLayout_ = true;
    detail::layoutInputsChanged();
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
    // A field taken off the screen (its page covered by a pushed one) gives the keyboard up,
    // as on the phone: nothing left on screen could put it away.
    if (oldWindow && !newWindow && isFirstResponder()) {
        // A responder may refuse to resign. The second test forces the matter only if this view
        // still holds the status.
        if (!resignFirstResponder() && isFirstResponder())
            Application::sharedApplication().forceResignFirstResponder();
    }
    willMoveToWindow(newWindow);
    // The hooks may add or remove subviews, so a copy is walked. Each view gets its will-hook
    // before its descendants are told and its did-hook after them.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_))
        s->notifyWindowChange(oldWindow, newWindow);
    didMoveToWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    attach(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view,
                              const std::shared_ptr<View>& sibling) {
    // An unknown sibling puts the view on top here and at the back in insertSubviewBelow. The
    // index is taken before the view leaves its place; attach corrects for that.
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    attach(view,
           it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view,
                              const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    attach(view, it == subviews_.end() ? 0 : std::size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    platform::assertIsMainThread();
    auto s = superview();
    if (!s) return;
    auto self = shared_from_this();  // keep alive through the hooks
    // The window is found through the superview links, so it has to be read before they are cut.
    auto oldWindow = window();
    // The will-hooks run while the view is still attached, so they can still read the old parent
    // and window.
    s->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    auto& subs = s->subviews_;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    superview_.reset();
    superviewPointer_ = nullptr;
    // Constraints that tie this view to views outside it go with it.
    detail::removeConstraintsCrossing(*this, *s);
    detail::layoutInputsChanged();
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr);
    s->needsLayout_ = true;
}

// List order is drawing order, so moving the entry to the end is enough. A view that is not a
// subview is ignored.
void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    platform::assertIsMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    platform::assertIsMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void View::exchangeSubviewAtIndex(std::size_t a, std::size_t b) {
    platform::assertIsMainThread();
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

// A view counts as its own descendant, and a null argument gives false.
bool View::isDescendantOfView(const View* other) const {
    for (const View* v = this; v; v = v->superviewPointer_) {
        if (v == other) return true;
    }
    return false;
}

// Searches depth first, starting with this view. Tags default to 0, so looking for 0 finds the
// first untagged view, often the receiver itself.
std::shared_ptr<View> View::viewWithTag(long t) {
    if (tag_ == t) return shared_from_this();
    for (auto& s : subviews_) {
        if (auto v = s->viewWithTag(t)) return v;
    }
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (auto w = dynamic_cast<const Window*>(v)) {
            // The walk yields a const raw pointer, so ownership is recovered from the window's own
            // weak reference. A window returns itself.
            auto owned = std::const_pointer_cast<View>(w->weak_from_this().lock());
            return std::static_pointer_cast<Window>(owned);
        }
    }
    return nullptr;
}

// ---- Layout

void View::layoutIfNeeded() {
    platform::assertIsMainThread();
    // Constraints go first so that layoutSubviews works with solved frames.
    solveConstraintsInTree(*this);
    if (needsLayout_) {
        // Clearing the mark before the call lets a setNeedsLayout made inside layoutSubviews
        // survive until the next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Subviews are visited even if this view was unmarked, since a mark may sit deeper down. The
    // copy keeps the loop valid when a layout changes the tree.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->layoutIfNeeded();
}

Size View::sizeThatFits(Size size) const {
    (void)size;
    // The default answer is the current size, so sizeToFit keeps the size unless a subclass
    // overrides this.
    return bounds_.size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    // The frame's origin is kept, so the view grows or shrinks towards the right and bottom and
    // its centre moves.
    setFrame(Rect{f.origin, s});
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    if (!c) return;
    auto owner = c->installedView();
    // A constraint is installed on one view at a time: adding it again here does nothing, and one
    // held elsewhere is taken from that owner first.
    if (owner.get() == this) return;
    if (owner) owner->removeConstraint(c);
    constraints_.push_back(c);
    c->installedOn_ = weak_from_this();
    needsLayout_ = true;
    detail::layoutInputsChanged();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    // A constraint of another view is ignored, which leaves its link to its real owner intact.
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    c->installedOn_.reset();
    needsLayout_ = true;
    detail::layoutInputsChanged();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    auto copy = cs;  // cs may be this view's own list
    for (auto& c : copy) removeConstraint(c);
}

// ---- Events

std::shared_ptr<View> View::hitTest(Point p) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01) return nullptr;
    // This test comes before the subviews, so a part of a subview that sticks out of its parent
    // cannot be touched.
    if (!pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto& s = *it;
        Rect f = s->frame();
        Rect b = s->bounds();
        // Converts to the subview's coordinates: point (30,50) with a subview frame at (20,40) and
        // bounds origin (0,100) becomes (10,110).
        Point local{p.x - f.x() + b.x(), p.y - f.y() + b.y()};
        if (auto hit = s->hitTest(local)) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // Leaving the old view comes first, because removal sets the recognizer's view to null and
    // would otherwise undo the link made below. Adding to the same view twice keeps one entry.
    if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(g);
    if (std::find(gestures_.begin(), gestures_.end(), g) == gestures_.end()) gestures_.push_back(g);
    g->setView(shared_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    g->setView(nullptr);
}

std::shared_ptr<Responder> View::nextResponder() const {
    // A controller's root view passes events to its controller before the superview.
    if (auto vc = viewController_.lock()) return std::static_pointer_cast<Responder>(vc);
    return superview();
}

bool View::isVisibleInTree() const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v->hidden_ || v->alpha_ <= 0.01) return false;
    }
    return true;
}

// ---- Description

std::string View::describe() const {
    std::string s = className() + " " + toString(frame());
    if (!accessibilityIdentifier_.empty()) s += " #" + accessibilityIdentifier_;
    for (auto& t : displayTexts()) {
        if (!t.empty()) s += " \"" + t + "\"";
    }
    std::string st = stateDescription();
    if (!st.empty()) s += " [" + st + "]";
    if (hidden_) s += " (hidden)";
    return s;
}

void View::describeInto(std::string& out, int depth, bool includeHidden) const {
    // Skipping a hidden view skips its whole subtree, even subviews that are not hidden
    // themselves.
    if (!includeHidden && (hidden_ || alpha_ <= 0.01)) return;
    out.append(std::size_t(depth) * 2, ' ');
    out += describe();
    out += '\n';
    for (auto& s : subviews_) s->describeInto(out, depth + 1, includeHidden);
}

std::string View::describeTree(bool includeHidden) const {
    std::string out;
    describeInto(out, 0, includeHidden);
    return out;
}

}  // namespace platform::ui
