// The change of the payment password against qv-server: a wrong current password, the
// lock-out after repeated ones, the right one and the new password, and the biometric mode.

#include <gtest/gtest.h>

#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "server/Sealing.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

// Opens the change screen on top of a plain one and records what its completion block is told, so
// a test can check both where the user ends up and what the opener hears.
class QVModifyPasswordControllerTest : public QVPaymentTest {
  protected:
    std::shared_ptr<QVModifyPasswordController> openChange(QVModifyPasswordType type) {
        // The plain screen marks the place to return to: once the change is over, the top screen
        // must be this one again.
        below_ = push(ViewController::make<QVBaseViewController>());
        auto modify = ViewController::make<QVModifyPasswordController>();
        modify->setModifyPasswordType(type);
        modify->setCompletionBlock([this](bool success, std::uint64_t reason) {
            heard_.push_back({success, reason});
        });
        push(modify);
        return modify;
    }
    // Types six digits and waits for the check's answer.
    void typeCurrent(const std::string& digits) {
        const auto before = requestsTo(kCheckPath).size();
        typeDigits(digits);
        // The answer is in when one more check request has been recorded and the toast is gone,
        // hidden or shows a text. A visible toast without text is taken as still waiting.
        ASSERT_TRUE(waitFor([&] {
            auto toast = QVToastView::sharedToastView();
            return requestsTo(kCheckPath).size() == before + 1 &&
                   (!toast->superview() || toast->isHidden() || !toast->text().empty());
        }));
        settle(0.1);
    }

    std::shared_ptr<QVBaseViewController> below_;
    // One pair for each call of the completion block: success and reason. The tests expect false
    // with 2 when the user leaves and true with 0 after a pass.
    std::vector<std::pair<bool, std::uint64_t>> heard_;
};

TEST_F(QVModifyPasswordControllerTest, WrongPasswordAsksAgainAndTheRightOneLeadsToTheNewOne) {
    auto session = makeUser();
    auto modify = openChange(QVModifyPasswordTypeChange);
    EXPECT_EQ(modify->navigationBar()->barTitle(), KQVModifyPayPassword);

    typeCurrent("583920");
    ASSERT_TRUE(alert());
    EXPECT_NE(alert()->title().find("支付密码错误"), std::string::npos) << alert()->title();
    EXPECT_EQ(modify->payPasswordAlertViewType(), QVModifyPasswordController::kAlertWrongPassword);
    tapAlertButton("重新输入");
    // The field is emptied so that six new digits can be typed on the same screen.
    EXPECT_TRUE(modify->payPasswordTextView()->text().empty());
    EXPECT_EQ(top(), modify);

    const auto check = requestsTo(kCheckPath).back();
    // The default "" makes a missing parameter fail the comparison instead of throwing.
    EXPECT_EQ(check.params.value("checkType", ""), "4");
    // Neither the digits nor their plain MD5 may appear in the body, so sending the bare digest
    // would fail here too.
    EXPECT_EQ(check.body.find("583920"), std::string::npos);
    EXPECT_EQ(check.body.find(md5Of("583920")), std::string::npos);

    settle(1.1);
    typeCurrent(kPassword);
    settle();
    auto set = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(set);
    // The screen for the new password must know that it was opened from a change, as it serves
    // other flows with the same class.
    EXPECT_EQ(set->setPayPasswordFromType(), QVSetPayPasswordFromTypeModify);
    set->view()->layoutIfNeeded();
    typeDigits("864200");
    // The second entry confirms the first; the button is tapped only after both.
    typeDigits("864200");
    tap("certainButton");
    // Waits on the server's store and not on the screen: the change is done once the stored secret
    // matches the digest of the new password.
    ASSERT_TRUE(waitFor([&] {
        return qvserver::secretMatches(
            server_->core().store().userById(session.userId)->state.value("paymentPasswordMd5", ""),
            md5Of("864200"));
    }));
    ASSERT_TRUE(waitFor([&] {
        auto toast = QVToastView::sharedToastView();
        return !toast->superview() || toast->isHidden();
    }));
    // The way back comes only after a delay, so time has to pass before the top screen is checked.
    settle(2);
    settle();
    EXPECT_EQ(top(), below_) << "back past the change screen";
    EXPECT_TRUE(heard_.empty()) << "the change mode has no opener to tell";
}

