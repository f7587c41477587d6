/*
 * Carries out the native side of each web bridge event. webViewJSCallBack turns a user info that
 * is not an object into an absent one and picks a handler by number; the handler reads the fields
 * it needs through text() or QVSafety and acts through QVAppRoutes. Helpers in the unnamed
 * namespace check the shape of the root navigation stack first, and a handler whose shape check
 * fails does nothing. Handlers that need a login either present the login screen with a purpose
 * telling what was asked for, or do nothing. No state is held between events, so stack and login
 * are read afresh each time.
 */
#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"

#include <any>
#include <cstdint>
#include <string>
#include <utility>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVScreenParams.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVCustomerService/QVChatScreenStyle.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

using platform::ui::ViewController;

namespace {

using Stack = std::vector<std::shared_ptr<ViewController>>;

// The binding page's code for a binding asked for by a web page (QVBindBankcardType).
constexpr std::uint64_t kBridgeBindBankcardTypeWeb = 1008;

// A missing root controller reads as an empty stack. Callers rely on this: once a size check on
// the stack has passed, the root controller exists and they use it without another null check. The
// vector is returned by value, so editing it changes nothing on screen until it is given to
// setViewControllers.
Stack rootStack() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    return root ? root->viewControllers() : Stack{};
}

// True for T and for classes derived from it; a null pointer gives false.
template <class T>
bool isA(const std::shared_ptr<ViewController>& vc) {
    return vc && dynamic_cast<T*>(vc.get()) != nullptr;
}

// At least two screens and the main frame at the bottom.
bool mainFrameFirst() {
    auto stack = rootStack();
    return stack.size() >= 2 && QVAppRoutes::isMainViewController(stack.front());
}

// Exactly the main frame and one web container.
bool mainFrameAndOneWebContainer() {
    auto stack = rootStack();
    return stack.size() == 2 && QVAppRoutes::isMainViewController(stack[0]) &&
           isA<QVWKWebViewController>(stack[1]);
}

// The feature screens are made by the factories the shell registered under their class
// names; a name nobody registered opens nothing.
void pushScreen(const std::string& className, const std::any& params = {}) {
    // The parameters travel as std::any, which keeps their exact type, so a factory has to ask for
    // precisely the type passed here. Nothing is pushed when either the screen or the root
    // controller is missing.
    auto vc = QVAppRoutes::makeScreen(className, params);
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (vc && root) root->pushViewController(vc, true);
}

// The tab first, then the pop: the main frame shows the chosen tab when the web screen
// closes.
void selectTabAndPopToRoot(long tab) {
    // With the main frame alone on the stack this returns before the tab changes, so neither step
    // happens.
    if (!mainFrameFirst()) return;
    QVAppRoutes::shared().updateBaseViewType(tab);
    QVAppRoutes::shared().rootNavigationCotroller()->popToRootViewControllerAnimated(true);
}

bool isLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

// Gives the readers a JSON object in every case: an absent info becomes {} and its keys then read
// as their defaults. The object is copied.
nlohmann::json objectOf(const QVWebViewJSCallBack::UserInfo& info) {
    return info && info->is_object() ? *info : nlohmann::json::object();
}

// An absent info and a missing key both read as "", so callers can't tell the two apart from the
// result.
std::string text(const QVWebViewJSCallBack::UserInfo& info, const char* key) {
    return QVSafety::stringValueForKey(objectOf(info), key, "");
}

}  // namespace

QVWebViewJSCallBack& QVWebViewJSCallBack::sharedWebViewJSCallBack() {
    // The constructor is private, so the instance is built with new inside this member function;
    // std::make_shared could not reach it.
    return *platform::sharedInstance<QVWebViewJSCallBack>("QVWebViewJSCallBack", [] {
        return std::shared_ptr<QVWebViewJSCallBack>(new QVWebViewJSCallBack());
    });
}

void QVWebViewJSCallBack::handleLoginEvent(QVLoginEnterType loginType) {
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(loginType);
}

