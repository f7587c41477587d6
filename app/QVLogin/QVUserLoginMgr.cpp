#include "QVLogin/QVUserLoginMgr.h"

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVWKWebViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"
#include "QVMain/QVMainViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "platform/foundation/RunLoop.h"

using platform::ui::ViewController;

namespace {

constexpr const char kHeadImageUrlKey[] = "KQVUserHeadImageUrl";

template <class T>
bool isA(const std::shared_ptr<ViewController>& vc) {
    return vc && dynamic_cast<T*>(vc.get()) != nullptr;
}

template <class T>
std::shared_ptr<ViewController> make() {
    return ViewController::make<T>();
}

}  // namespace

QVUserLoginMgr& QVUserLoginMgr::sharedInstance() {
    static QVUserLoginMgr* instance = new QVUserLoginMgr();
    return *instance;
}

QVUserLoginMgr::QVUserLoginMgr() {
    abnormalObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification,
        [this](const platform::Notification& note) { handleNetworkAbnormalNotification(note); });
}

void QVUserLoginMgr::resetForTesting() {
    sharedInstance().loginEnterType_ = QVLoginEnterType(0);
}

void QVUserLoginMgr::handleNetworkAbnormalNotification(const platform::Notification& notification) {
    const auto code = QVSafety::integerValueForKey(notification.userInfo, "errorCode", 0);
    if (code != -101 && code != -20401) return;
    handleKickOfflineEvent(QVSafety::stringValueForKey(notification.userInfo, "message"));
}

void QVUserLoginMgr::handleKickOfflineEvent(const std::string& message) {
    if (QVAlertViewMgr::isShowAlertView()) return;
    handleUserExitLoginEvent();
    platform::RunLoop::main().postDelayed(KQVKickOfflineAlertDelay, [message] {
        std::shared_ptr<platform::ui::ViewController> top;
        if (auto root = AppDelegate::rootNavigationCotroller()) top = root->topViewController();
        QVAlertViewMgr::showAlertView(top, "登录提示", message, "确定", nullptr);
    });
}

void QVUserLoginMgr::handleUserExitLoginEvent() {
    QVUserAccount& account = QVUserAccount::sharedUserAccount();
    account.clearUserAccount();
    account.setIsSevenDayYieldAnimated(false);
    QVAppSharedDataMgr::sharedAppSharedDataMgr().clearData();
}

// ---- Login

void QVUserLoginMgr::handlePresentUserLoginViewControllerWithLoginTypeEvent(
    QVLoginEnterType loginType) {
    loginEnterType_ = loginType;
    auto root = AppDelegate::rootNavigationCotroller();
    if (!root) return;
    auto login = ViewController::make<QVFirstRegistViewController>();
    login->setDefinesPresentationContext(true);
    login->setModalPresentationStyle(platform::ui::ModalPresentationStyle::CurrentContext);
    auto flow = ViewController::make<QVNavigationController>(login);
    root->presentViewController(flow, true);
}

void QVUserLoginMgr::handleSaveUserInfoEvent(const QVLoginInfo& loginInfo) {
    QVUserAccount::sharedUserAccount().saveUserAccount(loginInfo.userId, loginInfo.token,
                                                       loginInfo.phoneNumber);
    QVBaseLibCommon::saveStateValue(loginInfo.headImageUrl, kHeadImageUrlKey);
}

void QVUserLoginMgr::handleLoginSuccessEvent(const QVLoginInfo& loginInfo) {
    handleSaveUserInfoEvent(loginInfo);
    if (auto main = AppDelegate::mainViewController()) main->updateHomeViewWhenLoginSuccess();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVLoginSuccessNotification);
    handleLoginJumpEvent(loginInfo);
    QVMyExperienceGoldRedTipMgr::sharedInstance()->handleUpdateMyExperienceGoldIdEvent();
}

