#pragma once
// The application delegate: the entry for the platform's application callbacks (launch,
// background, foreground, active, terminate, URL opens, universal links, quick actions,
// push registration and delivery) and for WeChat's answers. It keeps the two objects every
// other part routes through: the root navigation stack and the main tab frame.
//
// Guarantees:
//  - Main thread only.
//  - rootNavigationCotroller() and mainViewController() answer nullptr until the launch
//    callback has stored them (before the window becomes visible); afterwards they stay set
//    for the life of the process.
//  - Launch order: QVApplication's synchronous start, store the root stack (whose root
//    class keeps the back swipe off), store the main frame, make the window key and
//    visible, QVApplication's after-visible start. It always answers YES.
//  - A WeChat answer reaches a receiver only when it is an authorisation answer without an
//    error code whose state is the latest one issued for that receiver
//    (issueWeChatAuthState) and that receiver is set; anything else is ignored. A state is
//    used up by the first authorisation answer that carries it, so a replayed or made-up
//    answer (any app can open the app's WeChat return address) logs nobody in.
//  - At most one background task is held: begun on every entry to the background, ended
//    by its expiry or by the next return to the foreground.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVNavigationController.h"
#include "platform/services/WeChat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

class QVMainViewController;

// The receivers of WeChat authorisation answers; each request's state is the receiver's
// name followed by "." and a one-time random part (issueWeChatAuthState).
inline constexpr const char KQVWeChatFirstRegistState[] = "QVFirstRegistViewController";
inline constexpr const char KQVWeChatSettingState[] = "QVMySettingViewController";

class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::services::WeChatApiDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    using ThirdPartyLoginBlock = std::function<void(const std::string& code)>;

    AppDelegate();
    ~AppDelegate() override;

    // ---- Routing (class operations)
    // The root navigation controller, or nullptr before start-up has stored it.
    static std::shared_ptr<QVNavigationController> rootNavigationCotroller();
    // The main tab frame, or nullptr before start-up has stored it.
    static std::shared_ptr<QVMainViewController> mainViewController();
    // The running delegate (nullptr when the application's delegate is another one).
    static std::shared_ptr<AppDelegate> sharedAppDelegate();
    // Tests of parts that only need a root stack set one without launching the app.
    static void setRootNavigationCotroller(std::shared_ptr<QVNavigationController> controller);
    static void setMainViewController(std::shared_ptr<QVMainViewController> controller);
    // Installs the shell's answers to the calls of the lower layers (QVAppRoutes) and the
    // screens they open by name. Launch and the setters above call it; it is idempotent.
    static void installRoutes();
    // A new state for a WeChat authorisation request to the receiver; it replaces the
    // receiver's earlier one. Main thread.
    static std::string issueWeChatAuthState(const std::string& receiver);

    // ---- Fields
    std::shared_ptr<platform::ui::Window> window() const { return window_; }
    const ThirdPartyLoginBlock& thirdPartyLoginBlock() const { return thirdPartyLoginBlock_; }
    void setThirdPartyLoginBlock(ThirdPartyLoginBlock block);
    const ThirdPartyLoginBlock& thirdPartySettingLoginBlock() const {
        return thirdPartySettingLoginBlock_;
    }
    void setThirdPartySettingLoginBlock(ThirdPartyLoginBlock block);
    platform::ui::BackgroundTaskIdentifier backgroundTaskIdentifier() const {
        return backgroundTaskIdentifier_;
    }
    std::shared_ptr<QVNavigationController> qvNavigationCotroller() const {
        return qvNavigationCotroller_;
    }
    std::shared_ptr<QVMainViewController> qvMainViewController() const {
        return qvMainViewController_;
    }
    bool backgroundIndexBoolvalue() const { return backgroundIndexBoolvalue_; }

    // ---- Platform callbacks
    bool application_didFinishLaunchingWithOptions(platform::ui::Application& application,
                                                   const nlohmann::json& launchOptions) override;
    void applicationWillResignActive(platform::ui::Application& application) override;
    void applicationDidEnterBackground(platform::ui::Application& application) override;
    void applicationWillEnterForeground(platform::ui::Application& application) override;
    void applicationDidBecomeActive(platform::ui::Application& application) override;
    void applicationWillTerminate(platform::ui::Application& application) override;
    bool application_openURL_options(platform::ui::Application& application, const std::string& url,
                                     const nlohmann::json& options) override;
    bool application_openURL_sourceApplication_annotation(
        platform::ui::Application& application, const std::string& url,
        const std::string& sourceApplication, const nlohmann::json& annotation) override;
    bool application_continueUserActivity_restorationHandler(
        platform::ui::Application& application, const platform::ui::UserActivity& userActivity,
        std::function<void(const std::vector<std::shared_ptr<platform::ui::Responder>>&)>
            restorationHandler) override;
    void application_performActionForShortcutItem_completionHandler(
        platform::ui::Application& application,
        const platform::ui::ApplicationShortcutItem& shortcutItem,
        std::function<void(bool succeeded)> completionHandler) override;
    void application_didRegisterForRemoteNotificationsWithDeviceToken(
        platform::ui::Application& application,
        const std::vector<std::uint8_t>& deviceToken) override;
    void application_didReceiveRemoteNotification_fetchCompletionHandler(
        platform::ui::Application& application, const nlohmann::json& userInfo,
        std::function<void(platform::ui::BackgroundFetchResult)> completionHandler) override;

    // ---- WeChat
    void onResp(const platform::services::WeChatResponse& resp) override;

    // The delay before a pending push message and quick action are handled on activation.
    double activationDelay() const;

  private:
    bool handleOpenURL(const std::string& url);

    std::shared_ptr<platform::ui::Window> window_;
    ThirdPartyLoginBlock thirdPartyLoginBlock_;
    ThirdPartyLoginBlock thirdPartySettingLoginBlock_;
    platform::ui::BackgroundTaskIdentifier backgroundTaskIdentifier_ =
        platform::ui::kBackgroundTaskInvalid;
    std::shared_ptr<QVNavigationController> qvNavigationCotroller_;
    std::shared_ptr<QVMainViewController> qvMainViewController_;
    bool backgroundIndexBoolvalue_ = false;
};
