#pragma once
// The plan layer: a centred card over the home tab that promotes a salary plan, with a
// picture, a text, a main button (buy or withdraw) and a second button (the salary plan's
// own pages). It keeps no record: setPlanLayerItem lays the card out from one, and the
// buttons run the blocks the home presenter sets, which act on the record the presenter
// holds at the moment of the tap.
//
// The main button runs its block and then takes the layer down; the second button takes the
// layer down first. Taking it down removes its view and removes it from its parent screen.
//
// Main thread only. Made from its interface file (built in code).

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

struct QVHomePlanLayerItem;

class QVHomePlanLayerViewController : public QVBaseViewController {
  public:
    static std::shared_ptr<QVHomePlanLayerViewController> fromInterfaceFile();

    // Rounds the card (radius 6) and clips its content.
    void viewDidLoad() override;

    // Button titles, the logo (placeholder "salaryplan_homelayer_icon"), the text with each
    // "##" as a line break, centred, and the spacing of the screen-size class.
    void setPlanLayerItem(const std::shared_ptr<QVHomePlanLayerItem>& planLayerItem);

    const std::function<void()>& homePlanLayerMainButtonBlock() const {
        return homePlanLayerMainButtonBlock_;
    }
    const std::function<void()>& homePlanLayerSecondButtonBlock() const {
        return homePlanLayerSecondButtonBlock_;
    }
    void setHomePlanLayerMainButtonBlock(std::function<void()> block) {
        homePlanLayerMainButtonBlock_ = std::move(block);
    }
    void setHomePlanLayerSecondButtonBlock(std::function<void()> block) {
        homePlanLayerSecondButtonBlock_ = std::move(block);
    }

    void handleBuyButtonEvent(platform::ui::Control* sender);
    void handlePushToMySalaryPlanEvent(platform::ui::Control* sender);
    void handleDismissButtonEvent(platform::ui::Control* sender);

    // Outlets (valid once the view is loaded).
    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::ImageView> logoImageView() const { return logoImageView_; }
    std::shared_ptr<platform::ui::Button> mainButton() const { return mainButton_; }
    std::shared_ptr<platform::ui::Button> secondButton() const { return secondButton_; }
    std::shared_ptr<platform::ui::Button> dismissButton() const { return dismissButton_; }
    std::shared_ptr<platform::ui::Label> tipLabel() const { return tipLabel_; }
    platform::ui::LayoutConstraintPtr containerLeadingConstraint() const { return leading_; }
    platform::ui::LayoutConstraintPtr containerTrailingConstraint() const { return trailing_; }
    platform::ui::LayoutConstraintPtr iconTopConstraint() const { return iconTop_; }
    platform::ui::LayoutConstraintPtr tipLabelTopConstraint() const { return tipTop_; }
    platform::ui::LayoutConstraintPtr buyButtonTopConstraint() const { return buyTop_; }
    platform::ui::LayoutConstraintPtr salaryPlanButtonTopConstraint() const { return salaryTop_; }

  private:
    void buildViews();

    std::function<void()> homePlanLayerMainButtonBlock_;
    std::function<void()> homePlanLayerSecondButtonBlock_;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::ImageView> logoImageView_;
    std::shared_ptr<platform::ui::Button> mainButton_;
    std::shared_ptr<platform::ui::Button> secondButton_;
    std::shared_ptr<platform::ui::Button> dismissButton_;
    std::shared_ptr<platform::ui::Label> tipLabel_;
    platform::ui::LayoutConstraintPtr leading_, trailing_, iconTop_, tipTop_, buyTop_, salaryTop_;
};
