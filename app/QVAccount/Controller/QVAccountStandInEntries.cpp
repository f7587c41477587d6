// The account tab's plain entries that stand in until the tab is built: the user's bank
// cards (a visitor logs in with the after-login jump to the cards) and the withdrawal with
// its card-status check (a visitor logs in first and taps again).

#include <cstdint>
#include <optional>
#include <string>

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/ui/NavigationController.h"

namespace {

// The login's entry code of a plain login: the person taps the entry again afterwards.
constexpr long kAccountLoginEnterTypeRelogin = 1;

void pushAccountScreen(const char* name, const std::any& params = {}) {
    auto screen = QVAppRoutes::makeScreen(name, params);
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

// The page the withdrawal check's answer leads to: the withdrawal when a card is bound (5)
// or its binding was approved (2), else the binding (0, 3), its review (1) or the user's
// cards (4); 6 and 7 are answers that open no page.
void openAccountWithdrawalPage(std::uint64_t status, const std::optional<std::string>& object) {
    constexpr std::uint64_t kBindCardForWithdrawal = 1001;
    constexpr std::uint64_t kCheckingNewBinding = 0;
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
    switch (status) {
        case 0:
        case 3:
            pushAccountScreen("QVBindCardViewController", kBindCardForWithdrawal);
            return;
        case 1:
            pushAccountScreen("QVBindCardStatusViewController", kCheckingNewBinding);
            return;
        case 2:
        case 5:
            pushAccountScreen("QVWithdrawalsViewController");
            return;
        case 4:
            pushAccountScreen("QVMyBankCardsViewController");
            return;
        default:
            return;
    }
}

}  // namespace

void QVAccountViewController::addStandInEntries() {
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight() + 60;
    struct Entry {
        const char* title;
        const char* identifier;
        void (QVAccountViewController::*handler)();
    };
    const Entry entries[] = {
        {"我的银行卡", "accountEntryCards", &QVAccountViewController::handleOpenMyBankCardsEvent},
        {"提现", "accountEntryWithdraw", &QVAccountViewController::handleWithdrawalEvent}};
    std::weak_ptr<QVAccountViewController> weak =
        std::static_pointer_cast<QVAccountViewController>(shared_from_this());
    double y = top;
    for (const auto& entry : entries) {
        auto button = platform::ui::View::make<platform::ui::Button>(
            platform::ui::Rect{24, y, bounds.size.width - 48, 44});
        button->setAutoresizingMask(platform::ui::FlexibleWidth);
        button->setTitle(entry.title, platform::ui::ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(0xFF333333),
                              platform::ui::ControlStateNormal);
        button->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
        button->titleLabel()->setFont(QVFont::fontSize(16));
        button->setAccessibilityIdentifier(entry.identifier);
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
}

void QVAccountViewController::handleOpenMyBankCardsEvent() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            kAccountLoginEnterTypeRelogin);
        return;
    }
    pushAccountScreen("QVMyBankCardsViewController");
}

void QVAccountViewController::handleWithdrawalEvent() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            kAccountLoginEnterTypeRelogin);
        return;
    }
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
    std::weak_ptr<QVAccountViewController> weak =
        std::static_pointer_cast<QVAccountViewController>(shared_from_this());
    checker.setUserStatusCallBackBlock(
        [weak](std::uint64_t status, const std::optional<std::string>& object) {
            if (weak.lock()) openAccountWithdrawalPage(status, object);
        });
    if (auto frame = QVAppRoutes::shared().mainViewController())
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(frame->view(), 30);
    checker.updateUserStatusNetRequestForWithdrawal();
}
