#pragma once
// Instants to text, text to instants, and calendar arithmetic, in the device's locale,
// time zone and calendar. Patterns are ICU (UTS #35). The one fixed zone is the server's:
// the days it books, pays and filters on are days of its own calendar (see serverDay).
//
// A date is seconds since 1970 (double), the run loop clock's unit; "now" is
// platform::RunLoop::main().now(). An instant given as a number goes through one rule:
// above 1.4 × 10^11 it is milliseconds, otherwise seconds.
//
// Threading: main thread. Each pattern keeps its own formatter (building one costs about
// half a millisecond, and a signed request alone formats with two patterns).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/DateTime.h"

// A date as seconds since 1970.
using QVDateValue = double;

// QVDateFormatterType
enum QVDateFormatterType : unsigned long {
    QVDateFormatterTypeYear = 0,              // "yyyy"
    QVDateFormatterTypeMonth = 1,             // "MM"
    QVDateFormatterTypeDay = 2,               // "dd"
    QVDateFormatterTypeHour = 3,              // "HH"
    QVDateFormatterTypeMinute = 4,            // "mm"
    QVDateFormatterTypeSecond = 5,            // "ss"
    QVDateFormatterTypeTime = 6,              // "HH:mm:ss"
    QVDateFormatterTypeDate = 7,              // "yyyy-MM-dd"
    QVDateFormatterTypeSlashDate = 8,         // "yyyy/MM/dd"
    QVDateFormatterTypeDateMinute = 9,        // "yyyy-MM-dd HH:mm"
    QVDateFormatterTypeSlashDateMinute = 10,  // "yyyy/MM/dd HH:mm"
    QVDateFormatterTypeDateTime = 11,         // "yyyy-MM-dd HH:mm:ss"
    QVDateFormatterTypeSlashDateTime = 12,    // "yyyy/MM/dd HH:mm:ss"
    QVDateFormatterTypeCompactDate = 13,      // "yyyyMMdd"
};

// A date split into six texts (decimal numbers without leading zeros), filled and read
// by the plan date pickers. Empty when created.
struct QVDateTimeInfo {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
    std::string seconds;
};

class QVDate {
  public:
    static QVDate& sharedInstance();

    static std::string dateFormatterWithType(unsigned long type);
    static platform::Calendar& currentCalendar();

    static long year(QVDateValue date);
    static long month(QVDateValue date);
    static long day(QVDateValue date);

    static std::string currentSystemTime();
    static std::string currentSystemDate();
    static std::string currentSystemYear();
    static std::string currentSystemMonth();
    static std::string currentSystemDay();
    static std::string currentSystemHour();
    static std::string currentSystemMinute();
    static std::string currentSystemSeconds();
    static std::string currentSystemWeek();
    static std::string currentSystemMonthAbbreviated();
    // Seconds since 1970.
    static double currentSystemTimeInterval();

    static QVDateValue dateWithTimeIntervalInMillisecondSince1970(double time);
    static std::string dateWithTime(double time, std::string_view formatter);
    static std::string dateWithTime(double time, unsigned long formatterType);
    static std::string currentYearWithTime(double time);
    static std::string currentMonthWithTime(double time);
    static std::string currentDayWithTime(double time);
    static std::string currentHourWithTime(double time);
    static std::string currentMinuteWithTime(double time);
    static std::string currentSecondWithTime(double time);
    static std::string timeStringFromIntegerTime(std::uint64_t time);
    static std::string signTimeStringFromIntegerTime(std::uint64_t time);
    static std::string announcementsTimeStringFromIntegerTime(std::uint64_t time);

    // A missing date formats to nullopt.
    static std::optional<std::string> dateWithDate(std::optional<QVDateValue> date,
                                                   std::string_view formatter);
    static std::optional<std::string> dateWithDate(std::optional<QVDateValue> date,
                                                   unsigned long formatterType);
    static std::optional<QVDateValue> dateWithString(std::string_view text,
                                                     unsigned long formatterType);

    // Days of the month; 0 for a month outside 1-12.
    static long daysfromYear(long year, long month);
    // Calendar months / days later (earlier when negative) as text; a month step keeps
    // the day, clamped to the target month's last day.
    static std::string date_byAddingMonths_formatter(QVDateValue date, long byAddingMonths,
                                                     std::string_view formatter);
    static std::string date_byAddingDays_formatter(QVDateValue date, long byAddingDays,
                                                   std::string_view formatter);
    static QVDateValue dateFromDate_byAddingDays(QVDateValue date, long byAddingDays);
    static QVDateValue dateFromDate_byAddingMonths(QVDateValue date, long byAddingMonths);
    // Whole days from the first text to the second (negative when earlier); 0 when
    // either does not parse.
    static long dateDifferenceDaysFromDate(std::string_view fromDate, std::string_view toDate,
                                           std::string_view dateFormatter);

    // Two "yyyy-MM-dd" texts: 1 first earlier, 2 later, 3 same day (also when either
    // does not parse).
    static unsigned long validateWithFirstTime(std::string_view firstTime,
                                               std::string_view withSecondTime);
    static bool validateWithStartTime(std::string_view startTime, std::string_view withExpireTime,
                                      std::string_view withCurrentTime);

    // ---- The server's calendar
    // The server's business day turns at 00:00 China time, whatever the phone's zone: the
    // bare dates it reads ("yyyy-MM-dd", "MM-dd") and its "today" are days of this calendar.
    static constexpr const char* kServerTimeZone = "Asia/Shanghai";
    static platform::Calendar& serverCalendar();
    // The server's day `byAddingDays` after the one holding the instant (seconds or
    // milliseconds, by the rule above): year, month and day, the rest zero.
    static platform::DateComponents serverDay(double time, long byAddingDays = 0);
    // That day as the same day of the phone's own calendar (its first moment there), for
    // wheels and texts that work on the phone's calendar.
    static QVDateValue deviceDateOfServerDay(double time, long byAddingDays = 0);

    // The formatter of the pattern, kept for the next call; the shared validating formatter
    // and the month abbreviations.
    platform::DateFormatter& dateFormatter(std::string_view pattern);
    platform::DateFormatter& validateDateFormatter() { return validateDateFormatter_; }
    const std::vector<std::string>& shortMonths();

  private:
    QVDate();
    std::map<std::string, platform::DateFormatter, std::less<>> formatters_;
    platform::DateFormatter validateDateFormatter_;
    std::vector<std::string> shortMonths_;
};