// Handlers reached from here get either a JSON object or nothing, which is why they may
// dereference info after a plain presence check. A JSON array or string sent by the page arrives
// as nullopt.
void QVWebViewJSCallBack::webViewJSCallBack(QVWebBridgeEvent event, const UserInfo& rawInfo) {
    // A user info that is not a JSON object reads as absent.
    const UserInfo info = rawInfo && rawInfo->is_object() ? rawInfo : std::nullopt;
    switch (event) {
        case 1:
            return handleSharedCallBack(info);
        case 2:
            return handleLoginCallBack(info);
        case 3:
            return handleInvestmentCallBack(info);
        case 4:
            return handleHomeCallBack(info);
        case 5:
            return handlePlanCallBack(info);
        case 6:
            return handleEventsCallBack(info);
        case 7:
            return handleAccountCallBack(info);
        case 8:
            return handleFeedbackCallBack(info);
        case 9:
            return handleAddRateCallBack(info);
        case 10:
            return handleNewUserAddRateCallBack(info);
        case 11:
            return handleLimitedAddrateCallBack(info);
        case 12:
            return handleCurrentAssetsCallBack(info);
        case 13:
            return handleH5LoginCallBack(info);
        case 14:
            return handleMyExperienceGoldCallBack(info);
        case 15:
            return handleActiveExperienceGoldCallBack(info);
        case 16:
            return handleCreatDreamPlanCallBack(info);
        case 17:
            return handleCreatMortgageOrRentPlanCallBack(info);
        case 18:
            return handleJumpToRentOrMortgagePlanList(info);
        case 19:
            return handleLoginActionCallBack(info);
        case 20:
            return handleUpdateAppEvent(info);
        case 21:
            return handleWagePlanCallBack(info);
        case 22:
            return handleJumpToSalaryPlanDetail(info);
        case 23:
            return handleTradeRecordCallBack(info);
        case 24:
            return handleAddRateDetailListCallBack(info);
        case 25:
            return handleDreamPlanDetailListCallBack(info);
        case 26:
            return popViewController(info);
        case 27:
            return popToRootViewController(info);
        case 28:
            return handelCreateDreamPlanFromDetail(info);
        case 29:
            return handleJumpToDreamPlanList(info);
        case 30:
            return handleCreditCardBind(info);
        case 31:
            return handleCreditCardList(info);
        case 32:
            return handleSevenDaysPlanListCallBack(info);
        case 33:
            return handleSevenDaysDetailCallBack(info);
        case 34:
            return handleSevenDaysPurchaseCallBack(info);
        case 35:
            return handleOpenWechatCallBack(info);
        case 36:
            return handleBindCardCallBack(info);
        default:
            return;
    }
}

// Sharing needs content, so an absent info ends here. The record is filled before it is handed to
// the share route.
void QVWebViewJSCallBack::handleSharedCallBack(const UserInfo& info) {
    if (!info) return;
    auto shareInfo = std::make_shared<QVShareInfo>();
    shareInfo->setData(*info);
    QVAppRoutes::shared().handleShareEvent(shareInfo);
}

void QVWebViewJSCallBack::handleLoginCallBack(const UserInfo&) {
    // With just [main, web] the web screen is removed, so the main frame is what lies under the
    // login screen. The pop is not animated, so no pop transition is running when the login is
    // presented. A deeper stack such as [main, web, web] is left as it is.
    if (mainFrameAndOneWebContainer())
        QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(false);
    handleLoginEvent(QVLoginEnterTypeLoginOnly);
}

// Rebuilds the stack as the main frame plus the product screen, but only when the second screen is
// a web container or the total assets screen. For example [main, web, other] becomes [main,
// product], so going back from the product leads straight to the main frame.
void QVWebViewJSCallBack::handleInvestmentCallBack(const UserInfo&) {
    if (!mainFrameFirst()) return;
    auto stack = rootStack();
    // Index 1 exists because mainFrameFirst() requires two screens. The assets screen is matched
    // by its class name, as its type is not known in this file.
    if (!isA<QVWKWebViewController>(stack[1]) &&
        stack[1]->className() != "QVHomeTotalAssetsViewController")
        return;
    // The screen is made before the stack is touched, so an unregistered name leaves the user
    // where they were.
    auto product = QVAppRoutes::makeScreen("QVCurrentBabyViewController");
    if (!product) return;
    QVAppRoutes::shared().rootNavigationCotroller()->setViewControllers({stack.front(), product},
                                                                        true);
}

