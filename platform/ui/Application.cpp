/*
 * Drives the life cycle of the one application object and turns outside events, such as links,
 * shortcuts, notifications, memory warnings, shakes and focus changes, into delegate calls and
 * posted notifications. A launch finishes at once or waits for the text system; after that the
 * state moves between Inactive, Active and Background, with the delegate told before the matching
 * notification goes out. Events that can bring the app forward share one helper, which delivers
 * them between entering the foreground and becoming active. The keyboard follows first responder
 * changes, through run loop tasks whose ids are kept so that a newer change can cancel them. The
 * free functions at the end start the application from the stored host settings, and reset takes
 * it back to its state before a launch.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasureWarmup.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// The constructor and reset copy this set into schemes_, so adding or removing a scheme at run
// time leaves the defaults as they are.
const std::set<std::string>& defaultSchemes() {
    static const std::set<std::string> s = {"http",       "https",       "tel",  "telprompt",
                                            "sms",        "mailto",      "itms", "itms-apps",
                                            "itms-appss", "app-settings"};
    return s;
}

// The scheme of a URL text, lower-case; empty when the text has none.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        s += static_cast<char>(std::tolower(c));
    }
    return s;
}

// The screen the user sees, down through containers.
std::shared_ptr<ViewController> visibleScreen(std::shared_ptr<ViewController> vc) {
    while (vc) {
        // A presented controller is tried before the container cases, because it covers the
        // container that presents it. A navigation controller with an empty stack or a tab
        // controller with no selection ends the walk and is itself the answer.
        if (auto p = vc->presentedViewController()) {
            vc = p;
        } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc);
                   nav && nav->topViewController()) {
            vc = nav->topViewController();
        } else if (auto tab = std::dynamic_pointer_cast<TabBarController>(vc);
                   tab && tab->selectedViewController()) {
            vc = tab->selectedViewController();
        } else {
            break;
        }
    }
    return vc;
}

// Walks depth first: the controller itself, its children, then what it presents. The null check
// lets callers pass a missing root or presented controller without testing it.
void memoryWarningToTree(const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    vc->didReceiveMemoryWarning();
    // The loop runs over a copy because a controller may drop children while it frees memory; the
    // copy keeps the iteration valid and those children alive until they are visited.
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(vc->childViewControllers()))
        memoryWarningToTree(c);
    memoryWarningToTree(vc->presentedViewController());
}

}  // namespace

// ---- ApplicationShortcutItem

nlohmann::json ApplicationShortcutItem::toJson() const {
    nlohmann::json j = {{"type", type}, {"localizedTitle", localizedTitle}};
    // Unset optional parts are left out rather than written as null or empty text, and fromJson
    // accepts their absence.
    if (localizedSubtitle) j["localizedSubtitle"] = *localizedSubtitle;
    if (!iconTemplateImageName.empty()) j["iconTemplateImageName"] = iconTemplateImageName;
    if (!userInfo.is_null()) j["userInfo"] = userInfo;
    return j;
}

std::optional<ApplicationShortcutItem> ApplicationShortcutItem::fromJson(const nlohmann::json& j) {
    // Only a text "type" is required. Another field of the wrong kind is passed over and keeps its
    // default: a numeric type gives nullopt, but a numeric localizedTitle still gives an item.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) return std::nullopt;
    ApplicationShortcutItem item;
    item.type = j["type"].get<std::string>();
    if (j.contains("localizedTitle") && j["localizedTitle"].is_string())
        item.localizedTitle = j["localizedTitle"];
    if (j.contains("localizedSubtitle") && j["localizedSubtitle"].is_string())
        item.localizedSubtitle = j["localizedSubtitle"].get<std::string>();
    if (j.contains("iconTemplateImageName") && j["iconTemplateImageName"].is_string())
        item.iconTemplateImageName = j["iconTemplateImageName"];
    if (j.contains("userInfo")) item.userInfo = j["userInfo"];
    return item;
}

// ---- ApplicationDelegate defaults

bool ApplicationDelegate::application_openURL_options(Application& app, const std::string& url,
                                                      const nlohmann::json& options) {
    // Unpacks the options for the form that takes source and annotation, so a delegate that
    // overrides only that form still gets its links. Missing or wrongly typed options give an
    // empty source and a null annotation.
    std::string source;
    nlohmann::json annotation;
    if (options.is_object()) {
        auto s = options.find(ApplicationOpenURLOptionsSourceApplicationKey);
        if (s != options.end() && s->is_string()) source = s->get<std::string>();
        auto a = options.find(ApplicationOpenURLOptionsAnnotationKey);
        if (a != options.end()) annotation = *a;
    }
    return application_openURL_sourceApplication_annotation(app, url, source, annotation);
}

void ApplicationDelegate::application_didReceiveRemoteNotification_fetchCompletionHandler(
    Application& app, const nlohmann::json& userInfo,
    std::function<void(BackgroundFetchResult)> completionHandler) {
    // A delegate that overrides only the plain form still produces a fetch result, since NoData is
    // reported as soon as that form returns. The handler is called without a test, so it must not
    // be empty.
    application_didReceiveRemoteNotification(app, userInfo);
    completionHandler(BackgroundFetchResult::NoData);
}

// ---- Application

Application& Application::sharedApplication() {
    static Application* app = new Application();  // lives for the process
    return *app;
}

Application::Application() : schemes_(defaultSchemes()) {
    // The handler keeps a plain this pointer. That holds because the shared object is never
    // deleted.
    Responder::setFirstResponderChangeHandler(
        [this](Responder* from, Responder* to) { firstResponderChanged(from, to); });
}

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}

bool Application::launch(const nlohmann::json& launchOptions) {
    // A launch that is done or still waiting is not started again. True here says only that one
    // exists, not what the delegate answered.
    if (launched_ || launchPending_) return true;
    terminated_ = false;
    state_ = ApplicationState::Inactive;
    // While the text system loads the launch's fonts on its own thread, the launch runs in
    // the task it posts once they are in: the main loop stays free meanwhile and the phone
    // shows its launch screen until the first frame, as it does while an app launches.
    if (!textMeasuringReady()) {
        launchPending_ = true;
        // reset raises the generation, which tells an old waiting task from a new one. If a launch
        // captures 3, a reset makes it 4 and a second launch sets launchPending_ again, the first
        // task sees 3 against 4 and returns instead of launching with outdated options.
        const auto generation = launchGeneration_;
        postWhenTextMeasuringReady(
            [this, generation, launchOptions] {
                if (generation != launchGeneration_ || !launchPending_) return;
                launchPending_ = false;
                finishLaunching(launchOptions);
            },
            "launch (fonts ready)");
        // True means the launch is scheduled. The delegate's answer comes later inside the task
        // and is not passed back to this caller.
        return true;
    }
    return finishLaunching(launchOptions);
}

bool Application::finishLaunching(const nlohmann::json& launchOptions) {
    // Set before the delegate runs, so a nested launch call returns at once and the state methods
    // that test launched_ already work inside the callback.
    launched_ = true;
    // The local copy keeps the delegate alive through all the calls below, even if one of them
    // resets the application.
    auto d = delegate_;
    bool ok = d ? d->application_didFinishLaunchingWithOptions(*this, launchOptions) : true;
    post(ApplicationDidFinishLaunchingNotification);
    // When the delegate answers false, the link and the shortcut from the launch options are not
    // handed over. The remote notification further down does not depend on that answer, and
    // neither does becoming active.
    if (d && ok && launchOptions.is_object()) {
        if (auto u = launchOptions.find(ApplicationLaunchOptionsURLKey);
            u != launchOptions.end() && u->is_string()) {
            nlohmann::json options = nlohmann::json::object();
            if (auto s = launchOptions.find(ApplicationLaunchOptionsSourceApplicationKey);
                s != launchOptions.end())
                options[ApplicationOpenURLOptionsSourceApplicationKey] = *s;
            d->application_openURL_options(*this, u->get<std::string>(), options);
        }
        if (auto s = launchOptions.find(ApplicationLaunchOptionsShortcutItemKey);
            s != launchOptions.end()) {
            if (auto item = ApplicationShortcutItem::fromJson(*s))
                d->application_performActionForShortcutItem_completionHandler(*this, *item,
                                                                              [](bool) {});
        }
    }
    // A launch by a tapped notification hands the notification over again, while inactive.
    if (d && launchOptions.is_object()) {
        if (auto n = launchOptions.find(ApplicationLaunchOptionsRemoteNotificationKey);
            n != launchOptions.end())
            d->application_didReceiveRemoteNotification_fetchCompletionHandler(
                *this, *n, [](BackgroundFetchResult) {});
    }
    // Comes after the launch options are delivered, so the delegate handles them while the
    // application is still Inactive.
    becomeActive();
    // The fonts the first screen lays out (the launch, its first frame and the tasks the
    // launch posted: the selected tab's build) are the ones the next start loads before
    // its launch runs.
    RunLoop::main().post([] { noteLaunchEnded(); }, "launch fonts noted");
    return ok;
}

void Application::resignActive() {
    // Does nothing unless Active, so enterBackground and terminate can call it without looking at
    // the state. The state changes before the calls go out, so a delegate or observer that reads
    // it sees Inactive.
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::becomeActive() {
    if (!launched_ || state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
    if (!launched_ || state_ == ApplicationState::Background) return;
    // An active application passes through Inactive first, so the delegate hears of resigning
    // before it hears of the background. From Inactive this call has no effect.
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
    // The system may end a background app without a word: what the app wrote goes to disk.
    FileUtil::flushPendingWrites();
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // Returning takes two steps, Background to Inactive to Active, each with its own delegate call
    // and notification.
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    // launched_ stays true after termination, so terminated_ is what stops a second round of
    // calls. Both are cleared by reset.
    if (!launched_ || terminated_) return;
    resignActive();
    terminated_ = true;
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
    // Comes after the delegate and the observers have run, so what they write in their last
    // moments is flushed too.
    FileUtil::flushPendingWrites();
    state_ = ApplicationState::Background;
}

void Application::deliverWhileComingForward(const std::function<void()>& deliver) {
    // From the background the order is: will enter foreground, the event, did become active. In
    // any other state the event is delivered with no state change. deliver has run by the time
    // this returns, which is why callers can let it write to their local variables.
    if (state_ == ApplicationState::Background) {
        state_ = ApplicationState::Inactive;
        if (auto d = delegate_) d->applicationWillEnterForeground(*this);
        post(ApplicationWillEnterForegroundNotification);
        deliver();
        becomeActive();
    } else {
        deliver();
    }
}

bool Application::receiveOpenURL(const std::string& url, const std::string& sourceApplication) {
    // Stays false when there is no delegate, so the sender reads a missing delegate as a refused
    // link.
    bool answer = false;
    deliverWhileComingForward([&] {
        if (auto d = delegate_) {
            nlohmann::json options = nlohmann::json::object();
            if (!sourceApplication.empty())
                options[ApplicationOpenURLOptionsSourceApplicationKey] = sourceApplication;
            answer = d->application_openURL_options(*this, url, options);
        }
    });
    return answer;
}

bool Application::receiveUserActivity(const UserActivity& activity) {
    bool answer = false;
    deliverWhileComingForward([&] {
        if (auto d = delegate_)
            answer = d->application_continueUserActivity_restorationHandler(
                *this, activity, [](const std::vector<std::shared_ptr<Responder>>&) {});
    });
    return answer;
}

bool Application::performShortcut(const ApplicationShortcutItem& item) {
    bool reported = false;
    deliverWhileComingForward([&] {
        if (auto d = delegate_)
            d->application_performActionForShortcutItem_completionHandler(
                *this, item, [&reported](bool ok) { reported = ok; });
    });
    return reported;
}

std::optional<BackgroundFetchResult> Application::receiveRemoteNotification(
    const nlohmann::json& userInfo, bool tapped) {
    // The result is shared with the handler because a delegate may keep the handler and call it
    // after this method has returned. Such a late answer still has a valid place to go but no
    // longer reaches the caller, who gets nullopt, as with no delegate.
    auto result = std::make_shared<std::optional<BackgroundFetchResult>>();
    auto deliver = [&] {
        if (auto d = delegate_)
            d->application_didReceiveRemoteNotification_fetchCompletionHandler(
                *this, userInfo, [result](BackgroundFetchResult r) {
                    // Only the first answer counts; a second call of the handler changes nothing.
                    if (!*result) *result = r;
                });
    };
    // Only a tap brings the application forward. Otherwise the notification is delivered in the
    // current state, so a background application stays in the background.
    if (tapped) {
        deliverWhileComingForward(deliver);
    } else {
        deliver();
    }
    return *result;
}

void Application::receiveMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    // windows() returns owning pointers, so a window released by a controller during the walk
    // lives until the loop is done.
    for (auto& w : windows()) memoryWarningToTree(w->rootViewController());
    post(ApplicationDidReceiveMemoryWarningNotification);
}

void Application::shake() {
    std::shared_ptr<Responder> keep;  // the target stays alive for both calls
    Responder* target = Responder::currentFirstResponder();
    // With no first responder the shake goes to the visible screen of the key window. If there is
    // no key window or it has no root controller, the shake is dropped.
    if (!target) {
        if (auto w = keyWindow()) {
            if (auto vc = visibleScreen(w->rootViewController())) {
                keep = vc;
                target = vc.get();
            }
        }
    }
    if (!target) return;
    target->motionBegan(MotionType::Shake);
    target->motionEnded(MotionType::Shake);
}

// ---- Windows

std::vector<std::shared_ptr<Window>> Application::windows() const {
    // The list holds weak pointers, so it does not keep windows alive. Expired entries are skipped
    // here and removed later by addWindow or removeWindow.
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
    // The old window gives up key status before the new one takes it, so the two are not key at
    // once. Passing null leaves no key window.
    if (auto old = keyWindow_.lock(); old && old != w) old->setKey(false);
    keyWindow_ = w;
    if (w) {
        w->setKey(true);
        addWindow(w);
    }
}

void Application::addWindow(const std::shared_ptr<Window>& w) {
    // Expired entries go first, then a window already listed is left in place, so making a window
    // key again neither duplicates nor reorders it.
    windows_.erase(
        std::remove_if(windows_.begin(), windows_.end(), [](auto& x) { return x.expired(); }),
        windows_.end());
    for (auto& x : windows_)
        if (x.lock() == w) return;
    windows_.push_back(w);
}

void Application::removeWindow(const Window* w) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [w](auto& x) { return x.expired() || x.lock().get() == w; }),
                   windows_.end());
    // No other window becomes key in its place; keyWindow_ stays empty until setKeyWindow is
    // called. For a window that has already expired, lock gives null and setKey is not called on
    // it.
    if (auto k = keyWindow_.lock(); k.get() == w) {
        k->setKey(false);
        keyWindow_.reset();
    }
}

// ---- URLs

bool Application::canOpenURL(const std::string& url) const {
    auto s = schemeOf(url);
    // Only the scheme decides. "tel:" with nothing after it passes, and a text without a scheme
    // fails whatever the set holds.
    return !s.empty() && schemes_.count(s) > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Opening means recording the text in openedURLs_; nothing here hands it to another program.
    openedURLs_.push_back(url);
    return true;
}

void Application::openURL(const std::string& url, const nlohmann::json& options,
                          std::function<void(bool)> completion) {
    (void)options;
    bool ok = openURL(url);
    // The completion is posted, so it runs after this call has returned, for a refused URL as well
    // as an opened one.
    if (completion)
        RunLoop::main().post([completion = std::move(completion), ok] { completion(ok); });
}

void Application::setOpenableSchemes(std::set<std::string> schemes) {
    schemes_.clear();
    // Goes through addOpenableScheme so each entry is lower-cased like the result of schemeOf.
    // {"MyApp", "MYAPP", ""} ends as the single entry "myapp".
    for (auto& s : schemes) addOpenableScheme(s);
}

void Application::addOpenableScheme(const std::string& scheme) {
    std::string s = scheme;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!s.empty()) schemes_.insert(s);
}

void Application::removeOpenableScheme(const std::string& scheme) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    schemes_.erase(s);
}

Rect Application::statusBarFrame() const {
    // A hidden bar keeps the full width and has zero height, so layout code that adds the height
    // needs no special case.
    if (statusBarHidden_) return Rect{0, 0, Screen::mainScreen().bounds().width(), 0};
    return Rect{0, 0, Screen::mainScreen().bounds().width(),
                Screen::mainScreen().statusBarHeight()};
}

// ---- Background tasks

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(
    std::function<void()> handler) {
    // Ids count upward and reset does not rewind them, so an id left over from before a reset
    // cannot end a newer task.
    auto id = nextTask_++;
    backgroundTasks_[id] = std::move(handler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier id) { backgroundTasks_.erase(id); }

void Application::expireBackgroundTasks() {
    // Works on a copy because a handler is expected to call endBackgroundTask, which erases from
    // the map being walked. The count test skips a task that an earlier handler has already ended.
    auto tasks = backgroundTasks_;
    for (auto& [id, handler] : tasks) {
        if (backgroundTasks_.count(id) && handler) handler();
    }
    // A task its handler did not end is ended by the system.
    backgroundTasks_.clear();
}

// ---- Remote notifications

void Application::registerForRemoteNotifications() {
    registeredForRemote_ = true;
    // The answer is posted, so the delegate is not called inside the registration call. Delegate,
    // error and token are read when the task runs, so values set in between are the ones used, and
    // an error wins over a token.
    RunLoop::main().post([this] {
        auto d = delegate_;
        if (!d) return;
        if (registrationError_) {
            d->application_didFailToRegisterForRemoteNotificationsWithError(*this,
                                                                            *registrationError_);
            return;
        }
        auto token = deviceToken_;
        if (token.empty()) {
            // An empty token is filled with 32 consecutive bytes, 0xA0 to 0xBF, in the local copy;
            // deviceToken_ itself stays empty.
            for (int i = 0; i < 32; ++i) token.push_back(static_cast<std::uint8_t>(0xA0 + i));
        }
        d->application_didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
    });
}

// ---- Keyboard

void Application::forceResignFirstResponder() { setCurrentFirstResponder(nullptr); }

// A custom input view replaces the standard keyboard height, and an accessory view adds to either.
// An input view of 200 with an accessory of 44 gives 244; without the input view, size class 4
// gives 226 + 44 = 270.
double Application::keyboardHeightFor(Responder* r) const {
    if (auto* tf = dynamic_cast<TextField*>(r)) {
        double h = 0;
        if (auto iv = tf->inputView()) {
            h = iv->frame().height();
        } else {
            h = 0;
        }
        if (auto av = tf->inputAccessoryView()) h += av->frame().height();
        if (tf->inputView()) return h;
        return h + (Screen::mainScreen().sizeClass() == 4   ? 226
                    : Screen::mainScreen().sizeClass() == 5 ? 291
                                                            : 216);
    }
    // A responder that is not a TextField gets the standard height alone, with no accessory added.
    int c = Screen::mainScreen().sizeClass();
    return c == 4 ? 226 : c == 5 ? 291 : 216;
}

Rect Application::keyboardFrame() const {
    Rect s = Screen::mainScreen().bounds();
    // A hidden keyboard keeps its size but sits just below the screen, which gives the slide its
    // start or end. With a screen 800 high and a keyboard of 291, y is 800 when hidden and 509
    // when visible.
    if (!keyboardVisible_) return Rect{0, s.height(), s.width(), keyboardHeight_};
    return Rect{0, s.height() - keyboardHeight_, s.width(), keyboardHeight_};
}

Rect Application::coveringKeyboardFrame(const Window& window) const {
    // Only the key window counts as covered. Other windows get an empty rectangle even while the
    // keyboard is up.
    if (!keyboardVisible_ || keyWindow_.lock().get() != &window) return Rect{};
    // Windows fill the screen: screen and window coordinates are one.
    return keyboardFrame().intersection(window.bounds());
}

void Application::postKeyboard(const char* willName, const char* didName, const Rect& begin,
                               const Rect& end) {
    nlohmann::json info = {
        {KeyboardFrameBeginUserInfoKey, keyboardRectToJson(begin)},
        {KeyboardFrameEndUserInfoKey, keyboardRectToJson(end)},
        {KeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration},
        {KeyboardAnimationCurveUserInfoKey, kKeyboardAnimationCurve},
        {KeyboardIsLocalUserInfoKey, true},
    };
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(KeyboardWillChangeFrameNotification, {}, info);
    center.postNotificationName(willName, {}, info);
    // A change that comes before the last animation has ended cancels its "did" notifications, so
    // observers hear "did" only for the newest change.
    if (keyboardDidTask_) RunLoop::main().cancel(keyboardDidTask_);
    // The name is copied because the task runs after this call, when the caller's pointer need not
    // be valid.
    std::string did = didName;
    keyboardDidTask_ = RunLoop::main().postDelayed(kKeyboardAnimationDuration, [this, did, info] {
        // Cleared before posting: an observer may move the focus and enter postKeyboard again, and
        // the id of the task now running must not be cancelled there.
        keyboardDidTask_ = 0;
        auto& c = NotificationCenter::defaultCenter();
        c.postNotificationName(KeyboardDidChangeFrameNotification, {}, info);
        c.postNotificationName(did, {}, info);
    });
}

void Application::firstResponderChanged(Responder* from, Responder* to) {
    (void)from;  // may be in its destructor
    // Only a View brings up the keyboard. Null and responders of other kinds, such as view
    // controllers, count as asking for it to go.
    const bool shows = dynamic_cast<View*>(to) != nullptr;
    if (shows) {
        // Focus moving between fields resigns the old one first: the hide that resign
        // asked for is dropped and the keyboard shows again.
        if (pendingHide_) RunLoop::main().cancel(pendingHide_);
        pendingHide_ = 0;
        // Taken before height and visibility change. Moving from a field of height 216 to one with
        // a 44 accessory, on a screen 800 high, gives a begin y of 584 and an end y of 540; from
        // hidden, the begin frame lies below the screen.
        const Rect before = keyboardFrame();
        keyboardHeight_ = keyboardHeightFor(to);
        keyboardVisible_ = true;
        postKeyboard(KeyboardWillShowNotification, KeyboardDidShowNotification, before,
                     keyboardFrame());
    } else if (keyboardVisible_ && !pendingHide_) {
        // The zero delay leaves room for another field to take focus first. pendingHide_ also
        // keeps repeated resigns from queueing more than one hide.
        pendingHide_ = RunLoop::main().postDelayed(0, [this] {
            pendingHide_ = 0;
            if (!keyboardVisible_ || dynamic_cast<View*>(Responder::currentFirstResponder()))
                return;
            // keyboardHeight_ is not cleared on hiding, so begin and end frames have the same size
            // and only y differs.
            const Rect before = keyboardFrame();
            keyboardVisible_ = false;
            postKeyboard(KeyboardWillHideNotification, KeyboardDidHideNotification, before,
                         keyboardFrame());
        });
    }
}

// ---- Reset

void Application::reset(bool keepDeviceState) {
    // Done first because it can run firstResponderChanged, which may queue a hide. The cancels
    // below then catch that task along with any older one, so no keyboard notification arrives
    // after the reset.
    setCurrentFirstResponder(nullptr);
    if (keyboardDidTask_) RunLoop::main().cancel(keyboardDidTask_);
    keyboardDidTask_ = 0;
    if (pendingHide_) RunLoop::main().cancel(pendingHide_);
    pendingHide_ = 0;
    keyboardVisible_ = false;
    keyboardHeight_ = 0;
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    launched_ = false;
    launchPending_ = false;
    ++launchGeneration_;
    terminated_ = false;
    // Callers may still own these windows, so they are told they are no longer key before the weak
    // list forgets them.
    for (auto& w : windows()) w->setKey(false);
    keyWindow_.reset();
    windows_.clear();
    openedURLs_.clear();
    if (!keepDeviceState) {
        badge_ = 0;
        schemes_ = defaultSchemes();
        shortcutItems_.clear();
    }
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarHidden_ = false;
    networkIndicator_ = false;
    idleTimerDisabled_ = false;
    backgroundTasks_.clear();
    registeredForRemote_ = false;
    deviceToken_.clear();
    registrationError_.reset();
    systemSounds_.clear();
    // The appearance settings live outside this object and would otherwise carry over into the
    // next launch.
    NavigationBar::appearance() = NavigationBar::Appearance{};
    Button::appearance() = Button::Appearance{};
    KeyboardAvoidance::resetForTesting();
}

// ---- ApplicationMain

namespace {
ApplicationHost& hostState() {
    // Built on first use, so setApplicationHost works even when called during static
    // initialization.
    static ApplicationHost host;
    return host;
}
}  // namespace

void setApplicationHost(ApplicationHost host) { hostState() = std::move(host); }

const ApplicationHost& applicationHost() { return hostState(); }

int ApplicationMain(int argc, char** argv, const ApplicationDelegateFactory& delegateFactory) {
    (void)argc, (void)argv;
    auto& app = Application::sharedApplication();
    // Tested before the factory is called, so no delegate is built for a launch that cannot
    // happen. A factory that returns null gives the same code, 1.
    if (app.isLaunched() || app.isLaunching() || !delegateFactory) return 1;
    auto delegate = delegateFactory();
    if (!delegate) return 1;
    // Must come before launch, which can call the delegate before it returns.
    app.setDelegate(std::move(delegate));
    const ApplicationHost host = hostState();  // a copy: the launch may set the next host
    app.launch(host.launchOptions.is_object() ? host.launchOptions : nlohmann::json::object());
    // Without runsLoop this returns 0 even if the launch is still waiting for fonts; someone must
    // then turn the run loop, as runUntilLaunched does.
    if (host.runsLoop) RunLoop::main().run();
    return 0;
}

bool runUntilLaunched(double guardSeconds) {
    auto& app = Application::sharedApplication();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    // Turn by turn, so what the launch posts (the tasks after the first frame) stays queued.
    while (app.isLaunching()) {
        // A turn that ran something goes back to the launch test without looking at the deadline,
        // so the guard limits idle waiting, not the time tasks take.
        if (RunLoop::main().runOnce() > 0) continue;
        // The task that launches comes once the font thread has loaded the launch's fonts.
        const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0 || !waitUntilTextMeasuringReady(left.count())) return false;
        if (RunLoop::main().runOnce() > 0) continue;
        // The text system can be ready a moment before the launch task is in the queue. The short
        // sleep avoids a busy loop until it appears.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // With no launch waiting the loop is skipped, so this gives true for a launched application
    // and false if launch was never called.
    return app.isLaunched();
}

void AudioServicesPlaySystemSound(SystemSoundID soundId) {
    Application::sharedApplication().recordSystemSound(soundId);
}

namespace {
// A relaunch keeps what belongs to the phone (badge, quick actions, openable schemes).
[[maybe_unused]] const bool kApplicationStateRegistered = platform::ProcessState::addResetStep(
    platform::ProcessState::Stage::First, "platform::ui::Application",
    [] { Application::sharedApplication().reset(true); });
}  // namespace

}  // namespace platform::ui
