/*
 * Lets the user choose a number of months on a wheel and hands it, as text, to one of two start
 * blocks. The page is the wheel's data source and delegate: periods_ supplies the rows, and each
 * selection is kept as an index into it. Either button looks up the text at that index and calls
 * its own block, so the two starts differ only in which block runs. The views are built at load,
 * while the default row is applied at the first appearance.
 */
#include "QVDreamPlan/Controller/QVDreamPlanSettingDateViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"

using namespace platform::ui;

namespace {

constexpr double kDreamDateSide = 10;
constexpr double kDreamDateButtonHeight = 44;
// Together with the wheel's top of 50 and a gap of 10 this puts the button area at 260. That area
// is 2 * 44 + 3 * 10 = 118 high, so the content ends at 378.
constexpr double kDreamDateWheelHeight = 200;

}  // namespace

void QVDreamPlanSettingDateViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // Filled before the wheel gets its data source, because the row count and titles are read from
    // this list.
    periods_ = QVDreamPlanSettingPeriodRules::periodTexts();
    // Set at load so that a newly built wheel gets its default row at the next appearance.
    isFirst_ = true;
    const double width = view()->bounds().size.width;

    auto caption = View::make<Label>(Rect{0, 20, width, 20});
    caption->setText("计划多久实现梦想");
    caption->setFont(QVFont::fontSize(14));
    caption->setTextColor(QVColor::colorWithValue(0xFF666666));
    caption->setTextAlignment(TextAlignment::Center);
    // The wizard sizes the page to its step row after it loaded: the content follows.
    caption->setAutoresizingMask(FlexibleWidth);
    view()->addSubview(caption);

    datePickerView_ = View::make<PickerView>(Rect{0, 50, width, kDreamDateWheelHeight});
    datePickerView_->setAccessibilityIdentifier("dreamSettingPeriodPicker");
    datePickerView_->setAutoresizingMask(FlexibleWidth);
    // shared_from_this needs the page to be owned by a shared_ptr already when its view loads.
    auto self = std::static_pointer_cast<QVDreamPlanSettingDateViewController>(shared_from_this());
    datePickerView_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    datePickerView_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    view()->addSubview(datePickerView_);

    const double top = 50 + kDreamDateWheelHeight + 10;
    buttonBgView_ =
        View::make<View>(Rect{0, top, width, 2 * kDreamDateButtonHeight + 3 * kDreamDateSide});
    buttonBgView_->setAutoresizingMask(FlexibleWidth);
    view()->addSubview(buttonBgView_);
    // Both button blocks capture this weak pointer; the page owns the buttons, so strong captures
    // would keep it alive for good.
    std::weak_ptr<QVDreamPlanSettingDateViewController> weak = self;
    finishedButton_ = View::make<QVCommonButton>(Rect{
        kDreamDateSide * 2, kDreamDateSide, width - 4 * kDreamDateSide, kDreamDateButtonHeight});
    finishedButton_->setCommonButtonStyle(0);
    finishedButton_->setAutoresizingMask(FlexibleWidth);
    finishedButton_->setTitle(kAutoStartTitle, ControlStateNormal);
    finishedButton_->setAccessibilityIdentifier("dreamSettingAutoStart");
    finishedButton_->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock())
                page->handleAutoStartDreamPlanEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    buttonBgView_->addSubview(finishedButton_);

    // The second button starts at 2 * 10 + 44 = 64 inside the area, leaving the same gap of 10
    // above, between and below the buttons.
    handOpenButton_ =
        View::make<Button>(Rect{kDreamDateSide * 2, 2 * kDreamDateSide + kDreamDateButtonHeight,
                                width - 4 * kDreamDateSide, kDreamDateButtonHeight});
    handOpenButton_->setTitle(kManualStartTitle, ControlStateNormal);
    handOpenButton_->setAutoresizingMask(FlexibleWidth);
    handOpenButton_->setTitleColor(QVColor::colorWithValue(0xFFEDAE2F), ControlStateNormal);
    handOpenButton_->titleLabel()->setFont(QVFont::fontSize(15));
    handOpenButton_->setAccessibilityIdentifier("dreamSettingManualStart");
    handOpenButton_->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock())
                page->handleManualStartDreamPlanEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    buttonBgView_->addSubview(handOpenButton_);
}

void QVDreamPlanSettingDateViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Later appearances stop here, which is what keeps the user's row when he returns to this
    // step.
    if (!isFirst_) return;
    buttonBgView_->layer().setCornerRadius(5);
    datePickerView_->selectRow(QVDreamPlanSettingPeriodRules::kDefaultRow, 0, false);
    // Set by hand to match the wheel, without relying on the delegate being called for a selection
    // made in code. With the texts running from "1" to "24", the default of 3 months is index 2.
    selectedIndex_ = QVDreamPlanSettingPeriodRules::kDefaultRow;
    isFirst_ = false;
}

// Gives an empty string when the index has no entry, as before loading, when periods_ is empty and
// the index is 0.
std::string QVDreamPlanSettingDateViewController::selectedPeriod() const {
    return selectedIndex_ < periods_.size() ? periods_[selectedIndex_] : std::string();
}

void QVDreamPlanSettingDateViewController::handleAutoStartDreamPlanEvent(QVSender) {
    // Hands over the bare number, such as "3", without the unit shown on the wheel. With no block
    // set the tap does nothing.
    if (autoStartBlock_) autoStartBlock_(selectedPeriod());
}

void QVDreamPlanSettingDateViewController::handleManualStartDreamPlanEvent(QVSender) {
    if (manualStartBlock_) manualStartBlock_(selectedPeriod());
}

// With a single wheel the component arguments of the other callbacks carry no information and are
// ignored.
long QVDreamPlanSettingDateViewController::numberOfComponentsInPickerView(PickerView&) { return 1; }

long QVDreamPlanSettingDateViewController::pickerView_numberOfRowsInComponent(PickerView&, long) {
    return static_cast<long>(periods_.size());
}

double QVDreamPlanSettingDateViewController::pickerView_rowHeightForComponent(PickerView&, long) {
    // At 40 a row, the wheel's height of 200 has room for five rows.
    return kRowHeight;
}

std::optional<AttributedString>
QVDreamPlanSettingDateViewController::pickerView_attributedTitleForRow_forComponent(PickerView&,
                                                                                    long row,
                                                                                    long) {
    // The row is signed and the list size is not, so a negative row is refused before the cast. A
    // row outside the list gets no title.
    if (row < 0 || static_cast<std::size_t>(row) >= periods_.size()) return std::nullopt;
    TextAttributes attributes;
    attributes.foregroundColor = QVColor::colorWithValue(0xFF333333);
    attributes.font = Font::systemFont(16);
    // The unit is added for display only: the entry "3" is shown as "3个月" while periods_ keeps
    // "3".
    return AttributedString(periods_[static_cast<std::size_t>(row)] + "个月", attributes);
}

void QVDreamPlanSettingDateViewController::pickerView_didSelectRow_inComponent(PickerView&,
                                                                               long row, long) {
    // A row outside the list leaves the earlier choice in place, so selectedIndex_ keeps pointing
    // at an entry.
    if (row >= 0 && static_cast<std::size_t>(row) < periods_.size())
        selectedIndex_ = static_cast<std::size_t>(row);
}
