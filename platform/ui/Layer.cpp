/*
 * Records bezier paths as lists of elements, and keeps the layer tree and the animations running
 * on each layer. The shape builders go through the same append calls a caller would use, and
 * segments are stored as given, not flattened. A parent owns its sublayers while the link back up
 * is weak, so insertSublayer and removeFromSuperlayer change both sides together. Adding or
 * removing an animation updates the keyed map first and only then calls the detail functions.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"

namespace platform::ui {

// ---- BezierPath

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) {
    // Limits the radius to half the shorter side so corners cannot overlap: a 100 by 40 rect asked
    // for 30 gets 20. A negative radius becomes 0 and yields a plain rect.
    radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
    if (radius == 0) return rect(r);
    BezierPath p;
    const double pi = M_PI;
    p.moveTo({r.minX() + radius, r.minY()});
    p.lineTo({r.maxX() - radius, r.minY()});
    // Each arc starts where the line before it ended: -pi/2 is (maxX - radius, minY), and 0 is
    // (maxX, minY + radius).
    p.addArc({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
    p.lineTo({r.maxX(), r.maxY() - radius});
    p.addArc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
    p.lineTo({r.minX() + radius, r.maxY()});
    p.addArc({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
    p.lineTo({r.minX(), r.minY() + radius});
    p.addArc({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
    p.close();
    return p;
}

BezierPath BezierPath::ovalInRect(const Rect& r) {
    // Four cubic arcs (kappa approximation of an ellipse).
    const double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    BezierPath p;
    p.moveTo({cx + rx, cy});
    // The end point comes first in the call, then the two controls. With rx = 100 the second
    // control lies about 55.2 from the centre line.
    p.curveTo({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    p.curveTo({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    p.curveTo({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    p.curveTo({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    p.close();
    return p;
}

BezierPath BezierPath::arc(Point c, double radius, double a0, double a1, bool cw) {
    BezierPath p;
    p.addArc(c, radius, a0, a1, cw);
    return p;
}

void BezierPath::moveTo(Point p) { elements_.push_back({Op::Move, {p, {}, {}}}); }
void BezierPath::lineTo(Point p) { elements_.push_back({Op::Line, {p, {}, {}}}); }
void BezierPath::curveTo(Point end, Point c1, Point c2) {
    // The end moves from first argument to last slot, so readers of a Curve find it in p[2], but
    // that of a Quad in p[1].
    elements_.push_back({Op::Curve, {c1, c2, end}});
}
void BezierPath::quadTo(Point end, Point c) { elements_.push_back({Op::Quad, {c, end, {}}}); }
void BezierPath::addArc(Point c, double radius, double a0, double a1, bool cw) {
    Element e{Op::Arc, {c, {}, {}}};
    e.radius = radius;
    e.startAngle = a0;
    e.endAngle = a1;
    e.clockwise = cw;
    elements_.push_back(e);
}
void BezierPath::close() { elements_.push_back({Op::Close, {}}); }
void BezierPath::append(const BezierPath& o) {
    elements_.insert(elements_.end(), o.elements_.begin(), o.elements_.end());
}

// A cheap outer bound: curves count their control points and arcs their whole circle, so a quarter
// arc of radius 10 at (0, 0) still gives (-10, -10, 20, 20). Stroke width is not added.
Rect BezierPath::boundingBox() const {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto add = [&](Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (auto& e : elements_) {
        switch (e.op) {
            case Op::Move:
            case Op::Line:
                add(e.p[0]);
                break;
            case Op::Curve:
                add(e.p[0]);
                add(e.p[1]);
                add(e.p[2]);
                break;
            case Op::Quad:
                add(e.p[0]);
                add(e.p[1]);
                break;
            case Op::Arc:
                add({e.p[0].x - e.radius, e.p[0].y - e.radius});
                add({e.p[0].x + e.radius, e.p[0].y + e.radius});
                break;
            case Op::Close:
                break;
        }
    }
    // Still crossed when no element added a point (empty path, or only Close).
    if (minX > maxX) return Rect{};
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

// ---- Layer

void Layer::addSublayer(const std::shared_ptr<Layer>& l) { insertSublayer(l, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& l, std::size_t index) {
    if (!l || l.get() == this) return;
    // Detaching first keeps a layer under one parent, and index counts after it: moving A to 2 in
    // [A, B, C] gives [B, C, A]. The clamp below covers addSublayer, whose size was read before
    // the removal.
    l->removeFromSuperlayer();
    sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), l);
    // Empty unless a shared_ptr owns this parent; the sublayer could then not find its way back to
    // detach.
    l->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
    auto s = superlayer_.lock();
    if (!s) return;
    auto& subs = s->sublayers_;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [&](auto& x) { return x.get() == this; }),
               subs.end());
    superlayer_.reset();
}

// The layer runs a copy, as the phone does: the caller's object can be changed or added
// again without touching the running one. Timing and stop reports: Animation.cpp.
void Layer::addAnimation(const std::shared_ptr<Animation>& a, const std::string& key) {
    if (!a) return;
    static unsigned anonymous = 0;
    // The counter is shared by all layers, so animations added without a key never replace each
    // other.
    std::string k = key.empty() ? "anonymous-" + std::to_string(++anonymous) : key;
    auto copy = a->clone();
    std::shared_ptr<Animation> replaced;
    if (auto it = animations_.find(k); it != animations_.end()) replaced = it->second;
    animations_[k] = copy;
    // The map already holds the copy here, so a lookup made during this call finds the new
    // animation.
    if (replaced) detail::animationRemoved(replaced);
    detail::animationAdded(*this, k, copy);
}

// Returns the running copy, not the object passed to addAnimation, or null for an unknown key.
std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    auto removed = it->second;
    animations_.erase(it);
    detail::animationRemoved(removed);
}

void Layer::removeAllAnimations() {
    // Moved to a local so that changes to animations_ during the reports cannot disturb the loop;
    // clear() gives the moved-from map a known state.
    auto removed = std::move(animations_);
    animations_.clear();
    for (auto& [k, a] : removed) detail::animationRemoved(a);
}

// Keys come in string order, not order of adding: "anonymous-10" precedes "anonymous-2".
std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : animations_) keys.push_back(k);
    return keys;
}

}  // namespace platform::ui
