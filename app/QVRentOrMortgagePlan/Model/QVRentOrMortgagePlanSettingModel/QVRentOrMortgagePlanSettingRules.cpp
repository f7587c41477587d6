/*
 * Computes the set-up steps' limits, dates and change check from the arguments, with no state kept
 * between calls. sliderSetup and validateAmount serve the amount step, and both may write a capped
 * maximum back into the shared basic record. The day from firstPossibleDate is the input to
 * monthsOfYear and daysOfMonth, which bound what can be chosen. Numbers that arrive as text go
 * through rentWholeNumber or amountFromText, and unreadable text gives nullopt rather than a
 * default.
 */
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingRules.h"

#include <charconv>

namespace QVRentOrMortgagePlanSettingRules {

namespace {

constexpr std::int64_t kFenPerYuan = 100;

QVMoney rentYuan(std::int64_t yuan) { return QVMoney::fromFen(yuan * kFenPerYuan); }

void capMaximum(QVRentOrMortageSettingBasicItem* basic) {
    if (basic && basic->maxLimitAmount > rentYuan(kAbsoluteCapYuan))
        basic->maxLimitAmount = rentYuan(kAbsoluteCapYuan);
}

// The whole text must be a number: "1530" gives 1530, while "", "15a" and a value past 64 bits
// give nullopt. from_chars accepts no leading blank or plus sign.
std::optional<std::int64_t> rentWholeNumber(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

SliderSetup sliderSetup(QVRentOrMortageSettingBasicItem* basic, std::uint64_t bankCardStatus) {
    SliderSetup setup;
    if (basic) {
        if (basic->minLimitAmount > QVMoney())
            setup.defaultValue = basic->minLimitAmount.fen() / kFenPerYuan;
        if (basic->maxLimitAmount > QVMoney()) {
            capMaximum(basic);
            setup.maximum = basic->maxLimitAmount.fen() / kFenPerYuan;
        }
    }
    // With a usable card the start is rounded down to the grid by integer division: a default of
    // 250 yuan gives 250 / 100 * 100 = 200. Other statuses start at one step.
    setup.startValue = bankCardStatus == 2
                           ? (setup.defaultValue / kSliderStepYuan) * kSliderStepYuan
                           : kSliderStepYuan;
    return setup;
}

Validation validateAmount(QVMoney amount, QVRentOrMortageSettingBasicItem* basic,
                          std::uint64_t bankCardStatus) {
    Validation result;
    QVMoney limit = rentYuan(kDefaultMaxYuan);
    std::string limitMessage;
    if (basic && basic->maxLimitAmount > rentYuan(kDefaultMaxYuan)) {
        // Capping comes before the limit is read, so the message and the comparison below use the
        // capped figure.
        capMaximum(basic);
        limit = basic->maxLimitAmount;
        limitMessage = "单次扣款不能超过" + limit.text() + "元哦~";
    } else {
        // A server maximum below the default still binds: the server refuses anything above.
        if (basic && basic->maxLimitAmount.fen() > 0 && basic->maxLimitAmount < limit)
            limit = basic->maxLimitAmount;
        limitMessage = "单次扣款不能超过" + limit.groupedText() + "元哦~";
    }
    // The minimum is tested first, so its message wins if the limits conflict.
    if (basic && basic->minLimitAmount > amount) {
        result.promptShown = true;
        result.promptText = "最少须设置" + basic->minLimitAmount.groupedText() + "元哦~";
        result.nextEnabled = false;
    } else if (amount >= limit) {
        result.promptShown = true;
        result.promptText = limitMessage;
        // Reaching the limit exactly shows the notice but still allows Next: with a limit of
        // 30000, 30000 passes and 30000.01 does not.
        result.nextEnabled = amount == limit;
    } else {
        result.nextEnabled = true;
    }
    // Runs last to override every branch above: without a usable card Next stays off, while the
    // notice is kept.
    if (bankCardStatus != 2) result.nextEnabled = false;
    return result;
}

Day firstPossibleDate(Day tomorrow) {
    if (tomorrow.day <= 28) return tomorrow;
    if (tomorrow.month == 12) return Day{tomorrow.year + 1, 1, 1};
    return Day{tomorrow.year, tomorrow.month + 1, 1};
}

// For a tomorrow of 30 January 2025, first is 1 February: 2025 offers 2 to 12 and 2026 offers 1 to
// 1.
std::vector<int> monthsOfYear(int year, Day first, Day tomorrow) {
    std::vector<int> months;
    const int from = year == first.year ? first.month : 1;
    const int to = year == first.year ? 12 : tomorrow.month;
    for (int m = from; m <= to; ++m) months.push_back(m);
    return months;
}

std::vector<int> daysOfMonth(int year, int month, Day first) {
    std::vector<int> days;
    const int from = (year == first.year && month == first.month) ? first.day : 1;
    // Stopping at 28 means a chosen day exists in every later month, February included, which
    // addingOneMonth relies on as it does not clamp the day.
    for (int d = from; d <= 28; ++d) days.push_back(d);
    return days;
}

Day addingOneMonth(Day day) {
    if (day.month == 12) return Day{day.year + 1, 1, day.day};
    return Day{day.year, day.month + 1, day.day};
}

std::optional<Moment> firstDeductionForDay(const Moment& now, int chosenDay,
                                           const std::string& dealTime) {
    Moment moment = now;
    moment.date = Day{now.date.year, now.date.month, chosenDay};
    // Year and month are equal here, so the comparison comes down to the day. Each returned Moment
    // keeps the time of day of now.
    if (moment.date < now.date) {
        moment.date = addingOneMonth(moment.date);
        return moment;
    }
    if (moment.date > now.date) return moment;
    if (dealTime.empty()) return std::nullopt;
    // Dropping the colon turns "15:30" into 1530, comparable with hour * 100 + minute: at 15:29
    // the value 1529 is below it and today holds, at 15:30 the deduction moves a month on.
    std::string cutOff;
    for (char c : dealTime)
        if (c != ':') cutOff.push_back(c);
    const auto cutOffValue = rentWholeNumber(cutOff);
    if (!cutOffValue) return std::nullopt;
    const int nowValue = now.hour * 100 + now.minute;
    if (nowValue < *cutOffValue) return moment;
    moment.date = addingOneMonth(moment.date);
    return moment;
}

bool isInsideWindow(std::optional<std::int64_t> timeMs, const std::string& startDate,
                    const std::string& endDate) {
    if (!timeMs) return false;
    const auto start = rentWholeNumber(startDate);
    const auto end = rentWholeNumber(endDate);
    // A bound that is empty or not a number puts every time outside; otherwise both ends count as
    // inside.
    if (!start || !end) return false;
    return *start <= *timeMs && *timeMs <= *end;
}

std::optional<QVMoney> amountFromText(const std::string& text) { return QVMoney::parse(text); }

bool isEmptyChange(const std::string& dateString, const std::string& amountString,
                   long rentCycleType, const std::string& planDateForModify,
                   const std::string& planAmount, long planRentCycleType) {
    if (dateString != planDateForModify) return false;
    // Amounts are compared as money, so "1500.5" matches "1500.50", whereas the date must match as
    // text. An amount that cannot be parsed counts as a change, and an empty plan amount as zero.
    const auto amount = amountFromText(amountString);
    const auto plan = amountFromText(planAmount.empty() ? "0.00" : planAmount);
    if (!amount || !plan || *amount != *plan) return false;
    return rentCycleType == planRentCycleType;
}

}  // namespace QVRentOrMortgagePlanSettingRules
