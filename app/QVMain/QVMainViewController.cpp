/*
 * Runs the main frame: four tab buttons with their dots, an advert strip above them, and one
 * screen per tab. Button presses and the frame's appearance lead to updateBaseViewType(), which
 * records the selection, shows the matching screen and hides the others. Screens are created by
 * their accessors on first use; a chain of run loop tasks builds the missing ones one at a time,
 * so the first appearance does not wait for all four. Dots compare server ids with stored seen
 * ids, and the icons come from the downloaded pack or the built-in set.
 */
#include "QVMain/QVMainViewController.h"

#include <cmath>
#include <functional>

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDiscovery/Controller/QVDiscoveryViewController.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVMain/Controller/QVAppleAdvisingMgr.h"
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"
#include "QVMain/Controller/QVTabbarImageMgr.h"
#include "QVPlansList/Controller/QVPlanListViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
using platform::ui::Rect;

// The side of a dot; makeTipView() uses half of it as the corner radius, which turns the square
// into a circle.
constexpr double kTipSize = 8;
// Below the button row on the 375 × 812 screen class lies the home-indicator area.
constexpr double kHomeIndicatorHeight = 34;

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// Returns the stored id as text so it can be compared with the ids passed in. A stored number 57
// becomes "57"; a missing value stays absent, which callers treat differently from a mismatch.
std::optional<std::string> seenEventId(const char* key) {
    auto stored = QVBaseLibCommon::stateObjectForKey(key);
    if (!stored) return std::nullopt;
    if (stored->is_string()) return stored->get<std::string>();
    return stored->dump();
}

bool isScreenSizeX() { return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX; }

// Both lists follow the button order home, plan, discovery, account. updateTabBarImage() uses one
// index for the button, its normal picture and its selected picture, so an entry moved here puts
// its icon on another button.
const char* const kBuiltInNormalImages[] = {
    "main_bottombar_home_normal", "main_bottombar_planList_normal", "main_bottombar_events_normal",
    "main_bottombar_account_normal"};
const char* const kBuiltInSelectedImages[] = {
    "main_bottombar_home_selected", "main_bottombar_planList_selected",
    "main_bottombar_events_selected", "main_bottombar_account_selected"};

void buriedPointEvent(const std::string& module, const std::string& eventId) {
    QVBuriedPointTool::buriedPointEvent(module, eventId);
}

// Image above, title below, centred in the button.
void stackImageAboveTitle(platform::ui::Button& button) {
    auto image = button.imageForState(platform::ui::ControlStateNormal);
    auto label = button.titleLabel();
    // Without a picture or a label there is nothing to stack, and the insets stay as they are.
    if (!image || !label) return;
    const auto imageSize = image->size();
    const auto titleSize = label->intrinsicContentSize();
    const double spacing = 3;
    // The insets move the picture up by half of title height plus spacing, and the negative right
    // inset cancels the title's width so the picture is centred. For a 22 by 13 title the top is
    // -8, the bottom 8 and the right -22.
    button.setImageEdgeInsets(
        {-(titleSize.height + spacing) / 2, 0, (titleSize.height + spacing) / 2, -titleSize.width});
    // The title moves the other way by half of picture height plus spacing, and the negative left
    // inset cancels the picture's width. For a 24 by 24 picture the top is 13.5, the left -24 and
    // the bottom -13.5.
    button.setTitleEdgeInsets(
        {(imageSize.height + spacing) / 2, -imageSize.width, -(imageSize.height + spacing) / 2, 0});
}
}  // namespace

// The main frame's root: reports each layout pass, so the frame can follow a new size.
class QVMainFrameRootView : public platform::ui::View {
  public:
    using View::View;
    // Called at the end of each layout pass. It may run many times with an unchanged size, so the
    // receiver has to filter, as followRootSize() does.
    std::function<void()> didLayout;
    void layoutSubviews() override {
        View::layoutSubviews();
        if (didLayout) didLayout();
    }
};

// The distance from the frame's bottom edge to the bottom of the advert strip. The two values
// differ by 34, the height of the home-indicator area that is also added to the bar on that screen
// class.
double QVMainViewController::advertStripBottomDistance() { return isScreenSizeX() ? 89 : 55; }

