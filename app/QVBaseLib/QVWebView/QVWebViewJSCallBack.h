#pragma once
// The native side of the web bridge: turns the numbered events of the bridge commands
// (1 to 36, given by the web container's navigation policy) into native actions on the root
// navigation stack: switching tabs, opening feature screens, presenting the login screen
// with a purpose, sharing, opening WeChat or the App Store. It keeps no state and reports
// nothing back to the page.
//
// Main thread only. One instance for the process. It sits below the features: the screens
// it opens are made by the factories the shell registered under their class names
// (QVAppRoutes::makeScreen, given the records of QVScreenParams.h), and logins and shares
// go through the routes the shell installed (the session manager's login presenter, the
// share manager). A screen nobody registered opens nothing.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVCommon/QVLoginEnterType.h"

using QVWebBridgeEvent = unsigned long;

class QVWebViewJSCallBack {
  public:
    using UserInfo = std::optional<nlohmann::json>;

    static QVWebViewJSCallBack& sharedWebViewJSCallBack();

    // Events 1 to 36 run their handler; any other number does nothing.
    void webViewJSCallBack(QVWebBridgeEvent event, const UserInfo& userInfo);
    // Presents the login screen with the purpose.
    void handleLoginEvent(QVLoginEnterType loginType);

  private:
    QVWebViewJSCallBack() = default;

    void handleSharedCallBack(const UserInfo& info);
    void handleLoginCallBack(const UserInfo& info);
    void handleInvestmentCallBack(const UserInfo& info);
    void handleHomeCallBack(const UserInfo& info);
    void handlePlanCallBack(const UserInfo& info);
    void handleEventsCallBack(const UserInfo& info);
    void handleAccountCallBack(const UserInfo& info);
    void handleFeedbackCallBack(const UserInfo& info);
    void handleAddRateCallBack(const UserInfo& info);
    void handleNewUserAddRateCallBack(const UserInfo& info);
    void handleLimitedAddrateCallBack(const UserInfo& info);
    void handleCurrentAssetsCallBack(const UserInfo& info);
    void handleH5LoginCallBack(const UserInfo& info);
    void handleMyExperienceGoldCallBack(const UserInfo& info);
    void handleActiveExperienceGoldCallBack(const UserInfo& info);
    void handleCreatDreamPlanCallBack(const UserInfo& info);
    void handleCreatMortgageOrRentPlanCallBack(const UserInfo& info);
    void handleJumpToRentOrMortgagePlanList(const UserInfo& info);
    void handleLoginActionCallBack(const UserInfo& info);
    void handleUpdateAppEvent(const UserInfo& info);
    void handleWagePlanCallBack(const UserInfo& info);
    void handleJumpToSalaryPlanDetail(const UserInfo& info);
    void handleTradeRecordCallBack(const UserInfo& info);
    void handleAddRateDetailListCallBack(const UserInfo& info);
    void handleDreamPlanDetailListCallBack(const UserInfo& info);
    void popViewController(const UserInfo& info);
    void popToRootViewController(const UserInfo& info);
    void handelCreateDreamPlanFromDetail(const UserInfo& info);
    void handleJumpToDreamPlanList(const UserInfo& info);
    void handleCreditCardBind(const UserInfo& info);
    void handleCreditCardList(const UserInfo& info);
    void handleSevenDaysPlanListCallBack(const UserInfo& info);
    void handleSevenDaysDetailCallBack(const UserInfo& info);
    void handleSevenDaysPurchaseCallBack(const UserInfo& info);
    void handleOpenWechatCallBack(const UserInfo& info);
    void handleBindCardCallBack(const UserInfo& info);
};
