#pragma once
// The view tree: the base of every on-screen object.
//
// Guarantees:
//  - Main thread only.
//  - A view owns its subviews (shared_ptr) and knows its superview weakly. Subviews are
//    kept back to front: the last subview is drawn on top and hit-tested first.
//  - frame is derived from center, bounds size and transform, as on the phone: setting
//    the frame of a transformed view is undefined there and sets centre and size here.
//  - setNeedsLayout only marks; layoutIfNeeded settles constraints, then calls
//    layoutSubviews top-down on every marked view of the subtree.
//  - Views are made only with View::make<T>(args...): shared_from_this works and init()
//    runs right after construction for set-up that needs it. Every view class is abstract
//    to anyone else (a private pure virtual only make's own final class implements), so
//    std::make_shared<SomeView>() or a view on the stack does not compile.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

class Window;
class ViewController;
class GestureRecognizer;
class LayoutConstraint;
class LayoutXAxisAnchor;
class LayoutYAxisAnchor;
class LayoutDimension;
struct Touch;

// Axis of content hugging and compression resistance priorities.
enum class LayoutConstraintAxis { Horizontal = 0, Vertical = 1 };

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Autoresizing mask bits, as the phone's.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

namespace detail {
template <class T>
class MadeView;
}  // namespace detail

class View : public Responder, public std::enable_shared_from_this<View> {
  public:
    template <class T = View, class... Args>
    static std::shared_ptr<T> make(Args&&... args);

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Set-up after construction (shared_from_this available). Subclasses call the base.
    virtual void init() {}

    // The class name shown in descriptions ("QVToastView", "platform::ui::Label").
    std::string className() const;

    // ---- Geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }

    Point convertPointToView(Point p, const View* other) const;  // nullptr: window
    Point convertPointFromView(Point p, const View* other) const;
    Rect convertRectToView(const Rect& r, const View* other) const;
    Rect convertRectFromView(const Rect& r, const View* other) const;

