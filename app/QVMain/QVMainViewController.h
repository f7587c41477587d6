#pragma once
// The app's four-tab frame: the first screen of the root navigation stack. It owns one
// screen per tab (home, plan list, discovery, account) as plain views inside its own view,
// its own bottom bar with four buttons and three red dots, the advert strip above the bar
// and the tab icons (built-in or the downloaded activity pack).
//
// Guarantees:
//  - Main thread only.
//  - Every launch starts on the home tab (1); the selection is never stored.
//  - The tab screens are created on first use and kept for the frame's life; they are not
//    child screens: the frame drives them only through setIsShow. The first
//    updateBaseViewType builds only the selected screen, so the launch's task stays within
//    its frame; the others follow one per main-loop task, in the order plan list,
//    discovery, account (home first when another tab was selected), or at once when asked
//    for. A screen built later is told setIsShow(NO) as it arrives.
//  - updateBaseViewType calls setIsShow on every built screen (YES only for the selected
//    one), closes the old tab's page record and opens the new one's when the tab changes,
//    and sets the status bar (dark text on home, light elsewhere).
//  - Red dots: the plan-list and discovery dots compare the server's id with the one the
//    user last saw (user defaults); the account dot shows unless both the version-update
//    and the experience-gold tips have nothing new.
//  - Icons are applied only as a full set of four normal and four selected images.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"  // the tab types
#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class QVHomeViewController;
class QVPlanListViewController;
class QVDiscoveryViewController;
class QVAccountViewController;

// User-defaults keys of the seen red-dot ids.
inline constexpr const char KQVNewestPlanListEventIdKey[] = "KQVNewestPlanListEventIdKey";
inline constexpr const char KQVNewestDiscoverEventIdKey[] = "KQVNewestDiscoverEventIdKey";
inline constexpr const char QVHomeAnnouncementBadgeKey[] = "QVHomeAnnouncementBadgeKey";

class QVMainViewController : public platform::ui::ViewController {
  public:
    using OptString = std::optional<std::string>;

    // The height of the bottom bar's button row, which other screens lay out against.
    static double tabBarHeight() { return 55; }
    // The distance of the advert strip from the bottom edge: 89 on the 375 × 812 screen
    // class, else 55.
    static double advertStripBottomDistance();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Tabs
    void updateBaseViewType(QVBaseViewType baseViewType);
    QVBaseViewType selectBaseViewType() const { return selectBaseViewType_; }

    // Tab screens, created (and put below the bar) on first use.
    std::shared_ptr<QVHomeViewController> homeViewController();
    std::shared_ptr<QVPlanListViewController> planListViewController();
    std::shared_ptr<QVDiscoveryViewController> financeViewController();
    std::shared_ptr<QVAccountViewController> accountViewController();
    // Whether the tab's screen exists yet (the accessors above build it).
    bool isTabScreenBuilt(QVBaseViewType baseViewType) const;

    // ---- Dots, badge, icons
    void updateEventTipViewWithEventId(const OptString& eventId, QVBaseViewType baseViewType);
    void updateRightBadgeWithAnnouncementId(const OptString& announcementId);
    void updateTabBarImage();

    // ---- Advert strip and guide
    bool isShowAppleBanner() const { return isShowAppleBanner_; }
    void setIsShowAppleBanner(bool isShowAppleBanner);
    void setIsNavigationBarHide(bool hide);

    // ---- Forwards to the tab screens
    void updateHomeViewWhenUserExit();
    void updateHomeViewWhenLoginSuccess();
    void handleEnterSettingViewEvent();
    void handleEnterTradeRecordsEvent();
    void handleEnterBanksEvent();
    void handleEnterExperienceGoldEvent();
    void handleEnterInviteEvent();

    // ---- Button actions
    void handleHomeButtonEvent(platform::ui::Control& sender);
    void handlePlanButtonEvent(platform::ui::Control& sender);
    void handleFinancialButtonEvent(platform::ui::Control& sender);
    void handleAccountButtonEvent(platform::ui::Control& sender);

    // ---- Views (read by tests, the advert strip and the guide)
    std::shared_ptr<platform::ui::View> bottomToolBarView() const { return bottomToolBarView_; }
    std::shared_ptr<platform::ui::Button> homeButton() const { return homeButton_; }
    std::shared_ptr<platform::ui::Button> planButton() const { return planButton_; }
    std::shared_ptr<platform::ui::Button> financeButton() const { return financeButton_; }
    std::shared_ptr<platform::ui::Button> accountButton() const { return accountButton_; }
    std::shared_ptr<platform::ui::ImageView> planListTipView() const { return planListTipView_; }
    std::shared_ptr<platform::ui::ImageView> eventTipView() const { return eventTipView_; }
    std::shared_ptr<platform::ui::ImageView> mineTipView() const { return mineTipView_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    double scrollViewBottomConstraint() const { return scrollViewBottomConstraint_; }
    const OptString& planListEventId() const { return planListEventId_; }
    const OptString& discoverEventId() const { return discoverEventId_; }

    // The page names of the tabs' page-view records ("" for other types).
    static std::string pageNameForBaseViewType(QVBaseViewType baseViewType);

  private:
    std::shared_ptr<platform::ui::Button> makeTabButton(const std::string& title,
                                                        const std::string& identifier);
    std::shared_ptr<platform::ui::ImageView> makeTipView(
        const std::shared_ptr<platform::ui::Button>& button);
    void placeTabScreenView(const std::shared_ptr<platform::ui::ViewController>& screen);
    void layoutTabScreenView(const std::shared_ptr<platform::ui::ViewController>& screen,
                             bool isHome);
    void storeSeenEventId(const char* key, const OptString& eventId);
    // Builds the next tab screen not yet built in a task of its own, then posts the next.
    void scheduleNextTabScreen();
    void buildNextTabScreen();

    QVBaseViewType selectBaseViewType_ = 0;
    // Puts the bar, its buttons and badges, the advert strip and the tab pages where the
    // root's present size wants them (the simulator may change the screen class).
    void followRootSize();
    platform::ui::Size laidOutSize_;
    std::shared_ptr<platform::ui::View> bottomToolBarView_;
    std::shared_ptr<platform::ui::Button> homeButton_, planButton_, financeButton_, accountButton_;
    std::shared_ptr<platform::ui::ImageView> planListTipView_, eventTipView_, mineTipView_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    double scrollViewBottomConstraint_ = 55;
    std::shared_ptr<QVHomeViewController> homeViewController_;
    std::shared_ptr<QVPlanListViewController> planListViewController_;
    std::shared_ptr<QVDiscoveryViewController> financeViewController_;
    std::shared_ptr<QVAccountViewController> accountViewController_;
    OptString planListEventId_;
    OptString discoverEventId_;
    bool isShowAppleBanner_ = false;
    bool tabScreenBuildPosted_ = false;
    // The first appearance comes inside the launch, under the launch cover or the guide:
    // the selected screen is built in a task of its own after it, and shown then.
    bool appearedOnce_ = false;
    bool selectedShowPending_ = false;
    std::optional<bool> homeBarHiddenPending_;
    std::optional<bool> financeBarHiddenPending_;
};
