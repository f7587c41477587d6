#pragma once
// A window: the root of a view tree shown on the screen, with its root screen.
// (The application keeps the key window; see Application.h.)

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {

class ViewController;

class Window : public View {
public:
    using View::View;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    virtual void setRootViewController(std::shared_ptr<ViewController> vc);
    void makeKeyAndVisible();
    bool isKeyWindow() const { return key_; }
    void setKey(bool k) { key_ = k; }
    double windowLevel() const { return level_; }
    void setWindowLevel(double l) { level_ = l; }

private:
    std::shared_ptr<ViewController> root_;
    bool key_ = false;
    double level_ = 0;
};

}  // namespace platform::ui
