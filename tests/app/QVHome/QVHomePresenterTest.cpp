// The home feed presenter: which cell and height each row of the logged-in and visitor
// feeds gets, the trade panel under the logged-in feed, where every tap goes, and how the
// earnings row is filled from its record, the shared totals and the stored choices.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "QVHome/View/QVHomeBannerCell.h"
#include "QVHome/View/QVHomeEarningsCell.h"
#include "QVHome/View/QVHomeFeedCells.h"
#include "QVHome/View/QVHomeSevenDayYieldCells.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::Screen;
using platform::ui::View;

// Writes down every call the presenter makes on the home screen.
class QVHomeEventRecorder : public QVHomeEventInterface {
  public:
    // Joins the link and the number into one string, so a single comparison covers both arguments
    // and the fact of the call.
    void handleBannerEvent(const std::string& link, std::int64_t bannerType) override {
        calls.push_back("banner " + link + " " + std::to_string(bannerType));
    }
    void handleViewDetailEvent() override { calls.push_back("detail"); }
    void handleBuyImmediatelyEvent() override { calls.push_back("buy now"); }
    void handleBuyEvent() override { calls.push_back("buy"); }
    void handleWithdrawEvent() override { calls.push_back("withdraw"); }
    void handleOpenWebViewEvent(const std::string& link) override {
        calls.push_back("web " + link);
    }
    // The event type is written as its plain number, so the tests compare texts such as "earnings
    // 3". The record cannot go into the text, so it is kept by pointer in a second list for
    // identity checks.
    void handleHomeEarningsEvent(QVHomeEarningsEventType type,
                                 const std::shared_ptr<QVHomeRowObject>& contextObject) override {
        calls.push_back("earnings " + std::to_string(type));
        contexts.push_back(contextObject);
    }
    void handleOpenAnnouncementListEvent() override { calls.push_back("announcements"); }
    void handleHomeSecurityEvent(const std::string& link) override {
        calls.push_back("security " + link);
    }
    void handleCloseHomeRestrictionBuyViewControllerEvent(
        const std::shared_ptr<platform::ui::ViewController>&) override {
        calls.push_back("close restriction");
    }
    void handleHomePlanLayerMainButtonEvent(const std::shared_ptr<QVHomeRowObject>&) override {
        calls.push_back("plan main");
    }
    void handleHomePlanLayerSecondButtonEvent(const std::shared_ptr<QVHomeRowObject>&) override {
        calls.push_back("plan second");
    }

    // Calls are kept in order and compared as a whole list, so an unexpected extra call fails a
    // test just as a missing one does.
    std::vector<std::string> calls;
    // Grows only with the earnings calls. Clearing calls does not clear this list, which lets a
    // test collect records over several taps.
    std::vector<std::shared_ptr<QVHomeRowObject>> contexts;
};

// The home screen's side of the table: counts its rows, asks the presenter for the rest.
class QVHomeTableSource : public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate {
  public:
    // The source shares ownership of the presenter. A test that wants the presenter gone by
    // resetting its own pointer must not keep one of these alive.
    explicit QVHomeTableSource(std::shared_ptr<QVHomePresenter> presenter)
        : presenter_(std::move(presenter)) {}
    // The section is ignored because the feed has a single one. The count is read from the
    // presenter's list on each call, so swapping the rows and reloading is enough; a list must
    // have been set before.
    long tableView_numberOfRowsInSection(platform::ui::TableView&, long) override {
        return static_cast<long>(presenter_->itemList()->size());
    }
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& table, const IndexPath& indexPath) override {
        // The table hands itself over as a reference while the presenter takes a shared pointer,
        // so the owner is recovered from the object. This works only for a table that is already
        // held by a shared pointer, as those from View::make are.
        return presenter_->tableView_cellForRowAtIndexPath(
            std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this()), indexPath);
    }
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& table,
                                             const IndexPath& indexPath) override {
        return presenter_->tableView_heightForRowAtIndexPath(
            std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this()), indexPath);
    }
    std::shared_ptr<View> tableView_viewForFooterInSection(platform::ui::TableView& table,
                                                           long section) override {
        return presenter_->tableView_viewForFooterInSection(
            std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this()), section);
    }
    double tableView_heightForFooterInSection(platform::ui::TableView& table,
                                              long section) override {
        return presenter_->tableView_heightForFooterInSection(
            std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this()), section);
    }
    // Passes the display step on as well, so a test that lays out a real table runs it, unlike one
    // that asks the presenter for a cell directly.
    void tableView_willDisplayCell_forRowAtIndexPath(platform::ui::TableView& table,
                                                     platform::ui::TableViewCell& cell,
                                                     const IndexPath& indexPath) override {
        presenter_->tableView_willDisplayCell_forRowAtIndexPath(
            std::static_pointer_cast<platform::ui::TableView>(table.shared_from_this()), cell,
            indexPath);
    }

  private:
    std::shared_ptr<QVHomePresenter> presenter_;
};

