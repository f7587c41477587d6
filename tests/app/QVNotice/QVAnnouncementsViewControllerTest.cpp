#include <gtest/gtest.h>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "QVNotice/QVAnnouncementMgr.h"
#include "QVNotice/QVAnnouncementTableViewCell.h"
#include "QVNotice/QVAnnouncementsViewController.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

namespace ui = platform::ui;

namespace {

// The two ids differ for the same number, so i = 7 gives "a7" and 1007, and a test can tell which
// of them the code has used.
nlohmann::json notice(int i, const std::string& url = "http://127.0.0.1/n.html") {
    return {{"announcementId", "a" + std::to_string(i)},
            {"noticeId", 1000 + i},
            {"topTitle", "t" + std::to_string(i)},
            {"content", "c"},
            {"url", url},
            {"nameAndPosition", "n"},
            {"time", 1500000000000LL},
            {"stickStatus", 0}};
}

// Holds the notices from first to first + count - 1, so page(20, 5) carries the notice ids 1020 to
// 1024.
std::shared_ptr<QVBaseResponse> page(int first, int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + count; ++i) list.push_back(notice(i));
    auto response = std::make_shared<QVBaseResponse>();
    response->setData(nlohmann::json{{"listData", list}});
    return response;
}

class QVAnnouncementsTest : public QVMainTest {
  protected:
    void SetUp() override {
        QVMainTest::SetUp();
        // Cleared so that the jump test sees the step it installs itself and not one left from app
        // start.
        QVApplicationSteps::shared().showAnnouncementsViewController = nullptr;
        showStack(ui::ViewController::make<QVBaseViewController>());
        AppDelegate::setRootNavigationCotroller(nav_);
        // Stands in for the web screen: it keeps the model and returns a plain controller, so no
        // page is loaded.
        QVAppRoutes::registerScreen(
            "QVWKWebViewController",
            [this](const std::any& params) -> std::shared_ptr<ui::ViewController> {
                opened_.push_back(std::any_cast<std::shared_ptr<QVWebViewModel>>(params));
                return ui::ViewController::make<QVBaseViewController>();
            });
        QVNavigationController::setNavigationTransitionAnimationDisable(true);
    }
    void TearDown() override {
        // The route made in SetUp captures this fixture, so it must be removed before the fixture
        // goes.
        QVAppRoutes::reset();  // the shell installs its routes and screens again
        QVApplicationSteps::shared().showAnnouncementsViewController = nullptr;
        settle();
        QVMainTest::TearDown();
    }
    // The list pushed and loaded; its own first request fails offline and is ignored here.
    std::shared_ptr<QVAnnouncementsViewController> openList() {
        auto list = ui::ViewController::make<QVAnnouncementsViewController>();
        nav_->pushViewController(list, false);
        settle();
        nav_->view()->layoutIfNeeded();
        // The error view is shared and the failed first request may have put it up, so it is
        // hidden before the test begins.
        QVNetWorkBadView::sharedNetWorkBadView()->hide();
        return list;
    }
    void reply(const std::shared_ptr<QVAnnouncementsViewController>& list,
               const std::shared_ptr<QVBaseResponse>& response) {
        // False, a response and no error make up a successful reply; the no-network test passes
        // the opposite. Layout follows at once, so the rows and the footer can be checked.
        list->handleRequestReply(false, response, std::nullopt);
        nav_->view()->layoutIfNeeded();
    }
    std::vector<std::shared_ptr<QVWebViewModel>> opened_;
};

