#pragma once
// The salary plan's rules, apart from the pages that show them: the monthly amount against
// the card's limit and the plan's minimum, the transfer day's texts, the next transfer for a
// picked day and the restriction window, and which calendar year the plan page shows.
// Every amount is exact (QVMoney). Pure functions; main thread for those reading the clock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"

struct QVSalaryPlanDetailCalendarItem;

namespace QVSalaryPlanRules {

inline constexpr std::int64_t kDefaultCapYuan = 50000;
inline constexpr std::int64_t kLargestCapYuan = 100000000;
inline constexpr std::int64_t kSliderStepYuan = 100;
inline constexpr const char kMinimumFormat[] = "最少须设置%@元哦~";
inline constexpr const char kLimitFormat[] = "您的银行卡单笔限额为%@元哦~";

// What the amount page shows for an amount.
struct AmountCheck {
    bool promptShown = false;
    std::string promptText;
    bool nextEnabled = false;
    // The card's limit as the record keeps it (a limit of 100000000 or more is cut to it).
    std::string singleLimitAmount;
};

// An amount text (a number with at most two decimals; a number with more is cut to fen
// toward zero) as money; nullopt when it is no number.
std::optional<QVMoney> moneyFromText(const std::string& text);
// The slider's maximum in whole yuan for a card limit text: 50000 unless the limit is above
// it, never above 100000000. *limitText is cut to "100000000" when it is above that.
std::int64_t sliderCapYuan(std::string* limitText);
// The check of an amount: below the minimum, above the cap (equal is still allowed), or
// fine; Next stays disabled whenever the card is not usable (status 2).
AmountCheck checkAmount(QVMoney amount, const std::string& singleLimitAmount,
                        const std::string& singleLimitAmountDescription,
                        const std::string& inputLimitAmount, std::uint64_t bankCardStatus);
// The slider's fallback value: the minimum in whole yuan when above 0, else 100.
std::int64_t defaultValueYuan(const std::string& inputLimitAmount);

// "每月%ld日" for day 1..28.
std::vector<std::string> dayTexts();
// "每月15日" -> "15"; an empty text counts as day 1.
std::string dayFilter(const std::string& dateString);
// The row of a day number text; row 2 (day 3) when the day is not among 1..28.
long rowForDay(const std::string& day);

// When the next transfer for the picked day (1..28) happens, in milliseconds since 1970,
// from the device clock: this month when the day is still ahead, next month when it is
// past, and on the day itself today when the cut-off ("HH:mm") is still ahead, else next
// month; 0 on the day itself without a cut-off.
double nextTransferMilliseconds(long day, const std::string& dealTime);
// Both ends of the window count as inside.
bool isInRestriction(double transferMs, const std::string& startDate, const std::string& endDate);

// The year the plan page shows: the one year of a one-year plan, else the year whose text is
// currentYearText ("2026年"); nullopt when there is none.
std::optional<std::size_t> shownYearIndex(
    const std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>>& years,
    const std::string& currentYearText);

// "%@" of format replaced by value.
std::string fill(std::string format, const std::string& value);

}  // namespace QVSalaryPlanRules