// Each test starts with a new presenter, a recorder as its receiver and two empty row lists. The
// tests change the lists' contents and not the pointers, and rely on the presenter seeing those
// changes without being given the lists again.
class QVHomePresenterTest : public QVCoreTest {
  protected:
    void SetUp() override {
        // The base goes first here and last in TearDown, so the fixture's own steps run inside the
        // environment that the base provides.
        QVCoreTest::SetUp();
        presenter_->setHomeEventInterface(receiver_);
        presenter_->setItemList(itemList_);
        presenter_->setItemFootList(footList_);
    }
    void TearDown() override {
        // Some tests change the size class of the shared screen. It is reset here so that their
        // choice does not reach the heights expected by the next test.
        Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }

    static void logIn() {
        // The id "u1" also begins the key under which the earnings tests store the guide state, so
        // the two must be changed together.
        QVUserAccount::sharedUserAccount().saveUserAccount("u1", "token", "13800000000");
    }

    // Asks the presenter directly, so the table needs neither a data source nor a layout pass.
    std::shared_ptr<platform::ui::TableViewCell> cellAt(long row) {
        return presenter_->tableView_cellForRowAtIndexPath(table_, IndexPath{0, row});
    }
    double heightAt(long row) {
        return presenter_->tableView_heightForRowAtIndexPath(table_, IndexPath{0, row});
    }
    // Builds the row's cell and checks its class. A wrong class marks the test as failed but still
    // returns null, because gtest's ASSERT macros cannot be used in a function that returns a
    // value; callers that would be hurt by null need their own ASSERT.
    template <class T>
    std::shared_ptr<T> cellOf(long row) {
        auto cell = std::dynamic_pointer_cast<T>(cellAt(row));
        EXPECT_TRUE(cell) << "row " << row;
        return cell;
    }
    // Sends the event straight to the control, so the control does not have to be on a screen or
    // under a touch point.
    static void tap(const std::shared_ptr<platform::ui::Control>& control) {
        control->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    }

    // The rows the data manager builds for each kind of reply.
    void useLoggedInRows() {
        *itemList_ = {notice_, earnings_, addRate_, QVHomeUITypeRow(1), yield_, detail_};
        *footList_ = {trade_};
    }
    // The banner row holds a copy of banners_, so that list must be filled before this call. The
    // record rows share their objects, and later changes to those are seen at the next build.
    void useVisitorRows() {
        *itemList_ = {banners_, award_,  QVHomeUITypeRow(3), QVHomeUITypeRow(2),
                      yield_,   detail_, QVHomeUITypeRow(5), security_};
        // Needed when a test has used the logged-in rows before, since the trade record would
        // otherwise stay and keep a footer under the visitor feed.
        footList_->clear();
    }

    std::shared_ptr<platform::ui::TableView> table_ =
        View::make<platform::ui::TableView>(platform::ui::Rect{0, 0, 375, 667});
    std::shared_ptr<QVHomePresenter> presenter_ = std::make_shared<QVHomePresenter>();
    std::shared_ptr<QVHomeEventRecorder> receiver_ = std::make_shared<QVHomeEventRecorder>();
    std::shared_ptr<QVHomeRowList> itemList_ = std::make_shared<QVHomeRowList>();
    std::shared_ptr<QVHomeRowList> footList_ = std::make_shared<QVHomeRowList>();

    std::shared_ptr<QVHomeNoticeItem> notice_ = std::make_shared<QVHomeNoticeItem>();
    std::shared_ptr<QVHomeEarningsItem> earnings_ = std::make_shared<QVHomeEarningsItem>();
    std::shared_ptr<QVHomeAddRateItem> addRate_ = std::make_shared<QVHomeAddRateItem>();
    std::shared_ptr<QVHomeSevenDayYieldItem> yield_ = std::make_shared<QVHomeSevenDayYieldItem>();
    std::shared_ptr<QVHomeDetailItem> detail_ = std::make_shared<QVHomeDetailItem>();
    std::shared_ptr<QVHomeTradeItem> trade_ = std::make_shared<QVHomeTradeItem>();
    QVHomeBannerList banners_;
    std::shared_ptr<QVHomeNewUserAwardItem> award_ = std::make_shared<QVHomeNewUserAwardItem>();
    std::shared_ptr<QVHomeSecurityItem> security_ = std::make_shared<QVHomeSecurityItem>();
};

