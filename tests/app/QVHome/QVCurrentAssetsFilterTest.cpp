// The current-assets filter: the category tags from qv-server (the first one chosen), the
// grid's height, the range the confirm hands on (none, the defaults, swapped ends, an empty
// category id), and the result page: records of the category and range from qv-server,
// paging with the total-balance row once, stale replies dropped, and the two sheets that
// change the shared filter (a cancelled sheet changes nothing).

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultCategoryViewController.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultDateViewController.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultViewController.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseViewController.h"
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

constexpr std::int64_t kFilterMinuteMs = 60 * 1000;
constexpr std::int64_t kFilterDayMs = 24 * 60 * kFilterMinuteMs;
constexpr const char* kRecordsPath = "v1/account/currentAssets/records/byCategory";

std::shared_ptr<QVBaseResponse> categoriesResponse(int count, double serverTimeMs) {
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(
            {{"categoryId", std::to_string(i)}, {"categoryDesc", "类" + std::to_string(i)}});
    auto response = std::make_shared<QVBaseResponse>();
    response->setSourceData(
        nlohmann::json{{"control", {{"type", 0}, {"error", 0}, {"serverTime", serverTimeMs}}},
                       {"data", {{"categoryList", list}}}});
    return response;
}

std::string filterDay(std::optional<QVDateValue> date) {
    return QVDate::dateWithDate(date, QVDateFormatterTypeSlashDateMinute).value_or("none");
}

class QVCurrentAssetsFilterTest : public QVHomeAssetsTest {
  protected:
    std::vector<qvserver::LoggedRequest> recordRequests() const {
        std::vector<qvserver::LoggedRequest> out;
        for (const auto& r : server_->core().requests())
            if (r.path.find(kRecordsPath) != std::string::npos) out.push_back(r);
        return out;
    }
    // The filter page with its categories from qv-server.
    std::shared_ptr<QVCurrentDayAssetsChooseViewController> loadedFilter() {
        auto page = push(ViewController::make<QVCurrentDayAssetsChooseViewController>());
        EXPECT_TRUE(qvRunLoopUntil([&] { return page->chooseModel() != nullptr; }));
        page->tableView()->reloadData();
        page->tableView()->layoutIfNeeded();
        return page;
    }
    // The result page the filter's confirm pushed, with its first page in.
    std::shared_ptr<QVCurrentDayAssetsChooseResultViewController> confirmed(
        QVCurrentDayAssetsChooseViewController& filter) {
        const auto before = recordRequests().size();
        filter.handleConfirmButtonEvent();
        settle();
        auto result = std::dynamic_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(
            root_->topViewController());
        EXPECT_TRUE(result);
        if (!result) return nullptr;
        EXPECT_TRUE(qvRunLoopUntil(
            [&] { return recordRequests().size() > before && !result->itemList().empty(); }));
        settle();
        return result;
    }
    // The filter page fed a category reply, without a network.
    std::shared_ptr<QVCurrentDayAssetsChooseViewController> offlineFilter(int categories,
                                                                          double serverTimeMs) {
        auto page = push(ViewController::make<QVCurrentDayAssetsChooseViewController>());
        page->handleListData(categoriesResponse(categories, serverTimeMs));
        page->tableView()->layoutIfNeeded();
        cellAt<QVCurrentDayAssetsChooseDateCell>(*page->tableView(), 2);
        return page;
    }
};

