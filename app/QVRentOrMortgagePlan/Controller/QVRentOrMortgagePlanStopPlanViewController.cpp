/*
 * Lays out a result page from fixed frames and handles its single exit. viewDidLoad stacks the
 * image, labels and button from top to bottom, then calls adaptationInDifferentDevice, which needs
 * those labels to exist. The result record must be set before the view loads, because its texts
 * are read just once there, while its jump type is read later, at the tap. The back swipe is
 * switched through a static call, so viewWillAppear and handleFinishedButtonEvent work as a pair.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanStopPlanViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVRentOrMortgagePlanStopPlanViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVRentOrMortgagePlanStopPlan);
    navigationBar()->setBarTitle(KQVRentOrMortgagePlanStopPlan);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double width = view()->bounds().size.width;
    const double s = QVDeviceInfo::uiScaleForWidth();
    const double top = QVNavigationBar::navigationBarHeight();
    // Changes the member itself, so the image and everything measured from it move down together:
    // with the default value, from 40 to 64 below the bar.
    if (isIPhoneX()) successImageTopConstraint += 24;
    successImageView =
        View::make<ImageView>(Rect{(width - 70) / 2, top + successImageTopConstraint, 70, 70});
    successImageView->setImage(platform::media::Image::named("tradeResult_success"));
    view()->addSubview(successImageView);
    // The image height of 70 plus a gap of 20. With the default 40 the labels start at top + 130,
    // top + 168 and top + 196, and the button at top + 274.
    double y = top + successImageTopConstraint + 90;
    // Takes y by reference: each call places a label and moves y past it, so call order is screen
    // order. Heights are fixed, so a long text does not push down what follows.
    auto makeLabel = [&](const char* identifier, double height) {
        auto label = View::make<Label>(Rect{15, y, width - 30, height});
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setAccessibilityIdentifier(identifier);
        view()->addSubview(label);
        y += height + 8;
        return label;
    };
    endPlanLabel = makeLabel("rentStopTitle", 30);
    endPlanLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    endPlanSubtitleLabel = makeLabel("rentStopSubtitle", 20);
    endPlanSubtitleLabel->setTextColor(QVColor::colorWithValue(0xFF666666));
    endPlanDescriptionLabel = makeLabel("rentStopDescription", 40);
    endPlanDescriptionLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    if (stopPlanItem_) {
        endPlanLabel->setText(stopPlanItem_->stopResultTitle);
        endPlanSubtitleLabel->setText(stopPlanItem_->stopResultSubtitle);
        endPlanDescriptionLabel->setText(stopPlanItem_->stopResultDescription);
    }
    finishedButtonHeightConstraint = 57 * s;
    confirmButton =
        View::make<QVCommonButton>(Rect{15, y + 30, width - 30, finishedButtonHeightConstraint});
    confirmButton->setCommonButtonStyle(0);
    confirmButton->setTitle("完成", ControlStateNormal);
    confirmButton->setAccessibilityIdentifier("rentStopFinishButton");
    // The page owns the button and the button keeps the handler, so a strong capture would form a
    // cycle. shared_from_this needs the page to be held by a shared_ptr already.
    std::weak_ptr<QVRentOrMortgagePlanStopPlanViewController> weak =
        std::static_pointer_cast<QVRentOrMortgagePlanStopPlanViewController>(shared_from_this());
    confirmButton->addTarget(
        [weak](Control&) {
            // The locked pointer keeps the page alive until the handler returns, even if the pop
            // drops the last other reference.
            if (auto page = weak.lock()) page->handleFinishedButtonEvent(page->confirmButton);
        },
        ControlEventTouchUpInside);
    view()->addSubview(confirmButton);
    adaptationInDifferentDevice();
}

void QVRentOrMortgagePlanStopPlanViewController::adaptationInDifferentDevice() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    endPlanLabel->setFont(QVFont::fontSize(21 * s));
    endPlanSubtitleLabel->setFont(QVFont::fontSize(13 * s));
    endPlanDescriptionLabel->setFont(QVFont::fontSize(13 * s));
}

void QVRentOrMortgagePlanStopPlanViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    navigationBar()->resetLeftBarItem();
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVRentOrMortgagePlanStopPlanViewController::handleFinishedButtonEvent(QVSender) {
    if (planType_ == 1)
        QVBuriedPointTool::house05ModuleBuriedPointEvent("house05014");
    else if (planType_ == 2)
        QVBuriedPointTool::house04ModuleBuriedPointEvent("house04014");
    auto nav = navigationController();
    // A missing record counts as 0, which leads to the root.
    const std::int64_t jump = stopPlanItem_ ? stopPlanItem_->completeJumpType : 0;
    if (nav) {
        if (jump == 0 || jump == 1) {
            nav->popToRootViewControllerAnimated(true);
        } else {
            bool popped = false;
            // The first list page found is the target; the loop ends right after the pop because
            // the stack it walks has changed.
            for (const auto& page : nav->viewControllers()) {
                if (std::dynamic_pointer_cast<QVRentOrMortgagePlanListViewController>(page)) {
                    nav->popToViewController(page, true);
                    popped = true;
                    break;
                }
            }
            // Without a list below, finish still leaves the stopped plan behind.
            if (!popped) nav->popToRootViewControllerAnimated(true);
        }
    }
    // Runs even without a navigation controller, since the setting is not tied to this page and
    // would otherwise stay off elsewhere.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}