// The four tab handlers differ only in the tab number: 1 for home, 2 for plan, 3 for events and 4
// for account.
void QVWebViewJSCallBack::handleHomeCallBack(const UserInfo&) { selectTabAndPopToRoot(1); }

void QVWebViewJSCallBack::handlePlanCallBack(const UserInfo&) { selectTabAndPopToRoot(2); }

void QVWebViewJSCallBack::handleEventsCallBack(const UserInfo&) { selectTabAndPopToRoot(3); }

void QVWebViewJSCallBack::handleAccountCallBack(const UserInfo&) { selectTabAndPopToRoot(4); }

void QVWebViewJSCallBack::handleFeedbackCallBack(const UserInfo&) {
    // Besides checking the shape, this guarantees that the root controller used on the next line
    // is not null.
    if (!mainFrameFirst()) return;
    auto top = QVAppRoutes::shared().rootNavigationCotroller()->topViewController();
    platform::services::ChatOpenRequest request;
    request.style = std::make_shared<QVChatScreenStyle>();
    request.presentation = platform::services::ChatPresentation::Push;
    // The chat is told which screen it was opened from; the name is empty when there is no top
    // screen.
    request.fromScreen = top ? top->className() : std::string();
    platform::services::Services::shared().customerServiceChat().showChat(request, nullptr);
}

// A logged-in user goes straight to the screen. A visitor gets the login instead, and a lone web
// screen above the main frame is popped first, as in handleLoginCallBack.
void QVWebViewJSCallBack::handleAddRateCallBack(const UserInfo&) {
    if (isLoggedIn()) {
        pushScreen("QVAddRateInfoViewController");
        return;
    }
    if (mainFrameAndOneWebContainer())
        QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(false);
    handleLoginEvent(QVLoginEnterTypeAddRate);
}

// Has the same two outcomes as handleAddRateCallBack, but the web screen stays on the stack under
// the login. handleLoginActionCallBack also uses it for goType 1.
void QVWebViewJSCallBack::handleNewUserAddRateCallBack(const UserInfo&) {
    if (isLoggedIn()) {
        pushScreen("QVAddRateInfoViewController");
    } else {
        handleLoginEvent(QVLoginEnterTypeAddRate);
    }
}

void QVWebViewJSCallBack::handleLimitedAddrateCallBack(const UserInfo& info) {
    // The event is accepted only with "addrate" equal to 11. An absent info or key reads as 0 and
    // is dropped.
    if (QVSafety::integerValueForKey(objectOf(info), "addrate", 0) != 11) return;
    if (!isLoggedIn()) {
        // The coupon fields are not carried through the login: this path returns before they are
        // read.
        handleLoginEvent(QVLoginEnterTypeWebPage);
        return;
    }
    QVExperienceGoldScreenParams coupon;
    coupon.experienceGoldBuyAmount = text(info, "investLimitAmount");
    coupon.experienceGoldPeriod = text(info, "investLimitMonth");
    // This value separates the two coupon sources that open the same screen: 2 here, 1 in
    // handleActiveExperienceGoldCallBack.
    coupon.fromWhichViewController = 2;
    pushScreen("QVAddRateInfoViewController", coupon);
}

void QVWebViewJSCallBack::handleCurrentAssetsCallBack(const UserInfo&) {
    // The event is recorded before the push, so it counts even when no screen is registered under
    // the name.
    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01008");
    pushScreen("QVHomeTotalAssetsCurrentViewController");
}

// Unlike handleLoginCallBack, this leaves the web screen in place beneath the login.
void QVWebViewJSCallBack::handleH5LoginCallBack(const UserInfo&) {
    handleLoginEvent(QVLoginEnterTypeWebPage);
}

