// The total-assets breakdown: the rows a reply gives (in-progress rows, spacer, plan
// states, missing objects), the lines of the in-progress rows across replies, refused
// replies, the reused records, and the page against qv-server's ledger.

#include <gtest/gtest.h>

#include "QVCommonUI/QVCommonCell/QVCommonOneLineCell.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"
#include "QVHome/View/QVHomeTotalAssetsCells.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

// Wraps data in the control block that the page checks before it reads any rows. The defaults,
// type 161 and error 0, make a reply the page accepts, and tests of refusal change one of them.
nlohmann::json assetsEnvelope(const nlohmann::json& data, long type = 161, long error = 0,
                              const std::string& message = "") {
    return {
        {"control", {{"type", type}, {"error", error}, {"message", message}, {"serverTime", 1000}}},
        {"data", data}};
}

// The starting reply, with nothing in progress and no plan joined. The buying and withdrawing
// amounts are empty texts, which count as no amount, so it gives five rows: the header, the
// current assets, the two plans and the invitation. Tests change single fields of it.
nlohmann::json assetsReply() {
    return {{"totalAssets", "1,300.00"},
            {"privilegePrincipalInfo",
             {{"privilegePrincipal", ""}, {"inviteUrl", "https://h5/invite"}, {"linkUrl", "l"}}},
            {"waitMatchAssets", "100.00"},
            {"matchedAssets", "1,200.00"},
            {"matchedAssetsLinkUrl", "https://h5/matched"},
            {"waitMatchAssetsSevenDayYield", "4.2350%"},
            {"matchedAssetsSevenDayYield", "4.1000%"},
            {"currentAssetsInfo", {{"currentAssets", "1,300.00"}}},
            {"addRateAssetsInfo", {{"assets", "0.00"}, {"joinAddRateStatus", 0}}},
            {"dreamPlanInfo", {{"assets", "0.00"}, {"joinDreamPlanStatus", 0}}},
            {"buyingAssets", ""},
            {"withdrawInfo", {{"withdrawProcessing", ""}}}};
}

// Most tests here hand replies straight to handleUpdateTotalAssets on a page that was never
// pushed, so no server is needed. Those that check navigation or the network push the page and
// start one.
class QVHomeTotalAssetsPageTest : public QVHomeAssetsTest {
  protected:
    // A page whose view has loaded but which has not appeared (so it sends nothing).
    std::shared_ptr<QVHomeTotalAssetsViewController> loadedPage() {
        // Asking for view() is what loads the table. The window's bounds give it a real size
        // without putting the page on screen.
        auto page = ViewController::make<QVHomeTotalAssetsViewController>();
        page->view()->setFrame(window_->bounds());
        return page;
    }
    // The rows by name, in order.
    static std::vector<std::string> rowNames(const QVHomeTotalAssetsViewController& page) {
        std::vector<std::string> names;
        // rowKindAt gives an empty optional past the last row, which ends the loop. A page that
        // has had no good reply has no rows, so the list is then empty.
        for (std::size_t row = 0; page.rowKindAt(row); ++row) {
            switch (*page.rowKindAt(row)) {
                case QVHomeTotalAssetsViewController::RowKind::MatchStatus:
                    names.push_back("header");
                    break;
                case QVHomeTotalAssetsViewController::RowKind::Spacer:
                    names.push_back("spacer");
                    break;
                case QVHomeTotalAssetsViewController::RowKind::Asset:
                    // assetAt is asked just for asset rows, as the header and the spacer have no
                    // asset record to name.
                    names.push_back(std::to_string(page.assetAt(row)->itemType));
                    break;
            }
        }
        return names;
    }
};

