// The home screen's new-user guide: which of the eight overlays a user gets, holding the
// pop-up layers back while one is due or up, saving the step, and closing it.
//
// The decision reads the server's stage (the guide record's status), the step saved for
// the user ("<user id>KQVNewUserTransformStatusKey": the user id followed by the show type)
// and whether more than 12 h have passed since it was saved
// ("<user id>KQVNewUserTransformTimeRecordKey": seconds since 1970; a missing time counts as
// passed). A visitor gets show type 1 once per installation.

#include <initializer_list>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

// The whole installation's mark that a visitor saw the first step (the start-up also sets it
// for a user logged in at launch).
inline constexpr const char kGuideFirstStepKey[] = "KQVNewUserTransformFirstStepKey";
// Used as a suffix behind the user id, so two accounts on one device keep separate records; the
// first-step key above is used whole and counts for the installation.
inline constexpr const char kGuideTimeRecordKey[] = "KQVNewUserTransformTimeRecordKey";
inline constexpr const char kGuideStatusKey[] = "KQVNewUserTransformStatusKey";

// A saved step older than this has "passed".
constexpr double kTransformTwelveHours = 43200.0;
// Counted from the moment the presenter reports its showing animation finished, not from the
// moment the step is asked for.
constexpr double kTransformOverTimeDelay = 15.0;
// The time between closing show type 2 and taking its overlay down.
constexpr double kTransformMoneyDuration = 2.0;
constexpr double kTransformLayerCheckDelay = 0.2;

// Asked afresh at each decision, so a login or logout takes effect without this screen keeping a
// copy of the state.
bool transformUserLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

std::string transformUserId() { return QVUserAccount::sharedUserAccount().userId(); }

// An empty result means nothing was saved, which is not the same as a saved text that matches no
// step: in stage 1 the first gives show type 2, the second gives 0.
std::optional<std::string> savedTransformStep(const std::string& userId) {
    auto value = QVBaseLibCommon::stateObjectForKey(userId + std::string(kGuideStatusKey));
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // A value of another kind is something saved that matches no step.
    return value->dump();
}

// A missing or non-numeric time counts as passed, so the rows that need a recent step cannot match
// without a time record.
bool transformTwelveHoursPassed(const std::string& userId) {
    auto saved = QVBaseLibCommon::stateObjectForKey(userId + std::string(kGuideTimeRecordKey));
    if (!saved || !saved->is_number()) return true;
    // The comparison is strict: saved at 1000, the step has not passed at 44200 (a difference of
    // exactly 43200) and has passed at 44201. A saved time later than now gives a negative
    // difference and counts as not passed.
    return platform::RunLoop::main().now() - saved->get<double>() > kTransformTwelveHours;
}

// The rule table; the first matching row wins, no row gives 0.
QVNewUserTransformShowType transformShowTypeForStage(std::int64_t stage, const std::string& userId,
                                                     const std::optional<std::string>& saved,
                                                     bool passed) {
    // The rows with "nothing" are the entry points of a stage; the others continue from the step
    // saved last.
    const bool nothing = !saved.has_value();
    // Compares the whole text, so for user "42" step(3) matches a saved "423". Must stay in line
    // with what saveNewUserTransformCurrentStatus writes.
    auto step = [&](int n) { return saved && *saved == userId + std::to_string(n); };
    if (stage == 1 && nothing) return 2;
    // Step 2 is saved with a fresh time when it closes, so the check that follows the coins lands
    // here. Once twelve hours have passed, stage 1 with step 2 matches no row and gives 0.
    if (stage == 1 && step(2) && !passed) return 3;
    // Has no time condition, so show type 4 can follow in the same session as soon as 3 closes.
    if (stage == 1 && step(3)) return 4;
    if (stage == 2 && nothing) return 4;
    // Waits for twelve hours because step 4 is saved when it is shown: without the condition, a
    // check soon after would give 5 at once.
    if (stage == 1 && step(4) && passed) return 5;
    // This row and the next split stage 3 by age: step 4 saved an hour ago gives 6, the same step
    // saved 13 hours ago gives 7. Step 6 appears just in the second, so 6 is not repeated while it
    // is recent.
    if (stage == 3 && (step(4) || step(5)) && !passed) return 6;
    if (stage == 3 && (step(4) || step(5) || step(6)) && passed) return 7;
    if (stage == 4 && nothing) return 7;
    if (stage == 5 && (step(6) || step(7))) return 8;
    return 0;
}

