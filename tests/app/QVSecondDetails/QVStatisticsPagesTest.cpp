// The five statistics pages: each one's failure ends its loading state so a pull asks
// again; the two paged lists' cursors, footers, header rows, de-duplication and
// reappearance; bars, exact figures and masked phones; one golden page. The road through
// qv-server is in QVStatisticsPagesServerTest.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVSecondDetails/Controller/QVAllVolumeTableViewController.h"
#include "QVSecondDetails/Controller/QVMillionIncomeViewController.h"
#include "QVSecondDetails/Controller/QVRankingListViewController.h"
#include "QVSecondDetails/Controller/QVSevenDaysEarningsViewController.h"
#include "QVSecondDetails/Controller/QVVestorViewController.h"
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"
#include "QVSecondDetails/View/QVListPageCells.h"
#include "QVSecondDetails/View/QVStatisticsCells.h"
#include "QVSourcePaths.h"
#include "platform/foundation/Reachability.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace ui = platform::ui;

namespace {

// Wraps the data in the envelope the pages read, with control.error 0 for success. The tests hand
// the result straight to a page's reply handler, so no server takes part.
std::shared_ptr<QVBaseResponse> statisticsReply(const nlohmann::json& data) {
    auto response = std::make_shared<QVBaseResponse>();
    response->setSourceData(nlohmann::json{{"control", {{"error", 0}}}, {"data", data}});
    return response;
}

// Gives ids first to first + count - 1 as text: rankingRows(15, 19) yields "15" to "33". The
// phones are unmasked, as raw input to the page.
nlohmann::json rankingRows(int first, int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int p = first; p < first + count; ++p)
        rows.push_back({{"leaderboardId", std::to_string(p)},
                        {"userMobile", "13812345678"},
                        {"leaderboardAmount", "1000.00"}});
    return rows;
}

// Ids run downwards, newest first: investorRows(1253, 20) yields 1253 to 1234. Here id and amount
// are JSON numbers, where the ranking rows use text, so number parsing is covered too.
nlohmann::json investorRows(int firstId, int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int id = firstId; id > firstId - count; --id)
        rows.push_back({{"id", id},
                        {"userMobile", "13912345678"},
                        {"investTime", "10:00"},
                        {"amountDescription", 1234.5}});
    return rows;
}

// Leaves out header and column-title entries, so it differs from size() by one wherever such an
// entry leads the list.
template <class Entries>
std::size_t countRows(const Entries& list) {
    std::size_t n = 0;
    for (const auto& e : list) n += e.row ? 1 : 0;
    return n;
}

}  // namespace

// Runs the pages without a server. open() lets a page's own requests fail, after which a test
// calls the page's reply handlers with made-up replies and checks lists, cells and shared views.
// The network view and the shared toast are single objects used by all the pages, so tests hide
// them before checking that one has or hasn't come up anew.
class QVStatisticsPagesTest : public QVMainTest {
  protected:
    void SetUp() override {
        QVMainTest::SetUp();
        // A plain page at the bottom of the stack leaves something to return to when a test pops
        // the page it opened.
        showStack(ui::ViewController::make<QVBaseViewController>());
        AppDelegate::setRootNavigationCotroller(nav_);
        QVNavigationController::setNavigationTransitionAnimationDisable(true);
    }
    void TearDown() override {
        // Runs before the base's TearDown, so work a page still has pending ends while the
        // fixture's objects are there.
        settle();
        QVMainTest::TearDown();
    }

    // Pushed and loaded; offline, its first requests fail while it settles.
    template <class T>
    std::shared_ptr<T> open() {
        auto page = ui::ViewController::make<T>();
        nav_->pushViewController(page, false);
        settle();
        // Gives the table its real bounds; the bar tests read their full width from them.
        window_->layoutIfNeeded();
        return page;
    }

    static std::shared_ptr<QVToastView> sharedToast() { return QVToastView::sharedToastView(); }
};

