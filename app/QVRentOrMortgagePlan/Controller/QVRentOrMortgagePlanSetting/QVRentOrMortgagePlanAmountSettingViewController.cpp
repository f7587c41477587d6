/*
 * Builds a page where an amount is dragged or typed on a ruler, checks it and sets whether Next
 * can be tapped. The host's setters store a limits record and a card record, and a non-null one
 * runs loadAmountSlider, which puts the ruler on the start value the rules give. Slider callbacks
 * turn the reported double into whole fen and go through reportAmount to validateValue, which sets
 * the prompt and Next. An amount given as text has to follow both records, since a reload replaces
 * it. The keyboard handlers share one stored height with the scrolling code, where zero means
 * closed.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanAmountSettingViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;
namespace Rules = QVRentOrMortgagePlanSettingRules;

namespace {

constexpr double kRentAmountRowHeight = 50;
constexpr double kRentAmountNextHeight = 46;
// layOutRows ends the notes link 30 points from the right edge, exactly where this strip begins,
// so changing the width here means moving the link too.
constexpr double kRentAmountActionWidth = 30;

// A slider report (a binary double of a two-decimal amount) as exact money.
QVMoney rentAmountFromReport(double value) {
    // Rounds instead of truncating: 0.29 * 100 comes out just under 29 in binary, and a plain cast
    // would lose a fen and give 28.
    return QVMoney::fromFen(static_cast<std::int64_t>(std::llround(value * 100.0)));
}

}  // namespace

QVRentOrMortgagePlanAmountSettingViewController::
    ~QVRentOrMortgagePlanAmountSettingViewController() {
    // Passes the raw pointer on, because shared_from_this can no longer be used once destruction
    // has begun.
    removeTextNSNotification();
}

std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController>
QVRentOrMortgagePlanAmountSettingViewController::self() {
    // The page must already be owned by a shared_ptr, so this cannot be called from a constructor.
    // The cast shares that ownership and does not start a second count.
    return std::static_pointer_cast<QVRentOrMortgagePlanAmountSettingViewController>(
        shared_from_this());
}

void QVRentOrMortgagePlanAmountSettingViewController::recordEvent(const char* addEvent,
                                                                  const char* changeEvent) const {
    // Type 1 logs the first name in the house01 group; any other value logs the second name in
    // house02, so callers pass both names.
    if (planSettingType_ == 1)
        QVBuriedPointTool::house01ModuleBuriedPointEvent(addEvent);
    else
        QVBuriedPointTool::house02ModuleBuriedPointEvent(changeEvent);
}

void QVRentOrMortgagePlanAmountSettingViewController::viewDidLoad() {
    setIsHiddenNavigationBar(true);
    QVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // The rows must exist before the slider is loaded: loadAmountSlider ends in layOutRows, which
    // skips views that are still null, and a slider report needs the prompt and Next to show its
    // result.
    buildViews();
    loadAmountSlider();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver<QVRentOrMortgagePlanAmountSettingViewController>(
        self(), KeyboardWillShowNotification,
        [](QVRentOrMortgagePlanAmountSettingViewController& page,
           const platform::Notification& note) { page.handleKeyboardWillShow(note); });
    center.addObserver<QVRentOrMortgagePlanAmountSettingViewController>(
        self(), KeyboardWillHideNotification,
        [](QVRentOrMortgagePlanAmountSettingViewController& page,
           const platform::Notification& note) { page.handleKeyboardWillHide(note); });
}

void QVRentOrMortgagePlanAmountSettingViewController::removeTextNSNotification() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVRentOrMortgagePlanAmountSettingViewController::buildViews() {
    // The frames given here are provisional. Once the slider's height is known, layOutRows sets
    // the tops and widths again.
    const double width = view()->bounds().size.width;
    // The two instances of the set-up page are told apart by their prefix.
    const std::string prefix = isMortgage_ ? "mortgage" : "rent";
    // The buttons belong to the page, so a strong pointer in their handlers would form a cycle and
    // keep the page alive.
    std::weak_ptr<QVRentOrMortgagePlanAmountSettingViewController> weak = self();

    bankRow_ = View::make<View>(Rect{0, 0, width, kRentAmountRowHeight});
    bankRow_->setAutoresizingMask(FlexibleWidth);
    bankLogoImageView_ = View::make<ImageView>(Rect{15, 15, 20, 20});
    bankRow_->addSubview(bankLogoImageView_);
    bankCardInfo_ = View::make<Button>(Rect{42, 0, width - 42 - 31, kRentAmountRowHeight});
    bankCardInfo_->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    // The card's text reads from the logo on, as a row's label does.
    bankCardInfo_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    bankCardInfo_->setAccessibilityIdentifier(prefix + "AmountBankInfo");
    bankCardInfo_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleBankActionEvent(page->bankCardInfo_);
        },
        ControlEventTouchUpInside);
    bankRow_->addSubview(bankCardInfo_);
    arrowImageView_ = View::make<ImageView>(Rect{width - 25, 18, 8, 14});
    arrowImageView_->setAutoresizingMask(FlexibleLeftMargin);
    bankRow_->addSubview(arrowImageView_);
    // The arrow's strip right of the notes link: the card's text takes the taps before it.
    bankActionButton_ = View::make<Button>(
        Rect{width - kRentAmountActionWidth, 0, kRentAmountActionWidth, kRentAmountRowHeight});
    bankActionButton_->setAutoresizingMask(FlexibleLeftMargin);
    bankActionButton_->setAccessibilityIdentifier(prefix + "AmountBankAction");
    bankActionButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleBankActionEvent(page->bankActionButton_);
        },
        ControlEventTouchUpInside);
    bankRow_->addSubview(bankActionButton_);
    tipsButton_ = View::make<Button>(Rect{width - 60, 0, 30, kRentAmountRowHeight});
    tipsButton_->setTitle("说明", ControlStateNormal);
    // A bare button's title is white: the notes link takes the page's gold.
    tipsButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    tipsButton_->titleLabel()->setFont(QVFont::fontSize(14));
    tipsButton_->setAccessibilityIdentifier(prefix + "AmountCardTips");
    tipsButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleAlertButtonEvent(page->tipsButton_);
        },
        ControlEventTouchUpInside);
    // No blank tap areas: the row's parts show once the card's record has come
    // (redrawBankRow).
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
             bankCardInfo_, arrowImageView_, bankActionButton_, bankLogoImageView_})
        part->setHidden(true);
    // The notes link is not among the hidden parts: it can be tapped before a card record arrives,
    // and its dialog text is then empty.
    view()->addSubview(bankRow_);

    promptBgView_ = View::make<View>(Rect{15, 0, width - 30, 30});
    promptBgView_->setAutoresizingMask(FlexibleWidth);
    promptBgView_->setHidden(true);
    promptLabel_ = View::make<Label>(Rect{0, 0, width - 30, 30});
    promptLabel_->setAutoresizingMask(FlexibleWidth);
    promptLabel_->setFont(QVFont::fontSize(12));
    promptLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A5A));
    promptLabel_->setAccessibilityIdentifier(prefix + "AmountPrompt");
    promptBgView_->addSubview(promptLabel_);
    view()->addSubview(promptBgView_);

    nextButton_ = View::make<QVCommonButton>(Rect{15, 0, width - 30, kRentAmountNextHeight});
    nextButton_->setAutoresizingMask(FlexibleWidth);
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle("下一步", ControlStateNormal);
    nextButton_->setAccessibilityIdentifier(prefix + "AmountNextButton");
    // Next starts closed and is opened by a validation result or, briefly, by redrawBankRow.
    nextButton_->setEnabled(false);
    nextButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleNextEvent(page->nextButton_);
        },
        ControlEventTouchUpInside);
    view()->addSubview(nextButton_);
    // The link is a sibling of the card row, not its child, so layOutRows has to give it the row's
    // top as well. Added after the row, it lies above it.
    view()->addSubview(tipsButton_);
}

void QVRentOrMortgagePlanAmountSettingViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layOutRows();
}

void QVRentOrMortgagePlanAmountSettingViewController::layOutRows() {
    // Asking for view() would load it, so a layout request that comes too early stops here
    // instead.
    if (!isViewLoaded()) return;
    const double width = view()->bounds().size.width;
    if (amountSlider_) amountSlider_->setFrame(Rect{10, 30, width - 20, sliderHeight_});
    // Everything below hangs from the slider's height. With a height of 120 the card row starts at
    // 160, the prompt at 210 and Next at 250, ending at 296.
    const double rowTop = 30 + sliderHeight_ + 10;
    if (bankRow_) bankRow_->setFrame(Rect{0, rowTop, width, kRentAmountRowHeight});
    // At a width of 320 and a trailing value of 31 the text runs from 42 to 249, one point short
    // of the notes link at 250.
    if (bankCardInfo_)
        bankCardInfo_->setFrame(
            Rect{42, 0, width - 42 - trailingConstraintOfBankLabel_ - 40, kRentAmountRowHeight});
    if (tipsButton_) tipsButton_->setFrame(Rect{width - 70, rowTop, 40, kRentAmountRowHeight});
    if (promptBgView_)
        promptBgView_->setFrame(Rect{15, rowTop + kRentAmountRowHeight, width - 30, 30});
    if (nextButton_)
        nextButton_->setFrame(
            Rect{15, rowTop + kRentAmountRowHeight + 40, width - 30, kRentAmountNextHeight});
}

// ---- Records

void QVRentOrMortgagePlanAmountSettingViewController::setSettingBasicItem(
    std::shared_ptr<QVRentOrMortageSettingBasicItem> item) {
    // A null record keeps the previous limits and leaves the slider where it is.
    if (!item) return;
    settingBasicItem_ = std::move(item);
    loadAmountSlider();
}

void QVRentOrMortgagePlanAmountSettingViewController::setBankInfoItem(
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> item) {
    if (item) {
        bankInfoItem_ = std::move(item);
        // Without this, a record that arrives before the view would find no row: redrawBankRow
        // would return early, and viewDidLoad does not call it again.
        view();  // the row lives with the view
        redrawBankRow();
        // The card's status is an input to the slider's set-up, so a new card can change the range
        // and the start value.
        loadAmountSlider();
    }
    // Has to come last: redrawBankRow sets Next from the card alone, and this check then decides
    // with the amount included. A null record also ends here and rechecks the current amount
    // against the stored card.
    validateValue(sliderAmount());
}

void QVRentOrMortgagePlanAmountSettingViewController::setInputAmountString(
    const std::string& amount) {
    // The text is kept even when it does not parse, but loadAmountSlider never reads it back, so a
    // later record does not restore this amount.
    inputAmountString_ = amount;
    view();  // the slider lives with the view
    const auto wanted = Rules::amountFromText(amount);
    if (!wanted || !amountSlider_) return;
    // Both sides are exact money, so equality is reliable and an unchanged amount does not move
    // the ruler.
    if (sliderAmount() == *wanted) return;
    // The ruler's position counts steps, not yuan. If the step were 100 yuan, 1250 yuan would be
    // 125000 fen / 10000 = 12.5 steps.
    amountSlider_->setCurrentValue(static_cast<double>(wanted->fen()) /
                                   static_cast<double>(Rules::kSliderStepYuan * 100));
}

QVMoney QVRentOrMortgagePlanAmountSettingViewController::sliderAmount() const {
    // Before the slider exists the amount is a default QVMoney, so callers need no check of their
    // own.
    if (!amountSlider_) return QVMoney();
    return QVMoney::fromFen(amountSlider_->amountInHundredths());
}

// Runs from viewDidLoad and from both record setters. When a setter is what loads the view,
// viewDidLoad runs this once inside the view() call; the outer run then finds a ruler with the
// same maximum and reuses it.
void QVRentOrMortgagePlanAmountSettingViewController::loadAmountSlider() {
    auto root = view();  // configuring loads the view when needed
    // Missing records are passed on as a null pointer and status 0, so the rules also choose the
    // range before the host has supplied anything.
    auto setup = Rules::sliderSetup(settingBasicItem_.get(),
                                    bankInfoItem_ ? bankInfoItem_->bankCardStatus : 0);
    const double width = root->bounds().size.width;
    sliderHeight_ = ScrollSlider::heightWithWidth(width, KQVRentOrMortgagePlanAmountTitle);
    if (!amountSlider_ || sliderMaximum_ != setup.maximum) {
        // The ruler's range is fixed at creation: a new maximum makes a new ruler.
        if (amountSlider_) amountSlider_->removeFromSuperview();
        amountSlider_ = View::make<ScrollSlider>(Rect{10, 30, width - 20, sliderHeight_},
                                                 KQVRentOrMortgagePlanAmountTitle, 0, setup.maximum,
                                                 Rules::kSliderStepYuan, "");
        const std::string prefix = isMortgage_ ? "mortgage" : "rent";
        amountSlider_->setAccessibilityIdentifier(prefix + "AmountSlider");
        amountSlider_->textField()->setAccessibilityIdentifier(prefix + "AmountField");
        root->addSubview(amountSlider_);
        // Remembered beside the ruler so that the next load can tell whether the range still fits.
        sliderMaximum_ = setup.maximum;
    }
    amountSlider_->setType(ScrollSliderTypeMoney);
    // Set before the values below, so that a report caused by setting them reaches this page.
    // These settings are repeated for a reused ruler too.
    amountSlider_->setDelegate(std::static_pointer_cast<ScrollSliderDelegate>(self()));
    amountSlider_->setDefaultValue(setup.defaultValue);
    amountSlider_->setValue(setup.startValue);
    // The slider's height may have changed, and the rows beneath it depend on it.
    layOutRows();
}

void QVRentOrMortgagePlanAmountSettingViewController::validateValue(QVMoney amount) {
    // buildViews creates Next after the prompt's views, so a non-null Next means that the prompt
    // can be used below as well.
    if (!nextButton_) return;
    const auto result = Rules::validateAmount(amount, settingBasicItem_.get(),
                                              bankInfoItem_ ? bankInfoItem_->bankCardStatus : 0);
    promptBgView_->setHidden(!result.promptShown);
    // A hidden prompt keeps its last text, so its visibility, not the label, tells whether a limit
    // is being reported.
    if (result.promptShown) promptLabel_->setText(result.promptText);
    nextButton_->setEnabled(result.nextEnabled);
    // The prompt may just have appeared or gone, so the scroll position is worked out again; with
    // the keyboard closed this does nothing.
    keepAmountAboveKeyboard();
}

void QVRentOrMortgagePlanAmountSettingViewController::reportAmount(QVMoney amount) {
    validateValue(amount);
    // Stored whatever the check decided. A filled amountString_ does not mean a valid amount;
    // Next's enabled state carries that.
    amountString_ = amount.text();
}

void QVRentOrMortgagePlanAmountSettingViewController::redrawBankRow() {
    if (!bankInfoItem_ || !bankRow_) return;
    // Status 2 shows the logo and the bank's text. Any other status shows the check description
    // with the arrow and its tap strip.
    const bool usable = bankInfoItem_->bankCardStatus == 2;
    bankActionButton_->setHidden(usable);
    arrowImageView_->setHidden(usable);
    bankLogoImageView_->setHidden(!usable);
    trailingConstraintOfBankLabel_ = usable ? 20 : 31;
    // One branch yields a temporary, so the whole expression is a temporary string; binding it to
    // a const reference keeps it alive to the end of the function.
    const std::string& cardText =
        usable ? bankInfoItem_->bankInfo.value_or("") : bankInfoItem_->checkDescription;
    bankCardInfo_->setHidden(cardText.empty());
    if (usable) {
        QVImageLoader::setImageWithURL(bankLogoImageView_,
                                       bankInfoItem_->bankIconImageUrl.value_or(""));
        bankCardInfo_->setTitle(bankInfoItem_->bankInfo.value_or(""), ControlStateNormal);
        // Provisional: setBankInfoItem, the one caller, validates the amount afterwards and may
        // close Next again.
        nextButton_->setEnabled(true);
    } else {
        bankCardInfo_->setTitle(bankInfoItem_->checkDescription, ControlStateNormal);
        nextButton_->setEnabled(false);
    }
    layOutRows();
}

// ---- Slider reports

void QVRentOrMortgagePlanAmountSettingViewController::scrollSliderWillBeginEditing(
    ScrollSlider& slider) {
    // The first edit (and a field showing 0) starts from an empty field, reported as 0.
    if (slider.firstInput() && slider.textField()->text() != "0") return;
    // On later edits a field showing 500 keeps its text, while one showing exactly 0 is emptied so
    // that new digits do not follow the zero.
    slider.setFirstInput(true);
    slider.textField()->setText("");
}

void QVRentOrMortgagePlanAmountSettingViewController::scrollSliderDidInputValue(ScrollSlider&,
                                                                                double value) {
    // Typed values are passed on without the negative check that the two callbacks below make.
    reportAmount(rentAmountFromReport(value));
}

void QVRentOrMortgagePlanAmountSettingViewController::scrollSliderDidEndValue(ScrollSlider&,
                                                                              double value) {
    // A negative report is dropped, which leaves the prompt, Next and amountString_ as the
    // previous amount set them.
    if (value < 0) return;
    reportAmount(rentAmountFromReport(value));
}

void QVRentOrMortgagePlanAmountSettingViewController::scrollSliderDidScrollValue(ScrollSlider&,
                                                                                 double value) {
    if (value < 0) return;
    reportAmount(rentAmountFromReport(value));
}

// ---- Actions

void QVRentOrMortgagePlanAmountSettingViewController::handleNextEvent(QVSender) {
    // Takes the field's text before editing ends. A report made while editing ends can still
    // replace it with the normalised amount, so the host's block runs last and reads the result
    // through amountString().
    if (amountSlider_) amountString_ = amountSlider_->textField()->text();
    endEditing(*view(), true);
    if (nextEventBlock_) nextEventBlock_();
}

void QVRentOrMortgagePlanAmountSettingViewController::handleBankActionEvent(QVSender) {
    endEditing(*view(), true);
    // Reached from both the card's text and the arrow strip. The status goes out unchanged and the
    // host decides what to open; without a card record nothing is called.
    if (checkJumpBlock_ && bankInfoItem_) checkJumpBlock_(bankInfoItem_->bankCardStatus);
}

void QVRentOrMortgagePlanAmountSettingViewController::handleAlertButtonEvent(QVSender) {
    // Logged before the parent check, so a tap counts even when no dialog can be shown.
    recordEvent("house01004", "house02002");
    auto host = parentViewController();
    if (!host) return;
    auto dialog = ViewController::make<QVDialogViewController>();
    std::string tips;
    if (bankInfoItem_)
        tips = (isMortgage_ ? bankInfoItem_->mortgageBankCardTips : bankInfoItem_->rentBankCardTips)
                   .value_or("");
    dialog->setDiaglogTitle(std::string("银行卡说明"), tips);
    dialog->setOKButtonTitle(std::string("我知道了"), std::nullopt);
    // The dialog stores this block, so capturing it strongly would make it own itself.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakDialog](QVSender) {
        if (auto shown = weakDialog.lock()) shown->hidden();
    });
    dialog->showInViewController(host);
}

// ---- Keyboard

void QVRentOrMortgagePlanAmountSettingViewController::handleKeyboardWillShow(
    const platform::Notification& note) {
    recordEvent("house01016", "house02014");
    // Uses the frame the keyboard will end with, since the notification comes before it has moved.
    keyboardHeight_ = keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey).height();
    keepAmountAboveKeyboard();
}

void QVRentOrMortgagePlanAmountSettingViewController::keepAmountAboveKeyboard() {
    auto scroll = scrollView_.lock();
    // The page scrolls only inside a host's scroll view that is still alive, and a height of 0
    // stands for a closed keyboard.
    if (!scroll || !amountSlider_ || keyboardHeight_ <= 0) return;
    auto container = scroll->superview();
    if (!container) return;
    const double height = container->frame().height();
    // The scroll view starts under the bar (64 high, 88 on the phones with a notch). The offset
    // that brings a view's bottom onto the keyboard's top, in whole points rounded up.
    const double barBottom = scroll->frame().minY();
    const auto rectOf = [&](const View& v) {
        return v.convertRectToView(v.bounds(), scroll.get());
    };
    // With a container 568 high, a bar ending at 64 and a keyboard of 253, a bottom edge at 296
    // gives 296 + 64 + 253 - 568 = 45. The result is an absolute offset, so repeated calls do not
    // add up.
    const auto offsetShowing = [&](const View& v) {
        return std::ceil(rectOf(v).maxY() + barBottom + keyboardHeight_ - height);
    };
    // What the person reads while typing runs from the slider's title through its scale down to
    // the limit line (its box counts while empty: the line may come with the next digit). The
    // Next button comes with it where the screen holds both; never so far that the field goes
    // under the bar.
    double offset = nextButton_ ? offsetShowing(*nextButton_) : 0;
    const Rect title = rectOf(*amountSlider_->titleLabel());
    // The prompt's box ends 56 points above Next's bottom. If Next needs 75 and the title starts
    // at 40, this falls back to 19 and the title stays whole.
    if (promptBgView_ && offset > title.minY()) offset = offsetShowing(*promptBgView_);
    // A title that cannot stay whole (320 x 480) goes wholly under the bar, not cut at its edge.
    if (offset > title.minY()) offset = std::max(offset, std::ceil(title.maxY()));
    // The cap comes last so that it overrides the choices above. With a title from 40 to 60, a
    // field at 90 and a prompt offset of 54, the title rule gives 60 and the cap leaves it;
    // rounding down keeps the field's top edge visible.
    offset = std::min(offset, std::floor(rectOf(*amountSlider_->textField()).minY()));
    // A result of zero or less leaves the current position alone; scrolling back to the top is
    // left to handleKeyboardWillHide.
    if (offset <= 0 || offset == scroll->contentOffset().y) return;
    scroll->setContentOffset(Point{0, offset}, false);
}

void QVRentOrMortgagePlanAmountSettingViewController::handleKeyboardWillHide(
    const platform::Notification&) {
    // Cleared first: raising the amount below can trigger a report, and validateValue would
    // otherwise scroll the page up again for a keyboard that is leaving.
    keyboardHeight_ = 0;
    if (auto scroll = scrollView_.lock(); scroll && scroll->contentOffset().y != 0)
        scroll->setContentOffset(Point{0, 0}, true);
    if (!amountSlider_ || !settingBasicItem_) return;
    // Judges the text in the field. Text that does not parse is left as it is, and so is an amount
    // equal to the minimum.
    const auto typed = Rules::amountFromText(amountSlider_->textField()->text());
    if (typed && *typed < settingBasicItem_->minLimitAmount) {
        // Up to the minimum, reported like any other move.
        amountSlider_->setCurrentValue(
            static_cast<double>(settingBasicItem_->minLimitAmount.fen()) /
            static_cast<double>(Rules::kSliderStepYuan * 100));
    }
}
