/*
 * Connects the push service to the app's message routing. installApplicationSteps hands these
 * calls to the application steps, and setupWithAppKey registers the shared manager as the
 * notification delegate. A tapped message is either routed or, while the app is not active, kept
 * in userInfo_ until handleRemoteNotificationEvent collects it. The routing itself is done by
 * QVRemoteNotificationMgr.
 */
#include "QVBaseLib/QVPush/QVPushConfigMgr.h"

#include <cstdlib>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVPush/QVRemoteNotificationMgr.h"
#include "QVBaseLib/QVPush/QVRemoteNotificationViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"

namespace {

platform::services::PushService& pushClient() {
    return platform::services::Services::shared().push();
}

constexpr int kNotificationTypes = platform::services::PushNotificationBadge |
                                   platform::services::PushNotificationSound |
                                   platform::services::PushNotificationAlert;

platform::ui::ApplicationState applicationState() {
    return platform::ui::Application::sharedApplication().applicationState();
}

bool isEmptyMessage(const nlohmann::json& userInfo) {
    // Null, arrays and strings count as empty too, so only an object with at least one key is
    // routed or kept.
    return !userInfo.is_object() || userInfo.empty();
}

}  // namespace

std::shared_ptr<QVPushConfigMgr> QVPushConfigMgr::sharedInstance() {
    return platform::sharedInstance<QVPushConfigMgr>("QVPushConfigMgr");
}

void QVPushConfigMgr::installApplicationSteps() {
    // The steps look up the shared manager when they run, so installing them does not create it.
    auto& steps = QVApplicationSteps::shared();
    steps.pushSetupWithAppKey = [](const std::string& appKey, const std::string& channel,
                                   bool apsForProduction, const nlohmann::json& launchOptions) {
        setupWithAppKey(appKey, channel, apsForProduction, launchOptions);
    };
    steps.pushHandleRemoteNotificationEvent = [] {
        sharedInstance()->handleRemoteNotificationEvent();
    };
    steps.pushDelayTimeSecond = [] { return sharedInstance()->delayTimeSecond(); };
    steps.pushHandleReceivedRemoteNotification = [](const nlohmann::json& userInfo) {
        sharedInstance()->handleReceivedRemoteNotification(userInfo);
    };
    steps.handleRemoteNotificationEventInApplicationStateActive =
        [](const nlohmann::json& userInfo) {
            QVRemoteNotificationMgr::sharedInstance()
                ->handleRemoteNotificationEventInApplicationStateActive(userInfo);
        };
    steps.makeRemoteNotificationViewController = [](const platform::ui::URLRequest& request) {
        auto screen = QVRemoteNotificationViewController::fromInterfaceFile();
        screen->setRequest(request);
        return std::static_pointer_cast<platform::ui::ViewController>(screen);
    };
}

void QVPushConfigMgr::setupWithAppKey(const std::string& appKey, const std::string& channel,
                                      bool apsForProduction, const nlohmann::json& launchOptions) {
    // The delegate is registered before the client starts, so it is in place for notifications the
    // start may bring.
    pushClient().registerForRemoteNotificationConfig(kNotificationTypes, sharedInstance());
    pushClient().setupWithOption(launchOptions, appKey, channel, apsForProduction, std::nullopt);
}

void QVPushConfigMgr::setAlias(const std::string& alias) {
    pushClient().setAlias(alias, nullptr, 0);
}

void QVPushConfigMgr::setTags(const std::set<std::string>& tags) {
    pushClient().setTags(tags, nullptr, 0);
}

void QVPushConfigMgr::resetBadge() { pushClient().resetBadge(); }

std::string QVPushConfigMgr::clientId() const { return pushClient().registrationID(); }

double QVPushConfigMgr::delayTimeSecond() const {
    // atoi stops at the first dot: "9.3.5" gives 9 and a delay of 3, "10.2" gives 10 and a delay
    // of 1. Text without a leading number gives 0 and so 2.
    const int major = std::atoi(platform::Device::currentDevice().systemVersion().c_str());
    if (major < 9) return 2;
    if (major == 9) return 3;
    return 1;
}

void QVPushConfigMgr::handleReceivedRemoteNotification(const nlohmann::json& userInfo) {
    if (isEmptyMessage(userInfo)) return;
    if (applicationState() != platform::ui::ApplicationState::Active) {
        userInfo_ = userInfo;  // a later tap replaces an earlier one
        return;
    }
    // The message is captured by value because the caller's reference may be gone when the task
    // runs.
    platform::RunLoop::main().postDelayed(0.2, [userInfo] {
        QVRemoteNotificationMgr::sharedInstance()->handleRemoteNotificationEvent(userInfo);
    });
}

void QVPushConfigMgr::handleRemoteNotificationEvent() {
    if (isEmptyMessage(userInfo_)) return;
    // The kept message is taken out before routing, so a second call finds nothing and a message
    // stored during routing is not wiped. The reset puts back an empty object, since a moved-from
    // json value is null.
    nlohmann::json message = std::move(userInfo_);
    userInfo_ = nlohmann::json::object();
    QVRemoteNotificationMgr::sharedInstance()->handleRemoteNotificationEvent(message);
}

void QVPushConfigMgr::willPresentNotification(
    const platform::services::PushNotification& notification,
    std::function<void(int options)> completionHandler) {
    if (notification.isRemote) pushClient().handleRemoteNotification(notification.userInfo);
    // Answers with the same badge, sound and alert bits that were registered, for local and remote
    // notifications alike.
    if (completionHandler) completionHandler(kNotificationTypes);
}

void QVPushConfigMgr::didReceiveNotificationResponse(
    const platform::services::PushNotification& notification,
    std::function<void()> completionHandler) {
    // Only remote notifications are reported to the push client, but the switch below routes local
    // ones as well.
    if (notification.isRemote) pushClient().handleRemoteNotification(notification.userInfo);
    switch (applicationState()) {
        case platform::ui::ApplicationState::Inactive:
            // The app is still inactive at this point, so this call normally stores the message
            // for the later activation step rather than routing it.
            handleReceivedRemoteNotification(notification.userInfo);
            break;
        case platform::ui::ApplicationState::Active:
            QVRemoteNotificationMgr::sharedInstance()
                ->handleRemoteNotificationEventInApplicationStateActive(notification.userInfo);
            break;
        // A response that arrives in the background is neither routed nor kept.
        case platform::ui::ApplicationState::Background:
            break;
    }
    // Reached from each branch, so the system hears that the response was handled even when
    // nothing was routed.
    if (completionHandler) completionHandler();
}
