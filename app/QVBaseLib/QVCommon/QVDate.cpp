/*
 * Turns server times, device dates and texts into one another and does day and month arithmetic on
 * them. Times that come as a number pass through one conversion that accepts seconds or
 * milliseconds, then through a formatter kept per pattern in the shared instance. Two views of a
 * day exist side by side: one follows the device's calendar and zone, the other is fixed to the
 * server's, and deviceDateOfServerDay() leads from the second to the first. The kept formatters
 * are changed without a lock, so calls that use them must not run on several threads at once.
 */
#include "QVBaseLib/QVCommon/QVDate.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Read as seconds this lies in about the year 6400, read as milliseconds in 1974, so current times
// in either unit fall clearly on one side.
constexpr double kMillisecondThreshold = 1.4e11;

// The currentSystem methods take their time from here, so they follow the main run loop's clock.
double now() { return platform::RunLoop::main().now(); }

// Patterns come from the code (a handful); a caller passing ever new ones cannot grow the
// kept formatters past this.
constexpr std::size_t kKeptFormatters = 32;

// Chinese has the Gregorian calendar, the one the server counts its days in.
constexpr const char kGregorianLocale[] = "zh";

std::string formatWith(std::string_view pattern, double date) {
    return QVDate::sharedInstance().dateFormatter(pattern).format(date);
}

}  // namespace

// The date checks have a formatter of their own, which is not touched when the kept ones are
// cleared.
QVDate::QVDate() : validateDateFormatter_("yyyy-MM-dd") {}

// The reference is valid only until the kept formatters are cleared, which a later call with a new
// pattern may do, so use it at once and do not store it.
platform::DateFormatter& QVDate::dateFormatter(std::string_view pattern) {
    if (auto found = formatters_.find(pattern); found != formatters_.end()) return found->second;
    // When 32 are kept, a new pattern drops them all and becomes the only entry; dropped patterns
    // are made again when next asked for.
    if (formatters_.size() >= kKeptFormatters) formatters_.clear();
    return formatters_.emplace(std::string(pattern), platform::DateFormatter(pattern))
        .first->second;
}

QVDate& QVDate::sharedInstance() {
    return *platform::sharedInstance<QVDate>("QVDate",
                                             [] { return std::shared_ptr<QVDate>(new QVDate()); });
}

