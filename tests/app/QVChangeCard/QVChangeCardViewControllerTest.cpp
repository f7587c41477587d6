// The replacement entry: its rows for each account state, the accordion of the two options
// and the panel heights, where each button leads (the asset details, the new-card form or the
// refusal tip), the safety-tips page, its cells on their own, and the load through qv-server.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVChangeCard/View/QVChangeCardCells.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardDetailsViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardViewController.h"
#include "QVMain/AppDelegate.h"
#include "QVTradeRecords/View/QVTradeRecordDetailsCells.h"
#include "platform/services/Services.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;

namespace {

using Kinds = std::vector<long>;
// Lies outside the row kinds 0 to 8 that the tables use, so it can't be mistaken for one of them.
constexpr long kCard = -1;  // the card record's row in the expectations

// The defaults suit the tests about rows and buttons; the label test varies the number and the
// bank.
std::shared_ptr<QVMyBankCardInfo> boundCard(const std::string& number = "6225880012344321",
                                            const std::string& bank = "招商银行") {
    auto card = std::make_shared<QVMyBankCardInfo>();
    card->bankName = bank;
    card->cardNumber = number;
    card->hasCanWithDrawCash = 1;
    return card;
}

// The first number decides between the short and the long list of rows, the second picks the panel
// for the usable card, and the third picks the variant for the security level. A text in tips
// makes some of the buttons show it as a toast instead of leading on.
nlohmann::json account(int assets, int withdraw, int level, const std::string& tips = "") {
    return {{"assetsStatus", assets},
            {"assetsWithdrawStatus", withdraw},
            {"securityLevel", level},
            {"notChangeCardTips", tips}};
}

class QVChangeCardViewControllerTest : public QVMyBankCardsTest {
  protected:
    void SetUp() override {
        QVMyBankCardsTest::SetUp();
        // The tests compare the event ids that analytics accepted, so it is set up before any
        // screen can send one.
        QVAppAnalyticsMgr::appAnalyticsSettings();
    }
    // The entry on the root stack (its load fails quietly without a user), given the rows.
    std::shared_ptr<QVChangeCardViewController> entry(
        const std::optional<nlohmann::json>& data = std::nullopt,
        std::shared_ptr<QVMyBankCardInfo> card = boundCard()) {
        auto screen = ViewController::make<QVChangeCardViewController>();
        screen->setMyBankCardInfo(std::move(card));
        push(screen);
        // The optional keeps "no reply" apart from an empty object or array, which are replies too
        // and are fed in by the row test.
        if (data) screen->handleLoadChangeCardData(*data);
        screen->tableView()->layoutIfNeeded();
        return screen;
    }
    // The screen gives no kind for the row of the bound card, which is turned into kCard so that a
    // whole list can be compared in one go.
    static Kinds kinds(QVChangeCardViewController& screen) {
        Kinds out;
        for (std::size_t row = 0; row < screen.itemList().size(); ++row) {
            auto kind = screen.rowKindAt(row);
            out.push_back(kind ? static_cast<long>(*kind) : kCard);
        }
        return out;
    }
    static double height(QVChangeCardViewController& screen, long row) {
        return screen.tableView_heightForRowAtIndexPath(*screen.tableView(),
                                                        IndexPath::indexPathForRow(row, 0));
    }
    // Gives null when the row has no cell or one of another class, so a test that names the cell
    // class also checks which panel the row shows.
    template <class Cell>
    static std::shared_ptr<Cell> cell(QVChangeCardViewController& screen, long row) {
        screen.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(
            screen.tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    // Calls the delegate as a tap would, then lays out, so that the reloaded rows have their cells
    // before a test reads them.
    static void tapRow(QVChangeCardViewController& screen, long row) {
        screen.tableView_didSelectRowAtIndexPath(*screen.tableView(),
                                                 IndexPath::indexPathForRow(row, 0));
        screen.tableView()->layoutIfNeeded();
    }
    static std::vector<std::string> analyticsEvents() {
        return platform::services::Services::shared().appAnalytics().acceptedEventIds();
    }
    // A stand-in new-card form under its name; remembers the card it was given.
    void registerForm() {
        QVAppRoutes::registerScreen(KQVChangeCardBindViewControllerName, [this](const std::any& p) {
            // The pointer cast leaves handed_ alone when the parameter is not a card, and the
            // comparison with the screen's card then fails.
            if (auto c = std::any_cast<std::shared_ptr<QVMyBankCardInfo>>(&p)) handed_ = *c;
            auto form = ViewController::make<QVBaseViewController>();
            // Held weakly, so the fixture does not keep a form alive once it has left the stack.
            form_ = form;
            return form;
        });
    }
    std::shared_ptr<QVMyBankCardInfo> handed_;
    std::weak_ptr<ViewController> form_;
};

// Assets status 1 gives six rows, while 0, 2 and replies without fields give three. In the long
// list the third row follows the withdraw status (1 gives kind 8, 0 gives 4, 2 gives 5) and the
// fifth the level: 1 gives kind 6, while 0 and 5 give 7. The card row is 20 taller when its tip
// shows.
TEST_F(QVChangeCardViewControllerTest, RowsFollowTheAccountState) {
    const struct {
        nlohmann::json data;
        Kinds rows;
        double cardHeight;
        bool tipShown;
    } cases[] = {
        {account(1, 1, 1), {kCard, 2, 8, 3, 6, 1}, 73, true},
        {account(1, 1, 0), {kCard, 2, 8, 3, 7, 1}, 73, true},
        {account(1, 0, 1), {kCard, 2, 4, 3, 6, 1}, 73, true},
        {account(1, 2, 5), {kCard, 2, 5, 3, 7, 1}, 73, true},
        {account(0, 1, 1), {kCard, 0, 1}, 53, false},
        {account(2, 1, 1), {kCard, 0, 1}, 53, false},
        {nlohmann::json::object(), {kCard, 0, 1}, 53, false},
        {nlohmann::json::array(), {kCard, 0, 1}, 53, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        auto screen = entry(c.data);
        EXPECT_EQ(kinds(*screen), c.rows);
        EXPECT_EQ(height(*screen, 0), c.cardHeight);
        auto top = cell<QVChangeCardTopCell>(*screen, 0);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->bottomTipLabel->isHidden(), !c.tipShown);
        EXPECT_EQ(top->bankcardLabel->text(), "招商银行 (4321)");
        EXPECT_FALSE(screen->tableView()->tableFooterView()->isHidden());
        // Goes back to the root, so that each case pushes onto the same stack.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Five characters are enough and give the last four, 2345; exactly four give an empty label, and
// so does a missing bank name.
TEST_F(QVChangeCardViewControllerTest, CardLabelNeedsABankAndMoreThanFourCharacters) {
    const struct {
        const char* number;
        const char* bank;
        const char* text;
    } cases[] = {{"12345", "招商银行", "招商银行 (2345)"},
                 {"1234", "招商银行", ""},
                 {"6225880012344321", "", ""}};
    for (const auto& c : cases) {
        auto screen = entry(account(0, 0, 0), boundCard(c.number, c.bank));
        auto top = cell<QVChangeCardTopCell>(*screen, 0);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->bankcardLabel->text(), c.text) << c.number;
    }
}

// Both options closed at first; the taps follow the accordion, the arrows and the heights
// follow the open option, and a tap reloads the rows from the tapped one down.
TEST_F(QVChangeCardViewControllerTest, AccordionAndPanelHeights) {
    // The panel heights below are for this width, so another width should stop the test here
    // instead of failing on each number.
    ASSERT_EQ(QVDeviceInfo::screenWidth(), 375);
    auto screen = entry(account(1, 0, 1));  // card, 2, 4, 3, 6, 1
    // A closed panel keeps its row and has height 0, so the row numbers stay the same while the
    // options open and close.
    EXPECT_EQ(height(*screen, 2), 0);
    EXPECT_EQ(height(*screen, 4), 0);

    tapRow(*screen, 1);
    EXPECT_TRUE(screen->isChosenChangeCard());
    EXPECT_EQ(height(*screen, 2), 295);
    EXPECT_EQ(height(*screen, 4), 0);
    EXPECT_EQ(cell<QVChangeCardTypeCell>(*screen, 1)->arrowImageName(), KQVChangeCardUpIndex);

    tapRow(*screen, 3);  // the lost-card option takes over
    EXPECT_FALSE(screen->isChosenChangeCard());
    EXPECT_TRUE(screen->isChosenLostCard());
    EXPECT_EQ(height(*screen, 2), 0);
    EXPECT_EQ(height(*screen, 4), 311);
    // Row 1 is not among the rows reloaded by this tap, yet its arrow must turn down as its option
    // closes.
    EXPECT_EQ(cell<QVChangeCardTypeCell>(*screen, 1)->arrowImageName(), KQVChangeCardDownIndex);
    EXPECT_EQ(cell<QVChangeCardTypeCell>(*screen, 3)->arrowImageName(), KQVChangeCardUpIndex);
    // The tap was on row 3 of six rows, so rows 3, 4 and 5 are reloaded.
    const std::vector<IndexPath> reloaded{IndexPath::indexPathForRow(3, 0),
                                          IndexPath::indexPathForRow(4, 0),
                                          IndexPath::indexPathForRow(5, 0)};
    EXPECT_EQ(screen->indexPathArray(), reloaded);
    EXPECT_EQ(screen->tableView()->lastRowAnimation(), TableViewRowAnimation::Automatic);

    tapRow(*screen, 3);  // closes again
    EXPECT_FALSE(screen->isChosenLostCard());
    EXPECT_EQ(height(*screen, 4), 0);

    tapRow(*screen, 0);  // the card row and the panels do nothing
    tapRow(*screen, 2);
    EXPECT_FALSE(screen->isChosenChangeCard());
    EXPECT_FALSE(screen->isChosenLostCard());
    // One event per tap on an option: row 1 once and row 3 twice, since the closing tap counts
    // too. The taps on rows 0 and 2 add nothing. Compared before the loop below, whose taps would
    // add more.
    const std::vector<std::string> events{"card01002", "card01003", "card01003"};
    EXPECT_EQ(analyticsEvents(), events);

    // The lost-card panel is 16 taller than the usable-card panel at both levels, and level 1 adds
    // 72 to each.
    const struct {
        nlohmann::json data;
        double usablePanel, lostPanel;
    } levels[] = {{account(1, 0, 0), 223, 239}, {account(1, 0, 1), 295, 311}};
    for (const auto& l : levels) {
        auto other = entry(l.data);
        tapRow(*other, 1);
        EXPECT_EQ(height(*other, 2), l.usablePanel);
        tapRow(*other, 3);
        EXPECT_EQ(height(*other, 4), l.lostPanel);
    }
}

// The transfer-all panel: method one by default; method two with the high level is the
// taller panel; the method survives closing and opening the option.
TEST_F(QVChangeCardViewControllerTest, TransferAllPanelMethods) {
    // Level 0 keeps 358 for both methods, while level 1 grows to 429 with method two. The height
    // therefore depends on the method and the level together, and the screen has to learn of the
    // switch made inside the cell.
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        auto screen = entry(account(1, 1, level));  // card, 2, 8, 3, 6/7, 1
        tapRow(*screen, 1);
        EXPECT_EQ(height(*screen, 2), 358);
        auto panel = cell<QVChangeCardCanTransferAllCell>(*screen, 2);
        ASSERT_TRUE(panel);
        panel->handleSwitchToMethodTwo();
        EXPECT_EQ(screen->transferType(), QVChangeCardTransferTypeMethodTwo);
        EXPECT_EQ(height(*screen, 2), level == 1 ? 429 : 358);
        // Closes and opens the option. The panel is then looked up again, because the reload may
        // have put another cell in the row; the chosen method has to come from the screen.
        tapRow(*screen, 1);
        tapRow(*screen, 1);
        panel = cell<QVChangeCardCanTransferAllCell>(*screen, 2);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->transferType(), QVChangeCardTransferTypeMethodTwo);
        // Method two has one view per level, and the one that fits the level must be showing.
        EXPECT_FALSE(
            (level == 1 ? panel->methodTwoWithHighLevelView : panel->methodTwoWithLowLevelView)
                ->isHidden());
        EXPECT_TRUE(panel->methodOneView->isHidden());
    }
}

// Where the buttons lead, with and without the refusal tip, with and without the form.
TEST_F(QVChangeCardViewControllerTest, ButtonsLeadOn) {
    // Method one: the asset details with the card, tip or not.
    auto screen = entry(account(1, 1, 1, "请联系客服"));
    tapRow(*screen, 1);
    cell<QVChangeCardCanTransferAllCell>(*screen, 2)->handleChangeCardEvent();
    settle();
    auto details = topAs<QVChangeCardDetailsViewController>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->myBankCardInfo(), screen->myBankCardInfo());
    root_->popToViewController(screen, false);
    settle();

