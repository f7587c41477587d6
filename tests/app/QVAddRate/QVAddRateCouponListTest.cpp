// The experience-gold coupon list: the preselected coupon (by id, else the first row), the
// coupon handed back on confirm (the tapped one; nothing when closed, empty or grey), the
// grey rows that take no taps, the money text's parts; the screen sends no request.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVAddRate/Controller/QVAddRateExperienceGoldViewController.h"
#include "QVAddRate/View/QVAddRateExperienceGoldListCell.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::ViewController;

// Builds one list row whose name carries its id. Status 1 is a coupon that can be chosen, 2 a grey
// one. The fixed money and day texts are what the label check at the end of
// MoneyTextSplitsIntoItsParts expects.
std::shared_ptr<QVAddRateExperienceGoldListItem> ardataGoldCoupon(const std::string& id,
                                                                  std::uint64_t status = 1) {
    auto item = std::make_shared<QVAddRateExperienceGoldListItem>();
    item->experienceGoldId = id;
    item->experienceGoldName = "体验金" + id;
    item->experienceGoldMoney = "88.88元";
    item->experienceGoldAccrualDay = "7";
    item->experienceGoldChooseStauts = status;
    return item;
}

// Fixture that pushes a real coupon list screen and records what it hands back. open() sets
// everything up and lays the screen out, cellAt() and marked() read the rows, and picks_ collects
// the coupons passed to the selected-item block.
class QVAddRateCouponListTest : public QVPaymentTest {
  protected:
    std::shared_ptr<QVAddRateExperienceGoldViewController> open(QVAddRateExperienceGoldList list,
                                                                const std::string& selectedId) {
        auto screen = ViewController::make<QVAddRateExperienceGoldViewController>();
        // List, selected id and block are all set before the push, so they are in place when the
        // screen loads and works out its preselected row.
        screen->setExperienceGoldList(std::move(list));
        screen->setSelectedExperienceGoldId(selectedId);
        screen->setSelectedItemBlock([this](std::shared_ptr<QVAddRateExperienceGoldListItem> item) {
            picks_.push_back(item);
        });
        // Counted just before the push, so requests made while preparing the test are not blamed
        // on the screen.
        requestsBefore_ = server_->core().requests().size();
        push(screen);
        settle();
        // Forces the layout so that rows have cells and the scroll offset is final before a test
        // reads them.
        window_->layoutIfNeeded();
        return screen;
    }
    std::shared_ptr<QVAddRateExperienceGoldListCell> cellAt(
        const std::shared_ptr<QVAddRateExperienceGoldViewController>& screen, long row) {
        // Gives null when the table has no cell for the row or the cell is of another class.
        return std::dynamic_pointer_cast<QVAddRateExperienceGoldListCell>(
            screen->tableView()->cellForRowAtIndexPath(IndexPath{0, row}));
    }
    // A null cell counts as not marked, so callers need no check of their own.
    static bool marked(const std::shared_ptr<QVAddRateExperienceGoldListCell>& cell) {
        return cell && cell->selectedButton->isSelected();
    }

    std::vector<std::shared_ptr<QVAddRateExperienceGoldListItem>> picks_;
    std::size_t requestsBefore_ = 0;
};

TEST_F(QVAddRateCouponListTest, PreselectedCouponIsMarkedScrolledAndHandedBack) {
    // Two coupons share the id C. The items are shared pointers and open() takes its own copy of
    // the list, so the comparisons with list[2] below test for the same object, not for an equal
    // id.
    auto list = QVAddRateExperienceGoldList{ardataGoldCoupon("A"), ardataGoldCoupon("B"),
                                            ardataGoldCoupon("C"), ardataGoldCoupon("C")};
    auto screen = open(list, "C");
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_EQ(screen->selectedItem(), list[2]);  // the first of two equal ids
    // Row 2 is scrolled to the top, which puts two full rows above the visible part.
    EXPECT_DOUBLE_EQ(screen->tableView()->contentOffset().y,
                     2 * QVAddRateExperienceGoldListCell::cellHeight());
    EXPECT_TRUE(marked(cellAt(screen, 2)));
    tap("experienceGoldConfirm");
    settle();
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0], list[2]);
    EXPECT_NE(top(), screen);
    // Neither opening the list nor confirming the choice contacts the server.
    EXPECT_EQ(server_->core().requests().size(), requestsBefore_);
}

