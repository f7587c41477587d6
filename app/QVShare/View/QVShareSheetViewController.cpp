/*
 * Builds the share sheet in code and runs its showing and dismissal as chains of animations, each
 * step started by the completion of the one before. A showing picks the panel, adds the view to
 * the top screen, lifts the panel past its resting place and lets it settle; a dismissal lifts it
 * again, drops it below the edge, reports a chosen button and removes the view. The panels move
 * only through the constants of their bottom constraints. shareShowType_ selects the moving panel,
 * isDismissing_ blocks input and settling during a dismissal, and isClickShareButton_ remembers
 * whether there is a choice to report.
 */
#include "QVShare/View/QVShareSheetViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

// Rise and settle run one after the other, so a showing takes 0.45 s; lift and drop add up to the
// same for a dismissal.
constexpr double kRiseDuration = 0.25;
constexpr double kSettleDuration = 0.2;
constexpr double kLiftDuration = 0.2;
constexpr double kDropDuration = 0.25;
// Resting offsets above the bottom edge: the 375 × 812 class keeps clear of the home
// indicator.
constexpr double kLiftedOffsetX = 54;
// The lifted position is 20 points above the settled one on both screen classes: 54 - 34 and 20 -
// 0. Change the values in pairs to keep the bounce equal.
constexpr double kLiftedOffset = 20;
constexpr double kSettledOffsetX = 34;
constexpr double kSettledOffset = 0;

// The panels' own layout.
constexpr double kButtonRowHeight = 100;
// Button row and cancel row add up to a panel of 150 points, which is also how far below the edge
// a panel is parked.
constexpr double kCancelHeight = 50;
constexpr double kPanelHeight = kButtonRowHeight + kCancelHeight;
constexpr std::uint32_t kTitleColor = 0xFF333333;

// The tag minus 1000 is the index QVShareMgr uses in its target table, so both lists must keep the
// same order: 1002 gives 2, Weibo, in each. An unknown tag gets an empty title.
const char* titleForTag(long tag) {
    switch (tag) {
        case 1000:
            return "微信好友";
        case 1001:
            return "朋友圈";
        case 1002:
            return "新浪微博";
        case 1003:
            return "QQ好友";
        case 1004:
            return "QQ空间";
        default:
            return "";
    }
}

// Chooses between the two sets of offsets each time a panel moves.
bool isScreenSizeX() { return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX; }

}  // namespace

std::shared_ptr<QVShareSheetViewController> QVShareSheetViewController::initWithNibName() {
    return ViewController::make<QVShareSheetViewController>();
}

// Gives the blocks below something to hold weakly. It needs an object already owned by a
// shared_ptr, so it cannot be called from a constructor.
std::shared_ptr<QVShareSheetViewController> QVShareSheetViewController::self() {
    return std::static_pointer_cast<QVShareSheetViewController>(shared_from_this());
}