    // Method two and the panels: the tip, and the screen stays.
    cell<QVChangeCardCanTransferAllCell>(*screen, 2)->handleSwitchToMethodTwo();
    cell<QVChangeCardCanTransferAllCell>(*screen, 2)->handleChangeCardEvent();
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(toastText(), "请联系客服");
    // Hidden so that the next check of the same text can't be met by this toast.
    QVToastView::sharedToastView()->hide();
    tapRow(*screen, 3);
    cell<QVChangeCardDetailsCell>(*screen, 4)->handleChangeCardEvent();
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(toastText(), "请联系客服");
    QVToastView::sharedToastView()->hide();

    // Without a tip and without the form in this build: the unavailable toast.
    // A build without the form (the shell registers it when the app's screens are installed).
    QVAppRoutes::registerScreen(
        KQVChangeCardBindViewControllerName,
        [](const std::any&) -> std::shared_ptr<ViewController> { return nullptr; });
    // Level 0 puts the low-level panel in row 4, so the cell class differs from the one used
    // above, while the button has to lead the same way.
    auto plain = entry(account(1, 0, 0));
    tapRow(*plain, 3);
    cell<QVChangeCardDetailsLowSecurityLevelCell>(*plain, 4)->handleChangeCardEvent();
    EXPECT_EQ(top(), plain);
    EXPECT_EQ(toastText(), KQVChangeCardUnavailable);
    QVToastView::sharedToastView()->hide();

