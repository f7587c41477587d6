/*
 * Builds the result page shown after a plan was stopped, as a single top-down pass in viewDidLoad.
 * The texts come from the result item, which has to be set before the view loads because nothing
 * here reads it again later. Each block is placed at a running y that the previous one advanced,
 * from the picture through six labels to the finish button. Appearing and finishing form a pair
 * around the app-wide back swipe: viewWillAppear switches it off and finishedAction switches it
 * on.
 */
#include "QVDreamPlan/Controller/QVDreamPlanStopViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// The total-assets page is a neighbour's screen, known here by its class name.
constexpr const char kDreamStopTotalAssetsName[] = "QVHomeTotalAssetsViewController";
constexpr double kDreamStopSideMargin = 20;
constexpr double kDreamStopPictureSize = 80;

// Adds the label without a frame. With 0 as the line count the text may wrap freely, so its height
// is known only once the text is set, and viewDidLoad places it then.
std::shared_ptr<Label> dreamStopLabel(const std::shared_ptr<View>& parent, const char* identifier,
                                      const Font& font, std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(font);
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

void QVDreamPlanStopViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVDreamPlanStopResult);
    navigationBar()->setBarTitle(KQVDreamPlanStopResult);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));

    const double w = QVDeviceInfo::uiScaleForWidth();
    const double h = QVDeviceInfo::uiScale();
    const double width = view()->bounds().size.width;
    // On a view 375 wide this gives 375 - 2 * 20 = 335, shared by the labels and the button.
    const double textWidth = width - 2 * kDreamStopSideMargin;
    auto root = view();

    double y = (isIPhoneX() ? 128 : 104) * h;
    imageView = View::make<ImageView>(
        Rect{(width - kDreamStopPictureSize) / 2, y, kDreamStopPictureSize, kDreamStopPictureSize});
    imageView->setImage(platform::media::Image::named("dreamPlan_stop_face_icon"));
    imageView->setAccessibilityIdentifier("dreamStopImageView");
    root->addSubview(imageView);
    y += kDreamStopPictureSize + 20 * h;

    titleLabel = dreamStopLabel(root, "dreamStopTitleLabel", Font::systemFont(21 * w), 0xFF333333);
    subTitleLabel =
        dreamStopLabel(root, "dreamStopSubTitleLabel", Font::systemFont(14 * w), 0xFF666666);
    stopDescriptionLabel =
        dreamStopLabel(root, "dreamStopDescriptionLabel", Font::systemFont(11 * w), 0xFF999999);
    savedMoneyLabel =
        dreamStopLabel(root, "dreamStopSavedMoneyLabel", Font::systemFont(11 * w), 0xFF999999);
    dreamPlanCreateTimeLabel =
        dreamStopLabel(root, "dreamStopCreateTimeLabel", Font::systemFont(11 * w), 0xFF999999);
    dreamPlanStopTimeLabel =
        dreamStopLabel(root, "dreamStopStopTimeLabel", Font::systemFont(11 * w), 0xFF999999);

    // The item must not be null here. The member starts as an empty item, so a page opened without
    // one shows blank labels.
    const auto& item = *stopResultItem_;
    titleLabel->setText(item.title);
    subTitleLabel->setText(item.subTitle);
    stopDescriptionLabel->setText(item.stopDescription);
    savedMoneyLabel->setText(item.savedMoney);
    dreamPlanCreateTimeLabel->setText(item.dreamPlanCreateTime);
    dreamPlanStopTimeLabel->setText(item.dreamPlanStopTime);

    const std::shared_ptr<Label> lines[] = {titleLabel,
                                            subTitleLabel,
                                            stopDescriptionLabel,
                                            savedMoneyLabel,
                                            dreamPlanCreateTimeLabel,
                                            dreamPlanStopTimeLabel};
    // Array order is the order on screen. Measuring needs the fonts and texts set above, and an
    // empty text still adds the 15 * h gap.
    for (const auto& label : lines) {
        const double height = label->sizeThatFits(Size{textWidth, 1000}).height;
        label->setFrame(Rect{kDreamStopSideMargin, y, textWidth, height});
        y += height + 15 * h;
    }

    // The loop has already added 15 * h below the last label, so it is taken off to leave 57 * h
    // in total. With h = 1 and a last label ending at 500, y goes from 515 to 557.
    y += 57 * h - 15 * h;
    compeletionButton =
        View::make<QVCommonButton>(Rect{kDreamStopSideMargin, y, textWidth, 57 * w});
    compeletionButton->setCommonButtonStyle(0);
    compeletionButton->setTitle("完成", ControlStateNormal);
    compeletionButton->setAccessibilityIdentifier("dreamStopFinishButton");
    root->addSubview(compeletionButton);
    // The page owns the button and the button keeps the handler, so a strong capture would hold
    // the page in a cycle.
    std::weak_ptr<QVDreamPlanStopViewController> weak =
        std::static_pointer_cast<QVDreamPlanStopViewController>(shared_from_this());
    compeletionButton->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->finishedAction(page->compeletionButton);
        },
        ControlEventTouchUpInside);
}

void QVDreamPlanStopViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The stopped plan is gone: there is no way back to its pages.
    navigationBar()->resetLeftBarItem();
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVDreamPlanStopViewController::finishedAction(QVSender sender) {
    (void)sender;
    auto nav = navigationController();
    if (nav) {
        std::shared_ptr<ViewController> target;
        // There is no break, so a later match replaces an earlier one and the page nearest the top
        // wins.
        for (const auto& page : nav->viewControllers()) {
            if (page->className() == kDreamStopTotalAssetsName) target = page;
        }
        if (target) {
            nav->popToViewController(target, true);
        } else {
            nav->popToRootViewControllerAnimated(true);
        }
    }
    // Runs without a navigation controller too, since the switch is static and would otherwise
    // stay off for other pages.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}
