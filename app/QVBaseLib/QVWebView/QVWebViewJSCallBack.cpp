#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"

#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVCustomerService/QVChatScreenStyle.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "QVShare/QVShareMgr.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

using platform::ui::ViewController;

namespace {

using Stack = std::vector<std::shared_ptr<ViewController>>;

Stack rootStack() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    return root ? root->viewControllers() : Stack{};
}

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

void push(const std::shared_ptr<ViewController>& vc) {
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->pushViewController(vc, true);
}

// The tab first, then the pop: the main frame shows the chosen tab when the web screen
// closes.
void selectTabAndPopToRoot(long tab) {
    if (!mainFrameFirst()) return;
    QVAppRoutes::shared().updateBaseViewType(tab);
    QVAppRoutes::shared().rootNavigationCotroller()->popToRootViewControllerAnimated(true);
}

bool isLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

nlohmann::json objectOf(const QVWebViewJSCallBack::UserInfo& info) {
    return info && info->is_object() ? *info : nlohmann::json::object();
}

std::string text(const QVWebViewJSCallBack::UserInfo& info, const char* key) {
    return QVSafety::stringValueForKey(objectOf(info), key, "");
}

}  // namespace

QVWebViewJSCallBack& QVWebViewJSCallBack::sharedWebViewJSCallBack() {
    return *platform::sharedInstance<QVWebViewJSCallBack>("QVWebViewJSCallBack", [] {
        return std::shared_ptr<QVWebViewJSCallBack>(new QVWebViewJSCallBack());
    });
}

void QVWebViewJSCallBack::handleLoginEvent(QVLoginEnterType loginType) {
    QVUserLoginMgr::sharedUserLoginMgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(
        loginType);
}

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

void QVWebViewJSCallBack::handleSharedCallBack(const UserInfo& info) {
    if (!info) return;
    auto shareInfo = std::make_shared<QVShareInfo>();
    shareInfo->setData(*info);
    QVShareMgr::handleShareEvent(shareInfo);
}

void QVWebViewJSCallBack::handleLoginCallBack(const UserInfo&) {
    if (mainFrameAndOneWebContainer())
        QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(false);
    handleLoginEvent(QVLoginEnterTypeLoginOnly);
}

void QVWebViewJSCallBack::handleInvestmentCallBack(const UserInfo&) {
    if (!mainFrameFirst()) return;
    auto stack = rootStack();
    if (!isA<QVWKWebViewController>(stack[1]) && !isA<QVHomeTotalAssetsViewController>(stack[1]))
        return;
    QVAppRoutes::shared().rootNavigationCotroller()->setViewControllers(
        {stack.front(), ViewController::make<QVCurrentBabyViewController>()}, true);
}

void QVWebViewJSCallBack::handleHomeCallBack(const UserInfo&) { selectTabAndPopToRoot(1); }

void QVWebViewJSCallBack::handlePlanCallBack(const UserInfo&) { selectTabAndPopToRoot(2); }

void QVWebViewJSCallBack::handleEventsCallBack(const UserInfo&) { selectTabAndPopToRoot(3); }

void QVWebViewJSCallBack::handleAccountCallBack(const UserInfo&) { selectTabAndPopToRoot(4); }

void QVWebViewJSCallBack::handleFeedbackCallBack(const UserInfo&) {
    if (!mainFrameFirst()) return;
    auto top = QVAppRoutes::shared().rootNavigationCotroller()->topViewController();
    platform::services::ChatOpenRequest request;
    request.style = std::make_shared<QVChatScreenStyle>();
    request.presentation = platform::services::ChatPresentation::Push;
    request.fromScreen = top ? top->className() : std::string();
    platform::services::Services::shared().customerServiceChat().showChat(request, nullptr);
}

void QVWebViewJSCallBack::handleAddRateCallBack(const UserInfo&) {
    if (isLoggedIn()) {
        push(ViewController::make<QVAddRateInfoViewController>());
        return;
    }
    if (mainFrameAndOneWebContainer())
        QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(false);
    handleLoginEvent(QVLoginEnterTypeAddRate);
}