// The guide decision for a record and the user of the moment.
QVNewUserTransformShowType transformShowTypeFor(
    const std::shared_ptr<QVNewUserTransformInfoItem>& item) {
    // Read once, so both tests below work on the same login state.
    const bool loggedIn = transformUserLoggedIn();
    // A visitor gets 1 as long as the first-step mark is missing, whether or not there is a
    // record. A logged-in user without a record gets 0, since there is no stage to decide from.
    if (!item || !loggedIn) {
        if (!loggedIn && !QVBaseLibCommon::stateObjectForKey(kGuideFirstStepKey)) return 1;
        return 0;
    }
    // One id serves both look-ups and the comparison, so the step and the time belong to the same
    // user.
    const std::string userId = transformUserId();
    return transformShowTypeForStage(item->status, userId, savedTransformStep(userId),
                                     transformTwelveHoursPassed(userId));
}

// Analytics of showing steps 2 to 8 and of tapping their bubbles.
const char* transformShowEvent(QVNewUserTransformShowType type) {
    // Indexed by show type minus 2: type 2 gives events[0], type 8 gives events[6]. A new show
    // type needs an entry here, one in the bubble table and a wider range test.
    static const char* const events[] = {"homepage01026", "homepage01028", "homepage01030",
                                         "homepage01032", "homepage01034", "homepage01036",
                                         "homepage01038"};
    // Types 0 and 1 give null, which callers have to test; type 1 is reported through the
    // homepage02 module instead.
    return type >= 2 && type <= 8 ? events[type - 2] : nullptr;
}

const char* transformBubbleEvent(QVNewUserTransformShowType type) {
    static const char* const events[] = {"homepage01025", "homepage01027", "homepage01029",
                                         "homepage01031", "homepage01033", "homepage01035",
                                         "homepage01037"};
    return type >= 2 && type <= 8 ? events[type - 2] : nullptr;
}

}  // namespace

// Decides from the kept record and the saved state. A result of 0 changes nothing, neither the
// overlay nor the hold on the pop-up layers.
void QVHomeViewController::handleCheckNewUserTransformStatusEvent() {
    const auto type = transformShowTypeFor(transformInfoItem_);
    if (type != 0) handleShowNewUserTransformStatusViewEvent(type);
}

// Decides whether the pop-up layers may come now or must wait for the guide. The item passed in
// settles the hold, but the step to show is worked out again from transformInfoItem_, so the two
// should describe the same record.
void QVHomeViewController::handleCheckAppOtherLPopLayerEvent(
    const std::shared_ptr<QVNewUserTransformInfoItem>& item) {
    auto& routes = QVAppRoutes::shared();
    if (transformShowTypeFor(item) == 0) {
        // A hold left from a step that never came up (a visitor's first step refused while a
        // screen was in front, then a login) must not keep the layers back for good.
        if (!isShowNewUserView_) routes.setIsPreventedNewUserTransformShow(false);
        routes.checkShowLayerInfo();
        return;
    }
    // Set before the step is shown, so no layer slips in between. It stays set when the showing is
    // refused below because a cover is in front, and the later check finds the layers still held.
    routes.setIsPreventedNewUserTransformShow(true);
    // A step already on screen is left alone; showing again would save a new step and time and
    // restart the animation.
    if (!isShowNewUserView_) handleCheckNewUserTransformStatusEvent();
}

