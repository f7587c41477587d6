// The discovery tab against qv-server: the page reader (sections read on their own, the
// safeguards' last divider, lists a reply leaves out), the request body, the cached page shown
// at load and replaced by the fresh one, events kept when a reply has none, the row sizes, the
// platform entries' new-content marks, the banner strip and the media reports' paging.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVDiscovery/Controller/QVDiscoveryViewController.h"
#include "QVDiscovery/Controller/QVMediaReportsListController.h"
#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"
#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "QVDiscovery/View/MediaReports/QVMediaReportsCell.h"
#include "QVDiscovery/View/QVDiscoveryHeadViewController.h"
#include "QVDiscovery/View/cell/QVDiscoveryCell.h"
#include "QVDiscovery/View/cell/QVDiscoverySectionCells.h"
#include "QVShake/Model/QVShakeMgr.h"
#include "QVShake/ViewControllers/QVShakeresultViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Refresh.h"
#include "server/routes/RouteSupport.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// 330 is the type the discovery page accepts; the test of refused replies sends 331 to show that
// another one is turned away.
json pageReply(const json& data) {
    return {{"control", {{"type", 330}, {"error", 0}, {"serverTime", 1000}}}, {"data", data}};
}

json event(std::int64_t id, const char* title) {
    return {{"eventId", id}, {"eventTitle", title}, {"imageUrl", ""}, {"linkUrl", ""}};
}

TEST(QVDiscoveryParserTest, SectionsAreReadOnTheirOwn) {
    auto parser = std::make_shared<QVDiscoveryParser>();
    // Good and bad input are mixed on purpose: a number among the banners and a string where a
    // list belongs. Each must cost only itself, so the sections after it are still read.
    parser->setSourceData(pageReply(
        {{"eventBanner", json::array({{{"imageUrl", "b0"}, {"jumpGoal", 2}}, 7})},
         {"hotActivityData",
          {{"moreActivityH5Url", "more"},
           {"hotActivityList", json::array({{{"isShowHot", 1}}})},
           {"eventOperate", {{"isShow", 1}, {"linkUrl", "op"}}}}},
         {"eventSafeguard", json::array({{{"title", "a"}}, {{"title", "b"}}, {{"title", "c"}}})},
         {"eventOperation", "not a list"},
         {"eventList", json::array({event(9, "e9"), event(8, "e8")})}}));
    ASSERT_EQ(parser->discoveryBannerItemList().size(), 1u) << "non-objects are skipped";
    EXPECT_EQ(parser->discoveryBannerItemList()[0]->jumpGoal, 2u);
    ASSERT_TRUE(parser->hotActivityModel());
    EXPECT_EQ(parser->hotActivityModel()->hotActivityList.size(), 1u);
    ASSERT_TRUE(parser->hotActivityOperationItem());
    EXPECT_EQ(parser->hotActivityOperationItem()->linkUrl, "op");
    const auto& safeguards = parser->discoverySafeguardItemList();
    ASSERT_EQ(safeguards.size(), 3u);
    // Only the last of the three, index 2, hides its right line, as no neighbour follows it.
    EXPECT_FALSE(safeguards[0]->isHiddenRightLine);
    EXPECT_FALSE(safeguards[1]->isHiddenRightLine);
    EXPECT_TRUE(safeguards[2]->isHiddenRightLine);
    // The text "not a list" gives an empty platform list, and the event list behind it still
    // yields its two events.
    EXPECT_TRUE(parser->discoveryPlatformList().empty());
    EXPECT_EQ(parser->discoveryItemList().size(), 2u);

    // A later reply: the safeguards go when missing, the operation item is only read inside
    // the hot activities, lists that are missing stay as they were, an empty list empties.
    parser->setSourceData(
        pageReply({{"eventOperate", {{"isShow", 1}}}, {"eventList", json::array()}}));
    EXPECT_TRUE(parser->discoverySafeguardItemList().empty());
    EXPECT_FALSE(parser->hotActivityModel());
    // This time eventOperate sits directly under data and not inside hotActivityData, so it must
    // not be picked up.
    EXPECT_FALSE(parser->hotActivityOperationItem());
    EXPECT_EQ(parser->discoveryBannerItemList().size(), 1u);
    EXPECT_TRUE(parser->discoveryItemList().empty());
}