// Walks three feeds through one loop. The number in a plain row picks its cell: 1 and 3 give bars
// 13 high, 2 one of 5, and 5 the scroll tip of 45. The third feed holds a number, records and
// values that have no cell of their own, and they must give an empty cell of height 0.
TEST_F(QVHomePresenterTest, EachReplyShapeGetsItsCellsAndHeights) {
    struct Row {
        std::string identifier;  // the cell's reuse identifier ("" for an empty row)
        double height;           // on the 375 × 667 screen
    };
    struct Feed {
        const char* name;
        bool loggedIn;
        // Stored as a function and run inside the loop, because all three feeds fill the same two
        // lists and the last would otherwise overwrite the others.
        std::function<void()> rows;
        std::vector<Row> expected;
        double footerHeight;
    };
    const Feed feeds[] = {
        {"logged in",
         true,
         [&] { useLoggedInRows(); },
         {{"QVHomeNoticeCell", 0},
          {"QVHomeEarningsCell", 242},
          {"QVHomeAddRateCell", 50},
          {"QVHomeUITypeSpliteArea", 13},
          {"QVHomeSevenDayYieldCell", 96},
          {"QVHomeDetailCell", 48}},
         100},
        {"visitor",
         false,
         [&] { useVisitorRows(); },
         {{"QVHomeBannerCell", 198},
          {"QVHomeSignInCell", 165},
          {"QVHomeUITypeUnloginSpliteArea", 13},
          {"QVHomeUITypeUnloginBlackArea", 5},
          {"QVHomeSevenDayYieldUnloginCell", 96},
          {"QVHomeDetailUnLoginCell", 30},
          {"QVHomeScrollTipCell", 45},
          {"QVHomeSecurityCell", 667 - 64 - 55}},
         0},
        {"other rows",
         false,
         [&] {
             *itemList_ = {QVHomeUITypeRow(4), QVHomeUITypeDictionary{},
                           std::make_shared<QVHomeActivityItem>(), std::string("text"),
                           QVHomeRow{}};
             *footList_ = {std::make_shared<QVHomeNoticeItem>()};
         },
         {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}},
         0},
    };
    for (const auto& feed : feeds) {
        SCOPED_TRACE(feed.name);
        // The login state is set before any cell is built, since the yield and detail rows pick
        // their cell by it at that moment.
        if (feed.loggedIn)
            logIn();
        else
            QVUserAccount::sharedUserAccount().clearUserAccount();
        feed.rows();
        for (long row = 0; row < static_cast<long>(feed.expected.size()); ++row) {
            auto cell = cellAt(row);
            // Rows without a known kind must still produce a cell object; null would end the test
            // here.
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->reuseIdentifier(), feed.expected[row].identifier) << "row " << row;
            // The height is checked apart from the cell, because a row can have its proper cell
            // and still take no space, as the notice row does with an unfilled record.
            EXPECT_DOUBLE_EQ(heightAt(row), feed.expected[row].height) << "row " << row;
        }
        // One past the last row, for example row 6 of the six logged-in rows. The presenter must
        // answer with an empty cell and height 0 instead of reading beyond its list.
        const long beyond = static_cast<long>(feed.expected.size());
        EXPECT_EQ(cellAt(beyond)->reuseIdentifier(), "");
        EXPECT_EQ(heightAt(beyond), 0);
        // The footer depends on the kind of record and not just on the list having one: the third
        // feed puts a notice record there and still expects height 0.
        EXPECT_DOUBLE_EQ(presenter_->tableView_heightForFooterInSection(table_, 0),
                         feed.footerHeight);
        // View and height must agree, so that no gap is left without a panel and no panel is made
        // without room for it.
        EXPECT_EQ(presenter_->tableView_viewForFooterInSection(table_, 0) != nullptr,
                  feed.footerHeight > 0);
        // Only section 0 carries the panel, even while the footer list holds a trade record.
        EXPECT_EQ(presenter_->tableView_viewForFooterInSection(table_, 1), nullptr);
    }
}

