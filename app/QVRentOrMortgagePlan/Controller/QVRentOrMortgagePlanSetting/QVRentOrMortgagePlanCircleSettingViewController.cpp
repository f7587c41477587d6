/*
 * Shows three deduction cycles on a wheel and gives the chosen one to the host when Next is
 * tapped. A selection, whether from the wheel, the host or the default, goes through
 * setSelectedIndex, which keeps the row and the cycle number in step. The isFirst_ flag is raised
 * when the view loads and lowered by whichever comes first, a cycle from the host or the first
 * appearance, so the default cannot overwrite the host's choice.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanCircleSettingViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;

void QVRentOrMortgagePlanCircleSettingViewController::viewDidLoad() {
    setIsHiddenNavigationBar(true);
    QVBaseViewController::viewDidLoad();
    // Opens the period in which setInputRentCycleType can move the wheel; it closes at the first
    // appearance.
    isFirst_ = true;
    // The order is part of the result: a label's index plus one is the cycle number handed back.
    // The list is filled before the wheel gets its data source, so the row count is already 3 when
    // asked for.
    rentCycleArray_ = {"每月", "每季度", "每半年"};
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    const double width = view()->bounds().size.width;
    auto title = View::make<Label>(Rect{15, 10, width - 30, 30});
    title->setAutoresizingMask(FlexibleWidth);
    title->setText("扣款周期");
    title->setFont(QVFont::fontSize(16));
    title->setTextColor(QVColor::colorWithValue(0xFF333333));
    view()->addSubview(title);
    pickerView_ = View::make<PickerView>(Rect{15, 45, width - 30, 150});
    pickerView_->setAutoresizingMask(FlexibleWidth);
    pickerView_->setAccessibilityIdentifier("rentCyclePicker");
    auto self = std::static_pointer_cast<QVRentOrMortgagePlanCircleSettingViewController>(
        shared_from_this());
    pickerView_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    pickerView_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    view()->addSubview(pickerView_);
    nextButton_ = View::make<QVCommonButton>(Rect{15, 210, width - 30, 46});
    nextButton_->setAutoresizingMask(FlexibleWidth);
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle("下一步", ControlStateNormal);
    nextButton_->setAccessibilityIdentifier("rentCycleNextButton");
    std::weak_ptr<QVRentOrMortgagePlanCircleSettingViewController> weak = self;
    nextButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleNextEvent(page->nextButton_);
        },
        ControlEventTouchUpInside);
    view()->addSubview(nextButton_);
}

void QVRentOrMortgagePlanCircleSettingViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Later appearances leave the wheel on the row the person chose.
    if (!isFirst_) return;
    // Nothing given by the host: monthly.
    pickerView_->selectRow(0, 0, false);
    // Set directly, so the stored cycle does not depend on the wheel reporting a row that was
    // selected from code.
    setSelectedIndex(0);
    isFirst_ = false;
}

void QVRentOrMortgagePlanCircleSettingViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
}

void QVRentOrMortgagePlanCircleSettingViewController::setSelectedIndex(std::uint64_t row) {
    selectedIndex_ = row;
    // Rows count from 0 and cycles from 1, so row 2 gives cycle 3. The row is not range-checked
    // and the wheel is not moved; callers do both.
    rentCycleType_ = static_cast<long>(row) + 1;
}

void QVRentOrMortgagePlanCircleSettingViewController::setInputRentCycleType(long type) {
    // A call before the view has loaded, or after the first selection is settled, stores the value
    // here and changes nothing else.
    inputRentCycleType_ = type;
    if (!isFirst_) return;
    // Cycles are 1 to 3; anything else starts on monthly.
    const long row = (type >= 1 && type <= 3) ? type - 1 : 0;
    // Type 3 gives row 2 and so cycle 3 again; 0 or 7 gives row 0 and cycle 1.
    setSelectedIndex(static_cast<std::uint64_t>(row));
    if (pickerView_) pickerView_->selectRow(row, 0, false);
    // Stops viewWillAppear from putting the wheel back on monthly.
    isFirst_ = false;
}

bool QVRentOrMortgagePlanCircleSettingViewController::anySubViewScrolling(
    const std::shared_ptr<View>& view) {
    // Null counts as not scrolling, so Next still works if there is no wheel.
    if (!view) return false;
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view))
        if (scroll->isDragging() || scroll->isDecelerating()) return true;
    // Searches depth first, because the part that moves may be nested anywhere inside the wheel,
    // and stops at the first moving view.
    for (const auto& sub : view->subviews())
        if (anySubViewScrolling(sub)) return true;
    return false;
}

void QVRentOrMortgagePlanCircleSettingViewController::handleNextEvent(QVSender) {
    // The stored cycle changes when the wheel reports a row, so a tap while it is still turning
    // would hand back the previous choice. Such a tap is ignored.
    if (anySubViewScrolling(pickerView_)) return;
    if (nextEventBlock_) nextEventBlock_(rentCycleType_);
}

long QVRentOrMortgagePlanCircleSettingViewController::numberOfComponentsInPickerView(PickerView&) {
    return 1;
}

long QVRentOrMortgagePlanCircleSettingViewController::pickerView_numberOfRowsInComponent(
    PickerView&, long) {
    return static_cast<long>(rentCycleArray_.size());
}

double QVRentOrMortgagePlanCircleSettingViewController::pickerView_rowHeightForComponent(
    PickerView&, long) {
    // Must match the height of the buttons made in the row method below.
    return 40;
}

std::shared_ptr<View>
QVRentOrMortgagePlanCircleSettingViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long, std::shared_ptr<View> reusingView) {
    // A row is a button: a tap turns the wheel to it. The wheel's own row is given again
    // whenever it places its rows: a new one each time would churn the wheel's rows.
    auto cell = std::dynamic_pointer_cast<Button>(reusingView);
    if (!cell) cell = View::make<Button>(Rect{0, 0, pickerView.bounds().size.width, 40});
    cell->titleLabel()->setTextAlignment(TextAlignment::Center);
    cell->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    cell->titleLabel()->setFont(QVFont::fontSize(16));
    // A row outside the list gets no new title, so a reused button would keep its old one.
    if (row >= 0 && row < static_cast<long>(rentCycleArray_.size()))
        cell->setTitle(rentCycleArray_[static_cast<std::size_t>(row)], ControlStateNormal);
    // The button sits inside the wheel, so a strong pointer in its handler would form a cycle.
    std::weak_ptr<PickerView> wheel = pickerView_;
    // A reused button still carries the handler for its former row; without this, one tap would
    // select both rows.
    cell->removeAllTargets();
    cell->addTarget(
        [wheel, row](Control&) {
            if (auto picker = wheel.lock()) picker->selectRowByUser(row, 0);
        },
        ControlEventTouchUpInside);
    return cell;
}

void QVRentOrMortgagePlanCircleSettingViewController::pickerView_didSelectRow_inComponent(
    PickerView&, long row, long) {
    // A negative row is ignored: cast to unsigned, -1 would become a huge index.
    if (row >= 0) setSelectedIndex(static_cast<std::uint64_t>(row));
}
