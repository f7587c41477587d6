/*
 * Checks date formatting, parsing and calendar arithmetic against instants held as seconds since
 * 1970 in a double. The fixture sets the device locale and time zone to Shanghai before each of
 * its tests, and formatters and calendars without a zone of their own follow those shared
 * settings. Many expected values come from the shanghai helper, so the arithmetic tests rest on
 * Calendar::date, which is itself compared with the known instant.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/DateTime.h"

using namespace platform;

namespace {

// 2014-05-13 16:53:20 UTC, a Wednesday; 2014-05-14 00:53:20 in Shanghai.
constexpr double kInstant = 1400000000.0;

class DateTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDeviceLocale("zh_CN");
        ASSERT_TRUE(setDeviceTimeZone("Asia/Shanghai"));
    }
    void TearDown() override {
        // The device locale and zone outlive the fixture, so the Shanghai settings must not stay
        // in force for whatever test runs next.
        setDeviceLocale("");
        setDeviceTimeZone("");
    }
    // Midnight of a Shanghai date.
    double shanghai(int y, int m, int d, int hh = 0, int mm = 0) {
        auto t = calendar.date({y, m, d, hh, mm, 0});
        EXPECT_TRUE(t);
        return t.value_or(0);
    }
    // Constructed before SetUp runs, so it has to take the device zone when it is used, not when
    // it is built.
    Calendar calendar;
};

TEST_F(DateTimeTest, FormatsTheAppsPatternsInTheDeviceZoneAndLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2014-05-14 00:53:20"},
        {"yyyy-MM-dd HH:mm", "2014-05-14 00:53"},
        {"yyyy/MM/dd HH:mm:ss", "2014/05/14 00:53:20"},
        {"yyyyMMdd", "20140514"},
        {"yyyy年MM月dd日", "2014年05月14日"},
        {"MM-dd HH:mm:ss", "05-14 00:53:20"},
        {"MM-dd", "05-14"},
        {"M", "5"},
        {"cccc", "星期三"},
        {"", ""},
    };
    DateFormatter formatter;
    for (const auto& [pattern, expected] : cases) {
        formatter.setPattern(pattern);
        EXPECT_EQ(formatter.format(kInstant), expected) << pattern;
    }
    EXPECT_EQ(formatDate(0, "yyyy-MM-dd HH:mm:ss"), "1970-01-01 08:00:00");
}

TEST_F(DateTimeTest, FormattersFollowDeviceChangesUnlessFixed) {
    DateFormatter follows("yyyy-MM-dd HH:mm cccc");
    DateFormatter fixed("yyyy-MM-dd HH:mm cccc");
    // A zone or locale set on the formatter itself wins over the device's, even after the device
    // settings change.
    ASSERT_TRUE(fixed.setTimeZone("Asia/Shanghai"));
    fixed.setLocale("zh_CN");
    EXPECT_EQ(follows.format(kInstant), "2014-05-14 00:53 星期三");

    setDeviceLocale("en_US");
    ASSERT_TRUE(setDeviceTimeZone("UTC"));
    EXPECT_EQ(follows.format(kInstant), "2014-05-13 16:53 Tuesday");
    EXPECT_EQ(fixed.format(kInstant), "2014-05-14 00:53 星期三");

    // A rejected zone name leaves the previous zone in force.
    EXPECT_FALSE(setDeviceTimeZone("Mars/Olympus_Mons"));
    EXPECT_EQ(deviceTimeZone(), "UTC");
}

TEST_F(DateTimeTest, ParsingIsStrictAndWhole) {
    EXPECT_EQ(parseDate("2014-05-14 00:53:20", "yyyy-MM-dd HH:mm:ss"), kInstant);
    EXPECT_EQ(parseDate("20140514", "yyyyMMdd"), shanghai(2014, 5, 14));
    EXPECT_EQ(parseDate("2014年05月14日", "yyyy年MM月dd日"), shanghai(2014, 5, 14));
    // Out-of-range fields are refused, not rolled over: 2014-02-30 does not become 2 March. Text
    // left over after the pattern, as in 2014-05-14x, fails too.
    for (const char* bad : {"2014-13-01", "2014-02-30", "2014-05-14x", "2014/05/14", "abc", ""}) {
        EXPECT_EQ(parseDate(bad, "yyyy-MM-dd"), std::nullopt) << bad;
    }
    EXPECT_EQ(parseDate("2014-05-14", ""), std::nullopt);
}

TEST_F(DateTimeTest, ComponentsInTheDeviceZone) {
    // The last field is the weekday counted from Sunday as 1: Wednesday is 4 here, and the same
    // instant in UTC below is a Tuesday, 3.
    EXPECT_EQ(calendar.components(kInstant), (DateComponents{2014, 5, 14, 0, 53, 20, 4}));
    EXPECT_EQ(calendar.components(0).hour, 8);
    EXPECT_EQ(calendar.date({2014, 5, 14, 0, 53, 20}), kInstant);
    EXPECT_EQ(calendar.date({2014, 2, 30}), std::nullopt);
    EXPECT_EQ(calendar.date({2014, 13, 1}), std::nullopt);

    Calendar utc;
    ASSERT_TRUE(utc.setTimeZone("UTC"));
    EXPECT_EQ(utc.components(kInstant), (DateComponents{2014, 5, 13, 16, 53, 20, 3}));
}

TEST_F(DateTimeTest, AddingMonthsClampsTheDayAndDaysCrossMonthAndYearEnds) {
    // There is no 31 February, so 31 January plus one month drops to the last day of the target
    // month: 28 in 2017, 29 in 2016. The time of day is kept, and December rolls into the next
    // year.
    struct Case {
        double from;
        long months;
        double expected;
    } monthCases[] = {
        {shanghai(2017, 1, 31), 1, shanghai(2017, 2, 28)},
        {shanghai(2016, 1, 31), 1, shanghai(2016, 2, 29)},
        {shanghai(2017, 3, 31), -1, shanghai(2017, 2, 28)},
        {shanghai(2017, 5, 31), -3, shanghai(2017, 2, 28)},
        {shanghai(2017, 12, 15, 9, 30), 1, shanghai(2018, 1, 15, 9, 30)},
    };
    for (const auto& c : monthCases) {
        EXPECT_EQ(calendar.addingMonths(c.from, c.months), c.expected)
            << formatDate(c.from, "yyyy-MM-dd");
    }
    EXPECT_EQ(calendar.addingDays(shanghai(2017, 12, 31, 23, 59), 1), shanghai(2018, 1, 1, 23, 59));
    EXPECT_EQ(calendar.addingDays(shanghai(2016, 3, 1), -1), shanghai(2016, 2, 29));
    EXPECT_EQ(calendar.startOfDay(kInstant), shanghai(2014, 5, 14));
}

TEST_F(DateTimeTest, AddingADayKeepsTheWallClockAcrossDaylightSaving) {
    Calendar newYork;
    ASSERT_TRUE(newYork.setTimeZone("America/New_York"));
    double before = *newYork.date({2024, 3, 9, 12, 0, 0});
    double after = newYork.addingDays(before, 1);
    // New York's clocks skip an hour early on 10 March 2024, so noon to noon is 23 hours. Adding a
    // flat 86400 seconds would land on 13:00.
    EXPECT_EQ(after - before, 23 * 3600.0);
    EXPECT_EQ(newYork.components(after).hour, 12);
}

TEST_F(DateTimeTest, DaysBetweenCountsWholeDaysTowardZero) {
    EXPECT_EQ(calendar.daysBetween(shanghai(2024, 5, 1), shanghai(2024, 5, 3)), 2);
    EXPECT_EQ(calendar.daysBetween(shanghai(2024, 5, 3), shanghai(2024, 5, 1)), -2);
    EXPECT_EQ(calendar.daysBetween(shanghai(2024, 5, 1), shanghai(2024, 5, 3, 12)), 2);
    // Two and a half days backwards gives -2; rounding down would give -3.
    EXPECT_EQ(calendar.daysBetween(shanghai(2024, 5, 3, 12), shanghai(2024, 5, 1)), -2);
    EXPECT_EQ(calendar.daysBetween(shanghai(2023, 12, 31), shanghai(2024, 12, 31)), 366);
    EXPECT_EQ(calendar.daysBetween(kInstant, kInstant + 3600), 0);
}

TEST(Calendar, DaysInMonthFollowsTheGregorianLeapRule) {
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is. Months outside 1
    // to 12 give 0.
    const int cases[][3] = {{2000, 2, 29},  {2016, 2, 29}, {1900, 2, 28},
                            {2017, 2, 28},  {2017, 1, 31}, {2017, 4, 30},
                            {2017, 12, 31}, {2017, 13, 0}, {2017, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Calendar::daysInMonth(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
    }
}

}  // namespace
