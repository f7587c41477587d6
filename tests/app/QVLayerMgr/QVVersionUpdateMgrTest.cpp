// The update offer: due over the home tab only for a newer version (numerically), put on
// the window once per run, a forced offer never dismissed; the About check and the red
// tip; the launch cover's first-start-of-a-newer-version check.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVersionUpdateViewController.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

class QVVersionUpdateTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        setInstalledVersion("1.9.0");
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVEntriesTest::TearDown();
    }

    static void setInstalledVersion(const std::string& version) {
        platform::Bundle::mainBundle().setInfoValue(platform::kBundleShortVersionStringKey,
                                                    version);
    }
    // A layer reply with this offer arrives (as the queue hands it over).
    static void offer(const std::string& version, std::uint64_t type, std::int64_t onHome = 1,
                      const char* text = "更快##更稳") {
        auto item = std::make_shared<QVLayerVersionUpdateItem>();
        nlohmann::json info = {
            {"latestVersion", version}, {"updateType", type}, {"isShowUpdateLayer", onHome}};
        if (text) info["updateInfo"] = text;
        item->setData(info);
        QVLayerVersionUpdateMgr::shareInstance().setVersionUpdateItem(item);
        QVVerstionUpdateMgr::sharedInstance().updateVersionUpdateInfo();
    }
    static bool layerDue() {
        auto& mgr = QVLayerVersionUpdateMgr::shareInstance();
        return mgr.isShowVersionUpdateLayer() && mgr.isShowHomeVersionUpdateLayer();
    }
    // The queue's turn: it marks a layer as up, then asks the kind to show.
    static void queueShows() {
        QVLayerMgr::shareInstance().setIsShow(true);
        QVLayerVersionUpdateMgr::shareInstance().handleShowVersionUpdateEvent();
    }
    std::shared_ptr<QVVersionUpdateViewController> offerOnWindow() const {
        auto vc = QVLayerVersionUpdateMgr::shareInstance().versionUpdateViewController();
        if (!vc) vc = QVVerstionUpdateMgr::sharedInstance().versionUpdateViewController();
        return vc && vc->isViewLoaded() && vc->view()->superview() == window_ ? vc : nullptr;
    }
};

TEST_F(QVVersionUpdateTest, LayerIsDueOnlyForANewerVersionAllowedOnHome) {
    struct Row {
        const char* installed;
        const char* offered;
        std::uint64_t type;
        std::int64_t onHome;
        bool due;
    };
    const Row rows[] = {
        {"1.9.0", "1.10.0", 1, 1, true},  // numerically newer (text order says older)
        {"1.10.0", "1.9.0", 1, 1, false},
        {"5.3.0", "5.3.0", 2, 1, false},  // the same version never forces an update
        {"5.3.0", "5.3", 1, 0, false},
        {"5.3.0", "5.3.1", 2, 0, true},
        {"5.3.0", "5.3.1", 0, 1, false},  // no update
        {"5.3.0", "5.3.1", 1, 2, false},  // kept off the home tab
        {"5.3.0", "5.3.1", 1, -1, false},
        {"5.3.0", "", 1, 1, false},
    };
    for (const Row& row : rows) {
        setInstalledVersion(row.installed);
        offer(row.offered, row.type, row.onHome);
        EXPECT_EQ(layerDue(), row.due) << row.installed << " / " << row.offered << " type "
                                       << row.type << " onHome " << row.onHome;
    }
    QVLayerVersionUpdateMgr::shareInstance().setVersionUpdateItem(nullptr);
    EXPECT_FALSE(layerDue());
}

TEST_F(QVVersionUpdateTest, OptionalOfferShowsOnceAndClosingHandsTheTurnBack) {
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVUpdateVersionNotification, [&](const platform::Notification&) { ++posted; });
    offer("1.10.0", 1);
    ASSERT_TRUE(layerDue());
    queueShows();

    auto vc = offerOnWindow();
    ASSERT_TRUE(vc);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(vc->isForceUpdate());
    EXPECT_EQ(vc->versionLabel()->text(), "V1.10.0");
    EXPECT_EQ(vc->itemList().size(), 2u);
    EXPECT_FALSE(vc->optionUpdateContainerView()->isHidden());
    EXPECT_TRUE(vc->forceUpdateContainerView()->isHidden());
    EXPECT_EQ(vc->optionVersionUpdateLabel()->attributedText().string(), "或稍后提醒我");
    EXPECT_TRUE(QVLayerMgr::shareInstance().isShow());
    EXPECT_FALSE(layerDue());  // once per run

    vc->handleCloseEvent(nullptr);
    EXPECT_FALSE(offerOnWindow());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());

    // A later reply with another offer does not bring it back in this run.
    offer("1.11.0", 1);
    EXPECT_FALSE(layerDue());
    token.remove();
}

