#pragma once
// The calls that run up the layers. Code below the shell (the base libraries and the
// features) never includes the shell; where it must reach the root navigation stack, the
// main tab frame, the session screens, push or deep links, it asks the routes the shell
// installed at launch. Screens that are opened by class name from a lower layer are made
// by the factory registered under that name.
//
// Guarantees:
//  - Main thread only.
//  - shared() always answers: before install (and after reset) it is a stand-in whose
//    queries answer "nothing" (nullptr, false, 0, "") and whose calls do nothing, so a
//    library used without the shell (a test, a tool) runs without it.
//  - install() replaces the routes in one step; the screen factories are kept apart from
//    the routes and stay registered until reset().
//  - makeScreen() answers nullptr for a name nobody registered.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

class QVBaseRequest;
struct QVShareInfo;

namespace platform::ui {
class NavigationController;
class ViewController;
class Window;
}  // namespace platform::ui

// The tab types of the main frame.
using QVBaseViewType = std::uint64_t;
inline constexpr QVBaseViewType KQVBaseViewTypeHome = 1;
inline constexpr QVBaseViewType KQVBaseViewTypePlanList = 2;
inline constexpr QVBaseViewType KQVBaseViewTypeDiscovery = 3;
inline constexpr QVBaseViewType KQVBaseViewTypeAccount = 4;

// What the pre-trade status checks read from their replies (QVUserStatusMgr): the pay
// status of the bind-cards check, or the withdrawal information.
struct QVUserStatusInfo {
    std::uint64_t buyStatus = 0;  // 1: buying refused
    std::int64_t demandStatus = 0;
    std::uint64_t bankCardStatus = 0;
    std::int64_t bindCardStatus = 0;
    std::uint64_t paymentPasswordStatus = 0;
    std::int64_t isBindCard = 0;       // withdrawal: not 0 when a debit card is bound
    std::uint64_t approvalStatus = 0;  // withdrawal: review state of the binding
};

class QVAppRoutes {
  public:
    using OptString = std::optional<std::string>;
    // Makes a screen; `params` is what the registering owner documents for that name
    // (empty when the screen takes nothing).
    using ScreenFactory =
        std::function<std::shared_ptr<platform::ui::ViewController>(const std::any& params)>;
    using ThirdPartyLoginBlock = std::function<void(const std::string& code)>;

    virtual ~QVAppRoutes() = default;

    static QVAppRoutes& shared();
    // nullptr puts the do-nothing stand-in back.
    static void install(std::shared_ptr<QVAppRoutes> routes);
    static void registerScreen(const std::string& className, ScreenFactory factory);
    static std::shared_ptr<platform::ui::ViewController> makeScreen(const std::string& className,
                                                                    const std::any& params = {});
    // Both the routes and the factories (tests, the simulator's relaunch).
    static void reset();
    // Whether the screen is the main tab frame (by class, as a stack's bottom is checked).
    static bool isMainViewController(const std::shared_ptr<platform::ui::ViewController>& screen);

    // ---- Root stack and window (AppDelegate)
    virtual std::shared_ptr<platform::ui::NavigationController> rootNavigationCotroller() {
        return nullptr;
    }
    virtual std::shared_ptr<platform::ui::Window> window() { return nullptr; }
    // Sets the receivers of WeChat authorisation answers (login step one, settings).
    virtual void setThirdPartyLoginBlock(ThirdPartyLoginBlock) {}
    virtual void setThirdPartySettingLoginBlock(ThirdPartyLoginBlock) {}
    // A new one-time state for a WeChat authorisation request to the receiver.
    virtual std::string issueWeChatAuthState(const std::string&) { return {}; }

    // ---- Main tab frame (QVMainViewController)
    virtual std::shared_ptr<platform::ui::ViewController> mainViewController() { return nullptr; }
    virtual void updateBaseViewType(QVBaseViewType) {}
    virtual QVBaseViewType selectBaseViewType() { return 0; }
    virtual bool isShowAppleBanner() { return false; }
    virtual void setIsShowAppleBanner(bool) {}
    virtual void setIsNavigationBarHide(bool) {}
    virtual void updateEventTipViewWithEventId(const OptString&, QVBaseViewType) {}
    virtual void updateRightBadgeWithAnnouncementId(const OptString&) {}
    virtual void updateHomeViewWhenLoginSuccess() {}
    virtual void updateHomeViewWhenUserExit() {}
    // The account tab's entries, opened after a login asked for on the way there.
    virtual void handleEnterSettingViewEvent() {}
    virtual void handleEnterTradeRecordsEvent() {}
    virtual void handleEnterBanksEvent() {}
    virtual void handleEnterExperienceGoldEvent() {}
    virtual void handleEnterInviteEvent() {}
    // The frame's red tips and activity tab images that follow the session.
    virtual void handleUpdateMyExperienceGoldIdEvent() {}
    virtual void handleSetMyExperienceGoldIdEvent(const OptString&) {}
    // The experience-gold dot: YES when none is needed; marking the newest id seen.
    virtual bool handleCheckMyExperienceGoldRedTipStatus() { return true; }
    virtual void handleSaveLatestExperienceGoldIdEvent() {}
    virtual void loadActivityTabbarImages() {}