TEST_F(QVModifyPasswordControllerTest, RepeatedWrongPasswordsLockAndCancelLeaves) {
    makeUser();
    auto modify = openChange(QVModifyPasswordTypeTouchID);
    EXPECT_EQ(modify->navigationBar()->barTitle(), KQVVerifyTouchID);
    // Four wrong entries each offer another try. The fifth, after the loop, brings the locked
    // alert instead.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        typeCurrent("111111");
        EXPECT_EQ(modify->payPasswordAlertViewType(),
                  QVModifyPasswordController::kAlertWrongPassword);
        tapAlertButton("重新输入");
        // The same digits follow, and a repeat of the same request within 1 s is dropped, so a
        // little more than that must pass first.
        settle(1.1);
    }
    typeCurrent("111111");
    ASSERT_TRUE(alert());
    EXPECT_EQ(modify->payPasswordAlertViewType(), QVModifyPasswordController::kAlertLocked);
    settle(1.1);
    // Locked: even the right password is refused now.
    tapAlertButton("取消");
    settle();
    EXPECT_EQ(top(), below_);
    // Cancelling is reported once, as false with reason 2. The five failed entries before it are
    // not reported to the opener.
    EXPECT_EQ(heard_, (std::vector<std::pair<bool, std::uint64_t>>{{false, 2}}));

    // The lock outlives the screen: a newly opened one, in the other mode, gets the locked alert
    // even for the right password.
    auto again = openChange(QVModifyPasswordTypeChange);
    typeCurrent(kPassword);
    ASSERT_TRUE(alert());
    EXPECT_EQ(again->payPasswordAlertViewType(), QVModifyPasswordController::kAlertLocked);
}

TEST_F(QVModifyPasswordControllerTest, ForgottenPasswordTellsTheOpenerFirstAndOpensTheReset) {
    makeUser();
    auto modify = openChange(QVModifyPasswordTypeTouchID);
    typeCurrent("222222");
    tapAlertButton("找回密码");
    settle();
    // The opener has already heard false with reason 2 although the user goes on to the reset,
    // because this attempt is over for it.
    EXPECT_EQ(heard_, (std::vector<std::pair<bool, std::uint64_t>>{{false, 2}}));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVFindPasswordViewController>(top()));
    // The test still holds the screen and can look at its field: the digits must not stay behind
    // when the reset opens.
    EXPECT_TRUE(modify->payPasswordTextView()->text().empty());
}

TEST_F(QVModifyPasswordControllerTest, BiometricModeReportsAPassAndLeavesLater) {
    makeUser();
    auto modify = openChange(QVModifyPasswordTypeTouchID);
    typeCurrent(kPassword);
    // The opener hears of the pass at once, while the screen and its toast are still on top. The
    // screen leaves after a delay, which the 1.6 s below covers.
    EXPECT_EQ(heard_, (std::vector<std::pair<bool, std::uint64_t>>{{true, 0}}));
    EXPECT_NE(toastText().find("支付已开启"), std::string::npos) << toastText();
    EXPECT_EQ(top(), modify);
    settle(1.6);
    settle();
    EXPECT_EQ(top(), below_);
}

TEST_F(QVModifyPasswordControllerTest, BackTellsTheOpenerTheUserLeft) {
    makeUser();
    auto modify = openChange(QVModifyPasswordTypeTouchID);
    // Going back without typing anything is reported like a cancel, false with reason 2, so the
    // opener is not left waiting.
    modify->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), below_);
    EXPECT_EQ(heard_, (std::vector<std::pair<bool, std::uint64_t>>{{false, 2}}));
}

}  // namespace
