/*
 * Turns the platform's application callbacks into calls on QVApplication, the shared
 * QVApplicationSteps and the platform services; the delegate itself keeps the window, the two
 * login blocks and the background state. Launch builds the window and has to store the routing
 * objects before the window shows, since the rest of the app finds its screens through them. A
 * quick action is only noted when it arrives and runs later, in the delayed task each activation
 * posts. A WeChat login goes in a circle: issueWeChatAuthState records a state, the answer returns
 * through handleOpenURL, and onResp matches it and calls the waiting block.
 */
#include "QVMain/AppDelegate.h"

#include <map>

#include "QVBaseLib/QVApplication/QVApplication.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBuildSettings.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
// The steps are callables that may be empty, so the code below tests each one before it calls it.
QVApplicationSteps& steps() { return QVApplicationSteps::shared(); }

// The device token as the push client takes it: lower-case hexadecimal.
std::string hexString(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // The high four bits go first, so the byte 0x3f becomes "3f" and a 32-byte token becomes
        // 64 characters.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}
}  // namespace

// The routes go in as soon as the delegate exists, ahead of the launch callback; the later calls
// from the two setters then find them in place.
AppDelegate::AppDelegate() { installRoutes(); }
AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::sharedAppDelegate() {
    // The cast gives nullptr for a delegate of another class, so callers have to test the result.
    return std::dynamic_pointer_cast<AppDelegate>(
        platform::ui::Application::sharedApplication().delegate());
}

void AppDelegate::setThirdPartyLoginBlock(ThirdPartyLoginBlock block) {
    thirdPartyLoginBlock_ = std::move(block);
}

void AppDelegate::setThirdPartySettingLoginBlock(ThirdPartyLoginBlock block) {
    thirdPartySettingLoginBlock_ = std::move(block);
}

// ---- Launch

bool AppDelegate::application_didFinishLaunchingWithOptions(platform::ui::Application& application,
                                                            const nlohmann::json& launchOptions) {
    // The main interface: the window, its root stack and the main frame as its first screen.
    window_ =
        platform::ui::View::make<platform::ui::Window>(platform::ui::Screen::mainScreen().bounds());
    auto main = platform::ui::ViewController::make<QVMainViewController>();
    window_->setRootViewController(
        platform::ui::ViewController::make<QVNavigationController>(main));

    // This runs before the root stack and main frame are stored, so code reached from here cannot
    // count on the routing accessors.
    QVApplication::handleAppStartEventWithApplication(application, launchOptions);

    // The window hands its root back as a plain view controller; the cast recovers the navigation
    // type the routing needs.
    qvNavigationCotroller_ =
        std::dynamic_pointer_cast<QVNavigationController>(window_->rootViewController());
    if (qvNavigationCotroller_) {
        qvNavigationCotroller_->setRootViewControllerClass<QVMainViewController>();
        setRootNavigationCotroller(qvNavigationCotroller_);
        if (!qvNavigationCotroller_->viewControllers().empty()) {
            qvMainViewController_ = std::dynamic_pointer_cast<QVMainViewController>(
                qvNavigationCotroller_->viewControllers().front());
        }
    }
    // When the first screen is not a QVMainViewController the member is still null, and null is
    // what gets stored.
    setMainViewController(qvMainViewController_);

    window_->makeKeyAndVisible();
    QVApplication::handleAppStartEventWithAfterWindowIsVisibleEvent();
    return true;
}

// ---- Lifecycle

void AppDelegate::applicationWillResignActive(platform::ui::Application& application) {
    (void)application;
}