TEST(QVDiscoveryParserTest, MediaReportsPageReadsArticlesInOrder) {
    auto parser = std::make_shared<QVLoadOperationPageParser>();
    parser->setSourceData(
        {{"control", {{"type", 317}, {"error", 0}}},
         {"data",
          {{"operationList", json::array({{{"operationId", "7"}, {"description", "s"}}, "x"})}}}});
    ASSERT_EQ(parser->operationList().size(), 1u);
    // The JSON member "description" is stored in the field summary. The plain "x" beside the
    // article was skipped, which leaves one entry.
    EXPECT_EQ(parser->operationList()[0]->summary, "s");
    // The list is emptied first, so the check below shows that the text "none" adds nothing,
    // whatever a bad list would do to rows already there.
    parser->clearData();
    parser->setSourceData(
        {{"control", {{"type", 317}, {"error", 0}}}, {"data", {{"operationList", "none"}}}});
    EXPECT_TRUE(parser->operationList().empty());
}

class QVDiscoveryTest : public QVPaymentTest {
  protected:
    // User defaults can outlive a test. An id left at one of the positions 0 to 3 would make a
    // first sight look like a changed id and bring up the new-content mark.
    void SetUp() override {
        QVPaymentTest::SetUp();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        for (long i = 0; i < 4; ++i) defaults.removeObjectForKey(QVDiscoveryOperationKey(i));
    }
    // Only the tab's view goes into the window. The controller isn't pushed on root_, so the
    // caller must hold the returned pointer, and the depth of the root stack counts only what the
    // tab itself opens.
    std::shared_ptr<QVDiscoveryViewController> makeTab() {
        auto tab = ViewController::make<QVDiscoveryViewController>();
        tab->view()->setFrame(window_->bounds());
        window_->addSubview(tab->view());
        return tab;
    }
    std::size_t pageRequests() { return requestsTo("/app/eventPage/info").size(); }
    static std::vector<std::int64_t> eventIds(const QVDiscoveryViewController& tab) {
        std::vector<std::int64_t> ids;
        for (const auto& e : tab.discoveryItemArray()) ids.push_back(e->eventId);
        return ids;
    }
};

TEST_F(QVDiscoveryTest, BodyOfTheFirstPageWhileLoggedOut) {
    auto builder = QVDiscoveryBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(-1, 100);
    const auto& body = builder->postData();
    // rfind with position 0 can match only at the very start, so this checks a prefix: both user
    // fields are sent, empty, when nobody is logged in.
    EXPECT_EQ(body.rfind("userId=&token=&verificationSign=", 0), 0u) << body;
    const std::string middle =
        "&startIndex=-1&count=100&imageType=" + std::to_string(QVDiscoveryImageType()) +
        "&packageName=";
    EXPECT_NE(body.find(middle), std::string::npos) << body;
    // This check is needed before the next one: a missing part gives npos, the largest value,
    // which would pass as "greater than".
    EXPECT_NE(body.rfind("&statistics="), std::string::npos);
    EXPECT_GT(body.rfind("&statistics="), body.find("packageName=")) << "statistics come last";
}

