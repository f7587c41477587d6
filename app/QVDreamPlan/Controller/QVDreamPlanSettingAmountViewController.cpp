/*
 * Turns what the user does on the ruler or in its field into a checked goal amount and passes it
 * on when Next is tapped. The ruler reports to this page as its delegate; each handled value goes
 * through DreamAmountRules, and validateValue puts the outcome on the warning line and on Next. No
 * amount is stored here: the ruler and its field hold it, and it is read from them when needed.
 * viewDidLoad builds the warning line and Next, and the first viewWillAppear adds the ruler and
 * places the others below it, so code that may run earlier has to allow for a null scrollSlider_.
 */
#include "QVDreamPlan/Controller/QVDreamPlanSettingAmountViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingKeyboard.h"
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

using DreamAmountRules = QVDreamPlanSettingAmountRules;

// Used once per side for the ruler and twice for the button: on a page 375 wide the ruler gets 375
// - 20 = 355 and Next gets 375 - 40 = 335.
constexpr double kDreamAmountSide = 10;
constexpr double kDreamAmountButtonHeight = 44;

}  // namespace

// Clearing in the body drops the keyboard tokens before any member is destroyed.
QVDreamPlanSettingAmountViewController::~QVDreamPlanSettingAmountViewController() {
    keyboardTokens_.clear();
}

std::shared_ptr<QVDreamPlanSettingAmountViewController>
QVDreamPlanSettingAmountViewController::self() {
    return std::static_pointer_cast<QVDreamPlanSettingAmountViewController>(shared_from_this());
}

void QVDreamPlanSettingAmountViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double width = view()->bounds().size.width;
    // Fixed here once and read again by createScrollSlider, which places Next 10 below the warning
    // line. A changed height therefore moves the button as well.
    heightConstraintOfPromptBgView_ =
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus ? 37 : 27;

    promptBgView_ = View::make<View>(Rect{0, 0, width, heightConstraintOfPromptBgView_});
    // Stays hidden until the first validation, which comes with the ruler's first report.
    promptBgView_->setHidden(true);
    promptLabel_ = View::make<Label>(Rect{0, 0, width, heightConstraintOfPromptBgView_});
    promptLabel_->setFont(QVFont::fontSize(12));
    promptLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A5A));
    promptLabel_->setTextAlignment(TextAlignment::Center);
    promptLabel_->setAccessibilityIdentifier("dreamSettingAmountPrompt");
    promptBgView_->addSubview(promptLabel_);
    view()->addSubview(promptBgView_);

    // Made without a frame, since its place depends on the ruler's height, which is known only in
    // createScrollSlider.
    nextBgView_ = View::make<View>();
    nextBgView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    view()->addSubview(nextBgView_);
    nextButton_ = View::make<QVCommonButton>();
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle("下一步", ControlStateNormal);
    nextButton_->setAccessibilityIdentifier("dreamSettingAmountNext");
    // The page owns the button and the button keeps this block, so a strong capture would form a
    // cycle and the page would never be released.
    std::weak_ptr<QVDreamPlanSettingAmountViewController> weak = self();
    nextButton_->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->handleNextEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    nextBgView_->addSubview(nextButton_);
}

// Runs once, from the first viewWillAppear, and needs the views made in viewDidLoad. It stacks
// everything downwards from the ruler: with a ruler 100 high, its bottom is at 130, a warning line
// of 27 ends at 157, and the button area starts at 167 and is 44 + 20 = 64 high.
void QVDreamPlanSettingAmountViewController::createScrollSlider() {
    const double width = view()->bounds().size.width - 2 * kDreamAmountSide;
    const double height = ScrollSlider::heightWithWidth(width, kRulerTitle);
    scrollSlider_ =
        View::make<ScrollSlider>(Rect{kDreamAmountSide, 30, width, height}, kRulerTitle, 0,
                                 DreamAmountRules::kMaximumYuan, DreamAmountRules::kStepYuan, "");
    scrollSlider_->setType(KQVScrollSliderTypeDreamPlanSetting);
    scrollSlider_->setDefaultValue(DreamAmountRules::kEmptyFieldYuan);
    scrollSlider_->setAccessibilityIdentifier("dreamSettingAmountSlider");
    view()->addSubview(scrollSlider_);
    const double bottom = 30 + height;
    topConstantOfPromptBgView_ = bottom;
    promptBgView_->setFrame(Rect{0, topConstantOfPromptBgView_, view()->bounds().size.width,
                                 heightConstraintOfPromptBgView_});
    promptLabel_->setFrame(promptBgView_->bounds());
    const double nextTop = bottom + heightConstraintOfPromptBgView_ + 10;
    nextBgView_->setFrame(Rect{0, nextTop, view()->bounds().size.width,
                               kDreamAmountButtonHeight + 2 * kDreamAmountSide});
    nextBgView_->layer().setCornerRadius(5);
    nextButton_->setFrame(Rect{kDreamAmountSide * 2, kDreamAmountSide,
                               view()->bounds().size.width - 4 * kDreamAmountSide,
                               kDreamAmountButtonHeight});
    // The delegate has to be in place before setValue below, because that call's report runs
    // scrollSliderDidEndValue and so gives the warning line and Next their first state.
    scrollSlider_->setDelegate(self());
    // The start value is reported settled and so raised to the minimum at once.
    scrollSlider_->setValue(DreamAmountRules::kStartYuan, false, true);
}

void QVDreamPlanSettingAmountViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The null check keeps the ruler, and the amount on it, when the user comes back to this step.
    if (!scrollSlider_) createScrollSlider();
    if (auto focus = firstResponderView_.lock()) focus->becomeFirstResponder();
    // Forgotten after use, so a later appearance brings the keyboard back only if the field had
    // the focus when the page last went away.
    firstResponderView_.reset();
}

void QVDreamPlanSettingAmountViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // Notes the field only while it is being edited, then ends the editing; viewWillAppear gives
    // the focus back.
    if (scrollSlider_ && scrollSlider_->textField()->isFirstResponder()) {
        firstResponderView_ = scrollSlider_->textField();
        scrollSlider_->textField()->resignFirstResponder();
    }
}

// Without a ruler, or when the text does not parse, the result is a default QVMoney, so callers
// get an amount in every case and no error.
QVMoney QVDreamPlanSettingAmountViewController::fieldAmount() const {
    if (!scrollSlider_) return QVMoney();
    return QVMoney::parse(scrollSlider_->textField()->text()).value_or(QVMoney());
}

// One check drives all three views, so the warning and Next cannot disagree. For 450 yuan, below
// the minimum of 500, the line shows and Next is disabled; for 500 the line hides and Next is
// enabled. Hiding does not change any frame, so the button stays where it is.
void QVDreamPlanSettingAmountViewController::validateValue(QVMoney amount) {
    const auto check = DreamAmountRules::validate(amount);
    promptLabel_->setText(check.warning);
    promptBgView_->setHidden(check.valid);
    nextButton_->setEnabled(check.valid);
}

void QVDreamPlanSettingAmountViewController::handleNextEvent(QVSender) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01018");
    // Reads the field at the moment of the tap and does not check it again: the disabled state of
    // Next is what holds back an invalid amount.
    if (amountNextEventBlock_) amountNextEventBlock_(fieldAmount());
}

// ---- The ruler

void QVDreamPlanSettingAmountViewController::scrollSliderWillBeginEditing(ScrollSlider&) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01004");
}

void QVDreamPlanSettingAmountViewController::scrollSliderWillBeginDragging(ScrollSlider&) {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01017");
}

// Ignores the reported double and parses the text, which keeps the amount exact. Typing 1260 shows
// the warning, as it is no whole hundred, and becomes 1300 only when scrollSliderDidEndValue runs.
void QVDreamPlanSettingAmountViewController::scrollSliderDidInputValue(ScrollSlider& slider,
                                                                       double) {
    // Typed amounts are checked as they stand; they are rounded when typing ends.
    validateValue(QVMoney::parse(slider.textField()->text()).value_or(QVMoney()));
}

void QVDreamPlanSettingAmountViewController::scrollSliderDidEndValue(ScrollSlider& slider,
                                                                     double value) {
    // A negative report is dropped, leaving the warning and Next as they were.
    if (value < 0) return;
    const QVMoney settled =
        DreamAmountRules::settledAmount(QVMoney::fromFen(slider.amountInHundredths()));
    // Moves the ruler only if settling changed the amount. For 1,234 yuan the ruler holds 123400
    // and the settled amount is 120000 fen, so it is set to 120000 / 100 = 1200. The last argument
    // is false, unlike in createScrollSlider, where true asks for a report, so the correction does
    // not lead back into this method.
    if (settled.fen() != slider.amountInHundredths())
        slider.setValue(settled.fen() / 100, false, false);
    // Checks the settled amount rather than the reported one, so the warning matches what the
    // ruler now shows.
    validateValue(settled);
}

void QVDreamPlanSettingAmountViewController::scrollSliderDidScrollValue(ScrollSlider& slider,
                                                                        double value) {
    if (value < 0) return;
    // Checks without setting the ruler, since a correction here would move it during the scroll.
    // Passing 1,234 yuan shows the warning until the value settles.
    validateValue(QVMoney::fromFen(slider.amountInHundredths()));
}

// ---- Keyboard

void QVDreamPlanSettingAmountViewController::addTextNSNotification() {
    // Makes repeated calls harmless: while tokens are held, no second pair of observers is
    // registered.
    if (!keyboardTokens_.empty()) return;
    std::weak_ptr<QVDreamPlanSettingAmountViewController> weak = self();
    keyboardTokens_ = dreamStepObserveKeyboard(
        [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) page->keyboardWillShow(note);
        },
        [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) page->keyboardWillHidden(note);
        });
}

// An empty token list is also what isObservingKeyboard and the guard in addTextNSNotification look
// at, so observing can start again afterwards.
void QVDreamPlanSettingAmountViewController::removeTextNSNotification() { keyboardTokens_.clear(); }

// Leaves the work to the helper shared by name with the hiding side; keyboardRoom_ carries the
// added inset from here to keyboardWillHidden, so both have to be given the same member. The 4S
// screen size gets an extra value of 160, other sizes 0.
void QVDreamPlanSettingAmountViewController::keyboardWillShow(const platform::Notification& note) {
    dreamStepKeyboardWillShow(
        tableView_, *nextButton_, note,
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 160 : 0, 64, keyboardRoom_);
}

void QVDreamPlanSettingAmountViewController::keyboardWillHidden(const platform::Notification&) {
    dreamStepKeyboardWillHide(tableView_, keyboardRoom_);
}
