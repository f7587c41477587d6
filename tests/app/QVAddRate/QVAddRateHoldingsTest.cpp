// The add-rate holdings and an investment's detail: the detail reply's reader, the detail
// rows (tip rule, progress bar), the holdings lists against qv-server's ledger (paging,
// both tabs, a stale reply), the holdings page's tabs and the detail page's title, picture
// and agreement item.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "QVAddRate/Controller/QVAddRateAssetsListViewController.h"
#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVAddRate/Controller/QVAddRateDetailViewController.h"
#include "QVAddRate/Model/ProtocolModel/QVAddRateAssetsRequests.h"
#include "QVAddRate/View/QVAddRateAssetsCell.h"
#include "QVAddRate/View/QVAddRateDetailCells.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "platform/services/AppAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

// Wraps a data part in the envelope the readers expect, with error 0 for success. The default type
// 170 is that of the detail reply.
nlohmann::json detailEnvelope(const nlohmann::json& data, long type = 170) {
    return {{"control", {{"type", type}, {"error", 0}}}, {"data", data}};
}

// Four detail entries, one of them a text, so three rows remain. The fee row has both a list of
// service tips and a plain tip; the bank row has an icon. The amounts agree: 1000 at 7.5% a year
// for three months earns 18.75.
const nlohmann::json kFullDetail = {
    {"amount", "1,000.00元"},
    {"description", "持有中"},
    {"addRateStatus", 1},
    {"investProtocolUrl", "https://example.com/protocol"},
    {"isShowInvest", 1},
    {"detail",
     {{{"title", "预期年化收益率"}, {"description", "7.50%"}, {"type", 2}},
      "not an object",
      {{"title", "到期金额"},
       {"description", "1,018.75元"},
       {"type", 4},
       {"serviceAmountTip", {"第一条", "第二条"}},
       {"tip", "含体验金"}},
      {{"title", "支付方式"}, {"description", "招商银行"}, {"type", 5}, {"bankIconUrl", "x"}}}},
    {"progressInfo",
     {{"currentDate", "今天 2026-02-01"},
      {"startDate", "2026-01-01"},
      {"endDate", "2026-04-01"},
      {"progress", 0.371}}}};