// The page names under which openings and closings are recorded. An unknown type gives an empty
// name.
std::string QVMainViewController::pageNameForBaseViewType(QVBaseViewType baseViewType) {
    switch (baseViewType) {
        case KQVBaseViewTypeHome:
            return "QVHomeViewController";
        case KQVBaseViewTypePlanList:
            return "QVPlanListViewController";
        case KQVBaseViewTypeDiscovery:
            return "QVDiscoveryViewController";
        case KQVBaseViewTypeAccount:
            return "QVAccountViewController";
        default:
            return "";
    }
}

// ---- View

void QVMainViewController::loadView() {
    auto root =
        platform::ui::View::make<QVMainFrameRootView>(platform::ui::Screen::mainScreen().bounds());
    // The root follows its container's size; the children are placed by hand, so followRootSize()
    // has to move them after a change.
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    root->setBackgroundColor(platform::ui::Color::white());
    setView(root);

    const auto bounds = root->bounds();
    const double width = bounds.size.width;
    // The bar's background also covers the home-indicator area, while the buttons take only
    // tabBarHeight() at its top.
    const double barHeight = tabBarHeight() + (isScreenSizeX() ? kHomeIndicatorHeight : 0);

    // The advert strip lies above the bar and stays hidden until it is switched on.
    const double stripHeight = std::round(width * 2 / 15);
    // The strip is 2/15 as high as it is wide. On a 375 by 812 frame that is 50, and with a bottom
    // distance of 89 its top lies at 673.
    scrollView_ = platform::ui::View::make<platform::ui::ScrollView>(Rect{
        0, bounds.size.height - advertStripBottomDistance() - stripHeight, width, stripHeight});
    scrollView_->setHidden(true);
    scrollView_->setPagingEnabled(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("advertStrip");
    root->addSubview(scrollView_);

    bottomToolBarView_ = platform::ui::View::make<platform::ui::View>(
        Rect{0, bounds.size.height - barHeight, width, barHeight});
    bottomToolBarView_->setBackgroundColor(platform::ui::Color::white());
    bottomToolBarView_->setAccessibilityIdentifier("bottomToolBarView");
    auto line = platform::ui::View::make<platform::ui::View>(Rect{0, 0, width, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    // The line must stay the first subview of the bar, because followRootSize() finds it again as
    // the front one.
    bottomToolBarView_->addSubview(line);
    root->addSubview(bottomToolBarView_);

    homeButton_ = makeTabButton("首页", "homeButton");
    planButton_ = makeTabButton("计划", "planButton");
    financeButton_ = makeTabButton("发现", "financeButton");
    accountButton_ = makeTabButton("我的", "accountButton");
    const std::shared_ptr<platform::ui::Button> buttons[] = {homeButton_, planButton_,
                                                             financeButton_, accountButton_};
    for (int i = 0; i < 4; ++i) {
        // Each button gets a quarter of the width: at 375 they start at 0, 93.75, 187.5 and
        // 281.25.
        buttons[i]->setFrame({width / 4 * i, 0, width / 4, tabBarHeight()});
        bottomToolBarView_->addSubview(buttons[i]);
    }
    // The buttons belong to views this controller owns, so their actions hold it weakly; a strong
    // reference would form a cycle and keep the frame alive.
    std::weak_ptr<QVMainViewController> weak =
        std::static_pointer_cast<QVMainViewController>(shared_from_this());
    auto wire = [weak](const std::shared_ptr<platform::ui::Button>& button,
                       void (QVMainViewController::*action)(platform::ui::Control&)) {
        button->addTarget(
            [weak, action](platform::ui::Control& sender) {
                if (auto self = weak.lock()) ((*self).*action)(sender);
            },
            platform::ui::ControlEventTouchUpInside);
    };
    wire(homeButton_, &QVMainViewController::handleHomeButtonEvent);
    wire(planButton_, &QVMainViewController::handlePlanButtonEvent);
    wire(financeButton_, &QVMainViewController::handleFinancialButtonEvent);
    wire(accountButton_, &QVMainViewController::handleAccountButtonEvent);

    // The dots come after the button loop for two reasons: makeTipView() reads the button's frame,
    // and adding them later places them above the buttons. Home has no dot.
    planListTipView_ = makeTipView(planButton_);
    planListTipView_->setAccessibilityIdentifier("planListTipView");
    eventTipView_ = makeTipView(financeButton_);
    eventTipView_->setAccessibilityIdentifier("eventTipView");
    mineTipView_ = makeTipView(accountButton_);
    mineTipView_->setAccessibilityIdentifier("mineTipView");

    // The size is remembered before the layout callback is attached, so a first layout pass with
    // the same size does no work.
    laidOutSize_ = bounds.size;
    std::weak_ptr<QVMainViewController> weakFrame = weak;
    root->didLayout = [weakFrame] {
        if (auto self = weakFrame.lock()) self->followRootSize();
    };
}

// Repeats the placement of loadView() for a new root size. Both use the same formulas, so a change
// to one has to be made in the other too.
void QVMainViewController::followRootSize() {
    const auto bounds = view()->bounds();
    // Layout passes also occur without a size change. Returning here keeps them cheap and keeps
    // the frame changes below from setting off the same work again.
    if (bounds.size == laidOutSize_) return;
    laidOutSize_ = bounds.size;
    const double width = bounds.size.width;
    const double barHeight = tabBarHeight() + (isScreenSizeX() ? kHomeIndicatorHeight : 0);
    const double stripHeight = std::round(width * 2 / 15);
    scrollViewBottomConstraint_ = advertStripBottomDistance();
    scrollView_->setFrame(
        {0, bounds.size.height - scrollViewBottomConstraint_ - stripHeight, width, stripHeight});
    bottomToolBarView_->setFrame({0, bounds.size.height - barHeight, width, barHeight});
    if (!bottomToolBarView_->subviews().empty())
        bottomToolBarView_->subviews().front()->setFrame({0, 0, width, 0.5});  // the top line
    const std::shared_ptr<platform::ui::Button> buttons[] = {homeButton_, planButton_,
                                                             financeButton_, accountButton_};
    // The entries run parallel to the buttons; the null entry stands for home, which has no dot.
    const std::shared_ptr<platform::ui::ImageView> tips[] = {nullptr, planListTipView_,
                                                             eventTipView_, mineTipView_};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setFrame({width / 4 * i, 0, width / 4, tabBarHeight()});
        // Gives the same spot as makeTipView(): the button's middle plus 13. At a width of 375 the
        // plan dot starts at 93.75 + 46.875 + 13 = 153.625.
        if (tips[i]) tips[i]->setFrame({width / 4 * i + width / 8 + 13, 6, kTipSize, kTipSize});
    }
    // The members are read directly here and below, because the accessors would build a missing
    // screen. A screen built later takes the new size from layoutTabScreenView() anyway.
    if (homeViewController_ && homeViewController_->isViewLoaded())
        layoutTabScreenView(homeViewController_, true);
    for (const std::shared_ptr<platform::ui::ViewController>& tab :
         {std::static_pointer_cast<platform::ui::ViewController>(planListViewController_),
          std::static_pointer_cast<platform::ui::ViewController>(financeViewController_),
          std::static_pointer_cast<platform::ui::ViewController>(accountViewController_)}) {
        if (tab && tab->isViewLoaded()) layoutTabScreenView(tab, false);
    }
}

std::shared_ptr<platform::ui::Button> QVMainViewController::makeTabButton(
    const std::string& title, const std::string& identifier) {
    auto button = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    button->setTitle(title, platform::ui::ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFF999999), platform::ui::ControlStateNormal);
    button->setTitleColor(QVColor::mainColor(), platform::ui::ControlStateSelected);
    // Pressed and selected share one title colour, just as updateTabBarImage() gives both states
    // the same picture.
    button->setTitleColor(QVColor::mainColor(), platform::ui::ControlStateHighlighted);
    button->titleLabel()->setFont(platform::ui::Font::systemFont(11));
    button->setAdjustsImageWhenHighlighted(false);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

std::shared_ptr<platform::ui::ImageView> QVMainViewController::makeTipView(
    const std::shared_ptr<platform::ui::Button>& button) {
    // The position is taken from the button's current frame, so the button must already be placed.
    // The dot starts hidden and is switched by updateEventTipViewWithEventId().
    const auto frame = button->frame();
    auto tip = platform::ui::View::make<platform::ui::ImageView>(
        Rect{frame.origin.x + frame.size.width / 2 + 13, 6, kTipSize, kTipSize});
    tip->setBackgroundColor(QVColor::colorWithValue(0xFFF0392E));
    tip->layer().setCornerRadius(kTipSize / 2);
    tip->setClipsToBounds(true);
    tip->setHidden(true);
    bottomToolBarView_->addSubview(tip);
    return tip;
}

void QVMainViewController::viewDidLoad() {
    platform::ui::ViewController::viewDidLoad();
    scrollViewBottomConstraint_ = advertStripBottomDistance();
    selectBaseViewType_ = KQVBaseViewTypeHome;
    // No id is known yet. For discovery an absent id still shows the dot when no seen id is
    // stored; for the plan list the next call just hides it.
    updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeDiscovery);
    updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypePlanList);
    // The slot may be empty, for example when the frame is used without the app's start, so it is
    // tested before the call.
    if (auto& touch = QVApplicationSteps::shared().sharedAnnouncementMgr) touch();
    updateTabBarImage();
}