TEST_F(QVAnnouncementsTest, FooterFollowsPageSizeAndRefreshReplacesWhileLoadMoreAppends) {
    struct Case {
        int count;
        bool footerHidden;
        ui::RefreshState state;
    };
    // A full page of 20 keeps the footer, since more may follow, while 19 means the end of the
    // list and hides it. The state is compared only when the footer is visible.
    for (const Case& c :
         {Case{20, false, ui::RefreshState::Idle}, Case{19, true, ui::RefreshState::NoMoreData}}) {
        auto list = openList();
        reply(list, page(0, c.count));
        ASSERT_TRUE(list->refreshFooter());
        EXPECT_EQ(list->refreshFooter()->isHidden(), c.footerHidden) << c.count;
        if (!c.footerHidden) {
            EXPECT_EQ(list->refreshFooter()->state(), c.state) << c.count;
        }
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), c.count);
        EXPECT_TRUE(list->backgroundView()->isHidden());
        // Takes the screen away, so the next case starts with an empty list of its own.
        nav_->popViewControllerAnimated(false);
    }

    auto list = openList();
    reply(list, page(0, 20));
    reply(list, page(20, 5));  // a load-more page appends
    ASSERT_EQ(list->announcementList().size(), 25u);
    // From here the next reply counts as a refresh and replaces the rows: the 25 shown give way to
    // the 3 that start at a100, and the loading flag is cleared.
    list->handleListLoadInitDataEvent();
    EXPECT_TRUE(list->isLoadingNewData());
    list->handleListLoadInitDataEvent();  // ignored while the first refresh runs
    reply(list, page(100, 3));
    ASSERT_EQ(list->announcementList().size(), 3u);
    EXPECT_EQ(list->announcementList()[0]->announcementId, "a100");
    EXPECT_FALSE(list->isLoadingNewData());
}

TEST_F(QVAnnouncementsTest, AllReadMarksShownAndLaterPagesAndIsIgnoredOnEmptyList) {
    auto list = openList();
    // With no rows the tap must not switch the all-read state on, or later pages would arrive
    // already marked.
    list->handleRightBarEvent(nullptr);  // empty: nothing happens
    EXPECT_FALSE(list->isAllRead());

    reply(list, page(0, 20));
    list->handleRightBarEvent(nullptr);
    EXPECT_TRUE(list->isAllRead());
    auto& mgr = QVAnnouncementMgr::sharedAnnouncementMgr();
    // The marks go by noticeId, so the 20 rows cover 1000 to 1019; the first and last are checked.
    EXPECT_TRUE(mgr.isAnnouncementIdExist("1000"));
    EXPECT_TRUE(mgr.isAnnouncementIdExist("1019"));

    // All-read stays in force: these two notices are marked as they arrive, without another tap.
    reply(list, page(20, 2));
    EXPECT_TRUE(list->announcementList().back()->isRead);
    EXPECT_TRUE(mgr.isAnnouncementIdExist("1021"));
    // Gives the marks time to be saved before the manager is dropped below.
    settle();
    platform::ProcessState::resetInstance(
        "QVAnnouncementMgr");  // as a new process: the marks were saved
    EXPECT_TRUE(QVAnnouncementMgr::sharedAnnouncementMgr().isAnnouncementIdExist("1021"));
}

TEST_F(QVAnnouncementsTest, TapOpensLinkAndMarksReadOnlyWithLink) {
    auto list = openList();
    auto response = std::make_shared<QVBaseResponse>();
    // The first row has no link, and the other two share the noticeId 1002.
    response->setData(
        nlohmann::json{{"listData", nlohmann::json::array({notice(1, ""), notice(2), notice(2)})}});
    reply(list, response);
    auto& table = *list->tableView();

    // A row without a link opens nothing and stays unread.
    list->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::indexPathForRow(0, 0));
    EXPECT_FALSE(list->announcementList()[0]->isRead);
    EXPECT_TRUE(opened_.empty());

    // This tap opens the link and sets the mark under 1002, the id both linked rows share.
    list->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(list->announcementList()[1]->isRead);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0]->requestUrl, "http://127.0.0.1/n.html");
    EXPECT_EQ(opened_[0]->titleName, "t2");
    // The same notice id elsewhere shares the read state on the next load.
    EXPECT_TRUE(QVAnnouncementMgr::sharedAnnouncementMgr().isAnnouncementIdExist("1002"));
}

