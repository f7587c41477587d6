// The trade record detail: the rows per trade type and status, the parser's readings, the
// progress drawing, the page opened by the success page's name, and its back rules.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVOperationView/QVOpreationView.h"
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "QVTradeRecords/View/QVTradeRecordDetailsCells.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/View/QVTradeResultCells.h"
#include "platform/media/Image.h"
#include "tests/app/QVTradeRecords/QVTradeRecordsTestFixture.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// What a row shows, as the tests tell rows apart; the values belong to this test and not to the
// page.
enum Kind { Progress, Tip, Line, Operation };

// Builds the dictionary of a detail response. The three progress steps are fixed at 1, 1, 2, while
// status, tip text and number of lines vary by case.
nlohmann::json detailData(std::uint64_t status, const std::string& tips, int lines) {
    // Created as an array explicitly, so that zero lines give an empty list and not a null.
    auto list = nlohmann::json::array();
    for (int i = 0; i < lines; ++i)
        list.push_back({{"title", "交易金额"}, {"description", "100.00元"}, {"jumpType", 0}});
    return {{"tradeTips", tips},
            {"tradeStatus", status},
            {"tradeDetailList", list},
            {"tradeProgressList",
             {{{"progressTitle", "申请已受理"}, {"isHighLight", 1}},
              {{"progressTitle", "处理中"}, {"isHighLight", 1}},
              {{"progressTitle", "成功"}, {"isHighLight", 2}}}}};
}

class QVTradeRecordDetailsTest : public QVTradeRecordsTest {
  protected:
    // Pushes the page while the network is off, so no server answer can fill it and the test
    // supplies the data itself. The trade type is set before the push, and the toast is hidden so
    // that it does not stay over later checks.
    std::shared_ptr<QVTradeRecordDetailsController> offlineDetail(std::uint64_t tradeType) {
        platform::HttpClient::setOffline(true);
        auto page = ViewController::make<QVTradeRecordDetailsController>();
        page->setTradeType(tradeType);
        push(page);
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        return page;
    }
    // Reduces the page's rows to their kinds in order. Progress is tested first, then line; a row
    // with neither must have a marker, because it is dereferenced without a check.
    static std::vector<Kind> kinds(QVTradeRecordDetailsController& page) {
        std::vector<Kind> out;
        for (std::size_t i = 0; i < page.itemList().size(); ++i) {
            auto row = page.rowAt(i);
            if (row->progress)
                out.push_back(Progress);
            else if (row->line)
                out.push_back(Line);
            else
                out.push_back(row->marker->uiType == 1 ? Tip : Operation);
        }
        return out;
    }
};

// The rows by trade type and status: the tip only with a text, the operation banner only
// for a withdrawal in status 3, the last line without its separator, the footer for 2.
TEST_F(QVTradeRecordDetailsTest, RowsPerTradeTypeAndStatus) {
    struct Row {
        std::uint64_t tradeType, status;
        const char* tips;
        int lines;
        std::vector<Kind> rows;
        bool footer;
    };
    // The cases differ in one condition at a time where it matters: type 2 with status 3 ends in
    // the operation banner, while type 2 with status 1 and type 1 with status 3 do not. The second
    // case gives five rows: progress, tip, two lines, banner.
    const Row table[] = {
        {1, 1, "", 3, {Progress, Line, Line, Line}, false},
        {2, 3, "预计1-2个工作日到账", 2, {Progress, Tip, Line, Line, Operation}, false},
        {2, 1, "x", 1, {Progress, Tip, Line}, false},
        {1, 3, "", 1, {Progress, Line}, false},
        {2, 2, "", 0, {Progress}, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.tradeType) + "/" + std::to_string(row.status));
        auto page = offlineDetail(row.tradeType);
        // Feeds the response straight to the page's handler, so rows and footer are ready without
        // waiting for a request.
        page->handleTradeRecordDetailRequest(detailData(row.status, row.tips, row.lines));
        EXPECT_EQ(kinds(*page), row.rows);
        EXPECT_EQ(page->tradeStatus(), row.status);
        auto footer = page->tableView()->tableFooterView();
        // A missing footer and a footer of another class both cast to null, so either counts as no
        // footer.
        EXPECT_EQ(std::dynamic_pointer_cast<QVTradeRecordDetailsFooterView>(footer) != nullptr,
                  row.footer);
        for (std::size_t i = 0; i < page->itemList().size(); ++i) {
            auto line = page->rowAt(i)->line;
            if (!line) continue;
            // A line is the last one if nothing follows it or the next row is no line. With rows
            // progress, tip, line, line, banner, index 3 is last and expects 2, while index 2
            // expects 1.
            const bool last = i + 1 == page->itemList().size() || !page->rowAt(i + 1)->line;
            EXPECT_EQ(line->lineShowType, last ? 2 : 1) << i;
        }
        // back() needs a non-empty list; each case expects at least the progress row.
        if (row.rows.back() == Operation) {
            auto cell = cellAt<QVTradeOperationCell>(*page->tableView(),
                                                     static_cast<long>(row.rows.size() - 1));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->opreationView()->bannerType(), 6u);
            EXPECT_EQ(page->tableView_heightForRowAtIndexPath(
                          *page->tableView(), IndexPath::indexPathForRow(row.rows.size() - 1, 0)),
                      QVTradeOperationCell::cellHeight() + 25);
        }
        // Removes this case's page, so the next one is pushed on a bare root stack.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The parser: a short progress list leaves the last step reset, a step that is no object
