// The pop-up layer queue: one layer at a time, only over the home tab, the two holds, the
// fixed order, and the notification and open-notifications layers that it puts up.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "QVLayerMgr/QVNotification/QVNotificationViewController.h"
#include "QVLayerMgr/QVOpenNotice/QVOpenNoticeViewController.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using nlohmann::json;

class QVLayerMgrTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVLayerMgr::setBirthdayKind({});
        // Notifications on: the open-notifications prompt is not due unless a test says so.
        platform::Device::currentDevice().setAllowedNotificationTypes(
            platform::UserNotificationTypeAlert);
        main_->updateBaseViewType(1);
        settle();
    }
    void TearDown() override {
        QVLayerMgr::setBirthdayKind({});
        QVEntriesTest::TearDown();
    }

    static json reply(json data, long type = 323, long error = 0) {
        return {{"control", {{"type", type}, {"error", error}, {"message", ""}}},
                {"data", std::move(data)}};
    }
    static json notice(const std::string& id, long jumpType = 0) {
        return {{"showStatus", 1},
                {"notificationId", id},
                {"notificationType", 2},
                {"imageUrl", ""},
                {"jumpType", jumpType}};
    }
    // A reply handled as after loadLayerInfoRequest (the mask set to every kind).
    static void handle(const json& data) {
        auto& queue = QVLayerMgr::shareInstance();
        queue.resetData();
        queue.setLayerDealingType(QVLayerDealingTypeAll);
        queue.handleLayerInfoData(reply(data));
    }
    std::shared_ptr<QVNotificationViewController> noticeCard() const {
        for (const auto& child : main_->childViewControllers()) {
            if (auto card = std::dynamic_pointer_cast<QVNotificationViewController>(child))
                return card;
        }
        return nullptr;
    }
    std::shared_ptr<QVOpenNoticeViewController> prompt() const {
        for (const auto& child : main_->childViewControllers()) {
            if (auto p = std::dynamic_pointer_cast<QVOpenNoticeViewController>(child)) return p;
        }
        return nullptr;
    }
};

TEST_F(QVLayerMgrTest, NothingBeforeHomeDataThenOneLayerAtATime) {
    auto& queue = QVLayerMgr::shareInstance();
    handle({{"notificationInfo", notice("n1")}});
    EXPECT_FALSE(queue.isShow());
    EXPECT_FALSE(noticeCard());

    queue.setIsHaveHomeNetData(true);
    queue.checkShowLayerInfo();
    ASSERT_TRUE(noticeCard());
    EXPECT_TRUE(queue.isShow());
    // A second check while a layer is up puts up nothing more.
    queue.checkShowLayerInfo();
    std::size_t cards = 0;
    for (const auto& child : main_->childViewControllers())
        cards += std::dynamic_pointer_cast<QVNotificationViewController>(child) ? 1 : 0;
    EXPECT_EQ(cards, 1u);
}

TEST_F(QVLayerMgrTest, ShowsOnlyOverTheHomeTabOfTheTopMainFrame) {
    auto& queue = QVLayerMgr::shareInstance();
    queue.setIsHaveHomeNetData(true);
    handle({{"notificationInfo", notice("n1")}});
    queue.checkShowLayerInfo();
    ASSERT_TRUE(noticeCard());
    noticeCard()->handleCloseNotificationPopWindownEvent();
    settle();
    EXPECT_FALSE(noticeCard());

    // Another tab: the notice is not due.
    platform::ProcessState::resetInstance("QVLayerNotificationMgr");
    main_->updateBaseViewType(2);
    handle({{"notificationInfo", notice("n2")}});
    EXPECT_FALSE(queue.isShow());
    EXPECT_FALSE(noticeCard());

    // Home selected but a screen over the main frame: the layer declines and stays due.
    main_->updateBaseViewType(1);
    pushOtherScreen();
    queue.checkShowLayerInfo();
    EXPECT_FALSE(queue.isShow());
    EXPECT_FALSE(noticeCard());
    root_->popViewControllerAnimated(false);
    settle();
    queue.checkShowLayerInfo();
    EXPECT_TRUE(noticeCard());
}

TEST_F(QVLayerMgrTest, HoldsKeepLayersBack) {
    auto& queue = QVLayerMgr::shareInstance();
    handle({{"notificationInfo", notice("n1")}});
    queue.setIsHaveHomeNetData(true);

    queue.setIsPreventedNewUserTransformShow(true);
    queue.checkShowLayerInfo();
    EXPECT_FALSE(noticeCard());
    queue.setIsPreventedNewUserTransformShow(false);  // only stores

    EXPECT_FALSE(noticeCard());
    queue.setIsPreventedBirthdayLayerShow(true);
    queue.checkShowLayerInfo();
    EXPECT_FALSE(noticeCard());
    EXPECT_FALSE(queue.isShow());
    // Lifting the screen hold checks at once.
    queue.setIsPreventedBirthdayLayerShow(false);
    EXPECT_TRUE(noticeCard());
}

