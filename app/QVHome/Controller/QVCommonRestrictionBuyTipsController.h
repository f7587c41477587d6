#pragma once
// The restricted-purchase bar: a rounded 50-point strip at the top of the home tab that tells
// a logged-in user that buying is restricted, with a tip that opens a web page and a close
// button. The home presenter makes it once, lays it over the home screen as a child screen
// and sets its two blocks; the bar itself only fills its labels and calls the blocks.
//
// Main thread only. Made from its interface file (built in code).

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class QVCommonRestrictionBuyTipsController : public QVBaseViewController {
  public:
    static std::shared_ptr<QVCommonRestrictionBuyTipsController> fromInterfaceFile();

    // Rounds the strip (radius 8) and clips its content.
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // A non-empty text goes into its label; an empty one leaves the label as it is. Nothing
    // is stored.
    void setRestrictionTitle(const std::string& restrictionTitle);
    void setRestrictionTips(const std::string& restrictionTips);

    const std::function<void()>& restrictionBuyTipsButtonBlock() const {
        return restrictionBuyTipsButtonBlock_;
    }
    const std::function<void()>& restrictionBuyTipsCloseButtonBlock() const {
        return restrictionBuyTipsCloseButtonBlock_;
    }
    void setRestrictionBuyTipsButtonBlock(std::function<void()> block) {
        restrictionBuyTipsButtonBlock_ = std::move(block);
    }
    void setRestrictionBuyTipsCloseButtonBlock(std::function<void()> block) {
        restrictionBuyTipsCloseButtonBlock_ = std::move(block);
    }

    // The tip and the close button.
    void handleRestrictionBuyButtonEvent(platform::ui::Control* sender);
    void handleRestrictionBuyCloseButtonEvent(platform::ui::Control* sender);

    // Outlets (valid once the view is loaded).
    std::shared_ptr<platform::ui::View> restrictionBuyView() const { return restrictionBuyView_; }
    std::shared_ptr<platform::ui::Label> restrictionBuyTitleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> restrictionBuyTipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Button> restrictionBuyButton() const { return tipsButton_; }
    std::shared_ptr<platform::ui::Button> restrictionBuyCloseButton() const { return closeButton_; }

  private:
    void buildViews();
    // The title as wide as its text (at most half the strip); the tip fills the rest up to
    // the close button, its tap area with it.
    void layoutLabels();

    std::function<void()> restrictionBuyTipsButtonBlock_;
    std::function<void()> restrictionBuyTipsCloseButtonBlock_;
    std::shared_ptr<platform::ui::View> restrictionBuyView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> tipsButton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
};
