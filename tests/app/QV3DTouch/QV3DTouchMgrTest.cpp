// Home-screen quick actions: installed once, a choice runs once after activation and lands
// on its screen (or the login screen for a guest), the invite page under it.

#include <gtest/gtest.h>

#include "QV3DTouch/QV3DTouchMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::Application;
using platform::ui::ApplicationShortcutItem;

// Each test plays a home-screen choice through choose(), which puts the text on the shared
// manager, has it handled and settles the run loop. The outcome is then read from root_'s
// navigation stack, the screen it presents, the numbers gathered in posted_ and the manager's own
// itemType and itemTypeTitle. The manager is shared by the whole process, so state a test leaves
// on it can reach the next one; TearDown takes back the observer and the hooks.
class QV3DTouchTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        // The callback captures this, so the observer must not outlive the fixture. A notification
        // whose object is not a std::uint64_t adds nothing, so an empty posted_ means that no
        // number arrived.
        token_ = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQV3DTouchTypeNotification, [this](const platform::Notification& note) {
                if (auto type = note.objectAs<std::uint64_t>()) posted_.push_back(*type);
            });
    }
    void TearDown() override {
        token_.remove();
        // Tests install lambdas that capture their locals by reference; left in place, they would
        // dangle once the test body has returned.
        QV3DTouchMgr::hooks() = {};
        QVEntriesTest::TearDown();
    }

    // The user picks the item; once active the app runs it (as AppDelegate does).
    static void choose(const std::string& type) {
        auto mgr = QV3DTouchMgr::sharedInstance();
        mgr->setItemTypeTitle(type);
        // Since an empty text does not replace a pending one, choose("") would run whatever choice
        // was still waiting.
        if (!mgr->itemTypeTitle().empty()) mgr->handleActiveShortcutItemEvent();
        settle();
    }

    // The login screen counts only as the first controller of a presented navigation controller.
    // With nothing presented the cast yields null, so the result is null as well, as it is for any
    // other kind of screen.
    std::shared_ptr<QVFirstRegistViewController> presentedLogin() const {
        auto presented = root_->presentedViewController();
        auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(presented);
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<QVFirstRegistViewController>(
            navigation->viewControllers().front());
    }

    platform::ObserverToken token_;
    std::vector<std::uint64_t> posted_;
};

TEST_F(QV3DTouchTest, InstallsTheFourItemsUnlessThreeExist) {
    auto& app = Application::sharedApplication();
    QV3DTouchMgr::sharedInstance()->handleInitShortcutItems();
    const auto& items = app.shortcutItems();
    ASSERT_EQ(items.size(), 4u);
    const char* types[] = {"cn.tolvar.goBuy", "cn.tolvar.turnOut", "cn.tolvar.profit",
                           "cn.tolvar.invitation"};
    const char* titles[] = {"买入", "转出", "昨日收益", "邀请好友"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].type, types[i]);
        EXPECT_EQ(items[i].localizedTitle, titles[i]);
        // The first two items (i = 0 and 1) carry no subtitle, the last two (i = 2 and 3) do.
        EXPECT_EQ(items[i].localizedSubtitle.has_value(), i >= 2);
    }
    EXPECT_EQ(items[0].iconTemplateImageName, "3dTouch_icon_buy");

    // With three items already set, a second install must leave the list alone; had it installed
    // again, the count would be back at 4.
    app.setShortcutItems({items[0], items[1], items[2]});
    QV3DTouchMgr::sharedInstance()->handleInitShortcutItems();
    EXPECT_EQ(app.shortcutItems().size(), 3u);
}

TEST_F(QV3DTouchTest, ChoiceSetsTheItemTypeOnlyForKnownTexts) {
    auto mgr = QV3DTouchMgr::sharedInstance();
    mgr->setItemTypeTitle("cn.tolvar.turnOut");
    EXPECT_EQ(mgr->itemType(), 2u);
    // An empty text is ignored: the title set before stays pending.
    mgr->setItemTypeTitle("");
    EXPECT_EQ(mgr->itemTypeTitle(), "cn.tolvar.turnOut");
    mgr->setItemTypeTitle("cn.tolvar.unknown");
    // An unknown text replaces the title but not the number, so the two can disagree: here the
    // title is the unknown text while itemType is still 2 from the turn-out choice.
    EXPECT_EQ(mgr->itemTypeTitle(), "cn.tolvar.unknown");
    EXPECT_EQ(mgr->itemType(), 2u);  // the older value stays
}

TEST_F(QV3DTouchTest, BuyAndTurnOutRebuildTheStackOnHomeAndTellTheTradePanel) {
    logIn();
    struct Row {
        const char* type;
        std::uint64_t item;
    };
    for (Row row : {Row{QV3dTouchItemBuyType, 1}, Row{QV3dTouchItemTurnOutType, 2}}) {
        // Both rows share one fixture; without this the second row would compare {1, 2} with {2}.
        posted_.clear();
        // Starting on the account tab with another screen on top means the row passes only if the
        // choice both empties the stack down to main_ and switches the tab back to home.
        main_->updateBaseViewType(KQVBaseViewTypeAccount);
        pushOtherScreen();
        choose(row.type);
        EXPECT_EQ(root_->viewControllers().size(), 1u) << row.type;
        EXPECT_EQ(top(), main_);
        EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);
        EXPECT_EQ(posted_, (std::vector<std::uint64_t>{row.item}));
        EXPECT_TRUE(QV3DTouchMgr::sharedInstance()->itemTypeTitle().empty());
    }
}