    // ---- Appearance
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool h) { hidden_ = h; }
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& c);
    bool hasBackgroundColor() const { return backgroundColor_.alpha > 0; }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool v) { layer_->setMasksToBounds(v); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    const Color& tintColor() const;
    void setTintColor(const Color& c) {
        tintColor_ = c;
        hasTintColor_ = true;
    }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool v) { opaque_ = v; }
    Layer& layer() const { return *layer_; }
    std::shared_ptr<Layer> layerPtr() const { return layer_; }

    // ---- Identity and accessibility
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string s) { accessibilityIdentifier_ = std::move(s); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string s) { accessibilityLabel_ = std::move(s); }

    // ---- Hierarchy
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The same without taking a reference, for walks up the tree that only compare or read
    // (layout runs them for every view); null once the superview is gone.
    View* superviewPointer() const { return superviewPointer_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view,
                            const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view,
                            const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(std::size_t a, std::size_t b);
    bool isDescendantOfView(const View* other) const;
    std::shared_ptr<View> viewWithTag(long tag);
    // The window at the root of this view's tree, nullptr when not in one.
    std::shared_ptr<Window> window() const;
    // The screen whose root view this is, if any (set by ViewController).
    std::shared_ptr<ViewController> owningViewController() const { return viewController_.lock(); }
    void setOwningViewController(const std::shared_ptr<ViewController>& vc) {
        viewController_ = vc;
    }

    // Hooks, as on the phone.
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // ---- Layout
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // (-1, -1) components mean "no intrinsic size" on that axis.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void invalidateIntrinsicContentSize() { setNeedsLayout(); }
    // Priorities with which the view resists growing beyond (hugging, default 250) and
    // shrinking below (compression resistance, default 750) its intrinsic size.
    float contentHuggingPriorityForAxis(LayoutConstraintAxis axis) const {
        return hugging_[int(axis)];
    }
    void setContentHuggingPriority(float priority, LayoutConstraintAxis axis);
    float contentCompressionResistancePriorityForAxis(LayoutConstraintAxis axis) const {
        return compression_[int(axis)];
    }
    void setContentCompressionResistancePriority(float priority, LayoutConstraintAxis axis);

    // Constraints (solved by the layout engine when layoutIfNeeded runs).
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool v) { translatesMask_ = v; }
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const {
        return constraints_;
    }
    void addConstraint(const std::shared_ptr<LayoutConstraint>& c);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    // updateConstraints runs for marked views (deepest first) before constraints are solved.
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
    void updateConstraintsIfNeeded();
    virtual void updateConstraints() {}
    // Anchors for making constraints (LayoutConstraint.h).
    LayoutXAxisAnchor leftAnchor() const;
    LayoutXAxisAnchor rightAnchor() const;
    LayoutXAxisAnchor leadingAnchor() const;
    LayoutXAxisAnchor trailingAnchor() const;
    LayoutXAxisAnchor centerXAnchor() const;
    LayoutYAxisAnchor topAnchor() const;
    LayoutYAxisAnchor bottomAnchor() const;
    LayoutYAxisAnchor centerYAnchor() const;
    LayoutYAxisAnchor firstBaselineAnchor() const;
    LayoutYAxisAnchor lastBaselineAnchor() const;
    LayoutDimension widthAnchor() const;
    LayoutDimension heightAnchor() const;

    // ---- Block animations (Animation.cpp; option bits and timing rules in Animation.h).
    // The block runs at once and sets the model values; the changes it makes are recorded as
    // animations on the views' layers; the completion runs on the run loop clock.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, double dampingRatio,
                                    double initialSpringVelocity, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void transitionWithView(const std::shared_ptr<View>& view, double duration,
                                   unsigned options, const std::function<void()>& animations,
                                   std::function<void(bool finished)> completion = nullptr);
    static void transitionFromView(const std::shared_ptr<View>& fromView,
                                   const std::shared_ptr<View>& toView, double duration,
                                   unsigned options,
                                   std::function<void(bool finished)> completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // ---- Events
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool v) { userInteractionEnabled_ = v; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool v) { exclusiveTouch_ = v; }
    virtual bool pointInside(Point p) const { return bounds_.contains(p); }
    // Deepest visible, interactive view containing the point (in this view's coordinates).
    virtual std::shared_ptr<View> hitTest(Point p);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestures_;
    }
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    std::shared_ptr<Responder> nextResponder() const override;
    // Whether the view and all its ancestors are visible (not hidden, alpha > 0.01).
    bool isVisibleInTree() const;

    // ---- Description (tests and the simulator read the screen through this)
    // The texts this view shows itself (a label's text, a button's title, a field's text
    // or placeholder); empty for plain views.
    virtual std::vector<std::string> displayTexts() const { return {}; }
    // Extra state for the one-line description ("selected", "on", "value=0.5").
    virtual std::string stateDescription() const { return {}; }
    // One line: class, frame, identifier, texts, state.
    std::string describe() const;
    // The subtree, one indented line per visible view.
    std::string describeTree(bool includeHidden = false) const;

    // Block animations set the model values at once; the values they start from are kept
    // as animations on layer() (Animation.h: presentationValue, hasRunningAnimations).

  protected:
    void setNeedsLayoutFromGeometryChange();

  private:
    template <class T>
    friend class detail::MadeView;
    // Implemented only by View::make's class (see the guarantees above).
    virtual void madeByViewMake() = 0;

    void describeInto(std::string& out, int depth, bool includeHidden) const;
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void notifyWindowChange(Window* oldWindow, Window* newWindow);
    void resizeSubviewsWithOldSize(Size oldSize);

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    bool opaque_ = true;
    Color backgroundColor_ = Color::clear();
    Color tintColor_ = Color::fromRGB(0x007AFF);
    bool hasTintColor_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::shared_ptr<Layer> layer_;
    long tag_ = 0;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
    std::weak_ptr<View> superview_;
    View* superviewPointer_ = nullptr;  // kept with superview_; cleared when it goes
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<ViewController> viewController_;
    bool needsLayout_ = true;
    bool translatesMask_ = true;
    bool needsUpdateConstraints_ = false;
    float hugging_[2] = {250, 250};
    float compression_[2] = {750, 750};
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
};

// Settles the constraints of a subtree (implemented by the layout engine, Layout.cpp).
void solveConstraintsInTree(View& root);

namespace detail {
// The class View::make makes: the view class itself, completed.
template <class T>
class MadeView final : public T {
  public:
    using T::T;
    MadeView() = default;

  private:
    void madeByViewMake() override {}
};
}  // namespace detail

template <class T, class... Args>
std::shared_ptr<T> View::make(Args&&... args) {
    std::shared_ptr<T> v = std::make_shared<detail::MadeView<T>>(std::forward<Args>(args)...);
    v->init();
    return v;
}

namespace detail {
// Anything a constraint solution depends on changed (geometry, tree, constraints); the
// layout engine re-solves on the next layoutIfNeeded (Layout.cpp).
void layoutInputsChanged();
// A view leaves its superview: constraints that tie its subtree to views outside go.
void removeConstraintsCrossing(View& removed, View& oldSuperview);
// Views the layout engine has placed by solving since the process started (a group found
// unchanged counts none), so tests can tell a layout is not solved again for nothing.
std::size_t viewsPlacedBySolving();
// Views the layout engine has read to tell whether a group changed, likewise.
std::size_t viewsReadBySolving();
}  // namespace detail

}  // namespace platform::ui
