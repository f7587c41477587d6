// The dream plan list page: the reply's cards and bottom area, the progress carry-over from
// the retained list (only changed cards animate, from their old value), the reloads asked by
// setIsAnimationRepeat: and by dreamPlanLoadDataBlock, the bars counting on the manual
// clock, the history entry, back to the root, and goldens of screen classes 1, 2 and 5.

#include <gtest/gtest.h>

#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "QVDreamPlan/View/QVDreamPlanListCell.h"
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Wraps the cards in the control and data envelope the parser reads. The total stays fixed, so two
// replies differ only in their cards unless showAdd is given.
json listReply(const json& cards, int showAdd = 1) {
    return {{"control", {{"type", 414}, {"error", 0}}},
            {"data",
             {{"showAddDreamPlanStatus", showAdd},
              {"dreamPlanTotalAmount", "1,000.00"},
              {"dreamPlanCurrentList", cards}}}};
}

json card(const char* id, double progress) {
    return {{"dreamPlanId", id},
            {"dreamPlanTitle", std::string("梦想") + id},
            {"savedMoney", "300.00"},
            {"savedMoneyDescription", "已攒300.00元"},
            {"dreamPlanProgress", progress}};
}

// One parser takes three replies in a row, because the carry-over compares a new reply with the
// items the parser still holds from the last one.
TEST(QVDreamListParserTest, OnlyChangedCardsAnimateFromTheirOldValue) {
    auto parser = std::make_shared<QVDreamPlanListParser>();
    // With type 1 every bar starts from 0; the switch to 0 further down lets the old values count.
    parser->setPlanListControllerFromType(1);
    parser->setSourceData(listReply({card("a", 0.25), card("b", 0.5), 7, "x"}));
    ASSERT_EQ(parser->itemList().size(), 2u) << "elements that are not objects are skipped";
    for (const auto& item : parser->itemList()) {
        EXPECT_EQ(item->dreamPlanBeginProgress, 0);
        EXPECT_FALSE(item->isAnimationed);
        // Sets by hand the flag that a page leaves on an item once its bar is drawn, so that the
        // next reply has something to carry over.
        item->isAnimationed = true;  // drawn
    }
    parser->setPlanListControllerFromType(0);
    // Against the first reply, a stays at 0.25, b goes from 0.5 to 0.75 and c is new, which gives
    // one card for each case.
    parser->setSourceData(listReply({card("a", 0.25), card("b", 0.75), card("c", 0.1)}));
    const auto& items = parser->itemList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->isAnimationed) << "unchanged and drawn: drawn at its value";
    // The flag set above is not carried over for b because its value changed: its bar runs again,
    // from 0.5 up to 0.75.
    EXPECT_FALSE(items[1]->isAnimationed);
    EXPECT_FLOAT_EQ(items[1]->dreamPlanBeginProgress, 0.5);
    EXPECT_FALSE(items[2]->isAnimationed) << "a new card grows from 0";
    EXPECT_EQ(items[2]->dreamPlanBeginProgress, 0);
    EXPECT_TRUE(parser->isScrollToTop()) << "one more card than before";
    parser->setSourceData(listReply({card("a", 0.25), card("b", 0.75), card("c", 0.1)}));
    // Three cards after three: the flag is worked out anew for each reply and does not stay set
    // from the last one.
    EXPECT_FALSE(parser->isScrollToTop());
}

class QVDreamListTest : public QVDreamSaveInTestBase {
  protected:
    // Lays the table out first so that the row has its cell. The result is null when there is no
    // cell or it is of another class, so callers check it before use.
    std::shared_ptr<QVDreamPlanListCell> cardAt(QVDreamPlanListViewController& page, long row) {
        page.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVDreamPlanListCell>(
            page.tableView()->cellForRowAtIndexPath(
                platform::ui::IndexPath::indexPathForRow(row, 0)));
    }
    std::size_t listRequests() { return requestsTo("/app/plan/loadDreamPlanCurrentList").size(); }
};

TEST_F(QVDreamListTest, CardsFromTheServerAndTheirBars) {
    makeUser();
    // dp1 has saved 500.00 of 1000.00, while dp2 has no saved amount at all.
    seedPlans(
        json::array({{{"id", "dp1"}, {"title", "买相机"}, {"goal", "1000.00"}, {"saved", "500.00"}},
                     {{"id", "dp2"}, {"title", "去旅行"}, {"goal", "2000.00"}}}),
        100000);
    auto list = ViewController::make<QVDreamPlanListViewController>();
    list->setPlanListControllerFromType(1);
    // Pushed without moving the clock: the bars count from the reply on, and a reply that
    // landed while push() moved the clock a second would be counted out before the checks.
    root_->pushViewController(list, false);
    ASSERT_TRUE(waitFor([&] { return list->planItems().size() == 2; }));
    // Waiting for the two items is not enough for the count below: a needless second request could
    // still be under way.
    settleNetwork();
    EXPECT_EQ(listRequests(), 1u) << "opened from the plans tab the list loads once";
    EXPECT_FALSE(list->bottomButtonContainView()->isHidden());
    EXPECT_TRUE(list->bottomLabelContainView()->isHidden());
    EXPECT_TRUE(list->backgroundView()->isHidden());
    auto first = cardAt(*list, 0);
    ASSERT_TRUE(first);
    // The test does not fix the order of the two plans, so either title is accepted and the checks
    // below compare with planItems()[0] instead of a fixed id.
    const std::string title = first->titleLabel->text();
    EXPECT_TRUE(title == "买相机" || title == "去旅行") << title;
    // Opened from the plans tab every bar grows from 0, counting on the manual clock.
    EXPECT_TRUE(first->progressView->isCounting());
    // Moves the manual clock on far enough for the bar to finish counting.
    settle(3);
    EXPECT_FALSE(first->progressView->isCounting());
    // The item now carries the flag that the parser looks at on the next reply, so an unchanged
    // card is not animated again.
    EXPECT_TRUE(list->planItems()[0]->isAnimationed);

    // A tap on the card's picture opens its detail page.
    first->handleClickImageViewEvent();
    settle();
    auto detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->dreamPlanId(), list->planItems()[0]->dreamPlanId);
    // Plans opened from this page carry type 1; those opened from the stopped history list carry
    // 3.
    EXPECT_EQ(detail->dreamPlanAssetsDetailListType(), 1);
}

