// The footer's button through the sale's states on the manual clock: start time, reserved,
// countdown, buy; the server clock's lead; a cached record; and what a tap reports.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVCurrentBaby/View/QVCurrentBabyFootorView.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/QVCurrentBaby/QVCurrentBabyTestFixture.h"

namespace {

using platform::ui::ControlStateNormal;

enum class Shown { Initial, StartTime, Reserved, Countdown, Buy };

struct Step {
    double advance;  // seconds on the manual clock before looking
    Shown shown;
    const char* countdown;  // the countdown's text when shown
};

class QVCurrentBabyFootorViewTest : public QVCurrentBabyTest {
  protected:
    double now() const { return platform::RunLoop::main().now(); }
    // A record whose sale starts `startIn` seconds after the device's now, from a server
    // whose clock leads the device's by `lead` seconds.
    std::shared_ptr<QVCurrentBabyInfoItem> record(std::uint64_t status, double startIn,
                                                  double lead = 0, bool cached = false) {
        auto item = std::make_shared<QVCurrentBabyInfoItem>();
        item->demandStatus = status;
        item->startTime = std::floor(now()) + startIn;
        item->serverTime = static_cast<std::int64_t>((std::floor(now()) + lead) * 1000);
        item->isLoadByCache = cached;
        return item;
    }
    void expectShown(const QVCurrentBabyFootorView& footer, const Step& step) {
        const auto& button = *footer.immediateSubmitButton();
        const auto title = button.titleForState(ControlStateNormal).value_or("");
        const bool image = button.imageForState(ControlStateNormal) != nullptr;
        const double start =
            footer.currentBabyInfoItem() ? footer.currentBabyInfoItem()->startTime : 0;
        switch (step.shown) {
            case Shown::Initial:
                EXPECT_FALSE(button.isEnabled());
                EXPECT_TRUE(title.empty());
                break;
            case Shown::StartTime:
                EXPECT_TRUE(button.isEnabled());
                EXPECT_EQ(title, QVDate::dateWithTime(start, "M月d日HH:mm 开始买入"));
                EXPECT_FALSE(image);
                EXPECT_FALSE(footer.isTimerEnded()) << "a tap reserves";
                break;
            case Shown::Reserved:
                EXPECT_FALSE(button.isEnabled());
                EXPECT_EQ(title, QVDate::dateWithTime(start, "M月d日 HH:mm 开始，已预约"));
                break;
            case Shown::Countdown:
                EXPECT_FALSE(button.isEnabled());
                EXPECT_EQ(title, step.countdown);
                break;
            case Shown::Buy:
                EXPECT_TRUE(button.isEnabled());
                EXPECT_TRUE(title.empty());
                EXPECT_TRUE(image);
                EXPECT_TRUE(footer.isTimerEnded()) << "a tap buys";
                break;
        }
    }
};

TEST_F(QVCurrentBabyFootorViewTest, SaleStatesFollowTheServerClock) {
    struct Case {
        const char* name;
        std::uint64_t status;
        double startIn;
        double lead;
        bool cached;
        std::vector<Step> steps;
    } cases[] = {
        {"not started, ten minutes",
         2,
         600,
         0,
         false,
         {{0, Shown::StartTime, ""},
          {300, Shown::StartTime, ""},
          {1, Shown::Countdown, "倒计时 00:04:59"},
          {1, Shown::Countdown, "倒计时 00:04:58"},
          {297, Shown::Countdown, "倒计时 00:00:01"},
          {1, Shown::Buy, ""}}},
        {"exactly five minutes", 2, 300, 0, false, {{0, Shown::StartTime, ""}}},
        {"reserved, an hour",
         3,
         3600,
         0,
         false,
         {{0, Shown::Reserved, ""},
          {3299, Shown::Reserved, ""},
          {2, Shown::Countdown, "倒计时 00:04:59"},
          {299, Shown::Buy, ""}}},
        {"server two minutes ahead",
         2,
         600,
         120,
         false,
         {{0, Shown::StartTime, ""},
          {180, Shown::StartTime, ""},
          {1, Shown::Countdown, "倒计时 00:04:59"},
          {299, Shown::Buy, ""}}},
        {"cached record uses the device clock",
         2,
         600,
         -86400,
         true,
         {{0, Shown::StartTime, ""}, {301, Shown::Countdown, "倒计时 00:04:59"}}},
        {"on sale", 1, 600, 0, false, {{0, Shown::Buy, ""}}},
        {"missing start time", 2, -1767225600, 0, false, {{0, Shown::Buy, ""}}},
        {"unknown status", 7, 600, 0, false, {{0, Shown::Initial, ""}, {900, Shown::Initial, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto footer = platform::ui::View::make<QVCurrentBabyFootorView>();
        footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(
            record(c.status, c.startIn, c.lead, c.cached));
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.advance);
            if (step.advance > 0) settle(step.advance);
            expectShown(*footer, step);
            // A tick that finds the sale open stops the timer.
            if (step.shown == Shown::Buy && step.advance > 0) {
                EXPECT_FALSE(footer->countTimeTimer());
            }
        }
    }
}

TEST_F(QVCurrentBabyFootorViewTest, AConfirmedReservationStaysThroughTicksAndSetUps) {
    auto footer = platform::ui::View::make<QVCurrentBabyFootorView>();
    std::vector<bool> taps;
    footer->setSubmitBuyButtonClickBlock([&](bool started) { taps.push_back(started); });
    auto item = record(2, 900);
    footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
    footer->handleSubmiyBuyButtonClickEvent();
    footer->handleReserveInvestmentSuccess();
    expectShown(*footer, {0, Shown::Reserved, ""});
    settle(10);
    expectShown(*footer, {0, Shown::Reserved, ""});
    // A table reload sets the footer up again with the same record (status 2), whose server
    // time is ten seconds old now: the clock keeps the lead it took, the start stays 890 s off.
    footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
    expectShown(*footer, {0, Shown::Reserved, ""});
    settle(590);
    expectShown(*footer, {0, Shown::Reserved, ""});
    settle(1);
    expectShown(*footer, {0, Shown::Countdown, "倒计时 00:04:59"});
    settle(299);
    expectShown(*footer, {0, Shown::Buy, ""});
    footer->handleSubmiyBuyButtonClickEvent();
    EXPECT_EQ(taps, (std::vector<bool>{false, true}));
}

// The page sets its footer up again with the record it loaded long ago (a reservation, a
// reload of the table): the sale still opens on the server's clock, not minutes later.
TEST_F(QVCurrentBabyFootorViewTest, ASetUpAgainWithAnOldRecordKeepsTheServersClock) {
    for (const double lead : {0.0, 120.0, -45.0}) {
        SCOPED_TRACE(lead);
        auto footer = platform::ui::View::make<QVCurrentBabyFootorView>();
        auto item = record(2, 900, lead);
        footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
        settle(850 - lead);
        footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
        expectShown(*footer, {0, Shown::Countdown, "倒计时 00:00:50"});
        settle(50);
        expectShown(*footer, {0, Shown::Buy, ""});
        // A record loaded anew takes the lead of its own server time.
        auto fresh = record(2, 600, 0);
        footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(fresh);
        expectShown(*footer, {0, Shown::StartTime, ""});
    }
}

TEST_F(QVCurrentBabyFootorViewTest, AFooterThatGoesStopsItsTimer) {
    auto footer = platform::ui::View::make<QVCurrentBabyFootorView>();
    footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(record(2, 600));
    std::weak_ptr<QVCountTimeTimer> timer = footer->countTimeTimer();
    ASSERT_TRUE(timer.lock());
    footer.reset();
    EXPECT_FALSE(timer.lock());
    settle(700);  // no tick reaches a footer that is gone
}

TEST_F(QVCurrentBabyFootorViewTest, HeightAndBackgroundFollowTheScreenAndTheLayout) {
    struct Case {
        int sizeClass;
        double height;
    } cases[] = {{1, 80}, {2, 80}, {3, 80}, {4, 99.36}, {5, 80}};
    for (const auto& c : cases) {
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        EXPECT_NEAR(QVCurrentBabyFootorView::heightForCurrentBabyFootorView(), c.height, 1e-9)
            << c.sizeClass;
    }
    platform::ui::Screen::mainScreen().setSizeClass(3);

    auto footer = platform::ui::View::make<QVCurrentBabyFootorView>();
    auto item = record(1, 0);
    item->userType = 2;
    footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
    EXPECT_NE(footer->backgroundColor(), platform::ui::Color::white()) << "a visitor";
    logIn();
    footer->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(item);
    EXPECT_EQ(footer->backgroundColor(), platform::ui::Color::white());
}

}  // namespace
