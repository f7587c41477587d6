#pragma once
// QVCurrentAssetsDatePickerView: three wheels (year, month, day) that offer only the days
// between a lower and an upper limit. The owner sets the limits, asks for a date to be
// shown, and receives each date the user turns to as a "yyyy/MM/dd" text; showing a date
// reports nothing.
//
// Turning the year keeps the chosen month when the new year offers it (else the nearest
// month it offers), and the day likewise: the picked date never changes month or day
// silently, and never leaves the limits.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

class QVCurrentAssetsDatePickerView : public platform::ui::View,
                                      public platform::ui::PickerViewDataSource,
                                      public platform::ui::PickerViewDelegate {
  public:
    using SelectedBlock = std::function<void(const std::string& date)>;

    QVCurrentAssetsDatePickerView() = default;
    explicit QVCurrentAssetsDatePickerView(const platform::ui::Rect& frame) : View(frame) {}
    void init() override;

    void setMinDate(std::optional<QVDateValue> date) { minDate_ = date; }
    void setMaxDate(std::optional<QVDateValue> date) { maxDate_ = date; }
    const std::optional<QVDateValue>& minDate() const { return minDate_; }
    const std::optional<QVDateValue>& maxDate() const { return maxDate_; }

    // Brings the date (none: now) into the limits, builds the year list and shows it.
    void setSelectedDate(std::optional<QVDateValue> date);
    const std::optional<QVDateValue>& selectedDate() const { return selectedDate_; }
    // Rebuilds the month and day lists for the date (none: now) and selects its rows.
    void getNowDate(std::optional<QVDateValue> date, bool animated);

    const SelectedBlock& selectedBlock() const { return selectedBlock_; }
    void setSelectedBlock(SelectedBlock block) { selectedBlock_ = std::move(block); }
    const platform::ui::Rect& pickerViewFrame() const { return pickerViewFrame_; }
    void setPickerViewFrame(const platform::ui::Rect& frame);

    void setMonthArrayWithYear(long year);
    void setDayArrayWithYear(long year, long month);
    void setdayArrayWithMonth(long month, long days);

    // ---- Wheels
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_widthForComponent(platform::ui::PickerView& pickerView,
                                        long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> reusingView) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    // ---- State
    const std::vector<std::string>& yearArray() const { return yearArray_; }
    const std::vector<std::string>& monthArray() const { return monthArray_; }
    const std::vector<std::string>& dayArray() const { return dayArray_; }
    long yearIndex() const { return yearIndex_; }
    long monthIndex() const { return monthIndex_; }
    long dayIndex() const { return dayIndex_; }
    std::shared_ptr<platform::ui::PickerView> datePicker() const { return datePicker_; }

  private:
    void setupSubviews();
    void reloadAndSelect(bool animated);
    // The number of the entry at index, or nullopt past the list's end.
    static std::optional<long> numberAt(const std::vector<std::string>& list, long index);

    std::vector<std::string> yearArray_, monthArray_, dayArray_;
    long yearIndex_ = 0, monthIndex_ = 0, dayIndex_ = 0;
    std::optional<QVDateValue> minDate_, maxDate_, selectedDate_;
    SelectedBlock selectedBlock_;
    std::shared_ptr<platform::ui::PickerView> datePicker_;
    platform::ui::Rect pickerViewFrame_;
};
