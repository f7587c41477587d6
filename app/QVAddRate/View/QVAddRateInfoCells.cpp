/*
 * Implements two rows that turn taps into callbacks: one with a join button and an agreement line,
 * one with a banner picture under a full-size button. In the join row, setAddRateInfoJoinBtnItem
 * turns the item's statuses into a title, an enabled state and a top offset, and asks for layout,
 * where layoutSubviews computes the frames. A tap on join reports an event that depends on login
 * first and on the buy status second. The banner row hands its stored item to its block. Both wire
 * their buttons in init through weak pointers, so that a button's handler does not keep its own
 * row alive.
 */
#include "QVAddRate/View/QVAddRateInfoCells.h"

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/QVAddRateInfoText.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr double kJoinCellMargin = 15;
}  // namespace

// ---- Join row

double QVAddRateInfoJoinBtnCell::cellHeight() {
    // At both scales equal to 1 this is 115. The button then runs from 15 to 65 and the agreement
    // line ends at 95, which leaves 20 below it.
    return 58 * QVDeviceInfo::uiScale() + 57 * QVDeviceInfo::uiScaleForWidth();
}

double QVAddRateInfoJoinBtnCell::cellForNewUserRewardHeight() {
    // Taller by 20 scaled points to make room for the reward picture. At scale 1 this is 135, and
    // the agreement line, moved down with the button, ends at 119. A caller has to pick this
    // height when the item's showStatus is 1, since the row does not choose it itself.
    return 78 * QVDeviceInfo::uiScale() + 57 * QVDeviceInfo::uiScaleForWidth();
}

void QVAddRateInfoJoinBtnCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    userRewardImageView = View::make<ImageView>(Rect{});
    userRewardImageView->setHidden(true);
    userRewardImageView->setAccessibilityIdentifier("addRateRewardImage");
    contentView()->addSubview(userRewardImageView);
    joinButton = View::make<QVCommonButton>(Rect{});
    joinButton->setCommonButtonStyle(0);
    joinButton->setTitle(std::string(KQVAddRateJoinTitle), ControlStateNormal);
    joinButton->setAccessibilityIdentifier("addRateJoinButton");
    contentView()->addSubview(joinButton);
    checkBoxBtn = View::make<Button>(Rect{});
    checkBoxBtn->setImage(Image::named("icon_checkbox_checked"), ControlStateNormal);
    // The states are reversed: a selected button shows the unchecked picture. A new row is not
    // selected and so starts as agreed, and code that reads the box has to negate isSelected.
    checkBoxBtn->setImage(Image::named("icon_checkbox_unchecked"), ControlStateSelected);
    checkBoxBtn->setAccessibilityIdentifier("addRateAgreeCheckBox");
    contentView()->addSubview(checkBoxBtn);
    serviceProtocolButton = View::make<Button>(Rect{});
    serviceProtocolButton->setTitle(std::string("我已阅读并同意《加息计划服务协议》"),
                                    ControlStateNormal);
    serviceProtocolButton->setTitleColor(QVColor::colorWithValue(0xFF907D4D), ControlStateNormal);
    serviceProtocolButton->titleLabel()->setFont(QVFont::fontSize(12));
    serviceProtocolButton->setAccessibilityIdentifier("addRateServiceProtocol");
    contentView()->addSubview(serviceProtocolButton);
    buttonHeightConstraint = 57 * QVDeviceInfo::uiScaleForWidth();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        // A small sideways shift of the agreement line for each screen class, added to its centred
        // position in layoutSubviews.
        case KQVDeviceScreenSize4S:
            viewCenterXConstraint = 11;
            break;
        case KQVDeviceScreenSize5S:
            viewCenterXConstraint = 10;
            break;
        case KQVDeviceScreenSize6Plus:
            viewCenterXConstraint = 7;
            break;
        default:
            viewCenterXConstraint = 9;
            break;
    }
    std::weak_ptr<QVAddRateInfoJoinBtnCell> weak =
        std::static_pointer_cast<QVAddRateInfoJoinBtnCell>(shared_from_this());
    joinButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleJoinButtonEvent(self->joinButton);
        },
        ControlEventTouchUpInside);
    checkBoxBtn->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleCheckBoxBtnEvent(self->checkBoxBtn);
        },
        ControlEventTouchUpInside);
    serviceProtocolButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                self->handleServiceProtocolButtonEvent(self->serviceProtocolButton);
        },
        ControlEventTouchUpInside);
}

void QVAddRateInfoJoinBtnCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    userRewardImageView->setFrame(Rect{kJoinCellMargin, 4, width - 2 * kJoinCellMargin, 32});
    // The button is a little narrower than its height allows, scaled with the screen.
    const double buttonHeight = std::min(buttonHeightConstraint, 50.0);
    joinButton->setFrame(
        Rect{kJoinCellMargin, buttonTopConstraint, width - 2 * kJoinCellMargin, buttonHeight});
    const double lineTop = buttonTopConstraint + buttonHeight + 12;
    const double lineWidth = 250;
    // Centres the 250 wide text, then shifts it. With a width of 320 and a shift of 10 the text
    // starts at 45 and the box at 25, which leaves 4 between the box and the text.
    const double lineX = (width - lineWidth) / 2 + viewCenterXConstraint;
    checkBoxBtn->setFrame(Rect{lineX - 20, lineTop, 16, 16});
    serviceProtocolButton->setFrame(Rect{lineX, lineTop - 2, lineWidth, 20});
}

