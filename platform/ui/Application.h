#pragma once
// The application: one per process. It holds the delegate, the windows and the key
// window, the application state, the first responder's keyboard, and the phone-wide
// things the app asks of the system (icon badge, opening URLs, quick-action items, status
// bar, idle timer, background tasks, remote-notification registration, system sounds).
//
// Guarantees:
//  - Main thread only.
//  - The simulator and tests drive the lifecycle through the entry points below; each
//    reaches the delegate in the phone's order and posts the matching UIApplication…
//    notification after the delegate's call:
//      launch:          didFinishLaunching (state inactive), [openURL / shortcut /
//                       remote notification named by the launch options], didBecomeActive
//      enterBackground: willResignActive (inactive), didEnterBackground (background)
//      enterForeground: willEnterForeground (inactive), didBecomeActive (active)
//    URL opens, user activities, quick actions and tapped remote notifications that
//    arrive while in the background first bring the app to the foreground (willEnter-
//    Foreground), are delivered while inactive, and end with didBecomeActive.
//  - A call that does not fit the state (enterForeground while active) does nothing.
//  - Asynchronous answers (remote-notification registration, openURL's completion) are
//    posted to the main run loop, never called inside the request.
//  - Keyboard notifications: see Keyboard.h. A view that becomes first responder shows the
//    keyboard at once; a screen (for shake events) does not. When the first responder
//    resigns, the keyboard hides on the next run-loop turn unless another view has
//    become first responder by then.
//
// Delegate callbacks that begin with the application itself join all their labels with
// underscores (application_didFinishLaunchingWithOptions), so that overriding one never
// hides another.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class Application;
class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class BackgroundFetchResult { NewData, NoData, Failed };

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

// Launch-option keys (the launch options are a JSON object).
inline constexpr const char* ApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* ApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char* ApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* ApplicationLaunchOptionsShortcutItemKey =
    "UIApplicationLaunchOptionsShortcutItemKey";
inline constexpr const char* ApplicationLaunchOptionsUserActivityDictionaryKey =
    "UIApplicationLaunchOptionsUserActivityDictionaryKey";
// Keys of application_openURL_options' options.
inline constexpr const char* ApplicationOpenURLOptionsSourceApplicationKey =
    "UIApplicationOpenURLOptionsSourceApplicationKey";
inline constexpr const char* ApplicationOpenURLOptionsAnnotationKey =
    "UIApplicationOpenURLOptionsAnnotationKey";
// The address of the app's page in the system settings.
inline constexpr const char* ApplicationOpenSettingsURLString = "app-settings:";

inline constexpr const char* ApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// A home-screen quick action.
struct ApplicationShortcutItem {
    std::string type;
    std::string localizedTitle;
    std::optional<std::string> localizedSubtitle;
    std::string iconTemplateImageName;  // empty: no icon
    nlohmann::json userInfo;            // null when none
    bool operator==(const ApplicationShortcutItem&) const = default;

    // {"type", "localizedTitle", "localizedSubtitle"?, "iconTemplateImageName"?, "userInfo"?}
    nlohmann::json toJson() const;
    static std::optional<ApplicationShortcutItem> fromJson(const nlohmann::json& j);
};

