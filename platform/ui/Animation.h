#pragma once
// Animations driven by the main run loop's clock: layer animations (basic, keyframe, group,
// transition) and the block animations of views (View::animateWithDuration and friends,
// declared in View.h, implemented here).
//
// Guarantees:
//  - Main thread only. Nothing is drawn in between: model values change at once, and what
//    an animation shows at a given time is computed on demand (presentationValue).
//  - Layer::addAnimation runs a copy (clone) of the animation under the key; an animation
//    already under that key is removed first. The copy begins at beginTime (seconds on the
//    run loop clock, see mediaTime()) or, when that is 0, when added. It is active for
//    duration (0 means 0.25 s) x repeatCount (at least 1; twice that with autoreverses), or
//    repeatDuration when set. repeatCount kRepeatForever (or any count of 1e9 and more)
//    never ends on its own.
//  - Start: animationDidStart runs when the clock reaches the begin time (a later turn).
//  - End, on the run loop task at the end time: the copy is removed from its layer when
//    removedOnCompletion, then delegate->animationDidStop(copy, true), then completion(true).
//  - Removed before its end (removeAnimationForKey, removeAllAnimations, replaced under its
//    key): animationDidStop(copy, false) and completion(false) on the next run loop turn.
//  - The delegate is held weakly (the completion function is held strongly).
//
// Block animations (View::animateWithDuration):
//  - The animations block runs at once. Every change of frame/bounds/centre ("position",
//    "bounds"), alpha ("opacity"), transform and background colour it makes (including
//    frames written by layoutIfNeeded inside it) is added as a BasicAnimation from the old
//    to the new value on the view's layer, under the property's key (made unique with
//    "-2", "-3"... when one is still running), so a running animation is visible there.
//  - The completion runs with finished=true when the clock passes delay + duration (x 2
//    with Autoreverse); with Repeat it runs only when removed. Removing any of the block's
//    animations (e.g. layer().removeAllAnimations()) ends the block: completion(false) on
//    the next turn, after all its animations have stopped.
//  - Zero duration, or animations disabled (setAnimationsEnabled(false),
//    performWithoutAnimation): nothing is recorded; the completion runs with finished=true
//    on the next run loop turn (after the delay, when one is given).
//  - Nested blocks inherit the outer block's duration, curve, repeat and autoreverse unless
//    they pass the matching Override option.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"

namespace platform::ui {

class View;

// ---- Values

// A 4x4 transform in the platform's row-vector convention (a point is multiplied on the
// left; m34 holds the perspective term).
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const Transform3D&) const = default;

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scale(double sx, double sy, double sz);
    // Rotation by angle (radians) about the axis (x, y, z).
    static Transform3D rotation(double angle, double x, double y, double z);
    static Transform3D fromAffine(const AffineTransform& t);

    bool isIdentity() const { return *this == Transform3D{}; }
    // this followed by other
    Transform3D concat(const Transform3D& other) const;
    // other (the rotation/scale/translation) applied first, then this
    Transform3D rotated(double angle, double x, double y, double z) const;
    Transform3D scaled(double sx, double sy, double sz) const;
    Transform3D translated(double tx, double ty, double tz) const;
    bool isAffine() const;
    AffineTransform affine() const;
};

using AnimationValue =
    std::variant<double, Point, Size, Rect, Color, AffineTransform, Transform3D, std::string>;

// Linear interpolation between values of the same kind (numbers component-wise; texts
// switch at the middle); nullopt for mismatched kinds. Affine and 3D transforms mix.
std::optional<AnimationValue> interpolateValues(const AnimationValue& from,
                                                const AnimationValue& to, double t);
// a + k * b, component-wise (transforms: a then b, k ignored); nullopt for mismatched kinds.
std::optional<AnimationValue> addValues(const AnimationValue& a, const AnimationValue& b,
                                        double k = 1.0);

// ---- Timing

inline constexpr const char* kMediaTimingFunctionLinear = "linear";
inline constexpr const char* kMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kMediaTimingFunctionDefault = "default";

