// The plans tab: rows from the session's stored reply first, then from the server; rows of
// one session never show in another; each plan routes to its screen and records its event;
// row heights per screen class.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVPlansList/Controller/QVPlanListViewController.h"
#include "QVPlansList/View/QVPlanListCells.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "platform/foundation/Json.h"
#include "platform/services/AppAnalytics.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

namespace ui = platform::ui;

namespace {

// A stored reply envelope whose groups are titled by the given names, one plan each.
std::string storedPlanReply(const std::vector<std::string>& titles) {
    // Starting from an empty array rather than a default json value matters for an empty titles
    // list: planList is then [] instead of null, which the empty-reply test depends on.
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& t : titles)
        groups.push_back({{"planGroupTitle", t},
                          {"planGroupList", {{{"planSubtitle", t + "-plan"}, {"planType", 1}}}}});
    // For {"甲"} this gives one group titled 甲 holding one plan of type 1 with the subtitle 甲-plan,
    // so a page shows two rows for it: the group's header and the plan.
    return nlohmann::json{{"control", {{"error", 0}, {"serverTime", 1}}},
                          {"data", {{"planList", groups}}}}
        .dump();
}

// Parses the same envelope that store() writes, so a reply handed straight to handlePlanListReply
// and a stored one have the same shape, and no network is needed.
std::shared_ptr<QVBaseResponse> planReplyResponse(const std::vector<std::string>& titles) {
    auto response = QVBaseResponse::baseResponseWithSelfClass();
    response->setSourceData(nlohmann::json::parse(storedPlanReply(titles)));
    return response;
}

// Gives the shared toast's text only while it is attached to a view and not hidden. Otherwise the
// result is an empty string, so text left from an earlier toast is not taken for a shown one.
std::string shownToast() {
    auto t = QVToastView::sharedToastView();
    return t->superview() && !t->isHidden() ? t->text() : std::string();
}

}  // namespace

// Sets the page up beside a navigation stack whose root is a bare controller. A stack depth of 1
// therefore means that nothing was pushed, and 2 that a tap opened one screen.
class QVPlanListTest : public QVMainTest {
  protected:
    // The base set-up runs first, and the stack is shown before nav_ is handed to the app delegate
    // as the root navigation controller.
    void SetUp() override {
        QVMainTest::SetUp();
        AppDelegate::installRoutes();
        showStack(ui::ViewController::make<QVBaseViewController>());
        AppDelegate::setRootNavigationCotroller(nav_);
        // Without transition animations a push or pop can be checked right after the call that
        // causes it.
        QVNavigationController::setNavigationTransitionAnimationDisable(true);
        // Both plan list entries are cleared so that rows stored by an earlier test cannot appear
        // in a new page. Draining the queues finishes pending background work before the test body
        // stores entries of its own.
        QVLocalCache::sharedLocalCache().clearUserCache(
            {KQVLocalCacheKeyPlanListLogin, KQVLocalCacheKeyPlanListUnLogin});
        platform::BackgroundQueues::drain();
    }
    // Removes the routes that SetUp installed before the base fixture is torn down, so they do not
    // reach the next test.
    void TearDown() override {
        QVAppRoutes::reset();
        QVMainTest::TearDown();
    }

    // An empty userId writes the visitor's entry, any other the entry under that user's id. The
    // queues are drained afterwards, so the entry can be read as soon as this returns.
    static void store(const std::vector<std::string>& titles, const std::string& userId = "") {
        auto& cache = QVLocalCache::sharedLocalCache();
        if (userId.empty())
            cache.saveToLocalFile(storedPlanReply(titles), KQVLocalCacheKeyPlanListUnLogin, 1);
        else
            cache.saveToLocalFile(storedPlanReply(titles), KQVLocalCacheKeyPlanListLogin, 1,
                                  userId);
        platform::BackgroundQueues::drain();
    }

    // The stored entry's group titles; "none" when there is no entry.
    static std::string storedTitles(const std::string& userId = "") {
        // A save the page has just started may still be queued, so the queues are drained before
        // the entry is read.
        platform::BackgroundQueues::drain();
        auto& cache = QVLocalCache::sharedLocalCache();
        auto data = userId.empty()
                        ? cache.cacheFromLocalFile(KQVLocalCacheKeyPlanListUnLogin)
                        : cache.cacheFromLocalFile(KQVLocalCacheKeyPlanListLogin, userId);
        // An entry with an empty planList gives "" instead, which lets a test tell "stored but
        // empty" from "not stored".
        if (!data) return "none";
        // The entry must hold data.planList: reply is const, and operator[] on a const json value
        // does not add a missing key.
        const auto reply = nlohmann::json::parse(*data);
        std::string titles;
        for (const auto& g : reply["data"]["planList"])
            titles += g.value("planGroupTitle", "") + ";";
        return titles;
    }

