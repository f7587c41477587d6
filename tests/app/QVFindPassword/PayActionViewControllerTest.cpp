// The SMS-code sheet: its first send after 0.5 s, the 30-second resend countdown on the
// manual clock, the code field's limit, what reaches the delegate, and its pictures on
// classes 1 and 5.

#include <gtest/gtest.h>

#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVFindPassword/View/PayActionViewController.h"
#include "QVWireErrorCodes.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

// The request log keeps the path with its "/app/" prefix, while the fault injected further down
// names the same route without it.
constexpr const char* kSmsPath = "/app/v5/sendAuthCode";

// Both callbacks write to one list, so a test can check their order as well as their content.
struct RecordingSheetDelegate : PayActionViewControllerDelegate {
    std::vector<std::string> calls;
    void verificationCode(const std::string& code) override { calls.push_back("code:" + code); }
    void cancel() override { calls.push_back("cancel"); }
};

class PayActionViewControllerTest : public QVPaymentTest {
  protected:
    // Puts a fresh host on the stack and the sheet on that host. The clock is not moved here, so a
    // caller can still look at the state before the first send.
    std::shared_ptr<PayActionViewController> show(std::uint64_t codeType) {
        host_ = push(ViewController::make<QVBaseViewController>());
        auto sheet = PayActionViewController::initAndShowInParentViewController(
            host_, delegate_, codeType, std::string("设置支付密码需要短信确认"));
        window_->layoutIfNeeded();
        return sheet;
    }
    // A button without a title reads as an empty string, so a comparison fails with a message
    // instead of reading an empty optional.
    static std::string sendTitle(PayActionViewController& sheet) {
        return sheet.btnSentCodeButton()
            ->titleForState(platform::ui::ControlStateNormal)
            .value_or("");
    }

    std::shared_ptr<QVBaseViewController> host_;
    std::shared_ptr<RecordingSheetDelegate> delegate_ = std::make_shared<RecordingSheetDelegate>();
};

// The clock steps add up to one whole countdown: 1 s shows 29, 28 more show 1, and the last 1 s
// ends it at 30.
TEST_F(PayActionViewControllerTest, SendsOnceAfterSetupAndCountsDownToResend) {
    makeUser({{"paymentPasswordStatus", 0}});
    auto sheet = show(7);
    EXPECT_EQ(sheet->textTitle()->text(), "设置支付密码需要短信确认");
    EXPECT_EQ(sheet->textTelTitle()->text(), "验证码将发送至您手机号 138****1234")
        << "nothing is said sent before the server answers";
    EXPECT_EQ(sendTitle(*sheet), "30秒后重发");
    EXPECT_FALSE(sheet->btnSentCodeButton()->isEnabled());
    EXPECT_EQ(sheet->vCodeTimes(), 0) << "nothing is sent during setup";

    settle(0.5);
    EXPECT_EQ(sheet->vCodeTimes(), 1);
    EXPECT_TRUE(sheet->textFieldCode()->isFirstResponder());
    // The server logs a request once it has answered, after the code is issued.
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kSmsPath).empty(); }));
    // Exactly one entry is expected, so a second send during the first half second would fail
    // here.
    const auto sent = requestsTo(kSmsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().params.value("type", ""), "7");
    // The log entry only proves that the server answered. The sheet changes its words when the
    // reply reaches it, hence a second wait.
    ASSERT_TRUE(waitFor(
        [&] { return sheet->textTelTitle()->text() == "验证码已发送至您手机号 138****1234"; }));

    settle(1);
    EXPECT_EQ(sendTitle(*sheet), "29秒后重发");
    settle(28);
    EXPECT_EQ(sendTitle(*sheet), "1秒后重发");
    EXPECT_FALSE(sheet->btnSentCodeButton()->isEnabled());
    settle(1);
    EXPECT_EQ(sendTitle(*sheet), "重发验证码");
    EXPECT_TRUE(sheet->btnSentCodeButton()->isEnabled());
    // A timer still running would overwrite the resend title within these five seconds.
    settle(5);
    EXPECT_EQ(sendTitle(*sheet), "重发验证码") << "the timer closed at the end";

    // No time passes between the tap and the checks: a resend counts and restarts the countdown at
    // once, without the 0.5 s of the first send.
    tap("payActionSendCodeButton");
    EXPECT_EQ(sheet->vCodeTimes(), 2);
    EXPECT_EQ(sendTitle(*sheet), "30秒后重发");
    EXPECT_FALSE(sheet->btnSentCodeButton()->isEnabled());
    EXPECT_TRUE(waitFor([&] { return requestsTo(kSmsPath).size() == 2; }));
    settle(1);
    EXPECT_EQ(sendTitle(*sheet), "29秒后重发");
}

