/*
 * Runs the home screen: it builds the views in code, asks the manager for data, shows what the
 * manager reports and hands actions from rows and bars to the event object. init has to come
 * first, because it creates the manager and the event object that later methods use without a
 * check; viewDidLoad then builds the views before it loads the cache. Results come back through
 * one callback that switches on a code. The login state decides how scrolling behaves: a visitor's
 * table glides between two rests and brings up a sign-in bar, while a signed-in user's table
 * scrolls freely.
 */
#include "QVHome/Controller/QVHomeViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNewToastView.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"

using platform::ui::Button;
using platform::ui::ImageView;
using platform::ui::LayoutAttribute;
using platform::ui::LayoutConstraint;
using platform::ui::LayoutConstraintPtr;
using platform::ui::LayoutRelation;
using platform::ui::Rect;
using platform::ui::View;

namespace {

// Broadcasts of the launch cover and of the screens in front of the guide.
constexpr const char kHomeLaunchWillDisappearNotification[] =
    "LaunchViewControllerWillDisappearNotification";
constexpr const char kHomeTransformStatusCheckNotification[] =
    "KQVNewUserTransformStatusCheckNotification";
// The main frame's tab bar (the sign-in bar waits just below the visible area).
constexpr double kHomeTabBarHeight = 55;
// Other sizes follow from this one: the tap area is 1.5 × 60 = 90 points square, and a tucked
// button hides 60 / 2 = 30 points.
constexpr double kHomeActivityButtonSize = 60;
constexpr double kHomeNoticeHeight = 30;
constexpr double kHomeSignInHeight = 70;
constexpr std::uint32_t kHomeDarkBackground = 0xFF373737;
constexpr std::uint32_t kHomeWhite = 0xFFFFFFFF;
constexpr std::uint32_t kHomeBarBackground = 0xFFFFF4DC;
constexpr double kHomeActivityAnimation = 0.5;
constexpr double kHomeSignInAnimation = 0.3;
// The visitor's snap: where a scroll turns towards the other rest.
constexpr double kHomeSnapThreshold = 150;

// Gives "a = b + constant" and leaves it to the caller to add the result to a view. The order of
// the two views sets the sign: with the inner view first, a 15-point inset on the trailing side is
// written as -15; with the outer view first it would be 15.
LayoutConstraintPtr homeConstraint(const std::shared_ptr<View>& a, LayoutAttribute attrA,
                                   const std::shared_ptr<View>& b, LayoutAttribute attrB,
                                   double constant) {
    return LayoutConstraint::constraintWithItem(a, attrA, LayoutRelation::Equal, b, attrB, 1,
                                                constant);
}

// There is no second view here, so the constant alone is the size and the multiplier of 0 has
// nothing to act on.
LayoutConstraintPtr homeSize(const std::shared_ptr<View>& a, LayoutAttribute attr,
                             double constant) {
    return LayoutConstraint::constraintWithItem(a, attr, LayoutRelation::Equal, nullptr,
                                                LayoutAttribute::NotAnAttribute, 0, constant);
}

platform::ui::ImagePtr homeImageNamed(const std::string& name) {
    return platform::media::Image::named(name);
}

// Asked afresh on each call rather than remembered, so the scroll callbacks change their behaviour
// with the first event after a login or logout.
bool homeLoginned() { return QVUserAccount::sharedUserAccount().isLoginned(); }

}  // namespace

// shared_from_this works only once a shared_ptr owns the object. That is why the callbacks and
// observers are set up in init and not in a constructor.
std::shared_ptr<QVHomeViewController> QVHomeViewController::selfPtr() {
    return std::static_pointer_cast<QVHomeViewController>(shared_from_this());
}

void QVHomeViewController::init() {
    QVBaseViewController::init();
    // The screen owns the manager and the manager keeps the callback, so a strong pointer in the
    // callback would be a cycle that keeps both alive.
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    homeMgr_ = std::make_shared<QVHomeMgr>();
    homeMgr_->setHomeEventCallBackBlock([weak](QVHomeMgrEventCode code, const std::any& context) {
        if (auto self = weak.lock()) self->handleHomeEvent(code, context);
    });
    homeEvent_ = std::make_shared<QVHomeEvent>();
    homeEvent_->setPaymentMgr(std::make_shared<QVPaymentMgr>());
    attachHomePresenter();

    // Observation starts here, before any view exists. A login or launch broadcast can therefore
    // arrive early, which is why their handlers test view pointers before using them.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver<QVHomeViewController>(
        selfPtr(), KQVLoginSuccessNotification,
        [](QVHomeViewController& home, const platform::Notification& note) {
            home.handleLoginSuccessNotification(note);
        });
    center.addObserver<QVHomeViewController>(
        selfPtr(), kHomeLaunchWillDisappearNotification,
        [](QVHomeViewController& home, const platform::Notification& note) {
            home.handleLaunchViewControllerWillDisappearNotification(note);
        });
    center.addObserver<QVHomeViewController>(
        selfPtr(), kHomeTransformStatusCheckNotification,
        [](QVHomeViewController& home, const platform::Notification&) {
            home.handleCheckNewUserTransformStatusEvent();
        });
}

// ---- View

void QVHomeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // These three calls depend on their order: the first creates the views, the second styles and
    // wires them, and the third hands them to the presenter. The later ones use the pointers
    // without testing them.
    buildViews();
    setupSubviews();
    setUpHomeNoticeUI();
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    tableView->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->homeMgr_->homeDataNetRequest();
    }));
    // Cleared before loadCache, because a data-ready event raised during that call sets the flag
    // and the end of this method reads it.
    tableReloadedWithData_ = false;
    homeMgr_->loadCache();
    // The detour over the global queue ends in a block on the main queue. That block cannot run
    // while this method still occupies the main thread, so the launch request starts after the
    // view has been set up.
    platform::DispatchQueue::globalQueue()->async([] {
        platform::DispatchQueue::mainQueue()->async(
            [] { QVAppRoutes::shared().launchDataRequest(); });
    });
    // Moves the bar from the root's lower edge, where buildViews put it, to its waiting place: on
    // a 568-point screen 568 - 55 = 513, the top of the tab bar.
    homeSignInViewTopConstraint->setConstant(QVDeviceInfo::screenHeight() - kHomeTabBarHeight);
    // A user is signed in already: the visitor's sign-in bar has nothing to offer.
    homeSignInView->setHidden(homeLoginned());
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    // The other classes keep the height of 30 that buildViews gave the picture.
    if (sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S) {
        experienceGlodImageViewHeightConstraint->setConstant(25);
    } else if (sizeType == KQVDeviceScreenSize6Plus) {
        experienceGlodImageViewHeightConstraint->setConstant(35);
    }
    // A cached reply has filled the table already: reloading again would lay every visible
    // cell out a second time within the launch.
    if (!tableReloadedWithData_) tableView->reloadData();
}

void QVHomeViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(kHomeWhite));
    const auto bounds = root->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;

    // Behind the table: the colours an over-scroll shows.
    topBackgroundView = View::make<View>(Rect{0, 0, width, height / 2});
    // A fixed height with a flexible lower margin keeps this half attached to the top edge when
    // the root changes size. The other half uses the mirrored mask and stays attached to the
    // bottom.
    topBackgroundView->setAutoresizingMask(platform::ui::FlexibleWidth |
                                           platform::ui::FlexibleBottomMargin);
    bottomBackgroundView = View::make<View>(Rect{0, height / 2, width, height / 2});
    bottomBackgroundView->setAutoresizingMask(platform::ui::FlexibleWidth |
                                              platform::ui::FlexibleTopMargin);
    topBackgroundView->setBackgroundColor(QVColor::colorWithValue(kHomeWhite));
    bottomBackgroundView->setBackgroundColor(QVColor::colorWithValue(kHomeDarkBackground));
    // Positions 0, 1 and 2 put both colour halves behind the table. The table's own background is
    // clear, so the colours show wherever no cell covers them.
    root->insertSubview(topBackgroundView, 0);
    root->insertSubview(bottomBackgroundView, 1);

    tableView = View::make<platform::ui::TableView>(Rect{0, 64, width, height - 64});
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView->setBackgroundColor(platform::ui::Color::clear());
    tableView->setAccessibilityIdentifier("homeTable");
    tableView->setDataSource(
        std::static_pointer_cast<platform::ui::TableViewDataSource>(selfPtr()));
    tableView->setDelegate(std::static_pointer_cast<platform::ui::TableViewDelegate>(selfPtr()));
    root->insertSubview(tableView, 2);
    // The 64 is a starting value; setupSubviews sets the final one for the device. The constraint
    // is kept in a member for that reason.
    tableViewTopConstraint =
        homeConstraint(tableView, LayoutAttribute::Top, root, LayoutAttribute::Top, 64);
    root->addConstraints(
        {tableViewTopConstraint,
         homeConstraint(tableView, LayoutAttribute::Leading, root, LayoutAttribute::Leading, 0),
         homeConstraint(tableView, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing, 0),
         homeConstraint(tableView, LayoutAttribute::Bottom, root, LayoutAttribute::Bottom, 0)});

    // Notice bar: the icon, the stretchable text button and its half-circle end.
    homeNoticeContainerView = View::make<View>();
    homeNoticeContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    homeNoticeContainerView->setAccessibilityIdentifier("homeNotice");
    root->addSubview(homeNoticeContainerView);
    homeNoticeContainerViewTopConstraint = homeConstraint(
        homeNoticeContainerView, LayoutAttribute::Top, root, LayoutAttribute::Top, 32);
    homeNoticeIconButton = View::make<Button>();
    homeNoticeIconButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    homeNoticeIconButton->setAccessibilityIdentifier("homeNoticeIcon");
    homeNoticeIconButton->setImage(homeImageNamed("home_notice_icon"),
                                   platform::ui::ControlStateNormal);
    // The bar spans the icon and the title's width (the constant the presenter sets).
    homeNoticeContainerTextButtonWidthLayoutConstraint =
        homeConstraint(homeNoticeContainerView, LayoutAttribute::Width, homeNoticeIconButton,
                       LayoutAttribute::Width, 0);
    // With a constant of 0 the bar is just as wide as its 30-point icon; a constant of 120 makes
    // it 150. The left edge stays fixed, so the bar grows to the right.
    root->addConstraints(
        {homeNoticeContainerViewTopConstraint,
         homeConstraint(homeNoticeContainerView, LayoutAttribute::Leading, root,
                        LayoutAttribute::Leading, 0),
         homeNoticeContainerTextButtonWidthLayoutConstraint,
         homeSize(homeNoticeContainerView, LayoutAttribute::Height, kHomeNoticeHeight)});
    homeNoticeTextButton = View::make<Button>();
    homeNoticeTextButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    homeNoticeTextButton->setAccessibilityIdentifier("homeNoticeText");
    homeNoticeTextButton->titleLabel()->setFont(QVFont::fontSize(12));
    homeNoticeTextButton->setTitleColor(QVColor::colorWithValue(0xFF976A01),
                                        platform::ui::ControlStateNormal);
    homeNoticeHalfCircleImageView = View::make<ImageView>();
    homeNoticeHalfCircleImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The icon is added last so that it is drawn over the title, which can then slide back behind
    // it.
    homeNoticeContainerView->addSubview(homeNoticeTextButton);
    homeNoticeContainerView->addSubview(homeNoticeHalfCircleImageView);
    homeNoticeContainerView->addSubview(homeNoticeIconButton);
    // The title starts after the icon; folded, it slides back behind it.
    homeNoticeTextButtonLeftLayoutConstraint =
        homeConstraint(homeNoticeTextButton, LayoutAttribute::Leading, homeNoticeIconButton,
                       LayoutAttribute::Trailing, 0);
    homeNoticeTextButtonWidthLayoutConstraint =
        homeSize(homeNoticeTextButton, LayoutAttribute::Width, 0);
    homeNoticeHalfCircleImageViewLeftLayoutConstraint =
        homeConstraint(homeNoticeHalfCircleImageView, LayoutAttribute::Leading,
                       homeNoticeContainerView, LayoutAttribute::Leading, 0);
    homeNoticeContainerView->addConstraints(
        {homeNoticeTextButtonLeftLayoutConstraint, homeNoticeTextButtonWidthLayoutConstraint,
         homeConstraint(homeNoticeTextButton, LayoutAttribute::Top, homeNoticeContainerView,
                        LayoutAttribute::Top, 0),
         homeConstraint(homeNoticeTextButton, LayoutAttribute::Bottom, homeNoticeContainerView,
                        LayoutAttribute::Bottom, 0),
         homeNoticeHalfCircleImageViewLeftLayoutConstraint,
         homeSize(homeNoticeHalfCircleImageView, LayoutAttribute::Width, kHomeNoticeHeight / 2),
         homeConstraint(homeNoticeHalfCircleImageView, LayoutAttribute::Top,
                        homeNoticeContainerView, LayoutAttribute::Top, 0),
         homeConstraint(homeNoticeHalfCircleImageView, LayoutAttribute::Bottom,
                        homeNoticeContainerView, LayoutAttribute::Bottom, 0),
         homeConstraint(homeNoticeIconButton, LayoutAttribute::Leading, homeNoticeContainerView,
                        LayoutAttribute::Leading, 0),
         homeSize(homeNoticeIconButton, LayoutAttribute::Width, kHomeNoticeHeight),
         homeConstraint(homeNoticeIconButton, LayoutAttribute::Top, homeNoticeContainerView,
                        LayoutAttribute::Top, 0),
         homeConstraint(homeNoticeIconButton, LayoutAttribute::Bottom, homeNoticeContainerView,
                        LayoutAttribute::Bottom, 0)});

    // Activity button, half tucked behind the right edge, and its enlarged tap area.
    homeRedEnvelopeButton = View::make<Button>();
    homeRedEnvelopeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    homeRedEnvelopeButton->setAccessibilityIdentifier("homeActivity");
    homeRedEnvelopeButton->setHidden(true);
    root->addSubview(homeRedEnvelopeButton);
    homeRedEnvelopeButtonTopConstraint =
        homeConstraint(homeRedEnvelopeButton, LayoutAttribute::Top, root, LayoutAttribute::Top, 77);
    homeRedEnvelopeButtonWidthConstraint =
        homeSize(homeRedEnvelopeButton, LayoutAttribute::Width, kHomeActivityButtonSize);
    // The root is the first item here, so the sign is reversed: 0 puts the button flush with the
    // right edge, and a negative constant pushes it out. At -30 the button's trailing edge lies 30
    // points beyond the screen.
    homeRedEnvelopeButtonRightConstraint = homeConstraint(
        root, LayoutAttribute::Trailing, homeRedEnvelopeButton, LayoutAttribute::Trailing, 0);
    root->addConstraints(
        {homeRedEnvelopeButtonTopConstraint, homeRedEnvelopeButtonWidthConstraint,
         homeRedEnvelopeButtonRightConstraint,
         homeSize(homeRedEnvelopeButton, LayoutAttribute::Height, kHomeActivityButtonSize)});
    homeExpandTapRangeView = View::make<View>();
    homeExpandTapRangeView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // This view takes no touches itself, so whatever lies beneath it stays usable. touchesBegan
    // and touchesEnded use it only as a rectangle to test points against.
    homeExpandTapRangeView->setUserInteractionEnabled(false);
    root->addSubview(homeExpandTapRangeView);
    // Tied to the button's trailing edge, so the area moves with it. With the button tucked by 30
    // points, 60 of the area's 90 points are still on screen.
    root->addConstraints(
        {homeConstraint(homeExpandTapRangeView, LayoutAttribute::CenterY, homeRedEnvelopeButton,
                        LayoutAttribute::CenterY, 0),
         homeConstraint(homeExpandTapRangeView, LayoutAttribute::Trailing, homeRedEnvelopeButton,
                        LayoutAttribute::Trailing, 0),
         homeSize(homeExpandTapRangeView, LayoutAttribute::Width, kHomeActivityButtonSize * 1.5),
         homeSize(homeExpandTapRangeView, LayoutAttribute::Height, kHomeActivityButtonSize * 1.5)});

    // Sign-in bar: the experience-gold picture over the login button.
    homeSignInView = View::make<View>();
    homeSignInView->setTranslatesAutoresizingMaskIntoConstraints(false);
    homeSignInView->setAccessibilityIdentifier("homeSignIn");
    root->addSubview(homeSignInView);
    // A top equal to the root's height places the bar entirely below the visible area until
    // viewDidLoad gives it its waiting place.
    homeSignInViewTopConstraint =
        homeConstraint(homeSignInView, LayoutAttribute::Top, root, LayoutAttribute::Top, height);
    root->addConstraints({homeSignInViewTopConstraint,
                          homeConstraint(homeSignInView, LayoutAttribute::Leading, root,
                                         LayoutAttribute::Leading, 0),
                          homeConstraint(homeSignInView, LayoutAttribute::Trailing, root,
                                         LayoutAttribute::Trailing, 0),
                          homeSize(homeSignInView, LayoutAttribute::Height, kHomeSignInHeight)});
    experienceGoldImageView = View::make<ImageView>();
    experienceGoldImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    experienceGoldImageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    loginButton = View::make<QVCommonButton>();
    loginButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    loginButton->setTitle("注册/登录", platform::ui::ControlStateNormal);
    loginButton->setAccessibilityIdentifier("homeLogin");
    homeSignInView->addSubview(experienceGoldImageView);
    homeSignInView->addSubview(loginButton);
    experienceGlodImageViewHeightConstraint =
        homeSize(experienceGoldImageView, LayoutAttribute::Height, 30);
    homeSignInView->addConstraints(
        {homeConstraint(experienceGoldImageView, LayoutAttribute::Top, homeSignInView,
                        LayoutAttribute::Top, 0),
         homeConstraint(experienceGoldImageView, LayoutAttribute::CenterX, homeSignInView,
                        LayoutAttribute::CenterX, 0),
         homeSize(experienceGoldImageView, LayoutAttribute::Width, 200),
         experienceGlodImageViewHeightConstraint,
         homeConstraint(loginButton, LayoutAttribute::Leading, homeSignInView,
                        LayoutAttribute::Leading, 15),
         homeConstraint(loginButton, LayoutAttribute::Trailing, homeSignInView,
                        LayoutAttribute::Trailing, -15),
         homeConstraint(loginButton, LayoutAttribute::Bottom, homeSignInView,
                        LayoutAttribute::Bottom, 0),
         homeSize(loginButton, LayoutAttribute::Height, 44)});

    // Guide overlay: laid over everything, hidden until a guide step shows.
    transformBgView = View::make<View>(bounds);
    transformBgView->setAutoresizingMask(platform::ui::FlexibleWidth |
                                         platform::ui::FlexibleHeight);
    // The leading byte is the alpha: B3 is 179 of 255, about 70 % black, so the page shows through
    // dimmed.
    transformBgView->setBackgroundColor(QVColor::colorWithValue(0xB3000000));
    transformBgView->setAccessibilityIdentifier("homeTransform");
    transformBgView->setHidden(true);
    // Added after the table and the bars so that it covers them. setHidden is what turns the
    // overlay on and off; it is not taken out of the tree between steps.
    root->addSubview(transformBgView);
    buildTransformViews();
}

