// The review status step cell: its height by screen class and checking type, and the texts
// a card change puts in.

#include <gtest/gtest.h>

#include "QVBindCards/View/QVBindCardStatusCell.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

// Checks the cell alone, without a page around it. The height comes from a static function that
// follows the process-wide screen class, so the class found when the fixture is built is kept and
// put back in TearDown, or later tests would measure with the last class tried here. The texts are
// compared with those of an untouched cell.
class QVBindCardStatusCellTest : public QVCoreTest {
  protected:
    void TearDown() override {
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass_);
        QVCoreTest::TearDown();
    }
    int sizeClass_ = platform::ui::Screen::mainScreen().sizeClass();
};

TEST_F(QVBindCardStatusCellTest, HeightFollowsScreenClassAndCheckingType) {
    struct Case {
        int sizeClass;
        double heights[3];  // checking types 0, 1, 2
    };
    // Only classes 1 and 2 depend on the checking type: class 1 gives 467, 505 and 515 for types
    // 0, 1 and 2, while class 4 gives 580 for all three.
    const Case cases[] = {
        {1, {467, 505, 515}}, {2, {467, 505, 515}}, {3, {525, 525, 525}},
        {4, {580, 580, 580}}, {5, {525, 525, 525}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        for (int type = 0; type < 3; ++type)
            EXPECT_DOUBLE_EQ(QVBindCardStatusCell::cellHeight(type), c.heights[type]) << type;
    }
}

TEST_F(QVBindCardStatusCellTest, ACardChangeSaysSoAndANewBindingKeepsItsTexts) {
    // This cell never gets a type, so its texts are the reference. Type 1 differs from type 0 just
    // in the bottom tip; type 2 also changes the title and shows the bottom title.
    auto fresh = platform::ui::View::make<QVBindCardStatusCell>(
        platform::ui::TableViewCellStyle::Default, QVBindCardStatusCell::kIdentifier);
    const std::string newBindingTitle = fresh->topTitleLabel->text();
    const std::string newBindingTip = fresh->bottomTipLabel->text();
    for (QVBindCardStatusCheckingType type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        auto cell = platform::ui::View::make<QVBindCardStatusCell>(
            platform::ui::TableViewCellStyle::Default, QVBindCardStatusCell::kIdentifier);
        cell->setBankCardCheckingType(type);
        EXPECT_EQ(cell->topTitleLabel->text(),
                  type == 2 ? QVBindCardStatusCell::kChangeSubmittedTitle : newBindingTitle);
        EXPECT_EQ(cell->bottomTitleLabel->isHidden(), type != 2);
        EXPECT_EQ(cell->bottomTipLabel->text(),
                  type == 0 ? newBindingTip : std::string(QVBindCardStatusCell::kChangeTip));
    }
}

}  // namespace
