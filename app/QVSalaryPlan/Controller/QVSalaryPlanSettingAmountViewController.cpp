/*
 * Lets the user choose the monthly amount on a slider, next to the bank card, the agreement and
 * the button to the next step. The host hands in the setting, card and agreement records; the
 * setting record builds the slider, and the card's status decides which text shows and whether
 * Next may turn on. Amounts from the slider go through reportValue to validateValue, where
 * QVSalaryPlanRules decides on the notice and the button. Taps on Next and on the card go out
 * through the host's blocks. While it listens for the keyboard, the page scrolls the host's table
 * to keep the amount in sight.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingAmountViewController.h"

#include <cmath>
#include <cstdio>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

constexpr double kSalaryAmountPanelTop = 30;
constexpr double kSalaryAmountRowHeight = 44;

// Frames are fixed by the caller; the label does not size itself to its text.
std::shared_ptr<Label> salaryAmountLabel(const Rect& frame, const std::string& text, double size,
                                         std::uint32_t colour) {
    auto label = View::make<Label>(frame);
    label->setText(text);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    return label;
}

}  // namespace

void QVSalaryPlanSettingAmountViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = root->bounds().size.width;

    operationBgView_ = View::make<View>(Rect{0, 0, width, 300});
    operationBgView_->setAutoresizingMask(FlexibleWidth);
    operationBgView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    root->addSubview(operationBgView_);

    // The position at 150 is provisional: loadAmountSlider moves the notice to just below the
    // slider once the slider's height is known.
    promptBgView_ = View::make<View>(Rect{10, 150, width - 20, 24});
    promptBgView_->setHidden(true);
    promptLabel_ = salaryAmountLabel(Rect{0, 0, width - 20, 24}, "", 12, 0xFFC9353B);
    promptLabel_->setAccessibilityIdentifier("salaryAmountPrompt");
    promptBgView_->addSubview(promptLabel_);
    root->addSubview(promptBgView_);

    std::weak_ptr<QVSalaryPlanSettingAmountViewController> weak =
        std::static_pointer_cast<QVSalaryPlanSettingAmountViewController>(shared_from_this());
    // Turns a member function into a tap block. The page owns the buttons and they own their
    // blocks, so the page is held weakly to avoid a cycle, and a tap after the page is gone does
    // nothing.
    auto tap = [weak](void (QVSalaryPlanSettingAmountViewController::*action)()) {
        return [weak, action](Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };

    const double rowTop = 180;
    bankCardInfo_ = View::make<Button>(Rect{50, rowTop, width - 100, kSalaryAmountRowHeight});
    bankCardInfo_->setAutoresizingMask(FlexibleWidth);
    bankCardInfo_->setAccessibilityIdentifier("salaryBankCardRow");
    bankCardInfo_->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    // The card's text reads from the logo on, as a row's label does.
    bankCardInfo_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    bankCardInfo_->addTarget(tap(&QVSalaryPlanSettingAmountViewController::handleBankActionEvent),
                             ControlEventTouchUpInside);
    // No blank tap area: the row shows once the card's record has come (setBankCardItem).
    bankCardInfo_->setHidden(true);
    root->addSubview(bankCardInfo_);
    bankLogoImageView_ = View::make<ImageView>(Rect{15, rowTop + 10, 24, 24});
    root->addSubview(bankLogoImageView_);
    arrowImageView_ = View::make<ImageView>(Rect{width - 30, rowTop + 14, 8, 14});
    arrowImageView_->setAutoresizingMask(FlexibleLeftMargin);
    arrowImageView_->setImage(platform::media::Image::named("icon_home_rightarrow_lightgray"));
    arrowImageView_->setHidden(true);
    root->addSubview(arrowImageView_);
    bankAlertButton_ = View::make<Button>(Rect{width - 50, rowTop + 10, 24, 24});
    bankAlertButton_->setAutoresizingMask(FlexibleLeftMargin);
    bankAlertButton_->setTitle("?", ControlStateNormal);
    bankAlertButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    bankAlertButton_->setAccessibilityIdentifier("salaryBankCardTips");
    bankAlertButton_->addTarget(
        tap(&QVSalaryPlanSettingAmountViewController::handleAlertButtonEvent),
        ControlEventTouchUpInside);
    root->addSubview(bankAlertButton_);

    checkBoxButton_ = View::make<Button>(Rect{15, rowTop + 54, 24, 24});
    checkBoxButton_->setTitle("□", ControlStateNormal);
    checkBoxButton_->setTitle("☑", ControlStateSelected);
    // The box starts ticked, so handleClickCheckEvent's first call clears it.
    checkBoxButton_->setSelected(true);
    checkBoxButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    checkBoxButton_->setAccessibilityIdentifier("salaryAmountCheckBox");
    checkBoxButton_->addTarget(tap(&QVSalaryPlanSettingAmountViewController::handleClickCheckEvent),
                               ControlEventTouchUpInside);
    root->addSubview(checkBoxButton_);
    protocolButton_ = View::make<Button>(Rect{45, rowTop + 54, width - 60, 24});
    protocolButton_->setAutoresizingMask(FlexibleWidth);
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    protocolButton_->setTitle("我已阅读并同意服务协议", ControlStateNormal);
    protocolButton_->addTarget(
        tap(&QVSalaryPlanSettingAmountViewController::handlePreviewAgreementEvent),
        ControlEventTouchUpInside);
    root->addSubview(protocolButton_);

    nextButton_ = View::make<QVCommonButton>(Rect{15, rowTop + 92, width - 30, 45});
    nextButton_->setAutoresizingMask(FlexibleWidth);
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle("下一步", ControlStateNormal);
    nextButton_->setAccessibilityIdentifier("salaryAmountNext");
    nextButton_->addTarget(tap(&QVSalaryPlanSettingAmountViewController::handleNextEvent),
                           ControlEventTouchUpInside);
    root->addSubview(nextButton_);
    // Next stays off until an amount check, a card record or the check box turns it on.
    setNextEnabled(false);

    // The slider has to exist before the card record is applied. A record that came before the
    // view loaded was only stored by setBankCardItem, so it is applied again here, now that the
    // row's views exist.
    loadSubViews();
    if (bankCardItem_) setBankCardItem(bankCardItem_);
}

void QVSalaryPlanSettingAmountViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // Only the width follows the page here; the height stays the one loadAmountSlider worked out
    // for the slider's title.
    if (amountSlider_)
        amountSlider_->setFrame(
            Rect{10, kSalaryAmountPanelTop, view()->bounds().size.width - 20, sliderHeight_});
}

// Does nothing before viewDidLoad has made the button.
void QVSalaryPlanSettingAmountViewController::setNextEnabled(bool enabled) {
    if (nextButton_) nextButton_->setEnabled(enabled);
}

// Builds a new slider from the current setting record and drops the earlier one, so a range that
// depends on the limit is never changed on a living slider. It runs once while the view loads,
// perhaps still without a record, and again when setSettingItem brings one outside a refresh.
void QVSalaryPlanSettingAmountViewController::loadAmountSlider() {
    if (!isViewLoaded()) return;
    std::string limit = settingItem_ ? settingItem_->singleLimitAmount : std::string();
    // The rule gets the limit by pointer and may rewrite it; the text is stored back so that
    // validateValue later checks against the same limit the slider's cap came from.
    const std::int64_t cap = QVSalaryPlanRules::sliderCapYuan(&limit);
    if (settingItem_) settingItem_->singleLimitAmount = limit;
    if (amountSlider_) amountSlider_->removeFromSuperview();
    const double width = view()->bounds().size.width - 20;
    sliderHeight_ = ScrollSlider::heightWithWidth(width, kSliderTitle);
    amountSlider_ =
        View::make<ScrollSlider>(Rect{10, kSalaryAmountPanelTop, width, sliderHeight_},
                                 kSliderTitle, 0, cap, QVSalaryPlanRules::kSliderStepYuan, "");
    amountSlider_->setDelegate(
        std::static_pointer_cast<QVSalaryPlanSettingAmountViewController>(shared_from_this()));
    const std::int64_t fallback = QVSalaryPlanRules::defaultValueYuan(
        settingItem_ ? settingItem_->inputLimitAmount : std::string());
    amountSlider_->setDefaultValue(fallback);
    if (auto field = amountSlider_->textField())
        field->setAccessibilityIdentifier("salaryAmountField");
    if (bankCardStatus_ == QVSalaryPlanBankCardStatusUsable) {
        // Placed once the slider has its final frame.
        auto self =
            std::static_pointer_cast<QVSalaryPlanSettingAmountViewController>(shared_from_this());
        auto slider = amountSlider_;
        // Both the page and the slider are held until the block runs. If another load has replaced
        // the slider within the 0.1 s, this block leaves the new one alone.
        platform::RunLoop::main().postDelayed(0.1, [self, slider, fallback] {
            if (slider != self->amountSlider_) return;
            // The text is read when the block runs, so an amount handed in during the delay still
            // counts. Empty, unreadable or zero text gives way to the default.
            const auto given = QVSalaryPlanRules::moneyFromText(self->inputAmountString_);
            // The slider's position counts steps, not yuan, with 10000 fen to a step: 1500 yuan is
            // 150000 fen, which gives position 15.
            if (given && given->fen() > 0)
                slider->setCurrentValue(static_cast<double>(given->fen()) / 10000.0);
            else
                slider->setCurrentValue(
                    static_cast<double>(fallback / QVSalaryPlanRules::kSliderStepYuan));
        });
    } else {
        // Without a usable card the slider rests at zero, and an amount handed in earlier is not
        // placed.
        amountSlider_->setCurrentValue(0);
    }
    amountSlider_->setType(ScrollSliderTypeMoney);
    view()->addSubview(amountSlider_);
    // The notice sits 2 below the slider, whose height depends on the width and the title.
    promptBgView_->setFrame(
        Rect{10, kSalaryAmountPanelTop + sliderHeight_ + 2, view()->bounds().size.width - 20, 24});
}

// The text is kept even when there is no slider yet, since the delayed placement in
// loadAmountSlider picks it up. An amount the slider already shows is not set again, and text that
// does not parse leaves the slider where it is.
void QVSalaryPlanSettingAmountViewController::setInputAmountString(std::string v) {
    inputAmountString_ = std::move(v);
    if (!amountSlider_) return;
    const auto given = QVSalaryPlanRules::moneyFromText(inputAmountString_);
    if (given && given->fen() != amountSlider_->amountInHundredths())
        amountSlider_->setCurrentValue(static_cast<double>(given->fen()) / 10000.0);
}

// A null record leaves the last one in force. During a refresh the slider stays, with its position
// and the cap it was built with, and is only made visible; the new record then serves the checks
// that follow.
void QVSalaryPlanSettingAmountViewController::setSettingItem(
    const std::shared_ptr<QVSalaryPlanSettingItem>& item) {
    if (!item) return;
    settingItem_ = item;
    if (isRefresh_) {
        if (amountSlider_) amountSlider_->setHidden(false);
        return;
    }
    loadAmountSlider();
}

// The record and its status are stored before the view check, because loadAmountSlider and
// viewDidLoad read them later. A usable card shows its name and logo; any other status shows the
// check's description with the arrow instead, and keeps Next off.
void QVSalaryPlanSettingAmountViewController::setBankCardItem(
    const std::shared_ptr<QVSalaryPlanSettingBankCardItem>& item) {
    if (!item) return;
    bankCardItem_ = item;
    bankCardStatus_ = item->bankCardStatus;
    if (!isViewLoaded()) return;
    const bool usable = item->bankCardStatus == QVSalaryPlanBankCardStatusUsable;
    const std::string& cardText = usable ? item->bankNameNumber : item->checkDescription;
    bankCardInfo_->setTitle(cardText, ControlStateNormal);
    bankCardInfo_->setHidden(cardText.empty());
    bankLogoImageView_->setHidden(!usable);
    if (usable) QVImageLoader::setImageWithURL(bankLogoImageView_, item->bankIconImageUrl);
    arrowImageView_->setHidden(usable);
    // The amount is not checked again here: amountAcceptable_ holds the result of the last
    // validateValue.
    setNextEnabled(usable && amountAcceptable_);
}

void QVSalaryPlanSettingAmountViewController::setAddPlanItem(
    const std::shared_ptr<QVSalaryPlanSettingAddPlanItem>& item) {
    if (item) addPlanItem_ = item;
}

// Turns the amount into fen and lets the rules decide on the notice and on Next. Before a setting
// record has come there is nothing to check against, so the call changes nothing.
void QVSalaryPlanSettingAmountViewController::validateValue(double value) {
    // The cast below cuts towards zero, so half a fen is added in the direction of the sign first:
    // 12.34 becomes 1234.5 and then 1234, and -12.34 becomes -1234.5 and then -1234.
    if (!settingItem_ || !isViewLoaded()) return;
    // The slider reports whole fen; the double holds them exactly enough to round back.
    const auto amount =
        QVMoney::fromFen(static_cast<std::int64_t>(value * 100 + (value < 0 ? -0.5 : 0.5)));
    const auto check = QVSalaryPlanRules::checkAmount(
        amount, settingItem_->singleLimitAmount, settingItem_->singleLimitAmountDescription,
        settingItem_->inputLimitAmount, bankCardStatus_);
    // The check hands back the limit text too, and the next check starts from that text.
    settingItem_->singleLimitAmount = check.singleLimitAmount;
    promptBgView_->setHidden(!check.promptShown);
    if (check.promptShown) promptLabel_->setText(check.promptText);
    // Kept apart from the button's state so that the card record and the check box can turn Next
    // on later without a new check.
    amountAcceptable_ = check.nextEnabled;
    setNextEnabled(check.nextEnabled);
}

// The common path of the three slider callbacks. Typed input passes with any sign, so the rules
// see a negative value too; the end and scroll callbacks drop one before it reaches the check or
// amountString_. The stored text has two decimals: 1500 becomes "1500.00".
void QVSalaryPlanSettingAmountViewController::reportValue(double value, bool anySign) {
    if (!anySign && value < 0) return;
    validateValue(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    amountString_ = text;
}

void QVSalaryPlanSettingAmountViewController::scrollSliderDidInputValue(ScrollSlider&,
                                                                        double value) {
    reportValue(value, true);
}

void QVSalaryPlanSettingAmountViewController::scrollSliderDidEndValue(ScrollSlider&, double value) {
    reportValue(value, false);
}

void QVSalaryPlanSettingAmountViewController::scrollSliderDidScrollValue(ScrollSlider&,
                                                                         double value) {
    reportValue(value, false);
}

// The flag keeps a second call from registering again, which would handle each keyboard
// notification twice. removeTextNSNotification clears it, so the page can listen again.
void QVSalaryPlanSettingAmountViewController::addTextNSNotification() {
    if (listening_) return;
    listening_ = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto self =
        std::static_pointer_cast<QVSalaryPlanSettingAmountViewController>(shared_from_this());
    center.addObserver<QVSalaryPlanSettingAmountViewController>(
        self, KeyboardWillShowNotification,
        [](QVSalaryPlanSettingAmountViewController& page, const platform::Notification& note) {
            double height = 0;
            // The keyboard's frame is read as a JSON object; when it or its height is absent, the
            // height stays 0 and the scroll is worked out as if no keyboard covered the page.
            if (note.userInfo.is_object()) {
                const auto frame =
                    note.userInfo.value(KeyboardFrameEndUserInfoKey, nlohmann::json());
                if (frame.is_object()) height = frame.value("height", 0.0);
            }
            page.keyboardWillShow(height);
        });
    center.addObserver<QVSalaryPlanSettingAmountViewController>(
        self, KeyboardWillHideNotification,
        [](QVSalaryPlanSettingAmountViewController& page, const platform::Notification&) {
            page.keyboardWillHidden();
        });
}

void QVSalaryPlanSettingAmountViewController::removeTextNSNotification() {
    listening_ = false;
    // Removes this page's observers for both notifications at once.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The keyboard's hide comes after this page stops listening: the table it scrolled for
    // the keyboard goes back now, or the day page would stay scrolled.
    if (auto table = tableView_.lock(); table && table->contentOffset().y != 0)
        table->setContentOffset(Point{0, 0}, true);
}

// Reports the event first, so it counts even when the table is gone or nothing has to scroll.
// Setting types other than 1 and 2 report nothing.
void QVSalaryPlanSettingAmountViewController::keyboardWillShow(double keyboardHeight) {
    if (salaryPlanSettingType_ == 1)
        QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01002");
    else if (salaryPlanSettingType_ == 2)
        QVBuriedPointTool::salary02ModuleBuriedPointEvent("salary02002");
    auto table = tableView_.lock();
    if (!table || !table->superview() || !isViewLoaded()) return;
    const double h = table->superview()->bounds().size.height;
    // The table starts under the bar (64 high, 88 on the phones with a notch). The offset that
    // brings a view's bottom onto the keyboard's top, in whole points rounded up: a fraction
    // left under the keys would cut a line's last pixel.
    const double barBottom = table->frame().minY();
    const auto rectOf = [&](const std::shared_ptr<View>& v) {
        return v->convertRectToView(v->bounds(), table.get());
    };
    // For example, a view ending at 317 in the table, with a bar of 64, a keyboard of 253 and a
    // height of 568, needs an offset of 317 + 64 + 253 - 568 = 66.
    const auto offsetShowing = [&](const std::shared_ptr<View>& v) {
        return std::ceil(rectOf(v).maxY() + barBottom + keyboardHeight - h);
    };
    // What the person reads while typing runs from the slider's title down to the minimum or
    // limit line (its box counts even while empty: the line may appear with the next digit).
    // The step's button comes into sight with it where the screen holds both (not 320 x 480).
    double offset = offsetShowing(nextButton_);
    // An offset beyond the slider's top would push its title out of sight: with the top at 30, an
    // offset of 66 hides the first 36 points. The offset is then taken from the notice's box,
    // leaving the button under the keyboard.
    if (amountSlider_ && promptBgView_ && offset > rectOf(amountSlider_).minY())
        offset = offsetShowing(promptBgView_);
    // A negative offset means the view already ends above the keyboard.
    if (offset < 0) return;
    table->setContentOffset(Point{0, offset}, true);
}

// Scrolls the table back, then raises an amount below the minimum to that minimum. This waits
// until typing ends because the first digits of a larger amount are often below it.
void QVSalaryPlanSettingAmountViewController::keyboardWillHidden() {
    if (auto table = tableView_.lock(); table && table->contentOffset().y != 0)
        table->setContentOffset(Point{0, 0}, true);
    if (!settingItem_ || !amountSlider_ || !amountSlider_->textField()) return;
    const auto minimum = QVSalaryPlanRules::moneyFromText(settingItem_->inputLimitAmount);
    const auto typed =
        QVSalaryPlanRules::moneyFromText(amountSlider_->textField()->text()).value_or(QVMoney());
    // The minimum is turned from fen into slider steps, dividing as doubles so that part of a step
    // is kept: with a step of 100 yuan, 50000 fen gives position 5. Without a readable minimum the
    // typed amount stays.
    if (minimum && *minimum > typed)
        amountSlider_->setCurrentValue(
            static_cast<double>(minimum->fen()) /
            static_cast<double>(QVSalaryPlanRules::kSliderStepYuan * 100));
}

// The check avoids loading the view only to end editing in it.
void QVSalaryPlanSettingAmountViewController::handleCloseKeyBoardEvent() {
    if (isViewLoaded()) endEditing(*view(), true);
}

void QVSalaryPlanSettingAmountViewController::loadSubViews() {
    if (nextButton_) nextButton_->setCommonButtonStyle(0);
    loadAmountSlider();
}

// The field's text is read before editing ends, because hiding the keyboard can lift a low amount
// to the minimum in keyboardWillHidden. The host's block therefore gets the amount as typed, and 0
// for an empty field.
void QVSalaryPlanSettingAmountViewController::handleNextEvent() {
    const std::string typed =
        amountSlider_ && amountSlider_->textField() ? amountSlider_->textField()->text() : "";
    amountString_ = typed;
    endEditing(*view(), true);
    if (amountNextEventBlock_) amountNextEventBlock_(std::strtod(typed.c_str(), nullptr));
}

// The page only passes the card's status on; what a tap leads to is up to the host's block.
void QVSalaryPlanSettingAmountViewController::handleBankActionEvent() {
    endEditing(*view(), true);
    if (checkJumpBlock_) checkJumpBlock_(bankCardStatus_);
}

void QVSalaryPlanSettingAmountViewController::handleAlertButtonEvent() {
    if (salaryPlanSettingType_ == 1)
        QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01004");
    else if (salaryPlanSettingType_ == 2)
        QVBuriedPointTool::salary02ModuleBuriedPointEvent("salary02004");
    // The dialog is shown over the parent rather than over this page; without a parent only the
    // event above is reported.
    auto host = parentViewController();
    if (!host) return;
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle("银行卡说明", settingItem_ ? settingItem_->bankCardTips : "");
    dialog->setOKButtonTitle("我知道了", std::nullopt);
    // The dialog keeps this block, so a strong pointer to itself would stop it from being freed.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakDialog](auto&&...) {
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->showInViewController(host);
}

// The agreement's address comes with the add-plan record, so a tap before that record has arrived
// opens nothing.
void QVSalaryPlanSettingAmountViewController::handlePreviewAgreementEvent() {
    if (addPlanItem_)
        QVBaseUICommon::showWebViewControllerWithUrl(addPlanItem_->salaryPlanServiceUrl);
}

// Toggles the tick first, so the test below sees the new state. With a card that is not usable
// only the tick changes, and Next stays as it was.
void QVSalaryPlanSettingAmountViewController::handleClickCheckEvent() {
    checkBoxButton_->setSelected(!checkBoxButton_->isSelected());
    // The box never lets through an amount the notice refuses.
    if (bankCardStatus_ == QVSalaryPlanBankCardStatusUsable)
        setNextEnabled(checkBoxButton_->isSelected() && amountAcceptable_);
}
