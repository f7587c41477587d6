/*
 * Builds the page on which the user picks a deduction date, ticks the agreement and presses join.
 * Two wheels share one place: a day of the month, and a full date in three columns that starts
 * from first_. A turn of either wheel updates dateString_, works out the moment of the first
 * deduction and hands it to setIsRestriction(), which shows or hides the notice and lays the rows
 * out again. The limits and the server time have to be set before the wheel type, because setting
 * up the full-date wheel reads both.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanDateSettingViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
namespace Rules = QVRentOrMortgagePlanSettingRules;

namespace {

// The format must hold exactly one %ld conversion, as the value is passed as a long. The same
// formats build the wheel labels and look them up again, so a changed format has to change in both
// places.
std::string rentDateText(const char* format, long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string rentFullDateText(const Rules::Day& day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d", day.year, day.month, day.day);
    return buffer;
}

// Falls back to row 0 when the text is not in the list, so a date the wheel does not offer shows
// the first row. The whole label has to match: a list holding "03月" does not answer to "3月".
long rentIndexOf(const std::vector<std::string>& list, const std::string& text) {
    auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? 0 : static_cast<long>(it - list.begin());
}

}  // namespace

// The titles, the button texts and the agreement name are read here once, and the setters behind
// them do not touch the views afterwards. The frames given below are starting values; layOutRows()
// at the end puts everything from the wheels down in its real place.
void QVRentOrMortgagePlanDateSettingViewController::viewDidLoad() {
    setIsHiddenNavigationBar(true);
    QVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // Rows count from 0 and days from 1, so row 14 reads as day 15. Stopping at 28 keeps to days
    // that exist in each month, February included.
    for (long day = 1; day <= 28; ++day)
        pickerViewDataSourceArray_.push_back(rentDateText("每月%ld日", day));
    const double width = view()->bounds().size.width;
    // shared_from_this() needs a page that a shared_ptr already owns, so the view must not be
    // loaded from a constructor or for a page on the stack.
    auto self =
        std::static_pointer_cast<QVRentOrMortgagePlanDateSettingViewController>(shared_from_this());
    // The button handlers hold the page weakly: the page owns the buttons and they own the
    // handlers, so a strong pointer there would keep the page alive for good.
    std::weak_ptr<QVRentOrMortgagePlanDateSettingViewController> weak = self;
    // The two instances of the set-up page are told apart by their prefix.
    const std::string prefix = planType_ == 2 ? "mortgage" : "rent";

    titleLabel_ = View::make<Label>(Rect{15, 10, width - 30, 24});
    titleLabel_->setAutoresizingMask(FlexibleWidth);
    titleLabel_->setFont(QVFont::fontSize(16));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setText(planType_ == 2 ? "每月还贷日期" : "设置缴纳日期");
    view()->addSubview(titleLabel_);
    subTitleLabel_ = View::make<Label>(Rect{15, 36, width - 30, 38});
    subTitleLabel_->setAutoresizingMask(FlexibleWidth);
    subTitleLabel_->setNumberOfLines(0);
    subTitleLabel_->setFont(QVFont::fontSize(12));
    subTitleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    subTitleLabel_->setText(planType_ == 2 ? "为确保资金准时到账，建议设置为实际还贷日期前1-3天"
                                           : "为确保资金准时到账，建议设置为实际交租日期前1-3天");
    view()->addSubview(subTitleLabel_);

    // Both wheels get the same frame and start hidden until setPickerViewType() uncovers one. The
    // page is data source and delegate of both, so its callbacks tell the wheels apart by address.
    auto makePicker = [&](const char* identifier) {
        auto picker = View::make<PickerView>(Rect{15, 75, width - 30, 160});
        picker->setAutoresizingMask(FlexibleWidth);
        // A wheel shows its rows inside itself, as on the phone, not over the rows below.
        picker->setClipsToBounds(true);
        picker->setAccessibilityIdentifier(identifier);
        picker->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
        picker->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
        picker->setHidden(true);
        view()->addSubview(picker);
        return picker;
    };
    monthPickerView_ = makePicker((prefix + "DayPicker").c_str());
    dayPickerView_ = makePicker((prefix + "DatePicker").c_str());

    promptBgView_ = View::make<View>(Rect{15, 240, width - 30, 40});
    promptBgView_->setAutoresizingMask(FlexibleWidth);
    promptBgView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFF7E6));
    promptBgView_->setHidden(true);
    // The label keeps 8 free on either side of its background: on a page 375 wide the background
    // is 345 and the label 329.
    promptLabel_ = View::make<Label>(Rect{8, 0, width - 46, 40});
    promptLabel_->setAutoresizingMask(FlexibleWidth);
    promptLabel_->setNumberOfLines(0);
    promptLabel_->setFont(QVFont::fontSize(12));
    promptLabel_->setTextColor(QVColor::colorWithValue(0xFFC8A556));
    promptLabel_->setAccessibilityIdentifier(prefix + "DatePrompt");
    promptBgView_->addSubview(promptLabel_);
    view()->addSubview(promptBgView_);

    checkBoxButton_ = View::make<Button>(Rect{15, 290, 110, 30});
    checkBoxButton_->setTitle("我已阅读并同意", ControlStateNormal);
    // The box shows its state: a bare button draws nothing on the white page.
    checkBoxButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    checkBoxButton_->titleLabel()->setFont(QVFont::fontSize(12));
    checkBoxButton_->setImage(platform::media::Image::named("icon_checkbox_unchecked"),
                              ControlStateNormal);
    checkBoxButton_->setImage(platform::media::Image::named("icon_checkbox_checked"),
                              ControlStateSelected);
    checkBoxButton_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    checkBoxButton_->setAccessibilityIdentifier(prefix + "DateCheckBox");
    checkBoxButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleClickCheckEvent(page->checkBoxButton_);
        },
        ControlEventTouchUpInside);
    view()->addSubview(checkBoxButton_);
    // Starts where the check box ends, 15 + 110 = 125, and stops 15 short of the page's right
    // edge.
    protocolButton_ = View::make<Button>(Rect{125, 290, width - 140, 30});
    protocolButton_->setAutoresizingMask(FlexibleWidth);
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    protocolButton_->setAccessibilityIdentifier(prefix + "DateProtocol");
    if (protocolItem_)
        protocolButton_->setTitle(planType_ == 2 ? protocolItem_->mortgagePlanServiceName
                                                 : protocolItem_->rentPlanServiceName,
                                  ControlStateNormal);
    protocolButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handlePreviewAgreementEvent(page->protocolButton_);
        },
        ControlEventTouchUpInside);
    view()->addSubview(protocolButton_);

    joinButton_ = View::make<QVCommonButton>(Rect{15, 330, width - 30, 46});
    joinButton_->setAutoresizingMask(FlexibleWidth);
    joinButton_->setCommonButtonStyle(0);
    // This text goes by isMortgage_ while the others on the page go by planType_, so the host has
    // to set the two in agreement.
    joinButton_->setTitle(isMortgage_ ? "开始自动还贷" : "开始自动交租", ControlStateNormal);
    joinButton_->setAccessibilityIdentifier(prefix + "DateJoinButton");
    // Consent is asked for: the box starts unticked and the button waits for it.
    joinButton_->setEnabled(false);
    joinButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleAddPlanEvent(page->joinButton_);
        },
        ControlEventTouchUpInside);
    view()->addSubview(joinButton_);
    layOutRows();
}

void QVRentOrMortgagePlanDateSettingViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layOutRows();
}

// Places the wheels and the rows below them from the top down. It runs after a layout pass and
// after a restriction check, because both the visible height and the notice move the rows. The
// hidden wheel gets the same frame as the shown one, so switching wheels needs no frames of its
// own.
void QVRentOrMortgagePlanDateSettingViewController::layOutRows() {
    if (!promptBgView_) return;
    const double width = view()->bounds().size.width;
    // The wheel gives way on short screens so that the agreement and the button stay on
    // the screen: the height left is what the page shows of itself above the screen's bottom.
    double shown = view()->bounds().size.height;
    // A page can reach below the window's edge. With a window 667 high and the page starting at
    // 300, a page 410 high shows 367 of itself, and that is the height to share out.
    if (view()->window()) {
        const Rect onScreen = view()->convertRectToView(view()->bounds(), nullptr);
        shown = std::min(shown, view()->window()->bounds().maxY() - onScreen.minY());
    }
    // Adds up what has to fit under the wheel: gap, notice, spacing, check box row, button and a
    // bottom margin of 10. It is 101 with the notice hidden and topConstraintOfButton_ at -10, and
    // 156 with the notice shown and a value of 5.
    const double below =
        5 + (promptBgView_->isHidden() ? 0 : 40) + topConstraintOfButton_ + 10 + 40 + 46 + 10;
    // With 300 visible and 101 below, the wheel gets 300 - 75 - 101 = 124. When less than 276 is
    // visible the lower limit of 100 holds, and the button first uses up the bottom margin and
    // then leaves the visible part.
    const double pickerHeight = std::clamp(shown - 75 - below, 100.0, 160.0);
    for (const auto& picker : {monthPickerView_, dayPickerView_})
        if (picker) picker->setFrame(Rect{15, 75, width - 30, pickerHeight});
    promptBgView_->setFrame(Rect{15, 75 + pickerHeight + 5, width - 30, 40});
    const double promptBottom = 75 + pickerHeight + (promptBgView_->isHidden() ? 5 : 45);
    // A topConstraintOfButton_ of -10 cancels the 10 here, so the check box row starts right at
    // promptBottom.
    const double top = promptBottom + topConstraintOfButton_ + 10;
    checkBoxButton_->setFrame(Rect{15, top, 110, 30});
    protocolButton_->setFrame(Rect{125, top, width - 140, 30});
    joinButton_->setFrame(Rect{15, top + 40, width - 30, 46});
}

// ---- Picker type

void QVRentOrMortgagePlanDateSettingViewController::setPickerViewType(std::uint64_t type) {
    // The wheels are made in viewDidLoad(), so the view has to be loaded before they are touched.
    view();
    pickerViewType_ = type;
    if (type == 1) {
        monthPickerView_->setHidden(false);
        dayPickerView_->setHidden(true);
        monthPickerView_->reloadAllComponents();
        // Takes up selectedIndex_ as setInputDateString() left it, so a day given before this call
        // is also checked against the restriction window below.
        monthPickerView_->selectRow(static_cast<long>(selectedIndex_), 0, false);
        dateString_ = std::to_string(selectedIndex_ + 1);
        computeDayOfMonth();
    } else if (type == 2) {
        dayPickerView_->setHidden(false);
        monthPickerView_->setHidden(true);
        // The lists are built once and then kept, so coming back to this wheel does not lose the
        // chosen date. Following a new server day is left to refreshFirstDate().
        if (yearArray_.empty()) prepareFullDate();
        updateFullDateString();
        computeFullDate();
        dayPickerView_->reloadAllComponents();
        dayPickerView_->selectRow(yearIndex_, 0, false);
        dayPickerView_->selectRow(monthIndex_, 1, false);
        dayPickerView_->selectRow(dayIndex_, 2, false);
    }
}

// Stores the moment of arrival along with the value, so that serverTimeNow() can add the time
// passed since. The date lists are not rebuilt here.
void QVRentOrMortgagePlanDateSettingViewController::setServerTime(double ms) {
    serverTime_ = ms;
    serverTimeReadAt_ = platform::RunLoop::main().now();
}

// The sum is in seconds and the result in milliseconds again: 1,000,000 ms stored at loop time 50
// and asked for at 80 gives (1000 + 30) * 1000 = 1,030,000. The result is 0 as long as no server
// time has been set.
double QVRentOrMortgagePlanDateSettingViewController::serverTimeNow() const {
    if (serverTime_ <= 0) return 0;
    return (QVDate::dateWithTimeIntervalInMillisecondSince1970(serverTime_) +
            (platform::RunLoop::main().now() - serverTimeReadAt_)) *
           1000.0;
}

bool QVRentOrMortgagePlanDateSettingViewController::refreshFirstDate() {
    if (pickerViewType_ != 2 || !isViewLoaded()) return false;
    const Day before = first_;
    // prepareFullDate() puts selected_ on the first date when the host gave no plan date, so the
    // user's choice is saved across the call.
    const Day chosen = selected_;
    prepareFullDate();
    selected_ = chosen;
    // Packs a date into one number that sorts as the date does: 2025-03-09 becomes 20250309.
    const auto key = [](const Day& d) { return (d.year * 100 + d.month) * 100 + d.day; };
    // A change may keep the plan's own first date, passed or not.
    const bool kept =
        inputCurrentYear_ != 0 && key(selected_) == key(Day{static_cast<int>(inputCurrentYear_),
                                                            static_cast<int>(inputCurrentMonth_),
                                                            static_cast<int>(inputCurrentDay_)});
    // With first_ at 2025-03-11, a selection of 2025-03-10 moves to the 11th and the caller gets
    // true, while 2025-03-12 stays.
    const bool moved = !kept && key(selected_) < key(first_);
    if (moved) selected_ = first_;
    // A new first date can change which rows the lists hold, so the row numbers are looked up
    // again even if the selection stays.
    if (moved || key(before) != key(first_)) selectShownDate();
    updateFullDateString();
    computeFullDate();
    return moved;
}

// The wheel's three rows on selected_.
void QVRentOrMortgagePlanDateSettingViewController::selectShownDate() {
    // The order matters: the month list is built for the selected year, and shownDays() picks its
    // list by selected_. The reload comes before selectRow() so that the wheel knows the new rows
    // when it turns to them.
    yearIndex_ = rentIndexOf(yearArray_, std::to_string(selected_.year) + "年");
    rebuildMonths(selected_.year);
    monthIndex_ = rentIndexOf(monthArray_, rentDateText("%02ld月", selected_.month));
    dayIndex_ = rentIndexOf(shownDays(), rentDateText("%02ld日", selected_.day));
    dayPickerView_->reloadAllComponents();
    dayPickerView_->selectRow(yearIndex_, 0, false);
    dayPickerView_->selectRow(monthIndex_, 1, false);
    dayPickerView_->selectRow(dayIndex_, 2, false);
}

// Rebuilds the lists behind the full-date wheel from the server's present. Years, months and the
// first month's days are kept twice, as numbers and as labels in the same order, so that one row
// number serves both.
void QVRentOrMortgagePlanDateSettingViewController::prepareFullDate() {
    // The server deducts on its own calendar: the first date is the day after its today.
    const auto parts = QVDate::serverDay(serverTimeNow(), 1);
    tomorrow_ = Day{parts.year, parts.month, parts.day};
    first_ = Rules::firstPossibleDate(tomorrow_);
    // setInputCurrentYear() stores its year before it gets here, which keeps the plan's own date
    // from being overwritten by the first date.
    if (inputCurrentYear_ == 0) selected_ = first_;
    // Two years are on offer: a first date in December 2025 gives 2025 and 2026.
    years_ = {first_.year, first_.year + 1};
    yearArray_.clear();
    for (int y : years_) yearArray_.push_back(std::to_string(y) + "年");
    dayArray_.clear();
    for (int d = 1; d <= 28; ++d) dayArray_.push_back(rentDateText("%02ld日", d));
    firstMonthDays_ = Rules::daysOfMonth(first_.year, first_.month, first_);
    dayOfCurrentMonthArray_.clear();
    for (int d : firstMonthDays_) dayOfCurrentMonthArray_.push_back(rentDateText("%02ld日", d));
    rebuildMonths(selected_.year);
}

// Replaces the numbers and the labels together, so a row means the same month in both. A
// monthIndex_ found before the call may stand for another month afterwards.
void QVRentOrMortgagePlanDateSettingViewController::rebuildMonths(int year) {
    months_ = Rules::monthsOfYear(year, first_, tomorrow_);
    monthArray_.clear();
    for (int m : months_) monthArray_.push_back(rentDateText("%02ld月", m));
}

// The choice of list depends on selected_, which must be up to date before the day column is
// reloaded or searched. An empty first-month list falls back to days 1 to 28. The reference is to
// a member whose contents prepareFullDate() replaces.
const std::vector<std::string>& QVRentOrMortgagePlanDateSettingViewController::shownDays() const {
    const bool firstMonth = selected_.year == first_.year && selected_.month == first_.month;
    return firstMonth && !dayOfCurrentMonthArray_.empty() ? dayOfCurrentMonthArray_ : dayArray_;
}

void QVRentOrMortgagePlanDateSettingViewController::updateFullDateString() {
    dateString_ = rentFullDateText(selected_);
}

// ---- Inputs of a change

void QVRentOrMortgagePlanDateSettingViewController::setInputDateString(const std::string& day) {
    // Stored even when the checks below reject it, so inputDateString() can differ from the day on
    // the wheel.
    inputDateString_ = day;
    int value = 0;
    if (std::sscanf(day.c_str(), "%d", &value) != 1 || value < 1 || value > 28) return;
    // sscanf() stops at the first character that does not fit, so "5x" reads as 5. Comparing with
    // the number written out again rejects that, and "05" as well.
    if (std::to_string(value) != day) return;
    view();
    selectedIndex_ = static_cast<std::uint64_t>(value - 1);
    dateString_ = std::to_string(value);
    monthPickerView_->selectRow(value - 1, 0, false);
}

// Year, month and day have to be set in this order: the month row is searched in the list built
// for the year, and the day row in the list that fits both. The month and day setters leave
// dateString_ and the restriction alone; setPickerViewType(2) or refreshFirstDate() brings them up
// to date.
void QVRentOrMortgagePlanDateSettingViewController::setInputCurrentYear(std::uint64_t year) {
    view();
    inputCurrentYear_ = year;
    selected_.year = static_cast<int>(year);
    if (pickerViewType_ == 0) setPickerViewType(2);
    if (yearArray_.empty()) prepareFullDate();
    yearIndex_ = rentIndexOf(yearArray_, std::to_string(year) + "年");
    rebuildMonths(selected_.year);
    dayPickerView_->reloadAllComponents();
    dayPickerView_->selectRow(yearIndex_, 0, false);
}

void QVRentOrMortgagePlanDateSettingViewController::setInputCurrentMonth(std::uint64_t month) {
    view();
    inputCurrentMonth_ = month;
    selected_.month = static_cast<int>(month);
    // If the list lacks the plan's month, the wheel turns to row 0 while selected_ keeps the month
    // that was passed in.
    monthIndex_ = rentIndexOf(monthArray_, rentDateText("%02ld月", static_cast<long>(month)));
    dayPickerView_->reloadAllComponents();
    dayPickerView_->selectRow(monthIndex_, 1, false);
}

void QVRentOrMortgagePlanDateSettingViewController::setInputCurrentDay(std::uint64_t day) {
    view();
    inputCurrentDay_ = day;
    selected_.day = static_cast<int>(day);
    dayIndex_ = rentIndexOf(shownDays(), rentDateText("%02ld日", static_cast<long>(day)));
    dayPickerView_->reloadAllComponents();
    dayPickerView_->selectRow(dayIndex_, 2, false);
}

// ---- First deduction and the window

Rules::Moment QVRentOrMortgagePlanDateSettingViewController::serverNow() const {
    // Deduction days and the cut-off are the server's: the present on its calendar.
    const auto parts = QVDate::serverCalendar().components(QVDate::currentSystemTimeInterval());
    return Rules::Moment{Day{parts.year, parts.month, parts.day}, parts.hour, parts.minute,
                         parts.second};
}

std::string QVRentOrMortgagePlanDateSettingViewController::dealTime() const {
    return rentOrMortgagePlanLimitDateItem_
               ? rentOrMortgagePlanLimitDateItem_->dealTime.value_or("")
               : "";
}

// Also records the moment in dateTimeInfo_, without zero padding and before the conversion, so the
// parts are there even when the calendar yields no date and the result is nullopt.
std::optional<std::int64_t> QVRentOrMortgagePlanDateSettingViewController::millisecondsOf(
    const Rules::Moment& m) {
    dateTimeInfo_.year = std::to_string(m.date.year);
    dateTimeInfo_.month = std::to_string(m.date.month);
    dateTimeInfo_.day = std::to_string(m.date.day);
    dateTimeInfo_.hour = std::to_string(m.hour);
    dateTimeInfo_.minute = std::to_string(m.minute);
    dateTimeInfo_.seconds = std::to_string(m.second);
    platform::DateComponents parts;
    parts.year = m.date.year;
    parts.month = m.date.month;
    parts.day = m.date.day;
    parts.hour = m.hour;
    parts.minute = m.minute;
    parts.second = m.second;
    const auto seconds = QVDate::serverCalendar().date(parts);
    if (!seconds) return std::nullopt;
    // Rounds rather than truncates, since a product in floating point can land just below the
    // whole millisecond.
    return static_cast<std::int64_t>(std::llround(*seconds * 1000.0));
}

// When the rules give no moment, setIsRestriction() receives nullopt and dateTimeInfo_ keeps its
// earlier values.
void QVRentOrMortgagePlanDateSettingViewController::computeDayOfMonth() {
    const auto moment =
        Rules::firstDeductionForDay(serverNow(), static_cast<int>(selectedIndex_) + 1, dealTime());
    setIsRestriction(moment ? millisecondsOf(*moment) : std::nullopt);
}

// The wheel supplies the date and the present supplies the time of day: at 14:30:05 a choice of
// 2025-03-20 is checked as 2025-03-20 14:30:05.
void QVRentOrMortgagePlanDateSettingViewController::computeFullDate() {
    auto now = serverNow();
    now.date = selected_;
    setIsRestriction(millisecondsOf(now));
}

// Three outcomes are possible. Restricted with a description shows the notice; restricted without
// one hides it but keeps the gap and the host's height as they were; unrestricted hides it and
// closes the gap.
void QVRentOrMortgagePlanDateSettingViewController::setIsRestriction(
    std::optional<std::int64_t> firstDeductionMs) {
    const auto& limit = rentOrMortgagePlanLimitDateItem_;
    // Without a limit item or a start date, the flag, the notice and the layout all stay as they
    // are.
    if (!limit || limit->startDate.value_or("").empty()) return;
    isRestriction_ =
        Rules::isInsideWindow(firstDeductionMs, *limit->startDate, limit->endDate.value_or(""));
    const long sizeType = QVDeviceInfo::deviceScreenSizeType();
    const std::string description = limit->limitDescription.value_or("");
    bool adjustHost = true;
    if (isRestriction_ && !description.empty()) {
        promptBgView_->setHidden(false);
        promptLabel_->setText(description);
        QVBaseUICommon::fillLabel(promptLabel_, 3);
        topConstraintOfButton_ = (sizeType == 1 || sizeType == 2 || sizeType == 4) ? 5 : 0;
    } else if (isRestriction_) {
        promptBgView_->setHidden(true);
        adjustHost = false;
    } else {
        promptBgView_->setHidden(true);
        topConstraintOfButton_ = -10;
    }
    if (adjustHost) {
        if (auto host = containViewController_.lock())
            host->setDateAreaHeight(planType_ == 2, sizeType == 4 ? 422 : 410);
    }
    // Has to follow the branches above, since it reads the notice's visibility and
    // topConstraintOfButton_.
    layOutRows();
}

// ---- Actions

void QVRentOrMortgagePlanDateSettingViewController::handleClickCheckEvent(QVSender) {
    // The box's selected state is the record of consent, and the button is set from it on each
    // tap. Code that ticks the box in another way has to enable the button too.
    checkBoxButton_->setSelected(!checkBoxButton_->isSelected());
    joinButton_->setEnabled(checkBoxButton_->isSelected());
}

// Does nothing without an agreement item. A rent plan reports a usage event chosen by
// planSettingType_ before the page opens; a mortgage opens its page without one.
void QVRentOrMortgagePlanDateSettingViewController::handlePreviewAgreementEvent(QVSender) {
    if (!protocolItem_) return;
    if (planType_ == 1) {
        if (planSettingType_ == 1)
            QVBuriedPointTool::house01ModuleBuriedPointEvent("house01008");
        else
            QVBuriedPointTool::house02ModuleBuriedPointEvent("house02006");
        QVBaseUICommon::showWebViewControllerWithUrl(protocolItem_->rentPlanServiceUrl);
    } else if (planType_ == 2) {
        QVBaseUICommon::showWebViewControllerWithUrl(protocolItem_->mortgagePlanServiceUrl);
    }
}

void QVRentOrMortgagePlanDateSettingViewController::handleAddPlanEvent(QVSender) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (addPlanEventBlock_) addPlanEventBlock_();
}

// ---- Wheels

long QVRentOrMortgagePlanDateSettingViewController::numberOfComponentsInPickerView(
    PickerView& pickerView) {
    // While the type is not 2, the full-date wheel answers like the day wheel, with one column of
    // 28 rows.
    return (&pickerView == dayPickerView_.get() && pickerViewType_ == 2) ? 3 : 1;
}

long QVRentOrMortgagePlanDateSettingViewController::pickerView_numberOfRowsInComponent(
    PickerView& pickerView, long component) {
    if (&pickerView != dayPickerView_.get() || pickerViewType_ != 2) return 28;
    switch (component) {
        case 0:
            return static_cast<long>(yearArray_.size());
        case 1:
            if (yearIndex_ < 0 || yearIndex_ >= static_cast<long>(years_.size())) return 0;
            // Asking for the month count also rebuilds months_ and monthArray_ for the year row,
            // so the labels handed out next belong to that year.
            rebuildMonths(years_[static_cast<std::size_t>(yearIndex_)]);
            return static_cast<long>(monthArray_.size());
        case 2:
            if (monthIndex_ < 0 || monthIndex_ >= static_cast<long>(months_.size())) return 0;
            return static_cast<long>(shownDays().size());
        default:
            return 0;
    }
}

double QVRentOrMortgagePlanDateSettingViewController::pickerView_rowHeightForComponent(PickerView&,
                                                                                       long) {
    return 40;
}

std::shared_ptr<View>
QVRentOrMortgagePlanDateSettingViewController::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long component, std::shared_ptr<View> reusingView) {
    const bool fullDate = &pickerView == dayPickerView_.get() && pickerViewType_ == 2;
    // A row is a button: a tap turns its wheel to it. The wheel's own row is reused: a new
    // one each time the wheel places its rows would churn them.
    auto cell = std::dynamic_pointer_cast<Button>(reusingView);
    const double width =
        fullDate ? pickerView.rowSizeForComponent(component).width : pickerView.bounds().size.width;
    if (!cell) cell = View::make<Button>(Rect{0, 0, width, 40});
    cell->titleLabel()->setTextAlignment(TextAlignment::Center);
    cell->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    cell->titleLabel()->setFont(QVFont::fontSize(fullDate ? 18 : 16));
    const std::vector<std::string>* list = &pickerViewDataSourceArray_;
    if (fullDate)
        list = component == 0 ? &yearArray_ : component == 1 ? &monthArray_ : &shownDays();
    cell->setTitle(row >= 0 && row < static_cast<long>(list->size())
                       ? (*list)[static_cast<std::size_t>(row)]
                       : std::string(),
                   ControlStateNormal);
    // A reused button still carries the handler of the row it showed before; without this, one tap
    // would turn the wheel to both rows.
    cell->removeAllTargets();
    std::weak_ptr<PickerView> wheel =
        fullDate ? dayPickerView_
                 : (&pickerView == dayPickerView_.get() ? dayPickerView_ : monthPickerView_);
    cell->addTarget(
        [wheel, row, component](Control&) {
            if (auto picker = wheel.lock()) picker->selectRowByUser(row, component);
        },
        ControlEventTouchUpInside);
    return cell;
}

void QVRentOrMortgagePlanDateSettingViewController::pickerView_didSelectRow_inComponent(
    PickerView& pickerView, long row, long component) {
    // A negative row would become a huge number in the unsigned selectedIndex_ below.
    if (row < 0) return;
    if (&pickerView == dayPickerView_.get() && pickerViewType_ == 2) {
        if (component == 0 && row != yearIndex_ && row < static_cast<long>(years_.size())) {
            yearIndex_ = row;
            monthIndex_ = dayIndex_ = 0;
            selected_.year = years_[static_cast<std::size_t>(row)];
            rebuildMonths(selected_.year);
            selected_.month = months_.empty() ? 1 : months_.front();
            const bool firstMonth =
                selected_.year == first_.year && selected_.month == first_.month;
            // dayIndex_ was set to 0 above, so row 0 of the first month's list has to stand for
            // first_.day.
            selected_.day = firstMonth ? first_.day : 1;
            // selected_ must be complete by now: the reload asks for row counts, and the day count
            // depends on it.
            dayPickerView_->reloadComponent(1);
            dayPickerView_->reloadComponent(2);
            dayPickerView_->selectRow(0, 1, false);
            dayPickerView_->selectRow(0, 2, false);
        } else if (component == 1 && row != monthIndex_ &&
                   row < static_cast<long>(months_.size())) {
            // With months_ holding 11 and 12 and first_ at 2025-11-20, row 1 gives 2025-12-01 and
            // going back to row 0 gives 2025-11-20.
            monthIndex_ = row;
            dayIndex_ = 0;
            selected_.month = months_[static_cast<std::size_t>(row)];
            const bool firstMonth =
                selected_.year == first_.year && selected_.month == first_.month;
            selected_.day = firstMonth ? first_.day : 1;
            dayPickerView_->reloadComponent(2);
            dayPickerView_->selectRow(0, 2, false);
        } else if (component == 2) {
            const bool firstMonth =
                selected_.year == first_.year && selected_.month == first_.month;
            // The conditional yields a temporary copy of the list, which the const reference keeps
            // alive to the end of this block.
            const auto& days =
                firstMonth && !firstMonthDays_.empty() ? firstMonthDays_ : std::vector<int>();
            dayIndex_ = row;
            // In a first month of 20, 21 and 22, row 2 is the 22nd; in another month row 2 is the
            // 3rd. A row beyond the list leaves selected_.day unchanged.
            if (firstMonth && row < static_cast<long>(days.size()))
                selected_.day = days[static_cast<std::size_t>(row)];
            else if (!firstMonth && row < 28)
                selected_.day = static_cast<int>(row) + 1;
        }
        // Runs even when the branches above changed nothing, so the check uses the present time of
        // day.
        updateFullDateString();
        computeFullDate();
        return;
    }
    selectedIndex_ = static_cast<std::uint64_t>(row);
    dateString_ = std::to_string(row + 1);
    computeDayOfMonth();
}
