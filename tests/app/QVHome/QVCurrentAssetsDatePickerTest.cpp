// The day picker of the current-assets filter: the wheels offered between two limits, month
// lengths, what a turned wheel lands on (the chosen month kept when the year turns, the day
// clamped to the month and the limits) and what is reported; and the filter's date rules
// (the earliest start and the default start for a given today).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "QVHome/View/QVCurrentAssetsDatePickerView.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

QVDateValue pickerDay(const std::string& text) {
    auto date = QVDate::dateWithString(text, QVDateFormatterTypeSlashDate);
    EXPECT_TRUE(date) << text;
    return date.value_or(0);
}

std::string pickerText(QVDateValue date) {
    return QVDate::dateWithDate(date, QVDateFormatterTypeSlashDateMinute).value_or("");
}

std::vector<std::string> pickerRange(long first, long last) {
    std::vector<std::string> out;
    for (long i = first; i <= last; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%02ld", i);
        out.push_back(text);
    }
    return out;
}

class QVCurrentAssetsDatePickerTest : public QVHomeAssetsTest {
  protected:
    std::shared_ptr<QVCurrentAssetsDatePickerView> picker(const std::string& min,
                                                          const std::string& max,
                                                          const std::string& shown) {
        auto view = View::make<QVCurrentAssetsDatePickerView>(Rect{0, 0, 375, 153});
        view->setPickerViewFrame(Rect{0, 20, 375, 113});
        view->setMinDate(pickerDay(min));
        view->setMaxDate(pickerDay(max));
        view->setSelectedBlock([this](const std::string& date) { picked_.push_back(date); });
        view->setSelectedDate(pickerDay(shown));
        return view;
    }
    // Turns a wheel to the row holding the text, as the user would.
    static void turn(QVCurrentAssetsDatePickerView& view, long component, const std::string& to) {
        const auto& list = component == 0   ? view.yearArray()
                           : component == 1 ? view.monthArray()
                                            : view.dayArray();
        auto it = std::find(list.begin(), list.end(), to);
        ASSERT_NE(it, list.end()) << to;
        ASSERT_TRUE(view.datePicker()->selectRowByUser(it - list.begin(), component));
    }
    static std::string shown(QVCurrentAssetsDatePickerView& view) {
        auto at = [](const std::vector<std::string>& list, long i) {
            return i >= 0 && i < static_cast<long>(list.size()) ? list[std::size_t(i)] : "?";
        };
        return at(view.yearArray(), view.yearIndex()) + "/" +
               at(view.monthArray(), view.monthIndex()) + "/" +
               at(view.dayArray(), view.dayIndex());
    }

    std::vector<std::string> picked_;
};

