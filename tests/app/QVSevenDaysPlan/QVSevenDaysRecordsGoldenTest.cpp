// The seven-days holdings page and a join record's detail as pictures on a narrow and a
// notched screen: the plan's figures over two join records; the amount, four lines and the
// seven days' progress; and the exit records' list on a narrow and a notched screen.

#include <gtest/gtest.h>

#include "QVSevenDaysPlan/Controller/QVAddSevenDaysPlanDetailController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsListViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"
#include "tests/app/QVHome/QVAssetsGoldenFixture.h"

using namespace platform::ui;

namespace {

// Draws two seven-days screens from fixed replies and compares them with stored pictures. The flow
// is the same for each picture: a page is pushed on a chosen screen class while offline, the marks
// left by the failed requests are cleared, a hand-built JSON reply goes straight to the
// controller's reply handler, and the result is compared under a name carrying the class number.
// The handlers must run after the clearing, so that the picture shows the reply alone. No server
// takes part, which keeps the figures and dates in the pictures constant.
class QVSevenDaysRecordsGoldenTest : public QVAssetsGoldenTest {
  protected:
    std::string goldenFolder() const override { return "tests/app/QVSevenDaysPlan/golden"; }

    // The records reply of the holdings page: the plan's figures over the given rows.
    static nlohmann::json recordsPage(nlohmann::json rows) {
        // Braced pairs that start with a string become a JSON object, so this is one object with
        // five keys. The rows are taken by value and moved in, so a caller's temporary array is
        // not copied again.
        return {{"assets", "3500.00元"},
                {"canWithdrawTitle", "今日可退出金额(元)"},
                {"canWithdrawAsset", "1000.00元"},
                {"loadAllDataTip", "已显示全部记录"},
                {"tradeRecordList", std::move(rows)}};
    }

    // The holdings page on the class's screen, offline, with no error view or toast over
    // its lists.
    std::shared_ptr<QVSevenDaysPlanAssetsViewController> openHoldings(int sizeClass) {
        // The screen class is set before the controller is made, so that whatever the page
        // measures while it is built already belongs to that screen.
        useScreen(sizeClass);
        auto holdings = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
        // This comes after the push, because the requests that fail offline are started by the
        // page appearing. The lists can hold toasts of their own, hence the loop that follows.
        clearOfflineTraces();
        for (const auto& list : holdings->listViewControllers())
            if (list->toastView()) list->toastView()->hide();
        return holdings;
    }
};

TEST_F(QVSevenDaysRecordsGoldenTest, HoldingsAndDetailGoldens) {
    // The figures agree with the rows: 2500.00 and 1000.00 make the 3500.00 held, and only the
    // older 1000.00, joined more than seven days before 2026-12-17, can be withdrawn. Rows are
    // given newest first.
    const nlohmann::json page =
        recordsPage(nlohmann::json::array({{{"indexId", "2"},
                                            {"tradeDate", "2026-12-16 10:30"},
                                            {"tradeAmount", "2500.00元"},
                                            {"tradeType", 1},
                                            {"tradeTitle", "加入7天计划"},
                                            {"tradeStatusDescription", "加入成功"},
                                            {"tradeRecordId", "QV2"},
                                            {"pageTitle", "加入详情"}},
                                           {{"indexId", "1"},
                                            {"tradeDate", "2026-12-01 09:00"},
                                            {"tradeAmount", "1000.00元"},
                                            {"tradeType", 1},
                                            {"tradeTitle", "加入7天计划"},
                                            {"tradeStatusDescription", "加入成功"},
                                            {"tradeRecordId", "QV1"},
                                            {"pageTitle", "加入详情"}}}));
    // The progress fits the dates: one day of seven has passed between 12-16 and 12-17, and 1/7 is
    // about 0.1429. The four lines carry four different articleType values, so one picture covers
    // them all.
    const nlohmann::json detail = {
        {"joinInAmount", "2500.00元"},
        {"statusDesc", "加入成功"},
        {"tradeDescArray",
         {{{"title", "加入时间"}, {"content", "2026-12-16 10:30"}, {"articleType", 0}},
          {{"title", "加入金额"}, {"content", "2500.00元"}, {"articleType", 3}},
          {{"title", "锁定期"}, {"content", "7天"}, {"articleType", 1}},
          {{"title", "预期年化收益率"}, {"content", "6.50%"}, {"articleType", 2}}}},
        {"progressInfo",
         {{"startDateDesc", "加入 2026-12-16"},
          {"currentDateDesc", "今天 2026-12-17"},
          {"endDateDesc", "可退出 2026-12-23"},
          {"progress", "0.1429"}}}};
    // Both pictures are taken inside one pass, and a fresh holdings page is pushed for every
    // class, so no layout is carried over from the previous screen.
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        auto holdings = openHoldings(sizeClass);
        // Index 0 is the list of joins, the tab shown when the page opens, so no tab has to be
        // chosen first.
        holdings->listViewControllers()[0]->handleTradeRecord(page);
        expectGolden("sevendays_holdings_class" + std::to_string(sizeClass));

        // Offline must hold before the push below, since the detail page asks for its record
        // whenever it appears and a real reply could replace the one handed in.
        platform::HttpClient::setOffline(true);
        auto record = ViewController::make<QVAddSevenDaysPlanDetailController>();
        // The title is set before the push because the reply built above carries none.
        record->setPageTitleStr("加入详情");
        push(record);
        clearOfflineTraces();
        record->handleTradeRecordsDetail(detail);
        expectGolden("sevendays_record_class" + std::to_string(sizeClass));
    }
}

TEST_F(QVSevenDaysRecordsGoldenTest, ExitRecordsListGolden) {
    // Both rows have tradeType 2, an exit, and differ in their status text, so the picture shows
    // one exit under way and one already paid out.
    const nlohmann::json page =
        recordsPage(nlohmann::json::array({{{"indexId", "2"},
                                            {"tradeDate", "2026-12-15 14:20"},
                                            {"tradeAmount", "500.00元"},
                                            {"tradeType", 2},
                                            {"tradeTitle", "退出7天计划"},
                                            {"tradeStatusDescription", "退出中"},
                                            {"tradeRecordId", "QX2"},
                                            {"pageTitle", "退出详情"}},
                                           {{"indexId", "1"},
                                            {"tradeDate", "2026-11-28 09:05"},
                                            {"tradeAmount", "1200.00元"},
                                            {"tradeType", 2},
                                            {"tradeTitle", "退出7天计划"},
                                            {"tradeStatusDescription", "已到账"},
                                            {"tradeRecordId", "QX1"},
                                            {"pageTitle", "退出详情"}}}));
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        auto holdings = openHoldings(sizeClass);
        // The size is asserted before index 1 is used below. A failure here leaves the whole test,
        // so the remaining class is not drawn either.
        ASSERT_EQ(holdings->listViewControllers().size(), 2u);
        // The exit tab, as a tap on its segment chooses it.
        holdings->segmentControl()->setSelectedIndex(1, false);
        // Choosing the segment and showing the page are two separate steps: the first marks the
        // tab, the second brings its list into view. With only one of them the picture could show
        // a tab and a list that do not match.
        holdings->showPageWithIndex(1, false);
        holdings->listViewControllers()[1]->handleTradeRecord(page);
        expectGolden("sevendays_exit_list_class" + std::to_string(sizeClass));
    }
}

}  // namespace