void QVHomeViewController::handleShowNewUserTransformStatusViewEvent(
    QVNewUserTransformShowType showType) {
    // A launch cover, first-run guide or lock screen is in front: it posts the check
    // notification when it goes, and the guide comes then.
    if (QVAppRoutes::shared().isPreventedBirthdayLayerShow()) return;
    // Set before the presenter runs, because closing, the tap handlers and the timed close all
    // branch on showType_, which keeps its value after the overlay is gone.
    showType_ = showType;
    isShowNewUserView_ = true;
    if (transformBgView) view()->bringSubviewToFront(transformBgView);
    // Saved on showing rather than on closing, so the next check moves on even if the step is cut
    // short: with 3 saved in stage 1, it gives 4.
    handleSaveNewUserTransformStatusEvent(showType);
    // A visitor may have no record, and the presenter needs one to carry the show type.
    if (!transformInfoItem_) transformInfoItem_ = std::make_shared<QVNewUserTransformInfoItem>();
    transformInfoItem_->showType = showType;
    // The screen owns the presenter, so a strong reference in this callback would form a cycle if
    // the presenter kept it.
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    if (homePresenter_) {
        homePresenter_->showNewUserTransformStatusView(transformInfoItem_, [weak] {
            if (auto self = weak.lock()) self->handleNewUserTransformViewAnimationFinished();
        });
    }
    if (showType == 1) {
        QVBuriedPointTool::homepage02ModuleBuriedPointEvent("homepage02018");
    } else if (const char* event = transformShowEvent(showType)) {
        QVBuriedPointTool::homepage01ModuleBuriedPointEvent(event);
    }
}

// For show type 2 the write is left to handleNewUserTransformShowTypeTwoEvent. If the step is
// interrupted earlier, nothing is saved and stage 1 gives 2 again.
void QVHomeViewController::handleSaveNewUserTransformStatusEvent(
    QVNewUserTransformShowType showType) {
    // Show type 2 counts as done only when it closes.
    if (showType != 2) saveNewUserTransformCurrentStatus(showType);
}

// Show type 1 sets an installation-wide mark with no time, as a visitor has no user id to file it
// under. Other types write time and step together, so the twelve hours run from the latest step.
// For user "42" and step 4 the saved text is "424".
void QVHomeViewController::saveNewUserTransformCurrentStatus(QVNewUserTransformShowType showType) {
    if (showType == 1) {
        QVBaseLibCommon::saveStateValue(true, kGuideFirstStepKey);
        return;
    }
    const std::string userId = transformUserId();
    QVBaseLibCommon::saveStateValue(platform::RunLoop::main().now(),
                                    userId + std::string(kGuideTimeRecordKey));
    QVBaseLibCommon::saveStateValue(userId + std::to_string(showType),
                                    userId + std::string(kGuideStatusKey));
    // The earnings row draws itself from the saved step.
    if (showType == 3 && tableView) tableView->reloadData();
}

// Starts the countdown to the timed close. The earlier countdown is cancelled first, so a step
// that follows another is not closed by its predecessor's timer.
void QVHomeViewController::handleNewUserTransformViewAnimationFinished() {
    cancelTransformOverTime();
    std::weak_ptr<QVHomeViewController> weak = selfPtr();
    transformOverTimeTask_ = platform::RunLoop::main().postDelayed(
        kTransformOverTimeDelay,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the handler runs, since the handler cancels the pending task and this
            // one is already being carried out.
            self->transformOverTimeTask_ = 0;
            self->handleNewUserTransformStatusOverTimeEvent();
        },
        "new-user guide close");
}

// An id of 0 stands for no pending countdown, which makes repeated calls harmless.
void QVHomeViewController::cancelTransformOverTime() {
    if (transformOverTimeTask_ == 0) return;
    platform::RunLoop::main().cancel(transformOverTimeTask_);
    transformOverTimeTask_ = 0;
}

// Flag, overlay and hold change together; clearing one alone would leave the layers blocked or a
// new step refused. It leaves showType_ as it is, which callers still read afterwards, and does
// not cancel the countdown, which is up to them.
void QVHomeViewController::hideNewUserTransformView() {
    isShowNewUserView_ = false;
    if (transformBgView) transformBgView->setHidden(true);
    QVAppRoutes::shared().setIsPreventedNewUserTransformShow(false);
}