// Every page, failing offline with nothing to show: the loading state ends, the page says
// so in itself (the network view, not a toast that fades), and its reload asks again (its
// failure says so once more).
TEST_F(QVStatisticsPagesTest, AFailureEndsLoadingAndTheReloadAsksAgain) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<QVBaseViewController>()> open;
        // Casts to the class that this case's open makes, so the two must agree.
        std::function<std::shared_ptr<ui::TableView>(QVBaseViewController&)> table;
        // Anything still loading: a flag, a page's own indicator.
        std::function<bool(QVBaseViewController&)> loading;
    };
    const std::vector<Case> cases = {
        {"ranking", [this] { return open<QVRankingListViewController>(); },
         [](QVBaseViewController& p) {
             return static_cast<QVRankingListViewController&>(p).leftTableView();
         },
         [](QVBaseViewController& p) {
             auto& r = static_cast<QVRankingListViewController&>(p);
             // Each tab has its own flag and its own indicator, and the page counts as loading
             // while any of the four is on.
             return r.isLeftLoadingNewData() || r.isRightLoadingNewData() ||
                    r.leftToastView()->superview() || r.rightToastView()->superview();
         }},
        {"investors", [this] { return open<QVVestorViewController>(); },
         [](QVBaseViewController& p) {
             return static_cast<QVVestorViewController&>(p).tableView();
         },
         [](QVBaseViewController& p) {
             // The shared toast also shows plain messages, so it counts as loading only while its
             // indicator is showing.
             return static_cast<QVVestorViewController&>(p).isLoadingNewData() ||
                    (sharedToast()->superview() && sharedToast()->showIndicatorView());
         }},
        {"income", [this] { return open<QVMillionIncomeViewController>(); },
         [](QVBaseViewController& p) {
             return static_cast<QVMillionIncomeViewController&>(p).tableView();
         },
         [](QVBaseViewController& p) {
             // Here the indicator's existence is the loading state: the page holds it while a
             // request runs and has none afterwards.
             return static_cast<QVMillionIncomeViewController&>(p).toastView() != nullptr;
         }},
        {"seven days", [this] { return open<QVSevenDaysEarningsViewController>(); },
         [](QVBaseViewController& p) {
             return static_cast<QVSevenDaysEarningsViewController&>(p).tableView();
         },
         [](QVBaseViewController& p) {
             return static_cast<QVSevenDaysEarningsViewController&>(p).toastView() != nullptr;
         }},
        {"turnover", [this] { return open<QVAllVolumeTableViewController>(); },
         [](QVBaseViewController& p) {
             return static_cast<QVAllVolumeTableViewController&>(p).tableView();
         },
         [](QVBaseViewController& p) {
             return static_cast<QVAllVolumeTableViewController&>(p).toastView() != nullptr;
         }},
    };
    // The network reads as connected although the requests still fail, so the pages are tested on
    // failed requests and not on a reported loss of connection.
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    // There is one network view for all pages, so its superview tells which page it covers.
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // By the time this returns, the first requests have been sent and have failed; the checks
        // below look at the state after that failure.
        auto page = c.open();
        auto table = c.table(*page);
        EXPECT_FALSE(c.loading(*page));
        EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        EXPECT_EQ(bad->superview(), page->view());
        EXPECT_NE(sharedToast()->superview(), page->view());

        // Calls the button's handler directly. settle() then lets the second round of requests run
        // to its failure.
        bad->handleReloadButtonEvent(nullptr);
        settle();
        EXPECT_EQ(bad->superview(), page->view());  // asked again, failed again
        EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        EXPECT_FALSE(c.loading(*page));
        // Taken down before the pop, so the next case can't pass on a view left over from this
        // one.
        bad->hide();
        nav_->popViewControllerAnimated(false);
        settle();
    }
}

// With no list from the server the investors page does not claim that nobody invested
// today; an empty list read from a reply does.
TEST_F(QVStatisticsPagesTest, AFailedInvestorsListIsNoEmptyDay) {
    auto page = open<QVVestorViewController>();
    EXPECT_EQ(QVNetWorkBadView::sharedNetWorkBadView()->superview(), page->view());
    // This is the view that says nobody invested today. It has to stay hidden while the list is
    // merely unknown.
    EXPECT_TRUE(page->backgroundView()->isHidden());
    // A reply whose data has no listData counts as an empty list. No reload is running here, as
    // the failure ended it; after a reload an empty list leaves this view hidden, because the
    // column titles are shown instead, as the paging test below checks.
    page->handleUpdateInvestorList(nlohmann::json{{"data", nlohmann::json::object()}});
    EXPECT_FALSE(page->backgroundView()->isHidden());
    EXPECT_EQ(QVNetWorkBadView::sharedNetWorkBadView()->superview(), nullptr);
}

TEST_F(QVStatisticsPagesTest, AKickedOfflineCodeShowsNoToast) {
    auto page = open<QVMillionIncomeViewController>();
    // Opening offline may have left a toast up. It is hidden first so that the final check sees
    // just what this reply does.
    sharedToast()->hide();
    auto response = std::make_shared<QVBaseResponse>();
    // The code is put both in the reply's control block and in the error object, so the result
    // doesn't hang on which of the two the page looks at.
    response->setSourceData(nlohmann::json{{"control", {{"error", -20401}, {"message", "x"}}}});
    page->handleMillionIncomeReply(true, response, QVRequestError::errorWithCode(-20401, "x"));
    EXPECT_EQ(sharedToast()->superview(), nullptr);
}

