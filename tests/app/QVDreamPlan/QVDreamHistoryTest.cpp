// The dream plan history: the screen's segments by where it was opened from, the paged
// lists (20 a page, the last row's cursor, no row twice, a reply asked before a reload
// dropped), the row that opens its plan, and goldens of screen classes 1, 2 and 5.

#include <gtest/gtest.h>

#include <set>

#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// n plans of one state, ids h00, h01, ... (the newest first by id).
json historyPlans(int n, int status) {
    // Every plan gets the same dates, so only the id and the title made from it tell two rows
    // apart.
    json plans = json::array();
    for (int i = 0; i < n; ++i) {
        char id[16];  // room for any int
        // Padding to two digits keeps text order equal to number order: h09 sorts before h10. That
        // holds up to h99, as "h100" would sort before "h11".
        std::snprintf(id, sizeof id, "h%02d", i);
        plans.push_back({{"id", id},
                         {"title", std::string("梦想") + id},
                         {"goal", "1000.00"},
                         {"status", status},
                         {"createDate", "2026-03-01"},
                         {"stopDate", "2026-06-01"}});
    }
    return plans;
}

TEST(QVDreamHistoryParserTest, RowsAreObjectsWithTextValues) {
    auto parser = QVDreamPlanAssetsDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(json{{"dreamPlanDetailList",
                                    {{{"dreamPlanId", 12}, {"planTitle", "a"}, {"indexId", "i1"}},
                                     3,
                                     "x",
                                     {{"planAmount", nullptr}, {"planTime", true}}}}});
    // Of the four elements only the two objects become rows. The size is asserted because the next
    // lines index into the list.
    ASSERT_EQ(parser->itemList().size(), 2u);
    // A number in the reply is turned into text, so 12 is read as "12".
    EXPECT_EQ(parser->itemList()[0]->dreamPlanId, "12");
    EXPECT_EQ(parser->itemList()[0]->indexId, "i1");
    // Null and a boolean both end as empty text, not as "null" or "true".
    EXPECT_EQ(parser->itemList()[1]->planAmount, "");
    EXPECT_EQ(parser->itemList()[1]->planTime, "");
    // A second reply on the same parser, with text where the array belongs, leaves no rows and
    // also clears the two from before.
    parser->setDataDictionary(json{{"dreamPlanDetailList", "none"}});
    EXPECT_TRUE(parser->itemList().empty());
    // The first page has no cursor yet: the empty start index is still sent as a key, and the
    // stopped type goes out as dataType 3.
    auto request = QVLoadDreamPlanAssetsRequest::initWithStartIndex(
        "", 20, QVDreamPlanAssetsDetailListTypeStopped);
    EXPECT_EQ(*request->requestParameters(),
              (json{{"startIndex", ""}, {"dataType", 3}, {"count", 20}}));
}

class QVDreamHistoryTest : public QVDreamSaveInTestBase {
  protected:
    // Opens the screen the way its two callers do. The opener's values are set before the push, so
    // they are in place when the screen first appears, and the replies have settled by the time it
    // is returned.
    std::shared_ptr<QVDreamPlanAssetsViewController> openHistory(bool fromList, long index,
                                                                 std::string amount = "") {
        auto screen = ViewController::make<QVDreamPlanAssetsViewController>();
        screen->setIsFromList(fromList);
        screen->setSelectedIndex(index);
        screen->setPlanAmount(std::move(amount));
        push(screen);
        settleNetwork();
        settle();
        return screen;
    }
    // Counts the requests of the whole test so far, so a test that opens a second screen has to
    // compare against an earlier count.
    std::size_t historyRequests() { return requestsTo("/app/v1/plan/dreamPlan/detailList").size(); }
};

