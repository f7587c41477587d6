// The share manager and the share sheet: registration, the entry by show and action type,
// the parameters each platform gets, the install alert for a missing client app, and the
// sheet's panels, timing and taps on the manual clock.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBuildSettings.h"
#include "QVShare/QVShareMgr.h"
#include "QVShare/View/QVShareSheetViewController.h"
#include "QVSourcePaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessState.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Gestures.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::services::Services;
using platform::ui::Driver;
using platform::ui::Query;

// Every test starts with the platforms registered, no alert up and size class 3. The share manager
// and its one sheet do the work, while the analytics and share kit logs show what came out of it.
class QVShareMgrTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVAlertViewMgr::dismissAlertView();
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVShareMgr::handleSetupShareSetting();
    }
    // The alert is closed before the base fixture goes, and the screen is reset because some tests
    // change its size class.
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        platform::ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }

    // The two links differ on purpose: the url that reaches the share kit tells which field it was
    // taken from. Show type picks the panel, action type the target, and content type the kind of
    // card.
    static std::shared_ptr<QVShareInfo> record(long showType, long actionType,
                                               unsigned long contentType = 2) {
        auto info = std::make_shared<QVShareInfo>();
        info->shareTitle = "标题";
        info->shareDescription = "描述";
        info->shareLinkUrl = "https://m.qvwealth.test/share";
        info->wechatShareLinkUrl = "https://m.qvwealth.test/wx";
        info->shareImageUrl = "https://m.qvwealth.test/a.png";
        info->shareShowType = showType;
        info->shareActionType = actionType;
        info->shareContentType = contentType;
        return info;
    }

    // Ids stay in the order they were tracked, so a comparison checks sequence as well as content.
    // A call without an eventId gives an empty string instead of being dropped.
    static std::vector<std::string> events() {
        std::vector<std::string> ids;
        for (const auto& call : Services::shared().appAnalytics().calls("trackEvent"))
            ids.push_back(call.args.value("eventId", ""));
        return ids;
    }
    static std::vector<platform::services::ServiceCall> shares() {
        return Services::shared().shareKit().calls("share");
    }
    // Null JSON when nothing has been shared.
    static json lastParams() {
        auto call = Services::shared().shareKit().lastCall("share");
        return call ? call->args["params"] : json();
    }
    // The manager answers this controller whether or not it is on screen, so use sheetIsUp() to
    // ask about showing.
    std::shared_ptr<QVShareSheetViewController> sheet() {
        return QVShareMgr::sharedInstance().shareSheetViewController();
    }
    // Up means that the sheet's view sits directly in the top controller's view; being created is
    // not enough.
    bool sheetIsUp() {
        auto s = sheet();
        return s->view()->superview() == top()->view();
    }
};

TEST_F(QVShareMgrTest, RegistersTheThreePlatformsOnceWithTheEditionsCredentials) {
    auto& kit = Services::shared().shareKit();
    // The one call counted here was made by SetUp.
    ASSERT_EQ(kit.callCount("registerActivePlatforms"), 1u);
    EXPECT_EQ(kit.lastCall("registerActivePlatforms")->args["platforms"], json({997, 998, 1}));
    for (int family : {997, 998, 1}) EXPECT_TRUE(kit.isConnected(family)) << family;
    EXPECT_EQ(kit.configuration(997)["appId"], QVAppInfo::weCahtAppId());
    EXPECT_EQ(kit.configuration(998)["appKey"], QVAppInfo::tencentAppKey());
    EXPECT_EQ(kit.configuration(1)["appKey"], QVAppInfo::sinaAppKey());
    EXPECT_EQ(kit.configuration(1)["redirectUri"], KQVSinaRedirectUri);
    EXPECT_EQ(platform::Bundle::mainBundle().stringForInfoDictionaryKey(
                  platform::services::kShareKitAppKeyInfoKey),
              QVAppInfo::socialShareAppKey());

    // A repeated setup must leave the count at one, since registering is done once for the
    // manager.
    QVShareMgr::handleSetupShareSetting();
    EXPECT_EQ(kit.callCount("registerActivePlatforms"), 1u);
}