// Which rows a reply gives: in-progress rows only with their amounts, one spacer before
// them, buying before withdrawing, the invitation always last.
TEST_F(QVHomeTotalAssetsPageTest, RowsFollowTheReply) {
    struct Case {
        const char* name;
        nlohmann::json patch;
        std::vector<std::string> rows;
    };
    // In the expected rows, 1 is the current assets, 4 and 9 the two plans, 7 buying, 3
    // withdrawing, 10 another position and 2 the invitation. An amount may come as a number, as
    // 12.5 does, but a withdrawInfo that is plain text counts as no withdrawal.
    const Case cases[] = {
        {"nothing in progress", nlohmann::json::object(), {"header", "1", "4", "9", "2"}},
        {"buying only", {{"buyingAssets", "50.00"}}, {"header", "1", "4", "9", "spacer", "7", "2"}},
        {"withdrawing only",
         {{"withdrawInfo", {{"withdrawProcessing", "20.00"}}}},
         {"header", "1", "4", "9", "spacer", "3", "2"}},
        {"both",
         {{"buyingAssets", "50.00"}, {"withdrawInfo", {{"withdrawProcessing", "20.00"}}}},
         {"header", "1", "4", "9", "spacer", "7", "3", "2"}},
        {"no withdrawal object", {{"withdrawInfo", nullptr}}, {"header", "1", "4", "9", "2"}},
        {"withdrawal object of another kind",
         {{"withdrawInfo", "20.00"}, {"buyingAssets", 12.5}},
         {"header", "1", "4", "9", "spacer", "7", "2"}},
        // Every other position the total counts has its row after the plans.
        {"other positions",
         {{"otherAssetsList",
           {{{"title", "七天计划"}, {"assets", "2000.00"}, {"pageName", "P"}},
            {{"title", "工资计划"}, {"assets", "1000.00"}},
            "not a row"}}},
         {"header", "1", "4", "9", "10", "10", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = assetsReply();
        // A merge patch removes a key whose value is null, so the case without a withdrawal object
        // really lacks the key. Objects are merged field by field, while texts, numbers and arrays
        // replace the old value.
        reply.merge_patch(c.patch);
        auto page = loadedPage();
        page->handleUpdateTotalAssets(assetsEnvelope(reply));
        EXPECT_EQ(rowNames(*page), c.rows);
        // The table's own row count must agree with the rows listed by the page, or the table
        // would ask for rows that do not exist.
        EXPECT_EQ(page->tableView_numberOfRowsInSection(*page->tableView(), 0),
                  static_cast<long>(c.rows.size()));
        if (c.patch.contains("otherAssetsList")) {
            auto cell = std::dynamic_pointer_cast<QVHomeTatalAssetsPlanJoinedCell>(
                page->tableView_cellForRowAtIndexPath(*page->tableView(), {0, 4}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->planNameLabel->text(), "七天计划");
            EXPECT_EQ(page->assetAt(5)->amountText, "1000.00");
            EXPECT_EQ(page->assetAt(4)->pageName, "P");
        }
    }
    // No patch touches the total, so after the last case the shared value must still be the one
    // from the reply.
    EXPECT_EQ(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets(), "1,300.00");
}

// Plan rows: joined (1 as a number or a text) shows the amount, anything else the join
// button with its plan's title and width.
TEST_F(QVHomeTotalAssetsPageTest, PlanRowsByJoinState) {
    struct Case {
        const char* name;
        // Kept as JSON so that one table can hold numbers, texts and null, just as a reply may
        // carry them.
        nlohmann::json addRateStatus;
        nlohmann::json dreamStatus;
        bool addRateJoined;
        bool dreamJoined;
    };
    const Case cases[] = {
        {"numbers", 1, 1, true, true},
        {"text one", "1", 0, true, false},
        {"two and null", 2, nullptr, false, false},
        {"zero and text", 0, "1", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = assetsReply();
        reply["addRateAssetsInfo"] = {{"assets", "300.00"}, {"joinAddRateStatus", c.addRateStatus}};
        reply["dreamPlanInfo"] = {{"assets", "80.00"}, {"joinDreamPlanStatus", c.dreamStatus}};
        auto page = loadedPage();
        page->handleUpdateTotalAssets(assetsEnvelope(reply));
        auto& table = *page->tableView();
        // Row 2 is the rate plan and row 3 the dream plan. The separator's inset belongs to the
        // row and not to the join state: it is 19 for the first and 0 for the second in both
        // branches below.
        for (auto [row, joined, name, amount, title, width, inset] :
             {std::tuple{2L, c.addRateJoined, "加息计划", "300.00", "加息计划提升收益", 124.0,
                         19.0},
              std::tuple{3L, c.dreamJoined, "梦想计划", "80.00", "加入计划", 80.0, 0.0}}) {
            SCOPED_TRACE(name);
            if (joined) {
                // The join state decides the class of the cell, so a wrong state fails at the
                // ASSERT_TRUE below before any label is read.
                auto cell = cellAt<QVHomeTatalAssetsPlanJoinedCell>(table, row);
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->planNameLabel->text(), name);
                EXPECT_EQ(cell->planAmountLabel->text(), amount);
                EXPECT_EQ(cell->lineImageViewLeftConstraint->constant(), inset);
            } else {
                auto cell = cellAt<QVHomeTotalAssetsPlanUnJoinCell>(table, row);
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->planNameLabel->text(), name);
                EXPECT_EQ(cell->joinButton->titleForState(ControlStateNormal), title);
                EXPECT_EQ(cell->joinButtonWidthConstraint->constant(), width);
                EXPECT_EQ(cell->lineImageViewLeftConstraint->constant(), inset);
            }
        }
    }
}

// The buying row's bottom line hides while a withdrawing row follows it, and the
// withdrawing row's top line is inset while a buying row precedes it; both return when a
// later reply drops the other row.
TEST_F(QVHomeTotalAssetsPageTest, InProgressLinesFollowEachOther) {
    // One page and one table take all three replies, because the point is that nothing set for an
    // earlier reply stays behind.
    auto page = loadedPage();
    auto& table = *page->tableView();
    auto both = assetsReply();
    both["buyingAssets"] = "50.00";
    both["withdrawInfo"] = {{"withdrawProcessing", "20.00"}};
    page->handleUpdateTotalAssets(assetsEnvelope(both));
    // The spacer is row 4, so buying is 5 and withdrawing 6. With just one of them in progress,
    // that one is row 5.
    auto buying = cellAt<QVCommonOneLineCell>(table, 5);
    auto withdrawing = cellAt<QVHomeTotalAssetsWithdrawalCell>(table, 6);
    ASSERT_TRUE(buying && withdrawing);
    EXPECT_EQ(buying->titleLabel->text(), "买入处理中");
    EXPECT_EQ(buying->descriptionLabel->text(), "50.00");
    EXPECT_TRUE(buying->bottomImageView->isHidden());
    EXPECT_EQ(withdrawing->topImageViewLeftCpmstraint->constant(), 20);

    auto withdrawOnly = assetsReply();
    withdrawOnly["withdrawInfo"] = {{"withdrawProcessing", "20.00"}};
    page->handleUpdateTotalAssets(assetsEnvelope(withdrawOnly));
    withdrawing = cellAt<QVHomeTotalAssetsWithdrawalCell>(table, 5);
    ASSERT_TRUE(withdrawing);
    // The inset of 20 belongs to a withdrawing row under a buying row. Alone after the spacer, its
    // line must start at the edge again.
    EXPECT_EQ(withdrawing->topImageViewLeftCpmstraint->constant(), 0);

    auto buyOnly = assetsReply();
    buyOnly["buyingAssets"] = "50.00";
    page->handleUpdateTotalAssets(assetsEnvelope(buyOnly));
    buying = cellAt<QVCommonOneLineCell>(table, 5);
    ASSERT_TRUE(buying);
    // With no withdrawing row after it, the line hidden by the first reply must be visible again,
    // at full width.
    EXPECT_FALSE(buying->bottomImageView->isHidden());
    EXPECT_EQ(buying->bottomImageViewLeftConstraint->constant(), 0);
}

// A reply of another type or with an error keeps the rows of the last success; the type
// is checked even when the error is 0, and a code that ends the login shows nothing.
TEST_F(QVHomeTotalAssetsPageTest, RefusedRepliesKeepTheRows) {
    auto page = push(ViewController::make<QVHomeTotalAssetsViewController>());
    // Gives the page a first success, so that there are rows for the refused replies to leave
    // alone.
    page->handleUpdateTotalAssets(assetsEnvelope(assetsReply()));
    const auto rows = rowNames(*page);
    ASSERT_EQ(rows.size(), 5u);
    struct Case {
        const char* name;
        nlohmann::json envelope;
        std::string toast;
    };
    auto withBuying = assetsReply();
    // The refused replies carry a buying amount on purpose. If one were taken, a spacer and a
    // buying row would make seven rows out of five, so equal rows prove that it was dropped.
    withBuying["buyingAssets"] = "50.00";
    // The first case has error 0 and fails on its type alone, so the page shows its own general
    // text. The second shows the server's message. The third has a message too, but its code ends
    // the login, so no toast may appear.
    const Case cases[] = {
        {"other type", assetsEnvelope(withBuying, 113), "您请求的服务暂无响应"},
        {"server error", assetsEnvelope(withBuying, 161, -1, "系统繁忙"), "系统繁忙"},
        {"login ended", assetsEnvelope(withBuying, 161, -20401, "请重新登录"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast is one shared view. Without this, the message of the case before could still
        // be there and hide a missing or unwanted one.
        QVToastView::sharedToastView()->hide();
        page->handleUpdateTotalAssets(c.envelope);
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(rowNames(*page), rows);
    }
}

// The parser's records are refilled in place: the second reply's missing fields become
// empty, numbers become their decimal text.
TEST_F(QVHomeTotalAssetsPageTest, RecordsAreRefilledFromEachReply) {
    // The parser hands out shared records and fills the same ones again on each reply. Whoever
    // keeps a record therefore sees the values of the latest reply, not of the one it was taken
    // from.
    auto parser = QVHomeLoadTotalAssetsParser::jsonParserWithSelfClass();
    auto reply = assetsReply();
    // These fields are filled first so that the second reply, which leaves them out, has something
    // to clear.
    reply["privilegePrincipalInfo"]["privilegePrincipal"] = "888.00";
    reply["addRateAssetsInfo"] = {{"assets", "300.00"},
                                  {"joinAddRateStatus", 1},
                                  {"addRateIntroduceUrl", "https://h5/addrate"}};
    parser->setSourceData(assetsEnvelope(reply));
    auto status = parser->matchStatusItem();
    auto addRate = parser->addRatePlaningItem();
    EXPECT_EQ(status->experienceGoldAssets, "888.00");
    EXPECT_EQ(addRate->planIntroduceUrl, "https://h5/addrate");

    // Carries just two amounts, both as numbers: 1200.5 becomes "1200.5" and 1200 becomes "1200",
    // with no decimals added.
    parser->setSourceData(assetsEnvelope(
        {{"totalAssets", 1200.5}, {"currentAssetsInfo", {{"currentAssets", 1200}}}}));
    // Compares the pointers, so it fails if the parser makes a new record, even one with equal
    // contents.
    EXPECT_EQ(parser->matchStatusItem(), status) << "the same record, refilled";
    EXPECT_EQ(status->totalAssets, "1200.5");
    EXPECT_EQ(parser->currentAssetsItem()->amountText, "1200");
    EXPECT_EQ(status->experienceGoldAssets, "");
    EXPECT_EQ(status->waitMatchAssets, "");
    // The whole addRateAssetsInfo object is missing here, not just its fields, and the record must
    // still be emptied. Otherwise the plan would go on showing as joined with the old 300.00.
    EXPECT_EQ(addRate->amountText, "");
    EXPECT_EQ(addRate->joinPlanType, 0);
    EXPECT_EQ(addRate->planIntroduceUrl, "");
    EXPECT_EQ(parser->experienceGoldAssetsItem()->inviteUrl, "");
}

// The header's descriptions follow the experience gold.
TEST_F(QVHomeTotalAssetsPageTest, HeaderShowsExperienceGoldOnlyWhenThereIsSome) {
    for (const char* gold : {"", "888.00"}) {
        SCOPED_TRACE(gold);
        auto reply = assetsReply();
        reply["privilegePrincipalInfo"]["privilegePrincipal"] = gold;
        auto page = loadedPage();
        page->handleUpdateTotalAssets(assetsEnvelope(reply));
        auto header = cellAt<QVHomeTotalAssetsInfoCell>(*page->tableView(), 0);
        ASSERT_TRUE(header);
        // The std::string makes this compare the text. Comparing the two char pointers would
        // compare addresses instead.
        const bool has = std::string(gold) != "";
        // The two descriptions exclude each other: exactly one is visible, and the experience gold
        // label goes with the second.
        EXPECT_EQ(header->totalAssetsDescriptionWithoutExperienceMoneyLabel->isHidden(), has);
        EXPECT_EQ(header->totalAssetsDescriptionLabel->isHidden(), !has);
        EXPECT_EQ(header->experienceMoneyLabel->isHidden(), !has);
        EXPECT_EQ(header->totalAssetsAmountLabel->text(), "1,300.00");
        EXPECT_EQ(header->tobeMatchAssetsLabel->text(), "100.00");
        EXPECT_EQ(header->toBeMatchEarningRateButton->titleForState(ControlStateNormal), "4.2350%");
    }
}

// Against qv-server: the header and rows show the ledger's figures after purchases; the
// waiting part opens the wait-to-be-matched page and the current row the current assets.
TEST_F(QVHomeTotalAssetsPageTest, ShowsTheLedgerAfterAPurchase) {
    startServerWithUser();
    // Amounts are in hundredths and ages in milliseconds. 500000 and 2500 make 502500, which the
    // server sends as "5025.00", and the page shows that text as it came.
    buy(500000, 3 * qvserver::kDayMs);  // 5,000.00 matched by now
    buy(2500, 1000);                    // 25.00 bought a second ago, waiting
    auto page = push(ViewController::make<QVHomeTotalAssetsViewController>());
    // Row 0 does not exist until a good reply has been handled, so this waits for the rows
    // themselves.
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->rowKindAt(0).has_value(); }));
    auto header = cellAt<QVHomeTotalAssetsInfoCell>(*page->tableView(), 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->totalAssetsAmountLabel->text(), "5025.00");
    EXPECT_EQ(header->tobeMatchAssetsLabel->text(), "25.00");
    EXPECT_EQ(header->haveMatchAssetsLabel->text(), "5000.00");
    auto current = cellAt<QVHomeTotalAssetsCell>(*page->tableView(), 1);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->totalAssetAmountLabel->text(), "5025.00");
    EXPECT_EQ(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets(), "5025.00");
    EXPECT_EQ(toastText(), "") << "the loading toast is gone";

    // Calls the block the page set on the cell, which tests the jump without needing a touch at
    // the right place.
    header->homeTotalAssetsJumpToNotMatchEventBlock();
    settle();
    EXPECT_TRUE(topAs<QVHomeWaitToBeMatchViewController>());
    // Back to the assets page first, so that the second jump starts from there and not from the
    // page just opened.
    root_->popViewControllerAnimated(false);
    settle();
    current->homeTotalAssetsEventBlock();
    settle();
    EXPECT_TRUE(topAs<QVHomeTotalAssetsCurrentViewController>());
}

// No connection on the first load covers the page with the network view; after a success
// the same failure keeps the rows and shows nothing.
TEST_F(QVHomeTotalAssetsPageTest, NoConnection) {
    startServerWithUser();
    // Set before the push, because the page sends its first request as soon as it appears.
    platform::HttpClient::setOffline(true);
    auto page = push(ViewController::make<QVHomeTotalAssetsViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return networkBadViewOn(page); }));
    // The network view is one shared instance. It is taken off by hand so that finding none at the
    // end says something about the second failure and not the first.
    QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
    platform::HttpClient::setOffline(false);
    // Asks again on the same page, which from here on has had a success, and that is what changes
    // how the next failure is handled.
    page->totalAssetsNetRequest();
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->rowKindAt(0).has_value(); }));

    platform::HttpClient::setOffline(true);
    // Taken before the failing request, so the comparison at the end shows that the failure
    // neither removed nor added rows.
    const auto before = rowNames(*page);
    page->totalAssetsNetRequest();
    ASSERT_TRUE(qvRunLoopUntil([&] { return toastText().empty(); }));
    settle();
    EXPECT_FALSE(networkBadViewOn(page));
    EXPECT_EQ(rowNames(*page), before);
}

}  // namespace
