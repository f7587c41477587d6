// The birthday kind of the layer queue (its files live beside the queue in QVLayerMgr/).
#include "QVLayerMgr/QVBirthday/QVLayerBirthdayMgr.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVLaunch/QVLaunchTestFixture.h"

// Each test starts from a launched and settled app with its main page up, because whether the
// layer is due depends on the signed-in user and the current tab as well as on the event.
class QVBirthdayLayerTest : public QVLaunchTest {
  protected:
    void SetUp() override {
        QVLaunchTest::SetUp();
        delegate_ = launchApp();
        settle();
        main_ = AppDelegate::mainViewController();
        ASSERT_TRUE(main_);
    }
    void TearDown() override { QVLaunchTest::TearDown(); }
    static QVLayerBirthdayMgr& mgr() { return QVLayerBirthdayMgr::shareInstance(); }
    // Feeds the manager an event as if it had come in a reply: running 1 means the event is on, 0
    // that it has stopped. Type 2 is the kind with a friends' row; five friends are supplied for
    // either type.
    static void event(std::uint64_t running, const std::string& id, std::uint64_t type = 1) {
        mgr().setBirthdayModel(QVBirthdayModel::fromJson({{"isBirthdayDuration", running},
                                                          {"birthdayEventId", id},
                                                          {"birthdayLayerType", type},
                                                          {"birthdayLayerName", "亲爱的小王"},
                                                          {"birthdayLayerDesc", "祝你生日快乐"},
                                                          {"birthdayJumpLinkUrl", ""},
                                                          {"friendsBirthdayInfo",
                                                           {{{"title", "a"}},
                                                            {{"title", "b"}},
                                                            {{"title", "c"}},
                                                            {{"title", "d"}},
                                                            {{"title", "e"}}}}}));
    }
    std::shared_ptr<AppDelegate> delegate_;
    std::shared_ptr<QVMainViewController> main_;
};

TEST_F(QVBirthdayLayerTest, DueOncePerUserAndEventAndAgainAfterTheEventStopped) {
    event(1, "e1");
    EXPECT_FALSE(mgr().isShowBirthdayView()) << "a guest never";
    logIn("u1");
    EXPECT_TRUE(mgr().isShowBirthdayView());
    mgr().showBirthdayViewController();
    ASSERT_TRUE(mgr().birthdayViewController());
    // The mark's key begins with the user id and its value joins user and event, so it tells apart
    // both users and events. It is written when the layer is shown, not when it is closed.
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("u1_KQVBirthdayEventIdKey"), "u1_e1");
    EXPECT_FALSE(mgr().isShowBirthdayView()) << "marked at show";
    // Another user keeps a separate mark.
    logIn("u2");
    EXPECT_TRUE(mgr().isShowBirthdayView());
    logIn("u1");
    // The event stops: the mark goes; it starts again under the same id: due again.
    event(0, "e1");
    EXPECT_FALSE(mgr().isShowBirthdayView());
    // By the time the stopped event has been asked about, the stored mark is gone; that is why the
    // same id counts as new below.
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey("u1_KQVBirthdayEventIdKey"));
    event(1, "e1");
    EXPECT_TRUE(mgr().isShowBirthdayView());
    // Not on the home tab: not due.
    main_->updateBaseViewType(KQVBaseViewTypeAccount);
    // The user is signed in and the event is running and unmarked, as in the check before, so the
    // tab alone makes the answer false.
    EXPECT_FALSE(mgr().isShowBirthdayView());
}

TEST_F(QVBirthdayLayerTest, EnvelopeOpensIn2Point5SecondsAndCloseHandsTheTurnBack) {
    logIn("u1");
    event(1, "e1", 2);
    // Stands in for the queue giving this layer its turn; closing the layer has to set the flag
    // back to false.
    QVLayerMgr::shareInstance().setIsShow(true);
    mgr().showBirthdayViewController();
    auto vc = mgr().birthdayViewController();
    ASSERT_TRUE(vc);
    auto envelope = vc->envelopeView();
    EXPECT_EQ(envelope->clickButton()->titleForState(platform::ui::ControlStateNormal),
              "快去送祝福");
    // Five friends: three of (width - 25) / 3, then 25-point cells.
    const double w = 280 - 24;
    // w is 256, so the first three cells are (256 - 25) / 3 = 77 wide. With the 25-point fourth
    // they fill the row exactly, 3 * 77 + 25 = 256, and the fifth lies past its end.
    EXPECT_EQ(envelope->friendCellWidths(),
              (std::vector<double>{(w - 25) / 3, (w - 25) / 3, (w - 25) / 3, 25, 25}));
    EXPECT_TRUE(envelope->friendsList()[3].isMore);
    EXPECT_EQ(envelope->clickButton()->alpha(), 0);
    // The two advances bracket the 2.5 seconds: at 2.4 the last step isn't reached, at 2.6 it is.
    // The button stays transparent until then.
    platform::RunLoop::main().advance(2.4);
    EXPECT_LT(envelope->step(), 5);
    platform::RunLoop::main().advance(0.2);
    EXPECT_EQ(envelope->step(), 5);
    EXPECT_EQ(envelope->clickButton()->alpha(), 1);

    vc->closeButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    // Closing isn't immediate; after 0.6 seconds the manager must have let go of the controller
    // and given up its turn.
    platform::RunLoop::main().advance(0.6);
    EXPECT_FALSE(mgr().birthdayViewController());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());
}

TEST_F(QVBirthdayLayerTest, RefusedShowSetsTheFlagBackAndWritesNoMark) {
    logIn("u1");
    event(1, "e1");
    // Everything else is in order here, user, event and no mark, so only the tab refuses the show.
    // As no mark is written, the event can still come up later.
    main_->updateBaseViewType(KQVBaseViewTypeDiscovery);
    QVLayerMgr::shareInstance().setIsShow(true);
    mgr().showBirthdayViewController();
    EXPECT_FALSE(mgr().birthdayViewController());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isShow());
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey("u1_KQVBirthdayEventIdKey"));
}

TEST(QVBirthdayEnvelope, KindOneTitlesSurpriseAndHasNoFriendsRow) {
    auto envelope = platform::ui::View::make<QVBirthdayEnvelopeView>();
    // A friend is supplied on purpose: the list stays empty because of the kind, not for lack of
    // data.
    auto model = QVBirthdayModel::fromJson(
        {{"birthdayLayerType", 1}, {"friendsBirthdayInfo", {{{"title", "a"}}}}});
    envelope->setBirthdayModel(model);
    EXPECT_EQ(envelope->clickButton()->titleForState(platform::ui::ControlStateNormal), "开启惊喜");
    EXPECT_TRUE(envelope->friendsList().empty());
}