    // With the form: pushed with the bound card.
    registerForm();
    // The same cell as before: the form is looked up by name at the moment of the press, so a
    // later registration takes effect on a screen that is already open.
    cell<QVChangeCardDetailsLowSecurityLevelCell>(*plain, 4)->handleChangeCardEvent();
    settle();
    EXPECT_EQ(top(), form_.lock());
    EXPECT_EQ(handed_, plain->myBankCardInfo());
}

// Without assets there is nothing to choose, so the panel sits open in row 1 and the footer cell
// in row 2. The tip that stops method two and the lost-card panel must not stop this button.
TEST_F(QVChangeCardViewControllerTest, NoAssetsPanelIgnoresTheTipAndSafetyTipsOpenThePage) {
    registerForm();
    auto screen = entry(account(0, 0, 0, "请联系客服"));
    cell<QVChangeCardNoAssetsCell>(*screen, 1)->handleChangeCardEvent();
    settle();
    EXPECT_EQ(top(), form_.lock());
    EXPECT_EQ(handed_, screen->myBankCardInfo());
    // Leading on from this panel sends no event; the safety-tips button below sends the first one.
    EXPECT_TRUE(analyticsEvents().empty());
    root_->popToViewController(screen, false);
    settle();

    cell<QVChangeCardBottomCell>(*screen, 2)->handleLostBankCardButtonEvent();
    settle();
    // A recording screen takes the place of the web page, so the address can be read without
    // loading anything.
    auto web = topAs<QVRecordingWebScreen>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url, QVBaseLibCommon::baseH5URL() + "app/safety_tips.html");
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"card01004"});
}