const std::vector<std::string>& QVDate::shortMonths() {
    if (shortMonths_.empty()) {
        shortMonths_ = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "Jun.",
                        "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    }
    return shortMonths_;
}

// Case matters in the patterns: "MM" is the month and "mm" the minute, and "HH" counts hours from
// 00 to 23.
std::string QVDate::dateFormatterWithType(unsigned long type) {
    switch (type) {
        case QVDateFormatterTypeYear:
            return "yyyy";
        case QVDateFormatterTypeMonth:
            return "MM";
        case QVDateFormatterTypeDay:
            return "dd";
        case QVDateFormatterTypeHour:
            return "HH";
        case QVDateFormatterTypeMinute:
            return "mm";
        case QVDateFormatterTypeSecond:
            return "ss";
        case QVDateFormatterTypeTime:
            return "HH:mm:ss";
        case QVDateFormatterTypeDate:
            return "yyyy-MM-dd";
        case QVDateFormatterTypeSlashDate:
            return "yyyy/MM/dd";
        case QVDateFormatterTypeDateMinute:
            return "yyyy-MM-dd HH:mm";
        case QVDateFormatterTypeSlashDateMinute:
            return "yyyy/MM/dd HH:mm";
        case QVDateFormatterTypeDateTime:
            return "yyyy-MM-dd HH:mm:ss";
        case QVDateFormatterTypeSlashDateTime:
            return "yyyy/MM/dd HH:mm:ss";
        case QVDateFormatterTypeCompactDate:
            return "yyyyMMdd";
        default:
            // dateWithString() relies on the empty pattern to recognise a type that is not known.
            return "";
    }
}

platform::Calendar& QVDate::currentCalendar() {
    // Follows the device's settings at every call.
    return *platform::sharedInstance<platform::Calendar>("QVDate.currentCalendar");
}

// Calendar system and zone are both fixed here, so a server day does not change with the phone's
// settings.
platform::Calendar& QVDate::serverCalendar() {
    return *platform::sharedInstance<platform::Calendar>("QVDate.serverCalendar", [] {
        auto calendar = std::make_shared<platform::Calendar>();
        calendar->setLocale(kGregorianLocale);
        calendar->setTimeZone(kServerTimeZone);
        return calendar;
    });
}

platform::DateComponents QVDate::serverDay(double time, long byAddingDays) {
    const auto& calendar = serverCalendar();
    const double at = dateWithTimeIntervalInMillisecondSince1970(time);
    // The days are added in the server's calendar, before the moment is split into year, month and
    // day.
    const auto parts = calendar.components(calendar.addingDays(at, byAddingDays));
    platform::DateComponents day;
    // Only the date fields are copied, which leaves the hour for the caller to choose, as
    // deviceDateOfServerDay() does.
    day.year = parts.year;
    day.month = parts.month;
    day.day = parts.day;
    return day;
}

QVDateValue QVDate::deviceDateOfServerDay(double time, long byAddingDays) {
    // Gregorian in the phone's zone; from noon, as a zone may skip its midnight.
    auto& calendar = *platform::sharedInstance<platform::Calendar>("QVDate.deviceGregorian", [] {
        auto made = std::make_shared<platform::Calendar>();
        made->setLocale(kGregorianLocale);
        return made;
    });
    // The day keeps its numbers, not its moment: a server day of 5 March becomes the start of 5
    // March in the phone's zone, however far the two zones are apart.
    auto noon = serverDay(time, byAddingDays);
    noon.hour = 12;
    const auto at = calendar.date(noon);
    // If the calendar can make no date of the fields, the answer is the given moment itself,
    // without the added days.
    return at ? calendar.startOfDay(*at) : dateWithTimeIntervalInMillisecondSince1970(time);
}

// These three count in the device's own calendar and zone, so they can differ from the fields
// serverDay() gives for the same moment.
long QVDate::year(QVDateValue date) { return currentCalendar().components(date).year; }
long QVDate::month(QVDateValue date) { return currentCalendar().components(date).month; }
long QVDate::day(QVDateValue date) { return currentCalendar().components(date).day; }

std::string QVDate::currentSystemTime() { return formatWith("yyyy-MM-dd HH:mm:ss", now()); }
std::string QVDate::currentSystemDate() { return formatWith("yyyy-MM-dd", now()); }
std::string QVDate::currentSystemYear() { return formatWith("yyyy", now()); }
std::string QVDate::currentSystemMonth() { return formatWith("MM", now()); }
std::string QVDate::currentSystemDay() { return formatWith("dd", now()); }
std::string QVDate::currentSystemHour() { return formatWith("HH", now()); }
std::string QVDate::currentSystemMinute() { return formatWith("mm", now()); }
std::string QVDate::currentSystemSeconds() { return formatWith("ss", now()); }
// "cccc" is the full weekday name in its stand-alone form, a text and not a number.
std::string QVDate::currentSystemWeek() { return formatWith("cccc", now()); }

std::string QVDate::currentSystemMonthAbbreviated() {
    std::string text = formatWith("M", now());
    long m = std::strtol(text.c_str(), nullptr, 10);
    const auto& months = sharedInstance().shortMonths();
    // Month "3" gives index 2, "Mar.". A text without a readable number gives 0, and 0 - 1 wraps
    // to a huge unsigned value, so this one bound check catches it as well as a month 13; both
    // return the formatted text.
    auto index = static_cast<unsigned long>(m - 1);
    if (index < months.size()) return months[index];
    return text;
}

double QVDate::currentSystemTimeInterval() { return now(); }

QVDateValue QVDate::dateWithTimeIntervalInMillisecondSince1970(double time) {
    // 1700000000000 becomes 1700000000, and 1700000000 stays as it is. The threshold itself still
    // counts as seconds.
    return time > kMillisecondThreshold ? time / 1000.0 : time;
}

std::string QVDate::dateWithTime(double time, std::string_view formatter) {
    return formatWith(formatter, dateWithTimeIntervalInMillisecondSince1970(time));
}

std::string QVDate::dateWithTime(double time, unsigned long formatterType) {
    // The overloads taking a type only look up the pattern; the unit conversion happens once, in
    // the overload above.
    return dateWithTime(time, dateFormatterWithType(formatterType));
}

std::string QVDate::currentYearWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeYear);
}
std::string QVDate::currentMonthWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeMonth);
}
std::string QVDate::currentDayWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeDay);
}
std::string QVDate::currentHourWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeHour);
}
std::string QVDate::currentMinuteWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeMinute);
}
std::string QVDate::currentSecondWithTime(double time) {
    return dateWithTime(time, QVDateFormatterTypeSecond);
}

