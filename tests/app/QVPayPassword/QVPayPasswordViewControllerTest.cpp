// The password pop-up against qv-server: the pay token, the wrong and locked alerts, the
// hash hand-back of check types 1 and 19, the check type on the wire, closing, the forgot
// road, and how it looks on screen classes 1, 2 and 5.

#include <gtest/gtest.h>

#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

// Drives the pop-up through a real manager whose delegate is a recording screen. What the flow
// reports ends up in screen_->calls as short strings, while the requests are read back from the
// test server.
class QVPayPasswordViewControllerTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        screen_ = push(ViewController::make<QVRecordingPaymentScreen>());
        mgr_ = std::make_shared<QVPaymentMgr>();
        mgr_->setDelegate(screen_);
    }
    void TearDown() override {
        // Puts the shared screen back before the base is torn down, because the golden test
        // changes its size class.
        platform::ui::Screen::mainScreen().reset();
        QVPaymentTest::TearDown();
    }
    // The manager's pop-up over the screen, for the check type.
    std::shared_ptr<QVPayPasswordViewController> open(QVCheckPaymentPwdType type) {
        // The item carries what the pop-up shows as well as its type, so the layout test can look
        // for these same two texts and tell whether a type displays them.
        auto item = std::make_shared<QVPaymentPasswordItem>();
        item->checkPaymentPwdType = type;
        item->actionType = "转出金额";
        item->amount = "1,000.00元";
        mgr_->handlePasswordInViewController(screen_, item);
        settle();
        auto popup = mgr_->payPasswordViewController();
        // An EXPECT does not stop the helper, so the pop-up is returned even if this fails. The
        // null test comes first to keep the parent check from reading through an empty pointer.
        EXPECT_TRUE(popup && popup->parentViewController() == screen_);
        return popup;
    }
    // Reads the server's own record of the user, so a token the app reports can be compared with
    // the one issued. An unknown user, a missing key and a value that is not text all come back as
    // "".
    std::string userState(const std::string& key) {
        auto user = server_->store().userById(session_.userId);
        if (!user || !user->state.contains(key) || !user->state[key].is_string()) return "";
        return user->state[key].get<std::string>();
    }
    // Types a wrong password and waits for the alert.
    void typeWrong() {
        nextTry();
        // Counted before typing, so the wait needs a new request as well as an alert. With two
        // earlier checks on record, for example, it holds out for a third.
        const auto before = requestsTo(kCheckPath).size();
        typeDigits("000000");
        // A fatal failure here leaves just this helper, not the test. Callers therefore wrap it in
        // ASSERT_NO_FATAL_FAILURE, which stops them too, before they touch an alert that is not
        // there.
        ASSERT_TRUE(waitFor([&] { return requestsTo(kCheckPath).size() > before && alert(); }));
    }

    std::shared_ptr<QVRecordingPaymentScreen> screen_;
    std::shared_ptr<QVPaymentMgr> mgr_;
};

TEST_F(QVPayPasswordViewControllerTest, RightPasswordGivesThePayTokenAndCloses) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    EXPECT_TRUE(popup->payPasswordTextView()->isShowTextField()) << "ready for typing";
    typeDigits(kPassword);
    // A passed check makes two reports, the token and then the success, so two entries mark the
    // end of the exchange. The exact comparison below also fixes their order.
    ASSERT_TRUE(waitFor([&] { return screen_->calls.size() == 2; }));
    const std::string token = userState("payToken");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(screen_->calls,
              (std::vector<std::string>{"token:" + token, "success:" + token + ":1"}));
    EXPECT_FALSE(popup->parentViewController()) << "removes itself after a check";
    EXPECT_EQ(popup->payPasswordTextView()->textField()->text(), "") << "no digits kept";

    const auto sent = requestsTo(kCheckPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.value("checkType", ""), "3");
    EXPECT_EQ(sent[0].params.value("passwordType", ""), "0");
    // Password type 0 means the field is sent as the caller prepared it, so the protection has to
    // happen before the request is built. Comparing with the plain MD5 shows that something more
    // was done to it.
    EXPECT_NE(sent[0].params.value("password", ""), md5Of(kPassword)) << "never the bare hash";
}