void QVMainViewController::viewWillAppear(bool animated) {
    platform::ui::ViewController::viewWillAppear(animated);
    // Applies the current selection again on every appearance, which also restores the status bar
    // style that viewWillDisappear() changed. The type is unchanged, so updateBaseViewType()
    // records no page change; viewDidAppear() records the opening.
    if (selectBaseViewType_ >= KQVBaseViewTypeHome && selectBaseViewType_ <= KQVBaseViewTypeAccount)
        updateBaseViewType(selectBaseViewType_);
}

void QVMainViewController::viewDidAppear(bool animated) {
    platform::ui::ViewController::viewDidAppear(animated);
    QVBuriedPoint::addViewDataToWareHouseOpen(pageNameForBaseViewType(selectBaseViewType_), 1);
}

void QVMainViewController::viewWillDisappear(bool animated) {
    platform::ui::ViewController::viewWillDisappear(animated);
    QVBaseUICommon::updateStatusBarStyle(platform::ui::StatusBarStyle::LightContent);
}

// ---- Tab screens

void QVMainViewController::layoutTabScreenView(
    const std::shared_ptr<platform::ui::ViewController>& screen, bool isHome) {
    // Asking for view() loads the frame if needed, so bottomToolBarView_ exists when its height is
    // read on the next line. The screen ends where the bar begins.
    const auto bounds = view()->bounds();
    double height = bounds.size.height - bottomToolBarView_->frame().size.height;
    // On the smallest screen the home page reaches under the bar.
    if (isHome && QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) height += 8;
    screen->view()->setFrame({0, 0, bounds.size.width, height});
}

