// The date picker: the 60-day window after the server's day (across month and year ends and
// leap Februaries), the restricted days that block the confirmation, the texts it hands back
// ("03-05" and "3月5日"), restoring an earlier choice, cancelling, and the panel's 0.3 s
// slides on the manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "QVBaseUI/QVDatePickerViewController.h"
#include "platform/foundation/DateTime.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

namespace {

using platform::ui::ViewController;

// A UTC time of a day, in milliseconds.
double datePickerUtc(int y, unsigned m, unsigned d, int hour, int minute = 0) {
    using namespace std::chrono;
    const sys_days day = year{y} / month{m} / d;
    return static_cast<double>(
        duration_cast<milliseconds>((day + hours{hour} + minutes{minute}).time_since_epoch())
            .count());
}

// Noon UTC of a day, in milliseconds (the evening of the same day in UTC+8).
double datePickerNoon(int y, unsigned m, unsigned d) { return datePickerUtc(y, m, d, 12); }

class QVDatePickerTest : public QVBaseScreenTest {
  protected:
    void SetUp() override {
        QVBaseScreenTest::SetUp();
        zone_ = platform::deviceTimeZone();
        platform::setDeviceTimeZone("Asia/Shanghai");
        host_ = ViewController::make<QVBaseViewController>();
        showStack(host_);
        picker_ = ViewController::make<QVDatePickerViewController>();
        picker_->setTitleString("还款日期");
        picker_->setViewType(1);
        picker_->setCompletionBlock([this](const std::string& date, const std::string& display) {
            handed_.push_back(date + " " + display);
        });
    }
    void TearDown() override {
        picker_.reset();
        platform::setDeviceTimeZone(zone_);
        QVBaseScreenTest::TearDown();
    }
    void show(double serverTime, const std::string& old = {},
              std::shared_ptr<QVDatePickerRestrictInfo> restrict = nullptr) {
        picker_->setRestrictInfoItem(std::move(restrict));
        picker_->setOldSelectedString(old);
        picker_->setServerTime(serverTime);
        picker_->showInViewController(host_);
        platform::RunLoop::main().advance(0.4);
    }
    // Turns a wheel as the user does.
    void turn(long row, long component) { picker_->pickerView()->selectRowByUser(row, component); }

