#pragma once
// QVRentOrMortgagePlanDetailHeadViewController
// The top of a rent or mortgage plan's page (its view is the page's table header): the
// schedule and amount, the paying card, the periods paid and the total, the next payment, up
// to three upcoming periods, an optional restriction notice and buy button, and a part that
// folds (128 points) and unfolds (220 points). Empty fields leave their labels as they were.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanDetailModel/QVRentOrMortgagePlanDetailItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class QVCommonButton;

class QVRentOrMortgagePlanDetailHeadViewController : public platform::ui::ViewController {
  public:
    static constexpr double kFoldedHeight = 128;
    static constexpr double kUnfoldedHeight = 220;

    void loadView() override;
    void viewDidLoad() override;
    void setupSubviews();
    void handleUpdateViewControllerEvent(
        const std::shared_ptr<QVRentOrMortgagePlanDetailItem>& item);
    void handleSpreadoutButtonClickEvent(QVSender sender);
    void handleImmediatelyBuyButtonClickEvent(QVSender sender);

    std::shared_ptr<QVRentOrMortgagePlanDetailItem> item() const { return item_; }
    void setItem(std::shared_ptr<QVRentOrMortgagePlanDetailItem> item) { item_ = std::move(item); }
    void setSpreadoutBlock(std::function<void()> b) { spreadoutBlock_ = std::move(b); }
    void setImmediatelyBuyBlock(std::function<void()> b) { immediatelyBuyBlock_ = std::move(b); }
    bool isSpreadout() const { return isSpreadout_; }
    bool isFirstViewDidLoad() const { return isFirstViewDidLoad_; }
    const std::function<void()>& spreadoutBlock() const { return spreadoutBlock_; }
    const std::function<void()>& immediatelyBuyBlock() const { return immediatelyBuyBlock_; }
    double heightConstraint() const { return heightConstraint_; }
    double contentBgViewHeightConstraint() const { return contentBgViewHeightConstraint_; }

    std::shared_ptr<platform::ui::Label> walletLabel, titleLabel, subTitleLabel, bankcardLabel,
        numberLabel, stateLabel, amountLabel, nextDateLabel, upDateLabel, upDesLabel, downDateLabel,
        downDesLabel, thirdDateLabel, thirdDesLabel, restrictionBuyLabel;
    std::shared_ptr<platform::ui::ImageView> thirdImageView, backgroundImageView;
    std::shared_ptr<platform::ui::View> secondVerticalLineView, contentBgView, restrictionBuyView,
        spreadoutView;
    std::shared_ptr<QVCommonButton> immediatelyBuyButton;
    std::shared_ptr<platform::ui::Button> spreadoutButton;

  private:
    void applyLayout();

    std::shared_ptr<QVRentOrMortgagePlanDetailItem> item_;
    std::function<void()> spreadoutBlock_;
    std::function<void()> immediatelyBuyBlock_;
    bool isSpreadout_ = false;
    bool isFirstViewDidLoad_ = false;
    double heightConstraint_ = kFoldedHeight;
    double contentBgViewHeightConstraint_ = 165;
};