// Each reply read in turn by the one reused parser: what it keeps and what it replaces.
TEST(QVAddRateHoldingsReaderTest, DetailReaderReadsEachKeyAndKeepsOnlyWhatItShould) {
    auto parser = QVAddRateDetailParser::jsonParserWithSelfClass();
    parser->setSourceData(detailEnvelope(kFullDetail));
    EXPECT_EQ(parser->type(), 170);
    EXPECT_EQ(parser->headerItem()->amount, "1,000.00元");
    EXPECT_EQ(parser->headerItem()->descriptions, "持有中");
    EXPECT_EQ(parser->headerItem()->addRateStatus, 1);
    EXPECT_EQ(parser->investProtocolUrl(), "https://example.com/protocol");
    EXPECT_EQ(parser->isShowInvest(), 1);
    ASSERT_EQ(parser->infoItemList().size(), 3u) << "the entry that is not an object is skipped";
    EXPECT_EQ(parser->infoItemList()[0]->itemType, 2u);
    // The list of service tips becomes one text with a blank line between the parts, kept apart
    // from the row's own tip.
    EXPECT_EQ(parser->infoItemList()[1]->serviceAmoutTip, "第一条\n\n第二条");
    EXPECT_EQ(parser->infoItemList()[1]->tip, "含体验金");
    EXPECT_EQ(parser->infoItemList()[2]->bankIconUrl, "x");
    EXPECT_TRUE(parser->hasProgressInfo());
    EXPECT_EQ(parser->progressItem()->startDate, "2026-01-01");
    // The value is compared with a float literal; the double 0.371 is a slightly different number
    // and would not be equal.
    EXPECT_EQ(parser->progressItem()->progress, 0.371f) << "single precision";

    // The cases run in order on one reader, so each starts from what the last one left. A
    // progressInfo that is a text counts as none, and a service tip that is no list reads as "".
    struct Case {
        const char* name;
        nlohmann::json data;
        std::size_t rows;
        bool hasProgress;
        std::string firstTip;
    } cases[] = {
        {"no progressInfo", {{"amount", "5元"}, {"detail", nlohmann::json::array()}}, 0, false, ""},
        {"detail missing", {{"amount", "5元"}, {"progressInfo", "text"}}, 0, false, ""},
        {"tip not a list",
         {{"detail", {{{"title", "t"}, {"serviceAmountTip", "plain"}}}}},
         1,
         false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto again = QVAddRateDetailParser::jsonParserWithSelfClass();
        // The same object must come back, otherwise the checks below on kept and replaced values
        // would be made on a fresh reader and prove nothing.
        ASSERT_EQ(again, parser) << "one parser per class";
        again->setSourceData(detailEnvelope(c.data));
        EXPECT_EQ(again->infoItemList().size(), c.rows) << "every reply replaces the rows";
        EXPECT_EQ(again->hasProgressInfo(), c.hasProgress);
        // Guards the index, as the first two cases leave no rows.
        if (c.rows) {
            EXPECT_EQ(again->infoItemList()[0]->serviceAmoutTip, c.firstTip);
        }
        // The progress record keeps the last values it was given.
        EXPECT_EQ(again->progressItem()->endDate, "2026-04-01");
    }
    // A "data" that is not an object changes nothing.
    parser->setSourceData({{"control", {{"type", 170}, {"error", 0}}}, {"data", "x"}});
    EXPECT_EQ(parser->headerItem()->amount, "");  // the cases' last reply had no amount
}

// A startIndex sent as a number is read as text and a status sent as text is read as a number; the
// entry 7 makes no row.
TEST(QVAddRateHoldingsReaderTest, ListReaderKeepsObjectsOnlyAndNeverAnEarlierReplysRows) {
    auto parser = QVAddRateAssetsParser::jsonParserWithSelfClass();
    parser->setSourceData(
        {{"control", {{"type", 169}, {"error", 0}}},
         {"data",
          {{"addRateAssetsList",
            {{{"assetsId", "A1"}, {"startIndex", 9}, {"status", "4"}, {"assetsMoney", "1.00元"}},
             7}}}}});
    ASSERT_EQ(parser->itemList().size(), 1u);
    EXPECT_EQ(parser->itemList()[0]->startIndex, "9");
    EXPECT_EQ(parser->itemList()[0]->addRateStatus, 4);
    // Handed out again (as each reply is read) it starts empty, whatever the reply holds.
    auto again = QVAddRateAssetsParser::jsonParserWithSelfClass();
    ASSERT_EQ(again, parser);
    again->setSourceData({{"control", {{"type", 169}, {"error", 0}}}, {"data", 3}});
    EXPECT_TRUE(again->itemList().empty());
}

// Checks the order of the pairs in two request bodies and that values go in unescaped: the id
// "A+b/1=" must appear exactly as given.
TEST(QVAddRateHoldingsReaderTest, BuildersFormTheirBodiesWithValuesAsTheyAre) {
    auto list = QVAddRateAssetsBuilder::jsonBuilderWithSelfClass();
    list->buildPostData("", 20, 2);
    // The empty cursor, as for a first page, is still sent as "startIndex=" with nothing after it.
    EXPECT_NE(list->postData().find("&dataType=2&startIndex=&count=20&packageName="),
              std::string::npos)
        << list->postData();
    EXPECT_TRUE(list->requestURL().ends_with("v3/loadAddRateAssets"));
    auto detail = QVAddRateDetailBuilder::jsonBuilderWithSelfClass();
    detail->buildPostData("A+b/1=");
    EXPECT_NE(detail->postData().find("&&addRateId=A+b/1=&packageName="), std::string::npos)
        << detail->postData();
    EXPECT_TRUE(detail->requestURL().ends_with("v4/loadAddRateInvestmentDetail"));
}

// Runs the pages against a server with a ledger, which the tests fill directly, and reads the
// server's record of requests to see what the pages asked for.
class QVAddRateHoldingsTest : public QVHomeAssetsTest {
  protected:
    // An investment of the signed-in user in the ledger, as the add-rate submit posts it.
    std::string postInvestment(std::int64_t fen, const std::string& endDate,
                               const std::string& rate = "7.5") {
        qvserver::TradeRecord trade;
        trade.userId = userId_;
        trade.kind = "addRate";
        trade.product = "addRate";
        // Amounts are in fen, a hundredth of a yuan, so 100000 is 1000.00元. The holding grows by
        // the full amount paid.
        trade.amountFen = fen;
        trade.holdingDeltaFen = fen;
        trade.extra = {{"periodId", "P3"},          {"periodMonths", 3},  {"rate", rate},
                       {"startDate", "2026-01-01"}, {"endDate", endDate}, {"couponId", ""}};
        // A trade that is refused would only show up later as a missing row, so the result is
        // checked here.
        EXPECT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
        // The order number is not set in this helper; it is the id the detail page later carries
        // as its addRateId.
        return trade.orderNo;
    }
    // The parameters of each list request the server has recorded, in the order of its record,
    // whether answered yet or not.
    std::vector<nlohmann::json> listRequests() const {
        std::vector<nlohmann::json> out;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/v3/loadAddRateAssets") out.push_back(r.params);
        return out;
    }
    // Counts only requests that have an HTTP status, so a test can wait until the server has dealt
    // with them and not merely received them.
    std::size_t answeredListRequests() const {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/v3/loadAddRateAssets" && r.httpStatus != 0) ++n;
        return n;
    }
    // Opens the page as the app would, with the header amount set before it is pushed. A test that
    // needs rows posts them first, as both lists load on opening.
    std::shared_ptr<QVAddRateAssetsViewController> openHoldings() {
        auto page = ViewController::make<QVAddRateAssetsViewController>();
        page->setAddRateAssets("3,000.00元");
        return push(page);
    }
    static const std::string kFuture;
    static const std::string kPast;
};
// Dates far off on either side keep an investment on its tab whatever day the tests run.
const std::string QVAddRateHoldingsTest::kFuture = "2099-01-01";
const std::string QVAddRateHoldingsTest::kPast = "2000-01-01";

// The info row's height follows its tip; a tip moves the title up and shows the line.
TEST_F(QVAddRateHoldingsTest, InfoRowHeightAndTipRule) {
    // A row is 50 high without a tip and 65 with one; leaving out the argument counts as no tip.
    EXPECT_EQ(QVAddRateDetailInfoCell::cellHeight(""), 50);
    EXPECT_EQ(QVAddRateDetailInfoCell::cellHeight("含体验金"), 65);
    EXPECT_EQ(QVAddRateDetailInfoCell::cellHeight(), 50);
    EXPECT_EQ(QVAddRateDetailHeaderCell::cellHeight(), 190);
    EXPECT_EQ(QVAddRateDetailProgressCell::cellHeight(), 90);
    EXPECT_EQ(QVAddRateAssetsCell::cellHeight(), 60);

    auto cell = View::make<QVAddRateDetailInfoCell>();
    // The starting position is noted first, so the check that an empty tip does not move the title
    // needs no fixed number.
    const double before = cell->titleLabelTopLayoutConstraint->constant();
    cell->setTipText("");
    EXPECT_TRUE(cell->tipLabel->isHidden());
    EXPECT_EQ(cell->titleLabelTopLayoutConstraint->constant(), before);
    cell->setTipText("含体验金");
    EXPECT_FALSE(cell->tipLabel->isHidden());
    EXPECT_EQ(cell->tipLabel->text(), "含体验金");
    EXPECT_EQ(cell->titleLabelTopLayoutConstraint->constant(), 10);

    // The tip icon's control runs the block only while the icon is shown.
    int taps = 0;
    cell->setAddRateDetailInfoTipsEventBlock([&] { ++taps; });
    // The handler is called directly, first with the icon hidden, then with it shown, so the
    // counter moves only on the second call.
    cell->handleShowTipEvent(nullptr);
    EXPECT_EQ(taps, 0);
    cell->tipImageView->setHidden(false);
    cell->handleShowTipEvent(nullptr);
    EXPECT_EQ(taps, 1);
}

// Marker at 52 + L x f and a bar L x f wide (L = width - 116); f clamped to 0..1 so a reply
// outside it never draws off the track; each value replaces the bar drawn before.
TEST_F(QVAddRateHoldingsTest, ProgressBarGeometryStaysOnTheTrack) {
    auto cell = View::make<QVAddRateDetailProgressCell>();
    const double width = QVDeviceInfo::screenWidth();
    // The 116 is what the track leaves free of the screen's width; at 375 points the track is 259
    // long.
    const double length = width - 116;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double p;
        double fraction;
    } cases[] = {{0, 0}, {0.5, 0.5}, {1, 1}, {1.7, 1}, {-0.2, 0}, {nan, 0}};
    // One cell takes all the values in turn. 1.7 is held at 1 and -0.2 at 0; NaN, which fails
    // ordinary comparisons, must also end at 0 and not reach the constraint.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        // The colour is set before the progress, and the bar drawn for that progress must carry
        // it.
        cell->setProgressColor(QVColor::colorWithValue(0xFFBABABA));
        cell->setProgress(c.p);
        EXPECT_DOUBLE_EQ(cell->triangleLeftConstraint->constant(), 52 + length * c.fraction);
        ASSERT_TRUE(cell->progressLayer());
        EXPECT_DOUBLE_EQ(cell->progressLayer()->frame().width(), length * c.fraction);
        EXPECT_EQ(cell->progressLayer()->frame().height(), 8);
        EXPECT_EQ(cell->progressLayer()->backgroundColor(), QVColor::colorWithValue(0xFFBABABA));
        EXPECT_EQ(cell->trackImageView->layer().sublayers().size(), 1u) << "one bar at a time";
    }
    // On the 375-point screen the figures are those of the design.
    if (width == 375) {
        // The track is 375 - 116 = 259, half of it is 129.5, and the marker stands at 52 + 129.5 =
        // 181.5.
        cell->setProgress(0.5);
        EXPECT_DOUBLE_EQ(cell->progressLayer()->frame().width(), 129.5);
        EXPECT_DOUBLE_EQ(cell->triangleLeftConstraint->constant(), 181.5);
    }
    // The page rounds up to hundredths in single precision.
    EXPECT_DOUBLE_EQ(QVAddRateDetailViewController::roundedProgress(0.291f), 0.30);
    // A value already on a whole hundredth must stay there: 0.29 gives 0.29, not 0.30. In contrast
    // 0.371 is 37.1 hundredths, goes up to 38 and gives 0.38.
    EXPECT_DOUBLE_EQ(QVAddRateDetailViewController::roundedProgress(0.29f), 0.29);
    EXPECT_DOUBLE_EQ(QVAddRateDetailViewController::roundedProgress(0.371f), 0.38);
    EXPECT_DOUBLE_EQ(QVAddRateDetailViewController::roundedProgress(1.0f), 1.0);
}