    std::string zone_;
    std::shared_ptr<QVBaseViewController> host_;
    std::shared_ptr<QVDatePickerViewController> picker_;
    std::vector<std::string> handed_;
};

std::vector<long> datePickerRange(long from, long to) {
    std::vector<long> out;
    for (long d = from; d <= to; ++d) out.push_back(d);
    return out;
}

TEST_F(QVDatePickerTest, TheWindowIsTheSixtyDaysAfterTheServersDay) {
    struct Case {
        int y;
        unsigned m, d;
        std::vector<long> months;
        std::vector<long> firstDays, lastDays;
    };
    const Case cases[] = {
        {2024, 2, 27, {2, 3, 4}, datePickerRange(28, 29), datePickerRange(1, 27)},
        {2023, 12, 15, {12, 1, 2}, datePickerRange(16, 31), datePickerRange(1, 13)},
        {2023, 11, 5, {11, 12, 1}, datePickerRange(6, 30), datePickerRange(1, 4)},
        {2023, 1, 31, {2, 3, 4}, datePickerRange(1, 28), datePickerRange(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        picker_->setServerTime(datePickerNoon(c.y, c.m, c.d));
        EXPECT_EQ(picker_->monthsArray(), c.months);
        ASSERT_EQ(picker_->daysArray().size(), c.months.size());
        EXPECT_EQ(picker_->daysArray().front(), c.firstDays);
        EXPECT_EQ(picker_->daysArray().back(), c.lastDays);
    }
    // December of a window across the year's end is whole after the first day.
    picker_->setServerTime(datePickerNoon(2023, 12, 15));
    EXPECT_EQ(picker_->daysArray()[1], datePickerRange(1, 31));
    // Seconds count as well as milliseconds.
    picker_->setServerTime(datePickerNoon(2024, 2, 27) / 1000);
    EXPECT_EQ(picker_->monthsArray(), (std::vector<long>{2, 3, 4}));
}

// The server books on China's days: whatever the phone's zone, the window is the 60 days
// after China's today, and the day shown first is China's tomorrow.
TEST_F(QVDatePickerTest, TheWindowFollowsChinasDayInEveryPhoneZone) {
    struct Case {
        const char* zone;
        double serverTime;
        const char* first;  // the day shown first, "MM-dd"
        const char* last;   // the window's last day
    };
    const Case cases[] = {
        // China 08:00 on 01-01, the phone still on 12-31.
        {"Pacific/Pago_Pago", datePickerUtc(2026, 1, 1, 0), "01-02", "03-02"},
        // China 18:30 on 01-01, the phone already on 01-02.
        {"Pacific/Kiritimati", datePickerUtc(2026, 1, 1, 10, 30), "01-02", "03-02"},
        // London 23:59 on 01-31, China 07:59 on 02-01.
        {"Europe/London", datePickerUtc(2026, 1, 31, 23, 59), "02-02", "04-02"},
        // Either side of China's midnight at a month's end.
        {"America/New_York", datePickerUtc(2026, 1, 31, 15, 59), "02-01", "04-01"},
        {"America/New_York", datePickerUtc(2026, 1, 31, 16, 0), "02-02", "04-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.first);
        ASSERT_TRUE(platform::setDeviceTimeZone(c.zone));
        show(c.serverTime);
        EXPECT_EQ(picker_->dateString(), c.first);
        ASSERT_FALSE(picker_->monthsArray().empty());
        const long lastMonth = picker_->monthsArray().back();
        const long lastDay = picker_->daysArray().back().back();
        char last[8];
        std::snprintf(last, sizeof last, "%02ld-%02ld", lastMonth, lastDay);
        EXPECT_EQ(std::string(last), c.last);
        picker_->cancelAction(nullptr);
        platform::RunLoop::main().advance(0.4);
    }
}

TEST_F(QVDatePickerTest, RestrictedDaysBlockTheConfirmationAndFreeDaysRestoreIt) {
    auto restrict = std::make_shared<QVDatePickerRestrictInfo>(
        QVDatePickerRestrictInfo{"该日期暂不支持预约", "12-25", "01-05"});
    show(datePickerNoon(2023, 12, 15), "", restrict);
    EXPECT_EQ(picker_->restrictMonthArray(), (std::vector<long>{12, 1}));
    EXPECT_EQ(picker_->restrictDayArray()[0], datePickerRange(25, 31));
    EXPECT_EQ(picker_->restrictDayArray()[1], datePickerRange(1, 5));
    EXPECT_EQ(picker_->dateString(), "12-16") << "the first day is evaluated on showing";
    EXPECT_TRUE(picker_->completeButton()->isEnabled());
    EXPECT_EQ(picker_->warningLabel()->text(), KQVDatePickerDefaultWarning);

    turn(9, 1);  // December 25
    EXPECT_EQ(picker_->dateString(), "12-25");
    EXPECT_FALSE(picker_->completeButton()->isEnabled());
    EXPECT_EQ(picker_->warningLabel()->text(), "该日期暂不支持预约");
    turn(1, 0);  // January: its first day is selected and evaluated
    EXPECT_EQ(picker_->dateString(), "01-01");
    EXPECT_FALSE(picker_->completeButton()->isEnabled());
    turn(5, 1);  // January 6
    EXPECT_EQ(picker_->dateString(), "01-06");
    EXPECT_EQ(picker_->dateFormatString(), "1月6日");
    EXPECT_TRUE(picker_->completeButton()->isEnabled());
    EXPECT_EQ(picker_->warningLabel()->text(), KQVDatePickerDefaultWarning);

    // A period inside one month restricts only its days; no "-" restricts nothing.
    picker_->setRestrictInfoItem(
        std::make_shared<QVDatePickerRestrictInfo>(QVDatePickerRestrictInfo{"", "06-10", "06-12"}));
    picker_->setServerTime(datePickerNoon(2024, 5, 20));
    EXPECT_EQ(picker_->restrictMonthArray(), (std::vector<long>{6}));
    EXPECT_EQ(picker_->restrictDayArray()[0], datePickerRange(10, 12));
    picker_->setRestrictInfoItem(
        std::make_shared<QVDatePickerRestrictInfo>(QVDatePickerRestrictInfo{"", "0610", "06-12"}));
    picker_->setServerTime(datePickerNoon(2024, 5, 20));
    EXPECT_TRUE(picker_->restrictMonthArray().empty());
}

TEST_F(QVDatePickerTest, ConfirmingHandsBackBothTextsAndAnEarlierChoiceIsRestored) {
    show(datePickerNoon(2024, 2, 27));
    turn(1, 0);  // March
    turn(2, 1);  // March 3
    picker_->completionAction(nullptr);
    EXPECT_EQ(handed_, std::vector<std::string>{"03-03 3月3日"});
    platform::RunLoop::main().advance(0.2);
    EXPECT_TRUE(picker_->parentViewController()) << "the panel slides out in 0.3 s";
    platform::RunLoop::main().advance(0.2);
    EXPECT_FALSE(picker_->parentViewController());
    EXPECT_FALSE(picker_->view()->superview());

    // The same picker again, restoring 03-05; cancelling hands nothing back.
    show(datePickerNoon(2024, 2, 27), "03-05");
    EXPECT_EQ(picker_->selectedMonthIndex(), 1);
    EXPECT_EQ(picker_->pickerView()->selectedRowInComponent(1), 4);
    EXPECT_EQ(picker_->dateString(), "03-05");
    picker_->cancelAction(nullptr);
    platform::RunLoop::main().advance(0.4);
    EXPECT_EQ(handed_.size(), 1u);

    // A choice outside the window leaves the wheel on its first rows.
    show(datePickerNoon(2024, 9, 20), "03-05");
    EXPECT_EQ(picker_->monthsArray(), (std::vector<long>{9, 10, 11}));
    picker_->completionAction(nullptr);
    ASSERT_EQ(handed_.size(), 2u);
    EXPECT_EQ(handed_[1], "09-21 9月21日");

    // October 12 is written with two digits each.
    show(datePickerNoon(2024, 9, 20));
    turn(1, 0);
    turn(11, 1);
    picker_->completionAction(nullptr);
    EXPECT_EQ(handed_.back(), "10-12 10月12日");
}

}  // namespace