std::string QVDate::timeStringFromIntegerTime(std::uint64_t time) {
    // A double holds whole numbers exactly up to 2^53, far beyond present times in milliseconds,
    // so the cast loses nothing for them.
    return dateWithTime(static_cast<double>(time), QVDateFormatterTypeDateTime);
}

std::string QVDate::signTimeStringFromIntegerTime(std::uint64_t time) {
    return dateWithTime(static_cast<double>(time), "MM-dd HH:mm:ss");
}

std::string QVDate::announcementsTimeStringFromIntegerTime(std::uint64_t time) {
    return dateWithTime(static_cast<double>(time), QVDateFormatterTypeDateMinute);
}

std::optional<std::string> QVDate::dateWithDate(std::optional<QVDateValue> date,
                                                std::string_view formatter) {
    if (!date) return std::nullopt;
    // The date is taken as seconds already; unlike dateWithTime(), no millisecond conversion is
    // made here.
    return formatWith(formatter, *date);
}

std::optional<std::string> QVDate::dateWithDate(std::optional<QVDateValue> date,
                                                unsigned long formatterType) {
    return dateWithDate(date, dateFormatterWithType(formatterType));
}

std::optional<QVDateValue> QVDate::dateWithString(std::string_view text,
                                                  unsigned long formatterType) {
    std::string pattern = dateFormatterWithType(formatterType);
    // Stops here for an unknown type, so that no formatter is made and kept for an empty pattern.
    if (pattern.empty()) return std::nullopt;
    return sharedInstance().dateFormatter(pattern).parse(text);
}

long QVDate::daysfromYear(long year, long month) {
    return platform::Calendar::daysInMonth(static_cast<int>(year), static_cast<int>(month));
}

std::string QVDate::date_byAddingMonths_formatter(QVDateValue date, long byAddingMonths,
                                                  std::string_view formatter) {
    // Dereferencing needs no check: dateWithDate() answers nullopt only for a missing date, and
    // one is passed here. The same holds for the days version below.
    return *dateWithDate(dateFromDate_byAddingMonths(date, byAddingMonths), formatter);
}

std::string QVDate::date_byAddingDays_formatter(QVDateValue date, long byAddingDays,
                                                std::string_view formatter) {
    return *dateWithDate(dateFromDate_byAddingDays(date, byAddingDays), formatter);
}

QVDateValue QVDate::dateFromDate_byAddingDays(QVDateValue date, long byAddingDays) {
    // The user's current calendar, taken afresh.
    platform::Calendar calendar;
    return calendar.addingDays(date, byAddingDays);
}

QVDateValue QVDate::dateFromDate_byAddingMonths(QVDateValue date, long byAddingMonths) {
    // Made for this call, as for adding days, so it does not share the calendar that
    // currentCalendar() keeps.
    platform::Calendar calendar;
    return calendar.addingMonths(date, byAddingMonths);
}

long QVDate::dateDifferenceDaysFromDate(std::string_view fromDate, std::string_view toDate,
                                        std::string_view dateFormatter) {
    // Both texts are parsed with this one reference, with no other dateFormatter() call in between
    // that could clear it.
    platform::DateFormatter& formatter = sharedInstance().dateFormatter(dateFormatter);
    auto from = formatter.parse(fromDate);
    auto to = formatter.parse(toDate);
    // 0 therefore means either the same day or a text that does not fit the pattern; a caller that
    // must tell them apart has to check the texts first.
    if (!from || !to) return 0;
    return currentCalendar().daysBetween(*from, *to);
}

unsigned long QVDate::validateWithFirstTime(std::string_view firstTime,
                                            std::string_view withSecondTime) {
    platform::DateFormatter& formatter = sharedInstance().validateDateFormatter();
    auto first = formatter.parse(firstTime);
    auto second = formatter.parse(withSecondTime);
    // 3 covers equal days and unreadable texts alike. Otherwise "2024-03-01" against "2024-03-02"
    // gives 1, and the reverse order gives 2.
    if (!first || !second || *first == *second) return 3;
    return *first < *second ? 1 : 2;
}

bool QVDate::validateWithStartTime(std::string_view startTime, std::string_view withExpireTime,
                                   std::string_view withCurrentTime) {
    platform::DateFormatter& formatter = sharedInstance().validateDateFormatter();
    auto start = formatter.parse(startTime);
    auto expire = formatter.parse(withExpireTime);
    auto current = formatter.parse(withCurrentTime);
    if (!start || !expire || !current) return false;
    // The start day is excluded and the expiry day included. From "2024-03-01" to "2024-03-10",
    // the 1st is false, the 2nd and the 10th are true and the 11th is false.
    return *current > *start && *current <= *expire;
}