TEST_F(QV3DTouchTest, BuyOverTheBuyPageAndTurnOutOverWithdrawalChangeNothing) {
    logIn();
    root_->pushViewController(platform::ui::ViewController::make<QVBuyViewController>(), false);
    choose(QV3dTouchItemBuyType);
    EXPECT_TRUE(topAs<QVBuyViewController>());
    EXPECT_TRUE(posted_.empty());

    root_->pushViewController(platform::ui::ViewController::make<QVWithdrawalsViewController>(),
                              false);
    choose(QV3dTouchItemTurnOutType);
    EXPECT_TRUE(topAs<QVWithdrawalsViewController>());
    EXPECT_TRUE(posted_.empty());
}

TEST_F(QV3DTouchTest, GuestGetsTheLoginScreenAndForInviteThePageBeneathIt) {
    choose(QV3dTouchItemTurnOutType);
    EXPECT_TRUE(presentedLogin());
    EXPECT_EQ(root_->viewControllers().size(), 1u);
    EXPECT_TRUE(posted_.empty());

    // The first login screen has to be gone before the second choice, or presentedLogin() could
    // find the old one and pass without a new presentation.
    root_->dismissViewControllerAnimated(false);
    settle();
    choose(QV3dTouchItemInvitationType);
    EXPECT_TRUE(presentedLogin());
    auto web = topAs<QVRecordingWebScreen>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url, QVBaseLibCommon::baseH5URL() + "app/invite_circle.html");
}

TEST_F(QV3DTouchTest, AChoiceRunsOnceAndLaterActivationsRunNothing) {
    logIn();
    choose(QV3dTouchItemInvitationType);
    ASSERT_EQ(root_->viewControllers().size(), 2u);
    // Another activation: the manager is only asked while a choice is pending.
    EXPECT_TRUE(QV3DTouchMgr::sharedInstance()->itemTypeTitle().empty());
    // The title is emptied once the choice has run, but itemType keeps its 4. Only the title tells
    // whether a choice is pending.
    EXPECT_EQ(QV3DTouchMgr::sharedInstance()->itemType(), 4u);
}

}  // namespace

namespace {

TEST_F(QV3DTouchTest, EarningsShowTheShakeResultHoldingTheLayersUntilItCloses) {
    logIn();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, "QVShakeKey");
    defaults.setBool(true, "KQVEarningStatus");
    int shown = 0;
    QV3DTouchMgrHooks::ShakeResultClosed closed;
    // The hook keeps the closing block instead of calling it, so the test can look at the state
    // while the result is still on show and close it when it likes.
    QV3DTouchMgr::hooks().showShakeResultView = [&](QV3DTouchMgrHooks::ShakeResultClosed block) {
        ++shown;
        closed = std::move(block);
    };
    auto& layers = QVLayerMgr::shareInstance();

    choose(QV3dTouchItemProfitType);
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(layers.isPreventedNewUserTransformShow());
    EXPECT_EQ(QV3DTouchMgr::sharedInstance()->itemType(), 3u);

    closed(1, "");
    // Closing releases the layers at once, but itemType is reset later: it is still 3 after 0.19 s
    // and 0 after 0.19 + 0.02 = 0.21 s.
    EXPECT_FALSE(layers.isPreventedNewUserTransformShow());
    platform::RunLoop::main().advance(0.19);
    EXPECT_EQ(QV3DTouchMgr::sharedInstance()->itemType(), 3u);
    platform::RunLoop::main().advance(0.02);
    EXPECT_EQ(QV3DTouchMgr::sharedInstance()->itemType(), 0u);

    // Touch ID unlock on: nothing.
    defaults.setBool(true, "QVTouchIDKey");
    choose(QV3dTouchItemProfitType);
    // The count runs on from the first choice, so 1 means the hook was not called again.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(layers.isPreventedNewUserTransformShow());
}

TEST_F(QV3DTouchTest, GuestLoginRunsTheSharedBackground) {
    int shownIn = 0, started = 0;
    QV3DTouchMgr::hooks().showLoginBgInView = [&](const std::shared_ptr<platform::ui::View>& v) {
        // The background is handed the window itself, not the login screen's view.
        EXPECT_EQ(v, window_);
        ++shownIn;
    };
    QV3DTouchMgr::hooks().startLoginBgImageViewAnimation = [&] { ++started; };
    choose(QV3dTouchItemBuyType);
    EXPECT_TRUE(presentedLogin());
    EXPECT_EQ(shownIn, 1);
    EXPECT_EQ(started, 1);  // once the presentation has completed
}

}  // namespace
