/*
 * Hosts the gesture view full screen and turns its delegate calls into dismissal, unlock or
 * logout. The factories build the view once, and each appearance refits the grid's square and
 * refreshes the top area. Three fields carry state between callbacks: index_ tracks the shake,
 * eventLinkUrl_ takes the page picked after a shake to the unlock that opens it, and
 * userTransformIndex_ tells viewWillDisappear that an unlock came before it.
 */
#include "QVGestureView/Controller/GestureViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVGestureView/Model/GestureTool.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using platform::ui::Rect;

namespace {

// Names shared with the session manager and the home screen, which live above this folder.
constexpr const char kGestureLoginSuccessNotification[] = "KQVLoginSuccessNotification";
constexpr const char kGestureUserTransformCheckNotification[] =
    "KQVNewUserTransformStatusCheckNotification";
constexpr const char kGestureShakeKey[] = "QVShakeKey";
constexpr const char kGestureEarningStatusKey[] = "KQVEarningStatus";
constexpr long kGestureReloginEnterType = 1;

// The grid's square: 257 points at the 375-point width, centred, a little lower on the
// smallest screens and a little higher on the tall ones.
Rect gestureSquare(const Rect& bounds) {
    // At 375 by 667 points the side is 257, the left edge (375 - 257) / 2 = 59 and the default top
    // (667 - 257 + 5) / 2 = 207.5.
    const double side = 257 * QVDeviceInfo::uiScaleForWidth();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    double top = (height - side + 5) / 2;
    // Measured from the exact vertical centre, the default top lies 2.5 points lower, the 4S top
    // 10 lower and the X top 5 higher.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            top = (height - side + 20) / 2;
            break;
        case KQVDeviceScreenSizeX:
            top = (height - side) / 2 - 5;
            break;
        default:
            break;
    }
    return Rect{(width - side) / 2, top, side, side};
}

}  // namespace

// ---- GestureBaseViewController

std::shared_ptr<GestureBaseViewController> GestureBaseViewController::initWithType(
    GestureViewType gestureType) {
    // Creation takes two steps because setupWithType calls shared_from_this, which needs an object
    // already owned by a shared_ptr and so can't run in the constructor.
    auto screen = make<GestureBaseViewController>();
    screen->setupWithType(gestureType);
    return screen;
}

void GestureBaseViewController::setupWithType(GestureViewType gestureType) {
    auto root = view();
    // The frame has to be set before the gesture view is created, since both the view's size and
    // the first grid square are taken from root's bounds.
    root->setFrame(platform::ui::Screen::mainScreen().bounds());
    setIsHiddenNavigationBar(true);
    gestureView_ = GestureView::initWithType(gestureType, root->bounds());
    // Autoresizing stretches only the hosted view. The square inside it is an explicit rectangle,
    // which layoutGestureSquare computes again when the size has changed.
    gestureView_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    gestureView_->setWeakViewController(shared_from_this());
    gestureView_->setDelegate(
        std::static_pointer_cast<GestureBaseViewController>(shared_from_this()));
    gestureView_->setAccessibilityIdentifier("gestureView");
    gestureView_->setBackgroundImage(platform::media::Image::named("gestureBackground"));
    gestureView_->setNormalGestureNodeImage(platform::media::Image::named("Gesture.png"));
    gestureView_->setSelectedGestureNodeImage(platform::media::Image::named("Gesture_press.png"));
    gestureView_->setLineWidth(6);
    gestureView_->setLineColor(platform::ui::Color::white(1, 0.3));
    gestureView_->setGestureContentViewRect(gestureSquare(root->bounds()));
    root->addSubview(gestureView_);
}

void GestureBaseViewController::layoutGestureSquare() {
    if (!gestureView_) return;
    const Rect square = gestureSquare(view()->bounds());
    const Rect now = gestureView_->gestureContentViewRect();
    // The height needs no test because gestureSquare gives width and height the same side. An
    // unchanged square is not set again.
    if (square.origin.x != now.origin.x || square.origin.y != now.origin.y ||
        square.size.width != now.size.width)
        gestureView_->setGestureContentViewRect(square);
}