void QVHomeViewController::setupSubviews() {
    auto bar = navigationBar();
    const bool iPhoneX = isIPhoneX();
    // The bar's gradient picture, tiled behind its items; a plain warm colour without it.
    if (auto image = homeImageNamed(iPhoneX ? "home_navigationbar_background_gradient_iphoneX"
                                            : "home_navigationbar_background_gradient")) {
        auto tile = View::make<ImageView>(bar->bounds());
        tile->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        tile->setImage(image);
        bar->insertSubview(tile, 0);
    } else {
        bar->setBackgroundColor(QVColor::colorWithValue(kHomeBarBackground));
    }
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    bar->setRightBarItemText(
        std::nullopt, std::string("icon_message"), std::string("icon_message"),
        QVTargetAction::make(selfPtr(), &QVHomeViewController::handleAnnouncementsEvent));
    bar->resetLeftBarItem();
    if (auto title = homeImageNamed("home_navigationtbartitle")) {
        bar->setTitleImageViewWithImage(title);
    } else {
        bar->setBarTitle(kTitle);
    }
    QVAppRoutes::shared().updateRightBadgeWithAnnouncementId(
        QVAppRoutes::shared().latestAnnounceId());
    loginButton->setCommonButtonStyle(8);
    // The white plate of style 8 leaves the title as it is: gold, as its pressed rim.
    loginButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556),
                               platform::ui::ControlStateNormal);
    view()->bringSubviewToFront(homeNoticeContainerView);
    // Both positions keep the button 13 points below the table's top: 101 - 88 on iPhone X and 77
    // - 64 elsewhere. Changing one of the two constants alone would break that distance.
    homeRedEnvelopeButtonTopConstraint->setConstant(iPhoneX ? 101 : 77);
    tableViewTopConstraint->setConstant(iPhoneX ? 88 : 64);

    // The button must not be null, since addTarget is called on it directly; the guide's buttons
    // therefore have to exist by now. The stored closure is weak, because the screen owns the
    // buttons, and it passes the tapped control on as the sender.
    auto wire = [this, weak](const std::shared_ptr<Button>& button,
                             void (QVHomeViewController::*action)(QVSender)) {
        button->addTarget(
            std::weak_ptr<const void>(selfPtr()),
            [weak, action](platform::ui::Control& control) {
                if (auto self = weak.lock()) ((*self).*action)(control.shared_from_this());
            },
            platform::ui::ControlEventTouchUpInside);
    };
    wire(homeNoticeIconButton, &QVHomeViewController::handleHomeNoticeIconButtonEvent);
    wire(homeNoticeTextButton, &QVHomeViewController::handleHomeNoticeJumpTypeEvent);
    wire(homeRedEnvelopeButton, &QVHomeViewController::handleHomeActivityButtonEvent);
    wire(loginButton, &QVHomeViewController::handleLoginButtonEvent);
    wire(registerTipButton, &QVHomeViewController::handleTransformRegisterTipButtonClickEvent);
    wire(buyTipButton, &QVHomeViewController::handleTransformBuyTipButtonClickEvent);
    wire(transformBubbleButton, &QVHomeViewController::handleTransformBubbleButtonClickEvent);
}