// Returns to the web screen under the current one after having it update its URL parameters. In
// [main, web, top] the size is 3, so index 1 is examined; if that is not a web container nothing
// is popped.
void QVWebViewJSCallBack::handleMyExperienceGoldCallBack(const UserInfo&) {
    auto stack = rootStack();
    if (stack.size() <= 2) return;
    auto web = std::dynamic_pointer_cast<QVWKWebViewController>(stack[stack.size() - 2]);
    if (!web) return;
    // Called before the pop, while the web screen is still covered.
    web->handleUrlAppendParameters();
    QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::handleActiveExperienceGoldCallBack(const UserInfo& info) {
    // The counterpart of the check for 11 in handleLimitedAddrateCallBack: only "addrate" 15
    // passes.
    if (QVSafety::integerValueForKey(objectOf(info), "addrate", 0) != 15) return;
    QVExperienceGoldScreenParams coupon;
    coupon.experienceGoldId = text(info, "experienceGoldId");
    coupon.experienceGoldBuyAmount = text(info, "experienceGoldBuyMoney");
    coupon.experienceGoldPeriod = text(info, "experienceGoldBuyMonth");
    coupon.experienceGoldMoney = text(info, "experienceGoldMoney");
    coupon.fromWhichViewController = 1;
    pushScreen("QVAddRateInfoViewController", coupon);
}

void QVWebViewJSCallBack::handleCreatDreamPlanCallBack(const UserInfo&) {
    pushScreen("QVDreamPlanSettingViewController");
}

// The plan id is "" when the page sent none, which is also the case when handleLoginActionCallBack
// calls this with nullopt. The record's last field is 1 here and for the salary plan's setting
// screen, and 0 for the salary plan's detail.
void QVWebViewJSCallBack::handleCreatMortgageOrRentPlanCallBack(const UserInfo& info) {
    pushScreen("QVRentOrMortgagePlanSettingViewController",
               QVPlanScreenParams{text(info, "planId"), {}, 1});
}

void QVWebViewJSCallBack::handleJumpToRentOrMortgagePlanList(const UserInfo&) {
    pushScreen("QVRentOrMortgagePlanListViewController");
}

// Opens a feature by "goType", or presents the login with the matching purpose so that the choice
// is not lost for a visitor. A missing goType reads as 0 and, like 5, does nothing.
void QVWebViewJSCallBack::handleLoginActionCallBack(const UserInfo& info) {
    if (!info) return;
    const auto goType = QVSafety::integerValueForKey(*info, "goType", 0);
    const bool loggedIn = isLoggedIn();
    switch (goType) {
        case 1:
            // No login check here, because the called handler makes its own.
            return handleNewUserAddRateCallBack(info);
        case 2:
            return loggedIn ? handleCreatDreamPlanCallBack(info)
                            : handleLoginEvent(QVLoginEnterTypeDreamPlan);
        case 3:
            return loggedIn ? handleWagePlanCallBack(info)
                            : handleLoginEvent(QVLoginEnterTypeSalaryPlan);
        case 4:
            // Passing nullopt drops any "planId" from the page, so the setting screen opens with
            // an empty id. The salary plan case above passes info on and keeps it.
            return loggedIn ? handleCreatMortgageOrRentPlanCallBack(std::nullopt)
                            : handleLoginEvent(QVLoginEnterTypeRentOrMortgagePlan);
        case 6:
            return loggedIn ? handleCreditCardBind(info)
                            : handleLoginEvent(QVLoginEnterTypeCreditCard);
        default:
            return;
    }
}

void QVWebViewJSCallBack::handleUpdateAppEvent(const UserInfo&) { QVAppInfo::goToAppStore(); }

void QVWebViewJSCallBack::handleWagePlanCallBack(const UserInfo& info) {
    pushScreen("QVSalaryPlanSettingViewController",
               QVPlanScreenParams{text(info, "planId"), {}, 1});
}

// Needs two ids: "planId" for the plan and "planDetailId" for its detail. Either is "" if the page
// leaves it out.
void QVWebViewJSCallBack::handleJumpToSalaryPlanDetail(const UserInfo& info) {
    pushScreen("QVSalaryPlanAlreadySettingViewController",
               QVPlanScreenParams{text(info, "planId"), text(info, "planDetailId"), 0});
}

void QVWebViewJSCallBack::handleTradeRecordCallBack(const UserInfo&) {
    // The records are the user's own: a visitor logs in first, and the login's jump opens them.
    if (!QVUserAccount::sharedUserAccount().isLoginned())
        return handleLoginEvent(QVLoginEnterTypeTradeRecords);
    pushScreen("QVTradeRecordsViewController");
}

void QVWebViewJSCallBack::handleAddRateDetailListCallBack(const UserInfo& info) {
    // The parameter is a bare std::string rather than a record, so the factory must read it as
    // exactly that type.
    pushScreen("QVAddRateAssetsViewController", text(info, "assets"));
}

// The pair's type is spelled out because std::any stores exact types: a deduced pair would hold an
// int for the 0, and a factory asking for a long would not find it.
void QVWebViewJSCallBack::handleDreamPlanDetailListCallBack(const UserInfo& info) {
    // The amount and the first tab.
    pushScreen("QVDreamPlanAssetsViewController",
               std::pair<std::string, long>(text(info, "assets"), 0));
}

void QVWebViewJSCallBack::popViewController(const UserInfo&) {
    // Popping is the one action here that needs no particular stack shape, only a root controller.
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::popToRootViewController(const UserInfo&) {
    // One screen: the web screen closes with its whole page history.
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::handelCreateDreamPlanFromDetail(const UserInfo& info) {
    // The page opens as a saving plan's detail.
    pushScreen("QVDreamPlanDetailViewController", text(info, "dreamPlanId"));
}

void QVWebViewJSCallBack::handleJumpToDreamPlanList(const UserInfo&) {
    pushScreen("QVDreamPlanListViewController");
}

void QVWebViewJSCallBack::handleCreditCardBind(const UserInfo&) {
    pushScreen("QVCreditCardBindViewController");
}

void QVWebViewJSCallBack::handleCreditCardList(const UserInfo&) {
    pushScreen("QVCreditCardListViewController");
}

void QVWebViewJSCallBack::handleSevenDaysPlanListCallBack(const UserInfo&) {
    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01009");
    pushScreen("QVSevenDaysPlanAssetsViewController");
}

void QVWebViewJSCallBack::handleSevenDaysDetailCallBack(const UserInfo&) {
    pushScreen("QVSevenDaysPlanDetailViewController");
}

// A visitor gets no login screen here; the event is simply dropped. Without info the screen is
// opened with an empty std::any, so its factory can tell that case from a record whose fields are
// "".
void QVWebViewJSCallBack::handleSevenDaysPurchaseCallBack(const UserInfo& info) {
    if (!isLoggedIn()) return;
    if (!info) return pushScreen("QVSevenDaysPlanPurchaseInfoViewController");
    pushScreen(
        "QVSevenDaysPlanPurchaseInfoViewController",
        QVSevenDaysPurchaseScreenParams{text(info, "amount"), text(info, "experienceGoldId")});
}

void QVWebViewJSCallBack::handleOpenWechatCallBack(const UserInfo&) {
    auto& wechat = platform::services::Services::shared().wechat();
    if (wechat.isWXAppInstalled()) {
        wechat.openWXApp();
        return;
    }
    // Without the WeChat app the user gets a toast on the top screen. With no root controller or
    // no top screen there is nowhere to show it, so the event ends silently.
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto top = root ? root->topViewController() : nullptr;
    if (top)
        QVToastView::sharedToastViewWithText("请先去下载微信哦~")->showInView(top->view(), 1.5);
}

// Puts the card binding page in place of the web screen instead of on top of it: [main, web]
// becomes [main, bind], so going back skips the web page. It acts only when the web container is
// the top screen.
void QVWebViewJSCallBack::handleBindCardCallBack(const UserInfo&) {
    auto stack = rootStack();
    if (stack.empty() || !isA<QVWKWebViewController>(stack.back())) return;
    auto vc = QVAppRoutes::makeScreen("QVBindCardViewController", kBridgeBindBankcardTypeWeb);
    if (!vc) return;
    // Only the local copy changes here; the screen follows when setViewControllers receives the
    // edited stack.
    stack.back() = vc;
    QVAppRoutes::shared().rootNavigationCotroller()->setViewControllers(stack, true);
}