void AppDelegate::applicationDidEnterBackground(platform::ui::Application& application) {
    QVApplication::handleAppEnterBackgroundEvent();
    // Nothing sets this back to false, so after the first trip to the background activationDelay()
    // answers 0.2 for the rest of the delegate's life.
    backgroundIndexBoolvalue_ = true;

    // The expiry handler holds the delegate weakly, so a pending background task does not keep it
    // alive.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform::ui::Application* app = &application;
    backgroundTaskIdentifier_ = application.beginBackgroundTaskWithExpirationHandler([weak, app] {
        auto self = weak.lock();
        if (!self) return;
        app->endBackgroundTask(self->backgroundTaskIdentifier_);
        // Marking the identifier invalid keeps applicationWillEnterForeground from ending the same
        // task a second time.
        self->backgroundTaskIdentifier_ = platform::ui::kBackgroundTaskInvalid;
    });

    // Ends text editing in every window, so no keyboard is left up while the app is away.
    for (const auto& window : application.windows()) platform::ui::endEditing(*window, true);
}

void AppDelegate::applicationWillEnterForeground(platform::ui::Application& application) {
    QVApplication::handleAppEnterForegroundEvent();
    // The identifier is already invalid on a return after the task expired, and then there is
    // nothing to end.
    if (backgroundTaskIdentifier_ != platform::ui::kBackgroundTaskInvalid) {
        application.endBackgroundTask(backgroundTaskIdentifier_);
        backgroundTaskIdentifier_ = platform::ui::kBackgroundTaskInvalid;
    }
}

double AppDelegate::activationDelay() const {
    if (backgroundIndexBoolvalue_) return 0.2;
    // The push manager knows the delay of a cold start per system version; without it the
    // delay of current systems applies.
    return steps().pushDelayTimeSecond ? steps().pushDelayTimeSecond() : 1.0;
}

void AppDelegate::applicationDidBecomeActive(platform::ui::Application& application) {
    (void)application;
    // The task captures nothing and looks the steps up when it runs, so it does not depend on the
    // delegate still existing.
    platform::RunLoop::main().postDelayed(activationDelay(), [] {
        if (steps().pushHandleRemoteNotificationEvent) steps().pushHandleRemoteNotificationEvent();
        const std::string pending =
            steps().shortcutItemTypeTitle ? steps().shortcutItemTypeTitle() : std::string();
        // An empty title means no quick action is waiting; a push message is handled first when
        // both are there.
        if (!pending.empty() && steps().handleActiveShortcutItemEvent)
            steps().handleActiveShortcutItemEvent();
    });
}

void AppDelegate::applicationWillTerminate(platform::ui::Application& application) {
    (void)application;
    QVApplication::handleAppWillTerminateEvent();
}

// ---- URLs and universal links

bool AppDelegate::handleOpenURL(const std::string& url) {
    auto& services = platform::services::Services::shared();
    // This test comes before the WeChat one, so a "wx" link that carries click_id goes to the
    // deep-link service.
    if (url.find("click_id") != std::string::npos) return services.deepLink().handleURL(url);
    if (url.rfind("wx", 0) == 0) {
        services.wechat().handleOpenURL(url, *this);
        return true;
    }
    return true;
}

bool AppDelegate::application_openURL_options(platform::ui::Application& application,
                                              const std::string& url,
                                              const nlohmann::json& options) {
    (void)application, (void)options;
    return handleOpenURL(url);
}

bool AppDelegate::application_openURL_sourceApplication_annotation(
    platform::ui::Application& application, const std::string& url,
    const std::string& sourceApplication, const nlohmann::json& annotation) {
    (void)application, (void)sourceApplication, (void)annotation;
    return handleOpenURL(url);
}

bool AppDelegate::application_continueUserActivity_restorationHandler(
    platform::ui::Application& application, const platform::ui::UserActivity& userActivity,
    std::function<void(const std::vector<std::shared_ptr<platform::ui::Responder>>&)>
        restorationHandler) {
    (void)application, (void)restorationHandler;
    if (userActivity.webpageURL.find(KQVDeepLinkDomain) != std::string::npos) {
        return platform::services::Services::shared().deepLink().continueUserActivity(
            userActivity.webpageURL);
    }
    return true;
}

// ---- Quick actions and push