TEST_F(QVShareMgrTest, AbsentRecordOrShowTypeZeroOnlyRecordsTheEntry) {
    // A real record goes through first, so the last check can tell "kept the earlier record" from
    // "never had one". Both logs are then cleared, because this share would otherwise be counted
    // below.
    auto earlier = record(1, 1);
    QVShareMgr::handleShareEvent(earlier);
    Services::shared().appAnalytics().reset();
    Services::shared().shareKit().reset();

    QVShareMgr::handleShareEvent(nullptr);
    for (long action : {0L, 1L, 6L}) QVShareMgr::handleShareEvent(record(0, action));
    settle();
    // Four entries: one for the null record and three for show type 0. Action 1 would share at
    // once under show type 1, yet here it does nothing, so show type 0 wins over the action.
    EXPECT_EQ(events(), std::vector<std::string>(4, "share01001"));
    EXPECT_TRUE(shares().empty());
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    EXPECT_FALSE(sheet()->view()->superview());
    // Neither the null record nor those of show type 0 replace the one the manager holds.
    EXPECT_EQ(QVShareMgr::sharedInstance().shareInfo(), earlier);
}

TEST_F(QVShareMgrTest, ActionTypesOneToFiveShareAtOnceToTheirTarget) {
    struct Row {
        long action;
        int platform;
        const char* event;
        const char* url;
        bool thumbnail;
    };
    // Actions 1 and 2 carry the WeChat link and the others the plain one; action 3 alone has no
    // thumbnail. Event numbers don't follow the action order: action 3 records share01006, while 4
    // and 5 record share01004 and share01005.
    const Row rows[] = {
        {1, 22, "share01002", "https://m.qvwealth.test/wx", true},
        {2, 23, "share01003", "https://m.qvwealth.test/wx", true},
        {3, 1, "share01006", "https://m.qvwealth.test/share", false},
        {4, 24, "share01004", "https://m.qvwealth.test/share", true},
        {5, 6, "share01005", "https://m.qvwealth.test/share", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        Services::shared().appAnalytics().reset();
        // The analytics log is cleared for each row but the share log keeps growing, hence the
        // count taken before.
        const auto before = shares().size();
        auto info = record(1, row.action);
        QVShareMgr::handleShareEvent(info);
        EXPECT_EQ(QVShareMgr::sharedInstance().shareInfo(), info);
        // The entry event comes first and the target's own event second.
        EXPECT_EQ(events(), (std::vector<std::string>{"share01001", row.event}));
        ASSERT_EQ(shares().size(), before + 1);
        auto call = *Services::shared().shareKit().lastCall("share");
        EXPECT_EQ(call.args["platform"], row.platform);
        EXPECT_FALSE(call.args["hasStateHandler"]);
        const json& params = call.args["params"];
        EXPECT_EQ(params["url"], row.url);
        EXPECT_EQ(params["title"], "标题");
        EXPECT_EQ(params["image"], "https://m.qvwealth.test/a.png");
        EXPECT_EQ(params.contains("thumbImage"), row.thumbnail);
        EXPECT_TRUE(params["clientShare"]);
        // A direct share must not bring the sheet up on its way.
        EXPECT_FALSE(sheet()->view()->superview());
    }
}

TEST_F(QVShareMgrTest, ContentTypeByPlatform) {
    struct Row {
        unsigned long contentType;
        int wechat, qq, weibo;
    };
    // Picture 2, web page 3, automatic 0; Weibo has no web-page card.
    const Row rows[] = {{1, 2, 2, 2}, {2, 3, 3, 0}, {0, 0, 0, 0}, {7, 0, 0, 0}};
    // Each content type goes through action 1 for WeChat, 5 for QQ and 3 for Weibo. Type 2, for
    // example, gives 3, 3 and 0, and the unknown type 7 falls back to 0 on all of them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.contentType);
        QVShareMgr::handleShareEvent(record(1, 1, row.contentType));
        EXPECT_EQ(lastParams()["type"], row.wechat);
        QVShareMgr::handleShareEvent(record(1, 5, row.contentType));
        EXPECT_EQ(lastParams()["type"], row.qq);
        QVShareMgr::handleShareEvent(record(1, 3, row.contentType));
        EXPECT_EQ(lastParams()["type"], row.weibo);
    }
}

TEST_F(QVShareMgrTest, WeiboTextEndsWithTheLinkAndWeChatUsesOnlyItsOwnLink) {
    struct Row {
        const char* link;
        const char* text;
    };
    const Row rows[] = {
        {"m.qvwealth.test/a", "描述http://m.qvwealth.test/a"},
        {"https://m.qvwealth.test/a", "描述https://m.qvwealth.test/a"},
        {"", "描述http://"},
    };
    for (const auto& row : rows) {
        auto info = record(1, 3);
        info->shareLinkUrl = row.link;
        QVShareMgr::handleShareEvent(info);
        EXPECT_EQ(lastParams()["text"], row.text) << row.link;
        // The url parameter keeps the link exactly as the record has it: "m.qvwealth.test/a" stays
        // without a scheme even though the text gains one.
        EXPECT_EQ(lastParams()["url"], row.link);
    }

    auto onlyShareLink = record(1, 1);
    // The record still has its shareLinkUrl, so an empty url proves that WeChat does not fall back
    // on it. The text is the bare description, as the link is joined on for Weibo only.
    onlyShareLink->wechatShareLinkUrl.clear();
    QVShareMgr::handleShareEvent(onlyShareLink);
    EXPECT_EQ(lastParams()["url"], "");
    EXPECT_EQ(lastParams()["text"], "描述");
}