void QVMainViewController::placeTabScreenView(
    const std::shared_ptr<platform::ui::ViewController>& screen) {
    auto screenView = screen->view();
    // A screen that is already placed is left alone, which lets the accessors call this each time
    // they are used.
    if (screenView->superview()) return;
    // Below the bar and below the advert strip, which lies over the tab's content.
    std::shared_ptr<platform::ui::View> below = bottomToolBarView_;
    // The reference view must itself be in the frame. setIsShowAppleBanner(false) takes the strip
    // out, and the bar is used then.
    if (scrollView_ && scrollView_->superview()) below = scrollView_;
    view()->insertSubviewBelow(screenView, below);
}

template <class T>
static std::shared_ptr<T> makeTabScreen() {
    return platform::ui::ViewController::make<T>();
}

// Builds the home screen on first use and returns the same one afterwards. Calling it therefore
// has a cost and a side effect; code that only wants to know whether the screen exists reads the
// member or isTabScreenBuilt().
std::shared_ptr<QVHomeViewController> QVMainViewController::homeViewController() {
    if (!homeViewController_) {
        // The member is set before the screen's view is loaded by the layout call, so a nested
        // call during loading finds this screen instead of building a second one.
        homeViewController_ = makeTabScreen<QVHomeViewController>();
        layoutTabScreenView(homeViewController_, true);
        placeTabScreenView(homeViewController_);
        // A screen built while another tab is selected arrives hidden.
        if (selectBaseViewType_ != KQVBaseViewTypeHome) homeViewController_->setIsShow(false);
        // std::exchange reads the waiting value and empties it in one step, so a setting made
        // before the screen existed is applied once and does not override later ones.
        if (auto hidden = std::exchange(homeBarHiddenPending_, std::nullopt))
            if (auto bar = homeViewController_->navigationBar()) bar->setHidden(*hidden);
    }
    // Runs for an existing screen too, and puts its view back if it was taken out of the frame.
    placeTabScreenView(homeViewController_);
    return homeViewController_;
}