TEST_F(QVDiscoveryTest, CachedPageShowsAtOnceThenTheFreshReplyReplacesIt) {
    const std::string cached =
        pageReply({{"eventList", json::array({event(77, "缓存活动")})}}).dump();
    // Must be stored before the tab is made, since the tab reads the cache while it loads. Event
    // 77 is not among the server's ids, so it can't be mistaken for fresh data.
    QVLocalCache::sharedLocalCache().saveToLocalFile(cached, KQVLocalCacheEvents, 1000);
    settleNetwork();

    auto tab = makeTab();
    ASSERT_EQ(eventIds(*tab), std::vector<std::int64_t>{77}) << "the cache before any answer";
    ASSERT_EQ(tab->dataArray().size(), 4u) << "markers 1, 3, 4 and the event";
    // Building the tab sends nothing; the request waits until setIsShow(true) below.
    EXPECT_EQ(pageRequests(), 0u);

    tab->setIsShow(true);
    tab->setIsShow(true);  // a repeat within a second is dropped
    // From one event to five, not six: the cached event 77 has been replaced and not added to.
    ASSERT_TRUE(waitFor([&] { return tab->discoveryItemArray().size() == 5; }));
    settleNetwork();
    EXPECT_EQ(pageRequests(), 1u);
    EXPECT_EQ(eventIds(*tab).front(), 1005);
    // Markers 1 to 4 (the operation banner asked for), then the five events.
    ASSERT_EQ(tab->dataArray().size(), 9u);
    // Rows hold either a marker or an event, and std::get throws if this one is an event. The
    // second marker slips in at index 1, which makes 4 markers + 5 events = 9 rows.
    EXPECT_EQ(std::get<QVDiscoveryUIType>(tab->dataArray()[1]),
              QVDiscoveryUITypeHotActivityOperation);
    EXPECT_EQ(tab->headViewController()->bannerItemViewList().size(), 5u) << "3 banners + 2 copies";
    // The first showing stretches the head by a point; the strip still scrolls and advances.
    auto strip = tab->headViewController()->bannerScrollView();
    EXPECT_TRUE(strip->isScrollEnabled());
    // The strip moves on every 3 seconds. 3.1 seconds bring one step, to page 1; the 6.2 below
    // bring two more, to page 2 and round to page 0 of the three banners.
    settle(3.1);
    EXPECT_EQ(tab->headViewController()->bannerPageControl()->currentPage(), 1);
    settle(6.2);
    EXPECT_EQ(tab->headViewController()->bannerPageControl()->currentPage(), 0);
    auto saved = QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheEvents);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("1005"), std::string::npos) << "the fresh page replaced the cache";

    // Load-more starts after the last event; the server has none older: the events stay.
    tab->handleFooterViewRefreashEvent();
    settleNetwork();
    ASSERT_TRUE(waitFor([&] { return pageRequests() == 2; }));
    settleNetwork();
    // The last shown event is 1001 and its id is the start of the next page. An empty answer must
    // not be taken for a fresh, empty page, hence the unchanged counts below.
    EXPECT_EQ(requestsTo("/app/eventPage/info").back().params.value("startIndex", ""), "1001");
    EXPECT_EQ(eventIds(*tab).size(), 5u);
    EXPECT_EQ(tab->dataArray().size(), 9u);
}

// A later page adds its events below the shown ones; a short page ends the list.
TEST_F(QVDiscoveryTest, LoadMoreAppendsTheOlderEventsAndEndsOnAShortPage) {
    auto tab = makeTab();
    // The ids run from 2000 down to 1901, exactly one page of 100, so the footer has to stay ready
    // for more.
    json full = json::array();
    for (std::int64_t id = 2000; id > 2000 - KQVDiscoveryEventPageCount; --id)
        full.push_back(event(id, "活动"));
    // The reply is handed in directly without a request, which is why the load-more below is the
    // first request counted.
    tab->handleDiscoveryDataParser(pageReply({{"eventList", full}}), "");
    auto footer = tab->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    EXPECT_NE(footer->state(), platform::ui::RefreshState::NoMoreData) << "a full page";
    ASSERT_EQ(tab->discoveryItemArray().size(), 100u);

    // The server's five events are all older than 1901: they follow the hundred.
    tab->handleFooterViewRefreashEvent();
    ASSERT_TRUE(waitFor([&] { return pageRequests() == 1; }));
    ASSERT_TRUE(waitFor([&] { return tab->discoveryItemArray().size() == 105; }));
    settleNetwork();
    EXPECT_EQ(requestsTo("/app/eventPage/info").back().params.value("startIndex", ""), "1901");
    EXPECT_EQ(eventIds(*tab).front(), 2000);
    EXPECT_EQ(eventIds(*tab).back(), 1001);
    // Five events are fewer than the 100 asked for, so the list counts as complete.
    EXPECT_EQ(footer->state(), platform::ui::RefreshState::NoMoreData);
}