void QVHomeViewController::setUpHomeNoticeUI() {
    if (auto background = homeImageNamed("homenoticebackground")) {
        const double w = background->size().width;
        auto stretched = background->resizableImageWithCapInsets({0, 2, 0, w - 2});
        // The same picture serves all three states, so the bar keeps its look while it is pressed.
        for (unsigned state :
             {platform::ui::ControlStateNormal, platform::ui::ControlStateHighlighted,
              platform::ui::ControlStateSelected})
            homeNoticeTextButton->setBackgroundImage(stretched, state);
    }
    homeNoticeHalfCircleImageView->setImage(homeImageNamed("homenoticebackgroundhalfcircle"));
    // Comes after buildViews and setupSubviews, so the presenter receives views that exist and are
    // already wired.
    handOverViewsToPresenter();
    // The 24 points between 56 and 32 match the difference between the table's two top positions,
    // 88 and 64, so the notice keeps its place relative to the table.
    homeNoticeContainerViewTopConstraint->setConstant(isIPhoneX() ? 56 : 32);
    transformBgView->setUserInteractionEnabled(true);
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    // The overlay keeps the recognizer and the screen keeps the overlay, hence the weak pointer. A
    // tap on the dimmed area moves the guide on through the same kind of handler the guide's
    // buttons use.
    transformBgView->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
        [weak](platform::ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->handleNewUserTransformStatusChangeEvent();
        }));
}

void QVHomeViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // The button is null until the view has been built, and there is nothing to tuck before that.
    if (!homeRedEnvelopeButton) return;
    // A slide still running is dropped first, so the tucked position set next is final and takes
    // effect without animation.
    homeRedEnvelopeButton->layer().removeAllAnimations();
    setActivityButtonHalfExposed();
}

void QVHomeViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    // The table and its cells each have a separator inset. This clears the table's, and
    // tableView_willDisplayCell_forRowAtIndexPath clears the one of each cell; both are needed for
    // lines over the full width.
    if (tableView) tableView->setSeparatorInset({0, 0, 0, 0});
}

// ---- Main frame

void QVHomeViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    if (isShow) {
        view()->setHidden(false);
        // Each time the frame shows the screen a new request is sent, even if rows are present
        // already; those rows stay visible until the reply comes.
        ++dataRequestCount_;
        homeMgr_->homeDataNetRequest();
        const bool loginned = homeLoginned();
        const char* page = loginned ? "homepage01" : "homepage02";
        QVBuriedPointTool::buriedPointEvent(page, page);
        // Only a signed-in user's activity button is tucked away by this path; for a visitor it
        // keeps the position it has.
        if (loginned) scheduleHalfExposed();
        return;
    }
    view()->setHidden(true);
    // Hiding leaves the button fully out, so the next showing begins with all of it visible.
    // Running animations and pending layout are finished first, so the new position is not part of
    // a slide.
    homeRedEnvelopeButton->layer().removeAllAnimations();
    view()->layoutIfNeeded();
    setActivityButtonFullExposed();
}

// Only the cache is read here. The network request after a login is sent by
// handleLoginSuccessNotification.
void QVHomeViewController::updateHomeViewWhenLoginSuccess() {
    presenterSetRestrictionBuyViewHiden(false);
    homeMgr_->loadCache();
}

// Returns the screen to the visitor's state. The pointer tests allow a logout before the view was
// built. The cache is loaded last, so the events it raises meet a presenter and a sign-in bar that
// have already been switched over.
void QVHomeViewController::updateHomeViewWhenUserExit() {
    isShowNewUserView_ = false;
    if (transformBgView) transformBgView->setHidden(true);
    QVAppRoutes::shared().setIsPreventedNewUserTransformShow(false);
    presenterHandleUserExit();
    if (homeSignInView) homeSignInView->setHidden(false);
    homeMgr_->loadCache();
}

void QVHomeViewController::handleLoginSuccessNotification(const platform::Notification& note) {
    closeVisitorTransformStep();
    presenterSetIsHomeNoticeExpand(true);
    ++dataRequestCount_;
    homeMgr_->homeDataNetRequest();
    // The loading toast appears only when the manager has no data for the signed-in user and there
    // is a view to show it in. handleHomeEvent takes it down when the request finishes.
    if (!homeMgr_->isHaveLoginData() && isViewLoaded())
        QVNewToastView::sharedNewToastViewWithText("加载中...")->showInView(view(), 30);
    // The bar is put back to its waiting place as well as hidden, so a later logout shows it there
    // and not where the last scroll left it.
    if (homeSignInViewTopConstraint)
        homeSignInViewTopConstraint->setConstant(QVDeviceInfo::screenHeight() - kHomeTabBarHeight);
    if (homeSignInView) homeSignInView->setHidden(true);
    // The user's feed starts at its top, not at the visitor's second rest.
    if (tableView) tableView->setContentOffset({0, 0});
    if (homeRedEnvelopeButton) setActivityButtonFullExposed();
    // The unlock screens send themselves with the broadcast; the login manager sends nothing.
    if (note.object.has_value()) scheduleHalfExposed();
    // The block captures nothing of the screen, so the deep link is handled even if the screen has
    // gone by the time the delay is over.
    platform::RunLoop::main().postDelayed(kDeepLinkDelayAfterLogin,
                                          [] { QVAppRoutes::shared().handleDeepLinkWithParams(); });
}

void QVHomeViewController::handleLaunchViewControllerWillDisappearNotification(
    const platform::Notification&) {
    if (!homeRedEnvelopeButton) return;
    // The button is first brought out fully and tucked away after the delay, so it can be seen
    // whole once the launch cover has left.
    setActivityButtonFullExposed();
    scheduleHalfExposed();
}

// ---- The manager's codes