void QVHomeViewController::closeVisitorTransformStep() {
    // Both tests are needed: showType_ still reads 1 after the visitor's step has closed, and a
    // later step on screen must not be taken down.
    if (!isShowNewUserView_ || showType_ != 1) return;
    cancelTransformOverTime();
    hideNewUserTransformView();
}

// The common way to close a step, used by the countdown, the buy button, the bubble and the status
// change. What follows depends on the step: coins for 2, a new check for 3, the pop-up layers for
// the rest.
void QVHomeViewController::handleNewUserTransformStatusOverTimeEvent() {
    cancelTransformOverTime();
    // With the overlay already hidden there is nothing to close, so a late call neither repeats
    // the follow-up nor posts a second layer check.
    if (!transformBgView || transformBgView->isHidden()) return;
    if (showType_ == 2) {
        handleNewUserTransformShowTypeTwoEvent();
        return;
    }
    hideNewUserTransformView();
    if (showType_ == 3) {
        // Stage 1 with step 3 saved goes straight on to show type 4.
        handleCheckNewUserTransformStatusEvent();
        return;
    }
    // The hold was released by the hiding above, so the layers held back may now come, after a
    // short pause.
    platform::RunLoop::main().postDelayed(
        kTransformLayerCheckDelay, [] { QVAppRoutes::shared().checkShowLayerInfo(); },
        "new-user guide layer check");
}

void QVHomeViewController::handleNewUserTransformShowTypeTwoEvent() {
    // Comes before the table reload, because the earnings row draws from the saved step, and
    // before the final check, which needs step 2 with a recent time to reach show type 3.
    saveNewUserTransformCurrentStatus(2);
    if (experienceGoldTipView) {
        experienceGoldTipView->setHidden(true);
        experienceGoldTipView->handleRararViewStopAnimation();
    }
    if (experienceGoldAnimationView) experienceGoldAnimationView->setHidden(false);
    if (homePresenter_) homePresenter_->startTransformMoneyAnimation();
    if (tableView) tableView->reloadData();
    // The screen is held until the coins have fallen.
    auto self = selfPtr();
    platform::RunLoop::main().postDelayed(
        kTransformMoneyDuration,
        [self] {
            if (self->homePresenter_) self->homePresenter_->endTransformMoneyAnimation();
            // Hiding comes before the check: the check may put show type 3 up at once, and hiding
            // afterwards would take down the new step and release its hold.
            self->hideNewUserTransformView();
            self->handleCheckNewUserTransformStatusEvent();
        },
        "new-user guide money");
}

void QVHomeViewController::handleNewUserTransformStatusChangeEvent() {
    handleNewUserTransformStatusOverTimeEvent();
}

// Also reached from a bubble tap in show type 1. It hides the overlay directly instead of using
// the common close, which would post a layer check over the registration.
void QVHomeViewController::handleTransformRegisterTipButtonClickEvent(QVSender) {
    QVBuriedPointTool::homepage02ModuleBuriedPointEvent("homepage02019");
    cancelTransformOverTime();
    // No layer check follows: registration comes first.
    if (isShowNewUserView_) hideNewUserTransformView();
    if (homeEvent_) homeEvent_->handleBuyImmediatelyEvent();
}

void QVHomeViewController::handleTransformBuyTipButtonClickEvent(QVSender) {
    // For show types 4, 5 and 7 closing just hides the overlay and posts the layer check, so
    // showType_ still names the tapped step in the branches below.
    handleNewUserTransformStatusOverTimeEvent();
    if (!homeEvent_) return;
    const std::int64_t demandStatus = transformInfoItem_ ? transformInfoItem_->demandStatus : 0;
    if (showType_ == 4 || showType_ == 5) {
        // These are the same event names that transformBubbleEvent gives for types 4, 5 and 7, so
        // a tap on the ring and one on the bubble count alike; keep them in step.
        QVBuriedPointTool::homepage01ModuleBuriedPointEvent(showType_ == 4 ? "homepage01029"
                                                                           : "homepage01031");
        homeEvent_->handleBindCardEvent(demandStatus);
    } else if (showType_ == 7) {
        QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01035");
        homeEvent_->handleBuyEvent();
    }
}

