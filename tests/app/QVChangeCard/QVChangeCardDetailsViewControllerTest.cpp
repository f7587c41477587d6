// The asset details before a replacement: the rows for a card with and without money to pay
// out, the two assets cards and their heights, where the buttons lead, and the request
// through qv-server (fresh figures on each appearance, failures keep the last ones).

#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVChangeCard/View/QVChangeCardDetailsCells.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardBindRoute.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardDetailsViewController.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;

namespace {

// The number ends in 4321, which the label check further down expects as "招商银行 (4321)". The holder
// name and ID number are what the binding page must receive in the first test. The argument is the
// one thing the tests vary: 0 gives a screen that sends no request, 1 a screen that works from
// replies.
std::shared_ptr<QVMyBankCardInfo> boundCard(int hasCanWithDrawCash) {
    auto card = std::make_shared<QVMyBankCardInfo>();
    card->bankName = "招商银行";
    card->cardNumber = "6225880012344321";
    card->cardHolderName = "张*";
    card->personalIdentificationNum = "1101**********1234";
    card->hasCanWithDrawCash = hasCanWithDrawCash;
    return card;
}

// Amounts are strings so that a case can tell "" from "0.00", which the screen treats differently,
// while operation and addRateSwitch are numbers. For instance reply("", "120.50", "30.00", 2)
// leaves fixedAsset empty and so gives the plain assets card, with addRateSwitch 1 and no roll-out
// text by default.
nlohmann::json reply(const std::string& fixed, const std::string& current,
                     const std::string& dealing, int operation, int addRateSwitch = 1,
                     const std::string& rollOut = "") {
    return {{"accountAsset",
             {{"fixedAsset", fixed},
              {"currentAsset", current},
              {"withDrawDealing", dealing},
              {"fixedRollOutDealing", rollOut}}},
            {"operation", operation},
            {"addRateSwitch", addRateSwitch}};
}

// Plain and AddRate stand for the same item of the screen, told apart by its fixedAsset text, so a
// list holds at most the one that fits the current reply.
enum Row { Top, Pass, Plain, AddRate, Bind };

// Tests drive the screen in two ways: by handing a reply straight to the success handler, or
// through the running server. The helpers then read the outcome as row kinds, delegate heights and
// typed cells.
class QVChangeCardDetailsTest : public QVMyBankCardsTest {
  protected:
    // The screen on the root stack; without a user its request fails quietly.
    std::shared_ptr<QVChangeCardDetailsViewController> details(
        int hasCanWithDrawCash, const nlohmann::json* data = nullptr) {
        auto screen = ViewController::make<QVChangeCardDetailsViewController>();
        // The card goes in before the push, because its flag decides whether the appearing screen
        // asks for figures at all.
        screen->setMyBankCardInfo(boundCard(hasCanWithDrawCash));
        push(screen);
        // A null pointer means that no reply is fed in, as in the tests that expect no request or
        // wait for the server's own answer.
        if (data) screen->handleLoadAccountAssetInfoSuccess(*data);
        screen->tableView()->layoutIfNeeded();
        return screen;
    }
    // Items are matched by identity against the ones the screen holds, not by class or text.
    // Whatever is neither top, pass nor bind counts as the property item, so a new kind of row
    // needs its own branch here or it will be reported as Plain or AddRate.
    static std::vector<Row> rows(QVChangeCardDetailsViewController& s) {
        std::vector<Row> out;
        for (const auto& item : s.itemList()) {
            if (item == s.changeCardDetailsTopItem())
                out.push_back(Top);
            else if (item == s.changeCardDetailsPassItem())
                out.push_back(Pass);
            else if (item == s.changeCardDetailsBindNewCardItem())
                out.push_back(Bind);
            else
                out.push_back(s.changeCardDetailsPropertyItem()->fixedAsset.empty() ? Plain
                                                                                    : AddRate);
        }
        return out;
    }
    // Asks the delegate method itself instead of measuring a cell, so a row past the end can be
    // asked for as well.
    static double height(QVChangeCardDetailsViewController& s, long row) {
        return s.tableView_heightForRowAtIndexPath(*s.tableView(),
                                                   IndexPath::indexPathForRow(row, 0));
    }
    // Layout comes first, so that the table has its cells before one is looked up. The cast gives
    // null both for a missing cell and for a cell of another class, which is why callers assert
    // the result before using it.
    template <class Cell>
    static std::shared_ptr<Cell> cell(QVChangeCardDetailsViewController& s, long row) {
        s.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(
            s.tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
};

TEST_F(QVChangeCardDetailsTest, NoMoneyForTheCardSendsNothingAndOffersANewBinding) {
    startServerWithUser();
    // Counted after the server and user are set up, so that requests from the set-up do not blur
    // the comparison.
    const auto before = server_->core().requests().size();
    auto screen = details(0);
    settle();
    EXPECT_EQ(server_->core().requests().size(), before);
    EXPECT_EQ(rows(*screen), (std::vector<Row>{Top, Pass, Bind}));
    auto bind = cell<QVCahngeCardDetAailsBindNewCardCell>(*screen, 2);
    ASSERT_TRUE(bind);
    EXPECT_TRUE(bind->bindNewCardButton->isEnabled());
    EXPECT_EQ(height(*screen, 0), 90);
    EXPECT_EQ(height(*screen, 1), 183);
    EXPECT_EQ(height(*screen, 2), 143);
    // Row 3 lies one past the last of the three rows and must give 0 instead of failing.
    EXPECT_EQ(height(*screen, 3), 0);

    // The touch is sent through the button, so the wiring from the cell to the screen is tested
    // along with the page it opens.
    bind->bindNewCardButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    auto page = topAs<QVBindCardViewController>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bindBankcardType(), QVBindBankcardTypeChangeCard);
    EXPECT_EQ(page->cardOwnerName(), "张*");
    EXPECT_EQ(page->cardOwnerIdNo(), "1101**********1234");
}

// In size class 3 the add-rate card grows by 50 for each text present: 257 with none, 307 with the
// current amount, 357 with both, where "0.00" counts as a text. The plain card goes by value
// instead: 170 when its amounts are empty or zero, 240 in the cases with money being paid out.
TEST_F(QVChangeCardDetailsTest, RowsAndHeightsFromReplies) {
    const struct {
        const char* name;
        nlohmann::json data;
        std::vector<Row> rows;
        long assetsRow;
        double height;  // size class 3
    } cases[] = {
        // Emptiness, not value, picks the add-rate card; its full height needs both texts.
        {"add-rate 0", reply("0", "0.00", "0.00", 1), {AddRate}, 0, 357},
        {"add-rate, no amounts", reply("5000.00", "", "", 1), {AddRate}, 0, 257},
        {"add-rate, current only", reply("5000.00", "10.00", "", 1), {AddRate}, 0, 307},
        {"plain, both amounts", reply("", "120.50", "30.00", 2), {Top, Plain, Bind}, 1, 240},
        {"plain, all zero", reply("", "0.00", "", 1), {Top, Plain, Bind}, 1, 170},
        {"plain, pay-out too", reply("", "0", "1.00", 3, 1, "2.00"), {Top, Plain, Bind}, 1, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case, so no row or height can be left over from the case before.
        auto screen = details(1, &c.data);
        EXPECT_EQ(rows(*screen), c.rows);
        EXPECT_EQ(height(*screen, c.assetsRow), c.height);
    }
    // Changed after the loop, because the heights in the table above hold for class 3.
    platform::ui::Screen::mainScreen().setSizeClass(4);
    auto screen = details(1);
    const nlohmann::json tall = reply("1.00", "1.00", "1.00", 1);
    screen->handleLoadAccountAssetInfoSuccess(tall);
    EXPECT_EQ(height(*screen, 0), 363);
    // The second reply goes to the same screen and must replace its rows: the add-rate card alone
    // in row 0 gives way to Top, Plain, Bind, so the assets card is now looked up in row 1.
    const nlohmann::json plain = reply("", "1.00", "1.00", 2, 1, "1.00");
    screen->handleLoadAccountAssetInfoSuccess(plain);
    EXPECT_EQ(height(*screen, 1), 318 - 35);
}

TEST_F(QVChangeCardDetailsTest, PlainCardShowsTheAmountsAndTheStep) {
    // Both amounts are above zero, so both lines show and the second separator sits 70 below the
    // first. With one line or none the cases further down expect 35.
    const nlohmann::json both = reply("", "120.50", "30.00", 2);
    auto screen = details(1, &both);
    auto card = cell<QVChangeCardDetailsPropertyCell>(*screen, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->oneLabel->text(), "可转出资产");
    EXPECT_EQ(card->oneValueLabel->text(), "120.50");
    EXPECT_EQ(card->twoLabel->text(), "转出处理中");
    EXPECT_EQ(card->twoValueLabel->text(), "30.00");
    EXPECT_FALSE(card->twoLabel->isHidden());
    EXPECT_EQ(card->secondLineViewTopToOneLineImageViewConstraint, 70);
    EXPECT_EQ(card->transOutButton->titleForState(ControlStateNormal), "全 部 转 出");
    EXPECT_EQ(card->bankcardLabel->text(), "招商银行 (4321)");
    // With the flag at 1 the binding button is there but disabled; the first test finds it enabled
    // for a card with the flag at 0.
    EXPECT_FALSE(
        cell<QVCahngeCardDetAailsBindNewCardCell>(*screen, 2)->bindNewCardButton->isEnabled());

    // Operation 3 swaps the button for the dealing label, so that case has no title to compare.
    // Operation 1 splits by addRateSwitch: 2 offers leaving the add-rate plan, the default 1
    // offers changing the card. In the first case the current amount is "0.00", so the 30.00 being
    // paid out moves up into line one.
    const struct {
        nlohmann::json data;
        bool buttonHidden;
        const char* title;
        const char* oneLabel;
    } cases[] = {
        {reply("", "0.00", "30.00", 3), true, nullptr, "转出处理中"},
        {reply("", "0", "", 1, 2), false, "退 出 加 息 计 划", ""},
        {reply("", "", "", 1), false, "更 换 银 行 卡", ""},
    };
    for (const auto& c : cases) {
        screen->handleLoadAccountAssetInfoSuccess(c.data);
        // Looked up again after each reply, since a reload may put another cell in the row.
        card = cell<QVChangeCardDetailsPropertyCell>(*screen, 1);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->transOutButton->isHidden(), c.buttonHidden) << c.data.dump();
        EXPECT_EQ(card->dealingLabel->isHidden(), !c.buttonHidden);
        if (c.title) {
            EXPECT_EQ(card->transOutButton->titleForState(ControlStateNormal), c.title);
        }
        EXPECT_EQ(card->oneLabel->text(), c.oneLabel);
        EXPECT_TRUE(card->twoLabel->isHidden());
        EXPECT_EQ(card->secondLineViewTopToOneLineImageViewConstraint, 35);
    }
}

// Line one holds the add-rate amount. The lines below fill from the top with the current amount,
// the amount being paid out and the bank transfer, and an amount that is not above zero is
// skipped. With "" and "2.00" the pay-out takes line two, the transfer line three, and line four
// is hidden.
TEST_F(QVChangeCardDetailsTest, AddRateCardLines) {
    using Texts = std::vector<std::string>;
    const struct {
        nlohmann::json data;
        Texts captions;  // lines two to four, "" for hidden
    } cases[] = {
        {reply("100.00", "1.00", "2.00", 1), {"可转出资产", "转出处理中", "转账到银行卡"}},
        {reply("100.00", "1.00", "0", 1), {"可转出资产", "转账到银行卡", ""}},
        {reply("100.00", "", "2.00", 1), {"转出处理中", "转账到银行卡", ""}},
        {reply("100.00", "0.00", "0.00", 1), {"转账到银行卡", "", ""}},
    };
    for (const auto& c : cases) {
        auto screen = details(1, &c.data);
        auto card = cell<QVChangeCardHasAddRateDetailsPropertyCell>(*screen, 0);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->addRateValueLable->text(), "100.00");
        Texts shown;
        // A hidden label counts as "", whatever text it still carries, so the check is about what
        // the user sees.
        for (const auto& label : {card->twoLabel, card->threeLabel, card->fourLabel})
            shown.push_back(label->isHidden() ? "" : label->text());
        EXPECT_EQ(shown, c.captions) << c.data.dump();
    }
}

// The buttons: transfer out, the form (or the unavailable toast), the add-rate holdings.
TEST_F(QVChangeCardDetailsTest, ButtonsLeadOn) {
    // Operation 2 sends the button to the withdrawals page, which must know that it was opened
    // from a card change.
    const nlohmann::json transfer = reply("", "120.50", "", 2);
    auto screen = details(1, &transfer);
    screen->handleTransOutEvent();
    settle();
    auto withdrawals = topAs<QVWithdrawalsViewController>();
    ASSERT_TRUE(withdrawals);
    EXPECT_TRUE(withdrawals->isFromChangeCard());
    root_->popToViewController(screen, false);
    // Coming back makes the screen appear and ask again; settling first keeps that request from
    // mixing with the reply fed in next.
    settle();

    screen->handleLoadAccountAssetInfoSuccess(reply("", "", "", 1, 2));
    screen->handleTransOutEvent();
    settle();
    ASSERT_TRUE(topAs<QVAddRateAssetsViewController>());
    root_->popToViewController(screen, false);
    settle();

    // In this state the button is hidden, yet its handler is called directly and must still leave
    // the screen where it is.
    screen->handleLoadAccountAssetInfoSuccess(reply("", "", "", 3));
    screen->handleTransOutEvent();
    EXPECT_EQ(top(), screen);

    screen->handleLoadAccountAssetInfoSuccess(reply("100.00", "", "", 1));
    auto card = cell<QVChangeCardHasAddRateDetailsPropertyCell>(*screen, 0);
    ASSERT_TRUE(card);
    // A build without the form (the shell registers it when the app's screens are installed).
    QVAppRoutes::registerScreen(
        KQVChangeCardBindViewControllerName,
        [](const std::any&) -> std::shared_ptr<ViewController> { return nullptr; });
    card->changeCardButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(toastText(), KQVChangeCardUnavailable);

    std::shared_ptr<QVMyBankCardInfo> handed;
    // Registering the same name again replaces the empty factory. The pointer form of any_cast
    // gives null for another type, so a parameter of the wrong type leaves handed null and fails
    // the last check.
    QVAppRoutes::registerScreen(KQVChangeCardBindViewControllerName, [&](const std::any& p) {
        if (auto c = std::any_cast<std::shared_ptr<QVMyBankCardInfo>>(&p)) handed = *c;
        return ViewController::make<QVBaseViewController>();
    });
    card->changeCardButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    EXPECT_NE(top(), screen);
    // Compares pointers: the form must receive the very card object the screen holds, not an equal
    // one.
    EXPECT_EQ(handed, screen->myBankCardInfo());
}

// Each appearance asks again; a failure keeps the figures of the last answer.
TEST_F(QVChangeCardDetailsTest, FreshFiguresOnEachAppearance) {
    startServerWithUser();
    const std::string userId = server_->core().store().userByPhone(kPhone)->userId;
    std::string why;
    // The amount is in hundredths: 12050 must arrive on the screen as "120.50".
    ASSERT_TRUE(qvserver::applyAccountMoney(server_->core().store(), server_->ledger(), userId,
                                            {{"demandFen", 12050}}, &why))
        << why;
    auto screen = details(1);
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return screen->changeCardDetailsPropertyItem()->currentAsset == "120.50"; }));
    // Money on the account makes the server answer with operation 2; after the balance drops to
    // zero the same field is expected to be 1.
    EXPECT_EQ(screen->changeCardDetailsPropertyItem()->operation, 2);

    ASSERT_TRUE(qvserver::applyAccountMoney(server_->core().store(), server_->ledger(), userId,
                                            {{"demandFen", 0}}, &why))
        << why;
    // Covering the screen and popping back makes the same object appear a second time, so the new
    // figure can't come from a newly built screen.
    root_->pushViewController(ViewController::make<QVBaseViewController>(), false);
    settle();
    root_->popToViewController(screen, false);
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return screen->changeCardDetailsPropertyItem()->currentAsset == "0.00"; }));
    EXPECT_EQ(screen->changeCardDetailsPropertyItem()->operation, 1);

    qvserver::Fault fault;
    fault.kind = qvserver::Fault::Kind::Error;
    fault.errorCode = -1;
    fault.message = "系统繁忙";
    fault.path = "v1/account/assetsDetail";
    server_->core().injectFault(fault);
    screen->netLoadAccountAssetInfoRequest();
    // The toast shows that the failure has been handled. Checking the figures before it could pass
    // merely because the answer had not come yet.
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText() == "系统繁忙"; })) << toastText();
    EXPECT_EQ(screen->changeCardDetailsPropertyItem()->currentAsset, "0.00");
    EXPECT_EQ(rows(*screen), (std::vector<Row>{Top, Plain, Bind}));
}

// Parsing stops at the first character that no longer fits a number: "12元" reads as 12 and is
// above zero, while "0.0.1" reads as 0.0 and is not. Leading blanks, a plus sign and a missing
// zero before the point are accepted, and text without a number counts as zero.
TEST(QVChangeCardAmountTest, AboveZeroReadsTheLeadingNumber) {
    const struct {
        const char* text;
        bool above;
    } cases[] = {{"0.01", true}, {"120.50", true}, {"0", false},     {"0.00", false},
                 {"", false},    {"-3.00", false}, {"abc", false},   {"12元", true},
                 {" 5", true},   {"+0.10", true},  {"0.0.1", false}, {".5", true}};
    for (const auto& c : cases) EXPECT_EQ(QVChangeCardAmountIsAboveZero(c.text), c.above) << c.text;
}

}  // namespace