// Works like the home accessor, without the extra height on the smallest screen and without a
// waiting navigation bar setting.
std::shared_ptr<QVPlanListViewController> QVMainViewController::planListViewController() {
    if (!planListViewController_) {
        planListViewController_ = makeTabScreen<QVPlanListViewController>();
        layoutTabScreenView(planListViewController_, false);
        placeTabScreenView(planListViewController_);
        // A screen built while another tab is selected arrives hidden.
        if (selectBaseViewType_ != KQVBaseViewTypePlanList)
            planListViewController_->setIsShow(false);
    }
    placeTabScreenView(planListViewController_);
    return planListViewController_;
}

std::shared_ptr<QVDiscoveryViewController> QVMainViewController::financeViewController() {
    if (!financeViewController_) {
        financeViewController_ = makeTabScreen<QVDiscoveryViewController>();
        layoutTabScreenView(financeViewController_, false);
        placeTabScreenView(financeViewController_);
        // A screen built while another tab is selected arrives hidden.
        if (selectBaseViewType_ != KQVBaseViewTypeDiscovery)
            financeViewController_->setIsShow(false);
        // Takes over a navigation bar setting that setIsNavigationBarHide() kept while this screen
        // did not exist, and clears it.
        if (auto hidden = std::exchange(financeBarHiddenPending_, std::nullopt))
            if (auto bar = financeViewController_->navigationBar()) bar->setHidden(*hidden);
    }
    placeTabScreenView(financeViewController_);
    return financeViewController_;
}

// Selecting the account tab goes through this accessor early in updateBaseViewType(), so this
// screen is built at once even at the first appearance.
std::shared_ptr<QVAccountViewController> QVMainViewController::accountViewController() {
    if (!accountViewController_) {
        accountViewController_ = makeTabScreen<QVAccountViewController>();
        layoutTabScreenView(accountViewController_, false);
        placeTabScreenView(accountViewController_);
        // A screen built while another tab is selected arrives hidden.
        if (selectBaseViewType_ != KQVBaseViewTypeAccount) accountViewController_->setIsShow(false);
    }
    placeTabScreenView(accountViewController_);
    return accountViewController_;
}

// Makes a tab the current one. The work runs in a fixed order: record the page change, store the
// selection, show or postpone the screens, schedule the missing ones, then mark the button and set
// the status bar.
void QVMainViewController::updateBaseViewType(QVBaseViewType baseViewType) {
    // Selecting the current tab again, as viewWillAppear() and buildNextTabScreen() do, must not
    // count as leaving and reopening the page.
    if (baseViewType != selectBaseViewType_) {
        QVBuriedPoint::addViewDataToWareHouseClose(pageNameForBaseViewType(selectBaseViewType_), 1);
        QVBuriedPoint::addViewDataToWareHouseOpen(pageNameForBaseViewType(baseViewType), 1);
    }
    // Stored before an accessor runs, because each accessor compares its own type with this member
    // to decide whether a new screen starts hidden.
    selectBaseViewType_ = baseViewType;

    std::shared_ptr<platform::ui::Button> picked;
    switch (baseViewType) {
        case KQVBaseViewTypeHome:
            picked = homeButton_;
            break;
        case KQVBaseViewTypePlanList:
            picked = planButton_;
            break;
        case KQVBaseViewTypeDiscovery:
            picked = financeButton_;
            break;
        case KQVBaseViewTypeAccount: {
            picked = accountButton_;
            auto account = accountViewController();
            const double width = account->view()->bounds().size.width;
            // The two headers differ in height, so the one matching the login state is placed
            // again on each selection. Its negative y equals its height, which puts it directly
            // above the content's origin.
            if (QVUserAccount::sharedUserAccount().isLoginned()) {
                account->accountHeaderView()->setFrame(
                    {0, -QVAccountViewController::KQVImageOriginHight, width,
                     QVAccountViewController::KQVImageOriginHight});
            } else {
                account->accountHeaderWithOutLoginView()->setFrame(
                    {0, -QVAccountViewController::KQVHeaderHeight, width,
                     QVAccountViewController::KQVHeaderHeight});
            }
            break;
        }
        default:
            break;
    }

    // Only the selected screen is built here; the others follow in tasks of their own. At
    // the first appearance the selected one is built first among them, after the launch.
    const bool buildSelected = appearedOnce_ || isTabScreenBuilt(baseViewType);
    // At the first appearance with home selected and not built, the screen block below is skipped
    // and the pending flag is set. The posted task then calls this method again; the flag set here
    // is true by then, so home is built and shown.
    appearedOnce_ = true;
    selectedShowPending_ = !buildSelected;
    if (buildSelected) {
        // The second half of each condition limits the other tabs to screens that already exist:
        // they are told to hide, but a missing one is not built just for that.
        if (baseViewType == KQVBaseViewTypeHome || homeViewController_)
            homeViewController()->setIsShow(baseViewType == KQVBaseViewTypeHome);
        if (baseViewType == KQVBaseViewTypePlanList || planListViewController_)
            planListViewController()->setIsShow(baseViewType == KQVBaseViewTypePlanList);
        if (baseViewType == KQVBaseViewTypeDiscovery || financeViewController_)
            financeViewController()->setIsShow(baseViewType == KQVBaseViewTypeDiscovery);
        if (baseViewType == KQVBaseViewTypeAccount || accountViewController_)
            accountViewController()->setIsShow(baseViewType == KQVBaseViewTypeAccount);
    }
    scheduleNextTabScreen();

    // At most one button matches. A type outside the four leaves picked null, and every button is
    // deselected.
    for (const auto& button : {homeButton_, planButton_, financeButton_, accountButton_})
        button->setSelected(button == picked);

    QVBaseUICommon::updateStatusBarStyle(baseViewType == KQVBaseViewTypeHome
                                             ? platform::ui::StatusBarStyle::Default
                                             : platform::ui::StatusBarStyle::LightContent);
}

