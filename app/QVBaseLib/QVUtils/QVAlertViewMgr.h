#pragma once
// System alerts with one or two buttons and block callbacks, at most one at a time.
//
// Threading and ordering (main thread only):
//  - A new show first closes the manager's alert (without animation, running none of its
//    blocks), then presents the new one from the given screen.
//  - A tapped button closes the alert, runs that button's block (if any) and then forgets
//    both blocks and the alert, so isShowAlertView() is NO afterwards.
//  - dismissAlertView() closes without running any block.

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class AlertController;
class ViewController;
}  // namespace platform::ui

class QVAlertViewMgr {
  public:
    using EventBlock = std::function<void()>;

    static QVAlertViewMgr& sharedAlertViewMgr();

    // One button (the cancel button).
    static void showAlertView(const std::shared_ptr<platform::ui::ViewController>& controller,
                              const std::string& alertTitle, const std::string& message,
                              const std::string& cancelButtonTitle, EventBlock cancelButtonEvent);
    // Two buttons: cancel on the left, OK on the right.
    static void showAlertView(const std::shared_ptr<platform::ui::ViewController>& controller,
                              const std::string& alertTitle, const std::string& message,
                              const std::string& okButtonTitle, EventBlock okButtonEvent,
                              const std::string& cancelButtonTitle, EventBlock cancelButtonEvent);
    static void dismissAlertView();
    static bool isShowAlertView();

    // Forgets both blocks and the alert.
    void clearAlertViewMgrMemoryLeak();

    std::shared_ptr<platform::ui::AlertController> alertController() const {
        return alertController_;
    }
    const EventBlock& okEventBlock() const { return okEventBlock_; }
    const EventBlock& cancelEventBlock() const { return cancelEventBlock_; }

  private:
    QVAlertViewMgr() = default;
    void show(const std::shared_ptr<platform::ui::ViewController>& controller,
              const std::string& title, const std::string& message, const std::string* okTitle,
              const std::string& cancelTitle);
    void buttonTapped(const std::shared_ptr<platform::ui::AlertController>& alert, bool ok);

    std::shared_ptr<platform::ui::AlertController> alertController_;
    EventBlock okEventBlock_;
    EventBlock cancelEventBlock_;
};