// Read state shows in two ways. An unpinned read row gets a grey title, while a pinned one keeps
// the dark title at half alpha.
TEST_F(QVAnnouncementsTest, RowLookFollowsReadAndPinnedState) {
    auto cell = ui::View::make<QVAnnouncementTableViewCell>();
    auto item = std::make_shared<QVAnnouncementItem>();
    item->setJsonDictionary(notice(1));
    item->isRead = true;
    cell->setAnnouncementItem(item);
    EXPECT_EQ(cell->titleLabel()->textColor(), QVColor::colorWithValue(0xFFCCCCCC));
    EXPECT_DOUBLE_EQ(cell->headImageView()->alpha(), 0.5);
    EXPECT_TRUE(cell->stickImageView()->isHidden());
    EXPECT_DOUBLE_EQ(cell->titleLeadingConstraint(), 14);

    item->stickStatus = 1;
    cell->setAnnouncementItem(item);
    EXPECT_EQ(cell->titleLabel()->textColor(), QVColor::colorWithValue(0xFF333333));
    EXPECT_DOUBLE_EQ(cell->titleLabel()->alpha(), 0.5);
    EXPECT_FALSE(cell->stickImageView()->isHidden());
    // The title starts further right in a pinned row, 45 instead of 14, beside the pin image that
    // is now visible.
    EXPECT_DOUBLE_EQ(cell->titleLeadingConstraint(), 45);
    EXPECT_DOUBLE_EQ(QVAnnouncementTableViewCell::cellHeight(), 75);
}

// On every phone width, pinned or not, the name and position are drawn whole beside the time.
TEST_F(QVAnnouncementsTest, TheNameAndPositionFitBesideTheTime) {
    for (const double width : {320.0, 375.0, 414.0}) {
        for (const int stick : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + (stick ? " pinned" : ""));
            auto cell = ui::View::make<QVAnnouncementTableViewCell>();
            cell->setFrame({0, 0, width, QVAnnouncementTableViewCell::cellHeight()});
            auto item = std::make_shared<QVAnnouncementItem>();
            item->setJsonDictionary(notice(1));
            item->nameAndPosition = "王敏 · 运营总监";
            item->stickStatus = stick;
            cell->setAnnouncementItem(item);
            // Both the frame and the item must be set before this, as the label widths checked
            // below depend on the cell's width and texts.
            cell->layoutIfNeeded();
            const auto title = cell->titleLabel()->frame();
            const auto time = cell->timeLabel()->frame();
            // The limit of 1000 is wider than any width tried here, so sizeThatFits gives the full
            // width of the text; a frame at least that wide does not cut it.
            EXPECT_GE(title.size.width, cell->titleLabel()->sizeThatFits({1000, 20}).width);
            EXPECT_GE(time.size.width, cell->timeLabel()->sizeThatFits({1000, 20}).width);
            // The title ends before the time begins, and the time ends inside the cell.
            EXPECT_LE(title.origin.x + title.size.width, time.origin.x);
            EXPECT_LE(time.origin.x + time.size.width, width);
        }
    }
}

TEST_F(QVAnnouncementsTest, NoNetworkOnEmptyListShowsErrorViewWhoseRetryRefreshes) {
    auto list = openList();
    // In NSURLErrorDomain -1009 means that there is no internet connection. The assertion makes
    // sure the error counts as a network error before the list is given it.
    QVRequestError net("NSURLErrorDomain", -1009, nlohmann::json::object());
    ASSERT_TRUE(net.isNetError());
    list->handleRequestReply(true, nullptr, net);
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    EXPECT_EQ(bad->superview(), list->view());
    // Calls the button's handler directly, as a tap would; the loading flag then shows that a new
    // refresh has started.
    bad->handleReloadButtonEvent(nullptr);
    EXPECT_TRUE(list->isLoadingNewData());
}

TEST_F(QVAnnouncementsTest, NotificationLayerJumpPushesListAndMarksLatestSeen) {
    // Installs the step that SetUp cleared, so the assertion below proves that it comes from this
    // call.
    QVAnnouncementMgr::installApplicationSteps();
    QVAnnouncementMgr::sharedAnnouncementMgr().setLatestAnnounceId(std::string("77"));
    ASSERT_TRUE(QVApplicationSteps::shared().showAnnouncementsViewController);
    QVApplicationSteps::shared().showAnnouncementsViewController();
    settle();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<QVAnnouncementsViewController>(nav_->topViewController()));
    // Opening the list saves the latest announcement id as seen, so the badge key must now hold
    // the "77" set above.
    EXPECT_EQ(
        platform::UserDefaults::standardUserDefaults().stringForKey("QVHomeAnnouncementBadgeKey"),
        std::optional<std::string>("77"));
}

}  // namespace
