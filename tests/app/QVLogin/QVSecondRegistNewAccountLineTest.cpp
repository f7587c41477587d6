// Login step two's new-account line sits centred under the code boxes on every phone width.

#include <gtest/gtest.h>

#include "QVLogin/View/QVSecondRegistCells.h"
#include "platform/ui/View.h"

namespace {

TEST(QVSecondRegistNewAccountLine, CentredOnEveryWidth) {
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        auto cell = platform::ui::View::make<QVSecondRegistNewAccountCell>(
            platform::ui::TableViewCellStyle::Default, "newAccount");
        cell->setFrame(platform::ui::Rect{0, 0, width, 31});
        cell->descriptionLabel->setText("该手机号尚未注册，验证后将为您自动注册");
        cell->layoutIfNeeded();
        const auto line =
            cell->descriptionLabel->convertRectToView(cell->descriptionLabel->bounds(), cell.get());
        EXPECT_NEAR(line.midX(), width / 2, 0.5);
        EXPECT_GE(line.minX(), 15);
    }
}

}  // namespace
