#include "QVHome/Controller/QVHomeViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVToastView.h"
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

namespace {

// The page the withdrawal check's answer leads to: the withdrawal when a card is bound (5)
// or its binding was approved (2), else the binding (0, 3), its review (1) or the user's
// cards (4); 6 and 7 are answers that open no page.
void openWithdrawalStatusPage(std::uint64_t status, const std::optional<std::string>& object) {
    // The codes the pages are given: binding for a withdrawal, a new binding in review.
    constexpr std::uint64_t kBindCardForWithdrawal = 1001;
    constexpr std::uint64_t kCheckingNewBinding = 0;
    auto screen = [&]() -> std::shared_ptr<platform::ui::ViewController> {
        switch (status) {
            case 0:
            case 3:
                return QVAppRoutes::makeScreen("QVBindCardViewController", kBindCardForWithdrawal);
            case 1:
                return QVAppRoutes::makeScreen("QVBindCardStatusViewController",
                                               kCheckingNewBinding);
            case 2:
            case 5:
                return QVAppRoutes::makeScreen("QVWithdrawalsViewController");
            case 4:
                return QVAppRoutes::makeScreen("QVMyBankCardsViewController");
            default:
                return nullptr;
        }
    }();
    auto frame = QVAppRoutes::shared().mainViewController();
    if (status == 6 || status == 7) {
        if (!frame) return;
        QVToastView::sharedToastViewWithText(status == 6 ? object.value_or("")
                                                         : "您请求的服务暂无响应")
            ->showInView(frame->view(), status == 6 ? 30 : 3);
        return;
    }
    // The check sends no "done" event: its loading toast ends with the answer.
    QVToastView::sharedToastView()->hide();
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

}  // namespace

void QVHomeViewController::handleWithdrawalEvent() {
    if (!loggedInOrAsk()) return;
    auto& checker = QVUserStatusMgr::sharedInstance();
    checker.setUserStatusEventCallBackBlock(
        [](std::uint64_t type, const std::optional<std::string>& message) {
            auto frame = QVAppRoutes::shared().mainViewController();
            if (!frame) return;
            if (type == 1) {
                QVToastView::sharedToastViewWithText(message.value_or(""))
                    ->showInView(frame->view(), 3);
            } else if (type == 2) {
                QVToastView::sharedToastView()->hide();
            }
        });
    std::weak_ptr<QVHomeViewController> weak =
        std::static_pointer_cast<QVHomeViewController>(shared_from_this());
    checker.setUserStatusCallBackBlock(
        [weak](std::uint64_t status, const std::optional<std::string>& object) {
            if (weak.lock()) openWithdrawalStatusPage(status, object);
        });
    if (auto frame = QVAppRoutes::shared().mainViewController())
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(frame->view(), 30);
    checker.updateUserStatusNetRequestForWithdrawal();
}

void QVHomeViewController::handleOpenMyBankCardsEvent() {
    if (loggedInOrAsk()) pushNamedScreen("QVMyBankCardViewController");
}
