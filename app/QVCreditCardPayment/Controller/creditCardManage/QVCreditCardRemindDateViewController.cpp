/*
 * Builds a bottom panel with a wheel of days and reports the day picked on it. setupSubviews reads
 * remindDay_ when the view loads, so the host has to set the day before showing the panel. Wheel
 * moves only update selectedDay_; confirm hands that value to completionBlock_ and leaves the
 * panel up, while cancel starts the closing slide. One bottom constraint drives both slides, and
 * the overlay is told to hide the picker only when the closing slide has ended.
 */
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardRemindDateViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBindCards/Controller/QVBindCardOverlay.h"
#include "QVCreditCardPayment/View/creditCardManage/QVCreditCardManageCells.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// Together with kPanelHeight these two heights decide how many rows the wheel shows; setupSubviews
// derives the wheel's frame from them.
constexpr double kRemindDateRowHeight = 35;
constexpr double kRemindDateBarHeight = 44;

}  // namespace

void QVCreditCardRemindDateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setupSubviews();
}

// Buttons, title and wheel get fixed frames inside containedView_, which is itself placed by
// constraints, so a slide moves them all by changing one constant.
void QVCreditCardRemindDateViewController::setupSubviews() {
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.4});
    root->setAccessibilityIdentifier("creditCardRemindDatePanel");

    containedView_ = View::make<View>();
    // Constraints generated from the view's empty frame would otherwise conflict with the ones
    // activated below.
    containedView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containedView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    root->addSubview(containedView_);

    auto self = std::static_pointer_cast<QVCreditCardRemindDateViewController>(shared_from_this());
    // The picker owns the buttons that keep these handlers; a strong capture would form a cycle
    // and the picker would never be freed.
    std::weak_ptr<QVCreditCardRemindDateViewController> weak = self;
    auto makeButton = [&](const char* title, const char* identifier, double x) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(Rect{x, 0, 70, kRemindDateBarHeight});
        button->setTitle(title, ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
        button->titleLabel()->setFont(Font::systemFont(16));
        button->setAccessibilityIdentifier(identifier);
        containedView_->addSubview(button);
        return button;
    };
    // On a 375 point wide screen cancel covers 0 to 70, the title 70 to 305 and confirm 305 to
    // 375.
    const double width = QVDeviceInfo::screenWidth();
    cancelButton_ = makeButton("取消", "creditCardRemindDateCancel", 0);
    confirmButton_ = makeButton("确定", "creditCardRemindDateConfirm", width - 70);
    cancelButton_->addTarget(
        [weak](Control&) {
            if (auto picker = weak.lock()) picker->cancelAction();
        },
        ControlEventTouchUpInside);
    confirmButton_->addTarget(
        [weak](Control&) {
            if (auto picker = weak.lock()) picker->completionAction();
        },
        ControlEventTouchUpInside);
    auto title = View::make<Label>(Rect{70, 0, width - 140, kRemindDateBarHeight});
    title->setText("选择还款提醒日");
    title->setFont(Font::systemFont(16));
    title->setTextColor(QVColor::colorWithValue(0xFF333333));
    title->setTextAlignment(TextAlignment::Center);
    containedView_->addSubview(title);

    // The wheel shows an odd number of whole rows, centred in the space under the bar, and
    // clips at its edge as a wheel does: no row is cut in half by the panel or the screen.
    const double wheelSpace = kPanelHeight - kRemindDateBarHeight;
    // (242 − 44) / 35 is 5.66, cut to 5 rows, which is already odd. The wheel is then 175 high and
    // starts at 44 + (198 − 175) / 2 = 55.5. With room for no row at all, 0 counts as even and
    // becomes −1, which the max below turns into one row.
    long wheelRows = static_cast<long>(wheelSpace / kRemindDateRowHeight);
    if (wheelRows % 2 == 0) --wheelRows;
    const double wheelHeight = static_cast<double>(std::max(1L, wheelRows)) * kRemindDateRowHeight;
    datePickerView_ = View::make<PickerView>(
        Rect{0, kRemindDateBarHeight + (wheelSpace - wheelHeight) / 2, width, wheelHeight});
    datePickerView_->setAccessibilityIdentifier("creditCardRemindDateWheel");
    datePickerView_->setClipsToBounds(true);
    datePickerView_->setDataSource(
        std::weak_ptr<PickerViewDataSource>(std::static_pointer_cast<PickerViewDataSource>(self)));
    datePickerView_->setDelegate(
        std::weak_ptr<PickerViewDelegate>(std::static_pointer_cast<PickerViewDelegate>(self)));
    containedView_->addSubview(datePickerView_);

    // Out of sight below the view until it appears.
    containedViewBottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(containedView_->bottomAnchor(), -kPanelHeight);
    // Activated only after containedView_ has joined root, since the two views need a common
    // ancestor. The bottom constraint reads root bottom = panel bottom + constant: −242 puts the
    // panel wholly below the edge, 34 lifts it 34 points above it.
    LayoutConstraint::activateConstraints({
        containedView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        containedView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        containedView_->heightAnchor().constraintEqualToConstant(kPanelHeight),
        containedViewBottomConstraint_,
    });

    daysList_.clear();
    // Row r holds day r + 1, so row 27 is day 28; the start row and the selection callback depend
    // on this.
    for (long day = 1; day <= kDayCount; ++day) daysList_.push_back(QVCreditCardRemindDayText(day));
    // A remindDay_ of 15 starts on row 14; 0 or 31 falls back to row 0, day 1.
    const long startRow = remindDay_ >= 1 && remindDay_ <= kDayCount ? remindDay_ - 1 : 0;
    // Set here so that confirming without touching the wheel reports the day on show.
    selectedDay_ = startRow + 1;
    // The data source was attached while daysList_ was still empty, so the wheel is reloaded
    // before a row is selected.
    datePickerView_->reloadAllComponents();
    datePickerView_->selectRow(startRow, 0, true);
}

void QVCreditCardRemindDateViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    const double rest = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 34 : 0;
    auto root = view();
    // Laying out inside the block is what animates the constraint change; without it the panel
    // would jump to its place at the next layout pass.
    View::animateWithDuration(kSlideDuration, [this, root, rest] {
        containedViewBottomConstraint_->setConstant(rest);
        root->layoutIfNeeded();
    });
}

void QVCreditCardRemindDateViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    QVBindCardOverlay::showInViewController(shared_from_this(), host);
}

void QVCreditCardRemindDateViewController::handleHiddenEvent() {
    auto self = shared_from_this();
    auto root = view();
    // The completion's self keeps the picker alive until the slide ends, which also keeps the raw
    // this of the animation block valid. Hiding before that would cut the slide short.
    View::animateWithDuration(
        kSlideDuration,
        [this, root] {
            containedViewBottomConstraint_->setConstant(-kPanelHeight);
            root->layoutIfNeeded();
        },
        [self](bool) { QVBindCardOverlay::hide(self); });
}

void QVCreditCardRemindDateViewController::completionAction() {
    // The panel stays up, so this can run several times in one showing, each time with the day
    // selected at that moment. With no block set, confirm does nothing.
    if (completionBlock_) completionBlock_(selectedDay_);
}

void QVCreditCardRemindDateViewController::cancelAction() { handleHiddenEvent(); }

// ---- Wheel

long QVCreditCardRemindDateViewController::numberOfComponentsInPickerView(PickerView&) { return 1; }

long QVCreditCardRemindDateViewController::pickerView_numberOfRowsInComponent(PickerView&, long) {
    return static_cast<long>(daysList_.size());
}

double QVCreditCardRemindDateViewController::pickerView_rowHeightForComponent(PickerView&, long) {
    return kRemindDateRowHeight;
}

std::shared_ptr<View>
QVCreditCardRemindDateViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView&, long row, long, std::shared_ptr<View> reusingView) {
    // A null view or one of another type gives null here and a new label is styled; a reused label
    // keeps its style and gets this row's text.
    auto label = std::dynamic_pointer_cast<Label>(reusingView);
    if (!label) {
        label = View::make<Label>();
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::systemFont(18));
        label->setTextColor(QVColor::colorWithValue(0xFF333333));
    }
    if (row >= 0 && row < static_cast<long>(daysList_.size()))
        label->setText(daysList_[static_cast<std::size_t>(row)]);
    return label;
}

void QVCreditCardRemindDateViewController::pickerView_didSelectRow_inComponent(PickerView&,
                                                                               long row, long) {
    // Row 14 selects day 15; a row outside the list keeps the earlier day.
    if (row >= 0 && row < static_cast<long>(daysList_.size())) selectedDay_ = row + 1;
}