TEST_F(QVPayPasswordViewControllerTest, WrongPasswordsAlertWithTheServerMessageThenLock) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    std::vector<std::string> titles;
    // Runs one time fewer than the server's limit and leaves the last try for the lock below. With
    // a limit of 5, for instance, i would go from 1 to 4 and the fifth wrong password would lock.
    for (int i = 1; i < qvserver::kPayPasswordTries; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(typeWrong());
        EXPECT_EQ(popup->payPasswordAlertViewType(), QVPayPasswordAlertViewTypeWrong);
        EXPECT_FALSE(popup->payPasswordTextView()->isShowTextField()) << "keyboard down";
        ASSERT_EQ(alert()->actions().size(), 2u);
        titles.push_back(alert()->title());
        EXPECT_FALSE(titles.back().empty());
        // The alert has to replace the waiting toast; if both stayed up, the toast would still
        // cover the screen during the next try.
        EXPECT_EQ(toastText(), "") << "the waiting toast has ended";
        tapAlertButton("重新输入");
        EXPECT_EQ(popup->payPasswordTextView()->text(), "");
        EXPECT_TRUE(popup->payPasswordTextView()->isShowTextField()) << "keyboard up again";
        EXPECT_TRUE(popup->isShowPopPasswordView());
        EXPECT_TRUE(popup->parentViewController());
    }
    // Comparing first with last needs at least two wrong tries before the lock, so the server's
    // limit must be three or more for this test to hold.
    EXPECT_NE(titles.front(), titles.back()) << "each alert carries the new server message";
    // This try uses up the limit. The same six zeros now bring the locked alert, so the difference
    // comes from the server's count and not from what was typed.
    ASSERT_NO_FATAL_FAILURE(typeWrong());
    EXPECT_EQ(popup->payPasswordAlertViewType(), QVPayPasswordAlertViewTypeLocked);
    EXPECT_FALSE(alert()->title().empty());
    EXPECT_NE(alert()->title(), titles.back());
    tapAlertButton("取消");
    EXPECT_FALSE(popup->parentViewController()) << "cancel of the locked alert closes";
    EXPECT_TRUE(screen_->calls.empty()) << "no token, no forgot road";
}

TEST_F(QVPayPasswordViewControllerTest, TypesOneAndNineteenHandBackTheHashWithoutAsking) {
    makeUser();
    // These two types skip the server: the pop-up hands the MD5 of the digits to the flow, which
    // has to present it itself. That is why success carries a hash here and a pay token elsewhere.
    for (QVCheckPaymentPwdType type :
         {QVCheckPaymentPwdTypeBuy, QVCheckPaymentPwdTypeSevenDaysExit}) {
        SCOPED_TRACE(type);
        screen_->calls.clear();
        auto popup = open(type);
        typeDigits(kPassword);
        settle();
        EXPECT_EQ(screen_->calls, std::vector<std::string>{"success:" + md5Of(kPassword) + ":1"});
        EXPECT_TRUE(popup->parentViewController()) << "stays until the flow closes it";
        EXPECT_EQ(popup->payPasswordTextView()->text(), "") << "the digits are gone";
        // With no server check the pop-up does not remove itself, so the test closes it before the
        // next type opens its own over the same screen.
        popup->dismissSelfViewController();
    }
    // Looked at after both types have run, so one stray request from either of them would fail the
    // test.
    EXPECT_TRUE(requestsTo(kCheckPath).empty());
}

TEST_F(QVPayPasswordViewControllerTest, EveryOtherCheckTypeIsCheckedUnderItsType) {
    makeUser();
    // Types 1 and 19 are left out because they send no check and would leave the wait below
    // without its two reports.
    const QVCheckPaymentPwdType types[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14,
                                           15, 16, 17, 18, 20, 21, 22, 23, 24, 29, 30};
    for (auto type : types) {
        SCOPED_TRACE(type);
        screen_->calls.clear();
        auto popup = open(type);
        // The server's list grows through the whole loop, so the count before typing is what lets
        // the test demand exactly one new request for this type.
        const auto before = requestsTo(kCheckPath).size();
        nextTry();
        typeDigits(kPassword);
        ASSERT_TRUE(waitFor([&] { return screen_->calls.size() == 2; }));
        const auto sent = requestsTo(kCheckPath);
        ASSERT_EQ(sent.size(), before + 1);
        // The wire carries the type as text, hence the conversion: type 18 has to arrive as "18".
        EXPECT_EQ(sent.back().params.value("checkType", ""), std::to_string(type));
        EXPECT_EQ(sent.back().error, 0);
        EXPECT_FALSE(popup->parentViewController());
    }
}

