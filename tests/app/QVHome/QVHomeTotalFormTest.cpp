// The home's totals keep one form: the server's plain "11000.00" drawn at once reads as the
// count-up to the next figure ends ("11,001.25元"), and the total earnings beside it alike.

#include <gtest/gtest.h>

#include <string>

#include "QVBaseUI/QVCategory/UILabel+QVAnimation.h"
#include "QVHome/View/QVHomeEarningsCell.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::ui::Screen;
using platform::ui::View;

// The cell is built as a member and its methods are called directly, so no home screen or server
// reply is needed to check how a total is written.
class QVHomeTotalFormTest : public QVCoreTest {
  protected:
    void TearDown() override {
        Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }
    std::shared_ptr<QVHomeEarningsCell> cell_ = View::make<QVHomeEarningsCell>();
};

TEST_F(QVHomeTotalFormTest, ATotalReadsAlikeDrawnAtOnceAndCountedUp) {
    cell_->setTotalAssets(std::string("11000.00"));
    EXPECT_EQ(cell_->totalAssetsLabel->text(), "11,000.00元");

    // A second figure over one already shown is counted up to, so a running timer must exist
    // before the loop advances.
    cell_->setTotalAssets(std::string("11001.25"));
    ASSERT_NE(UILabelQVAnimation::currentTimer(cell_->totalAssetsLabel), nullptr);
    // 70 ticks of 1/30 s come to about 2.33 s, enough for the count-up to finish and drop its
    // timer.
    for (int tick = 0; tick < 70; ++tick) platform::RunLoop::main().advance(1.0 / 30);
    EXPECT_EQ(UILabelQVAnimation::currentTimer(cell_->totalAssetsLabel), nullptr);
    EXPECT_EQ(cell_->totalAssetsLabel->text(), "11,001.25元");

    cell_->setTotalEarnings(std::string("1.25"));
    EXPECT_EQ(cell_->totalEarningsLabel->text(), "1.25元");
}

TEST_F(QVHomeTotalFormTest, TheShownForm) {
    // Plain numbers gain commas, two decimals and 元, as 1234567.8 does; text already ending in 元,
    // "--" and the empty text come back unchanged.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"11000.00", "11,000.00元"},
        {"0.00", "0.00元"},
        {"1234567.8", "1,234,567.80元"},
        {"8,600.00元", "8,600.00元"},
        {"-0.05", "-0.05元"},
        {"--", "--"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QVHomeEarningsCell::totalText(c.sent), c.shown) << c.sent;
}

}  // namespace