TEST_F(QVLayerMgrTest, LoggedInOrderBirthdayFirstThenNoticeAndGuestsSkipBirthday) {
    bool birthdayDue = true;
    int birthdayShown = 0;
    json birthdayModel;
    QVLayerMgr::setBirthdayKind({
        .isShowBirthdayView = [&] { return birthdayDue && birthdayModel.is_object(); },
        .showBirthdayViewController = [&] { ++birthdayShown; },
        .setBirthdayModel = [&](const json& model) { birthdayModel = model; },
    });
    auto& queue = QVLayerMgr::shareInstance();
    queue.setIsHaveHomeNetData(true);

    // A guest never sees the birthday; the notice shows.
    handle({{"notificationInfo", notice("n1")}, {"birthdayInfo", {{"eventId", "b1"}}}});
    EXPECT_EQ(birthdayShown, 0);
    ASSERT_TRUE(noticeCard());
    noticeCard()->handleCloseNotificationPopWindownEvent();
    settle();

    logIn();
    handle({{"notificationInfo", notice("n2")}, {"birthdayInfo", {{"eventId", "b1"}}}});
    EXPECT_EQ(birthdayShown, 1);
    EXPECT_TRUE(queue.isShow());
    EXPECT_FALSE(noticeCard());
    // The birthday layer closes: the notice follows.
    birthdayDue = false;
    queue.setIsShow(false);
    queue.checkShowLayerInfo();
    EXPECT_TRUE(noticeCard());

    // Under the screen hold a due birthday blocks the later kinds of the pass.
    noticeCard()->handleCloseNotificationPopWindownEvent();
    settle();
    birthdayDue = true;
    handle({{"notificationInfo", notice("n3")}, {"birthdayInfo", {{"eventId", "b2"}}}});
    queue.setIsShow(false);
    queue.setIsPreventedBirthdayLayerShow(true);
    queue.checkShowLayerInfo();
    EXPECT_FALSE(queue.isShow());
    EXPECT_FALSE(noticeCard());
}

TEST_F(QVLayerMgrTest, MaskAndFailedRepliesDecide) {
    auto& queue = QVLayerMgr::shareInstance();
    queue.setIsHaveHomeNetData(true);
    // An error reply or one of another type leaves no record: nothing is checked.
    queue.resetData();
    queue.handleLayerInfoData(reply({{"notificationInfo", notice("n1")}}, 323, -1));
    EXPECT_FALSE(QVLayerVersionUpdateMgr::shareInstance().versionUpdateItem());
    queue.handleLayerInfoData(reply({{"notificationInfo", notice("n1")}}, 320, 0));
    EXPECT_FALSE(noticeCard());

    // After a card was bound only the birthday is considered.
    queue.resetData();
    queue.setLayerDealingType(QVLayerDealingTypeBirthday);
    queue.handleLayerInfoData(reply({{"notificationInfo", notice("n1")}}));
    EXPECT_FALSE(noticeCard());
    queue.setLayerDealingType(QVLayerDealingTypeAll);
    queue.checkShowLayerInfo();
    EXPECT_TRUE(noticeCard());
}

TEST_F(QVLayerMgrTest, NoticeShowsOncePerIdAndCloseVersusFollow) {
    auto& queue = QVLayerMgr::shareInstance();
    queue.setIsHaveHomeNetData(true);
    logIn();
    handle({{"notificationInfo", notice("n1", 3)}});
    ASSERT_TRUE(noticeCard());
    noticeCard()->handleJumpNativePageEvent();
    settle();
    EXPECT_FALSE(queue.isShow());
    EXPECT_EQ(main_->selectBaseViewType(), 3);  // discovery
    EXPECT_EQ(
        platform::UserDefaults::standardUserDefaults().stringForKey(KQVNotificationPopWindowKey),
        "n1");
    main_->updateBaseViewType(1);
    // The same id is not due again; another id is.
    queue.checkShowLayerInfo();
    EXPECT_FALSE(noticeCard());
    struct Row {
        json info;
        bool due;
    };
    const Row rows[] = {
        {notice("n1"), false},
        {notice("n2"), true},
        {{{"showStatus", 2}, {"notificationId", "n3"}}, false},
        {{{"showStatus", 1}, {"notificationId", ""}}, false},
        {{{"showStatus", "1"}, {"notificationId", "n4"}}, true},
    };
    for (const auto& row : rows) {
        auto info = std::make_shared<QVPopupNotificationInfo>();
        info->setData(row.info);
        QVLayerNotificationMgr::shareInstance().setPopupNotificationInfo(info);
        EXPECT_EQ(QVLayerNotificationMgr::shareInstance().isShowNotification(), row.due)
            << row.info.dump();
    }
}

TEST_F(QVLayerMgrTest, OpenNoticePromptOncePerVersionAndLeavesWhenSwitchedOn) {
    platform::Device::currentDevice().setAllowedNotificationTypes(
        platform::UserNotificationTypeNone);
    auto& queue = QVLayerMgr::shareInstance();
    queue.setIsHaveHomeNetData(true);
    handle({{"notificationInfo", notice("n1")}});
    // The prompt comes before the notice.
    ASSERT_TRUE(prompt());
    EXPECT_FALSE(noticeCard());

    // Settings tapped, back with notifications still off: still up.
    prompt()->dismissViewController(prompt()->okBtn());
    prompt()->applicationBecomeActive();
    settle();
    ASSERT_TRUE(prompt());

    // Back with notifications on: it slides away, the version is stored, the notice follows.
    platform::Device::currentDevice().setAllowedNotificationTypes(
        platform::UserNotificationTypeAlert);
    prompt()->applicationBecomeActive();
    settle();
    EXPECT_FALSE(prompt());
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("openNoticeKey"),
              QVAppInfo::appVersion());
    EXPECT_TRUE(noticeCard());
}

}  // namespace
