// The statistics pages against qv-server on loopback: each opens by its registered name,
// asks with the parameters its list needs and shows the reply; the two paged lists send
// the last row as the next cursor.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVSecondDetails/Controller/QVAllVolumeTableViewController.h"
#include "QVSecondDetails/Controller/QVMillionIncomeViewController.h"
#include "QVSecondDetails/Controller/QVRankingListViewController.h"
#include "QVSecondDetails/Controller/QVSevenDaysEarningsViewController.h"
#include "QVSecondDetails/Controller/QVVestorViewController.h"
#include "QVSecondDetails/View/QVListPageCells.h"
#include "server/QVTestServer.h"
#include "tests/app/QVMain/QVMainServerTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

namespace ui = platform::ui;

namespace {

// An absent key reads as "(none)", so it can't be mistaken for a parameter sent empty, which the
// investors page does with startIndex. A value that is not a string is dumped as JSON text, so a
// number 20 compares equal to "20".
std::string statisticsParam(const qvserver::LoggedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    if (it == r.params.end()) return "(none)";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Counts the entries that carry a row. A header entry has none, so the result is the same for a
// visitor and for a signed-in user, whose list starts with a header.
template <class Entries>
std::size_t statisticsRows(const Entries& list) {
    std::size_t n = 0;
    for (const auto& e : list) n += e.row ? 1 : 0;
    return n;
}

}  // namespace

class QVStatisticsPagesServerTest : public QVMainServerTest {
  protected:
    void SetUp() override {
        QVMainServerTest::SetUp();
        QVNavigationController::setNavigationTransitionAnimationDisable(true);
    }

    // Matches the whole path behind the "/app/" prefix and keeps the log's order. The result holds
    // copies, so a test may erase from it without touching the server's log.
    std::vector<qvserver::LoggedRequest> requestsTo(const std::string& path) {
        std::vector<qvserver::LoggedRequest> out;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path) out.push_back(r);
        return out;
    }
};