// A code request the server refuses, or that gets no answer: the sheet never says it went.
TEST_F(PayActionViewControllerTest, ARefusedOrUnansweredCodeIsNotSaidSent) {
    makeUser({{"paymentPasswordStatus", 0}});
    struct Case {
        qvserver::Fault::Kind kind;
        const char* said;
    };
    for (const Case& c : {Case{qvserver::Fault::Kind::Error, QVSmsCodeWords::kNotSent},
                          Case{qvserver::Fault::Kind::Drop, QVSmsCodeWords::kMaybeSent}}) {
        // The fault is moved into the server, so each case builds its own, and injects it before
        // the sheet opens so that the first send meets it.
        qvserver::Fault fault;
        fault.kind = c.kind;
        fault.path = "v5/sendAuthCode";
        fault.errorCode = KQVErrorCodeSendCodeRefused;
        fault.message = "验证码获取次数过多，请明天再试";
        server_->core().injectFault(std::move(fault));
        auto sheet = show(7);
        settle(0.5);
        ASSERT_TRUE(waitFor([&] { return sheet->textTelTitle()->text() == c.said; }))
            << sheet->textTelTitle()->text();
        sheet->removePayActionViewFromParentViewController();
        // A whole countdown passes before the next case opens its sheet.
        settle(PayActionViewController::kCountDownSeconds);
    }
}

TEST_F(PayActionViewControllerTest, TypeZeroRequestsNothing) {
    makeUser();
    auto sheet = show(0);
    // Three seconds is well past the 0.5 s send. The title still at 30 shows that the countdown
    // starts with a send, not with the sheet.
    settle(3);
    EXPECT_EQ(sheet->vCodeTimes(), 0);
    EXPECT_EQ(sendTitle(*sheet), "30秒后重发");
    EXPECT_FALSE(sheet->btnSentCodeButton()->isEnabled());
    EXPECT_FALSE(sheet->textFieldCode()->isFirstResponder());
    EXPECT_TRUE(requestsTo(kSmsPath).empty());
}

TEST_F(PayActionViewControllerTest, CodeFieldTakesSixAndConfirmHandsItOn) {
    makeUser();
    auto sheet = show(0);
    settle(0.5);
    EXPECT_FALSE(sheet->btnSelectB()->isEnabled());
    // The button is disabled, so the handler is called directly to reach its own check for an
    // empty field.
    sheet->btnSelect(nullptr);
    EXPECT_TRUE(delegate_->calls.empty()) << "an empty field sends nothing";
    // A sheet of type 0 does not take the focus itself, so the field gets it here before the
    // typing.
    ASSERT_TRUE(sheet->textFieldCode()->becomeFirstResponder());

    // Each digit is a change of its own: the first six are taken and only the seventh is turned
    // away.
    typeDigits("1234567");
    EXPECT_EQ(sheet->textFieldCode()->text(), "123456") << "a seventh character is refused";
    EXPECT_TRUE(sheet->btnSelectB()->isEnabled());
    sheet->textFieldCode()->setText("");
    // Here all eight characters are one change, so nothing of it is kept, not even the first six.
    sheet->textFieldCode()->insertText("12345678");
    EXPECT_EQ(sheet->textFieldCode()->text(), "") << "a longer paste is refused whole";

    // Four digits are enough for the confirm button; six is an upper limit, not a required length.
    typeDigits("4321");
    tap("payActionConfirmButton");
    tap("payActionCancelButton");
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"code:4321", "cancel"}));
    EXPECT_TRUE(sheet->parentViewController()) << "the sheet never removes itself";
    sheet->removePayActionViewFromParentViewController();
    EXPECT_FALSE(sheet->parentViewController());
    EXPECT_FALSE(sheet->view()->superview());
}

TEST_F(PayActionViewControllerTest, MasksCharactersFourToSeven) {
    // "139" and "5678" stay and the four characters between them, "1234", become stars. The
    // five-character number below comes back unchanged.
    EXPECT_EQ(PayActionViewController::maskedPhoneNumber("13912345678"), "139****5678");
    EXPECT_EQ(PayActionViewController::maskedPhoneNumber("12345"), "12345");
}

TEST_F(PayActionViewControllerTest, AReleasedSheetHearsNoTick) {
    makeUser();
    std::weak_ptr<PayActionViewController> weak;
    {
        auto sheet = show(7);
        settle(0.5);
        // The host is still alive in the fixture, so the sheet can only expire if its removal lets
        // go of it and neither the timer nor the pending request holds it.
        weak = sheet;
        sheet->removePayActionViewFromParentViewController();
    }
    EXPECT_TRUE(weak.expired());
    // Later ticks and the code request's reply find nobody.
    settle(2);
    for (int i = 0; i < 50; ++i) platform::RunLoop::main().runOnce();
}

TEST_F(PayActionViewControllerTest, GoldenSheetAfterTheCodeIsSent) {
    makeUser({{"paymentPasswordStatus", 0}});
    for (int sizeClass : {5, 1}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        // The log grows over both rounds, so the wait compares with the count taken before this
        // sheet opened.
        const auto before = requestsTo(kSmsPath).size();
        auto sheet = show(7);
        settle(0.5);
        ASSERT_TRUE(waitFor([&] { return requestsTo(kSmsPath).size() == before + 1; }));
        // The reply lands before the clock moves on, so a toast it brought would be seen.
        settleNetwork();
        EXPECT_EQ(toastText(), "");
        // A fixed time after the send keeps the countdown title the same in each picture.
        settle(3);
        window_->layoutIfNeeded();
        qvtest::expectWindowMatchesGolden(*window_, "app/QVFindPassword",
                                          "pay_action_class" + std::to_string(sizeClass));
        sheet->textFieldCode()->resignFirstResponder();
        sheet->removePayActionViewFromParentViewController();
        root_->popToRootViewControllerAnimated(false);
        // The next class's send comes after the server's resend gap.
        settle(qvserver::Store::kSmsResendGapMs / 1000.0 + 1);
    }
}

}  // namespace