// Lays out one row of equally wide share buttons with a cancel button across the full width
// beneath. The inner frames are fixed here; the panel itself is placed by the constraints that
// loadView adds.
std::shared_ptr<View> QVShareSheetViewController::makePanel(const char* name,
                                                            const std::vector<long>& tags) {
    auto panel = View::make<View>();
    panel->setBackgroundColor(Color::white());
    // Without this the panel's autoresizing mask would produce constraints that conflict with
    // those of loadView.
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->setAccessibilityIdentifier(name);
    // The panel has no size yet at this point, so the column width comes from the screen: 375
    // points give 75 for each of five buttons and 187.5 for each of two. An empty list takes the
    // full width, which avoids dividing by zero.
    const double width = Screen::mainScreen().bounds().size.width;
    const double buttonWidth = tags.empty() ? width : width / double(tags.size());
    // The controller owns the panels and through them the buttons, so a strong pointer in their
    // blocks would form a cycle and keep all of them alive.
    std::weak_ptr<QVShareSheetViewController> weak = self();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{buttonWidth * double(i), 0, buttonWidth, kButtonRowHeight});
        button->setTag(tags[i]);
        button->setTitle(std::string(titleForTag(tags[i])), ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(kTitleColor), ControlStateNormal);
        button->setAccessibilityIdentifier(std::string(name) + "." + std::to_string(tags[i]));
        button->addTarget(
            [weak](Control& sender) {
                if (auto strong = weak.lock())
                    strong->handleShareButtonClickEvent(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
        panel->addSubview(button);
    }
    // Five targets on a 320-point phone leave each 64 points: every title takes the one size
    // at which the longest fits its column, rather than running into its neighbours'.
    double widest = 0;
    // The cancel button is added only after this pass, so the share buttons alone are measured and
    // scaled.
    for (const auto& button : panel->subviews())
        if (auto title = std::dynamic_pointer_cast<Button>(button))
            widest = std::max(widest, title->titleLabel()->intrinsicContentSize().width);
    constexpr double kTitleGap = 8;
    // With 64-point columns and a widest title of 70, 78 exceeds 64 and each font is scaled by 56
    // / 70 = 0.8, so 15 points become 12. A widest title of 56 just fits, and the fonts stay as
    // they are.
    if (widest + kTitleGap > buttonWidth) {
        for (const auto& button : panel->subviews())
            if (auto title = std::dynamic_pointer_cast<Button>(button)) {
                Font font = title->titleLabel()->font();
                font.pointSize *= (buttonWidth - kTitleGap) / widest;
                title->titleLabel()->setFont(font);
            }
    }
    // Starts where the button row ends. It carries no tag, as its handler does not look at the
    // sender.
    auto cancel = Button::buttonWithType(ButtonType::Custom);
    cancel->setFrame(Rect{0, kButtonRowHeight, width, kCancelHeight});
    cancel->setTitle(std::string("取消"), ControlStateNormal);
    cancel->setTitleColor(QVColor::colorWithValue(kTitleColor), ControlStateNormal);
    cancel->setAccessibilityIdentifier(std::string(name) + ".cancel");
    cancel->addTarget(
        [weak](Control& sender) {
            if (auto strong = weak.lock())
                strong->handleCancelButtonClickEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    panel->addSubview(cancel);
    return panel;
}

// Creates the views and constraints that the other methods rely on; until it has run, the panel
// and constraint members are null.
void QVShareSheetViewController::loadView() {
    auto root = View::make<View>(Screen::mainScreen().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setAccessibilityIdentifier("QVShareSheetViewController");

    backGroundView_ = View::make<View>(root->bounds());
    backGroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backGroundView_->setBackgroundColor(Color::clear());
    backGroundView_->setAccessibilityIdentifier("QVShareSheetBackground");
    // Added first, so it lies beneath the panels as their sibling. A tap on a panel therefore does
    // not reach the recognizer that dismisses the sheet.
    root->addSubview(backGroundView_);

    // The first panel holds every target; the second only the WeChat ones.
    oneSahreSheetView_ = makePanel("oneSahreSheetView", {1000, 1001, 1002, 1003, 1004});
    twoSahreSheetView_ = makePanel("twoSahreSheetView", {1000, 1001});
    root->addSubview(oneSahreSheetView_);
    root->addSubview(twoSahreSheetView_);

    // The root's bottom equals the panel's bottom plus the constant, so a positive value raises
    // the panel and a negative one sinks it: 34 leaves a gap of 34 points, -150 hides the whole
    // panel below the edge.
    onebottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(oneSahreSheetView_->bottomAnchor(), 0);
    twoBottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(twoSahreSheetView_->bottomAnchor(), 0);
    LayoutConstraint::activateConstraints({
        oneSahreSheetView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        oneSahreSheetView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        oneSahreSheetView_->heightAnchor().constraintEqualToConstant(kPanelHeight),
        onebottomConstraint_,
        twoSahreSheetView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        twoSahreSheetView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        twoSahreSheetView_->heightAnchor().constraintEqualToConstant(kPanelHeight),
        twoBottomConstraint_,
    });
    setView(root);
}

void QVShareSheetViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithR(106, 106, 106, 0.4));
    std::weak_ptr<QVShareSheetViewController> weak = self();
    backGroundView_->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
            if (auto strong = weak.lock()) strong->handleTapEvent(tap);
        }));
    // The panels get their heights only from a layout pass. Without it the frames read below would
    // still be zero high and the panels would stay in sight.
    root->layoutIfNeeded();
    // Both panels rest below the bottom edge.
    onebottomConstraint_->setConstant(-oneSahreSheetView_->frame().height());
    twoBottomConstraint_->setConstant(-twoSahreSheetView_->frame().height());
    // Applies the parked position at once, so that the first rise starts from below the edge.
    root->layoutIfNeeded();
}

std::shared_ptr<View> QVShareSheetViewController::activePanel() const {
    if (shareShowType_ == 1) return oneSahreSheetView_;
    if (shareShowType_ == 2) return twoSahreSheetView_;
    return nullptr;
}

// Null for a show type without a panel; moveActivePanel accepts that.
std::shared_ptr<LayoutConstraint> QVShareSheetViewController::activeConstraint() const {
    if (shareShowType_ == 1) return onebottomConstraint_;
    if (shareShowType_ == 2) return twoBottomConstraint_;
    return nullptr;
}

// The constraint is looked up once, before the animation starts. Without one nothing moves, but
// the animation call is still made with its completion, so a sheet with no panel goes through the
// same steps and can be dismissed.
void QVShareSheetViewController::moveActivePanel(double duration, double constant,
                                                 std::function<void(bool)> completion) {
    auto root = view();
    auto constraint = activeConstraint();
    View::animateWithDuration(
        duration,
        [root, constraint, constant] {
            // The new constant alone would take effect at the next layout pass; forcing the layout
            // inside the block is what makes the movement animated.
            if (constraint) constraint->setConstant(constant);
            root->layoutIfNeeded();
        },
        std::move(completion));
}