// A full first page leaves the footer idle; load-more sends the last row's cursor and the
// rest arrive once each; the matured tab asks with data type 2 and sees only its own.
TEST_F(QVAddRateHoldingsTest, ListsPageByTheServersCursorOnBothTabs) {
    startServerWithUser();
    // Each amount is different, 1000.01元 to 1000.23元, so the rows' order can be read from the
    // money. With 20 rows to a page, 23 leave three for the second.
    for (int i = 1; i <= 23; ++i) postInvestment(100000 + i, kFuture);
    postInvestment(5000, kPast);
    auto page = openHoldings();
    ASSERT_EQ(page->listViewControllers().size(), 2u);
    auto holding = page->listViewControllers()[0];
    auto matured = page->listViewControllers()[1];
    EXPECT_EQ(holding->addRateListType(), 1u);
    EXPECT_EQ(matured->addRateListType(), 2u);
    // The two tabs load separately, so the wait is for both before any request is looked at.
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return holding->itemList().size() == 20 && matured->itemList().size() == 1; }));
    auto requests = listRequests();
    ASSERT_EQ(requests.size(), 2u) << "both tabs load at once";
    // Collected in a set because the order in which the two tabs' requests arrive is not part of
    // the rule.
    std::set<std::string> types;
    for (const auto& r : requests) {
        types.insert(r.value("dataType", ""));
        // The fallback "?" tells a missing startIndex from an empty one; only the empty one is
        // right for a first page.
        EXPECT_EQ(r.value("startIndex", "?"), "");
        EXPECT_EQ(r.value("count", ""), "20");
    }
    EXPECT_EQ(types, (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(matured->itemList()[0]->assetsType, "已到期");
    EXPECT_EQ(holding->itemList()[0]->assetsMoney, "1000.23元") << "newest first, exact";

    auto footer =
        std::dynamic_pointer_cast<RefreshAutoStateFooter>(holding->tableView()->refreshFooter());
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    // One row is less than a page, so the matured list has nothing to load and hides its footer.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RefreshAutoStateFooter>(matured->tableView()->refreshFooter())
            ->isHidden());

    // Copied before loading more, because the list grows and its last row is then another one.
    const std::string cursor = holding->itemList().back()->startIndex;
    EXPECT_EQ(holding->startId(), cursor);
    holding->handleListLoadMoreEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil([&] { return holding->itemList().size() == 23; }));
    EXPECT_EQ(listRequests().back().value("startIndex", ""), cursor);
    // The second page brought three rows, fewer than 20, which tells the list that it has reached
    // the end.
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    std::set<std::string> ids;
    for (const auto& item : holding->itemList()) ids.insert(item->assetsId);
    EXPECT_EQ(ids.size(), 23u) << "no investment twice";
}

