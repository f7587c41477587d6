/*
 * Turns taps and callbacks from the home tab into analytics records and page changes. A handler
 * records its event, then goes one of a few ways: a page pushed by name, the login page, the web
 * container, the payment manager or a tab switch. The withdrawal takes a longer path: it asks the
 * shared user-status checker, and the answer comes back later to choose the page. The payment
 * manager is the sole state held here, and buying does nothing beyond the record until it is set.
 */
#include "QVHome/Controller/QVHomeEvent.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

// The binding page's codes: a plain binding, one for buying, one for a withdrawal.
constexpr QVBindBankcardType kHomeBindCardPlain = 0;
constexpr QVBindBankcardType kHomeBindCardForBuy = 1000;
constexpr QVBindBankcardType kHomeBindCardForWithdrawal = 1001;

// Makes the screen registered under the name and pushes it, animated, on the root stack;
// a name nobody registered opens nothing.
void pushHomeScreen(const std::string& name, const std::any& params = {}) {
    // std::any can be read back only as the exact type put in, so a caller has to pass the very
    // type that the named screen reads; changing a param's type means changing both ends.
    auto screen = QVAppRoutes::makeScreen(name, params);
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    // The screen is made before the stack is tested, so without a root stack it is simply dropped
    // here.
    if (screen && nav) nav->pushViewController(screen, true);
}

bool homeLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

void presentHomeLogin(QVLoginEnterType type) {
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(type);
}

}  // namespace

void QVHomeEvent::handleBannerEvent(const std::string& link, std::int64_t bannerType) {
    QVBuriedPointTool::buriedPointEvent("homepage02", "homepage02015", link);
    // Type 0 opens the link and type 1 leads to login without using it. Any other value, such as
    // 2, leaves only the analytics record, which carries the link in all cases.
    if (bannerType == 0) {
        handleOpenWebViewEvent(link);
    } else if (bannerType == 1) {
        presentHomeLogin(QVLoginEnterTypeHomeBanner);
    }
}

void QVHomeEvent::handleViewDetailEvent() {
    // The login state picks only the event, homepage01 for a logged-in user and homepage02 for a
    // visitor; both get the same page.
    if (homeLoggedIn()) {
        QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01003");
    } else {
        QVBuriedPointTool::buriedPointEvent("homepage02", "homepage02003");
    }
    pushHomeScreen(KQVCurrentBabyViewControllerName);
}

void QVHomeEvent::handleBuyImmediatelyEvent() {
    QVBuriedPointTool::buriedPointEvent("homepage02", "homepage02004");
    presentHomeLogin(QVLoginEnterTypeHomeBuyNow);
}

void QVHomeEvent::handleBuyEvent() {
    QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01006");
    if (paymentMgr_) paymentMgr_->handleBuyCurrentEvent(QVAppRoutes::shared().mainViewController());
}

void QVHomeEvent::handleWithdrawEvent() {
    QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01005");
    // Both blocks are set before the request goes out at the end, so that an answer finds them in
    // place however quickly it comes.
    auto& checker = QVUserStatusMgr::sharedInstance();
    checker.setUserStatusEventCallBackBlock(
        [](std::uint64_t type, const std::optional<std::string>& message) {
            // The frame is looked up when the event arrives instead of being captured. The block
            // holds nothing of this object, so type 1 messages can still appear after it is gone.
            auto frame = QVAppRoutes::shared().mainViewController();
            if (!frame) return;
            if (type == 1) {
                QVToastView::sharedToastViewWithText(message.value_or(""))
                    ->showInView(frame->view(), 3);
            } else if (type == 2) {
                QVToastView::sharedToastView()->hide();
            }
        });
    // weak_from_this yields an empty pointer unless a shared_ptr owns this object. Built any other
    // way, it would drop each status answer without a sign.
    std::weak_ptr<QVHomeEvent> weak = weak_from_this();
    checker.setUserStatusCallBackBlock(
        [weak](std::uint64_t status, const std::optional<std::string>& object) {
            if (auto self = weak.lock()) self->handleHomeWithdrawalUserStatusEvent(status, object);
        });
    // The loading toast goes up before the request starts. The other way round, an immediate
    // answer would hide nothing and leave the toast standing.
    if (auto frame = QVAppRoutes::shared().mainViewController())
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(frame->view(), 30);
    checker.updateUserStatusNetRequestForWithdrawal();
}