// A cubic Bezier timing curve from (0,0) to (1,1).
class MediaTimingFunction {
  public:
    MediaTimingFunction() = default;  // linear
    static MediaTimingFunction functionWithName(const std::string& name);
    static MediaTimingFunction functionWithControlPoints(double c1x, double c1y, double c2x,
                                                         double c2y);
    const std::string& name() const { return name_; }
    // Output progress for input progress t in [0, 1].
    double solve(double t) const;

  private:
    std::string name_ = kMediaTimingFunctionLinear;
    double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

// Seconds on the run loop clock; begin times are given in it (now + delay).
double mediaTime();

// ---- Layer animations

class Animation;

class AnimationDelegate {
  public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& anim) { (void)anim; }
    virtual void animationDidStop(Animation& anim, bool finished) { (void)anim, (void)finished; }
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation : public std::enable_shared_from_this<Animation> {
  public:
    static constexpr float kRepeatForever = std::numeric_limits<float>::infinity();
    static constexpr double kDefaultDuration = 0.25;

    virtual ~Animation() = default;
    // A copy of the settings (not of the running state); groups copy their children.
    virtual std::shared_ptr<Animation> clone() const = 0;
    // "BasicAnimation", "KeyframeAnimation", "AnimationGroup", "Transition".
    virtual std::string kindName() const = 0;

    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float n) { repeatCount_ = n; }
    double repeatDuration() const { return repeatDuration_; }
    void setRepeatDuration(double d) { repeatDuration_ = d; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool v) { autoreverses_ = v; }
    const MediaTimingFunction& timingFunction() const { return timing_; }
    void setTimingFunction(const MediaTimingFunction& f) { timing_ = f; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode m) { fillMode_ = m; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool v) { removedOnCompletion_ = v; }
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AnimationDelegate>& d) { delegate_ = d; }
    const std::function<void(bool finished)>& completion() const { return completion_; }
    void setCompletion(std::function<void(bool finished)> c) { completion_ = std::move(c); }
    // Values the app attaches to an animation (key-value coding on the phone).
    void setValue(const AnimationValue& value, const std::string& key) { values_[key] = value; }
    std::optional<AnimationValue> valueForKey(const std::string& key) const;

    // ---- Timing
    double effectiveDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }
    bool repeatsForever() const;
    // Active time from begin to end (infinity when repeating forever).
    double activeDuration() const;
    // Seconds into the current cycle (0..effectiveDuration) at `local` seconds after the
    // begin, after repeat, autoreverse and fill; nullopt when the animation has no effect.
    std::optional<double> cycleTimeAt(double local) const;
    // cycleTimeAt as a fraction passed through the timing function.
    std::optional<double> progressAt(double local) const;

    // ---- State of a copy running on a layer
    bool isAttached() const { return run_.attached; }
    bool hasStopped() const { return run_.stopped; }
    // Clock time at which it began (or begins).
    double startTime() const { return run_.startTime; }
    const std::string& key() const { return run_.key; }

  protected:
    Animation() = default;
    Animation(const Animation&) = default;
    template <class T>
    std::shared_ptr<Animation> cloneAs(const T& self) const {
        auto c = std::make_shared<T>(self);
        c->run_ = RunState{};
        return c;
    }

  private:
    friend struct AnimationRuntime;
    struct RunState {
        std::weak_ptr<Layer> layer;
        std::string key;
        double startTime = 0;
        bool attached = false, startNotified = false, stopped = false;
        RunLoop::TaskId startTask = 0, endTask = 0;
    };

    double duration_ = 0;
    double beginTime_ = 0;
    float repeatCount_ = 0;
    double repeatDuration_ = 0;
    bool autoreverses_ = false;
    MediaTimingFunction timing_;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    std::weak_ptr<AnimationDelegate> delegate_;
    std::function<void(bool)> completion_;
    std::map<std::string, AnimationValue> values_;
    RunState run_;
};

