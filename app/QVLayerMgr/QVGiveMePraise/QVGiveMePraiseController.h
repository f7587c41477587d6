#pragma once
// The app's own rate-app layer: a dimmed full-screen view with a card, a rate button and a
// cancel button. It reports the choice through its block (YES rate, NO cancel) and leaves
// its removal to the manager.
//
// Main thread only. Made from its interface file (built in code); shown as a child screen
// over the main frame.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVGiveMePraiseController : public QVBaseViewController {
  public:
    static std::shared_ptr<QVGiveMePraiseController> fromInterfaceFile();

    void viewDidLoad() override;

    void setBlock(std::function<void(bool isPraise)> block) { block_ = std::move(block); }
    const std::function<void(bool)>& block() const { return block_; }

    // Becomes a child of the parent, its view over the parent's whole view.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);

    void handleGiveMePraiseButtonEvent(platform::ui::Control* sender);
    void handleCancelButtonEvent(platform::ui::Control* sender);

    // Outlets (valid once the view is loaded).
    std::shared_ptr<platform::ui::View> radiusLayerView() const { return radiusLayerView_; }
    std::shared_ptr<platform::ui::Label> topLabel() const { return topLabel_; }
    std::shared_ptr<platform::ui::Label> subLabel() const { return subLabel_; }
    std::shared_ptr<platform::ui::Button> praiseButton() const { return praiseButton_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    platform::ui::LayoutConstraintPtr leadingConstantOfBgView() const { return leading_; }
    platform::ui::LayoutConstraintPtr trailingConstantOfBgView() const { return trailing_; }

  private:
    void buildViews();

    std::function<void(bool)> block_;
    std::shared_ptr<platform::ui::View> radiusLayerView_;
    std::shared_ptr<platform::ui::Label> topLabel_;
    std::shared_ptr<platform::ui::Label> subLabel_;
    std::shared_ptr<platform::ui::Button> praiseButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    platform::ui::LayoutConstraintPtr leading_, trailing_;
};
