/*
 * Computes animated values for layers and views and reports when animations start and stop. A
 * value on screen is worked out on demand: the model value is passed through the layer's attached
 * animations in key order, while run loop tasks deliver the notices and remove finished
 * animations. Block animations push a context on a stack, record the property changes made inside,
 * turn each into a BasicAnimation and share one group that runs the block's completion. The block
 * stack, the enabled flag and the pending completions are globals without locks, so calls belong
 * on one thread.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/ui/View.h"

namespace platform::ui {

// ---------------------------------------------------------------- Transform3D

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    // Points are row vectors in these matrices: offsets sit in the fourth row, and in a.concat(b)
    // a is applied first.
    Transform3D t;
    t.m41 = tx, t.m42 = ty, t.m43 = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx, t.m22 = sy, t.m33 = sz;
    return t;
}

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
    // The axis need not have unit length. A zero axis has no direction and gives the default
    // matrix, which also avoids the division by zero below.
    double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return {};
    x /= len, y /= len, z /= len;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    Transform3D r;
    // The axis-angle formula laid out for row vectors. A quarter turn about z gives m12 = 1 and
    // m21 = -1, so (1, 0) goes to (0, 1).
    r.m11 = t * x * x + c, r.m12 = t * x * y + s * z, r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z, r.m22 = t * y * y + c, r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y, r.m32 = t * y * z - s * x, r.m33 = t * z * z + c;
    return r;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a, t.m12 = a.b, t.m21 = a.c, t.m22 = a.d, t.m41 = a.tx, t.m42 = a.ty;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& o) const {
    // Walks the sixteen cells as one array starting at m11. This relies on the members being
    // declared row by row with nothing in between; reordering them would break it and
    // interpolateValues.
    const double* a = &m11;
    const double* b = &o.m11;
    Transform3D r;
    double* out = &r.m11;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = s;
        }
    }
    return r;
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
    // The new step goes in front, so the existing transform acts on it too: scale(2, 2,
    // 1).translated(10, 0, 0) has m41 = 20, not 10. The two methods below work the same way.
    return rotation(angle, x, y, z).concat(*this);
}
Transform3D Transform3D::scaled(double sx, double sy, double sz) const {
    return scale(sx, sy, sz).concat(*this);
}
Transform3D Transform3D::translated(double tx, double ty, double tz) const {
    return translation(tx, ty, tz).concat(*this);
}

bool Transform3D::isAffine() const {
    // Compared exactly, so even a tiny rounding remainder in one of these cells makes the answer
    // false.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 &&
           m34 == 0 && m43 == 0 && m44 == 1;
}

// Keeps six cells and drops the rest, so nothing is lost only when isAffine() holds.
AffineTransform Transform3D::affine() const { return {m11, m12, m21, m22, m41, m42}; }

// ---------------------------------------------------------------- Values

namespace {

// t is not clamped: a timing curve that overshoots gives values beyond a or b.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The value must hold one of the two transform kinds, or std::get throws; callers check with
// isTransform first.
Transform3D asTransform3D(const AnimationValue& v) {
    if (auto* a = std::get_if<AffineTransform>(&v)) return Transform3D::fromAffine(*a);
    return std::get<Transform3D>(v);
}

bool isTransform(const AnimationValue& v) {
    return std::holds_alternative<AffineTransform>(v) || std::holds_alternative<Transform3D>(v);
}

}  // namespace

std::optional<AnimationValue> interpolateValues(const AnimationValue& from,
                                                const AnimationValue& to, double t) {
    // An affine and a 3D transform are both lifted to 3D, and the second call then sees equal
    // kinds.
    if (isTransform(from) && isTransform(to) && from.index() != to.index()) {
        return interpolateValues(asTransform3D(from), asTransform3D(to), t);
    }
    // Values of different kinds have nothing between them; applyOne then keeps the value it
    // already had.
    if (from.index() != to.index()) return std::nullopt;
    return std::visit(
        [&](const auto& a) -> std::optional<AnimationValue> {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect{lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t),
                            lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t)};
            } else if constexpr (std::is_same_v<T, Color>) {
                return Color{lerp(a.red, b.red, t), lerp(a.green, b.green, t),
                             lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t)};
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                return AffineTransform{lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
                                       lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
            } else if constexpr (std::is_same_v<T, Transform3D>) {
                // Cells are blended one by one, without splitting the matrix into rotation and
                // scale. From scale 1 to scale 3, t = 0.5 gives m11 = 2.
                Transform3D r;
                const double* pa = &a.m11;
                const double* pb = &b.m11;
                double* pr = &r.m11;
                for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], t);
                return r;
            } else {
                // Kinds that cannot be blended switch over halfway; at exactly 0.5 the later value
                // shows.
                return t < 0.5 ? a : b;
            }
        },
        from);
}

std::optional<AnimationValue> addValues(const AnimationValue& av, const AnimationValue& bv,
                                        double k) {
    if (isTransform(av) && isTransform(bv)) return asTransform3D(av).concat(asTransform3D(bv));
    if (av.index() != bv.index()) return std::nullopt;
    return std::visit(
        [&](const auto& a) -> std::optional<AnimationValue> {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(bv);
            if constexpr (std::is_same_v<T, double>) {
                // k = -1 subtracts, which is how a start value is found from an end and a
                // difference: 10 and 4 give 6.
                return a + k * b;
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{a.x + k * b.x, a.y + k * b.y};
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size{a.width + k * b.width, a.height + k * b.height};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect{a.x() + k * b.x(), a.y() + k * b.y(), a.width() + k * b.width(),
                            a.height() + k * b.height()};
            } else if constexpr (std::is_same_v<T, Color>) {
                return Color{a.red + k * b.red, a.green + k * b.green, a.blue + k * b.blue,
                             a.alpha + k * b.alpha};
            } else {
                return std::nullopt;
            }
        },
        av);
}

// ---------------------------------------------------------------- Timing functions

MediaTimingFunction MediaTimingFunction::functionWithName(const std::string& name) {
    MediaTimingFunction f;
    if (name == kMediaTimingFunctionEaseIn) {
        f = functionWithControlPoints(0.42, 0, 1, 1);
    } else if (name == kMediaTimingFunctionEaseOut) {
        f = functionWithControlPoints(0, 0, 0.58, 1);
    } else if (name == kMediaTimingFunctionEaseInEaseOut) {
        f = functionWithControlPoints(0.42, 0, 0.58, 1);
    } else if (name == kMediaTimingFunctionDefault) {
        f = functionWithControlPoints(0.25, 0.1, 0.25, 1);
    } else {
        return f;  // linear
    }
    // functionWithControlPoints has named the result "custom", so the requested name is put back.
    f.name_ = name;
    return f;
}

MediaTimingFunction MediaTimingFunction::functionWithControlPoints(double c1x, double c1y,
                                                                   double c2x, double c2y) {
    MediaTimingFunction f;
    f.name_ = "custom";
    // solve needs x to grow along the curve, which holds while c1x and c2x lie between 0 and 1.
    // The y values may lie outside that range and make the result overshoot.
    f.c1x_ = c1x, f.c1y_ = c1y, f.c2x_ = c2x, f.c2y_ = c2y;
    return f;
}

double MediaTimingFunction::solve(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    // Decided by name alone, not by the control points; other functions go through the search.
    if (name_ == kMediaTimingFunctionLinear) return x;
    auto bez = [](double p1, double p2, double t) {
        double u = 1 - t;
        // The curve runs from 0 to 1, so the term for its first end point is zero and is left out.
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Find the curve parameter whose x is the input, by bisection (monotonic in x).
    double lo = 0, hi = 1, t = x;
    // The tolerance usually ends the search after about thirty halvings; sixty is the upper bound.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        double bx = bez(c1x_, c2x_, t);
        if (std::abs(bx - x) < 1e-9) break;
        (bx < x ? lo : hi) = t;
    }
    return bez(c1y_, c2y_, t);
}

double mediaTime() { return RunLoop::main().now(); }

// ---------------------------------------------------------------- Animation timing

std::optional<AnimationValue> Animation::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool Animation::repeatsForever() const {
    // A repeat duration outranks the repeat count, here as in activeDuration.
    if (repeatDuration_ > 0) return std::isinf(repeatDuration_);
    // Counts from a billion up are treated as endless, as infinity is.
    return std::isinf(repeatCount_) || repeatCount_ >= 1e9f;
}

double Animation::activeDuration() const {
    if (repeatsForever()) return std::numeric_limits<double>::infinity();
    // Reversing doubles a cycle: 0.3 seconds, reversed and repeated 3 times, lasts 1.8 seconds.
    double perCycle = effectiveDuration() * (autoreverses_ ? 2 : 1);
    if (repeatDuration_ > 0) return repeatDuration_;
    // A count of zero or less means one cycle.
    double cycles = repeatCount_ > 0 ? repeatCount_ : 1;
    return perCycle * cycles;
}

std::optional<double> Animation::cycleTimeAt(double local) const {
    double d = effectiveDuration();
    double perCycle = d * (autoreverses_ ? 2 : 1);
    // Before the start the animation has no effect, shown by nullopt, unless its fill mode holds
    // the first moment backwards.
    if (local < 0) {
        if (fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both) return 0.0;
        return std::nullopt;
    }
    double total = activeDuration();
    bool atEnd = false;
    // The end instant already counts as over. A forward fill pins the time to the end, however
    // much later the question is asked.
    if (local >= total) {
        if (fillMode_ != FillMode::Forwards && fillMode_ != FillMode::Both) return std::nullopt;
        local = total;
        atEnd = true;
    }
    double p = std::fmod(local, perCycle);
    if (atEnd && p < 1e-12) p = perCycle;  // ended on a cycle boundary: the cycle's end state
    // The way back is folded onto the way out: with d = 2, p = 3 gives 1. At the end of a reversed
    // cycle p is 2 * d and folds to 0, so a forward fill holds the starting value.
    if (autoreverses_ && p > d) p = 2 * d - p;
    return std::clamp(p, 0.0, d);
}

std::optional<double> Animation::progressAt(double local) const {
    auto t = cycleTimeAt(local);
    if (!t) return std::nullopt;
    // The curve shapes the position within one pass, so the result may leave 0 to 1 when the curve
    // overshoots.
    return timing_.solve(*t / effectiveDuration());
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<BasicAnimation>();
    a->setKeyPath(keyPath);
    return a;
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(
    const std::string& keyPath) {
    auto a = std::make_shared<KeyframeAnimation>();
    a->setKeyPath(keyPath);
    return a;
}

std::shared_ptr<AnimationGroup> AnimationGroup::animation() {
    return std::make_shared<AnimationGroup>();
}

std::shared_ptr<Animation> AnimationGroup::clone() const {
    auto c = cloneAs(*this);
    auto& g = static_cast<AnimationGroup&>(*c);
    // The children are replaced by their own clones, so a later change to a child of the source
    // group does not reach the copy. Null entries stay null.
    for (auto& child : g.animations_) {
        if (child) child = child->clone();
    }
    return c;
}

std::shared_ptr<Transition> Transition::animation() { return std::make_shared<Transition>(); }

// ---------------------------------------------------------------- Keyframes

namespace {

// A path flattened to points (curves and arcs sampled).
std::vector<Point> flatten(const BezierPath& path) {
    std::vector<Point> pts;
    Point current{}, subpathStart{};
    auto cubic = [](Point p0, Point p1, Point p2, Point p3, double t) {
        double u = 1 - t;
        return Point{
            u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
    };
    constexpr int kSteps = 32;
    for (auto& e : path.elements()) {
        switch (e.op) {
            case BezierPath::Op::Move:
                current = subpathStart = e.p[0];
                pts.push_back(current);
                break;
            case BezierPath::Op::Line:
                current = e.p[0];
                pts.push_back(current);
                break;
            case BezierPath::Op::Curve:
                // Begins at 1 because the element before has already added the starting point.
                for (int i = 1; i <= kSteps; ++i)
                    pts.push_back(cubic(current, e.p[0], e.p[1], e.p[2], double(i) / kSteps));
                current = e.p[2];
                break;
            case BezierPath::Op::Quad: {
                // Raises the quadratic to an equal cubic: each new control point lies two thirds
                // of the way from an end point to the single control point.
                Point c1{current.x + 2.0 / 3 * (e.p[0].x - current.x),
                         current.y + 2.0 / 3 * (e.p[0].y - current.y)};
                Point c2{e.p[1].x + 2.0 / 3 * (e.p[0].x - e.p[1].x),
                         e.p[1].y + 2.0 / 3 * (e.p[0].y - e.p[1].y)};
                for (int i = 1; i <= kSteps; ++i)
                    pts.push_back(cubic(current, c1, c2, e.p[1], double(i) / kSteps));
                current = e.p[1];
                break;
            }
            case BezierPath::Op::Arc: {
                double a0 = e.startAngle, a1 = e.endAngle;
                // Screen coordinates (y down): clockwise means increasing angles.
                if (e.clockwise) {
                    while (a1 < a0) a1 += 2 * M_PI;
                } else {
                    while (a1 > a0) a1 -= 2 * M_PI;
                }
                // A full turn gets 128 steps and a quarter turn 32, but a short arc still gets 8.
                int steps = std::max(8, int(std::ceil(std::abs(a1 - a0) / (2 * M_PI) * 128)));
                // Begins at 0, unlike the curves, because an arc brings its own starting point; a
                // straight stretch joins it to whatever came before.
                for (int i = 0; i <= steps; ++i) {
                    double a = a0 + (a1 - a0) * i / steps;
                    pts.push_back(
                        {e.p[0].x + e.radius * std::cos(a), e.p[0].y + e.radius * std::sin(a)});
                }
                current = pts.back();
                // True only when the arc's points are the first in the list. There was no Move
                // then, so Close has to return to the arc's own start.
                if (pts.size() == std::size_t(steps) + 1) subpathStart = pts.front();
                break;
            }
            case BezierPath::Op::Close:
                current = subpathStart;
                pts.push_back(current);
                break;
        }
    }
    return pts;
}

double distance(const AnimationValue& a, const AnimationValue& b) {
    if (auto* x = std::get_if<double>(&a); x && std::holds_alternative<double>(b))
        return std::abs(std::get<double>(b) - *x);
    if (auto* p = std::get_if<Point>(&a); p && std::holds_alternative<Point>(b)) {
        Point q = std::get<Point>(b);
        return std::hypot(q.x - p->x, q.y - p->y);
    }
    // Kinds without a measure count as one unit apart, so a paced animation of colours, for
    // example, spaces them evenly.
    return 1;
}

}  // namespace

std::optional<AnimationValue> KeyframeAnimation::valueAtProgress(double p) const {
    std::vector<AnimationValue> values = values_;
    bool paced = calculationMode_ == kAnimationPaced || calculationMode_ == "cubicPaced";
    // A path outranks the value list. Its samples are timed by distance, not by how many of them
    // each element produced; otherwise a long line with one point would pass as quickly as a
    // single curve step.
    if (path_) {
        values.clear();
        for (Point pt : flatten(*path_)) values.emplace_back(pt);
        paced = true;
    }
    if (values.empty()) return std::nullopt;
    if (values.size() == 1) return values.front();
    std::size_t n = values.size();
    std::vector<double> times;
    if (paced) {
        // Running distances, then scaled to 0 to 1: values 0, 10 and 40 get the times 0, 0.25 and
        // 1. If nothing moves the total is 0, and the check below avoids dividing by it.
        times.push_back(0);
        for (std::size_t i = 1; i < n; ++i)
            times.push_back(times.back() + distance(values[i - 1], values[i]));
        double total = times.back();
        for (auto& t : times) t = total > 0 ? t / total : 0;
    } else if (keyTimes_.size() == n) {
        times = keyTimes_;
    } else {
        // Without one key time for each value the keys are spread evenly: five values get 0, 0.25,
        // 0.5, 0.75 and 1. The division is sound because a single value has returned above.
        for (std::size_t i = 0; i < n; ++i) times.push_back(double(i) / double(n - 1));
    }
    p = std::clamp(p, 0.0, 1.0);
    if (calculationMode_ == kAnimationDiscrete) {
        // Picks the last value whose time has come, without blending. Four evenly spaced values at
        // p = 0.5 show the second, since the third is due at 2/3.
        std::size_t i = 0;
        while (i + 1 < n && times[i + 1] <= p) ++i;
        return values[i];
    }
    // Key times may begin after 0 or end before 1; the outer values hold there.
    if (p <= times.front()) return values.front();
    if (p >= times.back()) return values.back();
    // The search stops at the last but one key, so that i + 1 below stays a valid index.
    std::size_t i = 0;
    while (i + 2 < n && times[i + 1] <= p) ++i;
    double span = times[i + 1] - times[i];
    // Two keys at the same time make a jump, and a span of zero takes the later value.
    double local = span > 0 ? (p - times[i]) / span : 1;
    // Function i shapes the stretch from key i to key i + 1. Stretches without one stay linear,
    // and paced animations ignore the list.
    if (!paced && i < timingFunctions_.size()) local = timingFunctions_[i].solve(local);
    return interpolateValues(values[i], values[i + 1], local);
}

// ---------------------------------------------------------------- Running on layers

// Ends are scheduled this much early, so that advancing the clock by exactly the duration
// in several steps (each rounded at the clock's magnitude) still reaches them.
constexpr double kClockSlack = 1e-5;

// Runs the life of an animation on the main run loop. It is added, announces its start, and then
// ends either through finish, when its time is up, or through removed, when it is taken off early.
// The stopped flag lets only the first of these two report the stop.
struct AnimationRuntime {
    static Animation::RunState& state(Animation& a) { return a.run_; }

    static void notifyStart(const std::shared_ptr<Animation>& a) {
        auto& r = a->run_;
        if (r.startNotified) return;
        r.startNotified = true;
        if (auto d = a->delegate()) d->animationDidStart(*a);
    }

    static void notifyStop(const std::shared_ptr<Animation>& a, bool finished) {
        if (auto d = a->delegate()) d->animationDidStop(*a, finished);
        // The delegate hears first. The completion runs from a copy, so it survives being replaced
        // or cleared during the call.
        auto completion = a->completion_;
        if (completion) completion(finished);
    }

    static void added(Layer& layer, const std::string& key, const std::shared_ptr<Animation>& a) {
        auto& r = a->run_;
        auto& loop = RunLoop::main();
        double now = loop.now();
        // Held weakly because the layer holds the animation.
        r.layer = layer.weak_from_this();
        r.key = key;
        r.attached = true;
        // A begin time above zero is a moment on the media clock, not a delay. One in the past is
        // kept, so the animation is already partway through, while the task delays below are held
        // at zero.
        r.startTime = a->beginTime() > 0 ? a->beginTime() : now;
        // The tasks do not keep alive an animation that has been dropped; they find it gone and do
        // nothing.
        std::weak_ptr<Animation> weak = a;
        r.startTask = loop.postDelayed(std::max(0.0, r.startTime - now), [weak] {
            if (auto anim = weak.lock(); anim && !anim->run_.stopped) notifyStart(anim);
        });
        // An endless animation gets no end task and stops by being removed.
        if (!a->repeatsForever()) {
            double end = r.startTime + a->activeDuration();
            r.endTask = loop.postDelayed(std::max(0.0, end - now - kClockSlack), [weak] {
                if (auto anim = weak.lock()) finish(anim);
            });
        }
    }

    static void finish(const std::shared_ptr<Animation>& a) {
        auto& r = a->run_;
        if (r.stopped) return;
        // Set before anything is called, so the removal below and callbacks that remove the
        // animation find it stopped and cause no second report.
        r.stopped = true;
        RunLoop::main().cancel(r.startTask);
        // The start task has just been cancelled, and for a very short animation it may not have
        // run. This call puts the start notice before the stop; it does nothing if the start was
        // already announced.
        notifyStart(a);
        if (a->isRemovedOnCompletion()) {
            // The key may belong to a newer animation by now, which must stay.
            if (auto layer = r.layer.lock(); layer && layer->animationForKey(r.key) == a) {
                layer->removeAnimationForKey(r.key);  // already stopped: reports nothing more
            }
        }
        notifyStop(a, true);
    }

    static void removed(const std::shared_ptr<Animation>& a) {
        auto& r = a->run_;
        // Done even for a stopped animation, since detaching is what ends the value it may still
        // be holding.
        r.attached = false;
        if (r.stopped) return;
        r.stopped = true;
        RunLoop::main().cancel(r.startTask);
        RunLoop::main().cancel(r.endTask);
        // Posted, so that callbacks run after the code doing the removal has returned. The task
        // owns the animation, which may have no other owner left.
        RunLoop::main().post([a] { notifyStop(a, false); });
    }
};

namespace detail {

void animationAdded(Layer& layer, const std::string& key, const std::shared_ptr<Animation>& copy) {
    AnimationRuntime::added(layer, key, copy);
}

void animationRemoved(const std::shared_ptr<Animation>& anim) { AnimationRuntime::removed(anim); }

}  // namespace detail

// ---------------------------------------------------------------- Reading values

namespace {

std::optional<AnimationValue> transformComponent(const AffineTransform& t,
                                                 const std::string& keyPath) {
    // Handed out as 3D; interpolateValues copes when the other end is an affine transform.
    if (keyPath == "transform") return Transform3D::fromAffine(t);
    // Reads the angle from where the x axis ends up. The result lies between -pi and pi, so a turn
    // of 270 degrees reads as -90.
    if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z")
        return std::atan2(t.b, t.a);
    // Scale is the length of the transformed axis: a quarter turn at double size has a = 0, b = 2
    // and gives 2. The sign of a mirrored axis is lost.
    if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return std::hypot(t.a, t.b);
    if (keyPath == "transform.scale.y") return std::hypot(t.c, t.d);
    if (keyPath == "transform.translation.x") return t.tx;
    if (keyPath == "transform.translation.y") return t.ty;
    if (keyPath == "transform.translation") return Size{t.tx, t.ty};
    return std::nullopt;
}

// Passes a value through one animation. The value comes back unchanged when the animation has
// another key path, is outside its active time or cannot be blended.
std::optional<AnimationValue> applyOne(const Animation& a, const std::string& keyPath, double local,
                                       std::optional<AnimationValue> current) {
    if (auto* g = dynamic_cast<const AnimationGroup*>(&a)) {
        // Children live on the group's cycle time, and their begin times count from the start of
        // the cycle: at 1.5 seconds a child that begins at 0.5 is 1.0 second in.
        auto t = g->cycleTimeAt(local);
        if (!t) return current;
        for (auto& child : g->animations()) {
            // Each child works on the result of the one before, so with the same key path the
            // later child has the last word.
            if (child) current = applyOne(*child, keyPath, *t - child->beginTime(), current);
        }
        return current;
    }
    auto* prop = dynamic_cast<const PropertyAnimation*>(&a);
    if (!prop || prop->keyPath() != keyPath) return current;
    auto p = a.progressAt(local);
    if (!p) return current;
    if (auto* k = dynamic_cast<const KeyframeAnimation*>(&a)) {
        auto v = k->valueAtProgress(*p);
        return v ? v : current;
    }
    auto* b = dynamic_cast<const BasicAnimation*>(&a);
    if (!b) return current;
    // Explicit ends win. A lone byValue starts at the current value and ends that much further:
    // current 5 and by 3 run from 5 to 8. With an end and a byValue the start is found by
    // subtraction.
    std::optional<AnimationValue> from = b->fromValue(), to = b->toValue();
    if (!from) {
        if (to && b->byValue()) {
            from = addValues(*to, *b->byValue(), -1);
        } else {
            from = current;
        }
    }
    // Comes after the start is settled, because an end derived from byValue is added to it.
    if (!to) {
        if (from && b->byValue()) {
            to = addValues(*from, *b->byValue());
        } else {
            to = current;
        }
    }
    if (!from || !to) return current;
    auto v = interpolateValues(*from, *to, *p);
    return v ? v : current;
}

std::optional<AnimationValue> applyAnimations(const Layer& layer, const std::string& keyPath,
                                              double atTime, std::optional<AnimationValue> value,
                                              bool heldOnly = false) {
    // Animations build on each other in key order, starting from the model value.
    for (auto& key : layer.animationKeys()) {
        auto a = layer.animationForKey(key);
        if (!a || !a->isAttached()) continue;
        // Keeps those that have ended but are still attached, which are the ones not removed on
        // completion; cycleTimeAt then decides by fill mode whether they still show.
        if (heldOnly && !a->hasStopped()) continue;
        value = applyOne(*a, keyPath, atTime - a->startTime(), value);
    }
    return value;
}

}  // namespace

std::optional<AnimationValue> modelValue(const Layer& layer, const std::string& keyPath) {
    Rect f = layer.frame();
    if (keyPath == "opacity") return layer.opacity();
    // The position is the centre of the frame: a frame at 10, 20 sized 100 by 40 gives 60, 40.
    if (keyPath == "position") return Point{f.midX(), f.midY()};
    if (keyPath == "bounds") return Rect{0, 0, f.width(), f.height()};
    if (keyPath == "bounds.size") return f.size;
    if (keyPath == "frame") return f;
    if (keyPath == "cornerRadius") return layer.cornerRadius();
    if (keyPath == "borderWidth") return layer.borderWidth();
    if (keyPath == "borderColor") return layer.borderColor();
    if (keyPath == "backgroundColor") return layer.backgroundColor();
    if (keyPath == "shadowOpacity") return layer.shadowOpacity();
    if (keyPath == "shadowRadius") return layer.shadowRadius();
    if (keyPath == "shadowOffset") return layer.shadowOffset();
    if (keyPath == "shadowColor") return layer.shadowColor();
    // Searching backwards from index 0 can match only at the start, so this is a prefix test.
    if (keyPath.rfind("transform", 0) == 0)
        return transformComponent(layer.affineTransform(), keyPath);
    if (layer.kind() == Layer::Kind::Shape) {
        // The cast is valid only because of the kind check just above.
        auto& s = static_cast<const ShapeLayer&>(layer);
        if (keyPath == "strokeStart") return s.strokeStart;
        if (keyPath == "strokeEnd") return s.strokeEnd;
        if (keyPath == "lineWidth") return s.lineWidth;
        if (keyPath == "strokeColor") return s.strokeColor;
        if (keyPath == "fillColor") return s.fillColor;
    }
    // An unknown key path has no model value, yet an animation with both ends given can still
    // supply one.
    return std::nullopt;
}

std::optional<AnimationValue> presentationValue(const Layer& layer, const std::string& keyPath,
                                                double atTime) {
    return applyAnimations(layer, keyPath, atTime, modelValue(layer, keyPath));
}

std::optional<AnimationValue> presentationValue(const Layer& layer, const std::string& keyPath) {
    return presentationValue(layer, keyPath, mediaTime());
}

namespace {

// Properties the view keeps itself are read from the view and the rest from its layer. The bounds
// are the view's own here, while modelValue makes them from the frame with origin 0.
std::optional<AnimationValue> viewModelValue(const View& view, const std::string& keyPath) {
    std::optional<AnimationValue> model;
    if (keyPath == "position") {
        model = view.center();
    } else if (keyPath == "bounds") {
        model = view.bounds();
    } else if (keyPath == "opacity") {
        model = view.alpha();
    } else if (keyPath == "backgroundColor") {
        model = view.backgroundColor();
    } else if (keyPath.rfind("transform", 0) == 0) {
        model = transformComponent(view.transform(), keyPath);
    } else {
        model = modelValue(view.layer(), keyPath);
    }
    return model;
}

}  // namespace

std::optional<AnimationValue> presentationValue(const View& view, const std::string& keyPath,
                                                double atTime) {
    return applyAnimations(view.layer(), keyPath, atTime, viewModelValue(view, keyPath));
}

std::optional<AnimationValue> heldValue(const Layer& layer, const std::string& keyPath) {
    // Running animations are left out, so the result is the model value plus whatever finished
    // animations still hold.
    return applyAnimations(layer, keyPath, mediaTime(), modelValue(layer, keyPath), true);
}

std::optional<AnimationValue> heldValue(const View& view, const std::string& keyPath) {
    return applyAnimations(view.layer(), keyPath, mediaTime(), viewModelValue(view, keyPath), true);
}

std::optional<AnimationValue> presentationValue(const View& view, const std::string& keyPath) {
    return presentationValue(view, keyPath, mediaTime());
}

bool hasRunningAnimations(const Layer& layer) {
    for (auto& key : layer.animationKeys()) {
        auto a = layer.animationForKey(key);
        // An animation waiting for its begin time counts as running; one that has ended and only
        // holds its value does not.
        if (a && !a->hasStopped()) return true;
    }
    return false;
}

// ---------------------------------------------------------------- Block animations

namespace {

// One property change caught inside a block. raw serves only to recognise the view and is never
// dereferenced; view is locked at commit, so a view that has died by then is skipped.
struct RecordedChange {
    std::weak_ptr<View> view;
    const View* raw;
    std::string keyPath;
    AnimationValue from, to;
};

// The settings of one open block. It lives on the stack of the function running the block, and
// g_blocks, innermost last, points at it only while its ScopedBlock exists.
struct BlockContext {
    bool record = false;    // changes become animations
    bool suppress = false;  // performWithoutAnimation: nothing inside animates
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    MediaTimingFunction timing;
    bool spring = false;
    double damping = 0, velocity = 0;
    std::vector<RecordedChange> changes;
};

std::vector<BlockContext*> g_blocks;
bool g_animationsEnabled = true;

// Completions of block animations wait here until their block ends, as the phone's
// animation server holds a block until the animation is over. They usually capture the
// animated view, whose layer holds the animation; kept inside that animation they would
// form a cycle that nothing outside can reach.
std::map<std::uint64_t, std::function<void(bool)>>& pendingBlockCompletions() {
    static std::map<std::uint64_t, std::function<void(bool)>> pending;
    return pending;
}

// Joins the animations of one block into a single completion. outstanding counts those still to
// stop; at zero the completion runs once, with true only if none of them was cut short.
struct BlockGroup {
    std::uint64_t completionId = 0;
    int outstanding = 0;
    bool finished = true;
    bool done = false;

    void setCompletion(std::function<void(bool)> c) {
        static std::uint64_t next = 0;
        // Without a completion the id stays 0. Used ids begin at 1, so takeCompletion then finds
        // nothing.
        if (!c) return;
        completionId = ++next;
        pendingBlockCompletions()[completionId] = std::move(c);
    }
    std::function<void(bool)> takeCompletion() {
        auto& pending = pendingBlockCompletions();
        auto it = pending.find(completionId);
        if (it == pending.end()) return nullptr;
        // Moved out of the map before it is run, so the completion may start new blocks, which add
        // to the same map.
        auto c = std::move(it->second);
        pending.erase(it);
        return c;
    }
    void stopped(bool f) {
        finished = finished && f;
        if (--outstanding > 0 || done) return;
        done = true;
        auto c = takeCompletion();
        if (c) c(finished);
    }
};

MediaTimingFunction curveFor(unsigned options) {
    // The curve number sits in bits 16 to 19. Zero and unlisted numbers mean ease in, ease out.
    switch ((options >> 16) & 0xF) {
        case 1:
            return MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseIn);
        case 2:
            return MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseOut);
        case 3:
            return MediaTimingFunction::functionWithName(kMediaTimingFunctionLinear);
        default:
            return MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut);
    }
}

bool animationsSuppressed() {
    if (!g_animationsEnabled) return true;
    // One suppressing block anywhere on the stack silences the blocks nested in it, however deep.
    for (auto* b : g_blocks) {
        if (b->suppress) return true;
    }
    return false;
}

void runCompletionLater(double delay, std::function<void(bool)> completion) {
    if (!completion) return;
    auto task = [c = std::move(completion)] { c(true); };
    if (delay > 0) {
        RunLoop::main().postDelayed(std::max(0.0, delay - kClockSlack), std::move(task));
    } else {
        // Posted even without a delay, so the completion runs after the caller has returned, never
        // inside the call.
        RunLoop::main().post(std::move(task));
    }
}

// Keeps the stack right even when a block throws. Scopes must nest strictly, because the
// destructor simply drops the last entry.
struct ScopedBlock {
    explicit ScopedBlock(BlockContext& c) { g_blocks.push_back(&c); }
    ~ScopedBlock() { g_blocks.pop_back(); }
};

// Finds a free key, so a new animation of a property can stand beside one still attached: opacity,
// then opacity-2, then opacity-3.
std::string uniqueKey(const Layer& layer, const std::string& keyPath) {
    std::string key = keyPath;
    for (int n = 2; layer.animationForKey(key); ++n) key = keyPath + "-" + std::to_string(n);
    return key;
}

// Adds the recorded changes as layer animations that report to the group.
void commitChanges(BlockContext& ctx, const std::shared_ptr<BlockGroup>& group) {
    // Read once, so that all changes of a block share the same begin time.
    double now = RunLoop::main().now();
    for (auto& change : ctx.changes) {
        auto view = change.view.lock();
        if (!view) continue;
        auto a = BasicAnimation::animationWithKeyPath(change.keyPath);
        a->setFromValue(change.from);
        a->setToValue(change.to);
        a->setDuration(ctx.duration);
        if (ctx.delay > 0) {
            a->setBeginTime(now + ctx.delay);
            // The view already has its end value, so without this fill it would show that value
            // during the delay and then jump back to the start.
            a->setFillMode(FillMode::Backwards);
        }
        a->setTimingFunction(ctx.timing);
        if (ctx.options & ViewAnimationOptionRepeat) a->setRepeatCount(Animation::kRepeatForever);
        a->setAutoreverses((ctx.options & ViewAnimationOptionAutoreverse) != 0);
        if (ctx.spring) {
            a->setValue(ctx.damping, "springDamping");
            a->setValue(ctx.velocity, "initialSpringVelocity");
        }
        // Counted before the animation is added, so that its stop report always has a matching
        // count.
        ++group->outstanding;
        a->setCompletion([group](bool finished) { group->stopped(finished); });
        view->layer().addAnimation(a, uniqueKey(view->layer(), change.keyPath));
    }
}

void animateBlock(double duration, double delay, unsigned options, bool spring, double damping,
                  double velocity, const std::function<void()>& animations,
                  std::function<void(bool)> completion) {
    // The changes still happen, only at once, and the completion is told true. The quiet context
    // keeps an enclosing block from recording them.
    if (animationsSuppressed()) {
        BlockContext quiet;
        quiet.suppress = true;
        {
            ScopedBlock scope(quiet);
            if (animations) animations();
        }
        runCompletionLater(0, std::move(completion));
        return;
    }
    BlockContext ctx;
    ctx.options = options;
    ctx.timing = curveFor(options);
    ctx.spring = spring;
    ctx.damping = damping;
    ctx.velocity = velocity;
    ctx.duration = duration;
    ctx.delay = delay;
    BlockContext* outer = nullptr;
    // Looks for the nearest enclosing block that records, passing over those that do not.
    for (auto it = g_blocks.rbegin(); it != g_blocks.rend(); ++it) {
        if ((*it)->record) {
            outer = *it;
            break;
        }
    }
    if (outer) {
        // Without the override an inner block takes the outer timing: 0.2 seconds inside a block
        // of 0.5 seconds runs for 0.5.
        if (!(options & ViewAnimationOptionOverrideInheritedDuration))
            ctx.duration = outer->duration;
        if (!(options & ViewAnimationOptionOverrideInheritedCurve)) ctx.timing = outer->timing;
        if (!(options & ViewAnimationOptionOverrideInheritedOptions)) {
            unsigned inherited = ViewAnimationOptionRepeat | ViewAnimationOptionAutoreverse;
            // Only the repeat and autoreverse bits are taken from the outer block; the other bits
            // stay as passed.
            ctx.options = (ctx.options & ~inherited) | (outer->options & inherited);
        }
    }
    // Decided after inheriting, so a zero duration inside an animated block may have become a real
    // one. With zero the changes apply at once and only the completion waits for the delay.
    ctx.record = ctx.duration > 0;
    {
        ScopedBlock scope(ctx);
        if (animations) animations();
    }
    if (!ctx.record) {
        runCompletionLater(delay, std::move(completion));
        return;
    }
    auto group = std::make_shared<BlockGroup>();
    group->setCompletion(std::move(completion));
    ++group->outstanding;  // held until every change is added
    commitChanges(ctx, group);
    // More than the hold itself means that animations were added. Giving up the hold leaves the
    // completion to the last of them to stop.
    if (group->outstanding > 1) {
        group->stopped(true);
        return;
    }
    // Nothing changed: the completion still waits for the block's time.
    group->outstanding = 0;
    // With a delay of 0.1 and a reversed duration of 0.3 the completion comes after 0.7 seconds.
    // It is taken out of the pending map first, since no animation will report to the group.
    double total = ctx.duration * ((ctx.options & ViewAnimationOptionAutoreverse) ? 2 : 1);
    auto c = group->takeCompletion();
    if (c)
        RunLoop::main().postDelayed(std::max(0.0, ctx.delay + total - kClockSlack),
                                    [c] { c(true); });
}

std::string transitionType(unsigned options, std::string& subtype) {
    // The transition number sits in bits 20 to 23. The default case is a fade and leaves subtype
    // as the caller passed it.
    switch ((options >> 20) & 0xF) {
        case 1:
            subtype = kTransitionFromLeft;
            return "flip";
        case 2:
            subtype = kTransitionFromRight;
            return "flip";
        case 3:
            subtype = kTransitionFromBottom;
            return "pageCurl";
        case 4:
            subtype = kTransitionFromTop;
            return "pageUnCurl";
        case 6:
            subtype = kTransitionFromTop;
            return "flip";
        case 7:
            subtype = kTransitionFromBottom;
            return "flip";
        default:
            return kTransitionFade;
    }
}

}  // namespace

namespace detail {

bool isRecordingViewChanges() {
    // Only the innermost block counts, so a quiet block inside an animated one pauses the
    // recording until it ends.
    return !g_blocks.empty() && g_blocks.back()->record && !g_blocks.back()->suppress;
}

void recordViewChange(View& view, const char* keyPath, const AnimationValue& from,
                      const AnimationValue& to) {
    if (!isRecordingViewChanges()) return;
    auto* ctx = g_blocks.back();
    // A property changed twice in one block stays one animation: alpha from 1 to 0.5 and then to 0
    // is recorded as 1 to 0.
    for (auto& c : ctx->changes) {
        if (c.raw == &view && c.keyPath == keyPath) {
            c.to = to;
            return;
        }
    }
    auto self = view.weak_from_this();
    if (self.expired()) return;  // only shared views are animated
    AnimationValue start = from;
    // Starts from the value on screen, so an interrupted change carries on from where it is seen.
    // A presented value of another kind than the recorded one is ignored.
    if (ctx->options & ViewAnimationOptionBeginFromCurrentState) {
        if (auto p = presentationValue(view, keyPath)) {
            if (p->index() == from.index()) start = *p;
        }
    }
    ctx->changes.push_back({self, &view, keyPath, start, to});
}

}  // namespace detail

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    animateBlock(duration, 0, 0, false, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    animateBlock(duration, delay, options, false, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double dampingRatio,
                               double initialSpringVelocity, unsigned options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    animateBlock(duration, delay, options, true, dampingRatio, initialSpringVelocity, animations,
                 std::move(completion));
}

void View::transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                              const std::function<void()>& animations,
                              std::function<void(bool)> completion) {
    // Without a transition number there is nothing to play, whatever the duration: the changes
    // apply at once and the completion is posted.
    if (!view || duration <= 0 || animationsSuppressed() || ((options >> 20) & 0xF) == 0) {
        BlockContext quiet;
        quiet.suppress = true;
        {
            ScopedBlock scope(quiet);
            if (animations) animations();
        }
        runCompletionLater(0, std::move(completion));
        return;
    }
    BlockContext ctx;
    ctx.options = options;
    ctx.timing = curveFor(options);
    ctx.duration = duration;
    // Changes inside the block animate only when the option asks for it. Otherwise the context
    // suppresses, which silences nested blocks too.
    ctx.record = (options & ViewAnimationOptionAllowAnimatedContent) != 0;
    ctx.suppress = !ctx.record;
    {
        ScopedBlock scope(ctx);
        if (animations) animations();
    }
    auto group = std::make_shared<BlockGroup>();
    group->setCompletion(std::move(completion));
    // One for the transition itself. commitChanges adds its own, so the completion waits for both
    // kinds.
    group->outstanding = 1;
    if (ctx.record) commitChanges(ctx, group);
    auto t = Transition::animation();
    std::string subtype;
    t->setType(transitionType(options, subtype));
    t->setSubtype(subtype);
    t->setDuration(duration);
    t->setTimingFunction(ctx.timing);
    t->setCompletion([group](bool finished) { group->stopped(finished); });
    view->layer().addAnimation(t, "transition");
}

void View::transitionFromView(const std::shared_ptr<View>& fromView,
                              const std::shared_ptr<View>& toView, double duration,
                              unsigned options, std::function<void(bool)> completion) {
    if (!fromView || !toView) {
        runCompletionLater(0, std::move(completion));
        return;
    }
    auto container = fromView->superview();
    auto swap = [&] {
        if (options & ViewAnimationOptionShowHideTransitionViews) {
            fromView->setHidden(true);
            toView->setHidden(false);
        } else if (container) {
            // The order matters: toView is placed relative to fromView, which must still be in the
            // container.
            container->insertSubviewAbove(toView, fromView);
            fromView->removeFromSuperview();
        }
    };
    // The container is used because it shows both views; without one the transition plays on
    // toView. swap captures locals by reference, which works because transitionWithView runs it
    // before returning.
    transitionWithView(container ? container : toView, duration, options, swap,
                       std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    BlockContext quiet;
    // Also reaches animateWithDuration calls made inside, because their check walks the whole
    // stack.
    quiet.suppress = true;
    ScopedBlock scope(quiet);
    if (actions) actions();
}

// Read when a block starts, so animations already on their layers carry on.
void View::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

bool View::areAnimationsEnabled() { return g_animationsEnabled; }

}  // namespace platform::ui
