/*
 * Shows the outcome of a failed trade and leads on to customer service, the trade records or the
 * help chat. viewDidLoad builds the views, picks the vertical gaps for the screen size and then
 * calls layoutContent, which turns those gaps into frames. The message can be set before or after
 * loading, and both ways read it through shownText. While the page is on show the back swipe is
 * off, so the bar's back button, which leaves the whole flow, is not bypassed by a swipe.
 */
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCustomerService/QVChatStyle.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVNavigationController.h"
#include "platform/services/CustomerServiceChat.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// The frame stays empty here; layoutContent gives each button its place once the gaps are known.
std::shared_ptr<Button> failPageButton(const std::string& title, const std::string& identifier) {
    auto button = View::make<Button>(Rect{});
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    button->titleLabel()->setFont(QVFont::fontSize(14));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

}  // namespace

// Before the view loads there is no label, so the text is just stored and viewDidLoad picks it up.
// Later calls redraw the label at once, and an empty string brings back the default message.
void QVTradeResultFailViewController::setTitleText(std::string text) {
    titleText_ = std::move(text);
    if (titleLabel_)
        titleLabel_->setAttributedText(
            QVMutableString::getAttributedStringWithTitle(shownText(), 6, TextAlignment::Center));
}

std::string QVTradeResultFailViewController::shownText() const {
    // A failed trade always tells its outcome, even when the opener had no message.
    return titleText_.empty() ? std::string(kDefaultMessage) : titleText_;
}

void QVTradeResultFailViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVTradeResultFailViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVTradeResultFailViewController::handleBackEvent);
    if (auto back = navigationBar()->leftBarItem())
        back->setAccessibilityIdentifier("tradeFailBackButton");

    tipsImageView_ = View::make<ImageView>(platform::media::Image::named("complete_failure"));
    tipsImageView_->setAccessibilityIdentifier("tradeFailImage");
    view()->addSubview(tipsImageView_);
    titleLabel_ = View::make<Label>(Rect{});
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setAccessibilityIdentifier("tradeFailMessage");
    titleLabel_->setText(shownText());
    titleLabel_->setAttributedText(
        QVMutableString::getAttributedStringWithTitle(shownText(), 6, TextAlignment::Center));
    view()->addSubview(titleLabel_);

    std::weak_ptr<QVTradeResultFailViewController> weak = self;
    // Wires one button and adds it to the page. The touch handler outlives this function, so it
    // copies the weak pointer and the method pointer instead of referring to locals.
    auto connect = [&](const std::shared_ptr<Button>& button,
                       void (QVTradeResultFailViewController::*action)(QVSender)) {
        button->addTarget(
            std::weak_ptr<const void>(self),
            [weak, action](Control& sender) {
                if (auto strong = weak.lock()) ((*strong).*action)(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
        view()->addSubview(button);
    };
    serviceButton_ = failPageButton("联系客服", "tradeFailServiceButton");
    connect(serviceButton_, &QVTradeResultFailViewController::handleCallCustomerServiceEvent);
    recordsButton_ = failPageButton("查看交易记录", "tradeFailRecordsButton");
    connect(recordsButton_, &QVTradeResultFailViewController::handleViewTradeRecordsEvent);
    helpButton_ = failPageButton("在线帮助", "tradeFailHelpButton");
    connect(helpButton_, &QVTradeResultFailViewController::handleViewHelpEvent);

    // Sizes not named here keep the defaults 140, 30 and 60, and a case changes just the gaps it
    // lists. This has to come before layoutContent, which reads all three.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            topConstraint_ = 100, middleConstraint_ = 20, bottomConstraint_ = 20;
            break;
        case KQVDeviceScreenSize5S:
            bottomConstraint_ = 35;
            break;
        case KQVDeviceScreenSizeX:
            topConstraint_ = 188, bottomConstraint_ = 144;
            break;
        default:
            break;
    }
    layoutContent();
}

// Stacks image, message and button row from the top. With the default gaps the message starts at
// 140 + 80 + 30 = 250 and the buttons at 250 + 66 + 60 = 376; on the X size these become 298 and
// 508. Each button takes a third of the width, 125 on a 375 wide view.
void QVTradeResultFailViewController::layoutContent() {
    const double width = view()->bounds().size.width;
    constexpr double kImageSize = 80;
    tipsImageView_->setFrame(
        Rect{(width - kImageSize) / 2, topConstraint_, kImageSize, kImageSize});
    const double labelTop = topConstraint_ + kImageSize + middleConstraint_;
    titleLabel_->setFrame(Rect{30, labelTop, width - 60, 66});
    const double buttonsTop = labelTop + 66 + bottomConstraint_;
    const double third = width / 3;
    serviceButton_->setFrame(Rect{0, buttonsTop, third, 40});
    recordsButton_->setFrame(Rect{third, buttonsTop, third, 40});
    helpButton_->setFrame(Rect{2 * third, buttonsTop, third, 40});
}

void QVTradeResultFailViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The switch is set through a static call, not on this page, so viewWillDisappear has to turn
    // it on again or later pages would lose their back swipe.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVTradeResultFailViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

void QVTradeResultFailViewController::handleBackEvent(QVSender) {
    // The pop is skipped without a navigation controller, but the home tab is selected either way.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
}

void QVTradeResultFailViewController::handleCallCustomerServiceEvent(QVSender) {
    // The call starts from the confirm button alone; cancel has no action of its own.
    QVAlertViewMgr::showAlertView(
        shared_from_this(), kCallTitle, "", "确定", [] { QVAppInfo::callUpCustomService(); },
        "取消", nullptr);
}

void QVTradeResultFailViewController::handleViewTradeRecordsEvent(QVSender) {
    auto nav = navigationController();
    // The screen is made by name and may come back null, in which case the tap does nothing. This
    // page stays in the stack below the records.
    auto records = QVAppRoutes::makeScreen(KQVTradeRecordsViewControllerName);
    if (nav && records) nav->pushViewController(records, true);
}

void QVTradeResultFailViewController::handleViewHelpEvent(QVSender) {
    platform::services::ChatOpenRequest request;
    request.style = QVChatStyle::appStyle();
    request.robotNavigationTitle = kRobotTitle;
    request.presentation = platform::services::ChatPresentation::Push;
    // className() names this page as the place the chat was opened from.
    request.fromScreen = className();
    platform::services::Services::shared().customerServiceChat().showChat(request, nullptr);
}