TEST_F(QVPayPasswordViewControllerTest, LayoutByCheckType) {
    makeUser();
    // What a type should show: the verify title, the amount with its action text, and the fee
    // line. Type 3 shows amount and fee, 18 the amount alone, 21 neither, and 11, 24 and 29 the
    // verify title in place of an amount.
    struct Row {
        QVCheckPaymentPwdType type;
        bool verifyTitle, amount, fee;
    };
    const Row rows[] = {
        {3, false, true, true},   {18, false, true, false}, {21, false, false, false},
        {11, true, false, false}, {24, true, false, false}, {29, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto popup = open(row.type);
        // Comparing the match itself with the row's flag tests both ways: a row with false fails
        // if the text does appear.
        EXPECT_EQ(popup->titleLabel()->text() == QVPayPasswordViewController::kVerifyTitle,
                  row.verifyTitle);
        EXPECT_EQ(popup->amountLabel()->text() == "1,000.00元", row.amount);
        EXPECT_EQ(popup->actionLabel()->text() == "转出金额", row.amount);
        EXPECT_EQ(!popup->feeLabel()->isHidden(), row.fee);
        popup->dismissSelfViewController();
    }
}

TEST_F(QVPayPasswordViewControllerTest, AppearsAndDisappearsWithItsScreen) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeDreamPlanDeposit);
    EXPECT_TRUE(popup->isAppeared()) << "the shown event goes out on appearing";
    tap("payPasswordCloseButton");
    EXPECT_FALSE(popup->isAppeared());
}

TEST_F(QVPayPasswordViewControllerTest, CloseIsReportedOnlyForTypeTwentyNine) {
    makeUser();
    for (QVCheckPaymentPwdType type :
         {QVCheckPaymentPwdTypeWithdrawal, QVCheckPaymentPwdTypeCloseReported}) {
        SCOPED_TRACE(type);
        // The screen is shared by both rounds, so the record is emptied first; otherwise a report
        // from one type could be taken for the other's.
        screen_->calls.clear();
        auto popup = open(type);
        tap("payPasswordCloseButton");
        EXPECT_FALSE(popup->parentViewController());
        EXPECT_FALSE(popup->payPasswordTextView()->isShowTextField());
        EXPECT_EQ(screen_->calls,
                  type == 29 ? std::vector<std::string>{"close"} : std::vector<std::string>{});
    }
}

TEST_F(QVPayPasswordViewControllerTest, CloseBlockValues) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    std::vector<std::uint64_t> closes;
    // Set after the manager has opened the pop-up, so this block is the last one given. It records
    // into a local list, in the order of the taps.
    popup->setPasswordCloseButtonEventCallBackBlock(
        [&](std::uint64_t value, const std::any&) { closes.push_back(value); });
    ASSERT_NO_FATAL_FAILURE(typeWrong());
    tapAlertButton("重新输入");
    // Shown by hand, which spares the test from using up all the tries on the server to reach the
    // locked state.
    popup->showAlertView(QVPayPasswordAlertViewTypeLocked, "锁定");
    EXPECT_EQ(alert()->title(), "锁定");
    tapAlertButton("取消");
    // Cancelling the locked alert took the pop-up off the screen. The same object is shown again,
    // with its block still set, so that its close button can be tapped.
    popup->showInViewController(screen_);
    tap("payPasswordCloseButton");
    // Three taps lie behind this list: enter again, cancel on the locked alert, then the close
    // button. The value lets a listener tell the button, 1, from the alerts, 2.
    EXPECT_EQ(closes, (std::vector<std::uint64_t>{2, 2, 1}));
}

TEST_F(QVPayPasswordViewControllerTest, ForgotLeadsToTheResetThenTheSetScreen) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    ASSERT_NO_FATAL_FAILURE(typeWrong());
    tapAlertButton("找回密码");
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"forget"});
    // 0.15 s falls between the two delays: the reset screen has come at 0.1 s, and the pop-up
    // still has 0.05 s to go.
    settle(0.15);
    auto reset = std::dynamic_pointer_cast<QVFindPasswordViewController>(top());
    ASSERT_TRUE(reset) << "the reset screen comes 0.1 s later; top: " << top()->className();
    EXPECT_TRUE(popup->parentViewController()) << "the pop-up goes 0.2 s after the button";
    // Brings the total to 0.25 s, past the 0.2 s at which the pop-up is taken away.
    settle(0.1);
    EXPECT_FALSE(popup->parentViewController());
    ASSERT_TRUE(reset->findPasswordCallBackBlock());
    // Runs the callback the way a finished reset would, so the test can go on to the set screen
    // without filling in the reset form. The ASSERT before it guards against calling an empty
    // block.
    reset->findPasswordCallBackBlock()();
    settle();
    auto set = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->setPayPasswordFromType(), QVSetPayPasswordFromTypeReset);
}