void QVWebViewJSCallBack::handleNewUserAddRateCallBack(const UserInfo&) {
    if (isLoggedIn()) {
        push(ViewController::make<QVAddRateInfoViewController>());
    } else {
        handleLoginEvent(QVLoginEnterTypeAddRate);
    }
}

void QVWebViewJSCallBack::handleLimitedAddrateCallBack(const UserInfo& info) {
    if (QVSafety::integerValueForKey(objectOf(info), "addrate", 0) != 11) return;
    if (!isLoggedIn()) {
        handleLoginEvent(QVLoginEnterTypeWebPage);
        return;
    }
    auto item = std::make_shared<QVAddRateExperienceGoldListItem>();
    item->setExperienceGoldBuyAmount(text(info, "investLimitAmount"));
    item->setExperienceGoldPeriod(text(info, "investLimitMonth"));
    auto vc = ViewController::make<QVAddRateInfoViewController>();
    vc->setExperienceGoldListItem(item);
    vc->setFromWhichViewController(2);
    push(vc);
}

void QVWebViewJSCallBack::handleCurrentAssetsCallBack(const UserInfo&) {
    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01008");
    push(ViewController::make<QVHomeTotalAssetsCurrentViewController>());
}

void QVWebViewJSCallBack::handleH5LoginCallBack(const UserInfo&) {
    handleLoginEvent(QVLoginEnterTypeWebPage);
}