TEST_F(QVDiscoveryTest, ReplyOfAnotherTypeOrAnErrorChangesNothing) {
    auto tab = makeTab();
    // One event is put in first, and each refused reply below carries an empty list; if one were
    // applied, the count would drop to 0.
    tab->handleDiscoveryDataParser(pageReply({{"eventList", json::array({event(5, "a")})}}), "{}");
    ASSERT_EQ(tab->discoveryItemArray().size(), 1u);
    // The toast is the expected text. The third case has a message in its control but must show
    // none, so that error code is treated apart from code 7.
    struct Case {
        json control;
        std::string toast;
    };
    const Case cases[] = {
        {{{"type", 331}, {"error", 0}}, "您请求的服务暂无响应"},
        {{{"type", 330}, {"error", 7}, {"message", "系统繁忙"}}, "系统繁忙"},
        {{{"type", 330}, {"error", -20401}, {"message", "请重新登录"}}, ""},
    };
    for (const auto& c : cases) {
        // Without this the text from the case before could still be read, which would spoil the
        // case that expects no toast.
        QVToastView::sharedToastView()->hide();
        tab->handleDiscoveryDataParser(
            {{"control", c.control}, {"data", {{"eventList", json::array()}}}}, "{}");
        EXPECT_EQ(toastText(), c.toast) << c.control.dump();
        EXPECT_EQ(tab->discoveryItemArray().size(), 1u);
    }
}

// The credit-card tile: the cards are a user's own, so a visitor is asked to sign in
// instead of getting a list that loads nothing behind a spinner; a user gets the list.
TEST_F(QVDiscoveryTest, TheCreditCardTileAsksAVisitorToSignInFirst) {
    auto tab = makeTab();
    auto tile = std::make_shared<QVDiscoveryPlatformInfoListItem>();
    tile->jumpGoal = 3;
    // The depth is remembered before the tap, so the visitor's case can show that nothing was
    // pushed and the user's case that exactly one screen was.
    const auto stack = root_->viewControllers().size();
    tab->handleDiscoveryPlatformInfoEvent(tile);
    settle();
    EXPECT_EQ(root_->viewControllers().size(), stack);
    EXPECT_TRUE(root_->presentedViewController()) << "the login";
    // The check above doesn't end the test when it fails, so the login is dismissed only if it is
    // there. It has to go before the second tap is tried.
    if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
    settle();

    makeUser();
    tab->handleDiscoveryPlatformInfoEvent(tile);
    settle();
    ASSERT_EQ(root_->viewControllers().size(), stack + 1);
    EXPECT_EQ(root_->topViewController()->className(), "QVCreditCardListViewController");
}

TEST_F(QVDiscoveryTest, RowHeightsFollowTheScreenWidth) {
    // Stops the test on any other width: the sizes below are the results for 375 points and would
    // fail without telling why.
    ASSERT_EQ(QVDeviceInfo::screenWidth(), 375);
    EXPECT_EQ(QVDiscoveryHotActivityCell::cellHeight(), 161);
    EXPECT_EQ(QVDiscoveryHotActivityCell::itemSize().height, 61);
    EXPECT_DOUBLE_EQ(QVDiscoveryHotActivityOperationCell::cellHeight(), 100);
    EXPECT_EQ(QVDiscoverySecurityCell::cellHeight(), 197);
    EXPECT_EQ(QVDiscoveryPlatformInfoCell::cellHeight(), 237);
    EXPECT_EQ(QVDiscoveryPlatformInfoCell::itemSize().width, 163);
    EXPECT_EQ(QVDiscoveryPlatformInfoCell::itemSize().height, 66);
    EXPECT_DOUBLE_EQ(QVDiscoveryCell::cellHeight(), 229);
}

TEST_F(QVDiscoveryTest, TheBarShowsOneTitleAtEveryOffset) {
    auto tab = makeTab();
    settle();
    const double H = tab->contentOffsetForHeadView();
    const double C = QVDiscoveryViewController::heightForColorChangeContentOffset();
    auto bar = tab->navigationBar();
    ASSERT_TRUE(bar->titleImageView() && bar->barTitleLabel());
    struct Case {
        double y;
        bool picture;  // the title picture shows in the label's place
    };
    // The change comes at C - H, tried one point to either side. Picture and no picture alternate,
    // so every case must undo the state of the one before, and the fade is tested in both
    // directions.
    const Case cases[] = {{C - H + 50, true}, {-H, false}, {C - H + 1, true}, {C - H - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.y));
        tab->tableView()->setContentOffset({0, c.y});
        // Gives a running fade time to finish, as the checks below accept only the end values 0
        // and 1.
        settle(1);
        EXPECT_EQ(bar->titleImageView()->alpha(), c.picture ? 1 : 0);
        EXPECT_EQ(bar->barTitleLabel()->alpha(), c.picture ? 0 : 1)
            << "the title word is drawn once, not over its own picture";
    }
}

