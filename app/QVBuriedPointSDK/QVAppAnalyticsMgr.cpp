/*
 * Passes start-up, registration and login straight to the shared analytics kit and keeps no state.
 * Ad tracking and the session take separate app ids but the same channel, so an edition has to
 * supply both ids.
 */
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "platform/services/Services.h"

void QVAppAnalyticsMgr::appAnalyticsSettings() {
    auto& kit = platform::services::Services::shared().appAnalytics();
    kit.adTrackingInit(QVAppInfo::analyticsCpaAppID(), QVAppInfo::appChannel());
    kit.sessionStarted(QVAppInfo::analyticsAppID(), QVAppInfo::appChannel());
}

void QVAppAnalyticsMgr::appAnalyticsRegister(const std::string& accountId) {
    platform::services::Services::shared().appAnalytics().adTrackingOnRegister(accountId);
}

void QVAppAnalyticsMgr::appAnalyticsLogin(const std::string& accountId) {
    platform::services::Services::shared().appAnalytics().adTrackingOnLogin(accountId);
}
