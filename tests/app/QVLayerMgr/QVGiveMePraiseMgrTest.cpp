// The rate-app layer: once per app version, seven days of server time after the version
// was first seen (or at once after the first new-user task), only on the home tab, and
// never while the config center's switch is off.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseController.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

constexpr double kWeekMs = 604800000.0;

class QVGiveMePraiseTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        setInstalledVersion("5.3.0");
        defaults().setInteger(1, KQVShowPraiseKey);
        logIn();
    }
    void TearDown() override { QVEntriesTest::TearDown(); }

    static platform::UserDefaults& defaults() {
        return platform::UserDefaults::standardUserDefaults();
    }
    static void setInstalledVersion(const std::string& version) {
        platform::Bundle::mainBundle().setInfoValue(platform::kBundleShortVersionStringKey,
                                                    version);
    }
    // The server time of a layer reply that arrives now (the manual clock, in ms).
    static void replyArrivesNow() {
        QVGiveMePraiseMgr::shareInstance().setServerTime(platform::RunLoop::main().now() * 1000 +
                                                         1.6e12);
    }
    static bool due() { return QVGiveMePraiseMgr::shareInstance().isShowGiveMePraiseView(); }

    std::shared_ptr<QVGiveMePraiseController> shownLayer() const {
        for (const auto& child : main_->childViewControllers())
            if (auto c = std::dynamic_pointer_cast<QVGiveMePraiseController>(child)) return c;
        return nullptr;
    }
};

TEST_F(QVGiveMePraiseTest, FirstCheckStartsTheWeekAndOnlyTheTaskFlagShowsAtOnce) {
    replyArrivesNow();
    EXPECT_FALSE(due());
    EXPECT_EQ(defaults().stringForKey(KQVGiveMePraiseVersionKey).value_or(""), "5.3.0");
    EXPECT_GT(defaults().doubleForKey(KQVGiveMePraiseServerTimeKey), 0);

    // A new version with the task just completed: due at once.
    setInstalledVersion("5.4.0");
    QVLayerMgr::shareInstance().setTaskStatus(1);
    EXPECT_TRUE(due());
}

TEST_F(QVGiveMePraiseTest, DueExactlyOneMillisecondAfterSevenDaysOfServerTime) {
    replyArrivesNow();
    const double start = QVGiveMePraiseMgr::shareInstance().serverTime();
    ASSERT_FALSE(due());

    platform::RunLoop::main().advance(6 * 24 * 3600);
    replyArrivesNow();
    EXPECT_FALSE(due());

    QVGiveMePraiseMgr::shareInstance().setServerTime(start + kWeekMs);
    EXPECT_FALSE(due());  // exactly seven days is not yet more than seven
    QVLayerMgr::shareInstance().setTaskStatus(1);
    EXPECT_TRUE(due());  // the task flag makes it due before the week is out
    QVLayerMgr::shareInstance().setTaskStatus(0);

    platform::RunLoop::main().advance(24 * 3600);
    QVGiveMePraiseMgr::shareInstance().setServerTime(start + kWeekMs + 1);
    EXPECT_TRUE(due());
}

TEST_F(QVGiveMePraiseTest, SwitchOffMeansNeverDueAndNothingStored) {
    defaults().setInteger(0, KQVShowPraiseKey);
    replyArrivesNow();
    QVLayerMgr::shareInstance().setTaskStatus(1);
    EXPECT_FALSE(due());
    EXPECT_FALSE(defaults().stringForKey(KQVGiveMePraiseVersionKey));
}

TEST_F(QVGiveMePraiseTest, OtherTabOrMissingServerTimeIsNeverDue) {
    main_->updateBaseViewType(KQVBaseViewTypeAccount);
    replyArrivesNow();
    QVLayerMgr::shareInstance().setTaskStatus(1);
    EXPECT_FALSE(due());  // started, but not on the home tab
    EXPECT_FALSE(due());

    main_->updateBaseViewType(KQVBaseViewTypeHome);
    EXPECT_TRUE(due());

    // A version started without a server time never becomes due.
    setInstalledVersion("6.0");
    QVGiveMePraiseMgr::shareInstance().setServerTime(0);
    EXPECT_FALSE(due());
    QVGiveMePraiseMgr::shareInstance().setServerTime(1e13);
    EXPECT_FALSE(due());
}