// A reused cell shows its new row only: what that row lacks is blank, never the last row's.
TEST_F(QVDiscoveryTest, ReusedCellsKeepNothingOfTheirLastRow) {
    // One cell object is filled several times, as a table does when it reuses a cell. The old
    // title is checked first, so the later blanks prove that something was cleared.
    auto eventCell = platform::ui::View::make<QVDiscoveryCell>(
        platform::ui::TableViewCellStyle::Default, std::string("event"));
    auto full = QVDiscoveryItem::fromJSON(
        {{"eventId", 9}, {"eventTitle", "旧活动"}, {"eventSummary", "旧摘要"}});
    eventCell->setDiscoveryItem(full);
    ASSERT_EQ(eventCell->itemTitleLabel->text(), "旧活动");
    eventCell->setDiscoveryItem(QVDiscoveryItem::fromJSON({{"eventId", 8}}));
    EXPECT_EQ(eventCell->itemTitleLabel->text(), "");
    EXPECT_EQ(eventCell->itemSubTitleLabel->text(), "");
    eventCell->setDiscoveryItem(full);
    // A null item must clear the cell just like an item with missing members; the full one is set
    // again before it so that there is text to remove.
    eventCell->setDiscoveryItem(nullptr);
    EXPECT_EQ(eventCell->itemTitleLabel->text(), "");

    auto reportCell = platform::ui::View::make<QVMediaReportsCell>(
        platform::ui::TableViewCellStyle::Default, std::string("report"));
    auto report = QVDiscoveryOperationInfo::fromJSON(
        {{"title", "旧报道"}, {"description", "旧"}, {"source", "报社"}, {"date", "01-01"}});
    reportCell->setDiscoveryOperationInfo(report);
    ASSERT_EQ(reportCell->titleUILabel->text(), "旧报道");
    // An empty object lacks all four texts, so every label has to be overwritten and not only
    // those with a new value.
    reportCell->setDiscoveryOperationInfo(QVDiscoveryOperationInfo::fromJSON(json::object()));
    for (const auto& label : {reportCell->titleUILabel, reportCell->summaryLabel,
                              reportCell->sourceLabel, reportCell->dateLabel})
        EXPECT_EQ(label->text(), "");

    auto strip = platform::ui::View::make<QVDiscoveryHotActivityCollectionViewCell>();
    auto hot = std::make_shared<QVDiscoveryHotActivityListItem>();
    hot->isShowHot = 1;
    strip->setListItem(hot);
    ASSERT_FALSE(strip->hotTagImageView->isHidden());
    // The tag was shown a moment ago, so hiding it for a null item is a real change and not the
    // cell's starting state.
    strip->setListItem(nullptr);
    EXPECT_TRUE(strip->hotTagImageView->isHidden());
}

TEST_F(QVDiscoveryTest, PlatformMarkShowsOnlyForANewIdAtASeenPosition) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto item = platform::ui::View::make<QVDiscoveryPlatformInfoCollectionViewCell>();
    // The position picks the key under which the id is remembered, here QVOperationKey1.
    item->index = 1;
    std::vector<std::string> handed;
    item->platformClickBlock = [&](const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& r) {
        handed.push_back(r ? r->redPointId : "none");
    };
    auto record = [](const char* id) {
        auto r = std::make_shared<QVDiscoveryPlatformInfoListItem>();
        r->redPointId = id;
        return r;
    };
    struct Step {
        const char* redPointId;
        bool markShown;
    };
    // The first "a" finds nothing stored and is remembered without a mark. The second equals the
    // stored id. "b" differs from it, so the mark appears.
    const Step steps[] = {{"a", false}, {"a", false}, {"b", true}};
    for (const auto& s : steps) {
        item->setListItem(record(s.redPointId));
        EXPECT_EQ(!item->tagImageView->isHidden(), s.markShown) << s.redPointId;
    }
    // Showing "b" hasn't stored it. Only a tap does that, so the mark would come back on each
    // showing until the user taps.
    EXPECT_EQ(defaults.stringForKey("QVOperationKey1").value_or(""), "a");
    // The tap does three things: it hides the mark, stores "b" for this position and hands the
    // record to the block.
    item->platformClickEvent();
    EXPECT_TRUE(item->tagImageView->isHidden());
    EXPECT_EQ(defaults.stringForKey("QVOperationKey1").value_or(""), "b");
    item->setListItem(record("b"));
    EXPECT_TRUE(item->tagImageView->isHidden()) << "the first tap took the mark away";
    EXPECT_EQ(handed, std::vector<std::string>{"b"});
    EXPECT_FALSE(defaults.stringForKey("QVOperationKey0")) << "the mark belongs to the position";
}