TEST_F(QVHomePresenterTest, TheLoginStateAtEachBuildPicksTheYieldAndDetailCells) {
    *itemList_ = {yield_, detail_};
    // Size class 5 changes the expected heights: the logged-in yield row is 108 instead of 96 and
    // its detail row 70 instead of 48, while the visitor's detail row stays at 30.
    Screen::mainScreen().setSizeClass(5);
    logIn();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVHomeSevenDayYieldCell>(cellAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVHomeDetailCell>(cellAt(1)));
    EXPECT_EQ(heightAt(0), 108);
    EXPECT_EQ(heightAt(1), 70);
    // The records and the list stay as they are. Logging out alone must change both the cell
    // classes and the heights at the next request.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVHomeSevenDayYieldUnloginCell>(cellAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVHomeDetailUnLoginCell>(cellAt(1)));
    EXPECT_EQ(heightAt(0), 134);
    EXPECT_EQ(heightAt(1), 30);
}

// Cells of both feeds are built first and tapped afterwards, so the logged-in cells are tapped
// after the logout and must still report.
TEST_F(QVHomePresenterTest, EveryTapReachesTheHomeScreen) {
    auto bannerItem = std::make_shared<QVHomeBannerItem>();
    bannerItem->linkUrl = "https://h5.example/banner";
    bannerItem->jumpGoal = 1;
    banners_ = {bannerItem};
    // Two entries for a row with more tiles than that: tile 1 must report the second link, and
    // tile 4, which has no entry, must report nothing.
    for (const char* link : {"https://h5.example/a", "https://h5.example/b"}) {
        auto info = std::make_shared<QVHomeSecurityInfo>();
        info->linkH5Url = link;
        security_->securityInfoList.push_back(info);
    }

    logIn();
    useLoggedInRows();
    auto earnings = cellOf<QVHomeEarningsCell>(1);
    auto addRate = cellOf<QVHomeAddRateCell>(2);
    auto yield = cellOf<QVHomeSevenDayYieldCell>(4);
    auto detail = cellOf<QVHomeDetailCell>(5);
    // The footer is requested before the panel is taken, as the table would do it. The returned
    // view is not needed, only the panel whose buttons are tapped below.
    presenter_->tableView_viewForFooterInSection(table_, 0);
    auto panel = presenter_->homeTradeViewController();
    QVUserAccount::sharedUserAccount().clearUserAccount();
    useVisitorRows();
    auto banner = cellOf<QVHomeBannerCell>(0);
    auto award = cellOf<QVHomeSignInCell>(1);
    auto visitorYield = cellOf<QVHomeSevenDayYieldUnloginCell>(4);
    auto visitorDetail = cellOf<QVHomeDetailUnLoginCell>(5);
    auto tiles = cellOf<QVHomeSecurityCell>(7);
    // Stops here if a cell is missing, because the functions below use these pointers without
    // checking them.
    ASSERT_TRUE(earnings && addRate && yield && detail && banner && award && visitorYield &&
                visitorDetail && tiles);

    struct Case {
        const char* what;
        std::function<void()> tap;
        std::vector<std::string> calls;
    };
    // The order matters for the record checks after the loop: add rate is the first earnings
    // event, followed by the three buttons of the earnings row, whose codes 0, 1 and 2 match their
    // index.
    const Case cases[] = {
        {"yield", [&] { yield->handleBackgroundButtonEvent(); }, {"detail"}},
        {"visitor yield", [&] { visitorYield->handleBackgroundButtonEvent(); }, {"detail"}},
        {"detail", [&] { detail->handleHomeDetailButtonEvent(); }, {"detail"}},
        {"visitor detail", [&] { visitorDetail->handleHomeDetailButtonEvent(); }, {"detail"}},
        {"award", [&] { tap(award->loginButton); }, {"buy now"}},
        {"panel buy", [&] { tap(panel->buyButton); }, {"buy"}},
        {"panel buy now", [&] { tap(panel->immediatelyBuyButton); }, {"buy now"}},
        {"panel withdraw", [&] { tap(panel->withdrawButton); }, {"withdraw"}},
        {"banner",
         [&] { banner->handleBannerTapEvent(banner->bannerItemViewList()[0]); },
         {"banner https://h5.example/banner 1"}},
        {"second tile",
         [&] { tap(tiles->securityButtonList[1]); },
         {"security https://h5.example/b"}},
        {"tile without an entry", [&] { tap(tiles->securityButtonList[4]); }, {}},
        {"add rate", [&] { addRate->addButtonClicked(); }, {"earnings 3"}},
        {"yesterday", [&] { tap(earnings->backgroundButtonList[0]); }, {"earnings 0"}},
        {"total assets", [&] { tap(earnings->backgroundButtonList[1]); }, {"earnings 1"}},
        {"total earnings", [&] { tap(earnings->backgroundButtonList[2]); }, {"earnings 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the texts are cleared for each case. The records are left to add up to four, one
        // from add rate and three from the earnings row.
        receiver_->calls.clear();
        c.tap();
        EXPECT_EQ(receiver_->calls, c.calls);
    }
    // The add-rate row reports its record, the earnings row the record it shows now.
    ASSERT_EQ(receiver_->contexts.size(), 4u);
    EXPECT_EQ(receiver_->contexts[0], addRate_);
    EXPECT_EQ(receiver_->contexts[1], earnings_);

    // Without a receiver, or without the presenter, a tap does nothing.
    receiver_->calls.clear();
    // An empty receiver stands for a home screen that is gone while its cells and panel are still
    // there to be tapped.
    presenter_->setHomeEventInterface({});
    tap(panel->buyButton);
    yield->handleBackgroundButtonEvent();
    // The receiver is put back first, so that the silence checked below can only come from the
    // missing presenter.
    presenter_->setHomeEventInterface(receiver_);
    // Drops the test's own reference while the cells and the panel live on through local pointers.
    // Their actions must therefore not keep the presenter alive or count on finding it.
    presenter_.reset();
    tap(panel->withdrawButton);
    tap(award->loginButton);
    detail->handleHomeDetailButtonEvent();
    EXPECT_TRUE(receiver_->calls.empty());
}

TEST_F(QVHomePresenterTest, TheTradePanelShowsTheFirstFooterRecord) {
    logIn();
    useLoggedInRows();
    trade_->demandBottomDescription = "银行存管";
    // An empty image address hides the picture, and the non-empty one set below shows it. Only the
    // hidden state is checked, so nothing waits for an image to load.
    trade_->awardImageUrl = "";
    ASSERT_TRUE(presenter_->tableView_viewForFooterInSection(table_, 0));
    auto panel = presenter_->homeTradeViewController();
    EXPECT_EQ(panel->bottomDescriptionLabel->text(), "银行存管");
    EXPECT_TRUE(panel->experienceGlodImageView->isHidden());
    trade_->awardImageUrl = "http://127.0.0.1:1/award.png";
    trade_->experienceGlodUserType = 2;
    // Asking again must refresh the existing panel from the changed record, so the pointer taken
    // earlier sees the new values.
    presenter_->tableView_viewForFooterInSection(table_, 0);
    EXPECT_EQ(presenter_->homeTradeViewController(), panel) << "one panel for every reload";
    EXPECT_FALSE(panel->experienceGlodImageView->isHidden());
    EXPECT_EQ(panel->experienceGlodUserType(), 2);
}

TEST_F(QVHomePresenterTest, DetailLineSplitsItsTitleAtTheComma) {
    logIn();
    *itemList_ = {detail_};
    // Uses a real table with its source, so that the display step and the reuse of cells take
    // part. The local pointer keeps the source alive for the whole test.
    auto source = std::make_shared<QVHomeTableSource>(presenter_);
    table_->setDataSource(source);
    table_->setDelegate(source);
    // Split at the comma, which itself is dropped: the four characters before it go to the left
    // label and the four after it to the right one.
    detail_->arriveTimeTitle = "今日买入,明日计息";
    table_->reloadData();
    table_->layoutIfNeeded();
    auto cell =
        std::dynamic_pointer_cast<QVHomeDetailCell>(table_->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->detailLeftLabel->text(), "今日买入");
    EXPECT_EQ(cell->detailRightLabel->text(), "明日计息");
    // The reloaded row reuses the cell; a title without a comma leaves its labels.
    detail_->arriveTimeTitle = "没有逗号";
    table_->reloadData();
    table_->layoutIfNeeded();
    // The unchanged labels checked next mean something only if this is the same cell as before, so
    // the test stops if the table made another.
    ASSERT_EQ(table_->cellForRowAtIndexPath(IndexPath{0, 0}), cell);
    EXPECT_EQ(cell->detailLeftLabel->text(), "今日买入");
    EXPECT_EQ(cell->detailRightLabel->text(), "明日计息");
}

TEST_F(QVHomePresenterTest, VisitorYieldWithoutDataShowsDashes) {
    *itemList_ = {yield_};
    yield_->sevenDayYield = "4.56%";
    // The flag outweighs the value: the record still holds 4.56%, yet the cell must show dashes in
    // the plain label and hide the yield view.
    yield_->setIsDataAvailable(false);
    auto cell = cellOf<QVHomeSevenDayYieldUnloginCell>(0);
    EXPECT_EQ(cell->sevenDayYieldLabel->text(), "--");
    EXPECT_FALSE(cell->sevenDayYieldLabel->isHidden());
    EXPECT_TRUE(cell->sevenDayYieldView->isHidden());
    yield_->setIsDataAvailable(true);
    // Built again because the flag is read when the row is filled. The same record now shows its
    // figure in the yield view.
    cell = cellOf<QVHomeSevenDayYieldUnloginCell>(0);
    EXPECT_FALSE(cell->sevenDayYieldView->isHidden());
    EXPECT_EQ(cell->sevenDayYield(), "4.56%");
}

// ---- The earnings row

class QVHomeEarningsRowTest : public QVHomePresenterTest {
  protected:
    void SetUp() override {
        QVHomePresenterTest::SetUp();
        logIn();
        *itemList_ = {earnings_};
        // The two totals come from the shared manager, while yesterday's figure and the note come
        // from the record. Each has its own value, so a label filled from the wrong source is
        // noticed.
        auto& shared = QVAppSharedDataMgr::sharedAppSharedDataMgr();
        shared.updateTotalAssets("1,234.56元", 1);
        shared.updateTotalEarnings("88.00元", 1);
        earnings_->yesterdayEarnings = "1.23元";
        // Status 1 is the one that shows both the figures and the eye button, which the tests on
        // amounts start from.
        earnings_->earningsStatus = 1;
        // The note has two ready texts, one for each eye state, so hiding swaps the text instead
        // of masking the amount.
        earnings_->experienceGoldItem->experienceGoldDescriptionNormal = "体验金 888.00元";
        earnings_->experienceGoldItem->experienceGoldDescriptionHidden = "体验金 ****";
    }
    // Fills the row again from the current record, totals and stored choices; tests call it after
    // each change they want to see.
    std::shared_ptr<QVHomeEarningsCell> build() { return cellOf<QVHomeEarningsCell>(0); }
    static void storeGuideState(const std::string& state) {
        QVBaseLibCommon::saveStateValue(state, "u1KQVNewUserTransformStatusKey");
    }
};

TEST_F(QVHomeEarningsRowTest, AmountsFollowTheStoredEyeChoice) {
    auto cell = build();
    EXPECT_EQ(cell->totalAssetsLabel->text(), "1,234.56元");
    EXPECT_EQ(cell->totalEarningsLabel->text(), "88.00元");
    EXPECT_EQ(cell->yesterdayEarningsLabel->text(), "1.23元");
    EXPECT_EQ(cell->experienceGodLabel->text(), "体验金 888.00元");

    receiver_->calls.clear();
    cell->showHiddenAction();
    // True under this key goes with hidden amounts, although its name reads the other way: the
    // cell built next shows "****" in its three amount labels.
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(KQVShowHomeAmountKey));
    EXPECT_EQ(receiver_->calls, std::vector<std::string>{"earnings 4"});
    cell = build();  // the screen reloads its table on code 4
    EXPECT_TRUE(cell->isHiddenAmount());
    for (const auto& label :
         {cell->totalAssetsLabel, cell->totalEarningsLabel, cell->yesterdayEarningsLabel})
        EXPECT_EQ(label->text(), "****");
    // Checked outside the loop because the note keeps its wording and hides only the amount.
    EXPECT_EQ(cell->experienceGodLabel->text(), "体验金 ****");

    // The second tap flips the stored choice back to false, and the full figures must return from
    // their sources unharmed by the masking.
    cell->showHiddenAction();
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().boolForKey(KQVShowHomeAmountKey));
    cell = build();
    EXPECT_EQ(cell->totalAssetsLabel->text(), "1,234.56元");
    EXPECT_EQ(cell->yesterdayEarningsLabel->text(), "1.23元");
}