void QVHomeEvent::handleOpenWebViewEvent(const std::string& link) {
    // The web container's entry keeps to its allow-list.
    QVBaseUICommon::showWebViewControllerWithUrl(link);
}

void QVHomeEvent::handleHomeEarningsEvent(QVHomeEarningsEventType type,
                                          const std::shared_ptr<QVHomeRowObject>& contextObject) {
    // The tap is recorded before the record object is looked at, so the analytics also count taps
    // that open nothing. The casts give null for a null or differently typed object, and the tests
    // below rely on that.
    switch (type) {
        case QVHomeEarningsEventTypeYesterdayEarnings: {
            QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01001");
            auto item = std::dynamic_pointer_cast<QVHomeEarningsItem>(contextObject);
            // A link alone is not enough: with earningsStatus 0 the tap is recorded but no page
            // opens.
            if (item && !item->yesterdayEarningsLinkUrl.empty() && item->earningsStatus == 1)
                handleOpenWebViewEvent(item->yesterdayEarningsLinkUrl);
            return;
        }
        case QVHomeEarningsEventTypeTotalAssets: {
            QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01002");
            auto item = std::dynamic_pointer_cast<QVHomeEarningsItem>(contextObject);
            if (item && !item->totalAssetsLinkUrl.empty())
                handleOpenWebViewEvent(item->totalAssetsLinkUrl);
            return;
        }
        case QVHomeEarningsEventTypeTotalEarnings:
            QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01011");
            pushHomeScreen("QVHomeTotalEarningsViewController");
            return;
        case QVHomeEarningsEventTypeAddRate: {
            QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01004");
            auto item = std::dynamic_pointer_cast<QVHomeAddRateItem>(contextObject);
            // A missing or foreign record counts as jumpStatus 0, which matches no branch below.
            const std::uint64_t jumpStatus = item ? item->jumpStatus : 0;
            // With status 1 and an empty link, this test fails and so do the later ones, so
            // homepage01019 is recorded only when a page is really asked for. Statuses 1 and 3 add
            // a second event to homepage01004; 2 and 4 do not.
            if (jumpStatus == 1 && item && !item->operationLinkUrl.empty()) {
                QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01019");
                handleOpenWebViewEvent(item->operationLinkUrl);
            } else if (jumpStatus == 2) {
                handleHomeAnnouncementJumpAddRateEvent();
            } else if (jumpStatus == 3) {
                QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01018");
                handleHomeAnnouncementJumpCurrentBabyEvent();
            } else if (jumpStatus == 4) {
                pushHomeScreen("QVSevenDaysPlanDetailViewController");
            }
            return;
        }
        // QVHomeEarningsEventTypeShowAmount (4) ends here, since hiding or showing amounts opens
        // no page.
        default:
            return;
    }
}

void QVHomeEvent::handleOpenAnnouncementListEvent() {
    if (homeLoggedIn()) {
        QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01008");
    } else {
        QVBuriedPointTool::homepage02ModuleBuriedPointEvent("homepage02001");
    }
    pushHomeScreen("QVAnnouncementsViewController");
    QVAppRoutes::shared().saveLatestAnnounceId();
}

void QVHomeEvent::handleHomeSecurityEvent(const std::string& link) {
    QVBuriedPointTool::buriedPointEvent("homepage02", "homepage02016", link);
    handleOpenWebViewEvent(link);
}

void QVHomeEvent::handleCloseHomeRestrictionBuyViewControllerEvent(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
    if (!viewController) return;
    // Only a loaded view can sit in a superview, so asking first avoids calling view() on a screen
    // that has not built one.
    if (viewController->isViewLoaded()) viewController->view()->removeFromSuperview();
    viewController->removeFromParentViewController();
}