// Reads the members and not the accessors, since asking through an accessor would build the
// screen.
bool QVMainViewController::isTabScreenBuilt(QVBaseViewType baseViewType) const {
    switch (baseViewType) {
        case KQVBaseViewTypeHome:
            return homeViewController_ != nullptr;
        case KQVBaseViewTypePlanList:
            return planListViewController_ != nullptr;
        case KQVBaseViewTypeDiscovery:
            return financeViewController_ != nullptr;
        case KQVBaseViewTypeAccount:
            return accountViewController_ != nullptr;
        default:
            return false;
    }
}

void QVMainViewController::scheduleNextTabScreen() {
    // One task at a time is enough: each one schedules its successor. The flag stops repeated tab
    // changes from queuing several builds.
    if (tabScreenBuildPosted_) return;
    // Ends the chain once all four screens exist.
    if (homeViewController_ && planListViewController_ && financeViewController_ &&
        accountViewController_)
        return;
    tabScreenBuildPosted_ = true;
    std::weak_ptr<QVMainViewController> weak =
        std::static_pointer_cast<QVMainViewController>(shared_from_this());
    // Each screen gets a task of its own, so other work on the main run loop, such as touches and
    // drawing, can run between two builds. The weak reference makes a task that outlives the frame
    // do nothing.
    platform::RunLoop::main().post(
        [weak] {
            if (auto self = weak.lock()) self->buildNextTabScreen();
        },
        "tab screen");
}

void QVMainViewController::buildNextTabScreen() {
    // Cleared first; otherwise the scheduling at the end, or the one inside updateBaseViewType(),
    // would return at once and the chain would stop.
    tabScreenBuildPosted_ = false;
    // A postponed selection goes ahead of the hidden screens. updateBaseViewType() schedules the
    // next build itself, so this branch returns without doing so.
    if (selectedShowPending_) {
        // (A tab picked meanwhile was built and shown then, and nothing is pending.)
        updateBaseViewType(selectBaseViewType_);
        return;
    }
    // The accessors build the first one missing; it arrives hidden.
    if (!homeViewController_) {
        homeViewController();
    } else if (!planListViewController_) {
        planListViewController();
    } else if (!financeViewController_) {
        financeViewController();
    } else if (!accountViewController_) {
        accountViewController();
    }
    // Continues with the next missing screen, or does nothing if the one just built was the last.
    scheduleNextTabScreen();
}

// ---- Dots and badge