TEST_F(QVShareMgrTest, MissingClientAppShowsTheInstallAlertInsteadOfSharing) {
    struct Row {
        long action;
        const char* event;
        const char* message;
    };
    // Keep the Weibo row last: its alert is still up after the loop, and the install step below
    // taps it and expects Weibo's page.
    const Row rows[] = {
        {1, "share01002", "您还没有安装微信客户端，请先安转后再分享！"},
        {4, "share01004", "您还没有安装QQ客户端，请先安转后再分享！"},
        {5, "share01005", "您还没有安装QQ客户端，请先安转后再分享！"},
        {3, "share01006", "您还没有安装新浪微博客户端，请先安转后再分享！"},
    };
    auto& services = Services::shared();
    services.wechat().setInstalled(false);
    services.qq().setInstalled(false);
    services.weibo().setInstalled(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        services.appAnalytics().reset();
        QVShareMgr::handleShareEvent(record(1, row.action));
        settle();
        // The target's event is recorded even though the share never happens, so these events
        // count choices and not completed shares.
        EXPECT_EQ(events(), (std::vector<std::string>{"share01001", row.event}));
        EXPECT_TRUE(shares().empty());
        auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), row.message);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "我知道了");
        EXPECT_EQ(alert->actions()[1]->title(), "去安装");
    }

    // "去安装" opens the client's install page; "我知道了" only closes.
    auto& app = platform::ui::Application::sharedApplication();
    // Cleared so that the list compared below holds nothing but what the install button opens.
    app.clearOpenedURLs();
    Driver driver(window_);
    // A Driver tap answers with something only when it fails, which is why success is asserted as
    // false here and in the tests below.
    ASSERT_FALSE(driver.tapAlertButton("去安装"));
    settle();
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{services.weibo().getWeiboAppInstallUrl()});
    // Action 2 raises the same kind of alert, this time to be closed without installing.
    QVShareMgr::handleShareEvent(record(1, 2));
    settle();
    ASSERT_FALSE(driver.tapAlertButton("我知道了"));
    settle();
    // Still the one page from the install button, so closing opened nothing.
    EXPECT_EQ(app.openedURLs().size(), 1u);
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
}

TEST_F(QVShareMgrTest, InstallAlertNeedsALinkAndATopScreen) {
    auto& mgr = QVShareMgr::sharedInstance();
    // Either part missing is enough to drop the alert: first the link is empty, then the message.
    mgr.handleAlertViewEvent("message", "");
    mgr.handleAlertViewEvent("", "https://a.test/");
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    // With no root navigation controller there is no top screen to present on, so even a complete
    // message and link show nothing.
    AppDelegate::setRootNavigationCotroller(nullptr);
    mgr.handleAlertViewEvent("message", "https://a.test/");
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
}

TEST_F(QVShareMgrTest, IndexOutsideTheTargetsDoesNothing) {
    auto& mgr = QVShareMgr::sharedInstance();
    mgr.handleShareButtonClickEvent(0);  // no record yet
    // Action 0 stores a record without sharing it, so the two calls below are refused for their
    // index and not for want of a record.
    QVShareMgr::handleShareEvent(record(1, 0));
    Services::shared().appAnalytics().reset();
    // Targets run from 0 to 4, one below their action types, so 5 is the first index outside. 1000
    // is the first button's tag: passing a tag without taking 1000 off must not share either.
    mgr.handleShareButtonClickEvent(5);
    mgr.handleShareButtonClickEvent(1000);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(shares().empty());
}