void QVHomeViewController::handleTransformBubbleButtonClickEvent(QVSender sender) {
    if (showType_ == 1) {
        handleTransformRegisterTipButtonClickEvent(sender);
        return;
    }
    // The step tapped, as closing may already show the next one.
    const auto type = showType_;
    // Holds the record through the calls below, even if the screen is given another one meanwhile.
    const auto item = transformInfoItem_;
    if (homeEvent_) {
        // Types 2 and 3 have no target: tapping their bubble closes the step and records the tap.
        if (type == 4 || type == 5) {
            homeEvent_->handleBindCardEvent(item ? item->demandStatus : 0);
        } else if (type == 6 || type == 8) {
            homeEvent_->handleOpenWebViewEvent(item ? item->linkedUrl : std::string());
        } else if (type == 7) {
            homeEvent_->handleBuyEvent();
        }
    }
    handleNewUserTransformStatusOverTimeEvent();
    if (const char* event = transformBubbleEvent(type))
        QVBuriedPointTool::homepage01ModuleBuriedPointEvent(event);
}

namespace {

// Without a name the view starts with no image, as the bubble and the figure do. Autoresizing
// translation is off because the constraints added later would conflict with those made from the
// frame.
std::shared_ptr<ImageView> transformImageView(const char* name = nullptr) {
    auto v = View::make<ImageView>();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    v->setContentMode(ContentMode::ScaleAspectFit);
    if (name) v->setImage(platform::media::Image::named(name));
    return v;
}

// The ring is decoration: it takes no touches, and the tap area laid over it with the same frame
// does. It stays hidden until a step uses it.
std::shared_ptr<QVRadarView> transformRing(const char* identifier) {
    auto v = View::make<QVRadarView>(Rect{0, 0, 44, 44});
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    v->setUserInteractionEnabled(false);
    v->setHidden(true);
    v->setAccessibilityIdentifier(identifier);
    return v;
}

// Made disabled, so a tap does nothing until the button is enabled for a step.
std::shared_ptr<Button> transformTapArea(const char* identifier) {
    auto b = View::make<Button>();
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->setEnabled(false);
    b->setAccessibilityIdentifier(identifier);
    return b;
}

// Reads as a = b + constant, so the order of the two views decides the sign: with the overlay
// first, a positive trailing constant moves the other view inwards.
LayoutConstraintPtr transformPin(const std::shared_ptr<View>& a, LayoutAttribute aa,
                                 const std::shared_ptr<View>& b, LayoutAttribute ba,
                                 double constant) {
    return LayoutConstraint::constraintWithItem(a, aa, LayoutRelation::Equal, b, ba, 1, constant);
}

// A fixed size has no second view, so the multiplier plays no part and the constant is the length
// in points.
LayoutConstraintPtr transformSize(const std::shared_ptr<View>& a, LayoutAttribute aa,
                                  double constant) {
    return LayoutConstraint::constraintWithItem(a, aa, LayoutRelation::Equal, nullptr,
                                                LayoutAttribute::NotAnAttribute, 0, constant);
}

}  // namespace

