// The trade type filter: groups in the server's order, a third group left out, a title
// shared by two categories acting once, the chosen category sent as dataType, cancel.

#include <gtest/gtest.h>

#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"
#include "QVTradeRecords/Controller/QVTradeRecordsChooseTradeTypeViewController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "tests/app/QVTradeRecords/QVTradeRecordsTestFixture.h"

using namespace platform::ui;

namespace {

nlohmann::json group(const char* name, std::vector<std::pair<const char*, const char*>> cats) {
    auto list = nlohmann::json::array();
    for (const auto& [id, desc] : cats)
        list.push_back({{"categoryId", id}, {"categoryDesc", desc}});
    return {{"categoryGroupName", name}, {"categoryList", list}};
}

// The server's groups: "转出" first, a repeated title in it, and a third group.
const nlohmann::json kTags = {
    {"categoryGroupList",
     {group("转出", {{"2", "提现"}, {"5", "提现"}, {"6", "还款"}}), "not a group",
      group("买入", {{"1", "买入"}}), group("其他", {{"3", "其他"}})}}};

class QVTradeRecordsFilterTest : public QVTradeRecordsTest {
  protected:
    std::shared_ptr<QVTradeRecordsViewController> openList() {
        startServerWithUser();
        auto page = push(ViewController::make<QVTradeRecordsViewController>());
        EXPECT_TRUE(qvRunLoopUntil([&] { return queriesTo(KQVTradeRecordsPath).size() == 1; }));
        settle();
        return page;
    }
    static void tap(QVSimpleTagListView& tags, const std::string& title) {
        for (const auto& button : tags.tagButtons())
            if (button->currentTitle() == title) {
                button->sendActionsForControlEvents(ControlEventTouchUpInside);
                return;
            }
        ADD_FAILURE() << "no tag " << title;
    }
    // Waits for the page request the choice sent.
    void waitForPageRequests(std::size_t n) {
        EXPECT_TRUE(qvRunLoopUntil([&] { return queriesTo(KQVTradeRecordsPath).size() >= n; }));
        settle();
    }
};

TEST_F(QVTradeRecordsFilterTest, GroupsKeepTheServersOrder) {
    auto parser = QVTradeRecordGetTagCategoryParser::jsonParserWithSelfClass();
    parser->setDataDictionary(kTags);
    ASSERT_EQ(parser->itemList().size(), 5u);
    EXPECT_EQ(parser->itemList()[0].groupName, "转出");
    EXPECT_EQ(parser->itemList()[3].groupName, "买入");

    auto page = openList();
    page->handleUpdateTagCategory(kTags);
    settle();
    auto popUp = page->chooseTradeTypeViewController();
    EXPECT_EQ(popUp->groupTitleList(), (std::vector<std::string>{"转出", "买入", "其他"}));
    EXPECT_EQ(popUp->tagBuyListView()->tagArray(),
              (std::vector<std::string>{"提现", "提现", "还款"}));
    EXPECT_EQ(popUp->tagTransferListView()->tagArray(), (std::vector<std::string>{"买入"}));
    EXPECT_EQ(popUp->barTitle(), "全部") << "the list's own title stands for all";
    EXPECT_EQ(popUp->tagBuyListHeightLayoutConstraint()->constant(), 65);
    EXPECT_EQ(popUp->tagBuyListView()->buttonWidth(), (375.0 - 60) / 3);
    EXPECT_EQ(popUp->view()->superview(), page->view());
    EXPECT_EQ(popUp->parentViewController().get(), page.get());

    // A single group offers only "全部".
    page->handleUpdateTagCategory(
        nlohmann::json{{"categoryGroupList", {group("买入", {{"1", "买入"}})}}});
    EXPECT_TRUE(popUp->tagBuyListView()->tagArray().empty());
    EXPECT_TRUE(popUp->tagTransferListView()->tagArray().empty());
}

// The repeated title closes once and reloads once, with the first category of that title;
// the bar shows it and the next opening selects it; "全部" goes back to category 0.
TEST_F(QVTradeRecordsFilterTest, AChoiceReloadsOnce) {
    auto page = openList();
    page->handleUpdateTagCategory(kTags);
    settle();
    auto popUp = page->chooseTradeTypeViewController();
    tap(*popUp->tagBuyListView(), "提现");
    tap(*popUp->tagBuyListView(), "提现");  // during the slide-out: nothing more
    waitForPageRequests(2);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).size(), 2u);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).back(), "count=20&dataType=2&startIndex=0");
    EXPECT_EQ(page->categoryId(), "2");
    EXPECT_EQ(page->navigationBar()->barTitle(), "提现");
    EXPECT_EQ(popUp->view()->superview(), nullptr);
    EXPECT_EQ(popUp->parentViewController(), nullptr);

    page->handleUpdateTagCategory(kTags);
    settle();
    EXPECT_EQ(popUp->barTitle(), "提现");
    EXPECT_EQ(popUp->tagBuyListView()->tagTitle(), std::optional<std::string>("提现"));
    tap(*popUp->tagAllView(), "全部");
    waitForPageRequests(3);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).back(), "count=20&dataType=0&startIndex=0");
    EXPECT_EQ(page->navigationBar()->barTitle(), "交易记录");

    page->handleUpdateTagCategory(kTags);
    settle();
    popUp->handleCancelChooseTradeTypeEvent(nullptr);
    settle();
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).size(), 3u) << "cancel sends nothing";
    EXPECT_EQ(page->categoryId(), "0");
    EXPECT_EQ(popUp->view()->superview(), nullptr);
}