void QVMainViewController::updateEventTipViewWithEventId(const OptString& eventId,
                                                         QVBaseViewType baseViewType) {
    // The dots are created in loadView(), so the view is loaded before one of them is touched.
    if (!isViewLoaded()) view();
    switch (baseViewType) {
        case KQVBaseViewTypePlanList: {
            // An empty or absent id hides the plan dot and leaves planListEventId_ as it was, so a
            // later press still stores the last id received.
            if (isEmpty(eventId)) {
                planListTipView_->setHidden(true);
                return;
            }
            auto seen = seenEventId(KQVNewestPlanListEventIdKey);
            // This only ever shows the dot. With "12" stored as seen, "13" shows it, while "12"
            // leaves it in its present state; the button press is what hides it.
            if (!seen || *seen != *eventId) planListTipView_->setHidden(false);
            planListEventId_ = eventId;
            return;
        }
        case KQVBaseViewTypeDiscovery: {
            auto seen = seenEventId(KQVNewestDiscoverEventIdKey);
            // Presence decides here, not emptiness. With no id given, the dot appears only if no
            // seen id is stored, which marks the tab as not yet opened.
            if (eventId) {
                if (!seen || *seen != *eventId) eventTipView_->setHidden(false);
                discoverEventId_ = eventId;
            } else if (!seen) {
                eventTipView_->setHidden(false);
            }
            return;
        }
        case KQVBaseViewTypeAccount: {
            auto& versionTip = QVApplicationSteps::shared().checkVersionUpdateRedTipStatus;
            // Both checks answer true when no dot is needed, and an empty slot counts as true.
            // They are evaluated separately, so the experience-gold check, which may also move an
            // old stored id, runs whatever the version check says. The dot is hidden only if both
            // agree.
            const bool noVersionTip = versionTip ? versionTip() : true;
            const bool noGoldTip = QVMyExperienceGoldRedTipMgr::sharedInstance()
                                       ->handleCheckMyExperienceGoldRedTipStatus();
            mineTipView_->setHidden(noVersionTip && noGoldTip);
            return;
        }
        default:
            return;
    }
}

// The badge is touched only while home is selected, but the id is handed to the announcement step
// in either case.
void QVMainViewController::updateRightBadgeWithAnnouncementId(const OptString& announcementId) {
    if (selectBaseViewType_ == KQVBaseViewTypeHome) {
        auto seen = seenEventId(QVHomeAnnouncementBadgeKey);
        // No badge without an id, or when the id equals the stored one: with "5" stored, "5"
        // switches it off and "6" switches it on.
        const bool off = isEmpty(announcementId) || (seen && *seen == *announcementId);
        if (auto bar = homeViewController()->navigationBar()) bar->setIsRightBadgeShow(!off);
    }
    if (auto& setLatest = QVApplicationSteps::shared().setLatestAnnounceId)
        setLatest(announcementId);
}

// ---- Icons

void QVMainViewController::updateTabBarImage() {
    // Nothing is lost by returning early, because viewDidLoad() calls this again once the buttons
    // exist.
    if (!isViewLoaded()) return;
    std::vector<platform::media::ImagePtr> normal, selected;
    auto manager = QVTabbarImageMgr::sharedInstance();
    if (manager->isExistDownloadTabbarImages()) {
        // The manager's lists may be absent even though the pack's folder exists. The local lists
        // then stay empty, and the count check below keeps the present icons.
        if (manager->normalTabbarImagesArray()) normal = *manager->normalTabbarImagesArray();
        if (manager->selectedTabbarImagesArray()) selected = *manager->selectedTabbarImagesArray();
    } else {
        for (int i = 0; i < 4; ++i) {
            if (auto image = platform::media::Image::named(kBuiltInNormalImages[i]))
                normal.push_back(image);
            if (auto image = platform::media::Image::named(kBuiltInSelectedImages[i]))
                selected.push_back(image);
        }
    }
    const std::shared_ptr<platform::ui::Button> buttons[] = {homeButton_, planButton_,
                                                             financeButton_, accountButton_};
    // Icons change together or not at all, whichever source they came from; a built-in picture
    // that cannot be loaded also leads here.
    if (normal.size() != 4 || selected.size() != 4) return;
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setImage(normal[i], platform::ui::ControlStateNormal);
        buttons[i]->setImage(selected[i], platform::ui::ControlStateHighlighted);
        buttons[i]->setImage(selected[i], platform::ui::ControlStateSelected);
        // The insets depend on the picture's size, so they are worked out again after each change
        // of icon.
        stackImageAboveTitle(*buttons[i]);
    }
}

// ---- Advert strip and guide