// Only the days between the limits are offered, year by year and month by month.
TEST_F(QVCurrentAssetsDatePickerTest, WheelsOfferOnlyTheDaysBetweenTheLimits) {
    auto view = picker("2017/11/20", "2018/02/20", "2017/11/25");
    EXPECT_EQ(view->yearArray(), (std::vector<std::string>{"2017", "2018"}));
    EXPECT_EQ(view->monthArray(), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(view->dayArray(), pickerRange(20, 30));
    view->getNowDate(pickerDay("2018/02/01"), false);
    EXPECT_EQ(view->monthArray(), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(view->dayArray(), pickerRange(1, 20));
    view->getNowDate(pickerDay("2017/12/31"), false);
    EXPECT_EQ(view->dayArray(), pickerRange(1, 31));
    EXPECT_EQ(view->datePicker()->numberOfRowsInComponent(2), 31);
    EXPECT_EQ(shown(*view), "2017/12/31");
    EXPECT_TRUE(picked_.empty()) << "showing a date reports nothing";
}

TEST_F(QVCurrentAssetsDatePickerTest, MonthLengths) {
    auto view = picker("1999/01/01", "2101/12/31", "2000/01/01");
    struct Case {
        long year, month;
        std::size_t days;
    } cases[] = {{2020, 2, 29}, {2100, 2, 28},  {2000, 2, 29}, {2019, 2, 28},
                 {2019, 4, 30}, {2019, 12, 31}, {2019, 7, 31}};
    for (const auto& c : cases) {
        view->setDayArrayWithYear(c.year, c.month);
        EXPECT_EQ(view->dayArray().size(), c.days) << c.year << "/" << c.month;
    }
    view->setDayArrayWithYear(2019, 13);
    EXPECT_EQ(view->dayArray().size(), 31u) << "a month outside 1-12 leaves the list";
}

// What the user lands on after turning one wheel, and what is reported.
TEST_F(QVCurrentAssetsDatePickerTest, TurningAWheel) {
    struct Case {
        const char* name;
        const char* min;
        const char* max;
        const char* shown;
        long component;
        const char* to;
        const char* expected;
    } cases[] = {
        {"31 March to April lands on the 30th", "2018/01/01", "2018/12/31", "2018/03/31", 1, "04",
         "2018/04/30"},
        {"into the lower limit's month: its first day", "2018/03/20", "2018/06/30", "2018/05/05", 1,
         "03", "2018/03/20"},
        {"into the upper limit's month: its last day", "2018/03/20", "2018/06/15", "2018/05/28", 1,
         "06", "2018/06/15"},
        {"a new year keeps the month, not its place", "2017/06/01", "2018/12/31", "2018/09/15", 0,
         "2017", "2017/09/15"},
        {"a new year keeps the month in the first year too", "2017/06/01", "2018/12/31",
         "2017/07/15", 0, "2018", "2018/07/15"},
        {"a month the new year lacks: the nearest it offers", "2017/06/01", "2018/04/30",
         "2017/11/15", 0, "2018", "2018/04/15"},
        {"... and the earliest when every month is later", "2017/06/01", "2018/12/31", "2018/03/15",
         0, "2017", "2017/06/15"},
        {"29 February into a common year: the 28th", "2015/01/01", "2017/12/31", "2016/02/29", 0,
         "2017", "2017/02/28"},
        {"the day follows the limits on a year turn", "2017/11/20", "2018/12/31", "2018/11/05", 0,
         "2017", "2017/11/20"},
        {"a day wheel", "2018/01/01", "2018/12/31", "2018/03/31", 2, "07", "2018/03/07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picked_.clear();
        auto view = picker(c.min, c.max, c.shown);
        turn(*view, c.component, c.to);
        EXPECT_EQ(shown(*view), c.expected);
        ASSERT_EQ(picked_.size(), 1u);
        EXPECT_EQ(picked_.back(), c.expected);
    }
}

// Turning the year there and back keeps the chosen month and day.
TEST_F(QVCurrentAssetsDatePickerTest, YearThereAndBackKeepsTheDate) {
    auto view = picker("2016/01/01", "2018/12/31", "2017/10/31");
    turn(*view, 0, "2016");
    EXPECT_EQ(shown(*view), "2016/10/31");
    turn(*view, 0, "2018");
    EXPECT_EQ(shown(*view), "2018/10/31");
    turn(*view, 1, "02");
    EXPECT_EQ(shown(*view), "2018/02/28");
    turn(*view, 0, "2016");
    EXPECT_EQ(shown(*view), "2016/02/28") << "the day picked last, not the one before it";
}

// A date outside the limits is shown at the nearer limit; none means today.
TEST_F(QVCurrentAssetsDatePickerTest, SettingADateBringsItIntoTheLimits) {
    auto view = picker("2018/03/20", "2018/06/15", "2018/01/01");
    EXPECT_EQ(shown(*view), "2018/03/20");
    EXPECT_EQ(view->selectedDate(), pickerDay("2018/01/01")) << "kept as given";
    view->setSelectedDate(pickerDay("2019/01/01"));
    EXPECT_EQ(shown(*view), "2018/06/15");
    view->setSelectedDate(std::nullopt);  // today, later than the upper limit
    EXPECT_EQ(shown(*view), "2018/06/15");
    EXPECT_TRUE(picked_.empty());

    auto reversed = picker("2018/06/15", "2018/03/20", "2018/04/01");
    EXPECT_EQ(shown(*reversed), "2018/04/01") << "limits given the wrong way round";
}

// The range a filter may cover: from three calendar months before today (midnight), with
// the start one month back by default; months are cut back to their last day.
TEST_F(QVCurrentAssetsDatePickerTest, FilterDateRules) {
    struct Case {
        const char* today;
        const char* earliest;
        const char* defaultStart;
    } cases[] = {
        {"2018/05/31 14:30", "2018/02/28 00:00", "2018/04/30 00:00"},
        {"2019/01/15 09:00", "2018/10/15 00:00", "2018/12/15 00:00"},  // across a year end
        {"2020/03/31 23:59", "2019/12/31 00:00", "2020/02/29 00:00"},
        {"2018/03/01 00:00", "2017/12/01 00:00", "2018/02/01 00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        auto today = QVDate::dateWithString(c.today, QVDateFormatterTypeSlashDateMinute);
        ASSERT_TRUE(today);
        EXPECT_EQ(pickerText(QVCurrentDayAssetsChooseModel::minimumDateForToday(*today)),
                  c.earliest);
        EXPECT_EQ(pickerText(QVCurrentDayAssetsChooseModel::defaultStartDateForToday(*today)),
                  c.defaultStart);
    }
}

}  // namespace