    // Stored rows of the current session are on the page when this returns, so a test has to store
    // entries and log in before calling it.
    std::shared_ptr<QVPlanListViewController> makePage() {
        auto page = ui::ViewController::make<QVPlanListViewController>();
        page->view()->setFrame(window_->bounds());
        window_->addSubview(page->view());
        return page;
    }

    // The group titles on screen, in order.
    static std::string shownTitles(QVPlanListViewController& page) {
        std::string titles;
        // The walk ends at the first index without a row. Plan rows have no group and are skipped,
        // so groups A and B with one plan each give "A;B;" from four rows.
        for (std::size_t i = 0; auto row = page.rowAt(i); ++i)
            if (row->group) titles += row->group->planGroupTitle + ";";
        return titles;
    }
};

TEST_F(QVPlanListTest, EachSessionSeesItsOwnStoredRowsAndNeverAnother) {
    store({"访客"});
    store({"甲"}, "10001");
    // Created for a visitor: the visitor's stored rows at once, before any reply.
    auto page = makePage();
    EXPECT_EQ(shownTitles(*page), "访客;");
    // One header row and one plan row for the visitor's single group.
    EXPECT_EQ(page->tableView_numberOfRowsInSection(*page->tableView(), 0), 2);

    struct Step {
        const char* what;
        std::string userId;  // "" logs out
        std::string shown;
    };
    // The steps share one page and run in order, each starting from the rows the step before left.
    // User 10002 has no entry, so his step shows that 甲's rows are removed even when there is
    // nothing to put in their place.
    const std::vector<Step> steps = {
        {"user 甲 logs in", "10001", "甲;"},
        {"user 乙 (nothing stored) replaces him", "10002", ""},
        {"logout", "", "访客;"},
        {"user 甲 again", "10001", "甲;"},
    };
    for (const auto& s : steps) {
        if (s.userId.empty())
            QVUserAccount::sharedUserAccount().clearUserAccount();
        else
            logIn(s.userId);
        page->setIsShow(true);  // the tab is selected (no network here: the ask fails)
        EXPECT_EQ(shownTitles(*page), s.shown) << s.what;
        EXPECT_EQ(page->rowsSession(), s.userId) << s.what;
    }
    // A logout while another tab is selected: the frame's next selection hides this page,
    // and the user's rows go at once.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    // The last step left user 甲's rows on screen, so the visitor's title after this call proves
    // that hiding the page also switches sessions.
    page->setIsShow(false);
    EXPECT_EQ(shownTitles(*page), "访客;");
    // Failed asks change no stored entry.
    EXPECT_EQ(storedTitles(), "访客;");
    EXPECT_EQ(storedTitles("10001"), "甲;");
    EXPECT_EQ(storedTitles("10002"), "none");
}

TEST_F(QVPlanListTest, AReplyIsStoredForItsSessionAndALateOneFromAnotherSessionIsDropped) {
    logIn("10001");
    auto page = makePage();
    // The first argument is the session the ask was made for. It equals the logged-in user here,
    // so the reply is both shown and stored under his id.
    page->handlePlanListReply("10001", false, planReplyResponse({"新"}), std::nullopt);
    EXPECT_EQ(shownTitles(*page), "新;");
    EXPECT_EQ(storedTitles("10001"), "新;");
    EXPECT_EQ(storedTitles(), "none");

    // The user logs out while another ask of his is on its way.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    // The reply belongs to 10001 but the session is now the visitor's, so it is dropped. His entry
    // below still reads 新 rather than 迟到: a late reply is not stored even for the session that
    // asked.
    page->handlePlanListReply("10001", false, planReplyResponse({"迟到"}), std::nullopt);
    EXPECT_EQ(shownTitles(*page), "") << "his rows went with him, the late reply is dropped";
    EXPECT_EQ(storedTitles(), "none");
    EXPECT_EQ(storedTitles("10001"), "新;");

    // Nor does a visitor's late reply land in the next user's rows or entry.
    logIn("10002");
    // The opposite direction: the empty id marks a visitor's ask, while 10002 is logged in.
    page->handlePlanListReply("", false, planReplyResponse({"访客"}), std::nullopt);
    EXPECT_EQ(shownTitles(*page), "");
    EXPECT_EQ(storedTitles(), "none");
    EXPECT_EQ(storedTitles("10002"), "none");

    // An empty reply empties the table and is still stored.
    page->handlePlanListReply("10002", false, planReplyResponse({}), std::nullopt);
    EXPECT_EQ(page->itemList().size(), 0u);
    // "" and not "none": the entry exists and its list has no groups.
    EXPECT_EQ(storedTitles("10002"), "");
}

