#pragma once
// QVHomeViewController
// The 首页 tab of the main frame (a plain view inside the frame, never a screen of the
// navigation stack). It shows the home feed as a table whose rows depend on the login
// state, a notice bar under the navigation bar, an activity button half tucked behind the
// right edge, a message icon with a badge and, for visitors, a sign-in bar with a login
// button; it runs the new-user guide overlay and, for visitors, snaps the table between
// two resting offsets.
//
// The screen holds no data of its own: the data manager (QVHomeMgr) loads and keeps the
// rows, the presenter (QVHomePresenter) makes, fills and sizes the cells and owns the look
// of the bars and overlays, and the navigation object (QVHomeEvent) opens every target.
// The presenter and the cells report taps through QVHomeEventInterface, which this screen
// forwards unchanged to its QVHomeEvent.
//
// Guarantees:
//  - Main thread only. The main frame creates it once and keeps it.
//  - Every setIsShow(true) asks for the home again and records the page event.
//  - The manager's callback, the pull-to-refresh and the delayed tucks of the activity
//    button hold the screen weakly.
//  - Login and logout change the rows only through the manager.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Model/QVHomeMgr.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

class QVHomePresenter;
class QVRadarView;

// The step of the new-user guide on screen (1 to 8; 0 none).
using QVNewUserTransformShowType = std::int64_t;

class QVHomeViewController : public QVBaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public QVHomeEventInterface {
  public:
    static constexpr const char* kTitle = "首页";
    // Seconds before the activity button tucks itself half away.
    static constexpr double kActivityTuckDelay = 3.0;
    // The delay between a login or unlock and opening the kept deep link, in seconds.
    static constexpr double kDeepLinkDelayAfterLogin = 0.3;

    // Creates the manager, the navigation object and the presenter and starts observing.
    void init() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Collaborators
    const std::shared_ptr<QVHomeMgr>& homeMgr() const { return homeMgr_; }
    const std::shared_ptr<QVHomeEvent>& homeEvent() const { return homeEvent_; }
    const std::shared_ptr<QVHomePresenter>& homePresenter() const { return homePresenter_; }
    const std::shared_ptr<QVNewUserTransformInfoItem>& transformInfoItem() const {
        return transformInfoItem_;
    }
    void setTransformInfoItem(std::shared_ptr<QVNewUserTransformInfoItem> item) {
        transformInfoItem_ = std::move(item);
    }

