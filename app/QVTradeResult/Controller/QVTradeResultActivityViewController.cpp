/*
 * Lays a dimmed activity card over its parent page and acts on the button the user taps.
 * viewDidLoad builds the card and copies the texts of activityItem_ into it once, so the item has
 * to be set before the view loads for its texts to show. A close, or a jump of type 1 or 2, first
 * takes the card down as a child controller and only then shares, opens the link or reports the
 * tap. tradeResultType_ decides which event is reported, if any.
 */
#include "QVTradeResult/Controller/QVTradeResultActivityViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"

using namespace platform::ui;

void QVTradeResultActivityViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    const auto bounds = view()->bounds();
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    double centerOffset = 0;
    // The two small sizes get a wider margin and a card moved down by 15. On a 320 by 568 view the
    // card is 320 - 100 = 220 wide and its top is (568 - 360) / 2 + 15 = 119.
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) {
        centerOffset = 15;
        sideInset_ = 50;
    }
    auto dim = View::make<View>(bounds);
    dim->setBackgroundColor(Color{0, 0, 0, 0.6});
    dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(dim);
    const double width = bounds.size.width - 2 * sideInset_;
    constexpr double kCardHeight = 360;
    containerView_ = View::make<View>(Rect{
        sideInset_, (bounds.size.height - kCardHeight) / 2 + centerOffset, width, kCardHeight});
    containerView_->setBackgroundColor(Color::white());
    containerView_->layer().setCornerRadius(6);
    containerView_->setClipsToBounds(true);
    containerView_->setAccessibilityIdentifier("tradeResultActivityCard");
    view()->addSubview(containerView_);

    activityImageView_ = View::make<ImageView>(Rect{0, 0, width, 160});
    activityImageView_->setImage(platform::media::Image::named(kPlaceholderImage));
    containerView_->addSubview(activityImageView_);
    titleLabel_ = View::make<Label>(Rect{15, 175, width - 30, 24});
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    containerView_->addSubview(titleLabel_);
    descriptionLabel_ = View::make<Label>(Rect{15, 205, width - 30, 60});
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setFont(QVFont::fontSize(13));
    descriptionLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    descriptionLabel_->setTextAlignment(TextAlignment::Center);
    containerView_->addSubview(descriptionLabel_);
    activityButton_ = View::make<Button>(Rect{20, 290, width - 40, 44});
    activityButton_->setBackgroundColor(QVColor::colorWithValue(0xFFFF8A00));
    activityButton_->setAccessibilityIdentifier("tradeResultActivityButton");
    containerView_->addSubview(activityButton_);
    // The close button hangs 20 below the card and so belongs to the page's view: the card clips
    // its children to its bounds and would cut it off.
    closeButton_ = View::make<Button>(Rect{
        (bounds.size.width - 36) / 2, containerView_->frame().origin.y + kCardHeight + 20, 36, 36});
    closeButton_->setTitle("✕", ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("tradeResultActivityClose");
    view()->addSubview(closeButton_);

    if (activityItem_) {
        titleLabel_->setText(activityItem_->activityTitle);
        descriptionLabel_->setText(activityItem_->activityDescription);
        activityButton_->setTitle(activityItem_->activityButtonTitle, ControlStateNormal);
    }
    auto self = std::static_pointer_cast<QVTradeResultActivityViewController>(shared_from_this());
    // The controller owns both buttons, so a strong capture in their handlers would form a cycle
    // and keep the card alive after its removal.
    std::weak_ptr<QVTradeResultActivityViewController> weak = self;
    activityButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto strong = weak.lock())
                strong->handleActivityButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    closeButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto strong = weak.lock())
                strong->handleCloseButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
}

void QVTradeResultActivityViewController::dismissSelfViewController() {
    // Without a parent there is nothing to take down, so a second call does nothing.
    if (!parentViewController()) return;
    view()->removeFromSuperview();
    removeFromParentViewController();
}

void QVTradeResultActivityViewController::handleCloseButtonEvent(QVSender) {
    // Leaving the parent may release the last owner, and tradeResultType_ is still read
    // afterwards; the local reference keeps the object alive until the handler ends.
    auto keep = shared_from_this();
    dismissSelfViewController();
    handleBuriedPointEvent(false);
}

void QVTradeResultActivityViewController::handleActivityButtonEvent(QVSender) {
    if (!activityItem_) return;
    auto keep = shared_from_this();
    // Type 1 shares without reporting an event, while type 2 reports the tap before opening the
    // link. Both remove the card first, so it does not stay over the page.
    switch (activityItem_->activityJumpType) {
        case 1:
            dismissSelfViewController();
            QVAppRoutes::shared().handleShareEvent(activityItem_->shareInfo());
            break;
        case 2:
            dismissSelfViewController();
            handleBuriedPointEvent(true);
            QVBaseUICommon::showWebViewControllerWithUrl(activityItem_->activityLinkUrl);
            break;
        default:
            break;
    }
}

// Reports for result types 2 and 4 alone: with type 2 a jump gives regular01009 and a close
// regular01010. Other types, the initial 0 included, report nothing.
void QVTradeResultActivityViewController::handleBuriedPointEvent(bool isGo) {
    if (tradeResultType_ == 2) {
        QVBuriedPointTool::regularModuleBuriedPointEvent(isGo ? "regular01009" : "regular01010");
    } else if (tradeResultType_ == 4) {
        QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent(isGo ? "seven02013"
                                                                                : "seven02014");
    }
}