// A load-more overtaken by a refresh is dropped: the refresh's first page alone is shown.
TEST_F(QVAddRateHoldingsTest, AReplyOvertakenByALaterRequestIsDropped) {
    startServerWithUser();
    // With 25 investments a load-more that was wrongly taken in would make 25 rows, so the 20
    // expected at the end prove it was dropped.
    for (int i = 1; i <= 25; ++i) postInvestment(100000 + i, kFuture);
    auto page = openHoldings();
    auto holding = page->listViewControllers()[0];
    ASSERT_TRUE(qvRunLoopUntil([&] { return holding->itemList().size() == 20; }));
    holding->handleListLoadMoreEvent(nullptr);
    holding->handleListLoadInitDataEvent(nullptr);
    holding->handleListLoadInitDataEvent(nullptr);  // a reload is running: nothing is sent
    // Four requests are expected: one for each tab, the load-more and the first refresh. Waiting
    // for all four answers and then for their delivery matters, as 20 rows are also shown before
    // the late reply arrives, and checking then would prove nothing.
    ASSERT_TRUE(qvRunLoopUntil([&] { return answeredListRequests() >= 4; }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(listRequests().size(), 4u);
    EXPECT_EQ(holding->itemList().size(), 20u);
    EXPECT_EQ(holding->itemList()[0]->assetsMoney, "1000.25元");
    // The loading flag must be cleared again, since a reload is not sent while one is running.
    EXPECT_FALSE(holding->isLoadingNewData());
}

// A server error keeps the rows and shows its message; a mismatched type its own toast.
TEST_F(QVAddRateHoldingsTest, ListRepliesThatAreNotAPageChangeNothing) {
    startServerWithUser();
    postInvestment(100000, kFuture);
    auto page = openHoldings();
    auto holding = page->listViewControllers()[0];
    ASSERT_TRUE(qvRunLoopUntil([&] { return holding->itemList().size() == 1; }));
    // Type 168 is not the list's 169, so the reply is refused even though its error is 0, and a
    // fixed message is shown.
    holding->handleUpdateList({{"control", {{"type", 168}, {"error", 0}}}, {"data", {}}});
    EXPECT_EQ(toastText(), "您请求的服务暂无响应");
    holding->handleUpdateList(
        {{"control", {{"type", 169}, {"error", -3}, {"message", "系统繁忙"}}}});
    EXPECT_EQ(toastText(), "系统繁忙");
    EXPECT_EQ(holding->itemList().size(), 1u);
    // The row is still there, so the background view must not appear in spite of the two failed
    // replies.
    EXPECT_TRUE(holding->backgroundView()->isHidden());
}

// A tab tap records its event and shows its page; a swipe selects the tab without one.
TEST_F(QVAddRateHoldingsTest, TabsFollowTapsAndSwipes) {
    QVAppAnalyticsMgr::appAnalyticsSettings();
    auto& kit = platform::services::Services::shared().appAnalytics();
    auto page = openHoldings();
    EXPECT_EQ(page->totalMoneyLabel()->text(), "3,000.00元");
    EXPECT_EQ(page->navigationBar()->barTitle(), "加息计划明细");
    // Counted after the page has opened, so events recorded up to then do not disturb the check
    // for exactly one more.
    const auto before = kit.acceptedEventIds().size();
    page->segmentControl()->buttons()[1]->sendActionsForControlEvents(ControlEventTouchDown);
    settle();
    EXPECT_EQ(page->selectedIndex(), 1);
    ASSERT_EQ(kit.acceptedEventIds().size(), before + 1);
    EXPECT_EQ(kit.acceptedEventIds().back(), "regular02003");
    const double width = page->scrollView()->bounds().width();
    // The second tab's list lies one page width to the right.
    EXPECT_DOUBLE_EQ(page->scrollView()->contentOffset().x, width);

    // Moving the offset alone is not the end of a swipe, so the scroll view's callback is called
    // by hand; offset 0 must select the first tab.
    page->scrollView()->setContentOffset(Point{0, 0});
    page->scrollViewDidEndDecelerating(*page->scrollView());
    page->view()->layoutIfNeeded();
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_EQ(page->segmentControl()->selectedIndex(), 0);
    EXPECT_EQ(kit.acceptedEventIds().size(), before + 1) << "a swipe records nothing";
}

// The detail page from the holdings row: title, picture, rows and the agreement item by the
// investment's state.
TEST_F(QVAddRateHoldingsTest, DetailPageFollowsTheInvestmentsState) {
    startServerWithUser();
    // The running investment's id is kept to check which one the detail page opens; the matured
    // one belongs on the other tab and leaves a single row here.
    const auto running = postInvestment(100000, kFuture);
    postInvestment(200000, kPast);
    auto page = openHoldings();
    auto holding = page->listViewControllers()[0];
    ASSERT_TRUE(qvRunLoopUntil([&] { return holding->itemList().size() == 1; }));
    auto cell = cellAt<QVAddRateAssetsCell>(*holding->tableView(), 0);
    ASSERT_TRUE(cell);
    // The tap goes through the row's button, so the way from the cell to the pushed page is tested
    // too.
    cell->addRateAssetsButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    auto detail =
        std::dynamic_pointer_cast<QVAddRateDetailViewController>(root_->topViewController());
    ASSERT_TRUE(detail);
    // The page must be opened with the id of the row tapped, as that is what it asks the server
    // for.
    EXPECT_EQ(detail->addRateId(), running);
    ASSERT_TRUE(qvRunLoopUntil([&] { return !detail->rows().empty(); }));
    EXPECT_EQ(detail->navigationBar()->barTitle(), "加入详情");
    EXPECT_EQ(detail->rows().size(), 7u) << "header, five lines, progress";
    EXPECT_EQ(detail->navigationBar()->rightBarItemTarget(), detail) << "投资协议";
    auto info = cellAt<QVAddRateDetailInfoCell>(*detail->tableView(), 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->descriptionLabel->text(), "4.20%+7.5%") << "the rate as it was sold";

    // The state decides title, picture and item; a fresh page for each reply.
    using platform::media::Image;
    // The agreement item needs both status 1 and isShowInvest 1: the first case lacks the flag,
    // and the middle three have the flag but another status. Status 0 has no title or picture of
    // its own.
    struct Case {
        int status;
        int showInvest;
        const char* title;
        const char* picture;
        bool item;
    } cases[] = {{1, 0, "加入详情", "addRateComplete", false},
                 {2, 1, "到期详情", "addRateComplete", false},
                 {4, 1, "到期详情", "inProgress", false},
                 {0, 1, "原标题", nullptr, false},
                 {1, 1, "加入详情", "addRateComplete", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto fresh = push(ViewController::make<QVAddRateDetailViewController>());
        nlohmann::json data = kFullDetail;
        data["addRateStatus"] = c.status;
        data["isShowInvest"] = c.showInvest;
        // Set before the reply, so that status 0 can be seen to leave the title as it was while
        // the other states replace it.
        fresh->navigationBar()->setBarTitle("原标题");
        fresh->handleUpdateList(detailEnvelope(data));
        EXPECT_EQ(fresh->navigationBar()->barTitle(), c.title);
        EXPECT_EQ(fresh->navigationBar()->rightBarItemTarget() == fresh, c.item);
        auto header = cellAt<QVAddRateDetailHeaderCell>(*fresh->tableView(), 0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->addRateTitleImageView->image(),
                  c.picture ? Image::named(c.picture) : nullptr);
        // Row 0 is the header and rows 1 to 3 are the three detail entries that are objects, so
        // the progress row is 4.
        auto progress = cellAt<QVAddRateDetailProgressCell>(*fresh->tableView(), 4);
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->progressColor(),
                  QVColor::colorWithValue(c.status == 4 ? 0xFFBABABA : 0xFFB69751));
        // The reply's 0.371 has passed through the page's rounding on its way to the cell.
        EXPECT_DOUBLE_EQ(progress->progress(), 0.38);
        // The page is taken off again, so each case starts from the same stack.
        root_->popViewControllerAnimated(false);
        settle();
    }
}

// The fee row's tip opens the dialog with the joined texts.
TEST_F(QVAddRateHoldingsTest, FeeTipShowsTheJoinedTexts) {
    auto page = push(ViewController::make<QVAddRateDetailViewController>());
    page->handleUpdateList(detailEnvelope(kFullDetail));
    // Row 2 is the 到期金额 line: the header is row 0, and the text entry between the first two lines
    // makes no row.
    auto fee = cellAt<QVAddRateDetailInfoCell>(*page->tableView(), 2);
    ASSERT_TRUE(fee);
    EXPECT_FALSE(fee->tipImageView->isHidden());
    fee->handleShowTipEvent(nullptr);
    settle();
    ASSERT_TRUE(page->hasDialogViewController());
    // The tree is the page's views written out as text, so finding both tips and the button's
    // title in it shows that the dialog is part of the page.
    const auto tree = page->view()->describeTree();
    EXPECT_NE(tree.find("第一条"), std::string::npos);
    EXPECT_NE(tree.find("第二条"), std::string::npos);
    EXPECT_NE(tree.find("我知道了"), std::string::npos);
    // The 支付方式 line has a bank icon address in its entry, and for such a row the image view must
    // be visible.
    auto bank = cellAt<QVAddRateDetailInfoCell>(*page->tableView(), 3);
    ASSERT_TRUE(bank);
    EXPECT_FALSE(bank->bankImageView->isHidden());
}

}  // namespace