void QVHomeViewController::handleHomeEvent(QVHomeMgrEventCode code, const std::any& context) {
    // The code decides what the context holds: a QVRequestError or a string for nothing to show, a
    // string for the two message codes, a shared pointer for the guide's record. The pointer form
    // of any_cast returns null on another type instead of throwing, so a mismatch ends in the
    // plain case.
    switch (code) {
        case QVHomeMgrEventCodeDataReady:
            // Data can arrive before the view has been loaded. The flag is set only after a real
            // reload, since viewDidLoad skips its own reload on the strength of it.
            if (tableView) {
                tableView->reloadData();
                tableReloadedWithData_ = true;
            }
            // A reply without rows leaves a failure view that is already up where it is.
            if (!homeMgr_->itemList()->empty()) hideLoadFailure();
            presenterUpdate(context);
            // The home is up: what the app left open before it ended is told now.
            QVTradeOutcomeUnknown::askLeftOpen();
            return;
        case QVHomeMgrEventCodeNothingToShow: {
            if (!isViewLoaded()) return;
            const auto* text = std::any_cast<std::string>(&context);
            // The activity went with the rows; the next rows bring it back.
            if (homeRedEnvelopeButton) homeRedEnvelopeButton->setHidden(true);
            // The failure view keeps the retry block beyond this call, so the block must not hold
            // the manager strongly.
            std::weak_ptr<QVHomeMgr> weakMgr = homeMgr_;
            auto retry = [weakMgr] {
                if (auto mgr = weakMgr.lock()) mgr->homeDataNetRequest();
            };
            // A request error is passed on whole, so it is tried before the text. When the context
            // holds neither, the failure is shown without a message of its own.
            if (const auto* refusal = std::any_cast<QVRequestError>(&context)) {
                showLoadFailure(false, *refusal, retry);
                return;
            }
            showLoadFailure(false, text ? OptString(*text) : std::nullopt, retry);
            return;
        }
        case QVHomeMgrEventCodeMessage:
        case QVHomeMgrEventCodeUnexpectedReply:
            // A page pushed over the home keeps its own toast: the home speaks only on screen.
            if (const auto* text = std::any_cast<std::string>(&context);
                text && isViewLoaded() && view()->window())
                QVToastView::sharedToastViewWithText(*text)->showInView(
                    view(), code == QVHomeMgrEventCodeMessage ? 1.5 : 3.0);
            return;
        case QVHomeMgrEventCodeRequestFinished:
            // Only the home's own loading toast ends here, not one another page shows.
            if (isViewLoaded()) {
                // The toasts are shared by the whole app, so ownership is read from the view tree:
                // the toast's parent has to be this screen's view or lie somewhere under it. A
                // toast that is on no view has no parent and is left alone.
                const auto ownsToast = [this](const platform::ui::View& toast) {
                    auto parent = toast.superview();
                    return parent && (parent.get() == view().get() ||
                                      parent->isDescendantOfView(view().get()));
                };
                if (auto toast = QVToastView::sharedToastView(); ownsToast(*toast)) toast->hide();
                if (auto toast = QVNewToastView::sharedNewToastView(); ownsToast(*toast))
                    toast->hide();
            }
            if (tableView && tableView->refreshHeader() &&
                tableView->refreshHeader()->isRefreshing())
                tableView->refreshHeader()->endRefreshing();
            return;
        case QVHomeMgrEventCodeTransformInfo: {
            // any_cast gives a pointer to the stored shared pointer. A wrong type and a stored
            // null both end as a null record, and the check below is called in either case.
            auto item = std::any_cast<std::shared_ptr<QVNewUserTransformInfoItem>>(&context);
            transformInfoItem_ = item ? *item : nullptr;
            handleCheckAppOtherLPopLayerEvent(transformInfoItem_);
            return;
        }
        default:
            return;
    }
}

// ---- QVHomeEventInterface

void QVHomeViewController::handleBannerEvent(const std::string& link, std::int64_t bannerType) {
    homeEvent_->handleBannerEvent(link, bannerType);
}
void QVHomeViewController::handleViewDetailEvent() { homeEvent_->handleViewDetailEvent(); }
void QVHomeViewController::handleBuyImmediatelyEvent() { homeEvent_->handleBuyImmediatelyEvent(); }
void QVHomeViewController::handleBuyEvent() { homeEvent_->handleBuyEvent(); }
void QVHomeViewController::handleWithdrawEvent() { homeEvent_->handleWithdrawEvent(); }
void QVHomeViewController::handleOpenWebViewEvent(const std::string& link) {
    homeEvent_->handleOpenWebViewEvent(link);
}
void QVHomeViewController::handleHomeEarningsEvent(
    QVHomeEarningsEventType type, const std::shared_ptr<QVHomeRowObject>& contextObject) {
    homeEvent_->handleHomeEarningsEvent(type, contextObject);
    // The event object has run by now, so the cells built by this reload read what it changed. The
    // other earnings events do not need a new layout.
    if (type == QVHomeEarningsEventTypeShowAmount && tableView) tableView->reloadData();
}
void QVHomeViewController::handleOpenAnnouncementListEvent() {
    homeEvent_->handleOpenAnnouncementListEvent();
    // Opening the list counts as having seen the announcements, so the badge goes off. This also
    // covers the bar's message button, whose handler calls this method.
    if (auto bar = navigationBar()) bar->setIsRightBadgeShow(false);
}
void QVHomeViewController::handleHomeSecurityEvent(const std::string& link) {
    homeEvent_->handleHomeSecurityEvent(link);
}
void QVHomeViewController::handleCloseHomeRestrictionBuyViewControllerEvent(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
    homeEvent_->handleCloseHomeRestrictionBuyViewControllerEvent(viewController);
}
void QVHomeViewController::handleHomePlanLayerMainButtonEvent(
    const std::shared_ptr<QVHomeRowObject>& item) {
    homeEvent_->handleHomePlanLayerMainButtonEvent(item);
}
void QVHomeViewController::handleHomePlanLayerSecondButtonEvent(
    const std::shared_ptr<QVHomeRowObject>& item) {
    homeEvent_->handleHomePlanLayerSecondButtonEvent(item);
}

// ---- Own bar views

void QVHomeViewController::handleAnnouncementsEvent(QVSender) { handleOpenAnnouncementListEvent(); }

void QVHomeViewController::handleHomeNoticeIconButtonEvent(QVSender) { presenterToggleNotice(); }

void QVHomeViewController::handleHomeNoticeJumpTypeEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent("homepage01", "homepage01007");
    auto notice = homeMgr_->homeNoticeItem();
    // Without a notice the type is 0, which falls to the default and does nothing. The cases may
    // therefore use the notice without testing it.
    switch (notice ? notice->announcementJumpType : 0) {
        case 1:
            homeEvent_->handleOpenWebViewEvent(notice->linkUrl);
            return;
        case 2:
            homeEvent_->handleViewDetailEvent();
            return;
        case 3:
            homeEvent_->handleHomeAnnouncementJumpAddRateEvent();
            return;
        case 4:
            homeEvent_->handleHomeAnnouncementJumpDiscoveryEvent();
            return;
        default:
            return;
    }
}

void QVHomeViewController::handleHomeActivityButtonEvent(QVSender) {
    // The first tap on a tucked button only slides it out and is not counted as a click; a tap on
    // the fully visible button opens the activity.
    if (!isActivityButtonFullExposed()) {
        animateToFullExposed();
        return;
    }
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01039");
    auto activity = homeMgr_->homeActivityItem();
    // The numbers are not those of the notice: here 2 is the add-rate page and 3 the detail page,
    // while in handleHomeNoticeJumpTypeEvent 2 is the detail page and 3 add-rate. The two switches
    // cannot be merged as they stand.
    switch (activity ? activity->homeActivityJumpType : 0) {
        case 1:
            homeEvent_->handleOpenWebViewEvent(activity->activityLinkUrl);
            return;
        case 2:
            homeEvent_->handleHomeAnnouncementJumpAddRateEvent();
            return;
        case 3:
            homeEvent_->handleViewDetailEvent();
            return;
        case 4:
            homeEvent_->handleHomeAnnouncementJumpDiscoveryEvent();
            return;
        default:
            return;
    }
}