    // ---- Session (QVUserLoginMgr)
    virtual void handlePresentUserLoginViewControllerWithLoginTypeEvent(long) {}
    virtual void handleTouchIDUnlockEvent() {}
    // The lock screens' way back to the session: close and drop the lock screens the
    // session manager holds, log out, end the login background once login has closed.
    virtual void handleDismissGestureOrTouchIDViewControllerAnimated(bool) {}
    virtual void handleUserExitLoginEvent() {}
    virtual void dismissLoginBgAnimation() {}
    // What the biometric service and its screen ask of the session manager: the device
    // alert, the kicked-offline alert, the mismatch toast, the screen's prompt button, and
    // the screen's gesture and log-in-again buttons.
    virtual void alertViewInTouchIDViewController() {}
    virtual void handleTouchIDViewControllerKickOfflineView() {}
    virtual void toastViewInTouchIDViewController() {}
    virtual void setTouchIDViewBecomeFirsrResonpser() {}
    virtual void handleChangetoGestureLoginEvent() {}
    virtual void handleChangetoReloginEvent() {}

    // ---- Pre-trade status checks (the bind-cards and withdrawal requests)
    virtual std::shared_ptr<QVBaseRequest> makeUserStatusRequest(bool /*forWithdrawal*/) {
        return nullptr;
    }
    virtual std::optional<QVUserStatusInfo> readUserStatus(
        bool /*forWithdrawal*/, const std::optional<nlohmann::json>& /*data*/) {
        return std::nullopt;
    }

    // ---- Start-up managers (pop-up layers, config center, deep links, push)
    virtual void loadLayerInfoRequest() {}
    // Which kinds of pop-up layer the next layer data may show (QVLayerDealingType bits).
    virtual void setLayerDealingType(std::uint64_t) {}
    // The same, with the pop-up layers told that a lock screen was just set up.
    virtual void loadLayerInfoRequestAfterLockSetup() {}
    // Lets the due pop-up layers show once nothing holds them back.
    virtual void checkShowLayerInfo() {}
    // The rate-app prompt's task flag, as a purchase reply hands it over.
    virtual void setLayerTaskStatus(std::uint64_t) {}
    // The share sheet of a web page's share record (QVShareMgr).
    virtual void handleShareEvent(const std::shared_ptr<QVShareInfo>&) {}
    // The lock screens hold the pop-up layers back while they are up.
    virtual void setIsPreventedBirthdayLayerShow(bool) {}
    virtual bool isPreventedBirthdayLayerShow() { return false; }
    // The home tab: its data came from the network (the layers may show); its new-user
    // guide holds the layers back while due or shown.
    virtual void setIsHaveHomeNetData(bool) {}
    virtual void setIsPreventedNewUserTransformShow(bool) {}
    // The announcements' latest id (the home badge) and marking it seen.
    virtual OptString latestAnnounceId() { return std::nullopt; }
    virtual void saveLatestAnnounceId() {}
    // The launch adverts' request (the home tab starts it when its view loads).
    virtual void launchDataRequest() {}
    virtual void requestConfigCenterInfo() {}
    // The version-update offer as the About page sees it (QVVerstionUpdateMgr): the latest
    // version known ("" when none), whether the new-version red tip is to be hidden, and the
    // About page's check (marks the offer seen; shows it or says the app is up to date).
    virtual std::string latestAppVersion() { return {}; }
    virtual bool checkVersionUpdateRedTipStatus() { return true; }
    virtual void checkTolvarVerstionUpdate(bool /*isFromAbout*/, std::function<void()>) {}
    virtual void handleDeepLinkWithParams() {}
    virtual std::string pushClientId() { return {}; }
    virtual void setPushAlias(const std::string&) {}
    virtual void setPushTags(const std::set<std::string>&) {}
    virtual void resetPushBadge() {}
};