// A universal link (or another handed-over activity).
struct UserActivity {
    std::string activityType = "NSUserActivityTypeBrowsingWeb";
    std::string webpageURL;
    nlohmann::json userInfo;
};

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    virtual bool application_didFinishLaunchingWithOptions(Application& app,
                                                           const nlohmann::json& launchOptions) {
        (void)app, (void)launchOptions;
        return true;
    }
    virtual void applicationWillResignActive(Application& app) { (void)app; }
    virtual void applicationDidEnterBackground(Application& app) { (void)app; }
    virtual void applicationWillEnterForeground(Application& app) { (void)app; }
    virtual void applicationDidBecomeActive(Application& app) { (void)app; }
    virtual void applicationWillTerminate(Application& app) { (void)app; }
    virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }

    // The newer form; by default it answers through the older one.
    virtual bool application_openURL_options(Application& app, const std::string& url,
                                             const nlohmann::json& options);
    virtual bool application_openURL_sourceApplication_annotation(
        Application& app, const std::string& url, const std::string& sourceApplication,
        const nlohmann::json& annotation) {
        (void)app, (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
    virtual bool application_continueUserActivity_restorationHandler(
        Application& app, const UserActivity& activity,
        std::function<void(const std::vector<std::shared_ptr<Responder>>&)> restorationHandler) {
        (void)app, (void)activity, (void)restorationHandler;
        return false;
    }
    virtual void application_performActionForShortcutItem_completionHandler(
        Application& app, const ApplicationShortcutItem& item,
        std::function<void(bool succeeded)> completionHandler) {
        (void)app, (void)item;
        completionHandler(false);
    }
    virtual void application_didRegisterForRemoteNotificationsWithDeviceToken(
        Application& app, const std::vector<std::uint8_t>& deviceToken) {
        (void)app, (void)deviceToken;
    }
    virtual void application_didFailToRegisterForRemoteNotificationsWithError(Application& app,
                                                                              const Error& error) {
        (void)app, (void)error;
    }
    virtual void application_didReceiveRemoteNotification(Application& app,
                                                          const nlohmann::json& userInfo) {
        (void)app, (void)userInfo;
    }
    // The newer form; by default it answers through the older one and reports no data.
    virtual void application_didReceiveRemoteNotification_fetchCompletionHandler(
        Application& app, const nlohmann::json& userInfo,
        std::function<void(BackgroundFetchResult)> completionHandler);
};

class Application : public Responder {
  public:
    static Application& sharedApplication();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    ApplicationState applicationState() const { return state_; }
    // didFinishLaunching has run.
    bool isLaunched() const { return launched_; }
    // launch() was called and its work waits for the launch's fonts (see launch()).
    bool isLaunching() const { return launchPending_; }

    // ---- Lifecycle entry points (simulator and tests)
    // Returns the delegate's answer to didFinishLaunching. While the launch's fonts are
    // still loading (prepareTextMeasuring), the launch runs in a main-loop task once they
    // are in and this returns true at once; runUntilLaunched() waits for it.
    bool launch(const nlohmann::json& launchOptions = nlohmann::json::object());
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // Another app (or the system) opens a URL with this app. Returns the delegate's answer.
    bool receiveOpenURL(const std::string& url, const std::string& sourceApplication = {});
    bool receiveUserActivity(const UserActivity& activity);
    // The user picked a quick action; returns what the delegate reported.
    bool performShortcut(const ApplicationShortcutItem& item);
    // A remote notification arrives; `tapped` when the user tapped it (the app comes to
    // the foreground first when in the background). Returns the delegate's fetch result,
    // absent until it calls the completion.
    std::optional<BackgroundFetchResult> receiveRemoteNotification(const nlohmann::json& userInfo,
                                                                   bool tapped = false);
    void receiveMemoryWarning();
    // A shake: motionBegan then motionEnded, to the first responder, or to the screen the
    // user sees when nothing is first responder.
    void shake();

    // ---- Windows
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;
    // Called by Window.
    void setKeyWindow(const std::shared_ptr<Window>& w);
    void addWindow(const std::shared_ptr<Window>& w);
    void removeWindow(const Window* w);

    // ---- Icon badge, URLs, quick actions
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n < 0 ? 0 : n; }

    bool canOpenURL(const std::string& url) const;
    // Opens the URL in another app when one can; records it. Returns whether it opened.
    bool openURL(const std::string& url);
    void openURL(const std::string& url, const nlohmann::json& options,
                 std::function<void(bool success)> completion);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void clearOpenedURLs() { openedURLs_.clear(); }
    // The schemes other apps (or the system) answer, lower-case: by default http, https,
    // tel, telprompt, sms, mailto, itms, itms-apps, itms-appss, app-settings.
    const std::set<std::string>& openableSchemes() const { return schemes_; }
    void setOpenableSchemes(std::set<std::string> schemes);
    void addOpenableScheme(const std::string& scheme);
    void removeOpenableScheme(const std::string& scheme);

    const std::vector<ApplicationShortcutItem>& shortcutItems() const { return shortcutItems_; }
    void setShortcutItems(std::vector<ApplicationShortcutItem> items) {
        shortcutItems_ = std::move(items);
    }

    // ---- Status bar, idle timer
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false) {
        (void)animated;
        statusBarStyle_ = s;
    }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool h, bool animated = false) {
        (void)animated;
        statusBarHidden_ = h;
    }
    // Zero height while hidden.
    Rect statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkIndicator_ = v; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool v) { idleTimerDisabled_ = v; }

    // ---- Background tasks
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(
        std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier id);
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }
    // The system's time runs out: every running task's expiration handler runs.
    void expireBackgroundTasks();

    // ---- Remote notifications
    // The answer (token or error) is posted to the main run loop.
    void registerForRemoteNotifications();
    void unregisterForRemoteNotifications() { registeredForRemote_ = false; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    void setRemoteNotificationDeviceToken(std::vector<std::uint8_t> token) {
        deviceToken_ = std::move(token);
    }
    // When set, registration fails with it.
    void setRemoteNotificationRegistrationError(std::optional<Error> e) {
        registrationError_ = std::move(e);
    }

    // ---- First responder and keyboard
    // Makes nothing first responder, even when the responder refuses to resign.
    void forceResignFirstResponder();
    bool isKeyboardVisible() const { return keyboardVisible_; }
    // Screen coordinates; off the bottom of the screen while hidden.
    Rect keyboardFrame() const;
    // The part of the window the keyboard lies over now (window coordinates): empty while
    // the keyboard is down or when the window is not the key window, which alone has it.
    Rect coveringKeyboardFrame(const Window& window) const;

    // ---- System sounds (vibration)
    void recordSystemSound(std::uint32_t soundId) { systemSounds_.push_back(soundId); }
    const std::vector<std::uint32_t>& playedSystemSounds() const { return systemSounds_; }

    // Forgets everything (tests); with keepDeviceState the badge, the quick-action items
    // and the openable schemes stay, as across a relaunch of the app on the same phone.
    void reset(bool keepDeviceState = false);

  private:
    Application();
    bool finishLaunching(const nlohmann::json& launchOptions);
    void post(const char* name);
    void deliverWhileComingForward(const std::function<void()>& deliver);
    void firstResponderChanged(Responder* from, Responder* to);
    void postKeyboard(const char* willName, const char* didName, const Rect& begin,
                      const Rect& end);
    double keyboardHeightFor(Responder* r) const;

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool launchPending_ = false;
    unsigned launchGeneration_ = 0;  // a reset drops a pending launch
    bool terminated_ = false;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    long badge_ = 0;
    std::vector<std::string> openedURLs_;
    std::set<std::string> schemes_;
    std::vector<ApplicationShortcutItem> shortcutItems_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    bool networkIndicator_ = false;
    bool idleTimerDisabled_ = false;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    bool registeredForRemote_ = false;
    std::vector<std::uint8_t> deviceToken_;
    std::optional<Error> registrationError_;
    bool keyboardVisible_ = false;
    double keyboardHeight_ = 0;
    RunLoop::TaskId keyboardDidTask_ = 0;
    RunLoop::TaskId pendingHide_ = 0;
    std::vector<std::uint32_t> systemSounds_;
};

