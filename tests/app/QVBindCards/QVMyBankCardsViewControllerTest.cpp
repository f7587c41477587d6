// The my bank cards page: its rows for 0, 1 and several cards in each state, the looks of a
// card row, the taps (review page, card change, binding), the list through qv-server, and
// the page's golden pictures.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/View/QVMyBankCardsCells.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;

namespace {

class QVMyBankCardsViewControllerTest : public QVMyBankCardsTest {
  protected:
    // A page whose view has loaded but which has not appeared (so it sends nothing).
    std::shared_ptr<QVMyBankCardsViewController> loadedPage() {
        auto page = ViewController::make<QVMyBankCardsViewController>();
        page->view()->setFrame(window_->bounds());
        return page;
    }
    static nlohmann::json card(int bindStatus, int isNewCard = 1,
                               const std::string& number = "**** **** **** 1234") {
        return {{"bankName", "招商银行"},
                {"cardNumber", number},
                {"bindStatus", bindStatus},
                {"isNewCard", isNewCard},
                {"bankIconImageUrl", ""}};
    }
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(QVMyBankCardsViewController& page, long row) {
        page.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(
            page.tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    static double heightAt(QVMyBankCardsViewController& page, long row) {
        return page.tableView_heightForRowAtIndexPath(*page.tableView(),
                                                      IndexPath::indexPathForRow(row, 0));
    }
};

// The rows the reply gives: certification first when asked for, then the header and the
// cards in reply order, or the no-card row; the footer's colour follows.
TEST_F(QVMyBankCardsViewControllerTest, RowsFromReplies) {
    enum R { Auth, Header, NoCard, Card };
    struct Case {
        const char* name;
        nlohmann::json data;
        std::vector<R> rows;
        std::uint32_t footerColour;
    };
    const nlohmann::json all = nlohmann::json::array(
        {card(1), card(2, 1), card(2, 2), card(3), card(4, 2), card(0), card(5)});
    const Case cases[] = {
        {"none", {{"cardList", nlohmann::json::array()}}, {NoCard}, 0xFFF2F2F2},
        {"none, certified",
         {{"cardList", nlohmann::json::array()},
          {"showCertification", 1},
          {"realName", "张*"},
          {"idNumber", "1101**********1234"}},
         {Auth, NoCard},
         0xFFF2F2F2},
        {"one usable", {{"cardList", {card(1)}}}, {Header, Card}, 0xFFFFFFFF},
        {"every state",
         {{"cardList", all}, {"showCertification", 1}, {"realName", "张*"}},
         {Auth, Header, Card, Card, Card, Card, Card, Card, Card},
         0xFFFFFFFF},
        {"data not an object", nlohmann::json::array(), {NoCard}, 0xFFF2F2F2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = loadedPage();
        page->handleUpdateList(c.data);
        ASSERT_EQ(page->tableView_numberOfRowsInSection(*page->tableView(), 0),
                  static_cast<long>(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            switch (c.rows[i]) {
                case Auth:
                    EXPECT_TRUE(page->authenticationAt(i));
                    EXPECT_EQ(heightAt(*page, long(i)), 135);
                    break;
                case Header:
                    EXPECT_EQ(page->markerAt(i), QVMyBankCardsRowHeader);
                    EXPECT_EQ(heightAt(*page, long(i)), 35);
                    break;
                case NoCard:
                    EXPECT_EQ(page->markerAt(i), QVMyBankCardsRowNoCard);
                    EXPECT_EQ(heightAt(*page, long(i)), 100);
                    break;
                case Card:
                    EXPECT_TRUE(page->cardAt(i));
                    break;
            }
        }
        platform::RunLoop::main().runUntilIdle();  // the footer follows the rows
        auto footer = page->tableView()->tableFooterView();
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->backgroundColor(), QVColor::colorWithValue(c.footerColour));
    }
}

// The no-card row's tip follows the certification; the certification row shows the record.
TEST_F(QVMyBankCardsViewControllerTest, NoCardAndCertificationRows) {
    for (int certified : {0, 1}) {
        SCOPED_TRACE(certified);
        auto page = loadedPage();
        page->handleUpdateList(nlohmann::json{{"cardList", nlohmann::json::array()},
                                              {"showCertification", certified},
                                              {"realName", "张*"},
                                              {"idNumber", "1101**********1234"}});
        const long noCardRow = certified ? 1 : 0;
        auto noCard = cellAt<QVMyBankCardsNoCell>(*page, noCardRow);
        ASSERT_TRUE(noCard);
        EXPECT_EQ(noCard->topTipLabel->isHidden(), certified == 0);
        EXPECT_EQ(noCard->safeView->isHidden(), certified == 1);
        if (certified) {
            auto auth = cellAt<QVMyBankAuthenticationCell>(*page, 0);
            ASSERT_TRUE(auth);
            EXPECT_EQ(auth->nameLabel->text(), "张*");
            EXPECT_EQ(auth->idCardLabel->text(), "1101**********1234");
        }
    }
}

// One look per state; states outside 1-4 show only name and number.
TEST_F(QVMyBankCardsViewControllerTest, CardRowLookPerState) {
    struct Case {
        int bindStatus, isNewCard;
        const char* topTitle;  // nullptr: hidden
        double topOffset;
        const char* status;
        std::uint32_t numberColour;
        bool changeShown, verifyShown, bottomShown;
        double baseHeight;
    };
    const Case cases[] = {
        {1, 1, nullptr, 22, "", 0xFF837041, true, false, false, 200},
        {2, 1, nullptr, 22, "审核中...", 0xFF907D4D, false, false, false, 170},
        {2, 2, "更换后新卡为", 43, "审核中...", 0xFF907D4D, false, false, false, 170},
        {3, 1, "您原有的银行卡", 43, "暂时不可使用", 0xFF7C7C7C, false, false, false, 170},
        {4, 2, "更换后新卡为", 43, "审核通过", 0xFF907D4D, false, true, true, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bindStatus) + "/" + std::to_string(c.isNewCard));
        auto page = loadedPage();
        page->handleUpdateList(nlohmann::json{{"cardList", {card(c.bindStatus, c.isNewCard)}}});
        auto cell = cellAt<QVMyBankCardsYESCell>(*page, 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->topTitleLabel->isHidden(), c.topTitle == nullptr);
        if (c.topTitle) {
            EXPECT_EQ(cell->topTitleLabel->text(), c.topTitle);
        }
        EXPECT_EQ(cell->topTitleConstraint->constant(), c.topOffset);
        EXPECT_EQ(cell->statusLabel->text(), c.status);
        EXPECT_EQ(cell->cardNumberLabel->textColor(), QVColor::colorWithValue(c.numberColour));
        EXPECT_EQ(cell->cardNumberLabel->text(), "**** **** **** 1234");
        EXPECT_EQ(cell->bankNameLabel->text(), "招商银行");
        EXPECT_EQ(cell->changeCardButton->isHidden(), !c.changeShown);
        EXPECT_EQ(cell->verifyButton->isHidden(), !c.verifyShown);
        EXPECT_EQ(cell->bottomDescriptionLabel->isHidden(), !c.bottomShown);
        EXPECT_DOUBLE_EQ(heightAt(*page, 1), c.baseHeight * QVDeviceInfo::uiScale());
    }
    // Unknown states keep the laid-out look and are 150 high (scaled); on 320 × 480 the
    // scale is 0.85.
    EXPECT_DOUBLE_EQ(QVMyBankCardsYESCell::cellHeight(5), 150 * QVDeviceInfo::uiScale());
    platform::ui::Screen::mainScreen().setSizeClass(1);
    EXPECT_DOUBLE_EQ(QVMyBankCardsYESCell::cellHeight(1), 170);
    platform::ui::Screen::mainScreen().setSizeClass(3);
    EXPECT_DOUBLE_EQ(QVMyBankCardsYESCell::cellHeight(1), 200);
}

// A card under review opens the review page typed by isNewCard; other rows do nothing.
TEST_F(QVMyBankCardsViewControllerTest, TapsOnRows) {
    auto page = push(ViewController::make<QVMyBankCardsViewController>());
    settle();  // the list request to nowhere fails and shows the network view
    page->handleUpdateList(
        nlohmann::json{{"cardList", {card(3), card(2, 2), card(2, 1), card(2, 7), card(1)}}});
    struct Case {
        long row;
        std::optional<QVBankCardCheckingType> opens;
    };
    const Case cases[] = {{0, std::nullopt}, {1, std::nullopt}, {2, 1}, {3, 0}, {4, 0},
                          {5, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        page->tableView_didSelectRowAtIndexPath(*page->tableView(),
                                                IndexPath::indexPathForRow(c.row, 0));
        settle();
        auto status = std::dynamic_pointer_cast<QVBindCardStatusViewController>(top());
        ASSERT_EQ(status != nullptr, c.opens.has_value());
        if (!status) continue;
        EXPECT_EQ(status->bankCardCheckingType(), *c.opens);
        root_->popToViewController(page, false);
        settle();
    }
}

// The change button opens the card-change entry by name with the card, or says the change
// is not available; the add button pushes the binding page on the main stack.
TEST_F(QVMyBankCardsViewControllerTest, ChangeAndAddButtons) {
    auto page = push(ViewController::make<QVMyBankCardsViewController>());
    settle();
    page->handleUpdateList(nlohmann::json{{"cardList", {card(1, 1, "**** **** **** 9876")}}});
    auto cell = cellAt<QVMyBankCardsYESCell>(*page, 1);
    ASSERT_TRUE(cell);
    // A build without the entry (the shell registers it when an earlier test installed it).
    QVAppRoutes::registerScreen(
        KQVChangeCardViewControllerName,
        [](const std::any&) -> std::shared_ptr<ViewController> { return nullptr; });
    cell->handleChangeCardEvent();
    EXPECT_EQ(top(), page) << "nothing registered: the page stays";
    EXPECT_FALSE(toastText().empty());
    QVToastView::sharedToastView()->hide();

    std::shared_ptr<QVMyBankCardInfo> handed;
    QVAppRoutes::registerScreen(KQVChangeCardViewControllerName, [&](const std::any& params) {
        if (auto c = std::any_cast<std::shared_ptr<QVMyBankCardInfo>>(&params)) handed = *c;
        return ViewController::make<QVBaseViewController>();
    });
    cell->handleChangeCardEvent();
    settle();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->cardNumber, "**** **** **** 9876");
    EXPECT_NE(top(), page);
    root_->popToViewController(page, false);
    settle();

    page->handleUpdateList(nlohmann::json{{"cardList", nlohmann::json::array()}});
    auto noCard = cellAt<QVMyBankCardsNoCell>(*page, 0);
    ASSERT_TRUE(noCard);
    noCard->handleAddBankCardButtonEvent();
    settle();
    auto bind = std::dynamic_pointer_cast<QVBindCardViewController>(top());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->navigationController(), root_);
}

// A block that outlives its page records nothing on a page and pushes nothing.
TEST_F(QVMyBankCardsViewControllerTest, ChangeBlockAfterThePageHasGone) {
    std::function<void()> block;
    {
        auto page = loadedPage();
        page->handleUpdateList(nlohmann::json{{"cardList", {card(1)}}});
        auto cell = cellAt<QVMyBankCardsYESCell>(*page, 1);
        ASSERT_TRUE(cell);
        block = cell->changeCardActionBlock;
    }
    ASSERT_TRUE(block);
    block();
    settle();
    EXPECT_EQ(top(), main_);
}

// The whole road through qv-server: the page asks on every appearance and shows the
// server's new state when it comes back.
TEST_F(QVMyBankCardsViewControllerTest, ListFromTheServer) {
    startServerWithUser({{"userName", "张三"}, {"identityCard", "110101199001011234"}});
    auto page = push(ViewController::make<QVMyBankCardsViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->markerAt(1).has_value(); }));
    EXPECT_EQ(page->markerAt(1), QVMyBankCardsRowNoCard);
    EXPECT_TRUE(page->authenticationAt(0));

