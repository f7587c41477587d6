#pragma once
// A date picker: a control that holds a date (seconds since 1970, the run loop clock's
// unit) shown as wheels for the mode, limited by optional minimum and maximum dates.
//
// Guarantees:
//  - Main thread only.
//  - The date always lies within [minimumDate, maximumDate]: setDate clamps, and setting
//    a limit moves the date inside it. A minimum later than the maximum is ignored for
//    clamping (the phone's behaviour is undefined there) and logged.
//  - setDate (the app's call) sends nothing; setDateByUser (the user turning the wheels;
//    the driver's call) clamps and sends ControlEventValueChanged when the date changed.
//  - Texts are formatted in the device's locale and time zone (DateTime.h).

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace platform::ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
  public:
    DatePicker();
    explicit DatePicker(const Rect& frame);

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode m) { mode_ = m; }
    double date() const { return date_; }
    void setDate(double date) { setDate(date, false); }
    void setDate(double date, bool animated);
    std::optional<double> minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<double> d);
    std::optional<double> maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<double> d);
    // Seconds, for CountDownTimer mode.
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double s) { countDown_ = s; }
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int m) { minuteInterval_ = m; }

    // The user picks a date. Returns the date it settled on.
    double setDateByUser(double date);

    // The shown date as text ("yyyy-MM-dd", "HH:mm", "yyyy-MM-dd HH:mm" by mode).
    std::string dateText() const;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  private:
    double clamp(double d) const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_;
    std::optional<double> minimumDate_, maximumDate_;
    double countDown_ = 0;
    int minuteInterval_ = 1;
};

}  // namespace platform::ui