TEST_F(QVStatisticsPagesTest, RankingPagesByTheLastRowAndKeepsTheHeaderFirst) {
    // Must come before the page opens: the header row belongs to a logged-in user, and a visitor's
    // list has none.
    logIn();
    auto page = open<QVRankingListViewController>();
    sharedToast()->hide();
    EXPECT_EQ(page->leftStartIndex(), "");  // nothing loaded yet, not reloading

    // With two descriptions the first becomes the header's main line and the second its smaller
    // one. Further down, a reply with a single description is tried.
    auto first = statisticsReply({{"headImageUrl", ""},
                                  {"leaderboardDescription", {"今日排名：第3名", "继续加油"}},
                                  {"listData", rankingRows(0, 20)}});
    page->handleRankingListReply(QVRankingListTypeYesterday, false, first, std::nullopt);
    auto footer = page->leftTableView()->refreshFooter();
    EXPECT_FALSE(footer->isHidden());
    // The page came full with 20 rows, so there may be more to load and the footer stays ready.
    EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
    // The header entry plus 20 rows.
    ASSERT_EQ(page->leftList().size(), 21u);
    ASSERT_TRUE(page->leftList().front().header);
    EXPECT_EQ(page->leftList().front().header->rankingDescription, "今日排名：第3名");
    EXPECT_EQ(page->leftStartIndex(), "19");  // the last row, never the header
    EXPECT_TRUE(page->leftBackgroundView()->isHidden());

    // A load-more page overlapping the shown rows appends only the new ones.
    auto more = statisticsReply(
        {{"leaderboardDescription", {"今日排名：第2名"}}, {"listData", rankingRows(15, 19)}});
    page->handleRankingListReply(QVRankingListTypeYesterday, false, more, std::nullopt);
    EXPECT_EQ(countRows(page->leftList()), 34u);
    EXPECT_EQ(footer->state(), ui::RefreshState::NoMoreData);
    ASSERT_TRUE(page->leftList().front().header);
    // A single description goes to the smaller line. It also shows that a load-more reply updates
    // the header in place and doesn't add another.
    EXPECT_EQ(page->leftList().front().header->rankingSubDescription, "今日排名：第2名");
    EXPECT_EQ(std::count_if(page->leftList().begin(), page->leftList().end(),
                            [](const auto& e) { return e.header != nullptr; }),
              1);

    // A pull reloads from "-1" and replaces; a second pull meanwhile does nothing.
    page->handleLeftListLoadInitDataEvent();
    EXPECT_TRUE(page->isLeftLoadingNewData());
    EXPECT_EQ(page->leftStartIndex(), "-1");
    page->handleLeftListLoadInitDataEvent();
    // Ids 0 and 1 are among the rows already shown. Were this reply taken as a load-more, both
    // would be dropped as duplicates and the count would stay at 34; the 2 proves a replacement.
    page->handleRankingListReply(QVRankingListTypeYesterday, false,
                                 statisticsReply({{"listData", rankingRows(0, 2)}}), std::nullopt);
    EXPECT_EQ(countRows(page->leftList()), 2u);
    // The reply brought no description at all, yet the header row is still there for a logged-in
    // user.
    EXPECT_TRUE(page->leftList().front().header);

    // The other tab: its own list; a logged-in user with no rows sees the header and the
    // empty-state view, no footer.
    page->handleRankingListReply(QVRankingListTypeAccumulate, false,
                                 statisticsReply({{"listData", nlohmann::json::array()}}),
                                 std::nullopt);
    // The one entry is the header. The empty-state view goes by the rows, so it shows although the
    // list itself is not empty.
    EXPECT_EQ(page->rightList().size(), 1u);
    EXPECT_FALSE(page->rightBackgroundView()->isHidden());
    EXPECT_TRUE(page->rightTableView()->refreshFooter()->isHidden());
    EXPECT_EQ(countRows(page->leftList()), 2u);
}