TEST(QVChangeCardCellsTest, PanelsAndTabs) {
    // The size class is shared by the whole process and another test changes it, so it is set here
    // for the heights that follow.
    platform::ui::Screen::mainScreen().setSizeClass(3);
    auto panel = View::make<QVChangeCardDetailsCell>();
    panel->setCellType(QVChangeCardCellTypeAvailable);
    EXPECT_EQ(panel->contentTitleLabel->text(), QVChangeCardPanelCell::kAvailableTitle);
    // The same cell is switched over, so the second title must replace the first.
    panel->setCellType(QVChangeCardCellTypeLost);
    EXPECT_EQ(panel->contentTitleLabel->text(), QVChangeCardPanelCell::kLostTitle);
    // Line spacing is part of the attributed text, so it is read from the attributes at the first
    // character.
    auto style = panel->contentTitleLabel->attributedText().attributesAt(0).paragraphStyle;
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing, 4);
    EXPECT_EQ(QVChangeCardNoAssetsCell::cellHeight(), 211);

    auto tabs = View::make<QVChangeCardCanTransferAllCell>();
    // Two separate reports: one for the button that leads on, one for a tap on a method tab. Both
    // carry the method as a number.
    std::vector<std::uint64_t> reported, tapped;
    tabs->changeCardEventBlock = [&](std::uint64_t t) { reported.push_back(t); };
    tabs->changeTapEventBlock = [&](std::uint64_t t) { tapped.push_back(t); };
    tabs->layoutIfNeeded();
    tabs->changeCardTransferButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(tabs->methodOneView->isHidden());
    // The level is set before the switch, so method two opens with its low-level view.
    tabs->setSecurityLevel(0);
    tabs->handleSwitchToMethodTwo();
    // A repeated tap on the open tab is still reported, hence two entries in tapped, and leaves
    // the same view showing.
    tabs->handleSwitchToMethodTwo();
    EXPECT_FALSE(tabs->methodTwoWithLowLevelView->isHidden());
    EXPECT_TRUE(tabs->methodTwoWithHighLevelView->isHidden());
    EXPECT_EQ(tabs->typeTwoView->backgroundColor(), QVColor::colorWithValue(0xFFFCFCFC));
    EXPECT_EQ(tabs->typeOneLabel->textColor(), QVColor::colorWithValue(0xFF999999));
    tabs->changeCardNotTransferAndLowLevelButton->sendActionsForControlEvents(
        ControlEventTouchUpInside);
    // The transfer button was pressed while method one was open and reports 0; the low-level
    // button of method two reports 2.
    EXPECT_EQ(reported, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(tapped, (std::vector<std::uint64_t>{2, 2}));
}

