#pragma once
// QVDatePickerViewController
// A bottom panel with a month and a day wheel for one day of the 60 days after the server's
// day (server day + 1 through server day + 60, both included). Days of a restricted period
// ("MM-dd" to "MM-dd", possibly across the year's end) stay on the wheel, but while one is
// selected the confirm button is disabled and greyed and the panel shows the restriction
// text; a free day shows "建议您选择还款日前2天". Confirming hands back ("03-05", "3月5日").
//
// The caller creates it once (title, view type 1), and for each showing sets the
// restriction, the earlier choice and the server time (which rebuilds the lists), then
// showInViewController. An earlier choice the window does not offer leaves the wheel on
// its first rows and evaluates the first day. The panel slides in and out in 0.3 s and then
// removes itself from its parent; the lists live until the next server time, the last
// choice until it is replaced.
//
// Main thread only; the completion block is called with the texts once per confirmation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

inline constexpr const char KQVDatePickerDefaultWarning[] = "建议您选择还款日前2天";

// The period the picker refuses: month-day texts, month first ("06-10").
struct QVDatePickerRestrictInfo {
    std::string restrictText;
    std::string startDate;
    std::string endDate;
};

class QVDatePickerViewController : public QVBaseViewController,
                                   public platform::ui::PickerViewDataSource,
                                   public platform::ui::PickerViewDelegate {
  public:
    using CompletionBlock =
        std::function<void(const std::string& dateString, const std::string& dateFormatString)>;
    static constexpr double kPanelHeight = 280;
    static constexpr double kSlideDuration = 0.3;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- Set by the caller
    void setTitleString(std::string title) { titleString_ = std::move(title); }
    const std::string& titleString() const { return titleString_; }
    void setViewType(long type) { viewType_ = type; }
    long viewType() const { return viewType_; }
    // Milliseconds since 1970 (a value up to 140,000,000,000 counts as seconds).
    void setServerTime(double serverTime);
    double serverTime() const { return serverTime_; }
    void setOldSelectedString(std::string text) { oldSelectedString_ = std::move(text); }
    const std::string& oldSelectedString() const { return oldSelectedString_; }
    void setRestrictInfoItem(std::shared_ptr<QVDatePickerRestrictInfo> item) {
        restrictInfoItem_ = std::move(item);
    }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }

    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);
    void completionAction(QVSender sender);
    void cancelAction(QVSender sender);
    void handleHiddenEvent();

    // ---- Steps
    void loadPickerViewData();
    void handleRestrictDate();
    void handleFinalDateStringSelectedMonth(long month, long day);
    void handleCompleteButtonEnabled();
    // The selection of a row in a column as the user makes it (the wheel already moved).
    void selectRow(long row, long component);

    // ---- Wheel
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_widthForComponent(platform::ui::PickerView& pickerView,
                                        long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> reusingView) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    // ---- State
    const QVDateTimeInfo& startDate() const { return startDate_; }
    const QVDateTimeInfo& endDate() const { return endDate_; }
    const std::vector<long>& monthsArray() const { return monthsArray_; }
    const std::vector<std::vector<long>>& daysArray() const { return daysArray_; }
    const std::vector<long>& restrictMonthArray() const { return restrictMonthArray_; }
    const std::vector<std::vector<long>>& restrictDayArray() const { return restrictDayArray_; }
    long selectedMonthIndex() const { return selectedMonthIndex_; }
    const std::string& dateString() const { return dateString_; }
    const std::string& dateFormatString() const { return dateFormatString_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::PickerView> pickerView() const { return pickerView_; }
    std::shared_ptr<platform::ui::Button> completeButton() const { return completeButton_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    std::shared_ptr<platform::ui::Label> warningLabel() const { return warningLabel_; }
    // The bottom of the panel against the bottom of the screen (0 shown, -280 hidden).
    double containedViewBottomConstraint() const { return bottomConstraint_; }

  private:
    static void loadDateRun(long startMonth, long endMonth, long startDay, long endDay, long year,
                            std::vector<long>& months, std::vector<std::vector<long>>& days);
    void layoutPanel();
    void animateBottom(double bottom, std::function<void()> done);
    void evaluateDay(long day);
    void restoreSelection();
    void setDayLabelColor(std::uint32_t color);
    bool inBothLists(long index) const;

    std::string titleString_;
    long viewType_ = 0;
    double serverTime_ = 0;
    std::string oldSelectedString_;
    std::shared_ptr<QVDatePickerRestrictInfo> restrictInfoItem_;
    CompletionBlock completionBlock_;
    QVDateTimeInfo startDate_;
    QVDateTimeInfo endDate_;
    std::vector<long> monthsArray_;
    std::vector<std::vector<long>> daysArray_;
    std::vector<long> restrictMonthArray_;
    std::vector<std::vector<long>> restrictDayArray_;
    long selectedMonthIndex_ = 0;
    std::string dateString_;
    std::string dateFormatString_;
    double bottomConstraint_ = -kPanelHeight;
    std::shared_ptr<platform::ui::View> backdrop_;
    std::shared_ptr<platform::ui::View> panel_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::PickerView> pickerView_;
    std::shared_ptr<platform::ui::Button> completeButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
};