TEST_F(QVGiveMePraiseTest, ShownOncePerVersionThenANewVersionStartsAgain) {
    replyArrivesNow();
    ASSERT_FALSE(due());
    QVLayerMgr::shareInstance().setTaskStatus(1);
    ASSERT_TRUE(due());

    QVLayerMgr::shareInstance().setIsShow(true);
    QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
    ASSERT_TRUE(shownLayer());
    EXPECT_EQ(QVLayerMgr::shareInstance().taskStatus(), 0u);
    EXPECT_EQ(defaults().doubleForKey(KQVGiveMePraiseServerTimeKey), -1);

    // Neither more days nor another task flag bring it back in this version.
    platform::RunLoop::main().advance(8 * 24 * 3600);
    replyArrivesNow();
    QVLayerMgr::shareInstance().setTaskStatus(1);
    EXPECT_FALSE(due());

    setInstalledVersion("5.3.1");
    QVLayerMgr::shareInstance().setTaskStatus(0);
    EXPECT_FALSE(due());  // the new version's week starts now
    EXPECT_GT(defaults().doubleForKey(KQVGiveMePraiseServerTimeKey), 0);
}

TEST_F(QVGiveMePraiseTest, ShowDeclinesUnlessTheMainFrameIsOnTopWithHome) {
    pushOtherScreen();
    QVLayerMgr::shareInstance().setIsShow(true);
    QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
    EXPECT_FALSE(shownLayer());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());
    EXPECT_NE(defaults().doubleForKey(KQVGiveMePraiseServerTimeKey), -1);
}

TEST_F(QVGiveMePraiseTest, SystemPromptWhenAskedAndOfferedElseTheAppsOwnLayer) {
    auto& review = platform::services::Services::shared().storeReview();
    QVGiveMePraiseMgr::shareInstance().setGiveMePraiseInAppShowStatus(1);
    QVLayerMgr::shareInstance().setIsShow(true);
    QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
    EXPECT_EQ(review.promptsShown(), 1u);
    EXPECT_FALSE(shownLayer());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());

    // No rating prompt on this system: the app's own layer.
    platform::ProcessState::resetInstance("QVGiveMePraiseMgr");
    review.setAvailable(false);
    QVGiveMePraiseMgr::shareInstance().setGiveMePraiseInAppShowStatus(1);
    QVLayerMgr::shareInstance().setIsShow(true);
    QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
    EXPECT_EQ(review.promptsShown(), 1u);
    EXPECT_TRUE(shownLayer());
}

TEST_F(QVGiveMePraiseTest, RateOpensTheStoreCancelOnlyClosesBothHandTheTurnBack) {
    auto& app = platform::ui::Application::sharedApplication();
    for (bool rate : {true, false}) {
        platform::ProcessState::resetInstance("QVGiveMePraiseMgr");
        app.clearOpenedURLs();
        QVLayerMgr::shareInstance().setIsShow(true);
        QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
        auto layer = shownLayer();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->view()->superview(), main_->view());

        if (rate) {
            layer->handleGiveMePraiseButtonEvent(nullptr);
        } else {
            layer->handleCancelButtonEvent(nullptr);
        }
        EXPECT_FALSE(shownLayer()) << rate;
        EXPECT_FALSE(layer->view()->superview()) << rate;
        EXPECT_FALSE(QVLayerMgr::shareInstance().isShow()) << rate;
        EXPECT_EQ(app.openedURLs().size(), rate ? 1u : 0u);
        if (rate) {
            EXPECT_EQ(app.openedURLs().front(), QVAppInfo::appStoreURL());
        }
    }
}

}  // namespace