// The stored copy is the reply as compact JSON: an indented copy of a damaged reply, deep
// and wide within the reader's limits, once grew to gigabytes.
TEST_F(QVPlanListTest, TheStoredCopyIsTheCompactReply) {
    // The text has no spaces and its keys are in alphabetical order, so writing the parsed reply
    // compactly can give back exactly the same bytes.
    std::string damaged = R"({"control":{"error":0},"data":{"planList":[],"x":)";
    damaged += std::string(100, '[');
    // With the last "0" added below, 20001 zeros sit inside 100 nested arrays, about 40 KB in all.
    // Indented by even one space a level, each zero would take more than 100 bytes, about 2 MB
    // together.
    for (int i = 0; i < 20000; ++i) damaged += "0,";
    damaged += "0" + std::string(100, ']') + "}}";
    auto response = QVBaseResponse::baseResponseWithSelfClass();
    response->setSourceData(platform::Json::parse(damaged).value());
    auto page = makePage();
    page->handlePlanListReply("", false, response, std::nullopt);
    platform::BackgroundQueues::drain();
    EXPECT_EQ(QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheKeyPlanListUnLogin),
              damaged);
}

TEST_F(QVPlanListTest, AFailureKeepsRowsAndTellsTheUserUnlessTheCodeLogsHimOut) {
    auto page = makePage();
    // Puts a row on screen and an entry in the cache first, so that the failures below have
    // something to keep.
    page->handlePlanListReply("", false, planReplyResponse({"A"}), std::nullopt);
    struct Case {
        long code;
        const char* toast;
    };
    // All four errors carry the same message, so the code alone decides whether it is shown: the
    // first three stay silent and -30001 shows it.
    for (const Case& c :
         {Case{-50301, ""}, Case{-101, ""}, Case{-20401, ""}, Case{-30001, "系统繁忙"}}) {
        // The toast view is shared between cases, so it is hidden before each one.
        QVToastView::sharedToastView()->hide();
        // The header has to be refreshing beforehand, or the check that the failure ends the
        // refresh would prove nothing.
        page->tableView()->refreshHeader()->beginRefreshing();
        page->handlePlanListReply("", true, nullptr,
                                  QVRequestError::errorWithCode(c.code, std::string("系统繁忙")));
        EXPECT_EQ(shownToast(), c.toast) << c.code;
        EXPECT_FALSE(page->tableView()->refreshHeader()->isRefreshing()) << c.code;
        EXPECT_EQ(shownTitles(*page), "A;") << c.code;
    }
    EXPECT_EQ(storedTitles(), "A;");
}

TEST_F(QVPlanListTest, OnlyAShownTabOrAPullAsks) {
    auto page = makePage();
    // Taken after the page is made, so asks made while creating it do not count.
    const int before = page->dataRequestCount();
    page->setIsShow(false);
    EXPECT_TRUE(page->view()->isHidden());
    EXPECT_EQ(page->dataRequestCount(), before);
    page->setIsShow(true);
    EXPECT_FALSE(page->view()->isHidden());
    EXPECT_TRUE(page->isShow());
    settle();  // the shown tab's ask has failed (no network)
    page->tableView()->refreshHeader()->beginRefreshing();
    platform::RunLoop::main().advance(1);  // the pull's block runs after its animation
    // One ask for showing the tab and one for the pull; hiding it added none.
    EXPECT_EQ(page->dataRequestCount(), before + 2);
    // No back item on a tab.
    EXPECT_FALSE(page->navigationBar()->leftBarItem()->imageForState(ui::ControlStateNormal));
    EXPECT_FALSE(page->navigationBar()->leftBarItemTarget());
}

