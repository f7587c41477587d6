#pragma once
// The rules of the rent or mortgage set-up steps, apart from their screens:
//  - the amount step's slider range and start and its validation against the limits
//    (exact money: the larger of 30000 yuan and the server's maximum, the server's minimum);
//  - the date step's first possible date (tomorrow by the server's clock, never a 29th to
//    31st), the months and days its wheels offer, the first deduction time and the
//    restriction window;
//  - whether a change changes nothing.
// Plain functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"

namespace QVRentOrMortgagePlanSettingRules {

inline constexpr std::int64_t kDefaultMaxYuan = 30000;
inline constexpr std::int64_t kAbsoluteCapYuan = 100000000;
inline constexpr std::int64_t kDefaultStartYuan = 100;
inline constexpr std::int64_t kSliderStepYuan = 100;

struct SliderSetup {
    std::int64_t defaultValue = kDefaultStartYuan;  // whole yuan
    std::int64_t maximum = kDefaultMaxYuan;         // whole yuan
    std::int64_t startValue = kDefaultStartYuan;    // whole yuan, on the step grid
};
// The slider's default, maximum and start; lowers a maximum above the cap in the record.
SliderSetup sliderSetup(QVRentOrMortageSettingBasicItem* basic, std::uint64_t bankCardStatus);

struct Validation {
    bool promptShown = false;
    std::string promptText;
    bool nextEnabled = false;
};
// The notice and Next for an amount; lowers a maximum above the cap in the record.
Validation validateAmount(QVMoney amount, QVRentOrMortageSettingBasicItem* basic,
                          std::uint64_t bankCardStatus);

// ---- Date step

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const Day&) const = default;
    auto operator<=>(const Day&) const = default;
};
// The first possible date from tomorrow's date: tomorrow, or the 1st of the next month when
// tomorrow is a 29th, 30th or 31st.
Day firstPossibleDate(Day tomorrow);
// The months the wheel offers in a year: from the first possible date's month in its year,
// 1 to tomorrow's month in the next.
std::vector<int> monthsOfYear(int year, Day first, Day tomorrow);
// The days of a month: from the first possible day in its month, else 1 to 28.
std::vector<int> daysOfMonth(int year, int month, Day first);

struct Moment {
    Day date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// The first deduction for a day of the month chosen at "now" (rule of the day picker):
// this month's day when later than today, next month's when earlier; today before the
// cut-off "HH:mm", else next month; none when today and no cut-off is known.
std::optional<Moment> firstDeductionForDay(const Moment& now, int chosenDay,
                                           const std::string& dealTime);
// A month later, the day kept (chosen days are 1 to 28).
Day addingOneMonth(Day day);
// Inside [startDate, endDate] (milliseconds as decimal text); no time is outside.
bool isInsideWindow(std::optional<std::int64_t> timeMs, const std::string& startDate,
                    const std::string& endDate);

// ---- Submission

// The change is empty when date text, amount and cycle all match the plan's.
bool isEmptyChange(const std::string& dateString, const std::string& amountString,
                   long rentCycleType, const std::string& planDateForModify,
                   const std::string& planAmount, long planRentCycleType);

// An amount text of a step (typed "1500.5" or a slider's "1500.00") as money; nullopt for
// a text that is no plain amount.
std::optional<QVMoney> amountFromText(const std::string& text);

}  // namespace QVRentOrMortgagePlanSettingRules