// ---- The application's entry (the phone's UIApplicationMain)
//
// The app's main() hands control to ApplicationMain with a factory for its delegate. On
// the phone ApplicationMain then runs the main loop until quit(); the simulator and tests
// keep the loop for themselves: they set a host that does not run it, call the app's main
// (which returns once the app has launched) and drive the loop and the lifecycle.

struct ApplicationHost {
    // True: ApplicationMain runs RunLoop::main() until quit(). False: it returns right after
    // the launch and the caller drives the loop.
    bool runsLoop = true;
    // The launch options of the next ApplicationMain (a URL, a quick action, a tapped
    // notification that started the app).
    nlohmann::json launchOptions = nlohmann::json::object();
};

// Main thread only; read by the next ApplicationMain.
void setApplicationHost(ApplicationHost host);
const ApplicationHost& applicationHost();

using ApplicationDelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

// Makes the delegate, installs it on the shared application and launches the app with the
// host's launch options (didFinishLaunching, then didBecomeActive); then runs the main loop
// when the host asks for it. Returns 0, or 1 when the factory gives no delegate or the app
// is already launched.
int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& delegateFactory);

// For hosts that drive the loop (the simulator, tests): runs the main loop until a launch
// waiting for its fonts has run; the wait between tasks is the host's, in no task. Returns
// whether the app is launched; false after guardSeconds of real time.
bool runUntilLaunched(double guardSeconds = 60);

// The phone's system-sound call; the vibration is recorded by the application.
using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;
void AudioServicesPlaySystemSound(SystemSoundID soundId);

}  // namespace platform::ui
