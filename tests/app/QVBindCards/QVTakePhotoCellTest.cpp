// The photo-review cell and footer: heights per screen class, the two looks, the name line,
// the coloured spans of the laid-out description, and the footer's submit block.

#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"
#include "QVBindCards/View/QVTakePhotoCell.h"
#include "platform/foundation/TextUtil.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;

namespace {

using QVTakePhotoCellTest = QVMyBankCardsTest;

// The heights come from static functions, so no cell or footer is built here. They depend on the
// size class of the shared main screen, which is why it is set before each group of calls.
TEST_F(QVTakePhotoCellTest, HeightsPerScreenClass) {
    struct Case {
        int sizeClass;
        double withUserInfo, without, footer;
    };
    // No single offset links the two cell heights: without the line the cell is 2 higher in
    // classes 1 and 2 (585 against 583), but 16 lower in 3 and 5 and 15 lower in 4.
    const Case cases[] = {{1, 583, 585, 70},
                          {2, 583, 585, 70},
                          {3, 616, 600, 80},
                          {4, 665, 650, 90},
                          {5, 616, 600, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        EXPECT_EQ(QVTakePhotoCell::cellHeight(std::string("line")), c.withUserInfo);
        EXPECT_EQ(QVTakePhotoCell::cellHeight(std::nullopt), c.without);
        EXPECT_EQ(QVTakePhotoFooterViewController::heightForFooterView(), c.footer);
    }
}

TEST_F(QVTakePhotoCellTest, NameLine) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt name, id;
        const char* line;
    };
    // The two-space gap belongs to the number, not to the name: a missing name still leaves the
    // gap in front, while a missing number leaves no trailing spaces.
    const Case cases[] = {{"张三", "1101**1234", "张三  1101**1234"},
                          {"张三", std::nullopt, "张三"},
                          {std::nullopt, "1101**1234", "  1101**1234"},
                          {std::nullopt, std::nullopt, ""}};
    for (const auto& c : cases) {
        auto cell = View::make<QVTakePhotoCell>();
        cell->setupTakePhotoCellEvent(std::nullopt, c.name, c.id);
        EXPECT_EQ(cell->nameIDLabel->text(), c.line);
    }
}

// Whether the first argument holds a value picks the look; the null name and number play no part
// in it.
TEST_F(QVTakePhotoCellTest, TwoLooks) {
    auto change = View::make<QVTakePhotoCell>();
    change->setupTakePhotoCellEvent(std::string("encrypted line"), std::nullopt, std::nullopt);
    EXPECT_FALSE(change->stepFourLabel->isHidden());
    EXPECT_EQ(change->topConstraint->constant(), 50);
    EXPECT_EQ(change->headDescriptionLabel->text(), QVTakePhotoCell::kChangeCardDescription);
    EXPECT_EQ(change->bottomTipLabel->text(), QVTakePhotoCell::kChangeCardBottomTip);

    auto plain = View::make<QVTakePhotoCell>();
    // Read before the setup call, since the plain look must leave the tip as the layout made it.
    const std::string laidOutTip = plain->bottomTipLabel->text();
    plain->setupTakePhotoCellEvent(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(plain->stepFourLabel->isHidden());
    EXPECT_EQ(plain->topConstraint->constant(), 15);
    EXPECT_EQ(plain->bottomTipLabel->text(), laidOutTip);
    const auto& text = plain->headDescriptionLabel->attributedText();
    EXPECT_EQ(text.string(), QVTakePhotoCell::kLaidOutDescription);
    // Offsets count UTF-16 units, not the bytes of the std::string. The second span ends at 44 +
    // 13 = 57, so a shorter text could not hold it.
    ASSERT_GE(platform::utf16Length(QVTakePhotoCell::kLaidOutDescription), 57u);
    const auto gold = QVColor::colorWithValue(0xFF976A01);
    // The 9 characters from 31 and the 13 from 44 are coloured, their neighbours not.
    for (std::size_t i : {30u, 31u, 39u, 40u, 43u, 44u, 56u, 57u}) {
        SCOPED_TRACE(i);
        // Both ranges are half-open: 31 + 9 = 40, so 39 is coloured and 40 is not.
        const bool inSpan = (i >= 31 && i < 40) || (i >= 44 && i < 57);
        // The colour is optional, so a character without one compares unequal to gold and counts
        // as outside the spans.
        EXPECT_EQ(text.attributesAt(i).foregroundColor == std::optional<Color>(gold), inSpan);
        ASSERT_TRUE(text.attributesAt(i).paragraphStyle);
        EXPECT_EQ(text.attributesAt(i).paragraphStyle->lineSpacing, 4);
    }
}

TEST_F(QVTakePhotoCellTest, LayoutByScreenClass) {
    // The inset changes between classes 2 and 3; corner radius and button style must stay the same
    // across both.
    for (auto [sizeClass, inset] : {std::pair{2, 70.0}, std::pair{3, 80.0}}) {
        Screen::mainScreen().setSizeClass(sizeClass);
        auto cell = View::make<QVTakePhotoCell>();
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->leftConstraint->constant(), inset);
        EXPECT_EQ(cell->rightConstraint->constant(), inset);
        EXPECT_EQ(cell->middleContentView->layer().cornerRadius(), 5);
        EXPECT_EQ(cell->takePhotoButton->commonButtonStyle(), 7);
    }
}

TEST_F(QVTakePhotoCellTest, FooterSubmitBlock) {
    auto footer = ViewController::make<QVTakePhotoFooterViewController>();
    // Called for its effect: the view has to be loaded before its button is used.
    footer->view();
    EXPECT_TRUE(footer->isHiddenNavigationBar());
    EXPECT_EQ(footer->submitButton()->commonButtonStyle(), 5);
    // A tap without a block must do nothing, and the final count of 1 also shows that it is not
    // kept and replayed once a block is set.
    footer->submitButton()->sendActionsForControlEvents(ControlEventTouchUpInside);  // no block
    int submitted = 0;
    footer->setSubmitBlock([&] { ++submitted; });
    footer->submitButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(submitted, 1);
}

}  // namespace