void AppDelegate::application_performActionForShortcutItem_completionHandler(
    platform::ui::Application& application,
    const platform::ui::ApplicationShortcutItem& shortcutItem,
    std::function<void(bool succeeded)> completionHandler) {
    (void)application, (void)completionHandler;
    // The action runs at the next activation.
    if (steps().setShortcutItemTypeTitle) steps().setShortcutItemTypeTitle(shortcutItem.type);
}

void AppDelegate::application_didRegisterForRemoteNotificationsWithDeviceToken(
    platform::ui::Application& application, const std::vector<std::uint8_t>& deviceToken) {
    (void)application;
    platform::services::Services::shared().push().registerDeviceToken(hexString(deviceToken));
}

void AppDelegate::application_didReceiveRemoteNotification_fetchCompletionHandler(
    platform::ui::Application& application, const nlohmann::json& userInfo,
    std::function<void(platform::ui::BackgroundFetchResult)> completionHandler) {
    platform::services::Services::shared().push().handleRemoteNotification(userInfo);
    // The platform gets its answer before the state is looked at, so it does not wait for the
    // steps below.
    if (completionHandler) completionHandler(platform::ui::BackgroundFetchResult::NewData);
    switch (application.applicationState()) {
        case platform::ui::ApplicationState::Inactive:
            if (steps().pushHandleReceivedRemoteNotification)
                steps().pushHandleReceivedRemoteNotification(userInfo);
            break;
        case platform::ui::ApplicationState::Active:
            if (steps().handleRemoteNotificationEventInApplicationStateActive)
                steps().handleRemoteNotificationEventInApplicationStateActive(userInfo);
            break;
        // In the background the message goes no further than the push service.
        case platform::ui::ApplicationState::Background:
            break;
    }
}

// ---- WeChat

namespace {

// Receiver → the state of its outstanding request.
std::map<std::string, std::string>& pendingWeChatStates() {
    // The map has no lock, which is why states are issued and answered on the main thread only.
    static std::map<std::string, std::string> states;
    return states;
}

}  // namespace

std::string AppDelegate::issueWeChatAuthState(const std::string& receiver) {
    std::string nonce;
    for (unsigned char byte : platform::secureRandomBytes(16).value_or(std::string())) {
        static const char kHex[] = "0123456789abcdef";
        // Two digits per byte, so 16 random bytes add 32 characters after the dot.
        nonce += kHex[byte >> 4];
        nonce += kHex[byte & 0xF];
    }
    std::string state = receiver + "." + nonce;
    // One entry per receiver: a second request overwrites the first, whose late answer then no
    // longer matches.
    pendingWeChatStates()[receiver] = state;
    return state;
}

void AppDelegate::onResp(const platform::services::WeChatResponse& resp) {
    using Response = platform::services::WeChatResponse;
    if (resp.kind != Response::Kind::Auth) return;
    // Only the answer to the app's own outstanding request counts, and only once.
    const std::string receiver = resp.state.substr(0, resp.state.find('.'));
    // The receiver is the text before the first dot: "QVMySettingViewController.9f" gives
    // "QVMySettingViewController". Without a dot it is the whole state, which the last test below
    // turns away.
    auto& pending = pendingWeChatStates();
    auto it = pending.find(receiver);
    if (it == pending.end() || it->second != resp.state || resp.state == receiver) return;
    // Erased before the error check, so a cancelled answer uses up its state too and the next try
    // needs a new one.
    pending.erase(it);
    // A failed or cancelled answer carries no code the app may use.
    if (resp.errCode != platform::services::WeChatSuccess || resp.code.empty()) return;
    // A receiver other than these two reaches no block, although its state has been used up by
    // now.
    if (receiver == KQVWeChatFirstRegistState) {
        if (thirdPartyLoginBlock_) thirdPartyLoginBlock_(resp.code);
    } else if (receiver == KQVWeChatSettingState) {
        if (thirdPartySettingLoginBlock_) thirdPartySettingLoginBlock_(resp.code);
    }
}