// The server's categories with the first chosen; a tap past the end changes nothing; the
// confirm with the date block closed asks for the category's records without dates, and
// shows them with the total balance first.
TEST_F(QVCurrentAssetsFilterTest, CategoriesAndRecordsFromTheServer) {
    startServerWithUser();
    buy(100000, 2 * kFilterDayMs);
    withdraw(25000, kFilterDayMs);
    auto filter = loadedFilter();
    auto model = filter->chooseModel();
    ASSERT_EQ(model->categoryList.size(), 3u);
    EXPECT_EQ(model->selectedTagItem, model->categoryList[0]);
    EXPECT_EQ(model->categoryList[0]->tagStatus, QVTagStatusSelected);
    EXPECT_EQ(model->categoryList[1]->title, "买入");
    EXPECT_EQ(filterDay(model->todayDate),
              QVDate::dateWithTime(platform::RunLoop::main().now(), "yyyy/MM/dd 00:00"))
        << "the server's day";
    ASSERT_EQ(filter->rowCount(), 3u);
    EXPECT_EQ(filter->rowTypeAt(0), 1);
    EXPECT_EQ(filter->rowTypeAt(1), 3);
    EXPECT_EQ(filter->rowTypeAt(2), 2);
    EXPECT_EQ(filter->tableView_heightForRowAtIndexPath(*filter->tableView(),
                                                        IndexPath::indexPathForRow(0, 0)),
              110);

    filter->handleChooseTagEvent(3);
    EXPECT_EQ(model->selectedTagItem, model->categoryList[0]);
    filter->handleChooseTagEvent(2);  // 提现
    auto result = confirmed(*filter);
    ASSERT_TRUE(result);
    EXPECT_EQ(recordRequests().back().query, "categoryId=2&count=20&startIndex=0");
    ASSERT_EQ(result->itemList().size(), 2u);
    EXPECT_TRUE(result->isTotalBalanceRow(0));
    EXPECT_EQ(result->totalBalance(), "750.00");
    auto row = result->listItemAt(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentAssetsAmount, "-250.00");
    EXPECT_EQ(row->balance, "750.00");
    EXPECT_EQ(result->categoryLabel->text(), "提现");
    EXPECT_TRUE(result->dateView->isHidden());
    EXPECT_TRUE(result->navigationBar()->isRightBarItemShow()) << "the calendar button";
}

// Three categories make one row of tags, seven make three; narrow screens space rows by 12.
TEST_F(QVCurrentAssetsFilterTest, TagGridHeight) {
    struct Case {
        int categories;
        int sizeClass;
        double rowHeight;
    } cases[] = {{3, 3, 110}, {7, 3, 210}, {7, 1, 194}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.categories) + " tags, class " + std::to_string(c.sizeClass));
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto page = offlineFilter(c.categories, 1.5e12);
        EXPECT_EQ(page->tableView_heightForRowAtIndexPath(*page->tableView(),
                                                          IndexPath::indexPathForRow(0, 0)),
                  c.rowHeight);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// What the confirm hands on: no dates with the block closed; with it open the cell's range
// (by default one month back to today by the server's clock), ends swapped when the start is
// later; a missing category id goes as "".
TEST_F(QVCurrentAssetsFilterTest, ConfirmFormsTheRange) {
    const auto today =
        QVDate::dateWithString("2018/05/31 14:30", QVDateFormatterTypeSlashDateMinute);
    ASSERT_TRUE(today);
    auto page = offlineFilter(3, *today * 1000);
    auto model = page->chooseModel();
    EXPECT_EQ(filterDay(model->todayDate), "2018/05/31 00:00");
    model->categoryList[0]->categoryId.clear();

    page->handleConfirmButtonEvent();
    EXPECT_FALSE(model->startDate);
    EXPECT_FALSE(model->endDate);
    EXPECT_TRUE(model->isSelectedStartPart);
    EXPECT_EQ(model->selectedTagItem->categoryId, "");
    root_->popToViewController(page, false);
    settle();

    page->handleTapDateTitleEvent();
    ASSERT_TRUE(page->dateCell());
    EXPECT_TRUE(page->dateCell()->isShowDatePickerView());
    EXPECT_EQ(page->dateCell()->endDateLabel->text(), KQVEndDateDefaultDes);
    page->handleConfirmButtonEvent();
    EXPECT_EQ(filterDay(model->startDate), "2018/04/30 00:00");
    EXPECT_EQ(filterDay(model->endDate), "2018/05/31 00:00") << "today by the server";
    root_->popToViewController(page, false);
    settle();

    auto cell = page->dateCell();
    cell->changeTopViewSelectedEvent(false);
    EXPECT_EQ(cell->endDateLabel->text(), "2018/05/31") << "the end tab starts at today";
    cell->handleSelectedEvent("2018/04/02");
    cell->changeTopViewSelectedEvent(true);
    cell->handleSelectedEvent("2018/05/20");
    cell->setStartDate(std::nullopt);  // keeps the one held
    page->handleConfirmButtonEvent();
    EXPECT_EQ(filterDay(model->startDate), "2018/04/02 00:00");
    EXPECT_EQ(filterDay(model->endDate), "2018/05/20 00:00");
    EXPECT_TRUE(model->isSelectedStartPart);
}