// A user with trades whose list fails on the server sees the page say so, not an empty
// page; "筛选" in the bar still works: its own failure is told, a tap again opens the groups,
// and a choice brings the list, the error view gone.
TEST_F(QVTradeRecordsFilterTest, AServerErrorIsToldAndTheFilterStillWorks) {
    using qvserver::Fault;
    startServerWithUser();
    postTrade("buy", 10000);
    server_->injectFault({.kind = Fault::Kind::HttpStatus, .path = KQVTradeRecordsPath});
    auto page = push(ViewController::make<QVTradeRecordsViewController>());
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_TRUE(qvRunLoopUntil([&] { return bad->superview() == page->view(); }));
    settle();
    EXPECT_EQ(page->view()->subviews().back(), page->navigationBar());

    server_->injectFault({.kind = Fault::Kind::Garbage, .path = "v1/account/tradeTags"});
    page->handleRightBarButtonItemEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil([&] { return !toastText().empty(); }));
    EXPECT_EQ(page->chooseTradeTypeViewController()->view()->superview(), nullptr);

    page->handleRightBarButtonItemEvent(nullptr);
    ASSERT_TRUE(
        qvRunLoopUntil([&] { return page->chooseTradeTypeViewController()->view()->superview(); }));
    settle();
    tap(*page->chooseTradeTypeViewController()->tagBuyListView(), "买入");
    waitForPageRequests(2);
    ASSERT_TRUE(qvRunLoopUntil([&] { return !page->itemList().empty(); }));
    EXPECT_EQ(bad->superview(), nullptr);
}

// Each tap on "筛选" fetches the groups again; a visitor's tap fetches nothing.
TEST_F(QVTradeRecordsFilterTest, EachOpeningFetchesTheGroups) {
    auto page = openList();
    page->handleRightBarButtonItemEvent(nullptr);
    ASSERT_TRUE(
        qvRunLoopUntil([&] { return page->chooseTradeTypeViewController()->view()->superview(); }));
    settle();
    page->chooseTradeTypeViewController()->handleCancelChooseTradeTypeEvent(nullptr);
    settle();
    page->handleRightBarButtonItemEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil([&] { return queriesTo("v1/account/tradeTags").size() == 2; }));
    settle();
    auto popUp = page->chooseTradeTypeViewController();
    EXPECT_EQ(popUp->tagBuyListView()->tagArray(), (std::vector<std::string>{"买入"}));
    popUp->handleCancelChooseTradeTypeEvent(nullptr);
    settle();

    QVUserAccount::sharedUserAccount().clearUserAccount();
    page->handleRightBarButtonItemEvent(nullptr);
    settle();
    EXPECT_EQ(queriesTo("v1/account/tradeTags").size(), 2u);
}

}  // namespace
