#pragma once
// A window: the root of a view tree shown on the screen, with its root screen.
//
// Main thread only. A window is on screen once makeKeyAndVisible() (or makeVisible())
// has run: it is then one of the application's windows (Application.h), its root screen
// gets its appearance calls (viewWillAppear/viewDidAppear at once), and a root screen set
// later replaces the old one with disappear/appear calls. The root screen's view fills the
// window and follows its size.

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

class ViewController;

class Window : public View {
  public:
    using View::View;
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    virtual void setRootViewController(std::shared_ptr<ViewController> vc);
    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    // Shows the window without making it key.
    void makeVisible();
    // Takes the window off the screen (the root screen disappears).
    void removeFromScreen();
    bool isOnScreen() const { return onScreen_; }
    bool isKeyWindow() const { return key_; }
    void setKey(bool k) { key_ = k; }
    double windowLevel() const { return level_; }
    void setWindowLevel(double l) { level_ = l; }

    // Ends editing in this window: the first responder inside it resigns (with force,
    // even when it would refuse). Returns whether no view of the window is first
    // responder afterwards.
    bool endEditing(bool force);

    // The screen the user sees: the last of the root screen's presentation chain.
    std::shared_ptr<ViewController> topViewController() const;

  private:
    std::shared_ptr<ViewController> root_;
    bool key_ = false;
    bool onScreen_ = false;
    double level_ = 0;
};

}  // namespace platform::ui
