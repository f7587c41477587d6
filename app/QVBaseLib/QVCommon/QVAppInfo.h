#pragma once
// Which build this is: the edition and, from it, the client settings of the outside
// services and of the service's own analytics collector (all build settings); the
// channel, version and package name; and the App Store page, the app's settings page and
// the customer-service hotline.
//
// Main thread (the open calls use the application); the getters are pure and may run
// on any thread.

#include <optional>
#include <string>

// QVAppEditionType
enum QVAppEditionType : long {
    QVAppEditionTypeTest = 1,
    QVAppEditionTypeDefault = 2,
    QVAppEditionTypeSecond = 3,
};

class QVAppInfo {
  public:
    static QVAppEditionType quillMoorAppType();

    static std::string pushAppKey();
    static std::string jPushAppKey() { return pushAppKey(); }
    static bool apsForProduction();
    static std::string analyticsAppID();
    static std::string analyticsCpaAppID();
    static std::string apmAppKey();
    static std::string oneAPMAppKey() { return apmAppKey(); }
    static std::string buriedPointAppKey();
    static std::string buriedPointSDKURL();
    static std::string shareAppKey();
    static std::string shareAppSecret();
    static std::string socialShareAppKey() { return shareAppKey(); }
    static std::string socialShareAppSecret() { return shareAppSecret(); }
    static std::string weCahtAppId();
    static std::string weCahtAppSecret();
    static std::string tencentAppId();
    static std::string tencentAppKey();
    static std::string sinaAppKey();
    static std::string sinaAppSecret();
    static std::string appleID();

    // Write the edition's share-kit key / secret into the main bundle's information
    // dictionary, where the kit reads them when it starts.
    static void setShareAppKey();
    static void setShareAppSecret();
    static void setSocialShareAppKey() { setShareAppKey(); }
    static void setSocialShareAppSecret() { setShareAppSecret(); }

    static std::string appChannel();     // "AppStore"
    static std::string appVersion();     // CFBundleShortVersionString
    static std::string packageName();    // CFBundleIdentifier
    static std::string openNoticeKey();  // "openNoticeKey"
    // YES when the user allows no notification type and the version stored under
    // "openNoticeKey" is not the current one.
    static bool isShowOpenNotice();

    static void goToAppStore();
    static void goToAppSystemSetting();
    static void callUpCustomService();

    // The App Store page of the edition ("…/cn/app/id<appleID>").
    static std::string appStoreURL();

    // Tests: answer as the given edition (nullopt: the build's edition).
    static void setEditionForTesting(std::optional<long> edition);
    // The simulator: the analytics collector's address instead of the edition's (nullopt:
    // the edition's again). Read at every configuration of the collector client.
    static void setBuriedPointSDKURLOverride(std::optional<std::string> url);
};
