/*
 * Tests the date helpers: formatting and strict parsing, the current time, calendar arithmetic,
 * day comparison and the server's day. The fixture fixes the phone to Shanghai time and the en_US
 * locale and supplies a manual clock, so expected texts are constant. Most helpers work in the
 * phone's zone, while the server's day is reckoned in China's time and then mapped to the phone's
 * calendar. Tests that change the zone or locale rely on the fixture to restore them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVCoreTestEnvironment.h"

namespace {

class QVDateTest : public QVCoreTest {
  protected:
    // A local "yyyy-MM-dd HH:mm:ss" text as a date.
    static QVDateValue at(const char* text) {
        // Dereferenced without a check, so the text must match the format exactly. It is read in
        // the phone's zone, which is Shanghai unless a test has changed it.
        return *QVDate::dateWithString(text, QVDateFormatterTypeDateTime);
    }
};

TEST_F(QVDateTest, MillisecondsOrSecondsByThreshold) {
    // Large values are taken as milliseconds and divided by 1000: 1.4e12 becomes 1.4e9. Both 1.4e9
    // and 1.4e11 pass unchanged, so the switch lies between 1.4e11 and 1.4e12.
    EXPECT_EQ(QVDate::dateWithTimeIntervalInMillisecondSince1970(1.4e12), 1.4e9);
    EXPECT_EQ(QVDate::dateWithTimeIntervalInMillisecondSince1970(1.4e9), 1.4e9);
    EXPECT_EQ(QVDate::dateWithTimeIntervalInMillisecondSince1970(1.4e11), 1.4e11);
    EXPECT_EQ(QVDate::dateWithTime(1.4e12, QVDateFormatterTypeDateTime),
              QVDate::dateWithTime(1.4e9, QVDateFormatterTypeDateTime));
    EXPECT_EQ(QVDate::currentYearWithTime(1.4e12), "2014");
    EXPECT_EQ(QVDate::currentMonthWithTime(1.4e12), "05");
    // The instant is 2014-05-13 16:53:20 in UTC; eight hours ahead in Shanghai it is already the
    // 14th.
    EXPECT_EQ(QVDate::currentDayWithTime(1.4e12), "14");
}

TEST_F(QVDateTest, InstantsAreShownInTheDeviceZone) {
    EXPECT_EQ(QVDate::timeStringFromIntegerTime(0), "1970-01-01 08:00:00");
    EXPECT_EQ(QVDate::announcementsTimeStringFromIntegerTime(0), "1970-01-01 08:00");
    // The trailing 123 milliseconds do not show: the text stops at whole seconds.
    EXPECT_EQ(QVDate::signTimeStringFromIntegerTime(1400000000123ull), "05-14 00:53:20");
    // The new zone takes effect on the very next call, so a formatter must not hold on to the old
    // one.
    platform::setDeviceTimeZone("UTC");
    EXPECT_EQ(QVDate::timeStringFromIntegerTime(0), "1970-01-01 00:00:00");
}

TEST_F(QVDateTest, FormatterTypes) {
    // The position in this array is the number of the formatter type, so the order must match the
    // type values 0 to 13.
    const char* formats[] = {"yyyy",
                             "MM",
                             "dd",
                             "HH",
                             "mm",
                             "ss",
                             "HH:mm:ss",
                             "yyyy-MM-dd",
                             "yyyy/MM/dd",
                             "yyyy-MM-dd HH:mm",
                             "yyyy/MM/dd HH:mm",
                             "yyyy-MM-dd HH:mm:ss",
                             "yyyy/MM/dd HH:mm:ss",
                             "yyyyMMdd"};
    for (unsigned long type = 0; type < 14; ++type) {
        EXPECT_EQ(QVDate::dateFormatterWithType(type), formats[type]);
    }
    // 14 is the first number past the known types. It gives an empty format, and formatting with
    // it gives an empty text rather than a failure.
    EXPECT_EQ(QVDate::dateFormatterWithType(14), "");
    EXPECT_EQ(QVDate::dateWithTime(0, 14ul), "");
    EXPECT_EQ(QVDate::dateWithDate(std::nullopt, QVDateFormatterTypeDate), std::nullopt);
}

TEST_F(QVDateTest, ParsingIsStrict) {
    // A format without a time part yields midnight in the phone's zone.
    auto compact = QVDate::dateWithString("20180103", QVDateFormatterTypeCompactDate);
    ASSERT_TRUE(compact);
    EXPECT_EQ(QVDate::dateWithDate(compact, QVDateFormatterTypeDateTime), "2018-01-03 00:00:00");
    // The dashes do not fit yyyyMMdd, so nothing is returned instead of a partly read date. An
    // unknown type cannot parse either.
    EXPECT_FALSE(QVDate::dateWithString("2018-01-03", QVDateFormatterTypeCompactDate));
    EXPECT_FALSE(QVDate::dateWithString("2018-01-03", 14));
    EXPECT_EQ(QVDate::year(*compact), 2018);
    EXPECT_EQ(QVDate::month(*compact), 1);
    EXPECT_EQ(QVDate::day(*compact), 3);
}

TEST_F(QVDateTest, PresentMomentFollowsTheManualClock) {
    // The manual clock starts at 2026-01-01 00:00:00 UTC, 08:00 in Shanghai, a Thursday.
    EXPECT_EQ(QVDate::currentSystemTime(), "2026-01-01 08:00:00");
    EXPECT_EQ(QVDate::currentSystemDate(), "2026-01-01");
    EXPECT_EQ(QVDate::currentSystemWeek(), "Thursday");
    EXPECT_EQ(QVDate::currentSystemMonthAbbreviated(), "Jan.");
    EXPECT_DOUBLE_EQ(QVDate::currentSystemTimeInterval(), 1767225600.0);

    // One day plus 3661 seconds, which is 1 hour, 1 minute and 1 second: from 08:00:00 on the 1st
    // to 09:01:01 on the 2nd.
    platform::RunLoop::main().advance(86400 + 3661);
    EXPECT_EQ(QVDate::currentSystemYear(), "2026");
    EXPECT_EQ(QVDate::currentSystemMonth(), "01");
    EXPECT_EQ(QVDate::currentSystemDay(), "02");
    EXPECT_EQ(QVDate::currentSystemHour(), "09");
    EXPECT_EQ(QVDate::currentSystemMinute(), "01");
    EXPECT_EQ(QVDate::currentSystemSeconds(), "01");
    EXPECT_EQ(QVDate::currentSystemWeek(), "Friday");
}

TEST_F(QVDateTest, MonthAbbreviations) {
    clock_->set(at("2026-05-10 12:00:00"));
    // May is already whole and takes no period, unlike the shortened names.
    EXPECT_EQ(QVDate::currentSystemMonthAbbreviated(), "May");
    clock_->set(at("2026-09-10 12:00:00"));
    EXPECT_EQ(QVDate::currentSystemMonthAbbreviated(), "Sep.");
    clock_->set(at("2026-12-31 23:59:59"));
    EXPECT_EQ(QVDate::currentSystemMonthAbbreviated(), "Dec.");
}

TEST_F(QVDateTest, DaysOfMonth) {
    struct Case {
        long year, month, days;
    };
    // Covers the century rule: 2000 divides by 400 and is a leap year, 1900 divides by 100 alone
    // and is not. Months outside 1 to 12 give 0 days.
    const Case cases[] = {{2000, 2, 29},  {2016, 2, 29}, {1900, 2, 28},
                          {2017, 2, 28},  {2017, 1, 31}, {2017, 4, 30},
                          {2017, 12, 31}, {2017, 13, 0}, {2017, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVDate::daysfromYear(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

TEST_F(QVDateTest, CalendarArithmetic) {
    // When the target month is too short, the day is cut to its last one: 31 January plus one
    // month is 28 February in 2017 and 29 February in 2016. It does not spill over into March.
    EXPECT_EQ(QVDate::date_byAddingMonths_formatter(at("2017-01-31 10:00:00"), 1, "yyyy-MM-dd"),
              "2017-02-28");
    EXPECT_EQ(QVDate::date_byAddingMonths_formatter(at("2016-01-31 10:00:00"), 1, "yyyy-MM-dd"),
              "2016-02-29");
    EXPECT_EQ(QVDate::date_byAddingMonths_formatter(at("2016-05-31 10:00:00"), -3, "yyyy-MM-dd"),
              "2016-02-29");
    EXPECT_EQ(QVDate::date_byAddingDays_formatter(at("2016-12-31 10:00:00"), 1, "yyyy-MM-dd HH"),
              "2017-01-01 10");
    EXPECT_EQ(QVDate::dateFromDate_byAddingDays(at("2016-03-01 00:00:00"), -1),
              at("2016-02-29 00:00:00"));
    EXPECT_EQ(QVDate::dateFromDate_byAddingMonths(at("2016-03-31 00:00:00"), 1),
              at("2016-04-30 00:00:00"));

    // Counts from the first date to the second, so swapping them flips the sign.
    EXPECT_EQ(QVDate::dateDifferenceDaysFromDate("20180101", "20180103", "yyyyMMdd"), 2);
    EXPECT_EQ(QVDate::dateDifferenceDaysFromDate("20180103", "20180101", "yyyyMMdd"), -2);
    // These are 47 hours apart, one full day and 23 hours.
    EXPECT_EQ(QVDate::dateDifferenceDaysFromDate("2018-01-01 12", "2018-01-03 11", "yyyy-MM-dd HH"),
              1);  // a part day is dropped
}

TEST_F(QVDateTest, DayComparison) {
    // The result is 1 when the first day is earlier, 2 when it is later and 3 when they are equal.
    // Text that cannot be read also gives 3, so a 3 alone does not prove that two days match.
    EXPECT_EQ(QVDate::validateWithFirstTime("2018-05-01", "2018-05-02"), 1u);
    EXPECT_EQ(QVDate::validateWithFirstTime("2018-05-02", "2018-05-01"), 2u);
    EXPECT_EQ(QVDate::validateWithFirstTime("2018-05-01", "2018-05-01"), 3u);
    EXPECT_EQ(QVDate::validateWithFirstTime("bad", "2018-05-01"), 3u);

    // With a range from 05-01 to 05-03, the third argument passes on 05-03 but fails on 05-01 and
    // 05-04: the start is excluded and the end included.
    EXPECT_TRUE(QVDate::validateWithStartTime("2018-05-01", "2018-05-03", "2018-05-03"));
    EXPECT_FALSE(QVDate::validateWithStartTime("2018-05-01", "2018-05-03", "2018-05-01"));
    EXPECT_FALSE(QVDate::validateWithStartTime("2018-05-01", "2018-05-03", "2018-05-04"));
}

// The server's day is China's whatever the phone's zone: west and east of China, either side
// of China's midnight, across month, leap-February and year ends; handed to the phone's
// calendar it is the same day there, from its first moment (a zone skipping its midnight
// starts the day at 01:00).
TEST_F(QVDateTest, TheServersDayIsChinasWhateverThePhonesZone) {
    struct Case {
        const char* utc;  // the server's instant, "yyyy-MM-dd HH:mm" in UTC
        const char* zone;
        long byAddingDays;
        const char* serverDay;
        const char* onPhone;  // deviceDateOfServerDay, "yyyy-MM-dd HH:mm" in the phone's zone
    };
    // China is at UTC+8, so its day turns at 16:00 UTC: 15:59 is still 1 January there and 16:00
    // is the 2nd. At 10:30 UTC a phone in Kiritimati (UTC+14) already shows the 2nd while the
    // server's day is the 1st. The offset in days is added to the server's day: 60 days after 1
    // January 2026 is 2 March.
    const Case cases[] = {
        {"2026-01-01 00:00", "Pacific/Pago_Pago", 0, "2026-01-01", "2026-01-01 00:00"},
        {"2026-01-01 00:00", "Pacific/Pago_Pago", 1, "2026-01-02", "2026-01-02 00:00"},
        {"2026-01-01 15:59", "Pacific/Pago_Pago", 0, "2026-01-01", "2026-01-01 00:00"},
        {"2026-01-01 16:00", "Pacific/Pago_Pago", 0, "2026-01-02", "2026-01-02 00:00"},
        {"2026-01-01 10:30", "Pacific/Kiritimati", 0, "2026-01-01", "2026-01-01 00:00"},
        {"2026-01-01 10:30", "Pacific/Kiritimati", 1, "2026-01-02", "2026-01-02 00:00"},
        {"2026-01-31 15:59", "Europe/London", 1, "2026-02-01", "2026-02-01 00:00"},
        {"2026-01-31 16:00", "Pacific/Kiritimati", 0, "2026-02-01", "2026-02-01 00:00"},
        {"2026-02-28 23:59", "Europe/London", 0, "2026-03-01", "2026-03-01 00:00"},
        {"2028-02-28 16:00", "America/New_York", 0, "2028-02-29", "2028-02-29 00:00"},
        {"2026-12-31 16:30", "America/New_York", 0, "2027-01-01", "2027-01-01 00:00"},
        {"2026-12-31 16:30", "America/New_York", -1, "2026-12-31", "2026-12-31 00:00"},
        {"2026-01-01 00:00", "Asia/Shanghai", 60, "2026-03-02", "2026-03-02 00:00"},
        {"2026-09-06 06:00", "America/Santiago", 0, "2026-09-06", "2026-09-06 01:00"},
    };
    // Pinned to UTC, so the instants in the table keep their meaning while the loop changes the
    // phone's zone.
    platform::DateFormatter utc("yyyy-MM-dd HH:mm");
    ASSERT_TRUE(utc.setTimeZone("UTC"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.utc) + " UTC, phone in " + c.zone + ", " +
                     std::to_string(c.byAddingDays) + " days on");
        ASSERT_TRUE(platform::setDeviceTimeZone(c.zone));
        const auto instant = utc.parse(c.utc);
        ASSERT_TRUE(instant);
        // The helpers accept both units, and the same instant must give the same day either way.
        for (const double time : {*instant, *instant * 1000}) {  // seconds or milliseconds
            const auto day = QVDate::serverDay(time, c.byAddingDays);
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
            EXPECT_EQ(text, std::string(c.serverDay));
            // The server's day carries no time of day; its three time fields are expected to be 0.
            EXPECT_EQ(day.hour + day.minute + day.second, 0);
            const auto onPhone = QVDate::deviceDateOfServerDay(time, c.byAddingDays);
            EXPECT_EQ(QVDate::dateWithTime(onPhone, "yyyy-MM-dd HH:mm"), c.onPhone);
        }
    }
    // A phone on the Buddhist calendar: the server still counts Gregorian years.
    platform::setDeviceLocale("th_TH");
    ASSERT_TRUE(platform::setDeviceTimeZone("Asia/Bangkok"));
    // 1767225600 is 2026-01-01 00:00 UTC, 07:00 in Bangkok. The Buddhist year is 543 ahead, so the
    // phone's calendar says 2569 for the same day.
    EXPECT_EQ(QVDate::serverDay(1767225600).year, 2026);
    EXPECT_EQ(QVDate::year(QVDate::deviceDateOfServerDay(1767225600)), 2569);
    EXPECT_EQ(QVDate::day(QVDate::deviceDateOfServerDay(1767225600)), 1);
}

TEST_F(QVDateTest, DateTimeInfoStartsEmpty) {
    QVDateTimeInfo info;
    EXPECT_TRUE(info.year.empty() && info.month.empty() && info.day.empty() && info.hour.empty() &&
                info.minute.empty() && info.seconds.empty());
}

}  // namespace