TEST_F(QVPayPasswordViewControllerTest, TypeOneForgotRunsItsOwnBlock) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeBuy);
    int forgets = 0;
    std::vector<QVPayPasswordCheckResultType> checks;
    popup->setPasswordForgetBlock([&] { ++forgets; });
    popup->setPayPasswordCheckCallBackBlock(
        [&](QVPayPasswordCheckResultType type, const std::any&) { checks.push_back(type); });
    // Type 1 sends nothing to the server, so typing could not produce this alert. It is shown
    // directly to reach its forgot button.
    popup->showAlertView(QVPayPasswordAlertViewTypeWrong, "支付密码错误");
    tapAlertButton("找回密码");
    EXPECT_EQ(forgets, 1);
    // The forgot button must not also be reported as a result of the check, or the flow would hear
    // about one tap twice.
    EXPECT_TRUE(checks.empty());
}

TEST_F(QVPayPasswordViewControllerTest, BackgroundLowersTheKeyboardAndTheDialogStays) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    // Two digits stay short of the six that start a check, so no request is under way when the
    // notification arrives.
    typeDigits("12");
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(popup->payPasswordTextView()->textField()->isFirstResponder());
    EXPECT_TRUE(popup->parentViewController());
}

TEST_F(QVPayPasswordViewControllerTest, EveryFailedCheckTellsTheUser) {
    makeUser();
    auto popup = open(QVCheckPaymentPwdTypeWithdrawal);
    // A fault to inject and the toast it should lead to. A failed status and an unreadable reply
    // give the general network message, while a readable error shows the server's own text.
    struct Row {
        qvserver::Fault fault;
        std::string toast;
    };
    const Row rows[] = {
        {{.kind = qvserver::Fault::Kind::HttpStatus, .httpStatus = 500},
         KQVNetResponseErrorMessage},
        {{.kind = qvserver::Fault::Kind::Garbage}, KQVNetResponseErrorMessage},
        {{.kind = qvserver::Fault::Kind::Error, .errorCode = -500, .message = "系统繁忙"},
         "系统繁忙"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.toast);
        // The rows are const, so the fault is copied before its path is filled in. The path limits
        // it to the password check.
        auto fault = row.fault;
        fault.path = "password/v3/checkPaymentPassword";
        server_->injectFault(fault);
        nextTry();
        typeDigits(kPassword);
        // The toast is the end of the failed check, so the wait is on its text. The streamed value
        // shows which message came instead when the wait runs out.
        ASSERT_TRUE(waitFor([&] { return toastText() == row.toast; })) << toastText();
        EXPECT_TRUE(popup->parentViewController());
        EXPECT_EQ(popup->payPasswordTextView()->text(), "") << "typed again for a new try";
        // The first two rows expect the same text. A toast left up from the first would meet the
        // second row's wait at once, before its own request had failed.
        QVToastView::sharedToastView()->hide();
    }
    // Three failed checks and not one report: the flow hears nothing about them, and the user can
    // simply type again.
    EXPECT_TRUE(screen_->calls.empty());
}

// The pop-up with three digits typed, over a screen, on the narrow, the short and the
// tall class.
TEST_F(QVPayPasswordViewControllerTest, GoldenWithThreeDigits) {
    makeUser();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        // The window, the root and the screen were made for the earlier class, so they are resized
        // by hand, outermost first, before anything is shown over them.
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        screen_->view()->setFrame(window_->bounds());
        settle();
        // As the withdrawal opens it: with its fee line.
        auto popup = ViewController::make<QVPayPasswordViewController>();
        // Built without the manager so that the fee text can be fixed here; the picture then does
        // not depend on any item or server answer. All values are set before the pop-up is shown.
        popup->setCheckPaymentPwdType(QVCheckPaymentPwdTypeWithdrawal);
        popup->setActionType("转出金额");
        popup->setAmountText("1,000.00元");
        popup->setFeeDescription("手续费2.00元");
        popup->showInViewController(screen_);
        settle();
        typeDigits("123");
        // Typing has changed the boxes, so the layout is brought up to date before the window is
        // drawn.
        window_->layoutIfNeeded();
        const std::string name = "pay_password_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVPayPassword/golden/" + name + ".png";
        // The picture is rendered at scale 2 and compared with the stored file of its class, such
        // as pay_password_class1.png. Any change in layout, text or dots calls for new files.
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        popup->dismissSelfViewController();
    }
}

}  // namespace
