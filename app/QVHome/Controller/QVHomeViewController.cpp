#include "QVHome/Controller/QVHomeViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "platform/foundation/RunLoop.h"

void QVHomeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    titleLabel_ = platform::ui::View::make<platform::ui::Label>(
        platform::ui::Rect{0, top, bounds.size.width, bounds.size.height - top});
    titleLabel_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    view()->addSubview(titleLabel_);
    platform::NotificationCenter::defaultCenter().addObserver<QVHomeViewController>(
        std::static_pointer_cast<QVHomeViewController>(shared_from_this()),
        KQVLoginSuccessNotification,
        [](QVHomeViewController& home, const platform::Notification& note) {
            home.handleLoginSuccessNotification(note);
        });
}

void QVHomeViewController::handleLoginSuccessNotification(const platform::Notification&) {
    platform::RunLoop::main().postDelayed(kDeepLinkDelayAfterLogin,
                                          [] { QVAppRoutes::shared().handleDeepLinkWithParams(); });
}

void QVHomeViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    view()->setHidden(!isShow);
    if (isShow) ++dataRequestCount_;
}

void QVHomeViewController::updateHomeViewWhenLoginSuccess() { ++dataRequestCount_; }

void QVHomeViewController::updateHomeViewWhenUserExit() { ++dataRequestCount_; }
