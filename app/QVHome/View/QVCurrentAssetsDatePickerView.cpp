/*
 * Shows a date picker with three wheels, year, month and day, that offers only dates between two
 * limits. Each wheel has a list of number strings and a chosen index, and the lists depend on each
 * other from left to right: the year decides the months, and year and month decide the days.
 * setSelectedDate fills the year list and passes a date within the limits to getNowDate, which
 * derives the other lists and the indexes and reloads the wheels. A turn of a wheel arrives in
 * pickerView_didSelectRow_inComponent, which rebuilds the dependent lists and reports the date as
 * text. The limits have to be set before setSelectedDate, which replaces a missing one with the
 * current time.
 */
#include "QVHome/View/QVCurrentAssetsDatePickerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr double kDatePickerRowHeight = 40;
constexpr double kDatePickerFontSize = 18;

// The format must take exactly one long. The same format has to be used for filling a list and for
// searching it, since entries are compared as text: "3" would not be found among "03" and "04".
std::string datePickerNumber(const char* format, long value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

long datePickerIndexOf(const std::vector<std::string>& list, const std::string& text) {
    auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

// Where a remembered value lands in a rebuilt list of consecutive numbers: its own place,
// else the nearest end (the last entry when every entry is smaller, else the first).
long datePickerKeepValue(const std::vector<std::string>& list, const std::string& remembered) {
    if (list.empty()) return 0;
    const long found = datePickerIndexOf(list, remembered);
    if (found >= 0) return found;
    if (!remembered.empty() && std::atol(list.back().c_str()) < std::atol(remembered.c_str()))
        return static_cast<long>(list.size()) - 1;
    return 0;
}

double datePickerNow() { return platform::RunLoop::main().now(); }

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool datePickerLeapYear(long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

void QVCurrentAssetsDatePickerView::init() {
    View::init();
    setupSubviews();
}

void QVCurrentAssetsDatePickerView::setupSubviews() {
    datePicker_ = View::make<PickerView>(bounds());
    datePicker_->setShowsSelectionIndicator(true);
    datePicker_->setAccessibilityIdentifier("currentAssetsDatePicker");
    addSubview(datePicker_);
}

// The frame is also kept because pickerView_widthForComponent computes the wheel widths from it.
// The picker must already exist, so init has to come first.
void QVCurrentAssetsDatePickerView::setPickerViewFrame(const Rect& frame) {
    pickerViewFrame_ = frame;
    datePicker_->setFrame(frame);
}

// An index outside the list gives no value, so callers can pass an index that no longer fits a
// rebuilt list.
std::optional<long> QVCurrentAssetsDatePickerView::numberAt(const std::vector<std::string>& list,
                                                            long index) {
    if (index < 0 || index >= static_cast<long>(list.size())) return std::nullopt;
    return std::atol(list[static_cast<std::size_t>(index)].c_str());
}

// With limits from March 2019 to June 2021, 2019 offers 03 to 12, 2020 offers 01 to 12 and 2021
// offers 01 to 06. A missing limit leaves the list empty, as does a year outside limits that span
// several years.
void QVCurrentAssetsDatePickerView::setMonthArrayWithYear(long year) {
    monthArray_.clear();
    if (!minDate_ || !maxDate_) return;
    const long minYear = QVDate::year(*minDate_), maxYear = QVDate::year(*maxDate_);
    const long minMonth = QVDate::month(*minDate_), maxMonth = QVDate::month(*maxDate_);
    long first = 1, last = 12;
    if (minYear == maxYear) {
        first = minMonth;
        last = maxMonth;
    } else if (year == minYear) {
        first = minMonth;
    } else if (year == maxYear) {
        last = maxMonth;
    } else if (year < minYear || year > maxYear) {
        return;
    }
    for (long m = first; m <= last; ++m) monthArray_.push_back(datePickerNumber("%02ld", m));
}

void QVCurrentAssetsDatePickerView::setDayArrayWithYear(long year, long month) {
    long days = 0;
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            days = 31;
            break;
        case 4:
        case 6:
        case 9:
        case 11:
            days = 30;
            break;
        case 2:
            days = datePickerLeapYear(year) ? 29 : 28;
            break;
        default:
            return;  // the list stays as it was
    }
    dayArray_.clear();
    long first = 1, last = days;
    // A limit cuts the list only in its own month: with a last day of 15 June 2021, June 2021 ends
    // at 15 and May 2021 still has 31 days. If both limits fall in the same month, both cuts
    // apply.
    if (minDate_ && QVDate::year(*minDate_) == year && QVDate::month(*minDate_) == month)
        first = QVDate::day(*minDate_);
    if (maxDate_ && QVDate::year(*maxDate_) == year && QVDate::month(*maxDate_) == month)
        last = std::min(days, QVDate::day(*maxDate_));
    for (long d = first; d <= last; ++d) dayArray_.push_back(datePickerNumber("%02ld", d));
}

void QVCurrentAssetsDatePickerView::setdayArrayWithMonth(long month, long days) {
    // The month's days without limits; the limits apply through setDayArrayWithYear.
    (void)month;
    dayArray_.clear();
    for (long d = 1; d <= days; ++d) dayArray_.push_back(datePickerNumber("%02ld", d));
}

// Expects yearArray_ to be filled already. The month and day lists are rebuilt before the indexes
// are looked up in them, and a value that is not in its list selects the first row.
void QVCurrentAssetsDatePickerView::getNowDate(std::optional<QVDateValue> date, bool animated) {
    const QVDateValue shown = date.value_or(datePickerNow());
    const long year = QVDate::year(shown), month = QVDate::month(shown), day = QVDate::day(shown);
    setMonthArrayWithYear(year);
    setDayArrayWithYear(year, month);
    yearIndex_ = std::max(0L, datePickerIndexOf(yearArray_, datePickerNumber("%ld", year)));
    monthIndex_ = std::max(0L, datePickerIndexOf(monthArray_, datePickerNumber("%02ld", month)));
    dayIndex_ = std::max(0L, datePickerIndexOf(dayArray_, datePickerNumber("%02ld", day)));
    reloadAndSelect(animated);
}

void QVCurrentAssetsDatePickerView::setSelectedDate(std::optional<QVDateValue> date) {
    const QVDateValue now = datePickerNow();
    QVDateValue chosen = date.value_or(now);
    // Keeps the date as requested; only the date shown on the wheels is brought within the limits.
    selectedDate_ = chosen;
    yearArray_.clear();
    monthArray_.clear();
    dayArray_.clear();
    // A limit filled in here stays stored and applies to later calls as well. If both are missing,
    // the wheels offer just the current day.
    if (!minDate_) minDate_ = now;
    if (!maxDate_) maxDate_ = now;
    // Reversed limits are exchanged, which also covers a missing lower limit replaced by now when
    // the upper one lies in the past. It must happen before std::clamp, which requires the lower
    // bound not to exceed the upper.
    if (*minDate_ > *maxDate_) std::swap(minDate_, maxDate_);
    chosen = std::clamp(chosen, *minDate_, *maxDate_);
    for (long y = QVDate::year(*minDate_); y <= QVDate::year(*maxDate_); ++y)
        yearArray_.push_back(datePickerNumber("%ld", y));
    getNowDate(chosen, true);
}

void QVCurrentAssetsDatePickerView::reloadAndSelect(bool animated) {
    // Attached once, on the first reload. The references are weak because this view owns the
    // picker, and strong ones back would keep both alive for good.
    if (!datePicker_->dataSource()) {
        auto self = std::dynamic_pointer_cast<QVCurrentAssetsDatePickerView>(shared_from_this());
        datePicker_->setDataSource(std::weak_ptr<PickerViewDataSource>(
            std::static_pointer_cast<PickerViewDataSource>(self)));
        datePicker_->setDelegate(
            std::weak_ptr<PickerViewDelegate>(std::static_pointer_cast<PickerViewDelegate>(self)));
    }
    // Rows are selected only after the reload, so the picker already knows the new list lengths.
    datePicker_->reloadAllComponents();
    datePicker_->selectRow(yearIndex_, 0, animated);
    datePicker_->selectRow(monthIndex_, 1, animated);
    datePicker_->selectRow(dayIndex_, 2, animated);
}

// ---- Wheels

long QVCurrentAssetsDatePickerView::numberOfComponentsInPickerView(PickerView& pickerView) {
    (void)pickerView;
    return 3;
}

long QVCurrentAssetsDatePickerView::pickerView_numberOfRowsInComponent(PickerView& pickerView,
                                                                       long component) {
    (void)pickerView;
    // The month and day lists are derived again from the current indexes whenever the picker asks
    // for a count. The indexes must therefore be up to date before any reload.
    if (auto year = numberAt(yearArray_, yearIndex_)) {
        setMonthArrayWithYear(*year);
        if (auto month = numberAt(monthArray_, monthIndex_)) setDayArrayWithYear(*year, *month);
    }
    switch (component) {
        case 0:
            return static_cast<long>(yearArray_.size());
        case 1:
            return static_cast<long>(monthArray_.size());
        case 2:
            return static_cast<long>(dayArray_.size());
        default:
            return 0;
    }
}

double QVCurrentAssetsDatePickerView::pickerView_rowHeightForComponent(PickerView& pickerView,
                                                                       long component) {
    (void)pickerView, (void)component;
    return kDatePickerRowHeight;
}

double QVCurrentAssetsDatePickerView::pickerView_widthForComponent(PickerView& pickerView,
                                                                   long component) {
    (void)pickerView, (void)component;
    // A margin of 40 is taken off before the width is split in three and rounded up: 320 gives 280
    // / 3, so 94 points a wheel.
    return std::ceil((pickerViewFrame_.size.width - 40) / 3);
}

std::shared_ptr<View> QVCurrentAssetsDatePickerView::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long component, std::shared_ptr<View> reusingView) {
    auto label = std::dynamic_pointer_cast<Label>(reusingView);
    // Font, colour and alignment are set only on a new label. A reused one needs just its text
    // replaced, which happens on every call.
    if (!label) {
        label = View::make<Label>(
            Rect{0, 0, pickerView_widthForComponent(pickerView, component), kDatePickerRowHeight});
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::systemFont(kDatePickerFontSize));
        label->setTextColor(QVColor::colorWithValue(0xFF333333));
    }
    const std::vector<std::string>* list = component == 0   ? &yearArray_
                                           : component == 1 ? &monthArray_
                                                            : &dayArray_;
    // The list choice above falls back to days for any component but 0 and 1, so the component is
    // checked here too. Anything out of range shows an empty label.
    const bool inside =
        component >= 0 && component <= 2 && row >= 0 && row < static_cast<long>(list->size());
    label->setText(inside ? (*list)[static_cast<std::size_t>(row)] : std::string());
    return label;
}