void QVShareSheetViewController::handleShowSahreSheetViewEvent(std::uint64_t shareShowType) {
    // Called for its side effect: it loads the view on first use, and the panels touched below do
    // not exist before that.
    view();
    // Set before the animation steps, which find their panel and constraint through it.
    shareShowType_ = shareShowType;
    if (shareShowType == 1) {
        oneSahreSheetView_->setHidden(false);
        twoSahreSheetView_->setHidden(true);
    } else if (shareShowType == 2) {
        oneSahreSheetView_->setHidden(true);
        twoSahreSheetView_->setHidden(false);
    }
    handleShowGifTalkSheetViewEvent();
}

void QVShareSheetViewController::handleShowGifTalkSheetViewEvent() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto top = root ? root->topViewController() : nullptr;
    // With no screen to cover, the sheet is not shown and no animation starts.
    if (!top) return;
    // Left set, it would make the button and tap handlers return at once and the sheet could not
    // be closed.
    isDismissing_ = false;
    top->view()->addSubview(view());
    handleDelayAniamtionEvent();
}

// Raises the panel beyond its resting place; the completion then lets it sink back, which gives
// the small bounce.
void QVShareSheetViewController::handleDelayAniamtionEvent() {
    std::weak_ptr<QVShareSheetViewController> weak = self();
    moveActivePanel(kRiseDuration, isScreenSizeX() ? kLiftedOffsetX : kLiftedOffset, [weak](bool) {
        if (auto strong = weak.lock()) strong->handlePopGifTalkSheetViewEvent();
    });
}

void QVShareSheetViewController::handlePopGifTalkSheetViewEvent() {
    // A button may be pressed during the rise, whose completion still leads here. Settling then
    // would pull the panel against the lift that has begun.
    if (isDismissing_) return;
    moveActivePanel(kSettleDuration, isScreenSizeX() ? kSettledOffsetX : kSettledOffset, nullptr);
}

// Only notes the choice and starts the dismissal; the report waits until the panel is down. The
// guard keeps a second press from replacing the tag or starting another dismissal. A null sender
// leaves tag 0, hence index -1000, which the manager's block drops.
void QVShareSheetViewController::handleShareButtonClickEvent(QVSender sender) {
    if (isDismissing_) return;
    shareButtonTag_ = sender ? sender->tag() : 0;
    isClickShareButton_ = true;
    handleDismissGifTalkSheetViewEvent();
}

void QVShareSheetViewController::handleCancelButtonClickEvent(QVSender) {
    if (isDismissing_) return;
    QVBuriedPointTool::shareModuleBuriedPointEvent("share01007");
    // Clears what an earlier showing may have left, since the sheet is reused and an old choice
    // must not be reported again.
    isClickShareButton_ = false;
    handleDismissGifTalkSheetViewEvent();
}

// Closes like the cancel button but records no event.
void QVShareSheetViewController::handleTapEvent(GestureRecognizer&) {
    if (isDismissing_) return;
    isClickShareButton_ = false;
    handleDismissGifTalkSheetViewEvent();
}

void QVShareSheetViewController::handleDismissGifTalkSheetViewEvent() {
    // Set before the animation, so that input is ignored from the first moment of the lift.
    isDismissing_ = true;
    std::weak_ptr<QVShareSheetViewController> weak = self();
    moveActivePanel(kLiftDuration, isScreenSizeX() ? kLiftedOffsetX : kLiftedOffset, [weak](bool) {
        if (auto strong = weak.lock()) strong->handleDeleteGifTalkSheetViewEvent();
    });
}

void QVShareSheetViewController::handleDeleteGifTalkSheetViewEvent() {
    const double oneHeight = oneSahreSheetView_->frame().height();
    const double twoHeight = twoSahreSheetView_->frame().height();
    // Types other than 2 take the first panel's height; for those without a panel the value has no
    // effect, as there is no constraint to move.
    const double height = shareShowType_ == 2 ? twoHeight : oneHeight;
    std::weak_ptr<QVShareSheetViewController> weak = self();
    // Returns the panel to the parked position that viewDidLoad gave it, where the next rise
    // begins.
    moveActivePanel(kDropDuration, -height, [weak](bool finished) {
        auto strong = weak.lock();
        if (!strong) return;
        strong->isDismissing_ = false;
        // The choice is reported only if the drop ran to its end, while the view is removed either
        // way. Tag 1003 is reported as 3, QQ friend. The completion runs while the sheet's view is
        // still in place.
        if (finished && strong->isClickShareButton_ && strong->completion_)
            strong->completion_(strong->shareButtonTag_ - kShareButtonTagBase);
        strong->view()->removeFromSuperview();
    });
}