TEST_F(QVHomeEarningsRowTest, ANewUserBeforeTheGuideSeesNoAssets) {
    // Status 1 with no guide state stored replaces the total of 1,234.56 by 0.00. The total
    // earnings are not affected and stay at 88.00.
    earnings_->status = 1;
    auto cell = build();
    EXPECT_EQ(cell->totalAssetsLabel->text(), "0.00元");
    EXPECT_EQ(cell->experienceGodLabel->text(), " ") << "the note without its normal text";
    EXPECT_EQ(cell->totalEarningsLabel->text(), "88.00元");

    // With this state stored the same record counts as past the guide: the zero total goes and the
    // note gets its normal text back.
    storeGuideState("u13");
    cell = build();
    EXPECT_NE(cell->totalAssetsLabel->text(), "0.00元");
    EXPECT_EQ(cell->experienceGodLabel->text(), "体验金 888.00元");
}

TEST_F(QVHomeEarningsRowTest, TheStatusAreaShowsByStatusAndGuideState) {
    struct Case {
        std::int64_t guideStatus;
        std::uint64_t earningsStatus;
        const char* storedState;  // nullptr: none
        bool statusAreaHidden;
    };
    // With guide status 0 the earnings status decides alone: 1 hides the area, 3 and 7 show it.
    // With guide status 1 the area also needs the stored state "u13", so 3 shows it with "u13" but
    // not with "u12" or nothing, and 1 hides it even then.
    const Case cases[] = {
        {1, 3, nullptr, true},  {1, 3, "u12", true},   {1, 3, "u13", false},   {1, 1, "u13", true},
        {0, 3, nullptr, false}, {0, 1, nullptr, true}, {0, 7, nullptr, false}, {1, 7, "u12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.guideStatus << " " << c.earningsStatus << " "
                                        << (c.storedState ? c.storedState : "none"));
        // The stored state outlives a round, so it is removed first. Without this the "u13" of the
        // fourth case would still be there for the fifth, which expects none.
        QVBaseLibCommon::clearStateValueWithKey("u1KQVNewUserTransformStatusKey");
        if (c.storedState) storeGuideState(c.storedState);
        earnings_->status = c.guideStatus;
        earnings_->earningsStatus = c.earningsStatus;
        EXPECT_EQ(build()->earningStatusView->isHidden(), c.statusAreaHidden);
    }
}

