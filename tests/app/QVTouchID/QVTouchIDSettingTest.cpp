#include "QVTouchID/Controller/QVTouchIDSettingController.h"
#include "QVTouchID/Model/QVTouchIDPaymentBuilder.h"
#include "QVTouchID/View/QVSettingCell.h"
#include "QVTouchID/View/QVTouchIDSettingHeadCell.h"
#include "platform/ui/TableView.h"
#include "tests/app/QVTouchID/QVTouchIDTestFixture.h"

namespace {

using namespace platform::services;

// The payment-password check the settings open by name: records what it was given and lets
// the test end it as the user would.
class QVTouchIDCheckStandInScreen : public QVBaseViewController {
  public:
    // Holds a copy, so the completion block can still be called after the route's factory has
    // returned.
    QVTouchIDPasswordCheckParams params;
};

class QVTouchIDSettingTest : public QVTouchIDTest {
  protected:
    void SetUp() override {
        QVTouchIDTest::SetUp();
        QVAppRoutes::registerScreen("QVModifyPasswordController", [this](const std::any& p) {
            auto screen = platform::ui::ViewController::make<QVTouchIDCheckStandInScreen>();
            if (auto params = std::any_cast<QVTouchIDPasswordCheckParams>(&p))
                screen->params = *params;
            // Tests wait for this to become non-null as the sign that the check was opened.
            check_ = screen;
            return std::static_pointer_cast<platform::ui::ViewController>(screen);
        });
    }

    std::shared_ptr<QVTouchIDSettingController> open(std::int64_t paymentPasswordStatus) {
        auto screen = std::dynamic_pointer_cast<QVTouchIDSettingController>(
            QVAppRoutes::makeScreen("QVTouchIDSettingController", paymentPasswordStatus));
        // ASSERT_TRUE needs a function returning void, so the failure is recorded here and null is
        // returned by hand.
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }
    // Null if the cell is not a QVSettingCell. Row 0 holds the head text, so the switches start at
    // row 1.
    static std::shared_ptr<QVSettingCell> row(const std::shared_ptr<QVTouchIDSettingController>& s,
                                              long r) {
        return std::dynamic_pointer_cast<QVSettingCell>(
            s->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath{0, r}));
    }
    // The user flips the switch.
    static void flip(const std::shared_ptr<QVSettingCell>& cell) {
        // The new value is set before the event goes out, so a handler that reads the switch finds
        // the flipped state.
        cell->rightSwitch()->setOn(!cell->rightSwitch()->isOn());
        cell->rightSwitch()->sendActionsForControlEvents(platform::ui::ControlEventValueChanged);
        settle();
    }

    // Empty until the route builds the check. Reset it before waiting for a second one, or the
    // wait ends at once on the old screen.
    std::shared_ptr<QVTouchIDCheckStandInScreen> check_;
};

TEST_F(QVTouchIDSettingTest, RowsFollowThePaymentPasswordStatus) {
    auto without = open(0);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->title(), "指纹");
    // Head and unlock only. The logged-in user does have a payment password on the server, so the
    // rows follow the value passed to open().
    ASSERT_EQ(without->dataArray().size(), 2u);
    auto head = std::dynamic_pointer_cast<QVTouchIDSettingHeadCell>(
        without->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath{0, 0}));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->titleLabel->text(), "指纹密码仅对本机有效");
    auto unlock = row(without, 1);
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->titleLabel()->text(), "指纹解锁");
    EXPECT_TRUE(unlock->divider()->isHidden());  // the last row

    root_->popViewControllerAnimated(false);
    settle();
    auto with = open(1);
    ASSERT_EQ(with->dataArray().size(), 3u);
    EXPECT_FALSE(row(with, 1)->divider()->isHidden());
    EXPECT_EQ(row(with, 2)->titleLabel()->text(), "指纹支付");
    EXPECT_TRUE(row(with, 2)->divider()->isHidden());
    EXPECT_FALSE(row(with, 2)->rightSwitch()->isOn());
}