// Covers the page and uncovers it three times: without a flag, with the flag set, and after a call
// of the block. Request counts of 1, 2 and 3 show that each of the last two adds exactly one load.
TEST_F(QVDreamListTest, ReloadsOnlyWhenFlagged) {
    makeUser();
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "100.00"}}}), 0);
    auto list = push(ViewController::make<QVDreamPlanListViewController>());
    ASSERT_TRUE(waitFor([&] { return list->planItems().size() == 1; }));
    settleNetwork();
    EXPECT_EQ(listRequests(), 1u);

    auto above = push(ViewController::make<QVBaseViewController>());
    root_->popViewControllerAnimated(false);
    settleNetwork();
    EXPECT_EQ(listRequests(), 1u) << "coming back unflagged keeps the cards";

    push(ViewController::make<QVBaseViewController>());
    // Set while another page covers the list, so the reload has to come from the return and not
    // from a first appearance.
    list->setIsAnimationRepeat(true);
    root_->popViewControllerAnimated(false);
    settleNetwork();
    EXPECT_EQ(listRequests(), 2u);
    // The flag is used up by the reload; left set, it would make every later return load again.
    EXPECT_FALSE(list->isAnimationRepeat());

    push(ViewController::make<QVBaseViewController>());
    ASSERT_TRUE(list->dreamPlanLoadDataBlock());
    // The count is read only after the return, so this checks that the block leads to one load,
    // not whether the load starts at the call or at the pop.
    list->dreamPlanLoadDataBlock()(true);
    root_->popViewControllerAnimated(false);
    settleNetwork();
    EXPECT_EQ(listRequests(), 3u);
    (void)above;
}

TEST_F(QVDreamListTest, EntriesAndBack) {
    makeUser();
    // No plans and a total of 0, which gives both the empty state and the "0.00" handed to the
    // history below.
    seedPlans(json::array(), 0);
    auto list = push(ViewController::make<QVDreamPlanListViewController>());
    settleNetwork();
    EXPECT_FALSE(list->backgroundView()->isHidden()) << "no card: the empty state";

    list->handleJumpToHistoryEvent(nullptr);
    settle();
    auto history = std::dynamic_pointer_cast<QVDreamPlanAssetsViewController>(top());
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->isFromList());
    // Index 1 of the two segments in this form is the stopped list, type 3.
    EXPECT_EQ(history->selectedIndex(), 1);
    EXPECT_EQ(history->planAmount(), "0.00");
    root_->popViewControllerAnimated(false);
    settle();

    list->handleAddDreamPlanButtonEvent(nullptr);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVDreamPlanSettingViewController>(top()));
    root_->popViewControllerAnimated(false);
    settle();

    // A page is put between the two lists so that going back to the root differs from a plain pop:
    // the stack is root, list, page, list, and a pop of one would leave 3 controllers, not 1.
    push(ViewController::make<QVBaseViewController>());
    push(list = ViewController::make<QVDreamPlanListViewController>());
    settleNetwork();
    list->handleBackButtonEvent(nullptr);
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 1u) << "back returns to the root";
}

TEST_F(QVDreamListTest, GoldenListPage) {
    makeUser();
    // The two plans stand at different shares, 2000 of 8000 (25%) and 15000 of 20000 (75%), so the
    // picture shows a short and a long bar.
    seedPlans(json::array({{{"id", "dp1"},
                            {"title", "买相机"},
                            {"goal", "8000.00"},
                            {"saved", "2000.00"},
                            {"goalDate", "2027-03-01"}},
                           {{"id", "dp2"},
                            {"title", "去旅行"},
                            {"goal", "20000.00"},
                            {"saved", "15000.00"},
                            {"goalDate", "2027-08-01"}}}),
              100000);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        // The window and root view take the new size before the page is made, so its cards are
        // laid out for this class.
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        settle();
        auto list = push(ViewController::make<QVDreamPlanListViewController>());
        ASSERT_TRUE(waitFor([&] { return list->planItems().size() == 2; }));
        settleNetwork();
        // Lets the bars finish counting; a picture taken earlier would show them at some length on
        // the way.
        settle(4);
        // The cards' pictures travel, are blurred off the main loop and come back in steps of
        // their own: wait until both cards show theirs, however busy the machine is.
        const auto placeholder = platform::media::Image::named("dreamPlan_detail_background");
        ASSERT_TRUE(waitFor([&] {
            settle(0);
            for (long row : {0L, 1L}) {
                // The cell is fetched anew in each round, and a row without one counts as not
                // ready instead of being read.
                auto card = cardAt(*list, row);
                if (!card || card->backgroundImageView->image() == placeholder) return false;
            }
            return true;
        }));
        window_->layoutIfNeeded();
        const std::string name = "dreamlist_class" + std::to_string(sizeClass);
        qvtest::expectMatchesGoldenPNG(
            platform::render::renderToPNGData(*window_, 2),
            std::string(KQVSourceDir) + "/tests/app/QVDreamPlan/golden/" + name + ".png", name);
        // Drops this page so that the next class starts at the root with a new list and its own
        // requests.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
