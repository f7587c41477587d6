// The rent set-up's first date follows the server's clock while the page stays open: past
// China's midnight the chosen first date is today, and the page offers the new first date
// (a change keeps the plan's own date).

#include <gtest/gtest.h>

#include <cstdint>

#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanDateSettingViewController.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::ui::ViewController;

class QVRentFirstDateAfterMidnightTest : public QVCoreTest {
  protected:
    // 2026-01-01 23:50 China time, read from the server now.
    static constexpr std::int64_t kLateMs = 1767282600000;
    std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController> openDatePage() {
        auto page = ViewController::make<QVRentOrMortgagePlanDateSettingViewController>();
        page->setPlanType(1);
        page->setServerTime(static_cast<double>(kLateMs));
        page->setPickerViewType(2);
        return page;
    }
};

TEST_F(QVRentFirstDateAfterMidnightTest, ThePageOffersTheNewFirstDateOnceTodayChanged) {
    auto page = openDatePage();
    EXPECT_EQ(page->dateString(), "2026-01-02");
    EXPECT_FALSE(page->refreshFirstDate()) << "still 01-01 on the server";
    EXPECT_EQ(page->dateString(), "2026-01-02");

    platform::RunLoop::main().advance(20 * 60);  // 00:10 on 01-02
    EXPECT_TRUE(page->refreshFirstDate());
    EXPECT_EQ(page->dateString(), "2026-01-03");
    EXPECT_FALSE(page->refreshFirstDate()) << "offered once";
}

TEST_F(QVRentFirstDateAfterMidnightTest, ALaterDateOrAChangesOwnDateStays) {
    auto later = openDatePage();
    later->setInputCurrentDay(20);
    auto changing = openDatePage();
    changing->setInputCurrentYear(2026);
    changing->setInputCurrentMonth(1);
    changing->setInputCurrentDay(2);
    platform::RunLoop::main().advance(20 * 60);
    EXPECT_FALSE(later->refreshFirstDate());
    EXPECT_EQ(later->dateString(), "2026-01-20");
    EXPECT_FALSE(changing->refreshFirstDate());
    EXPECT_EQ(changing->dateString(), "2026-01-02");
}

}  // namespace