// reads as empty with status 0, a line without "description" has none, and data that is
// no dictionary gives the empty progress.
TEST_F(QVTradeRecordDetailsTest, ParserReadings) {
    auto parser = QVTradeRecordDetailParser::jsonParserWithSelfClass();
    // Mixes odd input on purpose: the status is text, one detail entry is a bare number, a
    // description is a number, and only two of the three progress steps are given, the second
    // being a string.
    parser->setDataDictionary(nlohmann::json{
        {"tradeStatus", "3"},
        {"tradeDetailList", {{{"title", "a"}}, 5, {{"title", "b"}, {"description", 12}}}},
        {"tradeProgressList", {{{"progressTitle", "受理"}, {"isHighLight", 1}}, "x"}}});
    // This reference is used only before the next setDataDictionary, which may put another item in
    // place; later checks ask the parser again.
    const auto& p = *parser->progressItem();
    EXPECT_EQ(parser->tradeStatus(), 3u);
    EXPECT_EQ(p.tradeStatus, 3u);
    EXPECT_EQ(p.acceptedTitle, "受理");
    EXPECT_EQ(p.acceptedProgressStatus, 1u);
    EXPECT_EQ(p.handleTitle, "");
    // The "x" entry exists, so it overwrites the step with 0, whereas the finished step has no
    // entry at all and keeps its reset value 2.
    EXPECT_EQ(p.handleProgressStatus, 0u);
    EXPECT_EQ(p.finishedProgressStatus, 2u);
    // Three entries went in; the bare 5 is dropped and the two objects keep their order.
    ASSERT_EQ(parser->itemList().size(), 2u);
    EXPECT_FALSE(parser->itemList()[0]->tradeDescription);
    // The number 12 is read as the text "12".
    EXPECT_EQ(parser->itemList()[1]->tradeDescription, std::optional<std::string>("12"));

    // The same parser is used again, so this also proves that nothing from the first dictionary
    // survives.
    parser->setDataDictionary(nlohmann::json::array());
    EXPECT_TRUE(parser->itemList().empty());
    EXPECT_EQ(parser->progressItem()->acceptedProgressStatus, 2u);
    EXPECT_EQ(parser->progressItem()->acceptedTitle, "");
    EXPECT_EQ(parser->tradeTips(), "");

    // An absent plan id is still sent, as an empty string under its key.
    auto request = QVTradeRecordDetailRequest::initWithTradeType(2, "T1", std::nullopt);
    EXPECT_EQ(*request->requestParameters(),
              (nlohmann::json{{"tradeType", 2}, {"tradeRecordId", "T1"}, {"planRecordId", ""}}));
}