// The server filters by China's days: whatever the phone's zone, the range opens one month
// back to China's today, the wheels reach that day and no further, and what was just taken
// out is in the records shown.
TEST_F(QVCurrentAssetsFilterTest, TheRangeEndsOnTheServersTodayInEveryPhoneZone) {
    struct Case {
        const char* zone;
        std::int64_t shiftMs;  // the clock's time after 2026-01-01 08:00 China time
        const char* start;
        const char* today;
    };
    const Case cases[] = {
        // The phone still on 12-31.
        {"Pacific/Pago_Pago", 0, "2025/12/01", "2026/01/01"},
        // China 18:30, the phone already on 01-02.
        {"Pacific/Kiritimati", 630 * kFilterMinuteMs, "2025/12/01", "2026/01/01"},
        // Just past China's midnight, the phone on 01-01 05:01.
        {"Pacific/Pago_Pago", 961 * kFilterMinuteMs, "2025/12/02", "2026/01/02"},
    };
    std::int64_t elapsedMs = 0;  // the cases run in time order on the one clock
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.today);
        ASSERT_TRUE(platform::setDeviceTimeZone(c.zone));
        platform::RunLoop::main().advance(static_cast<double>(c.shiftMs - elapsedMs) / 1000);
        elapsedMs = c.shiftMs;
        startServerWithUser();
        buy(100000, 2 * kFilterDayMs);
        withdraw(25000, kFilterMinuteMs);

        auto filter = loadedFilter();
        EXPECT_EQ(
            QVDate::dateWithDate(filter->chooseModel()->todayDate, QVDateFormatterTypeSlashDate),
            c.today);
        filter->handleTapDateTitleEvent();
        auto cell = cellAt<QVCurrentDayAssetsChooseDateCell>(*filter->tableView(), 2);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->startDateLabel->text(), c.start);
        EXPECT_EQ(
            QVDate::dateWithDate(cell->datePickerView->maxDate(), QVDateFormatterTypeSlashDate),
            c.today)
            << "the wheels' last day";
        cell->changeTopViewSelectedEvent(false);
        EXPECT_EQ(cell->endDateLabel->text(), c.today);
        cell->changeTopViewSelectedEvent(true);

        auto result = confirmed(*filter);
        ASSERT_TRUE(result);
        const auto last = recordRequests().back();
        EXPECT_EQ(last.params.value("startDate", ""), c.start);
        EXPECT_EQ(last.params.value("endDate", ""), c.today);
        bool withdrawn = false;
        for (std::size_t i = 0; i < result->itemList().size(); ++i)
            if (auto row = result->listItemAt(i))
                withdrawn |= row->currentAssetsAmount == "-250.00";
        EXPECT_TRUE(withdrawn) << "the withdrawal just made";
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Pages of 20 with one total-balance row first; a load-more whose reply comes after a
// refresh started is dropped; the category and date sheets change the filter and reload from
// the first page; a cancelled sheet changes nothing; going back shows the choices on the
// filter page.
TEST_F(QVCurrentAssetsFilterTest, ResultPagePagingAndSheets) {
    startServerWithUser();
    buy(10000, 41 * kFilterDayMs);
    withdraw(50, 40 * kFilterDayMs);
    for (int i = 23; i >= 1; --i) buy(100 * i, i * kFilterMinuteMs);
    auto filter = loadedFilter();
    auto result = confirmed(*filter);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->itemList().size(), 21u);
    EXPECT_EQ(recordRequests().back().query, "categoryId=0&count=20&startIndex=0");
    auto footer = result->refreshFooter();
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    const auto cursor = result->listItemAt(20)->startIndex;
    EXPECT_EQ(result->startId(), cursor);

    // The load-more's reply is held back until the refresh's has overtaken it.
    server_->injectFault(
        {.kind = qvserver::Fault::Kind::Delay, .delaySeconds = 3600, .path = kRecordsPath});
    const auto before = recordRequests().size();
    footer->beginRefreshing();
    ASSERT_TRUE(qvRunLoopUntil([&] { return server_->core().pendingFaultCount() == 0; }));
    result->pullToRefreshAction();
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return recordRequests().size() == before + 1 &&
               platform::HttpClient::networkActivityCount() == 1;
    }));
    server_->core().releaseDelays();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(recordRequests().size(), before + 2);
    EXPECT_EQ(result->itemList().size(), 21u);
    std::set<std::int64_t> ids;
    for (std::size_t i = 1; i < result->itemList().size(); ++i)
        ids.insert(result->listItemAt(i)->startIndex);
    EXPECT_EQ(ids.size(), 20u) << "no record twice";

    footer->endRefreshing();
    footer->beginRefreshing();
    ASSERT_TRUE(qvRunLoopUntil([&] { return result->itemList().size() == 26; }));
    EXPECT_EQ(recordRequests().back().query,
              "categoryId=0&count=20&startIndex=" + std::to_string(cursor));
    EXPECT_TRUE(result->isTotalBalanceRow(0));
    EXPECT_FALSE(result->isTotalBalanceRow(21)) << "one total-balance row";
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);

    // The category sheet: a tap on 买入 closes it and reloads with that category.
    result->handleShowCategoryEvent();
    auto sheet = std::dynamic_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
        result->childViewControllers().back());
    ASSERT_TRUE(sheet);
    settle();
    auto buyTag = sheet->tagListView->tagButtonAtIndex(1);
    ASSERT_TRUE(buyTag);
    buyTag->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(result->childViewControllers().empty());
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return recordRequests().back().query == "categoryId=1&count=20&startIndex=0" &&
               result->itemList().size() == 21;
    }));
    EXPECT_EQ(result->categoryLabel->text(), "买入");
    EXPECT_EQ(filter->chooseModel()->selectedTagItem->categoryDesc(), "买入");

    // Cancelled sheets leave everything.
    const auto requests = recordRequests().size();
    result->handleShowCategoryEvent();
    sheet = std::dynamic_pointer_cast<QVCurrentDayAssetsChooseResultCategoryViewController>(
        result->childViewControllers().back());
    ASSERT_TRUE(sheet);
    settle();
    sheet->cancelAction(nullptr);
    settle();
    EXPECT_TRUE(result->childViewControllers().empty());
    EXPECT_EQ(result->categoryLabel->text(), "买入");
    result->handleShowDateEvent();
    auto dates = std::dynamic_pointer_cast<QVCurrentDayAssetsChooseResultDateViewController>(
        result->childViewControllers().back());
    ASSERT_TRUE(dates);
    settle();
    EXPECT_EQ(dates->endDateLabel->text(), KQVEndDateDefaultDes);
    dates->cancelAction(nullptr);
    settle();
    EXPECT_TRUE(result->childViewControllers().empty());
    EXPECT_FALSE(result->chooseModel()->isShowDatePickerView);
    EXPECT_EQ(recordRequests().size(), requests);

    // Confirmed untouched: one month back to today; the bar shows the range; the request
    // carries it. A start after the end is handed back swapped.
    result->handleShowDateEvent();
    dates = std::dynamic_pointer_cast<QVCurrentDayAssetsChooseResultDateViewController>(
        result->childViewControllers().back());
    ASSERT_TRUE(dates);
    settle();
    const QVDateValue today = result->chooseModel()->todayDate;
    const std::string late = QVDate::date_byAddingDays_formatter(today, -2, "yyyy/MM/dd");
    const std::string early = QVDate::date_byAddingDays_formatter(today, -50, "yyyy/MM/dd");
    dates->handleSelectedEvent(late);
    dates->endDateAction(nullptr);
    dates->handleSelectedEvent(early);
    dates->completionAction(nullptr);
    settle();
    auto model = result->chooseModel();
    EXPECT_TRUE(model->isShowDatePickerView);
    EXPECT_EQ(QVDate::dateWithDate(model->startDate, QVDateFormatterTypeSlashDate), early);
    EXPECT_EQ(QVDate::dateWithDate(model->endDate, QVDateFormatterTypeSlashDate), late);
    EXPECT_FALSE(result->dateView->isHidden());
    EXPECT_EQ(result->dateLabel->text(), early + "-" + late);
    EXPECT_FALSE(result->navigationBar()->isRightBarItemShow());
    ASSERT_TRUE(qvRunLoopUntil([&] { return result->itemList().size() == 2; }))
        << "the one purchase in that range";
    EXPECT_EQ(result->listItemAt(1)->currentAssetsAmount, "+100.00");
    const auto last = recordRequests().back();
    EXPECT_EQ(last.params.value("startDate", ""), early);
    EXPECT_EQ(last.params.value("endDate", ""), late);

    // Back on the filter page: the block is open with that range.
    result->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(root_->topViewController(), filter);
    auto cell = cellAt<QVCurrentDayAssetsChooseDateCell>(*filter->tableView(), 2);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isShowDatePickerView());
    EXPECT_EQ(QVDate::dateWithDate(cell->startDate(), QVDateFormatterTypeSlashDate), early);
    EXPECT_EQ(QVDate::dateWithDate(cell->endDate(), QVDateFormatterTypeSlashDate), late);
}

}  // namespace