TEST_F(QVShareMgrTest, OtherActionTypesBringUpTheSheetWithTheShowTypesPanel) {
    // 0 and 6 lie on either side of the direct actions 1 to 5, and 42 is far outside; all of them
    // leave the choice to the user.
    for (long action : {0L, 6L, 42L}) {
        SCOPED_TRACE(action);
        for (long showType : {1L, 2L}) {
            auto info = record(showType, action);
            QVShareMgr::handleShareEvent(info);
            EXPECT_EQ(QVShareMgr::sharedInstance().shareInfo(), info);
            auto s = sheet();
            ASSERT_TRUE(sheetIsUp());
            // Each panel is hidden for the other's show type. Going from 1 to 2 on the same sheet
            // also checks that the previous show's panel is hidden again.
            EXPECT_EQ(s->oneSahreSheetView()->isHidden(), showType != 1);
            EXPECT_EQ(s->twoSahreSheetView()->isHidden(), showType != 2);
            settle();
            // The corner is clear of the panel at the bottom, so the tap closes the sheet. It must
            // be gone before the next round, or sheetIsUp() could pass on the old showing.
            ASSERT_FALSE(Driver(window_).tapAt({5, 5}));  // the dimmed area
            settle();
            EXPECT_FALSE(sheetIsUp());
        }
    }
    EXPECT_TRUE(shares().empty());
    // One sheet for every share.
    EXPECT_EQ(sheet(), QVShareMgr::sharedInstance().shareSheetViewController());
}

// Both panels risen over the main frame, on the narrow and on the tall phone.
TEST_F(QVShareMgrTest, GoldenSheetPanels) {
    for (int sizeClass : {1, 5}) {
        // The manager holds its sheet for good, so it is dropped here to have the next sheet built
        // for the new size class.
        platform::ProcessState::resetInstance("QVShareMgr");
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        for (long showType : {1L, 2L}) {
            const std::string name =
                "share_sheet" + std::to_string(showType) + "_class" + std::to_string(sizeClass);
            SCOPED_TRACE(name);
            QVShareMgr::handleShareEvent(record(showType, 0));
            settle(1);
            // Layout is brought up to date before titles are measured and the window is compared
            // with its image.
            window_->layoutIfNeeded();
            // Every target's title shows whole, even five to a 320-point row.
            auto panel =
                showType == 1 ? sheet()->oneSahreSheetView() : sheet()->twoSahreSheetView();
            for (const auto& view : panel->subviews()) {
                auto button = std::dynamic_pointer_cast<platform::ui::Button>(view);
                // The panel also has subviews that are not buttons, and these have no title to
                // check.
                if (!button) continue;
                // The title label needs its final frame before it can say whether it is cut off.
                button->layoutIfNeeded();
                EXPECT_FALSE(button->titleLabel()->isTruncated())
                    << button->titleForState(platform::ui::ControlStateNormal).value_or("");
            }
            qvtest::expectWindowMatchesGolden(*window_, "app/QVShare", name);
            // The sheet is closed through its handler, with no need for a spot that is free on
            // both screen sizes. The next panel then starts from an empty frame.
            sheet()->handleTapEvent(*std::make_shared<platform::ui::TapGestureRecognizer>());
            settle(1);
            ASSERT_FALSE(sheetIsUp());
        }
    }
}

TEST_F(QVShareMgrTest, SheetRisesAndSettlesByScreenClass) {
    struct Row {
        int sizeClass;
        double lifted, settled;
    };
    // The rise overshoots by 20 points in both classes before it settles: 20 to 0 on class 3, 54
    // to 34 on class 5.
    for (const Row& row : {Row{3, 20, 0}, Row{5, 54, 34}}) {
        SCOPED_TRACE(row.sizeClass);
        // A fresh manager for each class, as its sheet takes its measures from the screen it was
        // built on. The size class is set before sheet() creates it.
        platform::ProcessState::resetInstance("QVShareMgr");
        platform::ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        auto s = sheet();
        const double height = s->oneSahreSheetView()->frame().height();
        ASSERT_GT(height, 0);
        // Resting at minus its own height puts a panel just below the bottom edge; a height of
        // zero would make this check empty, hence the assertion above.
        EXPECT_EQ(s->onebottomConstraint()->constant(), -height);
        EXPECT_EQ(s->twoBottomConstraint()->constant(), -s->twoSahreSheetView()->frame().height());
        EXPECT_EQ(s->view()->frame().size.height, QVDeviceInfo::screenHeight());

        QVShareMgr::handleShareEvent(record(1, 0));
        // Read without moving the clock: the constant takes its target at once, whatever the
        // animation still has to draw.
        EXPECT_EQ(s->onebottomConstraint()->constant(), row.lifted);
        // By 0.26 seconds the second step has begun and set the resting value.
        settle(0.26);
        EXPECT_EQ(s->onebottomConstraint()->constant(), row.settled);
        // The other panel never moves.
        EXPECT_EQ(s->twoBottomConstraint()->constant(), -s->twoSahreSheetView()->frame().height());
        settle();
        s->handleTapEvent(*std::make_shared<platform::ui::TapGestureRecognizer>());
        // The drop starts with the same lift as the rise, so the constant goes up again before it
        // falls to minus the height.
        EXPECT_EQ(s->onebottomConstraint()->constant(), row.lifted);
        settle(0.21);
        EXPECT_EQ(s->onebottomConstraint()->constant(), -height);
        EXPECT_TRUE(sheetIsUp());  // until the drop ends
        // Together with the 0.21 above this makes 0.51 seconds, by which time the view has left
        // its parent.
        settle(0.3);
        EXPECT_FALSE(sheetIsUp());
    }
}