void QVHomeViewController::handleLoginButtonEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent("homepage02", "homepage02017");
    // Login has no event of its own here: the button goes the way of an immediate purchase.
    homeEvent_->handleBuyImmediatelyEvent();
}

void QVHomeViewController::handleExpandTapRangeTouch(double beginX, double endX) {
    homeExpandTapRangeViewTouchBeginX_ = beginX;
    homeExpandTapRangeViewTouchEndX_ = endX;
    // A move to the right tucks the button away: from 20 to 45 the difference is 25. No movement,
    // or a move to the left, counts as a tap on the button, which slides it out or opens the
    // activity. The null sender is fine because that handler ignores its argument.
    if (endX - beginX > 0) {
        animateToHalfExposed();
    } else {
        handleHomeActivityButtonEvent(nullptr);
    }
}

void QVHomeViewController::touchesBegan(const std::vector<platform::ui::Touch>& touches) {
    QVBaseViewController::touchesBegan(touches);
    if (!homeExpandTapRangeView || touches.empty()) return;
    // The touch comes in window coordinates, and a null source view stands for the window. The
    // resulting x is relative to the tap area, which itself moves with the button.
    const auto at =
        homeExpandTapRangeView->convertPointFromView(touches.front().locationInWindow, nullptr);
    if (homeExpandTapRangeView->pointInside(at)) homeExpandTapRangeViewTouchBeginX_ = at.x;
}

void QVHomeViewController::touchesEnded(const std::vector<platform::ui::Touch>& touches) {
    QVBaseViewController::touchesEnded(touches);
    if (!homeExpandTapRangeView || touches.empty()) return;
    const auto at =
        homeExpandTapRangeView->convertPointFromView(touches.front().locationInWindow, nullptr);
    // A touch that is lifted outside the area neither slides nor opens anything.
    if (homeExpandTapRangeView->pointInside(at))
        handleExpandTapRangeTouch(homeExpandTapRangeViewTouchBeginX_, at.x);
}

void QVHomeViewController::animateToFullExposed() {
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    // The setter changes the constant and forces a layout inside the animation block; that layout
    // is what makes the move gradual.
    View::animateWithDuration(kHomeActivityAnimation, [weak] {
        if (auto self = weak.lock()) self->setActivityButtonFullExposed();
    });
}

void QVHomeViewController::animateToHalfExposed() {
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    View::animateWithDuration(kHomeActivityAnimation, [weak] {
        if (auto self = weak.lock()) self->setActivityButtonHalfExposed();
    });
}

void QVHomeViewController::setActivityButtonFullExposed() {
    if (!homeRedEnvelopeButtonRightConstraint) return;
    homeRedEnvelopeButtonRightConstraint->setConstant(0);
    // Called directly, this moves the button at once; called from an animation block, it is the
    // step that gets animated. Without it the new constant would wait for the next layout pass and
    // miss the animation.
    view()->layoutIfNeeded();
}

void QVHomeViewController::setActivityButtonHalfExposed() {
    if (!homeRedEnvelopeButtonRightConstraint) return;
    // With a width of 60 this gives -30, so half of the button lies beyond the right edge. It is
    // taken from the width constraint, so it follows a changed width.
    homeRedEnvelopeButtonRightConstraint->setConstant(
        -homeRedEnvelopeButtonWidthConstraint->constant() / 2);
    view()->layoutIfNeeded();
}

bool QVHomeViewController::isActivityButtonFullExposed() const {
    // Comparing a double with 0 exactly works because setActivityButtonFullExposed writes a plain
    // 0 and the tucked value is half the width away from it. Before the views exist the answer is
    // true.
    return !homeRedEnvelopeButtonRightConstraint ||
           homeRedEnvelopeButtonRightConstraint->constant() == 0;
}

void QVHomeViewController::scheduleHalfExposed() {
    // Held weakly: the screen lives as long as the frame, and a screen dropped with a
    // pending tuck must not be destroyed inside the run loop's own bookkeeping.
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    // Earlier tucks are not cancelled. If several are pending, each sets the same constant, so the
    // later ones change nothing while the button is still tucked.
    platform::RunLoop::main().postDelayed(kActivityTuckDelay, [weak] {
        if (auto self = weak.lock()) self->animateToHalfExposed();
    });
}

// ---- Table

long QVHomeViewController::numberOfSectionsInTableView(platform::ui::TableView&) { return 1; }

long QVHomeViewController::tableView_numberOfRowsInSection(platform::ui::TableView&, long) {
    return static_cast<long>(homeMgr_->itemList()->size());
}

void QVHomeViewController::tableView_willDisplayCell_forRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::TableViewCell& cell,
    const platform::ui::IndexPath& indexPath) {
    presenterWillDisplayCell(table, cell, indexPath);
    cell.setSeparatorInset({0, 0, 0, 0});
}

// ---- Scrolling

double QVHomeViewController::tabBarTop(bool isIPhoneX) {
    // On a 667-point screen this is 667 - 55 = 612; for iPhone X at 812 points it is 812 - 55 - 34
    // = 723.
    return QVDeviceInfo::screenHeight() - kHomeTabBarHeight - (isIPhoneX ? 34 : 0);
}

double QVHomeViewController::visitorPageHeight(bool isIPhoneX) {
    // The visible height between the navigation bar and the tab bar, which is also the distance
    // between the visitor's two rests. With a tab bar top of 612 and a navigation bar of 64 it is
    // 548.
    return tabBarTop(isIPhoneX) - QVNavigationBar::navigationBarHeight();
}

double QVHomeViewController::visitorFirstRest() {
    // The table's offset at the upper rest. On class 4S the visitor's page rests 69 points down
    // instead of at the very top, and the lower rest moves by the same amount.
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 69 : 0;
}