TEST_F(QVAddRateCouponListTest, UnknownIdMarksTheFirstRowButNoGreyCouponIsHandedBack) {
    // Unknown id, first row grey: the mark falls on it, but confirming hands back nothing
    // and the opener keeps its own coupon. The same for a named coupon that is grey.
    struct Case {
        const char* name;
        std::uint64_t firstStatus;
        const char* selectedId;
        // Whether confirming reports the marked coupon. It depends on that coupon's status and not
        // on how the row came to be marked.
        bool handedBack;
    };
    for (const Case& c : std::vector<Case>{{"unknown id, grey first row", 2, "nope", false},
                                           {"named grey coupon", 2, "A", false},
                                           {"unknown id, usable first row", 1, "nope", true}}) {
        SCOPED_TRACE(c.name);
        // All cases share the fixture, so the picks of the case before must go first.
        picks_.clear();
        auto list = QVAddRateExperienceGoldList{ardataGoldCoupon("A", c.firstStatus),
                                                ardataGoldCoupon("B")};
        auto screen = open(list, c.selectedId);
        // Row 0 in all three cases: A is found by its id in the second, and the first row is the
        // fallback for "nope" in the others.
        EXPECT_EQ(screen->selectedIndex(), 0);
        tap("experienceGoldConfirm");
        settle();
        EXPECT_NE(top(), screen) << "the list closes either way";
        if (c.handedBack) {
            ASSERT_EQ(picks_.size(), 1u);
            EXPECT_EQ(picks_[0], list[0]);
        } else {
            EXPECT_TRUE(picks_.empty());
        }
    }
}

TEST_F(QVAddRateCouponListTest, TapChoosesAnotherCouponGreyRowsTakeNone) {
    auto list = QVAddRateExperienceGoldList{ardataGoldCoupon("A"), ardataGoldCoupon("B", 2),
                                            ardataGoldCoupon("C")};
    auto screen = open(list, "A");
    // The cell is needed to read its mark button, so a missing one ends the test here instead of
    // being dereferenced.
    auto grey = cellAt(screen, 1);
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->selectedButton->isHidden());
    // Goes through the table's user selection path, as a finger would. The grey row leaves the
    // choice at 0.
    screen->tableView()->selectRowAtIndexPathByUser(IndexPath{0, 1});
    EXPECT_EQ(screen->selectedIndex(), 0);
    screen->tableView()->selectRowAtIndexPathByUser(IndexPath{0, 2});
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_TRUE(marked(cellAt(screen, 2)));
    // Choosing row 2 must also take the mark off row 0, so that one row at a time is marked.
    EXPECT_FALSE(marked(cellAt(screen, 0)));
    tap("experienceGoldConfirm");
    settle();
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0], list[2]);
}

TEST_F(QVAddRateCouponListTest, CloseAndEmptyListHandNothingBack) {
    auto screen = open({ardataGoldCoupon("A")}, "A");
    // Leaves by the back action instead of the confirm button. Coupon A is marked and usable, yet
    // it must not be reported.
    screen->handleBackEvent(nullptr);
    settle();
    EXPECT_NE(top(), screen);
    // With no rows there is nothing to preselect. Confirming still closes the screen and must cope
    // with having no selected item.
    auto empty = open({}, "");
    EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);
    tap("experienceGoldConfirm");
    settle();
    // Covers both screens, since picks_ is not cleared between them.
    EXPECT_TRUE(picks_.empty());
    EXPECT_NE(top(), empty);
}

TEST_F(QVAddRateCouponListTest, MoneyTextSplitsIntoItsParts) {
    struct Row {
        const char* money;
        const char* integer;
        const char* point;
        const char* yuan;
    };
    // The decimal part keeps its dot only when the text ends in 元: "1000.50元" gives ".50" but
    // "1000.50" gives "50". Text with two dots, such as "1.2.3元", is not split at all and even its
    // 元 part is empty.
    for (const Row& r : std::vector<Row>{{"1000.50元", "1000", ".50", "元"},
                                         {"1000元", "1000", "", "元"},
                                         {"1000.50", "1000", "50", ""},
                                         {"1.2.3元", "", "", ""},
                                         {"", "", "", ""}}) {
        SCOPED_TRACE(r.money);
        auto parts = QVAddRateExperienceGoldListCell::getIntegerAndPointPart(r.money);
        EXPECT_EQ(parts["integerPart"], r.integer);
        EXPECT_EQ(parts["pointPart"], r.point);
        EXPECT_EQ(parts["yuanPart"], r.yuan);
    }
    auto cell = platform::ui::View::make<QVAddRateExperienceGoldListCell>(
        platform::ui::TableViewCellStyle::Default, QVAddRateExperienceGoldListCell::kIdentifier);
    cell->setItem(ardataGoldCoupon("A"));
    // The label joins the money text, the number of days after an x and the fixed 计息 suffix, here
    // from 88.88元 and 7.
    EXPECT_EQ(cell->experienceGoldMoneyLabel->attributedText().string(), "88.88元 x7(计息)");
    auto empty = ardataGoldCoupon("B");
    empty->experienceGoldMoney.clear();
    empty->experienceGoldAccrualDay.clear();
    // The same cell is filled again, as a table does when it reuses one. Empty money and days must
    // clear the old text, without leaving a bare x or suffix behind.
    cell->setItem(empty);
    EXPECT_EQ(cell->experienceGoldMoneyLabel->text(), "");
}

}  // namespace
