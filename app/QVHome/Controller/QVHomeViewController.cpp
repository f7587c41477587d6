#include "QVHome/Controller/QVHomeViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {

// The login presenter's entry code for a home entry.
constexpr long kHomeLoginEnterType = 1;

void pushNamedScreen(const char* name) {
    auto screen = QVAppRoutes::makeScreen(name);
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

bool loggedInOrAsk() {
    if (QVUserAccount::sharedUserAccount().isLoginned()) return true;
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
        kHomeLoginEnterType);
    return false;
}

}  // namespace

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

    struct Entry {
        const char* title;
        void (QVHomeViewController::*handler)();
    };
    const Entry entries[] = {{"活期产品", &QVHomeViewController::handleOpenCurrentProductEvent},
                             {"提现", &QVHomeViewController::handleWithdrawalEvent},
                             {"我的银行卡", &QVHomeViewController::handleOpenMyBankCardsEvent}};
    std::weak_ptr<QVHomeViewController> weak =
        std::static_pointer_cast<QVHomeViewController>(shared_from_this());
    double y = top + 24;
    int index = 0;
    for (const auto& entry : entries) {
        auto button = platform::ui::View::make<platform::ui::Button>(
            platform::ui::Rect{24, y, bounds.size.width - 48, 44});
        button->setAutoresizingMask(platform::ui::FlexibleWidth);
        button->setTitle(entry.title, platform::ui::ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(0xFF333333),
                              platform::ui::ControlStateNormal);
        button->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
        button->titleLabel()->setFont(QVFont::fontSize(16));
        button->setAccessibilityIdentifier("homeEntry" + std::to_string(index++));
        auto handler = entry.handler;
        button->addTarget(
            std::weak_ptr<const void>(weak.lock()),
            [weak, handler](platform::ui::Control&) {
                if (auto self = weak.lock()) ((*self).*handler)();
            },
            platform::ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        y += 56;
    }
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

void QVHomeViewController::handleOpenCurrentProductEvent() {
    pushNamedScreen("QVCurrentBabyViewController");
}

void QVHomeViewController::handleWithdrawalEvent() {
    if (loggedInOrAsk())
        QVUserStatusMgr::sharedInstance().updateUserStatusNetRequestForWithdrawal();
}

void QVHomeViewController::handleOpenMyBankCardsEvent() {
    if (loggedInOrAsk()) pushNamedScreen("QVMyBankCardViewController");
}
