/*
 * Checks a two-line table cell as loaded through cellFromIdentifier(). The tests set a style,
 * texts or a tap block on the cell, run a layout where frames or widths matter, and read its
 * labels and constraints back. Label texts are set before layoutIfNeeded(), because the value
 * label's width is worked out from its text during layout.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVCommonUI/QVCommonCell/QVCommonTwoLinesCell.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

// Returns null if the loaded cell is of another class. The table lives only in this function
// unless the cell holds on to it, so callers can't count on it afterwards.
std::shared_ptr<QVCommonTwoLinesCell> dequeue() {
    auto table = View::make<TableView>();
    return std::dynamic_pointer_cast<QVCommonTwoLinesCell>(
        QVBaseUICommon::cellFromIdentifier(QVCommonTwoLinesCell::kReuseIdentifier, table));
}

TEST(QVCommonTwoLinesCellTest, LoadsFromItsInterfaceFile) {
    auto cell = dequeue();
    ASSERT_TRUE(cell);
    EXPECT_EQ(QVCommonTwoLinesCell::cellHeight(), 60);
    EXPECT_EQ(cell->reuseIdentifier(), "QVCommonTwoLinesCell");
}

TEST(QVCommonTwoLinesCellTest, StylesMoveTheRemarkAndShowTheArrow) {
    auto cell = dequeue();
    cell->setCommonTwoLineCellStyle(1);
    EXPECT_FALSE(cell->arrowImageView->isHidden());
    // The remark stands 10 further in than in style 0, 30 against 20, while the arrow is shown.
    EXPECT_EQ(cell->subDescriptionLabelRightConstraint->constant(), 30);
    cell->setCommonTwoLineCellStyle(0);
    EXPECT_TRUE(cell->arrowImageView->isHidden());
    EXPECT_EQ(cell->subDescriptionLabelRightConstraint->constant(), 20);
    cell->setCommonTwoLineCellStyle(7);  // other values change nothing
    EXPECT_TRUE(cell->arrowImageView->isHidden());
    EXPECT_EQ(cell->subDescriptionLabelRightConstraint->constant(), 20);

    cell->setCommonTwoLinesCellSelectedStyle(0);
    EXPECT_EQ(cell->backgroundButton->backgroundImageForState(ControlStateHighlighted), nullptr);
}

TEST(QVCommonTwoLinesCellTest, ValueLabelIsAsWideAsItsText) {
    auto cell = dequeue();
    // Read before any layout, so it is the width the cell was loaded with.
    double fileWidth = cell->descriptionLabelWidthConstraint->constant();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->descriptionLabelWidthConstraint->constant(), fileWidth);  // no text
    cell->descriptionLabel->setText("+1,234.50");
    // A layout has already run, so the cell is marked again to have the new text measured.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    // The label gets 5 points more than the text measures at 15 points: a text 70 wide would give
    // 75.
    EXPECT_DOUBLE_EQ(cell->descriptionLabelWidthConstraint->constant(),
                     QVBaseUICommon::sizeString("+1,234.50", Font::systemFont(15)).width + 5);
}

TEST(QVCommonTwoLinesCellTest, TheTwoLinesDoNotRunIntoEachOther) {
    for (double width : {320.0, 375.0}) {
        auto cell = dequeue();
        cell->setFrame(Rect{0, 0, width, QVCommonTwoLinesCell::cellHeight()});
        // The style with the arrow has the larger right inset, so it leaves the texts less width
        // than style 0.
        cell->setCommonTwoLineCellStyle(1);
        cell->titleLabel->setText("房租计划扣款");
        cell->descriptionLabel->setText("3,000.00元");
        cell->dateLabel->setText("2026-02-05 00:00");
        cell->subDescriptionLabel->setText("扣款失败");
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        // Touching edges are allowed; overlap is not. The checks further down keep both lines
        // inside the 60 point row.
        EXPECT_LE(cell->titleLabel->frame().maxY(), cell->dateLabel->frame().minY()) << width;
        EXPECT_LE(cell->descriptionLabel->frame().maxY(), cell->subDescriptionLabel->frame().minY())
            << width;
        EXPECT_GE(cell->titleLabel->frame().minY(), 0) << width;
        EXPECT_LE(cell->dateLabel->frame().maxY(), QVCommonTwoLinesCell::cellHeight()) << width;
    }
}

TEST(QVCommonTwoLinesCellTest, TapRunsTheBlockWhenSet) {
    auto cell = dequeue();
    cell->backgroundButton->sendActionsForControlEvents(ControlEventTouchUpInside);  // no block
    int taps = 0;
    // The block holds taps by reference, so it may run only while this test's variable exists.
    cell->setCommonTwoLineCellSelectedBlock([&] { ++taps; });
    cell->backgroundButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

}  // namespace