// Animates one property, named by its key path ("opacity", "position", "transform.scale").
class PropertyAnimation : public Animation {
  public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string k) { keyPath_ = std::move(k); }

  protected:
    PropertyAnimation() = default;
    PropertyAnimation(const PropertyAnimation&) = default;

  private:
    std::string keyPath_;
};

// From/to/by, as the platform's: from+to, from+by, by+to, from alone (to the current
// value), to alone (from the current value), by alone (current to current + by).
class BasicAnimation : public PropertyAnimation {
  public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath);
    BasicAnimation() = default;
    BasicAnimation(const BasicAnimation&) = default;
    std::shared_ptr<Animation> clone() const override { return cloneAs(*this); }
    std::string kindName() const override { return "BasicAnimation"; }

    const std::optional<AnimationValue>& fromValue() const { return from_; }
    void setFromValue(const AnimationValue& v) { from_ = v; }
    const std::optional<AnimationValue>& toValue() const { return to_; }
    void setToValue(const AnimationValue& v) { to_ = v; }
    const std::optional<AnimationValue>& byValue() const { return by_; }
    void setByValue(const AnimationValue& v) { by_ = v; }

  private:
    std::optional<AnimationValue> from_, to_, by_;
};

inline constexpr const char* kAnimationLinear = "linear";
inline constexpr const char* kAnimationDiscrete = "discrete";
inline constexpr const char* kAnimationPaced = "paced";

// Values at key times (fractions 0..1 of the duration; evenly spread when absent or of the
// wrong length), or positions along a path (at constant speed).
class KeyframeAnimation : public PropertyAnimation {
  public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
    KeyframeAnimation() = default;
    KeyframeAnimation(const KeyframeAnimation&) = default;
    std::shared_ptr<Animation> clone() const override { return cloneAs(*this); }
    std::string kindName() const override { return "KeyframeAnimation"; }

    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> v) { values_ = std::move(v); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> t) { keyTimes_ = std::move(t); }
    const std::optional<BezierPath>& path() const { return path_; }
    void setPath(const BezierPath& p) { path_ = p; }
    const std::string& calculationMode() const { return calculationMode_; }
    void setCalculationMode(std::string m) { calculationMode_ = std::move(m); }
    // Per-segment timing (between consecutive key frames).
    const std::vector<MediaTimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<MediaTimingFunction> f) { timingFunctions_ = std::move(f); }

    // The value at overall progress p in [0, 1]; nullopt without values or path.
    std::optional<AnimationValue> valueAtProgress(double p) const;

  private:
    std::vector<AnimationValue> values_;
    std::vector<double> keyTimes_;
    std::optional<BezierPath> path_;
    std::string calculationMode_ = kAnimationLinear;
    std::vector<MediaTimingFunction> timingFunctions_;
};

// Children run on the group's timeline (their beginTime is relative to the group's start)
// and are cut off at the group's duration. Only the group reports start and stop.
class AnimationGroup : public Animation {
  public:
    static std::shared_ptr<AnimationGroup> animation();
    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup&) = default;
    std::shared_ptr<Animation> clone() const override;
    std::string kindName() const override { return "AnimationGroup"; }

    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> a) { animations_ = std::move(a); }

  private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

inline constexpr const char* kTransitionFade = "fade";
inline constexpr const char* kTransitionMoveIn = "moveIn";
inline constexpr const char* kTransitionPush = "push";
inline constexpr const char* kTransitionReveal = "reveal";
inline constexpr const char* kTransitionFromRight = "fromRight";
inline constexpr const char* kTransitionFromLeft = "fromLeft";
inline constexpr const char* kTransitionFromTop = "fromTop";
inline constexpr const char* kTransitionFromBottom = "fromBottom";

// A whole-layer change of content (cross-fade, push...); recorded and timed only.
class Transition : public Animation {
  public:
    static std::shared_ptr<Transition> animation();
    Transition() = default;
    Transition(const Transition&) = default;
    std::shared_ptr<Animation> clone() const override { return cloneAs(*this); }
    std::string kindName() const override { return "Transition"; }