void QVAddRateInfoJoinBtnCell::setAddRateInfoJoinBtnItem(
    std::shared_ptr<QVAddRateInfoJoinBtnItem> item) {
    item_ = std::move(item);
    // A null item is stored and the row keeps its earlier look; a later join tap then reports
    // QVAddRateInfoJoinEventNone if the user is logged in.
    if (!item_) return;
    if (item_->showStatus == 1) {
        // The picture occupies 4 to 36, so the button starts just below it at 39. The other branch
        // restores 15 and hides the picture, which matters when the row showed a reward before.
        buttonTopConstraint = 39;
        userRewardImageView->setHidden(false);
        QVImageLoader::setImageWithURL(
            userRewardImageView, QVAddRateText(item_->userRewardImageUrl), kRewardPlaceholder);
    } else {
        buttonTopConstraint = 15;
        userRewardImageView->setHidden(true);
    }
    // Read from the box rather than assumed, so giving the row a new item keeps the user's earlier
    // choice.
    const bool agreed = !checkBoxBtn->isSelected();
    switch (item_->addRateBuyStatus) {
        case 1:
            joinButton->setTitle(std::string(KQVAddRateJoinTitle), ControlStateNormal);
            joinButton->setEnabled(agreed);
            break;
        case 2:
            joinButton->setTitle(std::string(KQVAddRateOrderTitle), ControlStateNormal);
            joinButton->setEnabled(agreed);
            break;
        case 3:
            joinButton->setTitle(std::string(KQVAddRateOrderedTitle), ControlStateNormal);
            // This status disables the button whatever the box says.
            joinButton->setEnabled(false);
            break;
        default:
            // An unknown status leaves the title and enabled state as they were.
            break;
    }
    // The top offset is just a stored number until layoutSubviews runs, so a changed offset needs
    // a new layout pass to move the button.
    setNeedsLayout();
}

void QVAddRateInfoJoinBtnCell::handleJoinButtonEvent(QVSender) {
    if (!joinEventBlock_) return;
    // Login is tested before the status, so a logged-out user gets the logged-out event even when
    // the row has no item.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        joinEventBlock_(QVAddRateInfoJoinEventLoggedOut);
        return;
    }
    // A missing item counts as status 0, which ends in the same event as any status other than 1
    // or 2.
    const auto status = item_ ? item_->addRateBuyStatus : 0;
    joinEventBlock_(status == 1   ? QVAddRateInfoJoinEventJoin
                    : status == 2 ? QVAddRateInfoJoinEventReserve
                                  : QVAddRateInfoJoinEventNone);
}

void QVAddRateInfoJoinBtnCell::handleServiceProtocolButtonEvent(QVSender) {
    // Sent before the address is looked up, so a tap is reported even when there is no page to
    // open.
    QVBuriedPointTool::regularModuleBuriedPointEvent("regular01004");
    const std::string url = item_ ? QVAddRateText(item_->addRateServiceUrl) : "";
    if (!url.empty()) QVBaseUICommon::showWebViewControllerWithUrl(url);
}

void QVAddRateInfoJoinBtnCell::handleCheckBoxBtnEvent(QVSender) {
    checkBoxBtn->setSelected(!checkBoxBtn->isSelected());
    joinButton->setEnabled(!checkBoxBtn->isSelected());
}

// ---- Banner row

double QVAddRateInfoBannerCell::cellHeight() {
    // The smallest screen class uses a fixed height; the others scale 151 with the screen width,
    // and the picture fills whatever height results.
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) return 129;
    return 151 * QVDeviceInfo::uiScaleForWidth();
}

void QVAddRateInfoBannerCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    bannerImageView = View::make<ImageView>(Rect{});
    bannerImageView->setAccessibilityIdentifier("addRateBanner");
    contentView()->addSubview(bannerImageView);
    bannerButton = View::make<Button>(Rect{});
    bannerButton->setAccessibilityIdentifier("addRateBannerButton");
    contentView()->addSubview(bannerButton);
    std::weak_ptr<QVAddRateInfoBannerCell> weak =
        std::static_pointer_cast<QVAddRateInfoBannerCell>(shared_from_this());
    bannerButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleIntroduceAddRateEvent(self->bannerButton);
        },
        ControlEventTouchUpInside);
}

void QVAddRateInfoBannerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    bannerImageView->setFrame(contentView()->bounds());
    // The button lies over the picture with the same frame, so a tap anywhere on the banner
    // reaches it.
    bannerButton->setFrame(contentView()->bounds());
}

void QVAddRateInfoBannerCell::handleIntroduceAddRateEvent(QVSender) {
    // The block receives the item held at the time of the tap, not the one present when the
    // handler was wired.
    if (bannerEventBlock_) bannerEventBlock_(item_);
}
