#pragma once
// Dates on ICU: the device's locale and time zone, date patterns (UTS #35, the
// "yyyy-MM-dd HH:mm:ss" kind), calendar parts and calendar arithmetic.
//
// Instants are seconds since 1970-01-01 UTC as double, the run loop clock's unit.
//
// Threading: the device settings may be read and changed from any thread. A
// DateFormatter or Calendar object is used by one thread at a time (like the phone's
// formatters); objects that follow the device pick up a changed setting at their next
// call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The device's locale ("zh_CN") and time zone ("Asia/Shanghai"). Until set they are
// the host's. Setting "" goes back to the host's; an unknown zone is refused (false).
void setDeviceLocale(std::string_view localeId);
bool setDeviceTimeZone(std::string_view zoneId);
std::string deviceLocale();
std::string deviceTimeZone();
// Changes with every change of either setting (formatters rebuild when it moves).
std::uint64_t deviceSettingsGeneration();

class DateFormatter {
  public:
    explicit DateFormatter(std::string_view pattern = "");
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    void setPattern(std::string_view pattern);
    const std::string& pattern() const;
    // Fixes the locale or zone of this formatter; "" follows the device again.
    void setLocale(std::string_view localeId);
    bool setTimeZone(std::string_view zoneId);

    // An empty pattern formats to "".
    std::string format(double secondsSince1970) const;
    // The whole text must match the pattern strictly (no lenient guessing); fields the
    // pattern lacks take their values from 1970-01-01 00:00:00 in the zone.
    std::optional<double> parse(std::string_view text) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One-off helpers in the device's locale and zone.
std::string formatDate(double secondsSince1970, std::string_view pattern);
std::optional<double> parseDate(std::string_view text, std::string_view pattern);

struct DateComponents {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // day of the month, 1-31
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 Sunday ... 7 Saturday; ignored when making a date

    bool operator==(const DateComponents&) const = default;
};

// The device's calendar (the locale's own, Gregorian for zh_CN) in the device's zone.
class Calendar {
  public:
    Calendar();
    ~Calendar();
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;

    void setLocale(std::string_view localeId);
    bool setTimeZone(std::string_view zoneId);

    DateComponents components(double secondsSince1970) const;
    // nullopt for parts out of range (month 13, 30 February).
    std::optional<double> date(const DateComponents& parts) const;

    // Calendar days later (earlier when negative); the time of day stays, except across a
    // change of the zone's offset where the wall-clock time is kept.
    double addingDays(double secondsSince1970, long days) const;
    // Calendar months later; the day is clamped to the target month's last day
    // (31 January + 1 month = 28 or 29 February).
    double addingMonths(double secondsSince1970, long months) const;
    double startOfDay(double secondsSince1970) const;
    // Whole days from one instant to the other, a part day dropped (toward zero).
    long daysBetween(double from, double to) const;

    // Days of a month of the Gregorian calendar; 0 for a month outside 1-12.
    static int daysInMonth(int year, int month);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
