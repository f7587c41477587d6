#include "QVSetting/Controller/QVMySettingViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVMySettingViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    changePhoneNumberButton_ = View::make<Button>(
        Rect{0, QVNavigationBar::navigationBarHeight() + 10, bounds.size.width, 55});
    changePhoneNumberButton_->setTitle("更换手机号", ControlStateNormal);
    changePhoneNumberButton_->setTitleColor(QVColor::colorWithValue(0xFF333333),
                                            ControlStateNormal);
    changePhoneNumberButton_->titleLabel()->setFont(QVFont::fontSize(15));
    changePhoneNumberButton_->setBackgroundColor(Color::white());
    changePhoneNumberButton_->setAccessibilityIdentifier("changePhoneNumberButton");
    changePhoneNumberButton_->setAutoresizingMask(FlexibleWidth);
    view()->addSubview(changePhoneNumberButton_);
    std::weak_ptr<QVMySettingViewController> weak =
        std::static_pointer_cast<QVMySettingViewController>(shared_from_this());
    changePhoneNumberButton_->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->pushToChangeRegistPhoneNumberViewController();
        },
        ControlEventTouchUpInside);
}

void QVMySettingViewController::pushToChangeRegistPhoneNumberViewController() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01");
    auto nav = navigationController();
    switch (phoneStatus_) {
        case 1:
            // The change-of-number screens are built on this one and register themselves.
            if (auto change = QVAppRoutes::makeScreen("QVChangePhoneNumberWithLoginViewController"))
                if (nav) nav->pushViewController(change, true);
            break;
        case 2:
            showTextToastView(notCertifiedMessage_, 3);
            break;
        case 3: {
            // Given the number under review.
            auto result = QVAppRoutes::makeScreen("QVResultOfChangePhoneViewController",
                                                  examiningPhoneNumber_);
            if (result && nav) nav->pushViewController(result, true);
            break;
        }
        default:
            break;
    }
}