TEST_F(QVHomeEarningsRowTest, PartsShownByEarningsStatus) {
    struct Case {
        std::uint64_t status;
        bool figures, eye, bottomLine;
    };
    // Statuses 0 and 1 show the figures, and only 1 adds the eye. The others show description
    // lines in their place: both lines for 2, 3 and 6, the top one alone for 4 and 5.
    const Case cases[] = {{0, true, false, true},   {1, true, true, true},
                          {2, false, false, true},  {3, false, false, true},
                          {4, false, false, false}, {5, false, false, false},
                          {6, false, false, true}};
    // Declared outside the loop so that the cell from the last case, status 6, is still at hand
    // for the check of an unknown status.
    std::shared_ptr<QVHomeEarningsCell> cell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        earnings_->earningsStatus = c.status;
        earnings_->earningsStatusTitle = "标题" + std::to_string(c.status);
        cell = build();
        EXPECT_EQ(cell->yesterdayEarningsContainerView->isHidden(), !c.figures);
        EXPECT_EQ(cell->yesterdayEarningsLabel->isHidden(), !c.figures);
        EXPECT_TRUE(cell->yesterdayEarningsTipsLabel->isHidden());
        EXPECT_EQ(cell->showHiddenAmountButton->isHidden(), !c.eye);
        EXPECT_EQ(cell->showHiddenAmountImageView->isHidden(), !c.eye);
        // The description lines are checked only when they replace the figures, so the bottomLine
        // value is not read for statuses 0 and 1.
        if (!c.figures) {
            EXPECT_FALSE(cell->topDescriptionLabel->isHidden());
            EXPECT_EQ(cell->bottomDescriptionLabel->isHidden(), !c.bottomLine);
            EXPECT_EQ(cell->homeEarningsItem(), earnings_);
        }
    }
    // A status above 6 leaves the parts as the cell had them.
    earnings_->earningsStatus = 9;
    // Called on the kept cell instead of building a new one, so the starting state is known:
    // status 6 left the figures hidden and both description lines visible, and status 9 must not
    // touch that.
    presenter_->handleEarningCellSubviewsHiddenOrNot(cell, earnings_);
    EXPECT_TRUE(cell->yesterdayEarningsContainerView->isHidden());
    EXPECT_FALSE(cell->topDescriptionLabel->isHidden());
    EXPECT_FALSE(cell->bottomDescriptionLabel->isHidden());
}

