/*
 * Confirms that the agreement was sent, showing the e-mail address under a heading and a button
 * that leads to the root screen. The content is placed by hand in viewDidLoad, each part offset
 * from the one before. The address is copied into its label there, so setEmail has to come before
 * the view loads. The back swipe is switched off at each appearance and on again in
 * handleBackEvent.
 */
#include "QVHome/Controller/QVHomeSendProtocolResultViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVHomeSendProtocolResultViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVHomeTotalSendProtocolResult);
    navigationBar()->setBarTitle(KQVHomeTotalSendProtocolResult);
    view()->setBackgroundColor(Color::white());
    const double width = view()->bounds().width();
    containViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    // Running top edge: on a notched screen the heading sits at 88 + 60 = 148, the address at 188
    // and the button at 248.
    double y = containViewTopConstraint_ + 60;
    auto title = View::make<Label>(Rect{0, y, width, 24});
    title->setText("协议发送成功");
    title->setFont(QVFont::fontSize(18));
    title->setTextColor(QVColor::colorWithValue(0xFF333333));
    title->setTextAlignment(TextAlignment::Center);
    view()->addSubview(title);
    y += 40;
    emailLabel_ = View::make<Label>(Rect{15, y, width - 30, 20});
    emailLabel_->setText(email_);
    emailLabel_->setFont(QVFont::fontSize(15));
    emailLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    emailLabel_->setTextAlignment(TextAlignment::Center);
    emailLabel_->setAccessibilityIdentifier("sendProtocolEmailLabel");
    view()->addSubview(emailLabel_);
    y += 60;
    backButton_ = View::make<QVCommonButton>();
    backButton_->setFrame(Rect{15, y, width - 30, 44});
    backButton_->setCommonButtonStyle(0);
    backButton_->setTitle("完成", ControlStateNormal);
    backButton_->setAccessibilityIdentifier("sendProtocolBackButton");
    std::weak_ptr<QVHomeSendProtocolResultViewController> weak =
        std::static_pointer_cast<QVHomeSendProtocolResultViewController>(shared_from_this());
    backButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleBackEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    view()->addSubview(backButton_);
}

void QVHomeSendProtocolResultViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The sending page turns this shared switch on as it disappears, so this page has to set it
    // for itself.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVHomeSendProtocolResultViewController::handleBackEvent(QVSender) {
    QVBuriedPointTool::currentModuleBuriedPointEvent("current01008");
    // Done before the pop and outside its check, so the swipe comes back even without a navigation
    // controller.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