// The progress drawing by (handling, finished) status, trade status and drawing variant.
TEST_F(QVTradeRecordDetailsTest, ProgressDrawing) {
    struct Row {
        std::uint64_t handle, finished, tradeStatus;
        std::int64_t uiType, sevenDaysStatus;
        const char* handleIcon;
        const char* finishedIcon;
        const char* secondLine;
    };
    // With uiType 0 the trade status picks the final icon once both steps are 1: 2 gives failed, 3
    // gives the check. With uiType 1 the seven-days status decides instead: both last cases have
    // trade status 2, yet 3 gives failed and 1 gives the check.
    const Row table[] = {
        {1, 2, 3, 0, 0, "record_detail_check", "record_detail_third_step",
         "record_detail_green_gray_line"},
        {1, 1, 2, 0, 0, "record_detail_green_circle", "record_detail_failed",
         "record_detail_green_line"},
        {1, 1, 3, 0, 0, "record_detail_green_circle", "record_detail_check",
         "record_detail_green_line"},
        {2, 2, 3, 0, 0, "record_detail_second_step", "record_detail_third_step",
         "record_detail_gray"},
        {1, 1, 2, 1, 3, "record_detail_green_circle", "record_detail_failed",
         "record_detail_green_line"},
        {1, 1, 2, 1, 1, "record_detail_green_circle", "record_detail_check",
         "record_detail_green_line"},
    };
    QVTradeRecordProgressCell::registerNib();
    auto cell = View::make<QVTradeRecordProgressCell>();
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.handle) + std::to_string(row.finished) +
                     std::to_string(row.tradeStatus) + std::to_string(row.uiType));
        auto item = std::make_shared<QVTradeRecordDetailProgressItem>();
        item->handleProgressStatus = row.handle;
        item->finishedProgressStatus = row.finished;
        item->tradeStatus = row.tradeStatus;
        item->tradeRecordDetailUIType = row.uiType;
        item->sevenDaysPlanTradeStatus = row.sevenDaysStatus;
        cell->setItem(item);  // the same cell each time: nothing of the last state stays
        EXPECT_EQ(cell->handleImageView()->image(), Image::named(row.handleIcon));
        EXPECT_EQ(cell->finisheddImageView()->image(), Image::named(row.finishedIcon));
        EXPECT_EQ(cell->handleFinishedLineImageView()->image(), Image::named(row.secondLine));
        // Without this, a name that finds no image could pass the comparison above with both sides
        // empty.
        ASSERT_TRUE(cell->handleImageView()->image()) << row.handleIcon;
    }
    // The seven-days variant at (2, 2) checks the first step and greys both lines.
    auto item = std::make_shared<QVTradeRecordDetailProgressItem>();
    // Only the variant is set; the (2, 2) statuses are the item's own defaults.
    item->tradeRecordDetailUIType = 1;
    cell->setItem(item);
    EXPECT_EQ(cell->acceptedImageView()->image(), Image::named("record_detail_check"));
    EXPECT_EQ(cell->acceptHandleLineImageView()->image(), Image::named("record_detail_gray"));
}

// Opened by name with the success page's parameters, against the ledger: the title, the
// request, the amount line; back below the success page leads to the root and the home
// tab, also by a swipe; below the list it pops one screen.
TEST_F(QVTradeRecordDetailsTest, OpenedByNameAndBackRules) {
    startServerWithUser();
    // The amount is in hundredths: 5000 appears on the page as "-50.00元", with the minus of a
    // withdrawal.
    const std::string order = postTrade("withdraw", 5000, qvserver::TradeStatus::Processing);
    // Leaves the home tab first, so that finding it selected at the end proves the back rule
    // changed it.
    main_->updateBaseViewType(KQVBaseViewTypeAccount);
    // The success page is needed only as the screen below the detail, so it is pushed without
    // network and its toast is hidden.
    platform::HttpClient::setOffline(true);
    push(ViewController::make<QVTradeResultSuccessViewController>());
    platform::HttpClient::setOffline(false);
    QVToastView::sharedToastView()->hide();
    QVTradeRecordDetailsParams params;
    params.tradeRecordId = order;
    params.tradeType = 2;
    auto page = std::dynamic_pointer_cast<QVTradeRecordDetailsController>(
        QVAppRoutes::makeScreen(KQVTradeRecordDetailsControllerName, params));
    ASSERT_TRUE(page);
    push(page);
    // The rows stay empty until the server's answer has been handled, so this waits for the real
    // round trip.
    ASSERT_TRUE(qvRunLoopUntil([&] { return !page->itemList().empty(); }));
    EXPECT_EQ(page->navigationBar()->barTitle(), "交易详情");
    // The plan id was never set, yet it is sent as an empty parameter.
    EXPECT_EQ(queriesTo("v1/account/trade/recordDetail").back(),
              "planRecordId=&tradeRecordId=" + order + "&tradeType=2");
    // The processing order reads as status 3 here.
    EXPECT_EQ(page->tradeStatus(), 3u);
    auto amount = cellAt<QVTradeRecordDetailsCell>(*page->tableView(), 3);
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->rightDescriptionLabel()->text(), "-50.00元");

    auto pop = root_->interactivePopGestureRecognizer();
    ASSERT_TRUE(pop);
    // False refuses the normal swipe, which would uncover only the success page. The page does its
    // own jump during this call, as the checks after settle() show.
    EXPECT_FALSE(page->gestureRecognizerShouldBegin(*pop));
    settle();
    EXPECT_EQ(top(), main_);
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);

    // Now the list lies directly below the detail, so the same back handling has to take the other
    // branch.
    auto list = push(ViewController::make<QVTradeRecordsViewController>());
    auto detail = ViewController::make<QVTradeRecordDetailsController>();
    // Given before the push, this title replaces the default "交易详情".
    detail->setPageTitleStr("提现详情");
    push(detail);
    EXPECT_EQ(detail->navigationBar()->barTitle(), "提现详情");
    detail->handleBackEvent(nullptr);
    settle();
    // The list itself is on top, so exactly one screen was popped and the jump to the root did not
    // happen.
    EXPECT_EQ(top(), list);
}

}  // namespace