void QVHomeEvent::handleHomePlanLayerMainButtonEvent(const std::shared_ptr<QVHomeRowObject>& item) {
    auto layer = std::dynamic_pointer_cast<QVHomePlanLayerItem>(item);
    if (!layer) return;
    // Going through the ordinary handlers means a buy or withdrawal from the layer leaves the same
    // events, homepage01006 or homepage01005, and the same checks as one from the table.
    if (layer->mainButtonJumpType == 1) {
        handleBuyEvent();
    } else if (layer->mainButtonJumpType == 2) {
        handleWithdrawEvent();
    }
}

void QVHomeEvent::handleHomePlanLayerSecondButtonEvent(
    const std::shared_ptr<QVHomeRowObject>& item) {
    auto layer = std::dynamic_pointer_cast<QVHomePlanLayerItem>(item);
    if (!layer) return;
    // These numbers are a separate set from the main button's: 1 shows an existing plan and needs
    // both ids, 2 opens the setting page in its set-up mode with the plan id alone.
    if (layer->secondButtonJumpType == 1) {
        pushHomeScreen("QVSalaryPlanAlreadySettingViewController",
                       QVSalaryPlanAlreadySettingParams{layer->planId, layer->detailId});
    } else if (layer->secondButtonJumpType == 2) {
        pushHomeScreen("QVSalaryPlanSettingViewController",
                       QVSalaryPlanSettingParams{layer->planId, 1});
    }
}

void QVHomeEvent::handleBindCardEvent(std::int64_t demandStatus) {
    // Both arms are QVBindBankcardType, so the params hold that type whichever is chosen.
    pushHomeScreen(KQVBindCardViewControllerName,
                   demandStatus == 1 ? kHomeBindCardForBuy : kHomeBindCardPlain);
}

void QVHomeEvent::handleHomeAnnouncementJumpAddRateEvent() {
    pushHomeScreen("QVAddRateInfoViewController");
}

void QVHomeEvent::handleHomeAnnouncementJumpCurrentBabyEvent() {
    pushHomeScreen(KQVCurrentBabyViewControllerName);
}

void QVHomeEvent::handleHomeAnnouncementJumpDiscoveryEvent() {
    // Discovery is a base view of the app, so it is switched to and nothing is pushed on the
    // stack.
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeDiscovery);
}

void QVHomeEvent::handleHomeWithdrawalUserStatusEvent(QVWithdrawalUserStatus status,
                                                      const std::optional<std::string>& object) {
    auto frame = QVAppRoutes::shared().mainViewController();
    // The check sends no "done" event: its loading toast ends with a page's answer.
    if (status <= 5) QVToastView::sharedToastView()->hide();
    // Statuses that share a page are grouped: 0 and 3 lead to binding with code 1001, 2 and 5 to
    // the withdrawal itself. Statuses 6 and 7 skipped the hide above because they put up a text of
    // their own.
    switch (status) {
        case 0:
        case 3:
            pushHomeScreen(KQVBindCardViewControllerName, kHomeBindCardForWithdrawal);
            return;
        case 1:
            // The braces name the type that the params store; a bare 0 would be stored as an int.
            pushHomeScreen(KQVBindCardStatusViewControllerName, QVBankCardCheckingType{0});
            return;
        case 2:
        case 5:
            pushHomeScreen("QVWithdrawalsViewController");
            return;
        case 4:
            pushHomeScreen(KQVMyBankCardsViewControllerName);
            return;
        case 6:
            if (frame)
                QVToastView::sharedToastViewWithText(object.value_or(""))
                    ->showInView(frame->view(), 30);
            return;
        case 7:
            if (frame)
                QVToastView::sharedToastViewWithText(KQVHomeNoResponseMessage)
                    ->showInView(frame->view(), 3);
            return;
        default:
            return;
    }
}