TEST_F(QVTouchIDSettingTest, UnlockSavesAtOnceOrAsksFirstOverTheGestureLock) {
    auto screen = open(0);
    auto unlock = row(screen, 1);
    flip(unlock);
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey));
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    flip(unlock);
    EXPECT_FALSE(QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey));

    // The stored gesture lock is what makes the next flip ask instead of saving.
    QVBaseLibCommon::saveStateValue(true, KQVGestureCodeKey);
    flip(unlock);
    EXPECT_EQ(alertTitle(), "开启后将默认使用指纹解锁");
    // Reads the raw stored value: the earlier flip to off left an explicit false, so the optional
    // has something to dereference.
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey(KQVTouchIDKey)->get<bool>());
    tapAlertButton("取消");
    settle();
    // The switch must be back at off, since the next flip only inverts whatever it shows.
    EXPECT_FALSE(unlock->rightSwitch()->isOn());
    EXPECT_FALSE(QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey));
    flip(unlock);
    tapAlertButton("继续");
    settle();
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVTouchIDKey));
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVGestureCodeKey));
}

TEST_F(QVTouchIDSettingTest, PaymentTurnsOnOnlyAfterTheBiometricAndThePasswordCheck) {
    auto screen = open(1);
    auto payment = row(screen, 2);

    // A failed match: off, with the mismatch toast and no check screen.
    answer(failure(LAErrorAuthenticationFailed));
    flip(payment);
    waitFor([&] { return !payment->rightSwitch()->isOn(); });
    EXPECT_EQ(toastText(), "指纹不匹配");
    EXPECT_FALSE(check_);

    // A yes registers with the server and opens the check in its biometric mode; leaving it
    // leaves the switch off and the user off the list.
    answer(yes());
    flip(payment);
    // The registration really travels to the server, so the screen comes later than the flip. The
    // assertion also guards the uses of check_ below.
    ASSERT_TRUE(waitFor([&] { return check_ != nullptr; }));
    settle();
    // The count covers the whole test, so it also proves that the failed match sent no
    // registration.
    EXPECT_EQ(requestsTo(KQVSetTouchIdPayPwdPath), 1u);
    EXPECT_EQ(check_->params.modifyPasswordType, 1u);
    EXPECT_EQ(root_->topViewController(), check_);
    check_->params.completionBlock(false, 2);
    EXPECT_FALSE(payment->rightSwitch()->isOn());
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    root_->popViewControllerAnimated(false);
    settle();

    // The check passes: on, and the user's entry is written.
    check_.reset();
    answer(yes());
    flip(payment);
    ASSERT_TRUE(waitFor([&] { return check_ != nullptr; }));
    settle();
    check_->params.completionBlock(true, 0);
    EXPECT_TRUE(payment->rightSwitch()->isOn());
    EXPECT_TRUE(QVTouchID::touchIDPaymentAvailable());
    root_->popViewControllerAnimated(false);
    settle();

    // Turning off asks; "取消" keeps it on, "关闭" removes the entry without telling the server.
    const std::size_t requests = server_->core().requests().size();
    flip(payment);
    EXPECT_EQ(alertTitle(), "确定关闭指纹支付");
    tapAlertButton("取消");
    settle();
    EXPECT_TRUE(payment->rightSwitch()->isOn());
    EXPECT_TRUE(QVTouchID::touchIDPaymentAvailable());
    flip(payment);
    tapAlertButton("关闭");
    settle();
    EXPECT_FALSE(payment->rightSwitch()->isOn());
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    EXPECT_EQ(server_->core().requests().size(), requests);
}

TEST_F(QVTouchIDSettingTest, ASwitchLeftUnsavedShowsTheStoredStateAfterTheBackground) {
    auto screen = open(1);
    auto payment = row(screen, 2);
    // No event is sent, so the handler does not run and the stored state remains off.
    payment->rightSwitch()->setOn(true);  // flipped, but the road never finished
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidEnterBackgroundNotification);
    screen->view()->layoutIfNeeded();
    // The row is fetched again because a reload may show another cell than the one held in
    // payment.
    EXPECT_FALSE(row(screen, 2)->rightSwitch()->isOn());
}

}  // namespace
