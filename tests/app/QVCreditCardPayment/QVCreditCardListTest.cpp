// The credit-card list: the rows a reply gives (cards, add and apply rows, the space), the
// reused reader, the coupon marks of the "more" menu kept in the user defaults, the repay
// button without a bound debit card, back by backToLast, and the cards qv-server keeps.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/View/creditCardList/QVCreditCardListCells.h"
#include "server/routes/CreditCardRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using nlohmann::json;
using platform::ui::IndexPath;
using platform::ui::ViewController;

json creditCardListCard(const char* id, int billButton = 0) {
    return {{"creditCardId", id},
            {"bankName", "招商银行"},
            {"creditCardNo", "**** **** **** 1234"},
            {"creditCardCategory", "金卡"},
            {"repayInfoDesc", "本期应还1,000.00元"},
            {"repayDateDesc", "3天后到期"},
            {"billDesc", "账单日每月5日"},
            {"billOverdueDesc", "已逾期"},
            {"billButtonStatus", billButton}};
}

class QVCreditCardListTest : public QVPaymentTest {
  protected:
    void TearDown() override {
        for (const char* key : {KQVCreditCardListRightBadgeKey, KQVCreditCardListCouponKey})
            QVBaseLibCommon::saveStateValue(json(""), key);
        QVPaymentTest::TearDown();
    }
    // A list page on the stack that sends nothing (no user), fed replies by hand.
    std::shared_ptr<QVCreditCardListViewController> offlineList() {
        auto list = push(ViewController::make<QVCreditCardListViewController>());
        return list;
    }
    static std::vector<long> kinds(QVCreditCardListViewController& list) {
        std::vector<long> out;
        for (std::size_t i = 0; i < list.itemList().size(); ++i) out.push_back(list.rowKindAt(i));
        return out;
    }
    static std::optional<std::string> stored(const char* key) {
        auto value = QVBaseLibCommon::stateObjectForKey(key);
        if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
        return value->get<std::string>();
    }
};

TEST_F(QVCreditCardListTest, RowsFollowTheReply) {
    auto list = offlineList();
    struct Case {
        const char* name;
        json data;
        std::vector<long> rows;
    };
    const Case cases[] = {
        {"no cards, add allowed",
         {{"creditCardList", json::array()}, {"addCardStatus", 1}, {"applicationStatus", 0}},
         {2, 4}},
        {"cards only",
         {{"creditCardList", {creditCardListCard("a"), creditCardListCard("b")}},
          {"addCardStatus", 2},
          {"applicationStatus", 2}},
         {1, 1, 4}},
        {"everything",
         {{"creditCardList", {creditCardListCard("a"), 7, "x"}},
          {"addCardStatus", 1},
          {"applicationStatus", 1},
          {"cardApplication", {{"title", "办卡"}, {"applicationUrl", "http://127.0.0.1/apply"}}}},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        list->handleListData(c.data);
        EXPECT_EQ(kinds(*list), c.rows) << c.name;
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<long>(c.rows.size()))
            << c.name;
    }
    // The heights of the last case: card, add, apply, space.
    auto& table = *list->tableView();
    EXPECT_DOUBLE_EQ(
        list->tableView_heightForRowAtIndexPath(table, IndexPath::indexPathForRow(0, 0)),
        QVCreditCardListCell::cellHeight());
    EXPECT_DOUBLE_EQ(
        list->tableView_heightForRowAtIndexPath(table, IndexPath::indexPathForRow(2, 0)), 50);
    EXPECT_DOUBLE_EQ(
        list->tableView_heightForRowAtIndexPath(table, IndexPath::indexPathForRow(3, 0)), 40);
    // Data that is not an object keeps the reused reader's model: the same rows come back.
    list->handleListData(json::array());
    EXPECT_EQ(kinds(*list), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(list->listModel()->applicationUrl, "http://127.0.0.1/apply");
}

TEST_F(QVCreditCardListTest, CardRowShowsCheckBillOrTheBillTexts) {
    auto list = offlineList();
    list->handleListData(
        json{{"creditCardList", {creditCardListCard("a", 1), creditCardListCard("b", 0)}}});
    list->tableView()->layoutIfNeeded();
    auto row = [&](long index) {
        return std::dynamic_pointer_cast<QVCreditCardListCell>(
            list->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(index, 0)));
    };
    auto withButton = row(0);
    ASSERT_TRUE(withButton);
    EXPECT_FALSE(withButton->checkBillButton->isHidden());
    EXPECT_TRUE(withButton->billDescLabel->isHidden());
    EXPECT_TRUE(withButton->billOverdueDesc->isHidden());
    EXPECT_EQ(withButton->creditCardNumLabel->text(), "**** **** **** 1234");
    auto withTexts = row(1);
    ASSERT_TRUE(withTexts);
    EXPECT_TRUE(withTexts->checkBillButton->isHidden());
    EXPECT_FALSE(withTexts->billDescLabel->isHidden());
    EXPECT_EQ(withTexts->billOverdueDesc->text(), "已逾期");
}