    const std::string& type() const { return type_; }
    void setType(std::string t) { type_ = std::move(t); }
    const std::string& subtype() const { return subtype_; }
    void setSubtype(std::string s) { subtype_ = std::move(s); }

  private:
    std::string type_ = kTransitionFade;
    std::string subtype_;
};

// ---- Reading values

// The layer's own value for a key path ("opacity", "position", "bounds", "frame",
// "transform", "transform.rotation(.z)", "transform.scale(.x/.y)", "transform.translation.x/.y",
// "cornerRadius", "borderWidth", "borderColor", "backgroundColor", "shadowOpacity",
// "shadowRadius", "shadowOffset", "shadowColor"; shape layers also "strokeStart",
// "strokeEnd", "lineWidth", "strokeColor", "fillColor").
std::optional<AnimationValue> modelValue(const Layer& layer, const std::string& keyPath);
// What the layer shows for the key path at a clock time: its running animations applied
// over the model value.
std::optional<AnimationValue> presentationValue(const Layer& layer, const std::string& keyPath,
                                                double atTime);
std::optional<AnimationValue> presentationValue(const Layer& layer, const std::string& keyPath);
// The same for a view's block-animated properties ("position" = centre, "bounds",
// "opacity" = alpha, "transform", "backgroundColor"), whose model values live in the view.
std::optional<AnimationValue> presentationValue(const View& view, const std::string& keyPath,
                                                double atTime);
std::optional<AnimationValue> presentationValue(const View& view, const std::string& keyPath);
// What stays on screen once running animations are set aside: the model with the finished
// animations that were kept on the layer applied (those that fill forwards hold their end
// value; the others show nothing past their end).
std::optional<AnimationValue> heldValue(const Layer& layer, const std::string& keyPath);
std::optional<AnimationValue> heldValue(const View& view, const std::string& keyPath);
// Whether any animation on the layer has not stopped yet.
bool hasRunningAnimations(const Layer& layer);

// ---- Block animation options (View::animateWithDuration)

enum ViewAnimationOptions : unsigned {
    ViewAnimationOptionLayoutSubviews = 1u << 0,
    ViewAnimationOptionAllowUserInteraction = 1u << 1,
    ViewAnimationOptionBeginFromCurrentState = 1u << 2,
    ViewAnimationOptionRepeat = 1u << 3,
    ViewAnimationOptionAutoreverse = 1u << 4,
    ViewAnimationOptionOverrideInheritedDuration = 1u << 5,
    ViewAnimationOptionOverrideInheritedCurve = 1u << 6,
    ViewAnimationOptionAllowAnimatedContent = 1u << 7,
    ViewAnimationOptionShowHideTransitionViews = 1u << 8,
    ViewAnimationOptionOverrideInheritedOptions = 1u << 9,

    ViewAnimationOptionCurveEaseInOut = 0u << 16,
    ViewAnimationOptionCurveEaseIn = 1u << 16,
    ViewAnimationOptionCurveEaseOut = 2u << 16,
    ViewAnimationOptionCurveLinear = 3u << 16,

    ViewAnimationOptionTransitionNone = 0u << 20,
    ViewAnimationOptionTransitionFlipFromLeft = 1u << 20,
    ViewAnimationOptionTransitionFlipFromRight = 2u << 20,
    ViewAnimationOptionTransitionCurlUp = 3u << 20,
    ViewAnimationOptionTransitionCurlDown = 4u << 20,
    ViewAnimationOptionTransitionCrossDissolve = 5u << 20,
    ViewAnimationOptionTransitionFlipFromTop = 6u << 20,
    ViewAnimationOptionTransitionFlipFromBottom = 7u << 20,
};

namespace detail {
// Hooks for View and Layer (View.cpp, Layer.cpp).
bool isRecordingViewChanges();
void recordViewChange(View& view, const char* keyPath, const AnimationValue& from,
                      const AnimationValue& to);
void animationAdded(Layer& layer, const std::string& key, const std::shared_ptr<Animation>& copy);
void animationRemoved(const std::shared_ptr<Animation>& anim);
}  // namespace detail

}  // namespace platform::ui