    // ---- Called by the main frame
    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow);
    // How many home requests the screen has asked for (tab selections, logins).
    int dataRequestCount() const { return dataRequestCount_; }
    void updateHomeViewWhenLoginSuccess();
    void updateHomeViewWhenUserExit();

    // ---- Broadcasts
    void handleLoginSuccessNotification(const platform::Notification& notification);
    // A visitor's first step still up (it asks to register) closes once somebody has logged
    // in, so it neither covers the user's home nor keeps the user's own step away.
    void closeVisitorTransformStep();
    void handleLaunchViewControllerWillDisappearNotification(
        const platform::Notification& notification);

    // ---- The manager's callback
    void handleHomeEvent(QVHomeMgrEventCode code, const std::any& contextObject);

    // ---- QVHomeEventInterface (forwarded to homeEvent)
    void handleBannerEvent(const std::string& link, std::int64_t bannerType) override;
    void handleViewDetailEvent() override;
    void handleBuyImmediatelyEvent() override;
    void handleBuyEvent() override;
    void handleWithdrawEvent() override;
    void handleOpenWebViewEvent(const std::string& link) override;
    void handleHomeEarningsEvent(QVHomeEarningsEventType type,
                                 const std::shared_ptr<QVHomeRowObject>& contextObject) override;
    void handleOpenAnnouncementListEvent() override;
    void handleHomeSecurityEvent(const std::string& link) override;
    void handleCloseHomeRestrictionBuyViewControllerEvent(
        const std::shared_ptr<platform::ui::ViewController>& viewController) override;
    void handleHomePlanLayerMainButtonEvent(const std::shared_ptr<QVHomeRowObject>& item) override;
    void handleHomePlanLayerSecondButtonEvent(
        const std::shared_ptr<QVHomeRowObject>& item) override;

    // ---- Table (forwarded to the presenter, except the row count)
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section) override;
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView,
                                              long section) override;
    void tableView_willDisplayCell_forRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::TableViewCell& cell,
        const platform::ui::IndexPath& indexPath) override;

    // ---- Scrolling and the visitor's sign-in bar
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;
    // The page height P and the first rest T of the visitor's feed.
    static double visitorPageHeight(bool isIPhoneX);
    // Where the main frame's tab bar (and the home indicator under it on X-class screens)
    // starts on the screen: it is drawn over the foot of the home tab.
    static double tabBarTop(bool isIPhoneX);
    static double visitorFirstRest();
    // The gap u under the sign-in bar by screen-size class.
    static double signInBarGap();
    double lastContentOffset() const { return lastContentOffset_; }
    bool scrollAnimating() const { return scrollAnimating_; }
    bool isUserDragging() const { return isUserDragging_; }
    bool securityShowed() const { return securityShowed_; }

    // ---- Own bar views
    void handleAnnouncementsEvent(QVSender sender);
    void handleHomeNoticeIconButtonEvent(QVSender sender);
    void handleHomeNoticeJumpTypeEvent(QVSender sender);
    void handleHomeActivityButtonEvent(QVSender sender);
    void handleLoginButtonEvent(QVSender sender);
    // The activity button's enlarged tap area: a swipe to the right tucks the button, a tap
    // or a swipe to the left acts as a tap on the button.
    void handleExpandTapRangeTouch(double beginX, double endX);
    void animateToFullExposed();
    void animateToHalfExposed();
    // Fully (0) or half exposed (minus half the width), without animation.
    void setActivityButtonFullExposed();
    void setActivityButtonHalfExposed();
    bool isActivityButtonFullExposed() const;

    // ---- New-user guide (the state machine lives in its own source file)
    QVNewUserTransformShowType showType() const { return showType_; }
    bool isShowNewUserView() const { return isShowNewUserView_; }
    void handleCheckNewUserTransformStatusEvent();
    void handleCheckAppOtherLPopLayerEvent(const std::shared_ptr<QVNewUserTransformInfoItem>& item);
    void handleShowNewUserTransformStatusViewEvent(QVNewUserTransformShowType showType);
    void handleSaveNewUserTransformStatusEvent(QVNewUserTransformShowType showType);
    void saveNewUserTransformCurrentStatus(QVNewUserTransformShowType showType);
    void handleNewUserTransformViewAnimationFinished();
    void handleNewUserTransformStatusOverTimeEvent();
    void handleNewUserTransformShowTypeTwoEvent();
    void handleNewUserTransformStatusChangeEvent();
    void handleTransformRegisterTipButtonClickEvent(QVSender sender);
    void handleTransformBuyTipButtonClickEvent(QVSender sender);
    void handleTransformBubbleButtonClickEvent(QVSender sender);

    // ---- Outlets (made in code when the view loads)
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> topBackgroundView;
    std::shared_ptr<platform::ui::View> bottomBackgroundView;
    platform::ui::LayoutConstraintPtr tableViewTopConstraint;
    // Notice bar.
    std::shared_ptr<platform::ui::View> homeNoticeContainerView;
    std::shared_ptr<platform::ui::Button> homeNoticeIconButton;
    std::shared_ptr<platform::ui::Button> homeNoticeTextButton;
    std::shared_ptr<platform::ui::ImageView> homeNoticeHalfCircleImageView;
    platform::ui::LayoutConstraintPtr homeNoticeTextButtonWidthLayoutConstraint;
    platform::ui::LayoutConstraintPtr homeNoticeTextButtonLeftLayoutConstraint;
    platform::ui::LayoutConstraintPtr homeNoticeContainerViewTopConstraint;
    platform::ui::LayoutConstraintPtr homeNoticeHalfCircleImageViewLeftLayoutConstraint;
    platform::ui::LayoutConstraintPtr homeNoticeContainerTextButtonWidthLayoutConstraint;
    // Activity button.
    std::shared_ptr<platform::ui::Button> homeRedEnvelopeButton;
    std::shared_ptr<platform::ui::View> homeExpandTapRangeView;
    platform::ui::LayoutConstraintPtr homeRedEnvelopeButtonTopConstraint;
    platform::ui::LayoutConstraintPtr homeRedEnvelopeButtonWidthConstraint;
    platform::ui::LayoutConstraintPtr homeRedEnvelopeButtonRightConstraint;
    // Sign-in bar.
    std::shared_ptr<platform::ui::View> homeSignInView;
    std::shared_ptr<QVCommonButton> loginButton;
    std::shared_ptr<platform::ui::ImageView> experienceGoldImageView;
    platform::ui::LayoutConstraintPtr homeSignInViewTopConstraint;
    platform::ui::LayoutConstraintPtr experienceGlodImageViewHeightConstraint;
    // Guide overlay.
    std::shared_ptr<platform::ui::View> transformBgView;
    std::shared_ptr<QVRadarView> registerTipView;
    std::shared_ptr<QVRadarView> buyTipView;
    std::shared_ptr<QVRadarView> experienceGoldTipView;
    std::shared_ptr<platform::ui::Label> transformTipLabel;
    std::shared_ptr<platform::ui::Button> registerTipButton;
    std::shared_ptr<platform::ui::Button> transformBubbleButton;
    std::shared_ptr<platform::ui::Button> buyTipButton;
    std::shared_ptr<platform::ui::View> experienceGoldAnimationView;
    std::shared_ptr<platform::ui::ImageView> transformBubbleImageView;
    std::shared_ptr<platform::ui::ImageView> transFormFigureImageView;
    std::shared_ptr<platform::ui::ImageView> transformMoneyLeftImageView;
    std::shared_ptr<platform::ui::ImageView> transformMoneyMiddleImageView;
    std::shared_ptr<platform::ui::ImageView> transformMoneyRightImageView;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewWidthConstraint;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewHeightConstraint;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewCenterXConstraint;
    platform::ui::LayoutConstraintPtr transformBubbleImageViewCenterYConstraint;
    platform::ui::LayoutConstraintPtr transformFigureImageViewWidthConstraint;
    platform::ui::LayoutConstraintPtr transformFigureImageViewHeightConstraint;
    platform::ui::LayoutConstraintPtr transformFigureImageViewLeftConstraint;
    platform::ui::LayoutConstraintPtr transformFigureImageViewCenterYConstraint;
    platform::ui::LayoutConstraintPtr transformTipLabelLeftConstraint;
    platform::ui::LayoutConstraintPtr transformTipLabelRightConstraint;
    platform::ui::LayoutConstraintPtr transformTipLabelTopConstraint;
    platform::ui::LayoutConstraintPtr transformBuyTipViewRightConstraint;
    platform::ui::LayoutConstraintPtr transformExperienceGoldTipViewCenterXConstraint;

    // The enlarged tap area's touches.
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::ui::Touch>& touches) override;

  private:
    void setupSubviews();
    void setUpHomeNoticeUI();
    void buildViews();
    void applyBackgroundColors(double y);
    bool snapTable(double y);
    void scheduleHalfExposed();
    std::shared_ptr<QVHomeViewController> selfPtr();
    void buildTransformViews();
    // The guide's timed close, and taking its overlay down (the layers released).
    void cancelTransformOverTime();
    void hideNewUserTransformView();
    // The presenter's side (its own source file).
    void attachHomePresenter();
    void handOverViewsToPresenter();
    void presenterUpdate(const std::any& extras);
    void presenterSetIsHomeNoticeExpand(bool expand);
    void presenterToggleNotice();
    void presenterSetRestrictionBuyViewHiden(bool hidden);
    void presenterHandleUserExit();
    void presenterWillDisplayCell(platform::ui::TableView& tableView,
                                  platform::ui::TableViewCell& cell,
                                  const platform::ui::IndexPath& indexPath);

    std::shared_ptr<QVHomeMgr> homeMgr_;
    // Set once the manager's data has reloaded the table (viewDidLoad skips its own reload).
    bool tableReloadedWithData_ = false;
    std::shared_ptr<QVHomeEvent> homeEvent_;
    std::shared_ptr<QVHomePresenter> homePresenter_;
    std::shared_ptr<QVNewUserTransformInfoItem> transformInfoItem_;

    bool isShow_ = false;
    int dataRequestCount_ = 0;
    QVNewUserTransformShowType showType_ = 0;
    bool isShowNewUserView_ = false;
    platform::RunLoop::TaskId transformOverTimeTask_ = 0;
    double lastContentOffset_ = 0;
    bool scrollAnimating_ = false;
    bool isUserDragging_ = false;
    bool securityShowed_ = false;
    double homeExpandTapRangeViewTouchBeginX_ = 0;
    double homeExpandTapRangeViewTouchEndX_ = 0;
};