void QVCurrentAssetsDatePickerView::pickerView_didSelectRow_inComponent(PickerView& pickerView,
                                                                        long row, long component) {
    (void)pickerView;
    bool animateDay = false;
    if (component == 0 || component == 1) {
        // The month's text has to be read before the index or the list changes. Going from a year
        // with 03 to 12 to one with 01 to 12, May moves from index 2 to index 4, so the index
        // alone would turn it into March.
        const std::string rememberedMonth =
            monthIndex_ >= 0 && monthIndex_ < static_cast<long>(monthArray_.size())
                ? monthArray_[static_cast<std::size_t>(monthIndex_)]
                : std::string();
        if (component == 0)
            yearIndex_ = row;
        else
            monthIndex_ = row;
        if (auto year = numberAt(yearArray_, yearIndex_)) setMonthArrayWithYear(*year);
        // A new year keeps the chosen month (or the nearest one it offers), not the
        // month's place in the list.
        if (component == 0) monthIndex_ = datePickerKeepValue(monthArray_, rememberedMonth);
        const std::string rememberedDay =
            dayIndex_ >= 0 && dayIndex_ < static_cast<long>(dayArray_.size())
                ? dayArray_[static_cast<std::size_t>(dayIndex_)]
                : std::string();
        auto year = numberAt(yearArray_, yearIndex_);
        auto month = numberAt(monthArray_, monthIndex_);
        if (year && month) setDayArrayWithYear(*year, *month);
        const long kept = datePickerIndexOf(dayArray_, rememberedDay);
        // The day wheel is animated only if the chosen day no longer exists. From 31 January to
        // February 2021 the list ends at 28, so the wheel rolls to index 27; a day that still
        // exists is set without movement.
        animateDay = kept < 0;
        dayIndex_ = datePickerKeepValue(dayArray_, rememberedDay);
    } else if (component == 2) {
        dayIndex_ = row;
    }
    datePicker_->reloadAllComponents();
    datePicker_->selectRow(yearIndex_, 0, false);
    datePicker_->selectRow(monthIndex_, 1, false);
    datePicker_->selectRow(dayIndex_, 2, animateDay);

    auto year = numberAt(yearArray_, yearIndex_);
    auto month = numberAt(monthArray_, monthIndex_);
    auto day = numberAt(dayArray_, dayIndex_);
    // Reports only when all three indexes point at real entries. The text keeps the leading zeros
    // of the lists, for example 2021/02/28.
    if (year && month && day && selectedBlock_)
        selectedBlock_(yearArray_[static_cast<std::size_t>(yearIndex_)] + "/" +
                       monthArray_[static_cast<std::size_t>(monthIndex_)] + "/" +
                       dayArray_[static_cast<std::size_t>(dayIndex_)]);
}