TEST_F(QVDiscoveryTest, BannerStripLoopsBothWays) {
    auto head = ViewController::make<QVDiscoveryHeadViewController>();
    head->view()->setFrame(platform::ui::Rect{0, 0, 375, 240});
    QVDiscoveryBannerItemList banners;
    for (int i = 0; i < 3; ++i) banners.push_back(std::make_shared<QVDiscoveryBannerItem>());
    head->setBannerItems(banners);
    head->view()->layoutIfNeeded();
    std::vector<long> tags;
    for (const auto& v : head->bannerItemViewList()) tags.push_back(v->tag());
    // A tag is 100 plus the banner's index. The strip holds a copy of the last banner, the three
    // real ones and a copy of the first, so the real banner 0 lies one width in, at 375.
    EXPECT_EQ(tags, (std::vector<long>{102, 100, 101, 102, 100}));
    EXPECT_EQ(head->bannerScrollView()->contentOffset().x, 375);
    EXPECT_EQ(head->bannerPageControl()->currentPage(), 0);
    // Three advances of 3 s reach the copy of banner 0 and come back onto the real one.
    for (int i = 0; i < 3; ++i) settle(3.1);
    // The offsets run 375, 750, 1125 and then 1500, the copy of banner 0, from where the strip
    // jumps back to 375 without a visible change.
    EXPECT_EQ(head->bannerScrollView()->contentOffset().x, 375);
    EXPECT_EQ(head->bannerPageControl()->currentPage(), 0);
    // Swiped right onto the copy of banner 2: the strip lands on the real banner 2.
    head->bannerScrollView()->setContentOffset(platform::ui::Point{0, 0}, false);
    // The scroll handler is called by hand, as a finger's swipe would cause it. Offset 0 is the
    // copy of banner 2, and the real one lies at 3 * 375 = 1125.
    head->scrollViewDidScroll(*head->bannerScrollView());
    EXPECT_EQ(head->bannerScrollView()->contentOffset().x, 3 * 375);
    EXPECT_EQ(head->bannerPageControl()->currentPage(), 2);
    // A tap on a copy hands the banner it shows.
    std::shared_ptr<QVDiscoveryBannerItem> tapped;
    head->setDiscoveryBannerClickBlock([&](const auto& item) { tapped = item; });
    // The handler works from the tag: 102 means index 2, and the copy bears the same tag as the
    // real view, so both lead to one banner.
    head->handleBannerTapEvent(102);
    EXPECT_EQ(tapped, banners[2]);
}