TEST_F(QVShareMgrTest, TappingAShareButtonSharesOnceThePanelHasDropped) {
    QVShareMgr::handleShareEvent(record(1, 0));
    settle();
    // Drops the entry event of the show, so that only the button's event can appear below.
    Services::shared().appAnalytics().reset();
    Driver driver(window_);
    ASSERT_FALSE(driver.tap(Query::identifier("oneSahreSheetView.1004")));
    // The tap only notes the tag and raises the flag; the share waits for the panel to be gone.
    EXPECT_EQ(sheet()->shareButtonTag(), 1004);
    EXPECT_TRUE(sheet()->isClickShareButton());
    settle(0.3);
    EXPECT_TRUE(shares().empty());  // still dropping
    settle(0.3);
    ASSERT_EQ(shares().size(), 1u);
    // Tag 1004 is index 4, the same target as action type 5, hence platform 6 and event
    // share01005.
    EXPECT_EQ(Services::shared().shareKit().lastCall("share")->args["platform"], 6);
    EXPECT_EQ(events(), std::vector<std::string>{"share01005"});
    EXPECT_FALSE(sheetIsUp());

    // The second panel reports through the same tags.
    QVShareMgr::handleShareEvent(record(2, 0));
    settle();
    ASSERT_FALSE(driver.tap(Query::identifier("twoSahreSheetView.1001")));
    settle();
    // Tag 1001 is index 1, the target of action type 2. The flag and tag left by the first panel's
    // tap have no hold on this one.
    EXPECT_EQ(Services::shared().shareKit().lastCall("share")->args["platform"], 23);
}

TEST_F(QVShareMgrTest, CancelRecordsItsEventAndTheDimmedAreaNothing) {
    Driver driver(window_);
    QVShareMgr::handleShareEvent(record(1, 0));
    settle();
    // Cleared after the show, so its entry event is not mistaken for one of the cancel.
    Services::shared().appAnalytics().reset();
    ASSERT_FALSE(driver.tap(Query::identifier("oneSahreSheetView.cancel")));
    settle();
    EXPECT_EQ(events(), std::vector<std::string>{"share01007"});
    EXPECT_FALSE(sheetIsUp());

    // An earlier share-button tap is not reported by a later cancel.
    QVShareMgr::handleShareEvent(record(1, 0));
    settle();
    ASSERT_FALSE(driver.tap(Query::identifier("oneSahreSheetView.1000")));
    settle();
    // Counted after the real share has gone out, so any growth past this point would come from
    // closing the sheet.
    const auto sharesSoFar = shares().size();
    QVShareMgr::handleShareEvent(record(1, 0));
    settle();
    Services::shared().appAnalytics().reset();
    // Had the flag from the earlier tap survived, closing the sheet here would share a second time
    // to the first target.
    ASSERT_FALSE(driver.tapAt({5, 5}));
    settle();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(shares().size(), sharesSoFar);
    EXPECT_FALSE(sheetIsUp());
}

TEST_F(QVShareMgrTest, ShowTypeThreeDimsWithoutAPanelAndATapRemovesIt) {
    QVShareMgr::handleShareEvent(record(3, 0));
    settle();
    ASSERT_TRUE(sheetIsUp());
    auto s = sheet();
    // The panels stay below the bottom edge.
    EXPECT_LT(s->onebottomConstraint()->constant(), 0);
    EXPECT_LT(s->twoBottomConstraint()->constant(), 0);
    ASSERT_FALSE(Driver(window_).tapAt({5, 5}));
    settle();
    EXPECT_FALSE(sheetIsUp());
    EXPECT_TRUE(shares().empty());
}

TEST_F(QVShareMgrTest, NoTopScreenShowsNoSheet) {
    // Taken away after SetUp, so the manager is ready and only the place to show the sheet is
    // lacking. The view must then stay without a parent.
    AppDelegate::setRootNavigationCotroller(nullptr);
    QVShareMgr::handleShareEvent(record(1, 0));
    settle();
    EXPECT_FALSE(sheet()->view()->superview());
}

}  // namespace