TEST_F(QVVersionUpdateTest, ForcedOfferStaysAfterTheUpdateButton) {
    offer("2.0.0", 2);
    queueShows();
    auto vc = offerOnWindow();
    ASSERT_TRUE(vc);
    EXPECT_TRUE(vc->isForceUpdate());
    EXPECT_TRUE(vc->optionUpdateContainerView()->isHidden());
    EXPECT_FALSE(vc->forceUpdateContainerView()->isHidden());

    auto& app = platform::ui::Application::sharedApplication();
    app.clearOpenedURLs();
    vc->handleGoToAppStoreEvent(nullptr);
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs().front(), QVAppInfo::appStoreURL());
    EXPECT_TRUE(offerOnWindow());
    EXPECT_TRUE(QVLayerMgr::shareInstance().isShow());
}

TEST_F(QVVersionUpdateTest, ShowDeclinesOverAnotherTabOrScreenAndStaysDue) {
    offer("1.10.0", 1);
    main_->updateBaseViewType(KQVBaseViewTypePlanList);
    queueShows();
    EXPECT_FALSE(offerOnWindow());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());

    main_->updateBaseViewType(KQVBaseViewTypeHome);
    pushOtherScreen();
    queueShows();
    EXPECT_FALSE(offerOnWindow());
    EXPECT_TRUE(layerDue());
}

TEST_F(QVVersionUpdateTest, AboutCheckOffersOnlyNewerVersionsAndHidesTheRedTip) {
    // No offer yet: up to date, no tip.
    bool shown = false;
    EXPECT_TRUE(QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus());
    QVVerstionUpdateMgr::sharedInstance().checkTolvarVerstionUpdate(true, [&] { shown = true; });
    EXPECT_FALSE(shown);
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(QVAlertViewMgr::sharedAlertViewMgr().alertController()->title(),
              "当前已是最新版本哦");
    QVAlertViewMgr::dismissAlertView();

    // 1.10.0 is newer than the installed 1.9.0: the tip shows until the About check.
    offer("1.10.0", 1, 2);
    EXPECT_FALSE(QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus());
    QVVerstionUpdateMgr::sharedInstance().checkTolvarVerstionUpdate(true, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(offerOnWindow());
    EXPECT_TRUE(QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus());
    QVVerstionUpdateMgr::sharedInstance().versionUpdateViewController()->handleCloseEvent(nullptr);
    EXPECT_FALSE(QVVerstionUpdateMgr::sharedInstance().versionUpdateViewController());

    // A later offer of another version brings the tip back.
    offer("1.11.0", 1);
    EXPECT_FALSE(QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus());

    // The installed version itself is never offered.
    setInstalledVersion("1.11.0");
    EXPECT_TRUE(QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus());
    shown = false;
    QVVerstionUpdateMgr::sharedInstance().checkTolvarVerstionUpdate(true, [&] { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QVAlertViewMgr::isShowAlertView());
}

TEST_F(QVVersionUpdateTest, AboutCopyKeepsTheLastOfferWithText) {
    offer("1.10.0", 2);
    offer("1.12.0", 1, 1, nullptr);  // no change text: the copy stays
    auto info = QVVerstionUpdateMgr::sharedInstance().versionUpdateInfo();
    EXPECT_EQ(info->latestVersion, "1.10.0");
    EXPECT_EQ(info->versionUpdateType, 2u);
    EXPECT_EQ(info->versionUpdateContentArray, (std::vector<std::string>{"更快", "更稳"}));
    // The layer itself still offers the version without text.
    EXPECT_TRUE(layerDue());
}

TEST_F(QVVersionUpdateTest, NewVersionCheckForTheLaunchCover) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto& mgr = QVLayerVersionUpdateMgr::shareInstance();
    struct Step {
        const char* installed;
        bool newer;
    };
    const Step steps[] = {{"1.9.0", true},    // first start
                          {"1.9.0", false},   // same version
                          {"1.10.0", true},   // numerically newer
                          {"1.9.5", false},   // older
                          {"1.10.0", true}};  // newer than the 1.9.5 stored last
    for (const Step& step : steps) {
        defaults.setBool(true, "KQVLaunchVideoHasShownKey");
        setInstalledVersion(step.installed);
        EXPECT_EQ(mgr.handleCheckLaunchNewVersion(), step.newer) << step.installed;
        EXPECT_EQ(defaults.stringForKey("KQVOldVersionKey").value_or(""), step.installed);
        EXPECT_EQ(defaults.boolForKey("KQVLaunchVideoHasShownKey"), !step.newer);
    }
}

}  // namespace