std::int64_t GestureBaseViewController::currentWrongNumber() const {
    return gestureView_ ? gestureView_->currentWrongNumber() : 0;
}

void GestureBaseViewController::setCurrentWrongNumber(std::int64_t number) {
    // Without a hosted view the number is dropped, so call this after setupWithType.
    if (gestureView_) gestureView_->setInitWrongNumber(number);
}

// ---- GestureViewController

std::shared_ptr<GestureViewController> GestureViewController::initWithType(
    GestureViewType gestureType) {
    // Hides the base factory of the same name, which would create a plain
    // GestureBaseViewController without the shake and session handling.
    auto screen = make<GestureViewController>();
    screen->setupWithType(gestureType);
    return screen;
}

GestureViewType GestureViewController::gestureType() const {
    auto view = gestureView();
    // A screen without its view reports the verify road.
    return view ? view->currentType() : GestureViewTypeVerify;
}

void GestureViewController::viewDidLoad() {
    GestureBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // The member starts at 0, which motionBegan ignores; from here on a shake can start.
    index_ = 1;
    userTransformIndex_ = 0;
}

bool GestureViewController::shakeAllowed() const {
    // Both switches must be on. They are read again at each call, so a change counts from the next
    // check without rebuilding the screen.
    return QVBaseLibCommon::stateBoolForKey(kGestureShakeKey) &&
           QVBaseLibCommon::stateBoolForKey(kGestureEarningStatusKey);
}

void GestureViewController::viewWillAppear(bool animated) {
    GestureBaseViewController::viewWillAppear(animated);
    // Presented, the view has its final size now.
    layoutGestureSquare();
    if (auto view = gestureView()) view->setShakeTipViewHidden(!shakeAllowed());
    updateGestureTopViewData();
    // Drops a link left from an earlier showing, so a later unlock doesn't open an old page.
    eventLinkUrl_.clear();
    // Paired with the reset in viewWillDisappear; without that one the birthday layer would stay
    // held back after this screen has gone.
    QVAppRoutes::shared().setIsPreventedBirthdayLayerShow(true);
}

void GestureViewController::viewDidAppear(bool animated) {
    GestureBaseViewController::viewDidAppear(animated);
    // Motion events go to the first responder, so the screen has to take that role to notice a
    // shake.
    if (shakeAllowed() && index_ == 1) becomeFirstResponder();
}

void GestureViewController::viewWillDisappear(bool animated) {
    GestureBaseViewController::viewWillDisappear(animated);
    QVAppRoutes::shared().setIsPreventedBirthdayLayerShow(false);
    if (userTransformIndex_ == 1) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kGestureUserTransformCheckNotification);
    }
}

void GestureViewController::viewDidDisappear(bool animated) {
    GestureBaseViewController::viewDidDisappear(animated);
    // A screen dismissed by any road is never shown again; one only covered by another
    // screen stays the lock.
    if (isBeingDismissed() || !presentingViewController())
        QVAppRoutes::shared().handleDismissGestureOrTouchIDViewControllerAnimated(false);
}

void GestureViewController::updateGestureTopViewData() {
    auto view = gestureView();
    if (!view) return;
    view->refreshHeadImage();
    view->topDayLabel()->setText(QVDate::currentSystemDay());
    view->topWeekLabel()->setText(QVDate::currentSystemWeek());
    view->topMonthLabel()->setText(QVDate::currentSystemMonthAbbreviated());
    for (const auto& label : {view->topDayLabel(), view->topWeekLabel(), view->topMonthLabel()})
        label->sizeToFit();
    const auto tip = QVBaseLibCommon::stateObjectForKey(KQVUserHeadTipDescriptionKey);
    // The order of the tests matters: get_ref throws on a value that isn't a string, so presence
    // and type are checked first. A missing, non-text or empty tip leads to the default saying.
    const bool hasTip = tip && tip->is_string() && !tip->get_ref<const std::string&>().empty();
    view->topDescriptionLabel()->setText(hasTip ? tip->get<std::string>()
                                                : std::string(KQVUserHeadTipDefaultDescription));
    // The labels have new sizes after sizeToFit, so the view must place them again.
    view->setNeedsLayout();
}

// ---- Shake

