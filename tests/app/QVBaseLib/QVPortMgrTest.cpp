/*
 * Drives the port manager through the notification posted for abnormal responses and through its
 * direct calls, then looks at what it keeps and signs. A server time becomes an offset in
 * milliseconds, which is saved in the defaults and added to the phone's clock for each
 * verification sign. The tests open those signs with the server's private key and compare the text
 * exactly, which works because the run loop's clock moves only when a test advances it. The
 * locked-port code takes another path and ends in an upgrade alert, which needs a window and a
 * root stack.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVCoreTestEnvironment.h"
#include "QVSourcePaths.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVStandInRoutes.h"

namespace {

class QVPortMgrTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        // Creates the manager before the test body runs, since a test may post its notification
        // before it touches the manager itself.
        QVPortMgr::sharedPortMgr();
    }
    void TearDown() override {
        // The alert goes first, while the window and root stack it was shown over still exist.
        QVAlertViewMgr::dismissAlertView();
        QVSetStandInRoot(nullptr);
        window_.reset();
        QVCoreTest::TearDown();
    }

    // The tests check the result right after this returns, without running the loop, so the
    // manager has to handle the notification synchronously.
    static void postAbnormal(nlohmann::json info) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            KQVNetworkAbnormalNotification, {}, std::move(info));
    }

    // A process restart on the same phone: defaults read again, in-memory state gone.
    static void restart() {
        relaunchDefaults();
        platform::ProcessState::resetInstance("QVPortMgr");
    }

    // Whole milliseconds, as in the sign's text: a clock at 12.3456 s gives 12345. Without the
    // floor, comparisons with the signed time could be off by a fraction.
    static double nowMs() { return std::floor(platform::RunLoop::main().now() * 1000.0); }

    // The "<device sign>|<milliseconds>" text the server recovers from a verification sign.
    static std::string openVerificationSign() {
        auto sign = QVPortMgr::verificationSign();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing sign is
        // recorded as a failure and an empty text returned.
        EXPECT_TRUE(sign);
        if (!sign) return {};
        auto pem = platform::FileUtil::readFile(std::string(KQVServerKeysDir) + "/private_key.pem");
        auto key = platform::RsaPrivateKey::fromPem(*pem);
        auto plain = key->decrypt(*platform::base64DecodeLenient(*sign));
        return plain.bytes;
    }

    // Makes a new sign at each call and reads the digits after the bar, so it reflects the clock
    // and offset at the moment of the call.
    static long long signedTime() {
        std::string text = openVerificationSign();
        return std::stoll(text.substr(text.find('|') + 1));
    }

    void showRootStack() {
        auto root = platform::ui::ViewController::make();
        auto navigation = platform::ui::ViewController::make<QVNavigationController>(root);
        window_ =
            platform::ui::View::make<platform::ui::Window>(platform::ui::Rect{{0, 0}, {375, 667}});
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        QVSetStandInRoot(navigation);
    }

    // Null unless showRootStack ran; only the alert test needs it.
    std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(QVPortMgrTest, KickedOfflineCodes) {
    struct Case {
        long code;
        bool kicked;
    };
    for (const Case& c : {Case{-101, true}, Case{-20401, true}, Case{-50301, true},
                          Case{-50302, false}, Case{0, false}, Case{-1, false}}) {
        EXPECT_EQ(QVPortMgr::isKickedOffline(c.code), c.kicked) << c.code;
    }
}

TEST_F(QVPortMgrTest, ClockOffsetFromSecondsOrMilliseconds) {
    double now = nowMs();
    // With now at 1700000000000 this posts 1700000090, which has to be recognised as seconds and
    // scaled by 1000 before now is subtracted, leaving 90000.
    postAbnormal({{"errorCode", -50302}, {"serverTime", now / 1000.0 + 90}});  // seconds
    EXPECT_DOUBLE_EQ(QVPortMgr::sharedPortMgr().timeDifference(), 90000);
    // The offset is also written to the defaults, which is what lets it outlive a restart.
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(KQVTimeDifferenceKey), nlohmann::json(90000.0));

    // The new offset replaces the earlier 90000 instead of adding to it, and may be negative when
    // the server is behind the phone.
    postAbnormal({{"errorCode", -50302}, {"serverTime", now - 2500}});  // milliseconds
    EXPECT_DOUBLE_EQ(QVPortMgr::sharedPortMgr().timeDifference(), -2500);
    EXPECT_DOUBLE_EQ(QVPortMgr::serverTimeWithTimeDifference(), now - 2500);

    // Other codes and a notification without a code change nothing.
    postAbnormal({{"errorCode", -101}, {"serverTime", now + 1e6}});
    postAbnormal({{"serverTime", now + 1e6}});
    EXPECT_DOUBLE_EQ(QVPortMgr::sharedPortMgr().timeDifference(), -2500);
}

TEST_F(QVPortMgrTest, VerificationSignCarriesServerCorrectedTime) {
    std::string text = openVerificationSign();
    EXPECT_EQ(text, QVPortMgr::deviceSign() + "|" + std::to_string((long long)nowMs()));
    // An MD5 hash in hex has 32 characters, then comes the bar, then a millisecond time of 13
    // digits.
    EXPECT_EQ(text.size(), 32u + 1 + 13);

    QVPortMgr::sharedPortMgr().handleUpdateServerTime(nowMs() + 60000);
    // The clock moves on after the offset is set, so the sign must add the offset to the current
    // time; a stored server time would be 5000 ms behind.
    platform::RunLoop::main().advance(5);
    EXPECT_EQ(signedTime(), (long long)nowMs() + 60000);
}

// Requests within one millisecond carry one cipher text; a new time or a new key makes a
// new one, and every one opens to the text of its own moment.
TEST_F(QVPortMgrTest, ASignIsMadeAnewWhenItsTextOrKeyChanges) {
    const auto first = QVPortMgr::verificationSign();
    ASSERT_TRUE(first);
    // The clock has not moved, so the text is the same. Encrypting it again would give other
    // bytes, as the last step of this test shows, so equality means the first cipher text was
    // reused.
    EXPECT_EQ(QVPortMgr::verificationSign(), first);
    const std::string text = openVerificationSign();
    EXPECT_EQ(text, QVPortMgr::deviceSign() + "|" + std::to_string((long long)nowMs()));

    platform::RunLoop::main().advance(0.002);
    const auto later = QVPortMgr::verificationSign();
    EXPECT_NE(later, first);
    EXPECT_EQ(signedTime(), (long long)nowMs());

    // The clock stands still here and the offset alone changes the text, by one millisecond.
    QVPortMgr::sharedPortMgr().handleUpdateServerTime(nowMs() + 1);
    EXPECT_NE(QVPortMgr::verificationSign(), later);
    EXPECT_EQ(signedTime(), (long long)nowMs() + 1);

    // The same certificate read afresh is another key: the text is signed again with it.
    const std::string resources = platform::FileUtil::join(home_, "bundle");
    ASSERT_TRUE(platform::FileUtil::createDirectories(resources));
    ASSERT_TRUE(platform::FileUtil::writeAtomically(
        platform::FileUtil::join(resources, "public_key.der"),
        platform::FileUtil::readFile(std::string(KQVAppResourcesDir) + "/public_key.der")
            .value_or("")));
    // Taken just before the resources path changes. Time and offset stay as they are until the
    // next sign, so only the key can account for a different cipher text.
    const auto before = QVPortMgr::verificationSign();
    platform::Sandbox::setResourcesPath(resources);
    const auto reread = QVPortMgr::verificationSign();
    ASSERT_TRUE(reread);
    EXPECT_NE(reread, before);
    EXPECT_EQ(signedTime(), (long long)nowMs() + 1);
}

TEST_F(QVPortMgrTest, AfterRestartSignAndServerTimeUseTheSavedOffset) {
    QVPortMgr::sharedPortMgr().handleUpdateServerTime(nowMs() - 30000);
    // Drops the manager that computed the offset, so the -30000 checked below can only come from
    // the defaults.
    restart();
    platform::RunLoop::main().advance(10);
    EXPECT_DOUBLE_EQ(QVPortMgr::serverTimeWithTimeDifference(), nowMs() - 30000);
    EXPECT_EQ(signedTime(), (long long)nowMs() - 30000);
}

TEST_F(QVPortMgrTest, DeviceSignIsStableAcrossRestarts) {
    std::string sign = QVPortMgr::deviceSign();
    EXPECT_EQ(sign, QVAppSign::md5Hash(*QVDeviceInfo::deviceUUID() + "deviceSign"));
    // Forces the sign to be worked out or read again by a new manager instead of being returned
    // from memory.
    restart();
    EXPECT_EQ(QVPortMgr::deviceSign(), sign);
}

TEST_F(QVPortMgrTest, VerificationSignFailsClosedWithoutCertificate) {
    // No certificate was put in this directory, and no sign was made earlier in the test that
    // could be reused. The result must be no sign at all, not an unencrypted text.
    platform::Sandbox::setResourcesPath(home_);
    EXPECT_EQ(QVPortMgr::verificationSign(), std::nullopt);
}

TEST_F(QVPortMgrTest, PortLockedShowsOneUpgradeAlert) {
    showRootStack();
    postAbnormal({{"errorCode", -50301}, {"message", "请升级到最新版本"}, {"serverTime", 0}});
    // Arrives while the first alert is up and must neither replace its message nor add another
    // alert.
    postAbnormal({{"errorCode", -50301}, {"message", "second"}, {"serverTime", 0}});
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
    auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "请升级到最新版本");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "立即升级");

    auto& app = platform::ui::Application::sharedApplication();
    // Empties the record first, so that the address found below comes from this tap.
    app.clearOpenedURLs();
    alert->tapAction(alert->actions()[0]);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    ASSERT_FALSE(app.openedURLs().empty());
    EXPECT_EQ(app.openedURLs().back(), QVAppInfo::appStoreURL());

    // The next -50301 shows the alert again; one without a message shows title and button.
    postAbnormal({{"errorCode", -50301}, {"serverTime", 0}});
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(QVAlertViewMgr::sharedAlertViewMgr().alertController()->message(), "");
}

}  // namespace
