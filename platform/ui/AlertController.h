#pragma once
// System alerts and action sheets: a title, a message, optional text fields and a list of
// actions (buttons). Shown by presenting the controller modally over the current screen;
// the presenting screen stays on screen beneath (it gets no disappear calls).
//
// Guarantees:
//  - Main thread only.
//  - A tap on an enabled action's button dismisses the alert, then runs the action's
//    handler (so a handler may present another alert). A disabled action ignores taps.
//  - Button order is the phone's: with exactly two actions in alert style they stand
//    side by side, the cancel action on the left; otherwise one per row in the order
//    added, the cancel action last. At most one cancel action is accepted.
//  - In an action sheet a tap outside the buttons acts as the cancel action, if any.
//  - Text fields exist only in alert style; they are made when added, in order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class TextField;
class AlertController;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction {
  public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style,
                                                        Handler handler = nullptr);
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    // Runs the handler (the alert calls it after dismissing itself).
    void perform();

  private:
    friend class AlertController;
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    std::weak_ptr<AlertController> alert_;
};

// A button of an alert.
class AlertActionButton : public View {
  public:
    AlertActionButton(std::shared_ptr<AlertAction> action, std::function<void()> tap);
    std::shared_ptr<AlertAction> action() const { return action_; }
    bool isPreferred() const { return preferred_; }
    void setPreferred(bool p) { preferred_ = p; }
    // How the title is drawn: the phone's tint, red for destructive, gray while disabled;
    // bold for the cancel action of an alert and for the preferred one; larger in a sheet.
    bool isInActionSheet() const { return inSheet_; }
    void setInActionSheet(bool s) { inSheet_ = s; }
    Font titleFont() const;
    Color titleColor() const;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

  private:
    std::shared_ptr<AlertAction> action_;
    std::function<void()> tap_;
    bool preferred_ = false;
    bool inSheet_ = false;
    bool tracking_ = false;
};

class AlertController : public ViewController {
  public:
    static std::shared_ptr<AlertController> alertControllerWithTitle(
        std::string title, std::string message, AlertControllerStyle preferredStyle);
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    void loadView() override;

    const std::string& message() const { return message_; }
    void setMessage(std::string m);
    void setTitle(const std::string& t) override;
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
    // Must be one of the actions; nullptr clears it.
    void setPreferredAction(const std::shared_ptr<AlertAction>& action);

    void addTextFieldWithConfigurationHandler(
        std::function<void(TextField&)> configurationHandler = nullptr);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // The buttons in their on-screen order (loads the view).
    std::vector<std::shared_ptr<AlertActionButton>> actionButtons();
    // What a tap on the action's button does (dismiss, then the handler). False when the
    // action is not this alert's or is disabled.
    bool tapAction(const std::shared_ptr<AlertAction>& action);

    // The phone keeps system alerts upright.
    unsigned supportedInterfaceOrientations() const { return 2; }

  private:
    friend class AlertAction;
    void rebuild();
    std::vector<std::shared_ptr<AlertAction>> orderedActions() const;

    std::string message_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferred_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::vector<std::shared_ptr<AlertActionButton>> buttons_;
    std::shared_ptr<View> box_;
    bool dismissing_ = false;
};

}  // namespace platform::ui
