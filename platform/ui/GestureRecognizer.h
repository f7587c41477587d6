#pragma once
// Gesture recognizers attached to views. The base keeps the view it is attached to,
// its state and its target/action blocks.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"

namespace platform::ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// What a recognizer asks its delegate (held weakly), as the phone's delegate protocol.
class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked when the recognizer is about to leave Possible; NO makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) {
        (void)g;
        return true;
    }
    // Asked for each new touch sequence; NO keeps the touch from the recognizer.
    virtual bool gestureRecognizer_shouldReceiveTouch(GestureRecognizer& g, const Touch& touch) {
        (void)g;
        (void)touch;
        return true;
    }
    virtual bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        GestureRecognizer& g, GestureRecognizer& other) {
        (void)g;
        (void)other;
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Action = std::function<void(GestureRecognizer&)>;
    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    std::shared_ptr<View> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<View>& v) { view_ = v; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool v) { cancelsTouchesInView_ = v; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& d) { delegate_ = d; }
    // The delegate's gestureRecognizerShouldBegin (yes without a delegate).
    bool delegateAllowsBegin() {
        auto d = delegate_.lock();
        return !d || d->gestureRecognizerShouldBegin(*this);
    }

    // Where the gesture is, in the given view's coordinates.
    Point locationInView(const View* v) const;

    // Fed by the touch dispatcher.
    virtual void touchesBegan(const std::vector<Touch>& touches) { (void)touches; }
    virtual void touchesMoved(const std::vector<Touch>& touches) { (void)touches; }
    virtual void touchesEnded(const std::vector<Touch>& touches) { (void)touches; }
    virtual void touchesCancelled(const std::vector<Touch>& touches) { (void)touches; }
    virtual void reset() { state_ = GestureState::Possible; }

  protected:
    // Moves to the state and, for Began/Changed/Ended/Cancelled, sends the actions.
    void setState(GestureState s);
    Point location_;  // in the window

  private:
    std::vector<Action> actions_;
    std::weak_ptr<View> view_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

}  // namespace platform::ui