double QVHomeViewController::signInBarGap() {
    // The space kept between the sign-in bar's lower edge and the end of the visitor's page, by
    // screen class. Class 4S falls to the default, but both scroll handlers place its bar without
    // this gap.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize5S:
            return 5;
        case KQVDeviceScreenSize6Plus:
            return 30;
        case KQVDeviceScreenSizeX:
            return 40;
        default:
            return 20;
    }
}

void QVHomeViewController::applyBackgroundColors(double y) {
    const double v = view()->bounds().size.height;
    const auto dark = QVColor::colorWithValue(kHomeDarkBackground);
    const auto white = QVColor::colorWithValue(kHomeWhite);
    // Around the middle the upper half is white and the lower half dark. With a view height of 600
    // the limit is 100: at an offset of 120 both halves are dark, at -120 both are white, so a
    // long pull past either end uncovers a single colour.
    topBackgroundView->setBackgroundColor(y >= v / 6 ? dark : white);
    bottomBackgroundView->setBackgroundColor(y <= -v / 6 ? white : dark);
}

// The visitor's glide towards the nearer rest; true when one started.
bool QVHomeViewController::snapTable(double y) {
    const double p = visitorPageHeight(isIPhoneX());
    const double t = visitorFirstRest();
    std::optional<double> target;
    // lastContentOffset_ is the offset where the drag began, so this is the direction of the whole
    // gesture. Take p = 500 and t = 0. Going down, 100 returns to 0 and 200 goes on to 500. Going
    // up, the limit is 500 - 150 = 350, so 400 returns to 500 and 300 goes to 0.
    if (y > lastContentOffset_) {
        if (y > t && y < kHomeSnapThreshold) {
            target = t;
        } else if (y >= kHomeSnapThreshold && y < p + t) {
            target = p + t;
            QVBuriedPointTool::homepage02ModuleBuriedPointEvent("homepage02014");
        }
    } else {
        if (y > t && y < p + t - kHomeSnapThreshold) {
            target = t;
        } else if (y >= p + t - kHomeSnapThreshold && y < p + t) {
            target = p + t;
        }
    }
    // No target means the table is at a rest or outside the range between the two; the caller then
    // has to lower its flag, since no end-of-animation callback will come.
    if (!target) return false;
    tableView->setContentOffset({0, *target}, true);
    return true;
}

void QVHomeViewController::scrollViewDidScroll(platform::ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    applyBackgroundColors(y);
    // A signed-in user gets the background colours and nothing more: no glide and no moving bar.
    if (homeLoginned()) return;
    // A glide may start only when the finger is off and no other glide is running. In practice
    // that is the free run after a drag that ended with speed.
    if (!scrollAnimating_ && !isUserDragging_) {
        // The flag goes up before the glide, whose own scrolls come back here.
        scrollAnimating_ = true;
        if (!snapTable(y)) scrollAnimating_ = false;
    }
    // Once shown, the bar moves with the table, since its top falls by one point for each point of
    // offset. With p = 500, a height of 70 and a gap of 20, the top is 1000 - 500 - 90 = 410 at
    // the lower rest and 910 at offset 0, below the page. Class 4S has a formula of its own that
    // counts the first rest.
    if (securityShowed_) {
        const double p = visitorPageHeight(isIPhoneX());
        const double t = visitorFirstRest();
        const double h = homeSignInView->frame().size.height;
        const double top = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S
                               ? 2 * p + 2 * t - y - h + 15
                               : 2 * p - y - (h + signInBarGap());
        homeSignInViewTopConstraint->setConstant(top);
        // Laid out at once rather than in the next pass, so the bar does not trail behind the
        // table while it scrolls.
        homeSignInView->setNeedsLayout();
        homeSignInView->layoutIfNeeded();
        view()->layoutIfNeeded();
    }
}

void QVHomeViewController::scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) {
    if (homeLoginned()) return;
    // The start of the drag is the reference for the direction in snapTable and for the decision
    // in scrollViewDidEndScrollingAnimation.
    lastContentOffset_ = scrollView.contentOffset().y;
    isUserDragging_ = true;
}

void QVHomeViewController::scrollViewDidEndDragging(platform::ui::ScrollView& scrollView,
                                                    bool decelerate) {
    if (homeLoginned()) return;
    // With speed left, more scroll events follow, and lowering the flag lets scrollViewDidScroll
    // begin the glide from one of them. Without speed none would come, so the glide is started
    // here; the flag stays up so that the glide's own scroll events do not start a second one.
    if (decelerate) {
        isUserDragging_ = false;
        return;
    }
    isUserDragging_ = true;
    snapTable(scrollView.contentOffset().y);
}

void QVHomeViewController::scrollViewDidEndScrollingAnimation(
    platform::ui::ScrollView& scrollView) {
    if (homeLoginned()) return;
    scrollAnimating_ = false;
    // The bar is brought up once, and only by a glide that ended further down than the drag began.
    // A glide back to the upper rest stops here.
    if (scrollView.contentOffset().y <= lastContentOffset_ || securityShowed_) return;
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) {
        // Class 4S has no entrance animation: setting the flag is enough, and the next scroll
        // event places the bar.
        securityShowed_ = true;
        return;
    }
    const double p = visitorPageHeight(isIPhoneX());
    const double h = homeSignInView->frame().size.height;
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    View::animateWithDuration(
        kHomeSignInAnimation,
        [weak, p, h] {
            auto self = weak.lock();
            if (!self) return;
            // This equals the formula in scrollViewDidScroll at an offset of p: 2p - p - (h +
            // gap). With p = 500, h = 70 and a gap of 20 both give 410, so the bar does not jump
            // when that method takes over.
            self->homeSignInViewTopConstraint->setConstant(p - (h + signInBarGap()));
            self->homeSignInView->layoutIfNeeded();
            self->view()->layoutIfNeeded();
        },
        [weak](bool) {
            // Set only when the animation has ended, so that scroll events in the meantime do not
            // move the bar against it.
            if (auto self = weak.lock()) self->securityShowed_ = true;
        });
}