// The overlay's layout (what the screen's interface file holds): the bubble centred on the
// overlay and moved by its centre constraints, the figure placed from the overlay's left
// edge (a larger constant puts it further right), the text inside the bubble, the buy ring
// under the bubble from the right edge, the experience-gold ring above it, the register
// ring under it, and the three coins over the experience-gold ring. Each step sets the
// constants (the presenter); the values here are those of a 375-point-wide screen's first
// step.
void QVHomeViewController::buildTransformViews() {
    // Without the overlay the outlets made here stay null, which is why the handlers above test
    // theirs before use.
    auto bg = transformBgView;
    if (!bg) return;
    transformBubbleImageView = transformImageView();
    transformBubbleImageView->setAccessibilityIdentifier("transformBubble");
    transFormFigureImageView = transformImageView();
    transFormFigureImageView->setAccessibilityIdentifier("transformFigure");
    transformTipLabel = View::make<Label>();
    transformTipLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Zero lifts the line limit, so the text wraps within the width its side constraints leave.
    transformTipLabel->setNumberOfLines(0);
    transformTipLabel->setFont(Font::systemFont(13));
    transformTipLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    transformTipLabel->setAlpha(0);
    transformTipLabel->setAccessibilityIdentifier("transformTipLabel");
    transformBubbleButton = transformTapArea("transformBubbleButton");
    registerTipView = transformRing("registerTipView");
    registerTipButton = transformTapArea("registerTipButton");
    registerTipButton->setHidden(true);
    buyTipView = transformRing("buyTipView");
    buyTipButton = transformTapArea("buyTipButton");
    buyTipButton->setHidden(true);
    experienceGoldTipView = transformRing("experienceGoldTipView");
    experienceGoldAnimationView = View::make<View>();
    experienceGoldAnimationView->setTranslatesAutoresizingMaskIntoConstraints(false);
    experienceGoldAnimationView->setUserInteractionEnabled(false);
    experienceGoldAnimationView->setHidden(true);
    // The coins are placed by frame, not by constraints: 24 points wide with gaps of 14, they span
    // 0 to 100, which is the width fixed for their container below.
    transformMoneyLeftImageView = View::make<ImageView>(Rect{0, 0, 24, 24});
    transformMoneyMiddleImageView = View::make<ImageView>(Rect{38, 0, 24, 24});
    transformMoneyRightImageView = View::make<ImageView>(Rect{76, 0, 24, 24});
    for (const auto& coin : {transformMoneyLeftImageView, transformMoneyMiddleImageView,
                             transformMoneyRightImageView}) {
        coin->setImage(platform::media::Image::named("home_transform_money"));
        experienceGoldAnimationView->addSubview(coin);
    }
    // The order of adding is the stacking order, so each tap area lies above the ring or bubble it
    // covers. The list type is spelled out because the views have different classes.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             transformBubbleImageView, transFormFigureImageView, transformTipLabel,
             transformBubbleButton, experienceGoldTipView, experienceGoldAnimationView,
             registerTipView, registerTipButton, buyTipView, buyTipButton})
        bg->addSubview(v);

    // The constraints kept in members are the ones a step can adjust; those created inline in the
    // list below hold for all steps.
    transformBubbleImageViewWidthConstraint =
        transformSize(transformBubbleImageView, LayoutAttribute::Width, 340);
    transformBubbleImageViewHeightConstraint =
        transformSize(transformBubbleImageView, LayoutAttribute::Height, 91);
    // On a 375-point-wide overlay the centre lies at 185.5, so the 340-point bubble runs from 15.5
    // to 355.5.
    transformBubbleImageViewCenterXConstraint = transformPin(
        transformBubbleImageView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, -2);
    transformBubbleImageViewCenterYConstraint = transformPin(
        transformBubbleImageView, LayoutAttribute::CenterY, bg, LayoutAttribute::CenterY, 150);
    transformFigureImageViewWidthConstraint =
        transformSize(transFormFigureImageView, LayoutAttribute::Width, 131);
    transformFigureImageViewHeightConstraint =
        transformSize(transFormFigureImageView, LayoutAttribute::Height, 101);
    // The overlay's left edge from the figure's: a constant of -3 puts the figure 3 points in.
    transformFigureImageViewLeftConstraint = transformPin(
        bg, LayoutAttribute::Leading, transFormFigureImageView, LayoutAttribute::Leading, -3);
    transformFigureImageViewCenterYConstraint =
        transformPin(transFormFigureImageView, LayoutAttribute::CenterY, transformBubbleImageView,
                     LayoutAttribute::CenterY, 0);
    // The left inset of 115 and the right one of 30 leave 340 - 115 - 30 = 195 points for the
    // text.
    transformTipLabelLeftConstraint =
        transformPin(transformTipLabel, LayoutAttribute::Leading, transformBubbleImageView,
                     LayoutAttribute::Leading, 115);
    transformTipLabelRightConstraint =
        transformPin(transformTipLabel, LayoutAttribute::Trailing, transformBubbleImageView,
                     LayoutAttribute::Trailing, -30);
    transformTipLabelTopConstraint =
        transformPin(transformTipLabel, LayoutAttribute::Top, transformBubbleImageView,
                     LayoutAttribute::Top, 30);
    // The overlay comes first, so 71 is the distance inwards: on a 375-point-wide overlay the ring
    // ends at 304 and starts at 260.
    transformBuyTipViewRightConstraint =
        transformPin(bg, LayoutAttribute::Trailing, buyTipView, LayoutAttribute::Trailing, 71);
    transformExperienceGoldTipViewCenterXConstraint = transformPin(
        experienceGoldTipView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, -26);

    auto fixedSize = [](const std::shared_ptr<View>& v, double w, double h) {
        return std::vector<LayoutConstraintPtr>{transformSize(v, LayoutAttribute::Width, w),
                                                transformSize(v, LayoutAttribute::Height, h)};
    };
    // Pins all four edges instead of copying a frame, so the tap area follows when a step moves or
    // resizes the view under it.
    auto sameFrame = [](const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
        std::vector<LayoutConstraintPtr> out;
        for (auto attribute : {LayoutAttribute::Leading, LayoutAttribute::Trailing,
                               LayoutAttribute::Top, LayoutAttribute::Bottom})
            out.push_back(transformPin(a, attribute, b, attribute, 0));
        return out;
    };
    std::vector<LayoutConstraintPtr> all = {
        transformBubbleImageViewWidthConstraint,
        transformBubbleImageViewHeightConstraint,
        transformBubbleImageViewCenterXConstraint,
        transformBubbleImageViewCenterYConstraint,
        transformFigureImageViewWidthConstraint,
        transformFigureImageViewHeightConstraint,
        transformFigureImageViewLeftConstraint,
        transformFigureImageViewCenterYConstraint,
        transformTipLabelLeftConstraint,
        transformTipLabelRightConstraint,
        transformTipLabelTopConstraint,
        transformBuyTipViewRightConstraint,
        transformPin(buyTipView, LayoutAttribute::Top, transformBubbleImageView,
                     LayoutAttribute::Bottom, 16),
        transformExperienceGoldTipViewCenterXConstraint,
        transformPin(experienceGoldTipView, LayoutAttribute::Bottom, transformBubbleImageView,
                     LayoutAttribute::Top, -16),
        transformPin(registerTipView, LayoutAttribute::CenterX, bg, LayoutAttribute::CenterX, 0),
        transformPin(registerTipView, LayoutAttribute::Top, transformBubbleImageView,
                     LayoutAttribute::Bottom, 16),
        transformPin(experienceGoldAnimationView, LayoutAttribute::CenterX, experienceGoldTipView,
                     LayoutAttribute::CenterX, 0),
        transformPin(experienceGoldAnimationView, LayoutAttribute::Bottom, experienceGoldTipView,
                     LayoutAttribute::Top, 0),
    };
    // The coin container is 64 high and stands on the ring's top edge. The coins start in its
    // upper 24 points, which leaves 40 points between them and the ring.
    for (const auto& group :
         {fixedSize(buyTipView, 44, 44), fixedSize(experienceGoldTipView, 44, 44),
          fixedSize(registerTipView, 44, 44), fixedSize(experienceGoldAnimationView, 100, 64),
          sameFrame(transformBubbleButton, transformBubbleImageView),
          sameFrame(buyTipButton, buyTipView), sameFrame(registerTipButton, registerTipView)})
        all.insert(all.end(), group.begin(), group.end());
    // Has to come after the views were added to the overlay: activating a constraint between views
    // without a common ancestor fails.
    LayoutConstraint::activateConstraints(all);
}