TEST_F(QVPlanListTest, EachPlanRoutesToItsScreenAndRecordsItsEvent) {
    QVAppAnalyticsMgr::appAnalyticsSettings();
    auto& kit = platform::services::Services::shared().appAnalytics();
    using Check = std::function<bool(ui::ViewController&)>;
    // The pointer only carries the type T and is not dereferenced, so the cases can pass a null
    // one. The check passes for T and classes derived from it.
    auto is = [](auto* sample) -> Check {
        using T = std::remove_pointer_t<decltype(sample)>;
        return [](ui::ViewController& vc) { return dynamic_cast<T*>(&vc) != nullptr; };
    };
    // An empty eventId means that the tap must record no event at all.
    struct Case {
        std::uint64_t jumpType, planType, planStatus;
        Check opens;  // nullptr: nothing is pushed
        const char* eventId;
    };
    // The class alone is not enough: the page must also have been given the plan's own planH5Url.
    auto web = [](ui::ViewController& vc) {
        auto* page = dynamic_cast<QVWKWebViewController*>(&vc);
        return page && page->webViewModel()->requestUrl == "https://plans.example/h5";
    };
    auto dreamList = [](ui::ViewController& vc) {
        auto* list = dynamic_cast<QVDreamPlanListViewController*>(&vc);
        return list && list->planListControllerFromType() == 1;
    };
    // The jump type, for 2 together with the plan type, picks the screen; the plan type and status
    // pick the event. So type 1 with status 1 records plan01004 under jumps 2, 3 and 0, though
    // only jump 2 opens a screen. Pairs that do not fit, such as jump 5 with type 2, open nothing
    // but still record the event. Types 3 and 4 record none.
    const std::vector<Case> cases = {
        {1, 3, 1, web, ""},
        {4, 1, 2, web, "plan01003"},
        {2, 1, 1, is((QVAddRateInfoViewController*)nullptr), "plan01004"},
        {2, 2, 2, is((QVDreamPlanSettingViewController*)nullptr), "plan01001"},
        {2, 5, 1, nullptr, "plan01010"},
        {3, 2, 1, dreamList, "plan01002"},
        {3, 1, 1, nullptr, "plan01004"},
        {5, 5, 2, is((QVSevenDaysPlanDetailViewController*)nullptr), "plan01009"},
        {5, 2, 1, nullptr, "plan01002"},
        {0, 1, 1, nullptr, "plan01004"},
        {6, 5, 1, nullptr, "plan01010"},
        {2, 4, 2, nullptr, ""},
    };
    auto page = makePage();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jump " << c.jumpType << " type " << c.planType);
        auto item = std::make_shared<QVPlanListItem>();
        item->planJumpType = c.jumpType;
        item->planType = c.planType;
        item->planStatus = c.planStatus;
        item->planH5Url = "https://plans.example/h5";
        // The kit keeps the ids of earlier cases, so only those after this count belong to the
        // current tap.
        const auto eventsBefore = kit.acceptedEventIds().size();
        page->handleJumpActionEvent(item);
        // An assertion that stops the test, because the check below reads the top controller as
        // the pushed screen.
        ASSERT_EQ(nav_->viewControllers().size(), c.opens ? 2u : 1u);
        if (c.opens) {
            EXPECT_TRUE(c.opens(*nav_->topViewController()));
        }
        const auto events = kit.acceptedEventIds();
        if (*c.eventId) {
            // The tab's own event, once; a page it opens may record its own beside it.
            EXPECT_EQ(std::count(events.begin() + long(eventsBefore), events.end(),
                                 std::string(c.eventId)),
                      1);
        } else {
            EXPECT_EQ(events.size(), eventsBefore);
        }
        // Back to a depth of 1, which the next case's count relies on.
        nav_->popToRootViewControllerAnimated(false);
    }
}

