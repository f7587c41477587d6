// The turn-in form's way box and card warning on the narrowest phones: the way's picture
// slot is never empty, the warning shows whole.

#include <gtest/gtest.h>

#include <memory>

#include "QVDreamPlan/View/QVAutoTurnInCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using namespace platform::ui;

// Builds a turn-in cell by itself, with no controller or server, and checks what it shows. One
// test sends the way's icon address empty, with the card flag off and on, and looks for a picture.
// The other sets the screen's size class first, gives the cell that screen's width, and compares
// the laid-out warning with the height its text needs. The size class lives in the main screen,
// which outlasts a test, so TearDown sets it back to 3.
class QVAutoTurnInFormFitTest : public ::testing::Test {
  protected:
    void TearDown() override { Screen::mainScreen().setSizeClass(3); }
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVAutoTurnInFormFitTest, AWaySentWithoutAPictureShowsTheAppsOwn) {
    auto cell = View::make<QVAutoTurnInCell>();
    for (bool card : {false, true}) {
        SCOPED_TRACE(card);
        cell->setWayIcon("", card);
        platform::RunLoop::main().advance(0.1);
        EXPECT_NE(cell->bankCardImageView()->image(), nullptr);
    }
}

TEST_F(QVAutoTurnInFormFitTest, TheCardWarningShowsWholeOnEveryPhone) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto cell = View::make<QVAutoTurnInCell>();
        const double width = Screen::mainScreen().bounds().size.width;
        cell->setFrame(Rect{0, 0, width, QVAutoTurnInCell::cellHeight()});
        cell->setWarningVisible(true);
        cell->layoutIfNeeded();
        const auto label = cell->tipsWarningLabel();
        // Measured at the width the layout gave the label, with 1000 as a height it won't reach,
        // so the result is the full wrapped height.
        const double needed = label->sizeThatFits(Size{label->bounds().size.width, 1000}).height;
        EXPECT_GE(label->bounds().size.height, needed) << "the warning is cut";
    }
}

}  // namespace