TEST_F(QVDreamHistoryTest, SegmentsFollowTheOpener) {
    makeUser();
    seedPlans(json::array(), 0);
    auto fromList = openHistory(true, 1, "--");
    // Opened from the plan list there are two segments, types 2 and 3, and index 1 preselects the
    // second.
    ASSERT_EQ(fromList->listViewControllers().size(), 2u);
    EXPECT_EQ(fromList->listViewControllers()[0]->dreamPlanAssetsDetailListType(), 2u);
    EXPECT_EQ(fromList->listViewControllers()[1]->dreamPlanAssetsDetailListType(), 3u);
    EXPECT_TRUE(fromList->headerView()->isHidden());
    EXPECT_EQ(fromList->segmentControl()->selectedIndex(), 1);
    EXPECT_FALSE(fromList->scrollView()->isHidden());
    // Two requests for two lists: the one that is not selected loads as well.
    EXPECT_EQ(historyRequests(), 2u) << "every list loads at once";
    root_->popToRootViewControllerAnimated(false);
    settle();

    auto fromAssets = openHistory(false, 0, "56.78");
    ASSERT_EQ(fromAssets->listViewControllers().size(), 3u);
    EXPECT_FALSE(fromAssets->headerView()->isHidden());
    // The amount passed by the opener is shown unchanged; in the list form above the header that
    // holds it is hidden.
    EXPECT_EQ(fromAssets->amountLabel()->text(), "56.78");
    EXPECT_EQ(fromAssets->segmentControl()->selectedIndex(), 0);

    // Back from a plan reloads every list from its first page; the first appearance did not.
    const auto before = historyRequests();
    push(ViewController::make<QVBaseViewController>());
    root_->popViewControllerAnimated(false);
    settleNetwork();
    // One request for each of the three lists. The difference is checked because the total also
    // holds the requests of the first screen.
    EXPECT_EQ(historyRequests(), before + 3);
}

TEST_F(QVDreamHistoryTest, PagesWithoutRepeatsAndDropsStaleReplies) {
    makeUser();
    // 25 plans make one full page of 20 and a rest of 5, and status 3 puts them all in the list of
    // type 3.
    seedPlans(historyPlans(25, 3), 0);
    auto screen = openHistory(true, 1);
    auto stopped = screen->listViewControllers()[1];
    ASSERT_EQ(stopped->itemList().size(), 20u);
    auto footer = stopped->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->isHidden()) << "a full page offers more";
    // The next page is asked for from this cursor, so it has to be the last row's indexId.
    EXPECT_EQ(stopped->startIndex(), stopped->itemList().back()->indexId);

    // A next page asked and then overtaken by a reload: only the reload's rows stay.
    stopped->handleAssetsDetailListLoadMoreEvent(nullptr);
    stopped->handleAssetsDetailListLoadInitDataEvent(nullptr);
    settleNetwork();
    settle();
    // Had the overtaken reply been appended too, there would be 25 rows here.
    EXPECT_EQ(stopped->itemList().size(), 20u);

    stopped->handleAssetsDetailListLoadMoreEvent(nullptr);
    stopped->handleAssetsDetailListLoadMoreEvent(nullptr);  // one next page at a time
    settleNetwork();
    settle();
    // 20 rows plus the remaining 5. If the second call had also sent a request and its rows were
    // kept, there would be 30.
    ASSERT_EQ(stopped->itemList().size(), 25u);
    std::set<std::string> ids;
    // The row count alone would miss a repeat that stands in for a missing plan; the set would
    // then hold 24 ids.
    for (const auto& row : stopped->itemList()) ids.insert(row->dreamPlanId);
    EXPECT_EQ(ids.size(), 25u) << "no row twice";

    // A row opens its plan with the list's type.
    stopped->handleSelectRow(3);
    settle();
    auto detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->dreamPlanId(), stopped->itemList()[3]->dreamPlanId);
    EXPECT_EQ(detail->dreamPlanAssetsDetailListType(), 3);
}

TEST_F(QVDreamHistoryTest, GoldenHistory) {
    makeUser();
    seedPlans(historyPlans(4, 3), 0);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        // The window and the root view are resized before the screen opens, so it is laid out for
        // this class from the start.
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        settle();
        // Index 2 exists only in the form with three segments, hence fromList is false.
        openHistory(false, 2, "1,234.56");
        settle(2);
        window_->layoutIfNeeded();
        const std::string name = "dreamhistory_class" + std::to_string(sizeClass);
        qvtest::expectMatchesGoldenPNG(
            platform::render::renderToPNGData(*window_, 2),
            std::string(KQVSourceDir) + "/tests/app/QVDreamPlan/golden/" + name + ".png", name);
        // Each round starts from the root again, so the next class draws a newly made screen.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