TEST_F(QVHomeEarningsRowTest, LogoutClearsTheVisibleTotal) {
    auto cell = build();
    // Makes sure there is a total to clear, as the empty text at the end would otherwise prove
    // nothing.
    ASSERT_EQ(cell->totalAssetsLabel->text(), "1,234.56元");
    // A table showing the cell.
    struct OneRow : platform::ui::TableViewDataSource {
        std::shared_ptr<platform::ui::TableViewCell> cell;
        long tableView_numberOfRowsInSection(platform::ui::TableView&, long) override { return 1; }
        std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
            platform::ui::TableView&, const IndexPath&) override {
            return cell;
        }
    };
    auto source = std::make_shared<OneRow>();
    // The source returns the cell built above, so the test holds a pointer to the very cell that
    // the table displays.
    source->cell = cell;
    table_->setDataSource(source);
    table_->reloadData();
    // The row has to be laid out before the clearing, which is given only the table and must reach
    // the cell through it.
    table_->layoutIfNeeded();
    presenter_->clearHomeTotalAssetsText(table_);
    // The label must be empty after the clearing, not "0.00元", which is what a new user before the
    // guide sees.
    EXPECT_EQ(cell->totalAssetsLabel->text(), "");
}

// ---- Pictures of the two feeds

TEST_F(QVHomePresenterTest, FeedGoldens) {
    auto bannerItem = std::make_shared<QVHomeBannerItem>();
    banners_ = {bannerItem, std::make_shared<QVHomeBannerItem>()};
    yield_->sevenDayYield = "4.56%";
    detail_->arriveTimeTitle = "今日买入,明日计息";
    detail_->descriptionText = "了解更多活期产品详情";
    earnings_->earningsStatus = 1;
    earnings_->yesterdayEarnings = "12.34元";
    earnings_->experienceGoldItem->experienceGoldDescriptionNormal = "含体验金 888.00元";
    addRate_->operationDescription = "加息计划 年化最高 8%";
    addRate_->linkDescription = "去看看";
    trade_->demandBottomDescription = "资金由银行存管，随存随取";
    QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalAssets("12,345.67元", 1);
    QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalEarnings("234.50元", 1);
    QVUserAccount::sharedUserAccount().setIsSevenDayYieldAnimated(false);

    // One source serves all the pictures, because it reads the rows from the presenter at each
    // reload.
    auto source = std::make_shared<QVHomeTableSource>(presenter_);
    struct Feed {
        const char* stem;
        bool loggedIn;
    };
    // Two feeds in three size classes make six pictures, each compared with its own file.
    for (const Feed feed : {Feed{"home_feed_user", true}, Feed{"home_feed_visitor", false}}) {
        for (int sizeClass : {2, 5, 1}) {
            SCOPED_TRACE(testing::Message() << feed.stem << " " << sizeClass);
            // Set before the table is created and filled, since the table takes its frame from the
            // screen and the row heights depend on the size class.
            Screen::mainScreen().setSizeClass(sizeClass);
            if (feed.loggedIn) {
                logIn();
                useLoggedInRows();
            } else {
                QVUserAccount::sharedUserAccount().clearUserAccount();
                useVisitorRows();
            }
            // A new table for each picture, so that no cell laid out for another size or feed is
            // reused.
            auto table = View::make<platform::ui::TableView>(Screen::mainScreen().bounds());
            table->setBackgroundColor(platform::ui::Color::fromRGB(0x2B2B2B));
            table->setSeparatorStyle(platform::ui::TableViewCellSeparatorStyle::None);
            table->setDataSource(source);
            table->setDelegate(source);
            table->reloadData();
            table->layoutIfNeeded();
            // The add-rate row's HTML lines fill on a later turn.
            platform::BackgroundQueues::drain();
            // Runs after the background queues are drained, so that main-loop work they have
            // posted is finished before the picture is taken.
            platform::RunLoop::main().runUntilIdle();
            // Laid out once more, because the lines filled in meanwhile were not there in the
            // first pass.
            table->layoutIfNeeded();
            // The name joins feed and size class, for example "home_feed_user_class2", and serves
            // both as the file name and as the label of the comparison.
            const std::string name = std::string(feed.stem) + "_class" + std::to_string(sizeClass);
            qvtest::expectMatchesGoldenPNG(
                platform::render::renderToPNGData(*table, 2),
                std::string(KQVSourceDir) + "/tests/app/QVHome/golden/" + name + ".png", name);
        }
    }
}

}  // namespace
