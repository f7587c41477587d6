/*
 * Holds a date in seconds and turns it into text for the current mode. New dates and changed
 * limits go through clamp, and setDateByUser alone sends an event. The count-down duration is a
 * separate number that clamp does not touch.
 */
#include "platform/ui/DatePicker.h"

#include <cstdio>

#include "platform/foundation/DateTime.h"
#include "platform/foundation/RunLoop.h"

namespace platform::ui {

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, 216}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(RunLoop::main().now()) {}

double DatePicker::clamp(double d) const {
    // Without this return, crossed limits would force one result: with minimum 200 and maximum
    // 100, 150 would go to 200 and then to 100. A missing limit leaves its side open.
    if (minimumDate_ && maximumDate_ && *minimumDate_ > *maximumDate_) return d;
    if (minimumDate_ && d < *minimumDate_) d = *minimumDate_;
    if (maximumDate_ && d > *maximumDate_) d = *maximumDate_;
    return d;
}

void DatePicker::setDate(double date, bool animated) {
    (void)animated;
    date_ = clamp(date);
}

void DatePicker::setMinimumDate(std::optional<double> d) {
    minimumDate_ = d;
    if (minimumDate_ && maximumDate_ && *minimumDate_ > *maximumDate_) {
        std::fprintf(stderr, "DatePicker: minimum date is later than the maximum date\n");
    }
    // Runs after the new limit is stored, so the date moves at once and no event is sent. Clearing
    // a limit leaves the date where it is.
    date_ = clamp(date_);
}

void DatePicker::setMaximumDate(std::optional<double> d) {
    maximumDate_ = d;
    if (minimumDate_ && maximumDate_ && *minimumDate_ > *maximumDate_) {
        std::fprintf(stderr, "DatePicker: minimum date is later than the maximum date\n");
    }
    date_ = clamp(date_);
}

double DatePicker::setDateByUser(double date) {
    double old = date_;
    date_ = clamp(date);
    // Compares the clamped value: at a maximum of 200, asking for 250 changes nothing and sends
    // nothing. The return reads date_ after the actions, so it includes a change they made.
    if (date_ != old) sendActionsForControlEvents(ControlEventValueChanged);
    return date_;
}

std::string DatePicker::dateText() const {
    switch (mode_) {
        case DatePickerMode::Time:
            return formatDate(date_, "HH:mm");
        case DatePickerMode::Date:
            return formatDate(date_, "yyyy-MM-dd");
        case DatePickerMode::DateAndTime:
            return formatDate(date_, "yyyy-MM-dd HH:mm");
        case DatePickerMode::CountDownTimer: {
            // Drops the seconds, and hours do not wrap at a day: 3725 gives "1:02", 90000 gives
            // "25:00".
            long total = long(countDown_) / 60;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
            return buf;
        }
    }
    return {};
}

// This is the text that the driver's text and contains queries compare with.
std::vector<std::string> DatePicker::displayTexts() const { return {dateText()}; }

std::string DatePicker::stateDescription() const {
    std::string s = Control::stateDescription();
    const char* mode = mode_ == DatePickerMode::Time          ? "time"
                       : mode_ == DatePickerMode::Date        ? "date"
                       : mode_ == DatePickerMode::DateAndTime ? "date-and-time"
                                                              : "count-down";
    return s.empty() ? std::string("mode=") + mode : s + " mode=" + mode;
}

}  // namespace platform::ui