// Through qv-server: the registered entry loads the seeded account; failures keep the rows.
TEST_F(QVChangeCardViewControllerTest, LoadsThroughTheServer) {
    // The entry is made by name below, which needs the app's routes to be registered first.
    AppDelegate::installRoutes();
    startServerWithUser({{"changeCardSecurityLevel", 1}});
    std::string why;
    // 10000 hundredths, that is 100.00, give the account assets, and the seeded level 1 adds the
    // high-level panel: together the long list expected below.
    ASSERT_TRUE(qvserver::applyAccountMoney(server_->core().store(), server_->ledger(),
                                            server_->core().store().userByPhone(kPhone)->userId,
                                            {{"demandFen", 10000}}, &why))
        << why;
    auto screen = std::dynamic_pointer_cast<QVChangeCardViewController>(
        QVAppRoutes::makeScreen("QVChangeCardViewController", boundCard()));
    ASSERT_TRUE(screen);
    push(screen);
    // The row list stays empty until the answer comes, so a filled list marks the end of the load.
    ASSERT_TRUE(qvRunLoopUntil([&] { return !screen->itemList().empty(); }));
    EXPECT_EQ(kinds(*screen), (Kinds{kCard, 2, 8, 3, 6, 1}));
    EXPECT_EQ(toastText(), "") << "the loading toast is gone";

    qvserver::Fault fault;
    fault.kind = qvserver::Fault::Kind::Error;
    fault.errorCode = -1;
    fault.message = "系统繁忙";
    fault.path = "v1/bankCard/change/account/balance";
    server_->core().injectFault(fault);
    screen->loadDataNetRequest();
    // Waiting for the toast makes sure the failure has been handled before the rows are compared
    // with those of the first load.
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText() == "系统繁忙"; })) << toastText();
    EXPECT_EQ(kinds(*screen), (Kinds{kCard, 2, 8, 3, 6, 1}));

    platform::HttpClient::setOffline(true);
    screen->loadDataNetRequest();
    // Without a network the shared bad-network view is laid over this screen; its superview tells
    // which screen holds it.
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return QVNetWorkBadView::sharedNetWorkBadView()->superview() == screen->view(); }));
    // The switch is global, so it goes back before the next test runs.
    platform::HttpClient::setOffline(false);
}

}  // namespace