TEST_F(QVPlanListTest, RowsPickTheirCellAndBothTapsRouteThePlan) {
    auto page = makePage();
    auto response = QVBaseResponse::baseResponseWithSelfClass();
    // One group with two plans gives three rows: 0 is the header, 1 the plan with planGroupType 1
    // and 2 the plan with planGroupType 2. The group type picks the cell class, while jumpType and
    // planType pick the screen.
    response->setSourceData(nlohmann::json{{"control", {{"error", 0}}},
                                           {"data",
                                            {{"planList",
                                              {{{"planGroupTitle", "提升收益"},
                                                {"planGroupList",
                                                 {{{"planSubtitle", "加息计划"},
                                                   {"planType", 1},
                                                   {"jumpType", 2},
                                                   {"planGroupType", 1},
                                                   {"newTagImageUrl", ""}},
                                                  {{"planSubtitle", "七天计划"},
                                                   {"planType", 5},
                                                   {"jumpType", 5},
                                                   {"planGroupType", 2},
                                                   {"planStatus", 2},
                                                   {"planSecondDesc", "到期自动转入活期"}}}}}}}}}});
    page->handlePlanListReply("", false, response, std::nullopt);
    window_->layoutIfNeeded();
    auto table = page->tableView();
    // Asks the page for the cell directly; the casts below give null when a row got another cell
    // class.
    auto cellAt = [&](long row) {
        return page->tableView_cellForRowAtIndexPath(*table,
                                                     ui::IndexPath::indexPathForRow(row, 0));
    };
    auto group = std::dynamic_pointer_cast<QVPlanListGroupCell>(cellAt(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->groupTitleLabel()->text(), "提升收益");
    auto improve = std::dynamic_pointer_cast<QVPlanListImproveEarningsCell>(cellAt(1));
    ASSERT_TRUE(improve);
    // The plan's newTagImageUrl is empty, so there is no icon to show.
    EXPECT_TRUE(improve->indexIconImageView()->isHidden());
    EXPECT_EQ(improve->addPlanButton()->commonButtonStyle(), 9);
    auto financial = std::dynamic_pointer_cast<QVPlanListFinancialCell>(cellAt(2));
    ASSERT_TRUE(financial);
    EXPECT_FALSE(financial->keepingButton()->isHidden()) << "a running plan shows its badge";
    ASSERT_TRUE(
        financial->keepingButton()->attributedTitleForState(ui::ControlStateNormal).has_value());
    EXPECT_EQ(financial->keepingButton()->attributedTitleForState(ui::ControlStateNormal)->string(),
              "进行中");
    const auto second = financial->planSecondDescLabel()->attributedText();
    EXPECT_EQ(second.string(), "到期自动转入活期");
    ASSERT_TRUE(second.attributesAt(0).paragraphStyle);
    EXPECT_DOUBLE_EQ(second.attributesAt(0).paragraphStyle->lineSpacing, 4) << "drawn with 4";

    // The header row does nothing; the plan row and the join button route.
    page->tableView_didSelectRowAtIndexPath(*table, ui::IndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    // Row 2 is the plan with jump type 5 and plan type 5, hence the seven-days page.
    page->tableView_didSelectRowAtIndexPath(*table, ui::IndexPath::indexPathForRow(2, 0));
    ASSERT_EQ(nav_->viewControllers().size(), 2u);
    EXPECT_TRUE(
        dynamic_cast<QVSevenDaysPlanDetailViewController*>(nav_->topViewController().get()));
    // Popped so that the button's push is counted from the root again.
    nav_->popToRootViewControllerAnimated(false);
    // The button must route its own row's plan, jump 2 with type 1, and not the row selected last.
    improve->addPlanButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(nav_->viewControllers().size(), 2u);
    EXPECT_TRUE(dynamic_cast<QVAddRateInfoViewController*>(nav_->topViewController().get()));
}

TEST_F(QVPlanListTest, RowHeightsFollowTheScreenWidth) {
    struct Case {
        int sizeClass;
        double width;
        double bottom;  // the table's bottom inset from the page's
    };
    // Classes 3 and 5 are equally wide, so their row heights agree and only the bottom inset
    // differs.
    for (const Case& c : {Case{2, 320, 0}, Case{3, 375, 0}, Case{4, 414, 0}, Case{5, 375, 34}}) {
        SCOPED_TRACE(c.sizeClass);
        // Set before anything is measured or created, since the heights and the inset are expected
        // to follow the current screen.
        ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        const double scale = c.width / 375;
        EXPECT_DOUBLE_EQ(QVPlanListGroupCell::cellHeight(), 37);
        EXPECT_DOUBLE_EQ(QVPlanListImproveEarningsCell::cellHeight(), 190 * scale);
        // At width 375 this is 102 + 45 + 335 * 24 / 67 = 102 + 45 + 120 = 267.
        const double bare = 102 + 45 * scale + (c.width - 40) * 24 / 67;
        EXPECT_DOUBLE_EQ(QVPlanListFinancialCell::cellHeight(""), bare);
        // A wrapping second description adds its measured height, more for more lines.
        const double oneLine = QVPlanListFinancialCell::cellHeight("到期自动转入活期");
        // Two words of 60 letters do not fit on one line at these widths, so the text has to wrap.
        const double manyLines =
            QVPlanListFinancialCell::cellHeight(std::string(60, 'x') + " " + std::string(60, 'y'));
        EXPECT_GT(oneLine, bare);
        EXPECT_GT(manyLines, oneLine);
        EXPECT_FALSE(QVPlanListFinancialCell::getSecondDescAttributeString("").has_value());

        // A new page for each class, so the inset is worked out for the size just set.
        auto page = ui::ViewController::make<QVPlanListViewController>();
        page->view();
        EXPECT_DOUBLE_EQ(page->tableViewBottomConstraint(), c.bottom);
    }
}