void QVUserLoginMgr::handleLoginJumpEvent(const QVLoginInfo& loginInfo) {
    switch (static_cast<long>(loginEnterType_)) {
        case QVLoginEnterTypeAddRate:
            return handleAccountLoginJumpActionEvent(make<QVAddRateInfoViewController>);
        case QVLoginEnterTypeDreamPlan:
            return handleCheckDreamPlanJumpEvent(loginInfo.dreamPlanJumpType);
        case QVLoginEnterTypeSalaryPlan:
            return handleCheckSalaryPlanJumpEvent(loginInfo);
        case QVLoginEnterTypeRentOrMortgagePlan:
            return handleChecMortgageOrRentPlanJumpEvent(loginInfo);
        case QVLoginEnterTypeWebPage:
            // Every open web container reopens its latest page with the user's parameters.
            platform::NotificationCenter::defaultCenter().postNotificationName(
                KQVH5LoginSuccessNotification);
            return;
        case QVLoginEnterTypeCreditCard:
            return handleCheckCreditCardJumpEvent(loginInfo);
        default:
            return;
    }
}

// ---- After-login jumps

void QVUserLoginMgr::handleAccountLoginJumpActionEvent(const ScreenFactory& makeScreen,
                                                       const SetPropertyBlock& setProperty) {
    auto screen = makeScreen ? makeScreen() : nullptr;
    if (!screen) return;
    if (setProperty) setProperty(screen);
    auto root = AppDelegate::rootNavigationCotroller();
    if (!root) return;
    auto stack = root->viewControllers();
    const bool webAsked =
        (stack.size() == 2 || stack.size() == 3) && isA<QVMainViewController>(stack[0]) &&
        isA<QVWKWebViewController>(stack[1]) &&
        (stack.size() == 2 || isA<QVWKWebViewController>(stack[2]));
    // The web page that asked for the login closes and the target opens in its place.
    if (webAsked) root->setViewControllers({stack.front(), screen}, true);
}

void QVUserLoginMgr::handleCheckDreamPlanJumpEvent(std::uint64_t jumpType) {
    if (jumpType == 2) handleAccountLoginJumpActionEvent(make<QVDreamPlanSettingViewController>);
    if (jumpType == 3) handleAccountLoginJumpActionEvent(make<QVDreamPlanListViewController>);
}

void QVUserLoginMgr::handleCheckSalaryPlanJumpEvent(const QVLoginInfo& loginInfo) {
    if (loginInfo.salaryPlanJumpType == 2) {
        handleAccountLoginJumpActionEvent(
            make<QVSalaryPlanSettingViewController>, [&](const std::shared_ptr<ViewController>& vc) {
                auto s = std::static_pointer_cast<QVSalaryPlanSettingViewController>(vc);
                s->setPlanId(loginInfo.salaryPlanId);
                s->setSalaryPlanSettingType(1);
            });
    } else if (loginInfo.salaryPlanJumpType == 5) {
        handleAccountLoginJumpActionEvent(
            make<QVSalaryPlanAlreadySettingViewController>,
            [&](const std::shared_ptr<ViewController>& vc) {
                auto s = std::static_pointer_cast<QVSalaryPlanAlreadySettingViewController>(vc);
                s->setSalaryPlanId(loginInfo.salaryPlanId);
                s->setDetailPlanId(loginInfo.salaryPlanDetailId);
            });
    }
}

void QVUserLoginMgr::handleChecMortgageOrRentPlanJumpEvent(const QVLoginInfo& loginInfo) {
    if (loginInfo.rentOrMortgagePlanJumpType == 2) {
        handleAccountLoginJumpActionEvent(
            make<QVRentOrMortgagePlanSettingViewController>,
            [&](const std::shared_ptr<ViewController>& vc) {
                auto s = std::static_pointer_cast<QVRentOrMortgagePlanSettingViewController>(vc);
                s->setPlanId(loginInfo.rentOrMortgagePlanId);
                s->setPlanSettingType(1);
            });
    } else if (loginInfo.rentOrMortgagePlanJumpType == 3) {
        handleAccountLoginJumpActionEvent(make<QVRentOrMortgagePlanListViewController>);
    }
}

void QVUserLoginMgr::handleCheckCreditCardJumpEvent(const QVLoginInfo& loginInfo) {
    if (loginInfo.creditCardJumpType == 1)
        handleAccountLoginJumpActionEvent(make<QVCreditCardBindViewController>);
    if (loginInfo.creditCardJumpType == 2)
        handleAccountLoginJumpActionEvent(make<QVCreditCardListViewController>);
}
