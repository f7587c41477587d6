#pragma once
// Starts the app-analytics kit (its ad-tracking part first) with the running edition's app
// ids and channel, and reports registrations and logins to the ad-tracking part.
// QVTalkingDataMgr and QVAdTrackingMgr are the names some callers use for the same calls.
//
// Class operations; main thread.

#include <string>

class QVAppAnalyticsMgr {
  public:
    static void appAnalyticsSettings();
    static void appAnalyticsRegister(const std::string& accountId);
    static void appAnalyticsLogin(const std::string& accountId);
};

class QVTalkingDataMgr {
  public:
    static void talkingDataSettings() { QVAppAnalyticsMgr::appAnalyticsSettings(); }
};

class QVAdTrackingMgr {
  public:
    static void reportRegister(const std::string& userId) {
        QVAppAnalyticsMgr::appAnalyticsRegister(userId);
    }
    static void reportLogin(const std::string& userId) {
        QVAppAnalyticsMgr::appAnalyticsLogin(userId);
    }
};
