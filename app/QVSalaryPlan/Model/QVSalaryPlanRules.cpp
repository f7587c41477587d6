/*
 * Works out the amount limits, prompts and transfer times from server texts and the clock, falling
 * back to 0 or a default where a number cannot be read. Amount checks compare exact money, while
 * the slider helpers read whole yuan only. A picked day goes through nextTransferMilliseconds,
 * whose result isInRestriction can test against the window. Nothing is kept between calls, and
 * sliderCapYuan is the one function that writes to its caller's text.
 */
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"

namespace QVSalaryPlanRules {

namespace {

std::string salaryTrim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// Reads the whole number at the start of a text: "12.5" gives 12. The leading "+" is stepped over
// because from_chars does not accept one. Empty text, text without leading digits and values
// beyond 64 bits give 0.
std::int64_t salaryLeadingInteger(const std::string& text) {
    const std::string t = salaryTrim(text);
    std::int64_t value = 0;
    const char* begin = t.data();
    if (!t.empty() && t[0] == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}

// The part must not be empty: an empty one is found again at the same place each time and the loop
// would not end.
std::string salaryRemove(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

std::string fill(std::string format, const std::string& value) {
    // Only the first placeholder is replaced, and a "%@" inside the value is not expanded. A
    // format without one comes back unchanged.
    const auto at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

std::optional<QVMoney> moneyFromText(const std::string& text) {
    std::string t = salaryTrim(text);
    if (auto exact = QVMoney::parse(t)) return exact;
    // More decimals than fen: cut toward zero.
    const auto point = t.find('.');
    // The difference counts the point itself: "12.345" gives 6 - 2 = 4, so it goes on and is cut
    // to "12.34". Text with two decimals or fewer that failed the exact parse is no number.
    if (point == std::string::npos || t.size() - point <= 3) return std::nullopt;
    // Checked before cutting, since the cut would hide trailing letters: "1.23abc" would otherwise
    // pass as 1.23.
    for (std::size_t i = point + 1; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    return QVMoney::parse(t.substr(0, point + 3));
}

std::int64_t sliderCapYuan(std::string* limitText) {
    std::int64_t cap = kDefaultCapYuan;
    const std::int64_t limit = salaryLeadingInteger(limitText ? *limitText : std::string());
    if (limit > kDefaultCapYuan) {
        // The text is rewritten only above the largest cap: "200000000" becomes "100000000", while
        // "80000" stays and returns 80000.
        if (limit > kLargestCapYuan && limitText) *limitText = std::to_string(kLargestCapYuan);
        cap = limit > kLargestCapYuan ? kLargestCapYuan : limit;
    }
    return cap;
}

std::int64_t defaultValueYuan(const std::string& inputLimitAmount) {
    // The fraction is dropped first, so a minimum of "0.5" reads as 0 and gives 100.
    const std::int64_t minimum = salaryLeadingInteger(inputLimitAmount);
    return minimum > 0 ? minimum : 100;
}

AmountCheck checkAmount(QVMoney amount, const std::string& singleLimitAmount,
                        const std::string& singleLimitAmountDescription,
                        const std::string& inputLimitAmount, std::uint64_t bankCardStatus) {
    AmountCheck check;
    check.singleLimitAmount = singleLimitAmount;
    const QVMoney defaultCap = QVMoney::fromFen(kDefaultCapYuan * 100);
    const QVMoney largestCap = QVMoney::fromFen(kLargestCapYuan * 100);
    QVMoney cap = defaultCap;
    std::string limitMessage = fill(kLimitFormat, defaultCap.groupedText());
    // A limit that is unreadable or at most 50000 leaves the default cap and its message: a card
    // limit of 20000 still checks against 50000.
    if (auto limit = moneyFromText(singleLimitAmount); limit && *limit > defaultCap) {
        if (*limit >= largestCap) {
            check.singleLimitAmount = std::to_string(kLargestCapYuan);
            cap = largestCap;
            limitMessage = fill(kLimitFormat, largestCap.groupedText());
        } else {
            cap = *limit;
            // Between the two caps the message shows the server's own description of the limit,
            // not a number formatted here.
            limitMessage = fill(kLimitFormat, singleLimitAmountDescription);
        }
    }
    const QVMoney minimum = moneyFromText(inputLimitAmount).value_or(QVMoney());
    if (minimum > amount) {
        check.promptShown = true;
        check.promptText = fill(kMinimumFormat, minimum.groupedText());
        check.nextEnabled = false;
    } else if (amount >= cap) {
        check.promptShown = true;
        check.promptText = limitMessage;
        // Reaching the cap shows the prompt but does not block: with a cap of 80000, exactly 80000
        // may go on and 80000.01 may not.
        check.nextEnabled = amount == cap;
    } else {
        check.nextEnabled = true;
    }
    // Comes last so that it overrides each result above. The prompt is left as it is, so Next can
    // be disabled with no prompt shown.
    if (bankCardStatus != QVSalaryPlanBankCardStatusUsable) check.nextEnabled = false;
    return check;
}

std::vector<std::string> dayTexts() {
    std::vector<std::string> texts;
    // Stopping at 28 keeps to days that every month has, February included.
    for (long day = 1; day <= 28; ++day) texts.push_back("每月" + std::to_string(day) + "日");
    return texts;
}

std::string dayFilter(const std::string& dateString) {
    const std::string text = dateString.empty() ? "每月1日" : dateString;
    return salaryRemove(salaryRemove(text, "每月"), "日");
}

long rowForDay(const std::string& day) {
    const auto texts = dayTexts();
    const std::string text = "每月" + day + "日";
    // Whole texts are compared, so "15" gives row 14 but "015" matches nothing and takes the
    // fallback row.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return static_cast<long>(i);
    return 2;
}

double nextTransferMilliseconds(long day, const std::string& dealTime) {
    const std::string year = QVDate::currentSystemYear();
    const std::string month = QVDate::currentSystemMonth();
    const std::string today = QVDate::currentSystemDay();
    const std::string hour = QVDate::currentSystemHour();
    const std::string minute = QVDate::currentSystemMinute();
    const std::string seconds = QVDate::currentSystemSeconds();
    char dayText[8];
    // Padded to two digits to fit the "dd" of the pattern the dates are written in: day 5 becomes
    // "05".
    std::snprintf(dayText, sizeof dayText, "%02ld", day);
    const std::string picked = year + "-" + month + "-" + dayText;
    const std::string moment = picked + " " + hour + ":" + minute + ":" + seconds;
    constexpr unsigned long kSecondsFormat = 11;
    constexpr const char kSecondsPattern[] = "yyyy-MM-dd HH:mm:ss";
    // Moves a moment one month on by calendar, keeping the time of day, and turns seconds into
    // milliseconds. A text that cannot be read as a date gives 0.
    auto nextMonth = [&](const std::string& text) -> double {
        auto date = QVDate::dateWithString(text, kSecondsFormat);
        if (!date) return 0;
        auto later = QVDate::dateWithString(
            QVDate::date_byAddingMonths_formatter(*date, 1, kSecondsPattern), kSecondsFormat);
        return later ? *later * 1000.0 : 0;
    };
    // Result 1 is handled as a picked day already past, 2 as one still ahead, and anything else as
    // today.
    switch (QVDate::validateWithFirstTime(picked, year + "-" + month + "-" + today)) {
        case 1:
            return nextMonth(moment);
        case 2: {
            auto date = QVDate::dateWithString(moment, kSecondsFormat);
            return date ? *date * 1000.0 : 0;
        }
        default: {
            if (dealTime.empty()) return 0;
            // Times are compared as plain numbers: a cut-off of "15:00" is 1500 and 14:30 is 1430,
            // so the transfer is today. At 15:00 exactly the two are equal and it moves to next
            // month.
            const std::int64_t cut = salaryLeadingInteger(salaryRemove(dealTime, ":"));
            const std::int64_t now = salaryLeadingInteger(hour + minute);
            const std::string todayMoment =
                year + "-" + month + "-" + today + " " + hour + ":" + minute + ":" + seconds;
            if (cut > now) {
                auto date = QVDate::dateWithString(todayMoment, kSecondsFormat);
                return date ? *date * 1000.0 : 0;
            }
            return nextMonth(todayMoment);
        }
    }
}

bool isInRestriction(double transferMs, const std::string& startDate, const std::string& endDate) {
    const auto t = static_cast<std::int64_t>(transferMs);
    // An empty bound reads as 0, so an empty endDate leaves every time from 1 ms on outside the
    // window.
    return t >= salaryLeadingInteger(startDate) && t <= salaryLeadingInteger(endDate);
}

std::optional<std::size_t> shownYearIndex(
    const std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>>& years,
    const std::string& currentYearText) {
    // A single year is returned without comparing its text, so it is shown even when it is not the
    // current one.
    if (years.size() == 1) return 0;
    for (std::size_t i = 0; i < years.size(); ++i)
        if (years[i]->year == currentYearText) return i;
    return std::nullopt;
}

}  // namespace QVSalaryPlanRules