void QVMainViewController::setIsShowAppleBanner(bool isShowAppleBanner) {
    isShowAppleBanner_ = isShowAppleBanner;
    // The strip is created in loadView() and is needed in both branches, so the view is loaded
    // first.
    if (!isViewLoaded()) view();
    if (isShowAppleBanner) {
        auto manager = QVAppleAdvisingMgr::sharedInstance();
        manager->setScrollView(scrollView_);
        manager->setIsShowAppleBanner(true);
    } else {
        // From here on the strip has no superview, and placeTabScreenView() puts new screens below
        // the bar instead.
        scrollView_->removeFromSuperview();
    }
}

void QVMainViewController::setIsNavigationBarHide(bool hide) {
    // A screen not built yet (the launch builds it in a task of its own) takes it when built.
    if (selectBaseViewType_ == KQVBaseViewTypeHome) {
        // The member is tested directly, since the accessor would build the screen too early. The
        // setting is kept separately for home and discovery, the last value wins, and the accessor
        // applies it. With another tab selected the call has no effect.
        if (!homeViewController_)
            homeBarHiddenPending_ = hide;
        else if (auto bar = homeViewController_->navigationBar())
            bar->setHidden(hide);
    } else if (selectBaseViewType_ == KQVBaseViewTypeDiscovery) {
        if (!financeViewController_)
            financeBarHiddenPending_ = hide;
        else if (auto bar = financeViewController_->navigationBar())
            bar->setHidden(hide);
    }
}

// ---- Forwards

void QVMainViewController::updateHomeViewWhenUserExit() {
    // These forwards go through the accessors, so the target screen is built if it does not exist
    // yet. They do not change the selected tab; a screen created this way for an unselected tab
    // stays hidden.
    homeViewController()->updateHomeViewWhenUserExit();
}
void QVMainViewController::updateHomeViewWhenLoginSuccess() {
    homeViewController()->updateHomeViewWhenLoginSuccess();
}
void QVMainViewController::handleEnterSettingViewEvent() {
    accountViewController()->handleEnterSettingViewEvent();
}
void QVMainViewController::handleEnterTradeRecordsEvent() {
    accountViewController()->handleEnterTradeRecordsEvent();
}
void QVMainViewController::handleEnterBanksEvent() {
    accountViewController()->handleEnterBanksEvent();
}
void QVMainViewController::handleEnterExperienceGoldEvent() {
    accountViewController()->handleEnterExperienceGoldEvent();
}
void QVMainViewController::handleEnterInviteEvent() {
    accountViewController()->handleEnterInviteEvent();
}

// ---- Buttons

void QVMainViewController::storeSeenEventId(const char* key, const OptString& eventId) {
    // An absent id removes the stored one, so seenEventId() finds nothing afterwards. A present id
    // is saved as text, the form the dot checks compare.
    if (eventId) {
        QVBaseLibCommon::saveStateValue(*eventId, key);
    } else {
        QVBaseLibCommon::clearStateValueWithKey(key);
    }
}

void QVMainViewController::handleHomeButtonEvent(platform::ui::Control&) {
    updateBaseViewType(KQVBaseViewTypeHome);
}

void QVMainViewController::handlePlanButtonEvent(platform::ui::Control&) {
    buriedPointEvent("plan", "plan01");
    planListTipView_->setHidden(true);
    // Storing the id keeps the dot hidden when the same id arrives again; a different one will
    // show it.
    storeSeenEventId(KQVNewestPlanListEventIdKey, planListEventId_);
    updateBaseViewType(KQVBaseViewTypePlanList);
}

void QVMainViewController::handleFinancialButtonEvent(platform::ui::Control&) {
    buriedPointEvent("discovery", "discovery01");
    eventTipView_->setHidden(true);
    // The id remembered by the last dot update counts as seen from this press on.
    storeSeenEventId(KQVNewestDiscoverEventIdKey, discoverEventId_);
    updateBaseViewType(KQVBaseViewTypeDiscovery);
}

void QVMainViewController::handleAccountButtonEvent(platform::ui::Control&) {
    buriedPointEvent("mine", "mine01");
    // The account dot is not hidden here, unlike the other two. It depends on the version and
    // experience-gold checks and changes only when updateEventTipViewWithEventId() asks them
    // again.
    updateBaseViewType(KQVBaseViewTypeAccount);
}
