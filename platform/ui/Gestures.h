#pragma once
// The concrete gesture recognizers: tap, long press, pan, screen-edge pan and swipe.
//
// Guarantees:
//  - Main thread only. Touches come from TouchDispatch (one finger; locations in window
//    coordinates). Times come from the touches' timestamps and the run loop clock.
//  - Before leaving Possible, each asks its delegate's gestureRecognizerShouldBegin and
//    fails when it answers no.
//  - Tap: recognizes (Ended) when the finger lifts for the numberOfTapsRequired-th time
//    without moving more than 10 points; between taps it waits at most 0.35 s on the
//    clock, then fails.
//  - Long press: Began once the finger has stayed down minimumPressDuration (default
//    0.5 s, on the run loop clock) within allowableMovement; Changed on moves; Ended on
//    lift. Lifting or moving too far before then fails it.
//  - Pan: Began after 10 points of movement, then Changed per move, Ended on lift;
//    translation is measured from where the finger went down.
//  - Screen-edge pan: a pan that must start within 20 points of one of `edges` of the
//    window (the root of the recognizer's view).
//  - Swipe: recognizes (Ended) once the finger has moved 50 points in `direction` while
//    staying within half that distance across it.

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1 << 0,
    RectEdgeLeft = 1 << 1,
    RectEdgeBottom = 1 << 2,
    RectEdgeRight = 1 << 3,
    RectEdgeAll = 0xF,
};

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1 << 0,
    SwipeGestureRecognizerDirectionLeft = 1 << 1,
    SwipeGestureRecognizerDirectionUp = 1 << 2,
    SwipeGestureRecognizerDirectionDown = 1 << 3,
};

class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

  private:
    void fail();
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    Point start_;
    std::uint64_t waitTask_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double s) { minimumPressDuration_ = s; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double d) { allowableMovement_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

  private:
    void cancelTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    int touchesRequired_ = 1;
    Point start_;
    bool down_ = false;
    std::uint64_t timer_ = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    int minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(int n) { minTouches_ = n; }
    int maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }

    // Movement since the finger went down (or since setTranslation), in the view's
    // coordinates (views differ only by translation here, so the vector is the same).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the last move.
    Point velocityInView(const View* view) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

  protected:
    // Whether a touch starting at this window point may become this pan.
    virtual bool acceptsStart(Point windowPoint) const {
        (void)windowPoint;
        return true;
    }

  private:
    int minTouches_ = 1;
    int maxTouches_ = 1 << 30;
    Point origin_;  // window point translation is measured from
    Point last_;
    double lastTime_ = 0;
    Point velocity_;
    bool tracking_ = false;
};

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
  public:
    using PanGestureRecognizer::PanGestureRecognizer;
    unsigned edges() const { return edges_; }
    void setEdges(unsigned e) { edges_ = e; }

  protected:
    bool acceptsStart(Point windowPoint) const override;

  private:
    unsigned edges_ = RectEdgeNone;
};

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

  private:
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    int touchesRequired_ = 1;
    Point start_;
};

}  // namespace platform::ui