void GestureViewController::motionBegan(platform::ui::MotionType motion) {
    if (motion != platform::ui::MotionType::Shake) return;
    if (!shakeAllowed() || index_ != 1) return;
    platform::ui::AudioServicesPlaySystemSound(platform::ui::kSystemSoundID_Vibrate);
    // Marks the shake as under way: motionEnded acts only on 0, and a further motionBegan neither
    // vibrates nor changes anything until index_ is 1 again.
    index_ = 0;
}

void GestureViewController::motionEnded(platform::ui::MotionType motion) {
    if (motion != platform::ui::MotionType::Shake) return;
    if (!shakeAllowed() || index_ != 0) return;
    QVBuriedPointTool::registerModuleBuriedPointEvent("register013");
    const auto& show = showShakeResultView();
    if (!show) {
        // Nothing to show: a new shake may start.
        index_ = 1;
        return;
    }
    // The hook may keep the callback for as long as the reward is up; a weak hold lets the screen
    // go meanwhile, and the callback then does nothing.
    std::weak_ptr<GestureViewController> weakSelf =
        std::static_pointer_cast<GestureViewController>(shared_from_this());
    show([weakSelf](bool closed, const std::string& link) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->index_ = 1;
        // The link is only stored here, as the app is still locked; inputPasswordSuccess opens it.
        // A closed reward leaves eventLinkUrl_ as it was.
        if (!closed) self->eventLinkUrl_ = link;
    });
}

void GestureViewController::motionCancelled(platform::ui::MotionType motion) {
    (void)motion;
    index_ = 1;
}

std::function<void(GestureViewController::ShakeResultBlock)>&
GestureViewController::showShakeResultView() {
    // One hook serves all screens. It is returned by reference so that it can be installed by
    // assignment, and as a local static it exists from the first call, whatever the start-up
    // order.
    static std::function<void(ShakeResultBlock)> hook;
    return hook;
}

// ---- Outcomes of the view

void GestureViewController::handleDismissEvent() {
    // The completion captures a copy of the block and not the screen, so it can run after the
    // screen is freed or its block replaced.
    auto block = dissmissBlock_;
    dismissViewControllerAnimated(false, [block] {
        if (block) block();
    });
}

void GestureViewController::settingPasswordSuccess(GestureView& view) {
    (void)view;
    // Tests whether a value is stored, not what it is: a switch the user turned off is stored as
    // false and stays off.
    if (!QVBaseLibCommon::stateObjectForKey(kGestureShakeKey))
        QVBaseLibCommon::saveStateValue(true, kGestureShakeKey);
    handleDismissEvent();
    userTransformIndex_ = 0;
}

void GestureViewController::inputPasswordSuccess(GestureView& view) {
    (void)view;
    auto self = shared_from_this();  // the session manager drops its hold below
    GestureTool::clearCurrentWrongNumber();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        kGestureLoginSuccessNotification, self);
    // Set before the screen goes: its going away is what tells home to check the guide.
    userTransformIndex_ = 1;
    // Copied before the lock screens are closed, so nothing that happens to the field during the
    // closing changes which page opens afterwards.
    const std::string link = eventLinkUrl_;
    QVAppRoutes::shared().handleDismissGestureOrTouchIDViewControllerAnimated(true);
    if (!link.empty()) QVBaseUICommon::showWebViewControllerWithUrl(link);
}

void GestureViewController::makeAccountLogout(GestureView& view) {
    (void)view;
    // Keeps the screen alive to the end: closing the lock screens may release the other holders,
    // and userTransformIndex_ is still written in the last line.
    auto self = shared_from_this();
    auto& routes = QVAppRoutes::shared();
    routes.handleDismissGestureOrTouchIDViewControllerAnimated(true);
    routes.handleUserExitLoginEvent();
    // The stack is emptied and home selected before login is presented, so login comes up over the
    // home screen and not over a page of the account just left.
    if (auto root = routes.rootNavigationCotroller()) root->popToRootViewControllerAnimated(false);
    routes.updateBaseViewType(KQVBaseViewTypeHome);
    routes.handlePresentUserLoginViewControllerWithLoginTypeEvent(kGestureReloginEnterType);
    userTransformIndex_ = 0;
}
