/*
 * Turns taps on the product page into pushed screens, web pages, usage events, login, purchase or
 * reservation. Screen pushes go through one helper that needs the page and its navigation stack,
 * while the web page handlers need only their item. A submit tap branches twice, first on the
 * timer and then on login, and ends at the payment manager, the page's reserve callback or the
 * login screen. Login is read from the shared account at each tap, so no state here goes stale
 * after a login or logout.
 */
#include "QVCurrentBaby/Controller/QVCurrentBabyEvent.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/NavigationController.h"

namespace {
bool currentBabyEventIsLoginned() { return QVUserAccount::sharedUserAccount().isLoginned(); }
}  // namespace

// Page and stack are checked before the screen is made, so none is built without a place to push
// it. A name that yields no screen leaves the stack unchanged.
void QVCurrentBabyEvent::pushNamedScreen(const char* name) {
    auto page = containerViewController();
    if (!page) return;
    auto stack = page->navigationController();
    if (!stack) return;
    if (auto screen = QVAppRoutes::makeScreen(name)) stack->pushViewController(screen, true);
}

void QVCurrentBabyEvent::handleBackButtonEvent() {
    auto page = containerViewController();
    if (!page) return;
    if (auto stack = page->navigationController()) stack->popViewControllerAnimated(true);
}

void QVCurrentBabyEvent::handleChartsButtonEvent() {
    // Logged-in taps are counted under details02 and visitors' under details01; both then open the
    // same screen.
    if (currentBabyEventIsLoginned())
        QVBuriedPointTool::buriedPointEvent(std::string("details02"), std::string("details02008"));
    else
        QVBuriedPointTool::buriedPointEvent(std::string("details01"), std::string("details01005"));
    pushNamedScreen(KQVRankingListViewControllerName);
}

void QVCurrentBabyEvent::handleHistoryYieldButtonEvent() {
    pushNamedScreen(KQVSevenDaysEarningsViewControllerName);
}

void QVCurrentBabyEvent::handleMillionIncomeButtonEvent() {
    pushNamedScreen(KQVMillionIncomeViewControllerName);
}

void QVCurrentBabyEvent::handleALLVolumeButtonEvent() {
    pushNamedScreen(KQVAllVolumeTableViewControllerName);
}

void QVCurrentBabyEvent::handleVestorButtonEvent() { pushNamedScreen(KQVVestorViewControllerName); }

void QVCurrentBabyEvent::handleQuestionButtonEvent(
    const std::shared_ptr<QVCurrentBabyInfoItem>& item) {
    // The null test must stay first because it guards the read of userType. With any type other
    // than 1 the tap does nothing.
    if (!item || item->userType != 1) return;
    QVBaseUICommon::showWebViewControllerWithUrl(item->whyChooseMeLinkUrl);
}

void QVCurrentBabyEvent::handleShowOverallGuaranteeViewControllerEvent(
    const std::shared_ptr<QVCurrentBabyInfoItem>& item) {
    if (item) QVBaseUICommon::showWebViewControllerWithUrl(item->overallGuaranteeUrl);
}

void QVCurrentBabyEvent::handleUnloginTopProductAverAmount(
    const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    if (item) QVBaseUICommon::showWebViewControllerWithUrl(item->productAverAmountJumpUrl);
}

void QVCurrentBabyEvent::handleAccumulateProductAverAmount(
    const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    if (item) QVBaseUICommon::showWebViewControllerWithUrl(item->productAverAmountJumpUrl);
}

void QVCurrentBabyEvent::handleUnloginTopProductAverOwner(
    const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    if (item) QVBaseUICommon::showWebViewControllerWithUrl(item->productAverOwnerJumpUrl);
}

void QVCurrentBabyEvent::handleAccumulateProductAverOwner(
    const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    if (item) QVBaseUICommon::showWebViewControllerWithUrl(item->productAverOwnerJumpUrl);
}

// Login is not tested here because each branch handles a visitor in its own way.
void QVCurrentBabyEvent::handleSubmitButtonEvent(bool isTimerEnded) {
    if (isTimerEnded)
        handleInvestEvent();
    else
        handleReserveEvent();
}

// A visitor gets the login screen and the purchase is not remembered, so buying takes another call
// once logged in.
void QVCurrentBabyEvent::handleInvestEvent() {
    if (currentBabyEventIsLoginned()) {
        QVBuriedPointTool::buriedPointEvent(std::string("details02"), std::string("details02007"));
        handleCurrentBabyLoadBuyEvent();
    } else {
        QVBuriedPointTool::buriedPointEvent(std::string("details01"), std::string("details01006"));
        handlePresentLoginViewControllerEvent();
    }
}

// Reserving goes back through the page's interface, because the page holds the manager that sends
// the request.
void QVCurrentBabyEvent::handleReserveEvent() {
    if (!currentBabyEventIsLoginned()) {
        handlePresentLoginViewControllerEvent();
        return;
    }
    if (auto page = currentBabyEventInterface()) page->handleReserveInvestmentRequestEvent();
}

void QVCurrentBabyEvent::handlePresentLoginViewControllerEvent() {
    // The page is not passed on to the route; this test only keeps a login screen from opening on
    // behalf of a page that is gone.
    if (!containerViewController()) return;
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
        kLoginEnterTypeCurrentBaby);
}

void QVCurrentBabyEvent::handleCurrentBabyLoadBuyEvent() {
    auto page = containerViewController();
    if (!page) return;
    // Covers a handler that was given no payment manager; the one made here is kept for later
    // purchases.
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->handleBuyCurrentEvent(page);
}