TEST_F(QVDiscoveryTest, MediaReportsPageTwentyAtATime) {
    auto list = ViewController::make<QVMediaReportsListController>();
    list->setEventOperationTitle("媒体报道");
    list->setEventOperationId("1");
    push(list);
    auto requests = [&] { return requestsTo("/app/v4/loadOperationPage"); };
    ASSERT_TRUE(waitFor([&] { return list->operationList().size() == 20; }));
    settle();
    // -1 asks for the newest page; from then on the id of the last loaded row is sent, "20" after
    // the first twenty.
    EXPECT_EQ(requests().back().params.value("startIndex", ""), "-1");
    EXPECT_EQ(list->startId(), "20");
    EXPECT_TRUE(list->backgroundView()->isHidden());
    ASSERT_TRUE(list->refreshFooter());
    EXPECT_FALSE(list->refreshFooter()->isHidden());

    list->infiniteScrollingAction();
    ASSERT_TRUE(waitFor([&] { return list->operationList().size() == 40; }));
    list->infiniteScrollingAction();
    ASSERT_TRUE(waitFor([&] { return list->operationList().size() == 45; }));
    settle();
    // The third request starts after row 40 and brings just 5 rows, fewer than the page of 20,
    // which ends the list.
    EXPECT_EQ(requests().back().params.value("startIndex", ""), "40");
    EXPECT_EQ(list->refreshFooter()->state(), platform::ui::RefreshState::NoMoreData);
    EXPECT_FALSE(list->refreshFooter()->isHidden()) << "45 rows keep the footer";

    // A reload asks from the start and replaces the rows; a load-more meanwhile does too.
    list->pullToRefreshAction();
    // The start id is reset at once, before any reply, while the twenty new rows take the place of
    // the 45 only when the answer arrives.
    EXPECT_EQ(list->startId(), "-1");
    ASSERT_TRUE(waitFor([&] { return list->operationList().size() == 20; }));
    settle();
    EXPECT_EQ(requests().back().params.value("startIndex", ""), "-1");
    EXPECT_FALSE(list->isLoadingNewData());
    EXPECT_EQ(list->operationList().front()->operationId, "1");
}

TEST_F(QVDiscoveryTest, MediaReportsOfAnUnknownOperationShowTheEmptyView) {
    auto list = ViewController::make<QVMediaReportsListController>();
    list->setEventOperationId("nope");
    push(list);
    // The reply is applied once the empty view shows.
    ASSERT_TRUE(waitFor([&] { return !list->backgroundView()->isHidden(); }));
    settle();
    // An empty answer must not lead to another try; one request is all there is.
    EXPECT_EQ(requestsTo("/app/v4/loadOperationPage").size(), 1u);
    EXPECT_TRUE(list->operationList().empty());
    // The footer may not have been made at all, so the null check stands before isHidden(); either
    // way the user sees none.
    EXPECT_TRUE(!list->refreshFooter() || list->refreshFooter()->isHidden());
}

// The shake layer over the window, answered by qv-server with the user's earnings of
// yesterday (China time) only.
class QVDiscoveryShakeRoutes : public QVAppRoutes {
  public:
    // Gives back whatever the test put into window_, which is null until then; it has to be set
    // before the layer is shown.
    std::shared_ptr<platform::ui::Window> window() override { return window_; }
    std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(QVDiscoveryTest, ShakeRewardShowsYesterdaysEarnings) {
    makeUser();
    const auto now = server_->clock().nowMs();
    // The amount is in hundredths of a yuan: 123456 shows as 1,234.56. Today's entry of 999 is
    // there as a trap, because a layer that picked the wrong day or added both up would show
    // another value.
    server_->ledger().setIncome({session_.userId, "demand", qvserver::chinaDate(now, 1), 123456});
    server_->ledger().setIncome({session_.userId, "demand", qvserver::chinaDate(now, 0), 999});
    auto routes = std::make_shared<QVDiscoveryShakeRoutes>();
    routes->window_ = window_;
    // Installed before the result is shown, because the shake layer goes over the window that the
    // routes supply.
    QVAppRoutes::install(routes);
    std::vector<std::string> closed;
    QVShakeMgr::sharedInstance().showShakeResultView([&](bool isCancel, const std::string& link) {
        closed.push_back((isCancel ? "cancel:" : "detail:") + link);
    });
    auto layer = QVShakeMgr::sharedInstance().shakeResultViewController();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(waitFor([&] { return layer->shakeJsonParser() != nullptr; }));
    EXPECT_EQ(layer->topValueLabel->text(), "1,234.56元");
    EXPECT_EQ(layer->lookDetailButton->titleForState(platform::ui::ControlStateNormal),
              std::optional<std::string>(KQVShakeLookDetailTitle));
    // Closing through the detail button must call the block exactly once, with isCancel false and
    // a web link, and take the layer's view out of the window.
    QVShakeMgr::sharedInstance().handleLookDetailEvent();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].rfind("detail:http", 0), 0u) << closed[0];
    EXPECT_FALSE(layer->view()->superview());
    // The shared manager was given a block that refers to the local list closed, so it is reset
    // before that list goes out of scope.
    QVShakeMgr::sharedInstance().reset();
}

}  // namespace