// However long the bill text, the card's category ("金卡") stays whole beside the bank's
// name and clear of the bill text, on the narrow phones too.
TEST_F(QVCreditCardListTest, CategoryStaysClearOfTheBillText) {
    for (int sizeClass : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto cell = platform::ui::View::make<QVCreditCardListCell>();
        auto item = std::make_shared<QVCreditCardBankInfoItem>();
        item->bankName = "招商银行";
        item->creditCardCategory = "金卡";
        item->billDesc = "本期账单12,345.67元";
        cell->setBankInfoItem(item);
        const auto category = cell->creditCardCategoryLabel->frame();
        const auto bill = cell->billDescLabel->frame();
        const double billText =
            bill.maxX() - cell->billDescLabel->sizeThatFits(platform::ui::Size{1000, 16}).width;
        EXPECT_LE(category.maxX(), billText);
        EXPECT_FALSE(cell->creditCardCategoryLabel->isTruncated());
        EXPECT_GE(category.minX(), cell->creditCardNameLabel->frame().minX() +
                                       cell->creditCardNameLabel->sizeThatFits({1000, 24}).width);
    }
}

// The red dot and the "new" marker compare the newest coupon id with what was seen.
TEST_F(QVCreditCardListTest, CouponMarks) {
    struct Case {
        const char* latest;
        std::optional<const char*> stored;
        bool newer;
    };
    const Case cases[] = {
        {"c2", std::nullopt, true}, {"c2", "c1", true}, {"c2", "c2", false},
        {"", std::nullopt, false},  {"", "c1", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A key of its own per case: "nothing stored" is a key never written.
        const std::string key = "QVCreditCardListTestKey" + std::to_string(++n);
        if (c.stored) QVBaseLibCommon::saveStateValue(json(*c.stored), key);
        EXPECT_EQ(QVCreditCardCouponMarks::isNewerThanStored(c.latest, key.c_str()), c.newer)
            << c.latest << " over " << c.stored.value_or("nothing");
    }

    auto list = offlineList();
    QVBaseLibCommon::saveStateValue(json("c1"), KQVCreditCardListRightBadgeKey);
    QVBaseLibCommon::saveStateValue(json("c1"), KQVCreditCardListCouponKey);
    list->handleListData(json{{"latestCouponId", "c2"}});
    EXPECT_TRUE(list->navigationBar()->isRightBadgeShow());
    // Opening the menu hides the dot and remembers the id; the coupon key waits for its entry.
    list->handleMoreEvent(nullptr);
    settle();
    EXPECT_FALSE(list->navigationBar()->isRightBadgeShow());
    EXPECT_EQ(stored(KQVCreditCardListRightBadgeKey), "c2");
    EXPECT_EQ(stored(KQVCreditCardListCouponKey), "c1");
    list->handleActionSheetClickEvent(2);
    settle();
    EXPECT_EQ(stored(KQVCreditCardListCouponKey), "c1") << "cancel marks nothing";
    list->handleListData(json{{"latestCouponId", "c2"}});
    EXPECT_FALSE(list->navigationBar()->isRightBadgeShow()) << "the same id keeps the dot off";
    // A reply without an id stores nothing: the earlier id stays.
    list->handleListData(json{{"creditCardList", json::array()}});
    list->handleMoreEvent(nullptr);
    settle();
    EXPECT_EQ(stored(KQVCreditCardListRightBadgeKey), "c2");
}

TEST_F(QVCreditCardListTest, BackFollowsBackToLast) {
    for (bool backToLast : {false, true}) {
        auto below = push(ViewController::make<QVBaseViewController>());
        auto list = ViewController::make<QVCreditCardListViewController>();
        list->setBackToLast(backToLast);
        push(list);
        list->handleBackEvent(nullptr);
        settle();
        if (backToLast) {
            EXPECT_EQ(top(), below);
        } else {
            EXPECT_EQ(root_->viewControllers().size(), 1u);
        }
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Cards from qv-server; a repay tap without a bound debit card asks to bind one first.
TEST_F(QVCreditCardListTest, ServerCardsAndTheUnboundDialog) {
    makeUser({{"isBindCard", 0}});
    std::string error;
    ASSERT_TRUE(server_->core().seedAccount(
        session_.userId,
        {{"creditCards",
          {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"cardNo", "6225880012345678"}},
           {{"id", "cc2"}, {"bankSimpleCode", "BOC"}, {"lastFour", "9999"}}}},
         {"creditCardSettings", {{"latestCouponId", "k9"}}}},
        &error))
        << error;
    auto list = push(ViewController::make<QVCreditCardListViewController>());
    ASSERT_TRUE(waitFor([&] { return list->listModel() != nullptr; }));
    settle();
    ASSERT_EQ(list->listModel()->creditCardList.size(), 2u);
    const auto& first = *list->listModel()->creditCardList[0];
    EXPECT_EQ(first.bankName, "招商银行");
    EXPECT_EQ(first.creditCardNo, "**** **** **** 5678");
    EXPECT_EQ(kinds(*list), (std::vector<long>{1, 1, 2, 4}));
    EXPECT_EQ(list->listModel()->bindCardStatus, 0);
    EXPECT_TRUE(list->navigationBar()->isRightBadgeShow());

    list->handleJumpRepaymentEvent("cc1");
    settle();
    ASSERT_TRUE(list->hasDialogViewController());
    auto dialog = list->dialogViewController();
    EXPECT_EQ(dialog->titleText(), "提示");
    EXPECT_EQ(dialog->messageText(), list->listModel()->unBindCardDesc);
}

}  // namespace