TEST_F(QVStatisticsPagesTest, RankingForAVisitorHasNoHeaderAndTabsRequestOnlyWhenEmpty) {
    auto page = open<QVRankingListViewController>();
    sharedToast()->hide();
    page->handleRankingListReply(QVRankingListTypeYesterday, false,
                                 statisticsReply({{"listData", nlohmann::json::array()}}),
                                 std::nullopt);
    // Nobody is logged in, so no header entry is made and an empty reply leaves the list truly
    // empty.
    EXPECT_TRUE(page->leftList().empty());
    EXPECT_FALSE(page->leftBackgroundView()->isHidden());

    page->accumulateBtnClick();
    EXPECT_TRUE(page->leftContainerView()->isHidden());
    EXPECT_FALSE(page->rightContainerView()->isHidden());
    EXPECT_TRUE(page->accumulateBtn()->isSelected());
    // The chosen tab's button takes no touches, so tapping it again can't start the switch a
    // second time, while the other button stays usable.
    EXPECT_FALSE(page->accumulateBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(page->yesterdayBtn()->isUserInteractionEnabled());
    page->yesterdayBtnClick();
    EXPECT_FALSE(page->leftContainerView()->isHidden());
    EXPECT_FALSE(page->accumulateBtn()->isSelected());
}

// The ranking's failures are the tab on show's: the other tab's rows neither stand in for its
// content nor take its network view away, a failure of the tab not on show takes no reload
// from it, and a tab with rows of its own keeps them with a toast.
TEST_F(QVStatisticsPagesTest, RankingFailuresAreToldForTheTabOnShow) {
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    const auto rows = [](int count) {
        return statisticsReply({{"listData", rankingRows(0, count)}});
    };
    // An error with no underlying system error. It goes with a null response below, so the handler
    // must cope with having no reply to read.
    const auto unreadable = QVRequestError::errorWithNSError(std::nullopt);
    auto page = open<QVRankingListViewController>();  // both tabs failed as it opened
    ASSERT_EQ(bad->superview(), page->view());

    page->handleRankingListReply(QVRankingListTypeAccumulate, false, rows(3), std::nullopt);
    EXPECT_EQ(bad->superview(), page->view()) << "the hidden tab's rows fill nothing on show";
    // The hidden tab now has rows and fails. The network view belongs to the tab on show, which
    // still has nothing, so it must stay.
    page->handleRankingListReply(QVRankingListTypeAccumulate, true, nullptr, unreadable);
    EXPECT_EQ(bad->superview(), page->view());
    bad->handleReloadButtonEvent(nullptr);
    EXPECT_TRUE(page->isLeftLoadingNewData()) << "the reload asks for the tab on show";
    EXPECT_FALSE(page->isRightLoadingNewData());
    // The indicator sits in the tab's own container, so it is hidden along with that tab when the
    // user switches.
    EXPECT_EQ(page->leftToastView()->superview(), page->leftContainerView());
    // The first rows for the tab on show undo both signs at once: the network view goes and so
    // does the tab's indicator.
    page->handleRankingListReply(QVRankingListTypeYesterday, false, rows(2), std::nullopt);
    EXPECT_EQ(bad->superview(), nullptr);
    EXPECT_EQ(page->leftToastView()->superview(), nullptr);

    // With its rows on show a failure keeps them and says why; the hidden tab's failure says
    // nothing over them.
    page->handleRankingListReply(QVRankingListTypeYesterday, true, nullptr, unreadable);
    EXPECT_EQ(bad->superview(), nullptr);
    EXPECT_EQ(sharedToast()->superview(), page->view());
    EXPECT_EQ(countRows(page->leftList()), 2u);
    // Clears the toast of the step before, so the next check can tell whether the hidden tab's
    // failure raises a new one.
    sharedToast()->hide();
    page->handleRankingListReply(QVRankingListTypeAccumulate, true, nullptr, unreadable);
    EXPECT_EQ(sharedToast()->superview(), nullptr);
    EXPECT_EQ(bad->superview(), nullptr);

    // The other tab chosen with nothing of its own: its failure covers the page.
    auto empty = open<QVRankingListViewController>();
    // This page also failed as it opened and brought up the network view. Hiding it means that the
    // last check can be met only by a view shown again.
    bad->hide();
    // Gives rows to the tab that is about to be left, to show that they don't count as content for
    // the tab chosen next.
    empty->handleRankingListReply(QVRankingListTypeYesterday, false, rows(2), std::nullopt);
    empty->accumulateBtnClick();
    empty->handleRankingListReply(QVRankingListTypeAccumulate, true, nullptr, unreadable);
    EXPECT_EQ(bad->superview(), empty->view());
    bad->hide();
}

TEST_F(QVStatisticsPagesTest, RankingRowsShowMedalsPlacesAndMaskedPhones) {
    // The cells are made here directly, without a page, so the test registers their interface
    // files itself before the first one is made.
    QVListPageCells::registerInterfaceFiles();
    struct Case {
        const char* id;
        bool medal;
        const char* number;
    };
    // Ids count from 0 and places from 1. Ids 0 to 2 get a medal picture, and id 3 is the first to
    // show a number, 4. The id -1 must not pick a medal; it shows 0.
    for (const Case& c : {Case{"0", true, ""}, Case{"2", true, ""}, Case{"3", false, "4"},
                          Case{"-1", false, "0"}}) {
        auto cell = ui::View::make<QVRankingListTableViewCell>();
        QVLoadRankingListInfo info;
        info.leaderboardId = c.id;
        info.userMobile = QVSecondDetailsFormat::maskedMobile("13812345678");
        info.leaderboardAmount = "1234.50";
        cell->setRankingListInfo(info);
        // Exactly one of picture and number is visible. Both are set for each row, since a reused
        // cell may have shown the other kind before.
        EXPECT_EQ(cell->numberNameImg()->isHidden(), !c.medal) << c.id;
        EXPECT_EQ(cell->numberLab()->isHidden(), c.medal) << c.id;
        if (!c.medal) {
            EXPECT_EQ(cell->numberLab()->text(), c.number);
        }
        EXPECT_EQ(cell->telNumber()->text(), "138****5678");
        EXPECT_EQ(cell->moneyLab()->text(), "1234.50元");
    }
    EXPECT_EQ(QVRankingListTableViewCell::medalImageName(0), "ranking_00");
    // Checks that the picture for the last medal place, id 2, can really be loaded, not just
    // named.
    EXPECT_TRUE(platform::media::Image::named("ranking_02"));
}

TEST_F(QVStatisticsPagesTest, PhonesAreMaskedAndFiguresExact) {
    struct Mask {
        const char* in;
        const char* out;
    };
    // The first three and last four digits stay: 11 digits give four stars, 8 give one, and 7 have
    // nothing in between and stay whole. Four digits keep their two ends. A "+86 " prefix is left
    // out of the count, text without digits passes unchanged, and masking masked text changes
    // nothing.
    for (const Mask& m : {Mask{"13812345678", "138****5678"}, Mask{"138****5678", "138****5678"},
                          Mask{"+86 13812345678", "+86 138****5678"}, Mask{"1234567", "1234567"},
                          Mask{"12345678", "123*5678"}, Mask{"5551", "5**1"}, Mask{"", ""},
                          Mask{"王先生", "王先生"}})
        EXPECT_EQ(QVSecondDetailsFormat::maskedMobile(m.in), m.out) << m.in;

    struct Fixed {
        const char* in;
        int decimals;
        const char* out;
    };
    // Rounding works on the decimal digits, half upwards: 4.23505 gives 4.2351, though no double
    // holds 4.23505 exactly. A carry may reach the whole part (0.99995 to 1.0000), a negative that
    // rounds to zero loses its sign, and text that is no number gives zero with the asked
    // decimals.
    for (const Fixed& f :
         {Fixed{"4.2350", 4, "4.2350"}, Fixed{"4.23505", 4, "4.2351"},
          Fixed{"0.99995", 4, "1.0000"}, Fixed{"-0.00004", 4, "0.0000"}, Fixed{"12", 4, "12.0000"},
          Fixed{".5", 2, "0.50"}, Fixed{"abc", 4, "0.0000"}, Fixed{"", 2, "0.00"}})
        EXPECT_EQ(QVSecondDetailsFormat::fixedDecimalText(std::string(f.in), f.decimals), f.out)
            << f.in;

    // Bar lengths read a leading number whatever the locale; anything else is 0.
    struct Value {
        const char* in;
        double out;
    };
    // A leading blank, a plus sign and a missing whole part are accepted, and reading stops at the
    // first character that doesn't fit. "inf" must give 0, as an infinite figure would spoil the
    // bar lengths worked out from it.
    for (const Value& v : {Value{"12abc", 12}, Value{" +4.5", 4.5}, Value{".5", 0.5},
                           Value{"abc", 0}, Value{"inf", 0}, Value{"", 0}})
        EXPECT_DOUBLE_EQ(QVSecondDetailsFormat::doubleValueOfText(v.in), v.out) << v.in;

    // Amounts become whole fen, a hundredth of a yuan: 1234.5 is 123450 and 0.1 is exactly 10.
    // Numbers and text are both read, grouping commas included. Unreadable text and null give no
    // amount at all, which differs from zero. The two lists are matched by index.
    const nlohmann::json amounts = {1234.5, "1234.5", 0.1, "1,234.56", "x", nullptr};
    const std::vector<std::optional<std::int64_t>> fen = {123450, 123450,       10,
                                                          123456, std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < fen.size(); ++i) {
        auto money = QVSecondDetailsFormat::moneyOf(&amounts[i]);
        EXPECT_EQ(money ? std::optional<std::int64_t>(money->fen()) : std::nullopt, fen[i])
            << amounts[i].dump();
    }
}

TEST_F(QVStatisticsPagesTest, InvestorsPageByIdAndAReappearanceNeverDuplicates) {
    auto page = open<QVVestorViewController>();
    sharedToast()->hide();
    EXPECT_EQ(page->startId(), "");
    // Feeds rows to the page as a successful reply. Whether they replace the list or are appended
    // depends on whether a reload was started before the call.
    auto reply = [&page](const nlohmann::json& rows) {
        auto r = statisticsReply({{"listData", rows}});
        page->handleInvestmentListReply(false, r, std::nullopt);
    };
    // The first reply after a reload puts the column titles first.
    page->handleLoadInvestmentListDataEvent();
    reply(investorRows(1253, 20));
    ASSERT_EQ(page->investmentItemList().size(), 21u);
    EXPECT_TRUE(page->investmentItemList().front().header);
    // Ids 1253 to 1234 were loaded, and the cursor is the id of the last one.
    EXPECT_EQ(page->startId(), "1234");
    EXPECT_EQ(page->tableView()->refreshFooter()->state(), ui::RefreshState::Idle);
    EXPECT_TRUE(page->backgroundView()->isHidden());

    // The same page again (a load-more and a reappearance crossing) adds nothing.
    reply(investorRows(1253, 20));
    // Rows are recognised by id, so all 20 are dropped. The titles aren't repeated either, because
    // no reload was running.
    EXPECT_EQ(countRows(page->investmentItemList()), 20u);
    // Ids 1233 to 1215 are all new and bring the count to 39. With 19 rows the page is one short
    // of full, so the footer reports the end.
    reply(investorRows(1233, 19));
    EXPECT_EQ(countRows(page->investmentItemList()), 39u);
    EXPECT_EQ(page->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // Coming back to the page reloads from the first page.
    nav_->pushViewController(ui::ViewController::make<QVBaseViewController>(), false);
    nav_->popViewControllerAnimated(false);
    EXPECT_TRUE(page->isLoadingNewData());
    EXPECT_EQ(page->startId(), "");
    reply(investorRows(1253, 20));
    // The 20 rows replace the 39 from before; appended, their known ids would have left the count
    // at 39.
    EXPECT_EQ(countRows(page->investmentItemList()), 20u);

    // Rows: time, masked phone, exact grouped amount.
    auto cell =
        std::dynamic_pointer_cast<QVTodayVestorTableViewCell>(page->tableView_cellForRowAtIndexPath(
            *page->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->phoneLabel()->text(), "139****5678");
    EXPECT_EQ(cell->amountLabel()->text(), "1,234.50元");
    EXPECT_EQ(cell->amountLabel()->textAlignment(), ui::TextAlignment::Right);

    // An empty reply after a reload: the titles alone, no footer, no empty-state view.
    page->handleLoadInvestmentListDataEvent();
    reply(nlohmann::json::array());
    // The title row stands alone here.
    EXPECT_EQ(page->investmentItemList().size(), 1u);
    EXPECT_TRUE(page->tableView()->refreshFooter()->isHidden());
    EXPECT_TRUE(page->backgroundView()->isHidden());
}

TEST_F(QVStatisticsPagesTest, IncomeBarsFollowTheLargestFigureAndARefreshReplaces) {
    auto page = open<QVMillionIncomeViewController>();
    sharedToast()->hide();
    // The full width a bar can take. The gaps below are checked as parts of it, so the test holds
    // for whatever screen width is set.
    const double W = page->tableView()->bounds().width();
    auto days = [](std::vector<const char*> figures) {
        nlohmann::json rows = nlohmann::json::array();
        int d = 1;
        for (const char* f : figures)
            rows.push_back({{"date", "2026-12-" + std::to_string(d++)}, {"extremeIncome", f}});
        return rows;
    };
    // Builds the cell through the page, gives it the table's width and lays it out before reading,
    // because the gap beside the bar depends on the width. The row must be 2 or more: rows 0 and 1
    // are other kinds of cell, for which the cast gives null.
    auto gapAt = [&](std::size_t row) {
        auto cell = std::dynamic_pointer_cast<QVMillionIncomeTableViewCell>(
            page->tableView_cellForRowAtIndexPath(*page->tableView(),
                                                  ui::IndexPath::indexPathForRow(long(row), 0)));
        cell->setFrame(ui::Rect{0, 0, W, QVMillionIncomeTableViewCell::cellHeight()});
        cell->layoutIfNeeded();
        return std::make_pair(cell->percentViewHorizontalSpaceLayoutConstraint(),
                              cell->isHighlightedRow());
    };
    page->handleMillionIncomeReply(false,
                                   statisticsReply({{"extremeIncomeTitle", "最新万份收益(元)"},
                                                    {"extremeIncomeValue", "1.16"},
                                                    {"maxExtremeIncomeRate", "1.2"},
                                                    {"minExtremeIncomeRate", "0.6"},
                                                    {"listData", days({"0.6", "1.2", "x", "0"})}}),
                                   std::nullopt);
    // The header, the highest-and-lowest line and four days; the unreadable "x" still gets its
    // row.
    ASSERT_EQ(page->entries().size(), 6u);
    EXPECT_DOUBLE_EQ(page->maxMillionIncome(), 1.2);
    // The gap is the width times 1 - figure / largest: 0.6 of 1.2 leaves W / 2, 1.2 leaves 0, and
    // "x", read as 0, leaves all of W.
    EXPECT_NEAR(gapAt(2).first, W / 2, 1e-9);
    EXPECT_TRUE(gapAt(2).second);  // the first day row is highlighted
    EXPECT_DOUBLE_EQ(gapAt(3).first, 0);
    EXPECT_FALSE(gapAt(3).second);
    EXPECT_DOUBLE_EQ(gapAt(4).first, W);  // not a number: 0

    // Every figure 0 or below: full-width bars, no division by zero.
    page->handleMillionIncomeReply(false, statisticsReply({{"listData", days({"0", "-1"})}}),
                                   std::nullopt);
    ASSERT_EQ(page->entries().size(), 4u);  // replaced, not appended
    EXPECT_DOUBLE_EQ(gapAt(2).first, 0);
    EXPECT_DOUBLE_EQ(gapAt(3).first, 0);

    // Header and highest-and-lowest texts keep the last values they were given.
    auto header = std::dynamic_pointer_cast<QVMillionIncomeHeaderTableViewCell>(
        page->tableView_cellForRowAtIndexPath(*page->tableView(),
                                              ui::IndexPath::indexPathForRow(0, 0)));
    // The second reply had no title or value, so the "1.16" of the first is still shown, filled up
    // to four decimals.
    EXPECT_EQ(header->millionIncomeLabel()->text(), "1.1600元");
    auto line =
        std::dynamic_pointer_cast<QVMaxAndMinTableViewCell>(page->tableView_cellForRowAtIndexPath(
            *page->tableView(), ui::IndexPath::indexPathForRow(1, 0)));
    EXPECT_EQ(line->maxAndminLableText()->text(), "历史最高1.2000元，历史最低0.6000元");
}

TEST_F(QVStatisticsPagesTest, SevenDaysRatesStyleTheFirstOccurrenceOnly) {
    // No page is opened in this test, so the cell's interface file is registered by hand.
    QVStatisticsCells::registerInterfaceFiles();
    auto cell = ui::View::make<QVHistoryHeaderViewTableViewCell>();
    QVLoadHistoryAnnualizedRateHeaderInfo info;
    info.hisAnnualizedRateTitle = "近一月平均年化收益率(%)";
    info.hisAnnualizedRate = "4.235";
    // Highest and lowest are the same on purpose: the same text then stands twice in the line, and
    // a search for either finds the first place.
    info.maxHisAnnualizedRate = "4.5";
    info.minHisAnnualizedRate = "4.5";
    cell->setHeaderInfo(info);
    EXPECT_EQ(cell->averageYieldsNumberLabel()->text(), "4.2350%");
    const std::string line = cell->maxAndMinRateLabel()->text();
    EXPECT_EQ(line, "历史最高 4.5000% , 历史最低 4.5000%");
    const auto styled = cell->maxAndMinRateLabel()->attributedText();
    // find() counts UTF-8 bytes while the attributes are indexed in UTF-16 units. Before the first
    // rate stand four Chinese characters and a blank: 13 bytes but 5 units. Using the byte offset
    // directly would look at the wrong character.
    const auto first = ui::utf16OffsetForUtf8(line, line.find("4.5000%"));
    const auto second = ui::utf16OffsetForUtf8(line, line.rfind("4.5000%"));
    EXPECT_EQ(styled.attributesAt(first).foregroundColor, QVColor::colorWithValue(0xFF373737));
    EXPECT_NE(styled.attributesAt(second).foregroundColor, QVColor::colorWithValue(0xFF373737));
}

TEST_F(QVStatisticsPagesTest, SevenDaysShowsTheHeaderAloneWithoutDaysAndHighlightsTheFirstDay) {
    auto page = open<QVSevenDaysEarningsViewController>();
    sharedToast()->hide();
    // The reply has no listData. It still counts as good, and the header becomes the list's one
    // entry.
    page->handleHistoryAnnualizedRateReply(
        false,
        statisticsReply({{"hisAnnualizedRateTitle", "近一月平均年化收益率(%)"},
                         {"hisAnnualizedRate", "4.2723"}}),
        std::nullopt);
    ASSERT_EQ(page->historyItemList().size(), 1u);
    EXPECT_TRUE(page->historyItemList().front().header);

    // The string among the days is skipped without spoiling its neighbours, so the header and two
    // days make three entries.
    page->handleHistoryAnnualizedRateReply(
        false,
        statisticsReply({{"listData",
                          {{{"date", "2026-12-01"}, {"hisAnnualizedRate", "2.25"}},
                           "not a day",
                           {{"date", "2026-11-30"}, {"hisAnnualizedRate", "4.5"}}}}}),
        std::nullopt);
    ASSERT_EQ(page->historyItemList().size(), 3u);
    // No highest rate was sent, so this is worked out from the days in the list.
    EXPECT_DOUBLE_EQ(page->maxLoadHistoryAnnualizedRate(), 4.5);
    const double W = page->tableView()->bounds().width();
    // Lays the cell out at the table's width before it is read, as the gap depends on it. Row 0 is
    // the header, so r starts at 1.
    auto row = [&](long r) {
        auto cell =
            std::dynamic_pointer_cast<QVHistoryTableViewCell>(page->tableView_cellForRowAtIndexPath(
                *page->tableView(), ui::IndexPath::indexPathForRow(r, 0)));
        cell->setFrame(ui::Rect{0, 0, W, QVHistoryTableViewCell::cellHeight()});
        cell->layoutIfNeeded();
        return cell;
    };
    auto first = row(1);
    EXPECT_TRUE(first->isHighlightedRow());
    EXPECT_FALSE(first->backgroundImageView()->isHidden());
    EXPECT_EQ(first->rateLabel()->text(), "2.2500%");
    // 2.25 is half of the largest rate, 4.5, so the bar leaves half the width free. The second day
    // is the largest and leaves no gap.
    EXPECT_NEAR(first->rightRateIntervalCons(), W / 2, 1e-9);
    auto second = row(2);
    EXPECT_FALSE(second->isHighlightedRow());
    EXPECT_TRUE(second->backgroundImageView()->isHidden());
    EXPECT_EQ(second->rateView()->backgroundColor(), QVColor::colorWithValue(0xFFB6B6B6));
    EXPECT_DOUBLE_EQ(second->rightRateIntervalCons(), 0);
    // The header keeps the fields of the reply that brought them.
    auto header = std::dynamic_pointer_cast<QVHistoryHeaderViewTableViewCell>(
        page->tableView_cellForRowAtIndexPath(*page->tableView(),
                                              ui::IndexPath::indexPathForRow(0, 0)));
    EXPECT_EQ(header->averageYieldsNumberLabel()->text(), "4.2723%");
}

TEST_F(QVStatisticsPagesTest, TurnoverShowsWholeYuanAndExactRowsOnTheFirstPageOnly) {
    auto page = open<QVAllVolumeTableViewController>();
    sharedToast()->hide();
    EXPECT_FALSE(page->backgroundView()->isHidden());  // until the first good reply
    nlohmann::json rows = nlohmann::json::array();
    // Forty records are more than the 30 the page asks for, to show that the page keeps whatever
    // the reply brings and doesn't cut it at its own count.
    for (int id = 40; id >= 1; --id)
        rows.push_back({{"id", id}, {"date", "2026-12-01"}, {"amountDescription", "1234.5"}});
    auto reply = std::make_shared<QVBaseResponse>();
    reply->setSourceData(
        nlohmann::json{{"control", {{"error", 0}}},
                       {"data", {{"accumulatedTurnOver", "1234567.89"}, {"listData", rows}}}});
    page->handleAccumulatedReply(false, reply, std::nullopt);
    ASSERT_EQ(page->accumlateItemList().size(), 41u);  // all of them, no load-more
    // There is no footer at all here, unlike the paged lists, which have one and hide it when it
    // isn't needed.
    EXPECT_EQ(page->tableView()->refreshFooter(), nullptr);
    EXPECT_TRUE(page->backgroundView()->isHidden());
    auto header = std::dynamic_pointer_cast<QVAllVolumeHeaderTableViewCell>(
        page->tableView_cellForRowAtIndexPath(*page->tableView(),
                                              ui::IndexPath::indexPathForRow(0, 0)));
    // The total is cut to whole yuan, not rounded: 1234567.89 would otherwise read 1,234,568. The
    // single records keep their fen.
    EXPECT_EQ(header->allVolumeLable()->text(), "1,234,567元");
    auto row = std::dynamic_pointer_cast<QVAllAccumulatedTableViewCell>(
        page->tableView_cellForRowAtIndexPath(*page->tableView(),
                                              ui::IndexPath::indexPathForRow(1, 0)));
    EXPECT_EQ(row->moneyLab()->text(), "1,234.50元");

    // A refresh replaces the records; the header row stays single.
    page->handleAccumulatedReply(false, reply, std::nullopt);
    EXPECT_EQ(page->accumlateItemList().size(), 41u);
}

TEST_F(QVStatisticsPagesTest, GoldenIncomePage) {
    nlohmann::json rows = nlohmann::json::array();
    const char* figures[] = {"1.1602", "1.1437", "1.1720", "1.0988", "1.1301", "1.1555", "1.0876"};
    // Dates count down from 2026-11-30 to 2026-11-24, one for each of the seven figures. They are
    // fixed, so the picture doesn't depend on the day of the run.
    int d = 30;
    for (const char* f : figures)
        rows.push_back({{"date", "2026-11-" + std::to_string(d--)}, {"extremeIncome", f}});
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        // The old window goes before the size class changes, and showStack() then sets up a new
        // stack, so that nothing laid out for the previous size ends up in the picture.
        window_->removeFromScreen();
        ui::Screen::mainScreen().setSizeClass(sizeClass);
        showStack(ui::ViewController::make<QVBaseViewController>());
        auto page = open<QVMillionIncomeViewController>();
        // The page failed offline while opening; a toast left from that would be drawn into the
        // picture.
        sharedToast()->hide();
        page->handleMillionIncomeReply(false,
                                       statisticsReply({{"extremeIncomeTitle", "最新万份收益(元)"},
                                                        {"extremeIncomeValue", "1.1602"},
                                                        {"maxExtremeIncomeRate", "1.2410"},
                                                        {"minExtremeIncomeRate", "0.9876"},
                                                        {"listData", rows}}),
                                       std::nullopt);
        // The new rows are laid out before rendering, since the picture is taken of the window as
        // it stands.
        window_->layoutIfNeeded();
        const std::string name = "income_page_class" + std::to_string(sizeClass);
        // The reference pictures are read from the source tree, one for each size class, such as
        // income_page_class1.png. A new size class in the loop needs its own picture there.
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSecondDetails/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
}