void QVWebViewJSCallBack::handleMyExperienceGoldCallBack(const UserInfo&) {
    auto stack = rootStack();
    if (stack.size() <= 2) return;
    auto web = std::dynamic_pointer_cast<QVWKWebViewController>(stack[stack.size() - 2]);
    if (!web) return;
    web->handleUrlAppendParameters();
    QVAppRoutes::shared().rootNavigationCotroller()->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::handleActiveExperienceGoldCallBack(const UserInfo& info) {
    if (QVSafety::integerValueForKey(objectOf(info), "addrate", 0) != 15) return;
    auto item = std::make_shared<QVAddRateExperienceGoldListItem>();
    item->setExperienceGoldId(text(info, "experienceGoldId"));
    item->setExperienceGoldBuyAmount(text(info, "experienceGoldBuyMoney"));
    item->setExperienceGoldPeriod(text(info, "experienceGoldBuyMonth"));
    item->setExperienceGoldMoney(text(info, "experienceGoldMoney"));
    auto vc = ViewController::make<QVAddRateInfoViewController>();
    vc->setExperienceGoldListItem(item);
    vc->setFromWhichViewController(1);
    push(vc);
}

void QVWebViewJSCallBack::handleCreatDreamPlanCallBack(const UserInfo&) {
    push(ViewController::make<QVDreamPlanSettingViewController>());
}

void QVWebViewJSCallBack::handleCreatMortgageOrRentPlanCallBack(const UserInfo& info) {
    auto vc = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    vc->setPlanSettingType(1);
    vc->setPlanId(text(info, "planId"));
    push(vc);
}

void QVWebViewJSCallBack::handleJumpToRentOrMortgagePlanList(const UserInfo&) {
    push(ViewController::make<QVRentOrMortgagePlanListViewController>());
}

void QVWebViewJSCallBack::handleLoginActionCallBack(const UserInfo& info) {
    if (!info) return;
    const auto goType = QVSafety::integerValueForKey(*info, "goType", 0);
    const bool loggedIn = isLoggedIn();
    switch (goType) {
        case 1:
            return handleNewUserAddRateCallBack(info);
        case 2:
            return loggedIn ? handleCreatDreamPlanCallBack(info)
                            : handleLoginEvent(QVLoginEnterTypeDreamPlan);
        case 3:
            return loggedIn ? handleWagePlanCallBack(info)
                            : handleLoginEvent(QVLoginEnterTypeSalaryPlan);
        case 4:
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
    auto vc = ViewController::make<QVSalaryPlanSettingViewController>();
    vc->setPlanId(text(info, "planId"));
    vc->setSalaryPlanSettingType(1);
    push(vc);
}

void QVWebViewJSCallBack::handleJumpToSalaryPlanDetail(const UserInfo& info) {
    auto vc = ViewController::make<QVSalaryPlanAlreadySettingViewController>();
    vc->setSalaryPlanId(text(info, "planId"));
    vc->setDetailPlanId(text(info, "planDetailId"));
    push(vc);
}

void QVWebViewJSCallBack::handleTradeRecordCallBack(const UserInfo&) {
    // The records are the user's own: a visitor logs in first, and the login's jump opens them.
    if (!QVUserAccount::sharedUserAccount().isLoginned())
        return handleLoginEvent(QVLoginEnterTypeTradeRecords);
    push(ViewController::make<QVTradeRecordsViewController>());
}

void QVWebViewJSCallBack::handleAddRateDetailListCallBack(const UserInfo& info) {
    auto vc = ViewController::make<QVAddRateAssetsViewController>();
    vc->setAddRateAssets(text(info, "assets"));
    push(vc);
}

void QVWebViewJSCallBack::handleDreamPlanDetailListCallBack(const UserInfo& info) {
    auto vc = ViewController::make<QVDreamPlanAssetsViewController>();
    vc->setPlanAmount(text(info, "assets"));
    vc->setSelectedIndex(0);
    push(vc);
}

void QVWebViewJSCallBack::popViewController(const UserInfo&) {
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::popToRootViewController(const UserInfo&) {
    // One screen: the web screen closes with its whole page history.
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popViewControllerAnimated(true);
}

void QVWebViewJSCallBack::handelCreateDreamPlanFromDetail(const UserInfo& info) {
    auto vc = ViewController::make<QVDreamPlanDetailViewController>();
    vc->setDreamPlanId(text(info, "dreamPlanId"));
    vc->setDreamPlanAssetsDetailListType(1);
    push(vc);
}

void QVWebViewJSCallBack::handleJumpToDreamPlanList(const UserInfo&) {
    push(ViewController::make<QVDreamPlanListViewController>());
}

void QVWebViewJSCallBack::handleCreditCardBind(const UserInfo&) {
    push(ViewController::make<QVCreditCardBindViewController>());
}

void QVWebViewJSCallBack::handleCreditCardList(const UserInfo&) {
    push(ViewController::make<QVCreditCardListViewController>());
}

void QVWebViewJSCallBack::handleSevenDaysPlanListCallBack(const UserInfo&) {
    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01009");
    push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
}

void QVWebViewJSCallBack::handleSevenDaysDetailCallBack(const UserInfo&) {
    push(ViewController::make<QVSevenDaysPlanDetailViewController>());
}

void QVWebViewJSCallBack::handleSevenDaysPurchaseCallBack(const UserInfo& info) {
    if (!isLoggedIn()) return;
    auto vc = ViewController::make<QVSevenDaysPlanPurchaseInfoViewController>();
    if (info) {
        vc->setAmount(text(info, "amount"));
        vc->setExperienceGoldId(text(info, "experienceGoldId"));
    }
    push(vc);
}

void QVWebViewJSCallBack::handleOpenWechatCallBack(const UserInfo&) {
    auto& wechat = platform::services::Services::shared().wechat();
    if (wechat.isWXAppInstalled()) {
        wechat.openWXApp();
        return;
    }
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto top = root ? root->topViewController() : nullptr;
    if (top)
        QVToastView::sharedToastViewWithText("请先去下载微信哦~")->showInView(top->view(), 1.5);
}

void QVWebViewJSCallBack::handleBindCardCallBack(const UserInfo&) {
    auto stack = rootStack();
    if (stack.empty() || !isA<QVWKWebViewController>(stack.back())) return;
    auto vc = ViewController::make<QVBindCardViewController>();
    vc->setBindBankcardType(1008);
    stack.back() = vc;
    QVAppRoutes::shared().rootNavigationCotroller()->setViewControllers(stack, true);
}