TEST_F(QVStatisticsPagesServerTest, EachPageOpensByNameAsksAndShowsTheReply) {
    struct Case {
        const char* name;
        const char* path;
        // The outer size is also the exact number of requests expected. Parameters not listed here
        // go unchecked; the income page's {{}} means one request with nothing to compare.
        std::vector<std::vector<std::pair<std::string, std::string>>> params;  // per request
        // Polled until it holds. Each lambda casts to the class that the case's name opens, so the
        // two must be changed together.
        std::function<bool(ui::ViewController&)> shown;
    };
    const std::vector<Case> cases = {
        {"QVRankingListViewController",
         "v1/project/leaderboard",
         {{{"startIndex", "-1"}, {"count", "20"}, {"dataType", "1"}},
          {{"startIndex", "-1"}, {"count", "20"}, {"dataType", "2"}}},
         [](ui::ViewController& p) {
             auto& r = static_cast<QVRankingListViewController&>(p);
             // Both tabs must be filled before the log is read, because this case expects two
             // requests.
             return statisticsRows(r.leftList()) == 20 && statisticsRows(r.rightList()) == 20;
         }},
        {"QVVestorViewController",
         "v1/project/investmentList",
         {{{"startIndex", ""}, {"count", "20"}}},
         [](ui::ViewController& p) {
             // The row of column titles plus 20 investors.
             return static_cast<QVVestorViewController&>(p).investmentItemList().size() == 21;
         }},
        {"QVMillionIncomeViewController",
         "v1/project/extremeIncomes",
         {{}},
         [](ui::ViewController& p) {
             // Two rows stand above the days, the header and the highest-and-lowest line, so 30
             // days make 32 entries.
             return static_cast<QVMillionIncomeViewController&>(p).entries().size() == 32;
         }},
        {"QVSevenDaysEarningsViewController",
         "v1/project/returnRates",
         {{{"upgradeVersion", "1"}}},
         [](ui::ViewController& p) {
             return static_cast<QVSevenDaysEarningsViewController&>(p).historyItemList().size() ==
                    31;
         }},
        {"QVAllVolumeTableViewController",
         "v1/project/turnover",
         {{{"startIndex", "-1"}, {"count", "30"}}},
         [](ui::ViewController& p) {
             return static_cast<QVAllVolumeTableViewController&>(p).accumlateItemList().size() ==
                    31;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the page exists, so the first requests it sends are in the log and those
        // of the page before are not.
        server_->core().clearRequests();
        auto page = QVAppRoutes::makeScreen(c.name);
        ASSERT_TRUE(page);
        nav_->pushViewController(page, false);
        ASSERT_TRUE(qvRunLoopUntil([&] { return c.shown(*page); }));
        const auto sent = requestsTo(c.path);
        ASSERT_EQ(sent.size(), c.params.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // The two tabs' requests may arrive in either order.
            const auto& want = c.params[i];
            // The two ranking wants differ in dataType, so no request can satisfy both. Together
            // with the equal counts above, a match for each want pairs wants and requests one to
            // one.
            const bool any = std::any_of(sent.begin(), sent.end(), [&want](const auto& r) {
                return std::all_of(want.begin(), want.end(), [&r](const auto& kv) {
                    return statisticsParam(r, kv.first) == kv.second;
                });
            });
            EXPECT_TRUE(any) << i;
        }
        EXPECT_EQ(QVToastView::sharedToastView()->superview(), nullptr);
        nav_->popViewControllerAnimated(false);
    }
}

TEST_F(QVStatisticsPagesServerTest, PagedListsSendTheLastRowAsTheNextCursor) {
    auto ranking = ui::ViewController::make<QVRankingListViewController>();
    nav_->pushViewController(ranking, false);
    ASSERT_TRUE(qvRunLoopUntil([&] { return statisticsRows(ranking->leftList()) == 20; }));
    // Drops the first page's request, whose startIndex was "-1", so that what is counted below
    // comes from the load-more.
    server_->core().clearRequests();
    ranking->handleLeftListLoadMoreEvent();
    ASSERT_TRUE(qvRunLoopUntil([&] { return statisticsRows(ranking->leftList()) == 40; }));
    auto sent = requestsTo("v1/project/leaderboard");
    // The other tab's first page may still be on its way: only this tab's requests count.
    std::erase_if(sent, [](const auto& r) { return statisticsParam(r, "dataType") != "1"; });
    ASSERT_EQ(sent.size(), 1u);
    // The places are numbered from 0, so the 20th row, the last of the first page, has id 19.
    EXPECT_EQ(statisticsParam(sent[0], "startIndex"), "19");
    // Phones arrive masked and stay masked.
    EXPECT_NE(ranking->leftList().back().row->userMobile.find("****"), std::string::npos);
    nav_->popViewControllerAnimated(false);

    auto investors = ui::ViewController::make<QVVestorViewController>();
    nav_->pushViewController(investors, false);
    ASSERT_TRUE(qvRunLoopUntil([&] { return investors->investmentItemList().size() == 21; }));
    // Read before loading more, because the cursor moves on once the next page's rows are
    // appended.
    const std::string last = investors->startId();
    server_->core().clearRequests();
    investors->handleLoadInvestmentListMoreDataEvent();
    // 21 entries plus 20 new rows: the column titles are not added a second time.
    ASSERT_TRUE(qvRunLoopUntil([&] { return investors->investmentItemList().size() == 41; }));
    sent = requestsTo("v1/project/investmentList");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(statisticsParam(sent[0], "startIndex"), last);
}

TEST_F(QVStatisticsPagesServerTest, ASignedInUserSeesHisOwnRankingWithHisAvatar) {
    auto session = server_->createUserWithSession("13800001234");
    ASSERT_TRUE(session);
    // The account is saved before the page is made, so the page's first requests already go out
    // for a signed-in user. The header rows checked below depend on that.
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       "13800001234");
    auto ranking = ui::ViewController::make<QVRankingListViewController>();
    nav_->pushViewController(ranking, false);
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return statisticsRows(ranking->leftList()) == 20 &&
               statisticsRows(ranking->rightList()) == 20;
    }));
    ASSERT_TRUE(ranking->leftList().front().header);
    ASSERT_TRUE(ranking->rightList().front().header);
    // Each tab keeps its own header record, though the two share one parser.
    EXPECT_EQ(ranking->leftList().front().header->rankingDescription, "今日排名：未上榜");
    EXPECT_EQ(ranking->rightList().front().header->rankingDescription, "本周排名：未上榜");
    EXPECT_EQ(ranking->leftList().front().header->rankingSubDescription,
              "买入活期产品即可参与排名");

    // The header row's avatar replaces the stand-in picture once it has arrived.
    window_->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QVRankingPictuerTableViewCell>(
        ranking->leftTableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    const auto standIn = platform::media::Image::named("defaultHeadPicture");
    EXPECT_TRUE(qvRunLoopUntil([&] { return cell->HeadImageView()->image() != standIn; }));
    // A radius of half the width makes a square picture round.
    EXPECT_DOUBLE_EQ(cell->HeadImageView()->layer().cornerRadius(),
                     cell->HeadImageView()->frame().width() / 2);
}
