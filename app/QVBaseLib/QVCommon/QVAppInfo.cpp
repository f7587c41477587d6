/*
 * Turns an edition number into a settings record and answers most getters with one field of it.
 * The number comes from a test override or else from the build, and it is looked up again at each
 * call, so a changed override shows at once. The remaining methods read the main bundle, write the
 * share-kit values into it, or ask the application to open a URL.
 */
#include "QVBaseLib/QVCommon/QVAppInfo.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "QVBuildSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ShareKit.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char kAppStoreHost[] = "https://itunes.apple.com";
constexpr const char kAppStorePath[] = "/cn/app/id";
constexpr const char kTelScheme[] = "tel://";

// 0 means no override, so edition 0 itself cannot be forced.
std::atomic<long> gEditionOverride{0};

// Written before the app starts and read on the deferred start-up queue.
std::mutex gCollectorMutex;
std::optional<std::string> gCollectorOverride;

// Editions 1 and 3 have their own records; 2 and every other number share the record of edition 2.
const QVEditionSettings& settingsOf(long edition) {
    switch (edition) {
        case QVAppEditionTypeTest:
            return KQVEdition1Settings;
        case QVAppEditionTypeSecond:
            return KQVEdition3Settings;
        default:
            return KQVEdition2Settings;
    }
}

// The build's edition; an edition outside 1-3 takes the default edition's values except
// where the test build's are named for it (analytics id, collector, push sandbox).
long edition() { return QVAppInfo::quillMoorAppType(); }
bool isKnownEdition() { return edition() >= 1 && edition() <= 3; }
const QVEditionSettings& current() { return settingsOf(edition()); }
// Differs from current() only for an unknown edition. With edition 7, pushAppKey comes from the
// edition 2 record, while analyticsAppID comes from the edition 1 record.
const QVEditionSettings& currentOrTest() {
    return isKnownEdition() ? current() : KQVEdition1Settings;
}

}  // namespace

QVAppEditionType QVAppInfo::quillMoorAppType() {
    long override = gEditionOverride.load();
    // The enum has long as its fixed underlying type, so a number without an enumerator, such as
    // 7, survives the cast and can be recognised as unknown later.
    return static_cast<QVAppEditionType>(override != 0 ? override : KQVBuildEdition);
}

void QVAppInfo::setEditionForTesting(std::optional<long> edition) {
    gEditionOverride.store(edition.value_or(0));
}

std::string QVAppInfo::pushAppKey() { return current().pushAppKey; }
// The edition check comes first, so an unknown edition answers false even if the edition 2 record
// it falls back to says true.
bool QVAppInfo::apsForProduction() { return isKnownEdition() && current().apsForProduction; }
std::string QVAppInfo::analyticsAppID() { return currentOrTest().analyticsAppID; }
std::string QVAppInfo::analyticsCpaAppID() { return current().analyticsCpaAppID; }
std::string QVAppInfo::apmAppKey() { return current().apmAppKey; }
std::string QVAppInfo::buriedPointAppKey() { return currentOrTest().buriedPointAppKey; }
std::string QVAppInfo::buriedPointSDKURL() {
    {
        std::lock_guard lock(gCollectorMutex);
        // Any set override wins, even one holding an empty text. The string is copied while the
        // lock is held, so a later change cannot affect the returned value.
        if (gCollectorOverride) return *gCollectorOverride;
    }
    return currentOrTest().buriedPointSDKURL;
}

void QVAppInfo::setBuriedPointSDKURLOverride(std::optional<std::string> url) {
    std::lock_guard lock(gCollectorMutex);
    gCollectorOverride = std::move(url);
}
std::string QVAppInfo::shareAppKey() { return current().shareAppKey; }
std::string QVAppInfo::shareAppSecret() { return current().shareAppSecret; }
std::string QVAppInfo::weCahtAppId() { return current().weCahtAppId; }
std::string QVAppInfo::weCahtAppSecret() { return current().weCahtAppSecret; }
std::string QVAppInfo::tencentAppId() { return current().tencentAppId; }
std::string QVAppInfo::tencentAppKey() { return current().tencentAppKey; }
std::string QVAppInfo::sinaAppKey() { return current().sinaAppKey; }
std::string QVAppInfo::sinaAppSecret() { return current().sinaAppSecret; }
std::string QVAppInfo::appleID() { return current().appleID; }

void QVAppInfo::setShareAppKey() {
    platform::Bundle::mainBundle().setInfoValue(platform::services::kShareKitAppKeyInfoKey,
                                                shareAppKey());
}

void QVAppInfo::setShareAppSecret() {
    platform::Bundle::mainBundle().setInfoValue(platform::services::kShareKitAppSecretInfoKey,
                                                shareAppSecret());
}

std::string QVAppInfo::appChannel() { return "AppStore"; }

std::string QVAppInfo::appVersion() {
    // The built Info.plist carries the build's version; a bare bundle reads as the build's.
    return platform::Bundle::mainBundle()
        .stringForInfoDictionaryKey(platform::kBundleShortVersionStringKey)
        .value_or(KQVShortVersion);
}

// Falls back to the build setting when the bundle has no identifier, just as appVersion does for
// the version.
std::string QVAppInfo::packageName() {
    return platform::Bundle::mainBundle()
        .stringForInfoDictionaryKey(platform::kBundleIdentifierKey)
        .value_or(KQVBundleIdentifier);
}

std::string QVAppInfo::openNoticeKey() { return "openNoticeKey"; }

bool QVAppInfo::isShowOpenNotice() {
    if (platform::Device::currentDevice().allowedNotificationTypes() !=
        platform::UserNotificationTypeNone) {
        return false;
    }
    auto stored = platform::UserDefaults::standardUserDefaults().stringForKey(openNoticeKey());
    // With version "1.1" running, a stored "1.0" or no stored value gives true, and a stored "1.1"
    // gives false. Nothing is stored here, so the answer stays true until the current version is
    // saved under openNoticeKey().
    return !stored || *stored != appVersion();
}

std::string QVAppInfo::appStoreURL() {
    // The path constant already ends in "id", so the number follows without a separator: 123 gives
    // "/cn/app/id123".
    return std::string(kAppStoreHost) + kAppStorePath + appleID();
}

void QVAppInfo::goToAppStore() {
    platform::ui::Application::sharedApplication().openURL(appStoreURL());
}

void QVAppInfo::goToAppSystemSetting() {
    auto& app = platform::ui::Application::sharedApplication();
    std::string url = platform::ui::ApplicationOpenSettingsURLString;
    // Unlike the other open calls here, this one asks first and does nothing when the settings
    // page cannot be opened.
    if (!app.canOpenURL(url)) return;
    app.openURL(url, nlohmann::json::object(), nullptr);
}

void QVAppInfo::callUpCustomService() {
    // The hotline is appended unescaped, so the build setting has to be valid inside a URL as it
    // stands.
    platform::ui::Application::sharedApplication().openURL(std::string(kTelScheme) +
                                                           KQVCustomerServiceHotline);
}
