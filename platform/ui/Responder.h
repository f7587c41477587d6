#pragma once
// The responder chain: views, screens and the application pass events up to the next
// responder. First-responder status is kept per window by the application (Application.h);
// these hooks are what a responder says about itself.

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

struct Touch;
enum class MotionType { None, Shake };

class Responder {
  public:
    // A first responder that goes away stops being first responder.
    virtual ~Responder();
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Touches travel up the chain unless a responder handles them.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    virtual void motionBegan(MotionType m);
    virtual void motionEnded(MotionType m);

    // The current first responder of the app (nullptr when none).
    static Responder* currentFirstResponder();
    // Runs after every change of the first responder, with the old and the new one
    // (the application posts the keyboard notifications from it). `from` may be in its
    // destructor: compare it, never use it. nullptr removes the handler.
    static void setFirstResponderChangeHandler(
        std::function<void(Responder* from, Responder* to)> handler);

  protected:
    static void setCurrentFirstResponder(Responder* r);
};

}  // namespace platform::ui