    putCard({{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}, {"status", 1}});
    root_->pushViewController(ViewController::make<QVBaseViewController>(), false);
    settle();
    root_->popToViewController(page, false);
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->cardAt(2) != nullptr; }));
    EXPECT_EQ(page->cardAt(2)->bindStatus, QVMyBankCardBindStatusInReview);
    EXPECT_EQ(page->cardAt(2)->cardNumber, "**** **** **** 5678");
    EXPECT_EQ(toastText(), "") << "the loading toast is gone";
}

// A failed load on an empty page covers it with the network view (a refusal in the server's
// own words), whose reload brings the rows; over rows on show a failure keeps them and a
// toast says why; a code that ends the login shows nothing here.
TEST_F(QVMyBankCardsViewControllerTest, FailedRequests) {
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    platform::HttpClient::setOffline(true);
    auto page = push(ViewController::make<QVMyBankCardsViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return bad->superview() == page->view(); }));
    platform::HttpClient::setOffline(false);

    startServerWithUser();
    qvserver::Fault fault;
    fault.kind = qvserver::Fault::Kind::Error;
    fault.errorCode = -1;
    fault.message = "系统繁忙";
    fault.path = "v1/user/bankCards";
    server_->core().injectFault(fault);
    bad->hide();
    page->netLoadMyBankCardListRequest(1);
    ASSERT_TRUE(qvRunLoopUntil([&] { return bad->superview() == page->view(); }));
    EXPECT_EQ(bad->textLabel()->text(), "系统繁忙");
    EXPECT_EQ(page->tableView_numberOfRowsInSection(*page->tableView(), 0), 0);
    bad->handleReloadButtonEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->markerAt(0) == QVMyBankCardsRowNoCard; }));
    EXPECT_FALSE(bad->superview());

    fault.kind = qvserver::Fault::Kind::HttpStatus;
    server_->core().injectFault(fault);
    page->netLoadMyBankCardListRequest(1);
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText() == "网络连接失败，请稍后重试"; }))
        << toastText();
    EXPECT_EQ(page->markerAt(0), QVMyBankCardsRowNoCard);
    EXPECT_FALSE(bad->superview());

    QVToastView::sharedToastView()->hide();
    QVUserAccount::sharedUserAccount().saveUserAccount("10001", "wrong-token", kPhone);
    const auto before = server_->core().requests().size();
    page->netLoadMyBankCardListRequest(1);
    ASSERT_TRUE(qvRunLoopUntil([&] { return server_->core().requests().size() > before; }));
    settle();
    EXPECT_EQ(toastText(), "");
    EXPECT_FALSE(bad->superview());
}

TEST_F(QVMyBankCardsViewControllerTest, Goldens) {
    std::shared_ptr<QVMyBankCardsViewController> page;
    expectGoldens("my_bank_cards", [&] {
        if (page) root_->popToRootViewControllerAnimated(false);
        page = push(ViewController::make<QVMyBankCardsViewController>());
        settle();
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
        page->handleUpdateList(nlohmann::json{
            {"hint", "绑定的银行卡用于买入和提现，资金只能回到本人同名银行卡。"},
            {"cardList", {card(3, 1, "**** **** **** 1111"), card(2, 2, "**** **** **** 2222")}},
            {"showCertification", 1},
            {"realName", "张*"},
            {"idNumber", "1101**********1234"}});
        // The footer follows the rows; the page's own request may fail meanwhile.
        platform::RunLoop::main().runUntilIdle();
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
        page->view()->layoutIfNeeded();
    });
}

}  // namespace
