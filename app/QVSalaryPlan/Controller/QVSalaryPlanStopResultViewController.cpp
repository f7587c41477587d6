/*
 * Shows the closing page after a salary plan is stopped: three centred texts, a finish button and
 * a line of tips beneath it. Loading the view creates these pieces with provisional frames, then
 * one sizing pass sets their fonts and stacks them from the navigation bar down. Appearing turns
 * the interactive pop gesture off, and the finish button returns to the root page and turns it on
 * again.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanStopResultViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVSalaryPlanStopResultViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVSalaryPlanStopResult);
    navigationBar()->setBarTitle(KQVSalaryPlanStopResult);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double width = root->bounds().size.width;
    // Without an item the page still builds, from a default-constructed one, so the code below
    // needs no null checks.
    const auto item = item_ ? *item_ : QVSalaryPlanStopPlanItem{};
    auto label = [&](const std::string& text, std::uint32_t colour, const char* id) {
        // Only x and width last; y and height are replaced by adaptConstraintScale.
        auto l = View::make<Label>(Rect{20, 0, width - 40, 20});
        l->setText(text);
        l->setTextColor(QVColor::colorWithValue(colour));
        l->setTextAlignment(TextAlignment::Center);
        // Zero means no line limit, so long text wraps within the frame's height.
        l->setNumberOfLines(0);
        l->setAccessibilityIdentifier(id);
        root->addSubview(l);
        return l;
    };
    stopTitleLabel = label(item.stopTitle, 0xFF333333, "salaryStopTitle");
    stopSubTitleLabel = label(item.stopSubTitle, 0xFF666666, "salaryStopSubTitle");
    stopDescriptionLabel = label(item.stopDescription, 0xFF999999, "salaryStopDescription");
    completionButton = View::make<QVCommonButton>(Rect{20, 0, width - 40, 57});
    completionButton->setCommonButtonStyle(0);
    completionButton->setTitle("完成", ControlStateNormal);
    completionButton->setAccessibilityIdentifier("salaryStopFinishButton");
    // The page keeps the button and the button keeps this block, so a strong pointer here would
    // form a cycle and the page would never be freed.
    std::weak_ptr<QVSalaryPlanStopResultViewController> weak =
        std::static_pointer_cast<QVSalaryPlanStopResultViewController>(shared_from_this());
    completionButton->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleFinishedButtonEvent();
        },
        ControlEventTouchUpInside);
    root->addSubview(completionButton);
    stopBottomTipsLabel = label(item.stopBottomTips, 0xFF999999, "salaryStopBottomTips");
    // Must follow the creation of all four labels and the button, since the sizing methods
    // dereference them unchecked.
    adaptationInDifferentDevice();
}

void QVSalaryPlanStopResultViewController::adaptationInDifferentDevice() {
    adaptFontSizeScale(QVDeviceInfo::uiScaleForWidth());
    adaptConstraintScale(QVDeviceInfo::uiScale());
}

void QVSalaryPlanStopResultViewController::adaptFontSizeScale(double f) {
    stopTitleLabel->setFont(QVFont::fontSize(20 * f));
    stopSubTitleLabel->setFont(QVFont::fontSize(15 * f));
    stopDescriptionLabel->setFont(QVFont::fontSize(12 * f));
    stopBottomTipsLabel->setFont(QVFont::fontSize(12 * f));
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    // On other screen types the title keeps the font that the button already has.
    if (type == 1 || type == 2)
        if (auto title = completionButton->titleLabel()) title->setFont(QVFont::fontSize(20 * f));
}

// Gaps scale by h, while text and button heights scale by the width factor f. With both at 1 and a
// bar height of N, the tops fall at N+110, N+168, N+200, N+290 and N+357.
void QVSalaryPlanStopResultViewController::adaptConstraintScale(double h) {
    // The button's height follows the width, as its title does.
    const double f = QVDeviceInfo::uiScaleForWidth();
    finishedButtonHeightConstraint = 57 * f;
    const double width = view()->bounds().size.width;
    double y = QVNavigationBar::navigationBarHeight() + 80 * h;
    y += 30 * h;
    stopTitleLabel->setFrame(Rect{20, y, width - 40, 28 * f});
    y += 28 * f + 30 * h;
    stopSubTitleLabel->setFrame(Rect{20, y, width - 40, 22 * f});
    y += 22 * f + 10 * h;
    stopDescriptionLabel->setFrame(Rect{20, y, width - 40, 40 * f});
    y += 40 * f + 50 * h;
    completionButton->setFrame(Rect{20, y, width - 40, finishedButtonHeightConstraint});
    y += finishedButtonHeightConstraint + 10 * h;
    stopBottomTipsLabel->setFrame(Rect{20, y, width - 40, 36 * f});
}

void QVSalaryPlanStopResultViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    navigationBar()->resetLeftBarItem();
    // The switch is a static call, not a property of this page, so it has to be turned back on
    // when leaving.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVSalaryPlanStopResultViewController::handleFinishedButtonEvent() {
    QVBuriedPointTool::salary03ModuleBuriedPointEvent("salary03018");
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    // Runs even when there is no navigation controller to pop.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}
