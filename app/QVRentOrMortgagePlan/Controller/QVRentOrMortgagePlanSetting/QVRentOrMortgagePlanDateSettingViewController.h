/*
 * Declares a page that feeds its own two wheels: they ask it for rows and report each selection
 * back to it. Its state falls into what the host passes in, the lists and row numbers behind the
 * wheels, and the results the host reads back. Choosing a wheel type or turning a wheel goes
 * through a private compute method, which refreshes the restriction flag and the parts of the
 * checked moment. The views exist once viewDidLoad() has run, and the setters for dates and wheel
 * type load the view themselves.
 */
#pragma once
// QVRentOrMortgagePlanDateSettingViewController
// The last step of a rent or mortgage set-up: when the money is deducted (a day of the month
// 1 to 28, or for a quarterly or half-yearly rent the date of the first deduction from
// tomorrow on the server's calendar, whatever the phone's zone), the restriction notice
// when that first deduction falls into the server's window, the agreement box and the join
// button (the host submits).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingRules.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

class QVCommonButton;
class QVRentOrMortgagePlanSettingViewController;

class QVRentOrMortgagePlanDateSettingViewController : public QVBaseViewController,
                                                      public platform::ui::PickerViewDataSource,
                                                      public platform::ui::PickerViewDelegate {
  public:
    using AddPlanEventBlock = std::function<void()>;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // ---- Host inputs (before the view loads)
    void setContainViewController(std::weak_ptr<QVRentOrMortgagePlanSettingViewController> host) {
        containViewController_ = std::move(host);
    }
    long planType() const { return planType_; }
    // 2 selects the mortgage texts and other values the rent texts, while the agreement opens for
    // 1 and 2 alone.
    void setPlanType(long v) { planType_ = v; }
    bool isMortgage() const { return isMortgage_; }
    void setIsMortgage(bool v) { isMortgage_ = v; }
    std::uint64_t planSettingType() const { return planSettingType_; }
    void setPlanSettingType(std::uint64_t v) { planSettingType_ = v; }
    void setProtocolItem(std::shared_ptr<QVRentOrMortageSettingProtocolItem> item) {
        protocolItem_ = std::move(item);
    }
    // A new item is not checked at once: the next wheel turn, setPickerViewType() or
    // refreshFirstDate() applies it.
    void setRentOrMortgagePlanLimitDateItem(
        std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> item) {
        rentOrMortgagePlanLimitDateItem_ = std::move(item);
    }
    double serverTime() const { return serverTime_; }
    // The server's time in milliseconds, read now: the page's days follow from it as the
    // clock goes on (a page left open past China's midnight).
    void setServerTime(double ms);
    // The first date again from the server's present (full-date wheel only): a selection now
    // on or before the server's today moves to the new first date. True when it moved.
    bool refreshFirstDate();
    void setAddPlanEventBlock(AddPlanEventBlock b) { addPlanEventBlock_ = std::move(b); }
    const AddPlanEventBlock& addPlanEventBlock() const { return addPlanEventBlock_; }
    std::shared_ptr<QVRentOrMortgagePlanSettingViewController> containViewController() const {
        return containViewController_.lock();
    }
    const std::string& inputDateString() const { return inputDateString_; }
    std::uint64_t inputCurrentYear() const { return inputCurrentYear_; }
    std::uint64_t inputCurrentMonth() const { return inputCurrentMonth_; }
    std::uint64_t inputCurrentDay() const { return inputCurrentDay_; }
    // The months the wheel offers in a year (rebuilds monthArray).
    std::vector<int> monthFromYear(int year) {
        // months_ belongs to the given year after this call, so asking about a year other than the
        // one on the wheel changes what its month rows stand for.
        rebuildMonths(year);
        return months_;
    }

    // ---- Host inputs (after the view loads)
    std::uint64_t pickerViewType() const { return pickerViewType_; }
    // 1 is the day-of-month wheel and 2 the full-date wheel. 0 is the state before a choice, with
    // both hidden. Another value is stored but shows and hides nothing.
    void setPickerViewType(std::uint64_t type);
    // Takes a plain number from 1 to 28, such as "15"; other text leaves the wheel where it is.
    void setInputDateString(const std::string& day);
    void setInputCurrentYear(std::uint64_t year);
    void setInputCurrentMonth(std::uint64_t month);
    void setInputCurrentDay(std::uint64_t day);

    // ---- Results
    const std::string& dateString() const { return dateString_; }
    bool isRestriction() const { return isRestriction_; }
    // The argument is the moment of the first deduction, not the flag: the flag is worked out from
    // it and the limit window.
    void setIsRestriction(std::optional<std::int64_t> firstDeductionMs);
    // These are the parts of the moment last converted for a restriction check, not of the
    // present.
    const QVDateTimeInfo& dateTimeInfo() const { return dateTimeInfo_; }

    // ---- Actions
    void handleClickCheckEvent(QVSender sender);
    void handlePreviewAgreementEvent(QVSender sender);
    void handleAddPlanEvent(QVSender sender);

    // ---- Wheels
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> reusingView) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    // ---- State
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    // These three give the earliest date on offer rather than today's, and they mean something
    // once the full-date lists have been built.
    std::uint64_t currentYear() const { return first_.year; }
    std::uint64_t currentMonth() const { return first_.month; }
    std::uint64_t currentDay() const { return first_.day; }
    std::uint64_t selectedYear() const { return selected_.year; }
    std::uint64_t selectedMonth() const { return selected_.month; }
    std::uint64_t selectedDay() const { return selected_.day; }
    const std::vector<std::string>& yearArray() const { return yearArray_; }
    const std::vector<std::string>& monthArray() const { return monthArray_; }
    const std::vector<std::string>& dayArray() const { return dayArray_; }
    // Day labels for the month of first_; dayArray() serves the other months.
    const std::vector<std::string>& dayOfCurrentMonthArray() const {
        return dayOfCurrentMonthArray_;
    }
    const std::vector<std::string>& pickerViewDataSourceArray() const {
        return pickerViewDataSourceArray_;
    }

    // ---- Views
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> subTitleLabel() const { return subTitleLabel_; }
    std::shared_ptr<platform::ui::PickerView> monthPickerView() const { return monthPickerView_; }
    std::shared_ptr<platform::ui::PickerView> dayPickerView() const { return dayPickerView_; }
    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBoxButton_; }
    std::shared_ptr<platform::ui::Button> protocolButton() const { return protocolButton_; }
    std::shared_ptr<QVCommonButton> joinButton() const { return joinButton_; }
    std::shared_ptr<platform::ui::View> promptBgView() const { return promptBgView_; }
    std::shared_ptr<platform::ui::Label> promptLabel() const { return promptLabel_; }
    double topConstraintOfButton() const { return topConstraintOfButton_; }

  private:
    using Day = QVRentOrMortgagePlanSettingRules::Day;
    void prepareFullDate();
    double serverTimeNow() const;
    void selectShownDate();
    void layOutRows();
    void rebuildMonths(int year);
    void rebuildDays();
    const std::vector<std::string>& shownDays() const;
    void updateFullDateString();
    void computeDayOfMonth();
    void computeFullDate();
    // Not const, because it fills dateTimeInfo_ besides returning the value.
    std::optional<std::int64_t> millisecondsOf(const QVRentOrMortgagePlanSettingRules::Moment& m);
    QVRentOrMortgagePlanSettingRules::Moment serverNow() const;
    std::string dealTime() const;

    // Held weakly so that the page does not keep its host alive. containViewController() returns
    // null once the host is gone.
    std::weak_ptr<QVRentOrMortgagePlanSettingViewController> containViewController_;
    long planType_ = 1;
    bool isMortgage_ = false;
    std::uint64_t planSettingType_ = 1;
    std::shared_ptr<QVRentOrMortageSettingProtocolItem> protocolItem_;
    std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> rentOrMortgagePlanLimitDateItem_;
    // In milliseconds; 0 until the host sets it.
    double serverTime_ = 0;
    double serverTimeReadAt_ = 0;  // the run loop's time when serverTime_ was read
    AddPlanEventBlock addPlanEventBlock_;

    std::uint64_t pickerViewType_ = 0;
    // Its form depends on the wheel: "15" from the day wheel, "2025-03-09" from the full-date
    // wheel.
    std::string dateString_;
    QVDateTimeInfo dateTimeInfo_;
    std::vector<std::string> pickerViewDataSourceArray_;
    // Row of the day wheel counted from 0, so the day it stands for is one more.
    std::uint64_t selectedIndex_ = 0;
    std::string inputDateString_;
    // The earliest date on offer, worked out from tomorrow_, which is the day after the server's
    // today. selected_ may lie before it when a plan being changed brings its own first date.
    Day first_;
    Day tomorrow_;
    Day selected_;
    // Row numbers, not dates: the month that row 0 stands for depends on what months_ holds at the
    // time.
    long yearIndex_ = 0, monthIndex_ = 0, dayIndex_ = 0;
    // years_, months_ and firstMonthDays_ match yearArray_, monthArray_ and
    // dayOfCurrentMonthArray_ row by row, so each pair has to change together.
    std::vector<int> years_, months_, days_, firstMonthDays_;
    std::vector<std::string> yearArray_, monthArray_, dayArray_, dayOfCurrentMonthArray_;
    // A year of 0 means that the host gave no plan date, and the selection then starts on first_.
    std::uint64_t inputCurrentYear_ = 0, inputCurrentMonth_ = 0, inputCurrentDay_ = 0;
    bool isRestriction_ = false;
    // Extra gap above the check box row, added to a fixed 10: -10 closes it, and 0 or 5 is used
    // while the notice shows, depending on the screen size type.
    double topConstraintOfButton_ = -10;

    // The views are null until viewDidLoad() has made them, and their getters return null until
    // then.
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> subTitleLabel_;
    std::shared_ptr<platform::ui::PickerView> monthPickerView_;
    std::shared_ptr<platform::ui::PickerView> dayPickerView_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
    std::shared_ptr<QVCommonButton> joinButton_;
    std::shared_ptr<platform::ui::View> promptBgView_;
    std::shared_ptr<platform::ui::Label> promptLabel_;
};
