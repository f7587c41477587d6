// The road without login on screen: the start with captcha, the way choice, the old number
// with captcha, the payment password with its captcha pop-up, and the result's way back.

#include <gtest/gtest.h>

#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithUnloginViewController.h"
#include "QVChangePhone/Controller/QVResultOfChangePhoneViewController.h"
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"
#include "QVChangePhone/Controller/QVVerificationOldPhoneNumberWithPictureCodeViewController.h"
#include "QVChangePhone/Controller/QVVerifyPayPasswordOfChangePhoneViewController.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "tests/app/QVChangePhone/QVChangePhoneTestFixture.h"

namespace {

using platform::ui::ControlStateDisabled;
using platform::ui::ControlStateNormal;
using platform::ui::ViewController;
using Start = QVChangePhoneNumberWithUnloginViewController;

// Drives the road without login through its real screens, typing and tapping by identifier while
// the in-process server answers. openStart must come first: it waits for the first captcha and
// keeps the screen in start_, which fillNumbers reads. reachWayChoice chains these helpers up to
// the way choice, where the old-number and password tests branch off. waitFor runs the main loop
// until a server reply shows on the screen, while settle lets pushes and toasts finish; a tap made
// too early could meet a screen that is not ready.
class QVChangePhoneUnloginRoadTest : public QVChangePhoneTest {
  protected:
    std::shared_ptr<Start> openStart() {
        auto start = push(ViewController::make<Start>());
        // The captcha id comes from the server. Before it is there captchaText returns an empty
        // string and fillNumbers would leave the captcha field blank.
        EXPECT_TRUE(waitFor([&] { return start->openId().has_value(); }));
        start_ = start;
        return start;
    }
    // Both numbers and the captcha the screen shows.
    void fillNumbers() {
        type(kOldPhone, "oldPhoneNumberTextField");
        type(kNewPhone, "changedPhoneNumberTextField");
        // Looks the text up on the server under the id the screen holds now, so it has to be
        // looked up again once the screen gets a new captcha.
        type(captchaText(start_->openId()), "picVerificationTextField");
    }
    // Get code through the check and the SMS; waits for the countdown.
    void getCode(Start& start) {
        tap("authCodeBtn");
        // Either outcome ends the wait, a running countdown after a sent SMS or a visible error,
        // so the caller still has to check which of them came.
        ASSERT_TRUE(
            waitFor([&] { return start.timer() != nullptr || !start.errorView()->isHidden(); }));
    }
    // The user touches the boxes (the number pad comes up) and types.
    void typePassword(const std::string& digits) {
        tap("payPasswordTextView");
        auto error = driver().typeText(digits);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }
    std::shared_ptr<QVSecurityVerificationViewController> reachWayChoice() {
        auto start = openStart();
        fillNumbers();
        getCode(*start);
        settle(3);  // the sent-to toast goes
        type(smsCode(kNewPhone), "authCodeTextField");
        tap("checkBoxButton");
        EXPECT_TRUE(start->nextStepButton()->isEnabled());
        tap("nextStepButton");
        EXPECT_TRUE(waitFor([&] { return top() != start; }));
        // Another screen on top gives a null pointer, which is returned after the failed
        // expectation; the callers assert it before use.
        auto way = std::dynamic_pointer_cast<QVSecurityVerificationViewController>(top());
        EXPECT_TRUE(way);
        if (way) {
            // The way screen fetches the password status by itself. Waiting for 1 lets the tests
            // choose the password way at once instead of getting the dialog shown while the status
            // is unknown.
            EXPECT_TRUE(waitFor([&] { return way->paymentPasswordStatus() == 1; }));
        }
        settle();
        return way;
    }

    std::shared_ptr<Start> start_;
};

TEST_F(QVChangePhoneUnloginRoadTest, ButtonRulesFollowNumbersCaptchaAndTick) {
    makeUser(false);
    auto start = openStart();
    EXPECT_FALSE(start->openId()->empty());
    // Ten digits starting with 2, while the other two fields are acceptable, so the old number
    // alone holds the button back.
    type("2380000123", "oldPhoneNumberTextField");
    type(kNewPhone, "changedPhoneNumberTextField");
    type("ab12", "picVerificationTextField");
    EXPECT_FALSE(start->authCodeBtn()->isEnabled()) << "old number not from 1, and short";
    // Typing appends to what the field holds, so the bad number has to go first.
    start->oldPhoneNumberTextField()->setText("");
    type(kOldPhone, "oldPhoneNumberTextField");
    // The text ab12 was not looked up on the server: the button judges the form of the input, and
    // whether the captcha is right is decided when it is sent.
    EXPECT_TRUE(start->authCodeBtn()->isEnabled());
    type("Z", "picVerificationTextField");
    EXPECT_EQ(start->picVerificationTextField()->text(), "ab12") << "cut to four";
    EXPECT_FALSE(start->nextStepButton()->isEnabled()) << "no code asked yet";
}

TEST_F(QVChangePhoneUnloginRoadTest, GetCodeLocksTheFormAndCountsDown) {
    makeUser(false);
    auto start = openStart();
    fillNumbers();
    getCode(*start);
    EXPECT_TRUE(start->isHaveSendAuthCode());
    EXPECT_FALSE(smsCode(kNewPhone).empty());
    EXPECT_EQ(toastText(), std::string("已发送至手机号") + kNewPhone);
    // While the countdown runs the fields are locked, so the numbers and the captcha stay those
    // the code was sent for.
    EXPECT_FALSE(start->oldPhoneNumberTextField()->isEnabled());
    EXPECT_FALSE(start->picVerificationTextField()->isEnabled());
    EXPECT_FALSE(start->verficationBtn()->isEnabled());
    EXPECT_EQ(start->authCodeBtn()->titleForState(ControlStateDisabled), "30秒");
    platform::RunLoop::main().advance(1.0);
    EXPECT_EQ(start->authCodeBtn()->titleForState(ControlStateDisabled), "29秒");
    // With the second above this makes 31 in total, past the end of the 30-second countdown, so
    // the button is back under its normal title.
    platform::RunLoop::main().advance(30.0);
    EXPECT_TRUE(start->authCodeBtn()->isEnabled());
    EXPECT_EQ(start->authCodeBtn()->titleForState(ControlStateNormal), "重新发送");

    // A resend while the captcha is locked asks for a fresh captcha, without a countdown.
    tap("authCodeBtn");
    ASSERT_TRUE(waitFor([&] { return start->picVerificationTextField()->isEnabled(); }));
    EXPECT_EQ(toastText(), "请重新输入图形验证码");
    // The finished countdown left no timer behind and the resend started none, so a non-null timer
    // can be read as a running countdown.
    EXPECT_EQ(start->timer(), nullptr);
    EXPECT_EQ(start->picVerificationTextField()->text(), "");
    EXPECT_FALSE(start->authCodeBtn()->isEnabled());
}

TEST_F(QVChangePhoneUnloginRoadTest, SmsLimitLocksTheScreenAndKeepsTheMessage) {
    makeUser(false);
    auto start = openStart();
    fillNumbers();
    // Only the SMS request fails, the number check before it is answered as usual. The path is
    // given without the /app/ prefix that the logged requests carry.
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -20102,
                          .message = "验证码获取次数过多",
                          .path = "v1/phoneNumber/change/sms/send"});
    getCode(*start);
    EXPECT_EQ(start->errorCode(), -20102);
    EXPECT_EQ(start->errorLabel()->text(), "验证码获取次数过多");
    EXPECT_FALSE(start->authCodeBtn()->isEnabled());
    EXPECT_FALSE(start->picVerificationTextField()->isEnabled());
    EXPECT_EQ(start->authCodeBtn()->titleForState(ControlStateDisabled), "获取验证码");
    type("1", "authCodeTextField");
    EXPECT_FALSE(start->errorView()->isHidden()) << "the limit's message stays while typing";
}

TEST_F(QVChangePhoneUnloginRoadTest, OtherSmsErrorRenewsTheCaptcha) {
    makeUser(false);
    auto start = openStart();
    fillNumbers();
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -20106,
                          .message = "图形验证码错误",
                          .path = "v1/phoneNumber/change/sms/send"});
    getCode(*start);
    // Unlike the send limit, this error leaves the road open: the captcha field is emptied for
    // another try with a new picture.
    EXPECT_EQ(start->errorLabel()->text(), "图形验证码错误");
    EXPECT_EQ(start->picVerificationTextField()->text(), "");
    EXPECT_FALSE(start->authCodeBtn()->isEnabled());
    EXPECT_TRUE(QVPictureAuthCodeMgr::shareInstance()->pictureAuthCodeBlock())
        << "a new captcha was asked for";
}

TEST_F(QVChangePhoneUnloginRoadTest, FailedCheckStillCountsAsAsked) {
    makeUser(false);
    auto start = openStart();
    // The same number twice makes the check refuse, so the SMS is not requested and the captcha
    // text does not matter.
    type(kNewPhone, "oldPhoneNumberTextField");
    type(kNewPhone, "changedPhoneNumberTextField");
    type("ab12", "picVerificationTextField");
    tap("authCodeBtn");
    ASSERT_TRUE(waitFor([&] { return !start->errorView()->isHidden(); }));
    EXPECT_EQ(start->errorLabel()->text(), "新手机号不能与原手机号相同");
    EXPECT_TRUE(smsCode(kNewPhone).empty()) << "no SMS after a refused check";
    type("123456", "authCodeTextField");
    tap("checkBoxButton");
    // Six digits and the tick are enough here even though no code was sent; the screen leaves it
    // to the server to refuse.
    EXPECT_TRUE(start->nextStepButton()->isEnabled());
    // The verification then fails on the server: the road was never opened.
    tap("nextStepButton");
    // The refused check has already shown the error view, so the wait looks at errorCode, which
    // turns non-zero with the failed verification.
    ASSERT_TRUE(waitFor([&] { return start->errorCode() != 0; }));
    EXPECT_EQ(start->errorCode(), KQVErrorCodePhoneChangeOutOfOrder);
    EXPECT_EQ(top(), start);
}

TEST_F(QVChangePhoneUnloginRoadTest, VerifiedCodeOpensTheWayChoiceWithoutLogin) {
    makeUser(false);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    EXPECT_EQ(way->accountStatus(), 1);
    EXPECT_EQ(way->oldPhoneNumber(), kOldPhone);
    EXPECT_EQ(way->changingPhoneNumber(), kNewPhone);
    const auto& stack = root_->viewControllers();
    EXPECT_TRUE(std::dynamic_pointer_cast<Start>(stack[stack.size() - 2]))
        << "the start stays below";
    // With the password status known, the password way opens at once, without a request.
    auto count = requestCount();
    tap("passwordVerificationButton");
    settle();
    EXPECT_EQ(requestCount(), count);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVVerifyPayPasswordOfChangePhoneViewController>(top()));
}

TEST_F(QVChangePhoneUnloginRoadTest, PasswordWayBeforeTheStatusShowsTheDialog) {
    makeUser(false);
    // The status request is still on its way when the user chooses the password.
    server_->injectFault({.kind = qvserver::Fault::Kind::Delay,
                          .delaySeconds = 3600,  // never answered here
                          .path = "v1/phoneNumber/change/password/status"});
    auto way = ViewController::make<QVSecurityVerificationViewController>();
    // These are the values the start would hand over, set before the push so that they are in
    // place when the view loads and asks for the status.
    way->setAccountStatus(1);
    way->setOldPhoneNumber(std::string(kOldPhone));
    way->setChangingPhoneNumber(std::string(kNewPhone));
    push(way);
    way->handlePasswordVerificationEvent(nullptr);
    // The dialog is added as a child of the way screen and not pushed, so it is found as the last
    // child and top() stays the same.
    auto dialog =
        std::dynamic_pointer_cast<QVDialogViewController>(way->childViewControllers().back());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText(), "温馨提示");
    dialog->handleOKEvent(nullptr);
    EXPECT_TRUE(way->childViewControllers().empty());
    EXPECT_EQ(top(), way);
}

TEST_F(QVChangePhoneUnloginRoadTest, OldNumberWithCaptchaEndsOnThePhoto) {
    makeUser(false);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    tap("oldPhoneNumberVerificationButton");
    settle();
    auto old =
        std::dynamic_pointer_cast<QVVerificationOldPhoneNumberWithPictureCodeViewController>(top());
    ASSERT_TRUE(old);
    ASSERT_TRUE(waitFor([&] { return old->openId().has_value(); }));
    // Both are copied before the send, to be compared with the logged request further down
    // whatever the screen shows by then.
    const std::string openId = *old->openId();
    const std::string text = captchaText(openId);
    EXPECT_FALSE(old->authCodeBtn()->isEnabled());
    type(text, "picVerificationTextField");
    EXPECT_TRUE(old->authCodeBtn()->isEnabled());
    tap("authCodeBtn");
    ASSERT_TRUE(waitFor([&] { return old->timer() != nullptr; }));
    EXPECT_EQ(toastText(), std::string("验证码已发送至") + kOldPhone);
    settle(3);
    auto sent = server_->core().requests();
    for (const auto& r : sent) {
        // reachWayChoice has sent the new number's SMS to the same path, so the type picks out the
        // one for the old number.
        if (r.path == "/app/v1/phoneNumber/change/sms/send" && r.params.value("type", 0) == 1) {
            EXPECT_EQ(r.params.value("phoneNumber", ""), kOldPhone);
            EXPECT_EQ(r.params.value("openId", ""), openId);
            EXPECT_EQ(r.params.value("imageValidateCode", ""), text);
        }
    }
    type(smsCode(kOldPhone), "authCodeTextField");
    EXPECT_TRUE(old->confirmButton()->isEnabled());
    tap("confirmButton");
    ASSERT_TRUE(waitFor([&] { return top() != old; }));
    settle();
    auto photo = std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(top());
    ASSERT_TRUE(photo);
    // The photo screen gets the very record the parser fills, not a copy: the pointers are
    // compared. The token for the upload and the old number both travel in it.
    EXPECT_EQ(photo->changePhoneNumberInfo(),
              QVCheckAuthCodeParser::jsonParserWithSelfClass()->changePhoneNumberInfo());
    EXPECT_EQ(photo->changePhoneNumberInfo()->oldPhoneNumber, kOldPhone);
    const auto& stack = root_->viewControllers();
    EXPECT_EQ(stack[stack.size() - 2], way);
}

TEST_F(QVChangePhoneUnloginRoadTest, PasswordWithCaptchaPopupThenPhotoThenRootAfterResult) {
    makeUser(false);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    tap("passwordVerificationButton");
    settle();
    auto password =
        std::dynamic_pointer_cast<QVVerifyPayPasswordOfChangePhoneViewController>(top());
    ASSERT_TRUE(password);
    typePassword(kPassword);
    EXPECT_TRUE(password->nextButton()->isEnabled());
    tap("nextButton");
    settle(0.2);
    auto popup = password->verifyGraphicCodeOfChangePhoneViewController();
    ASSERT_EQ(popup->parentViewController(), password);
    ASSERT_TRUE(waitFor([&] { return popup->openId().has_value(); }));
    EXPECT_TRUE(popup->graphicCodeTextField()->isFirstResponder());

    // Empty captcha: a warning, no request.
    auto checks = [&] {
        int n = 0;
        for (const auto& r : server_->core().requests()) {
            n += r.path == "/app/v1/phoneNumber/change/password/check";
        }
        return n;
    };
    tap("graphicCodeSubmitButton");
    settle(0.1);
    EXPECT_EQ(popup->warningLabel()->text(), "请输入图形验证码");
    EXPECT_EQ(checks(), 0);

    // A wrong captcha keeps the pop-up with the server's text and a new picture.
    type("abcd", "graphicCodeTextField");
    settle(1.1);  // the captcha manager drops a repeat of its request within 1 s
    // The fault answers one request: the next submit to the same path reaches the real check and
    // succeeds.
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -20106,
                          .message = "图形验证码错误，请重新输入",
                          .path = "v1/phoneNumber/change/password/check"});
    tap("graphicCodeSubmitButton");
    ASSERT_TRUE(waitFor([&] { return !popup->warningLabel()->isHidden(); }));
    EXPECT_EQ(popup->warningLabel()->text(), "图形验证码错误，请重新输入");
    EXPECT_EQ(popup->parentViewController(), password);
    EXPECT_EQ(popup->graphicCodeTextField()->text(), "");
    EXPECT_EQ(password->payPasswordTextView()->text(), kPassword) << "the password stays";

    const std::string wrongId = *popup->openId();
    // The failed answer empties the field first and the new id follows later. Without this wait
    // captchaText would look up the spent captcha.
    ASSERT_TRUE(waitFor([&] { return popup->openId() != wrongId; })) << "a new captcha";
    const std::string openId = *popup->openId();
    const std::string text = captchaText(openId);
    type(text, "graphicCodeTextField");
    tap("graphicCodeSubmitButton");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(top()) !=
               nullptr;
    }));
    settle();
    auto logged = server_->core().requests();
    bool checked = false;
    for (const auto& r : logged) {
        // The test for error 0 leaves out the attempt that met the injected fault, which carried
        // another captcha. The checked flag makes sure that the loop has met the successful one at
        // all.
        if (r.path == "/app/v1/phoneNumber/change/password/check" && r.error == 0) {
            checked = true;
            EXPECT_EQ(r.params.value("openId", ""), openId);
            EXPECT_EQ(r.params.value("imageValidateCode", ""), text);
        }
    }
    EXPECT_TRUE(checked);
    auto photo = std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(top());
    const auto& stack = root_->viewControllers();
    EXPECT_EQ(stack[stack.size() - 2], way) << "the photo took the password screen's place";

    // The camera is made available and a grey picture queued before the tap, which then takes that
    // picture as if it had been shot.
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);
    platform::media::ImagePickerController::queuePickedImage(
        platform::media::Image::imageWithColor({0.5, 0.5, 0.5, 1}, {20, 20}));
    tap("takePhotoButton");
    ASSERT_TRUE(waitFor([&] { return photo->camaraPhotoImage() != nullptr; }));
    tap("submitButton");
    // The photo and the result screen both have a submitButton, so the result must be on top
    // before the next tap.
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVResultOfChangePhoneViewController>(top()) != nullptr;
    }));
    settle();
    auto user = server_->core().store().userByPhone(kOldPhone);
    EXPECT_EQ(user->state.value("phoneStatus", 0), 3);
    // Without login the result returns to the root of the stack.
    tap("submitButton");
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 1u);
}

TEST_F(QVChangePhoneUnloginRoadTest, WrongPasswordWithoutLoginHasOneButtonThatClears) {
    makeUser(false);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    tap("passwordVerificationButton");
    settle();
    auto password =
        std::dynamic_pointer_cast<QVVerifyPayPasswordOfChangePhoneViewController>(top());
    ASSERT_TRUE(password);
    // The password is wrong but the captcha right, so the dialog comes from the password.
    typePassword("000000");
    tap("nextButton");
    settle(0.2);
    auto popup = password->verifyGraphicCodeOfChangePhoneViewController();
    ASSERT_TRUE(waitFor([&] { return popup->openId().has_value(); }));
    type(captchaText(popup->openId()), "graphicCodeTextField");
    tap("graphicCodeSubmitButton");
    ASSERT_TRUE(waitFor([&] { return password->passwordDialog() != nullptr; }));
    auto dialog = password->passwordDialog();
    EXPECT_EQ(password->payPasswordAlertViewType(), 0u);
    EXPECT_FALSE(password->verifyGraphicCodeOfChangePhoneViewController()->parentViewController())
        << "the dialog closes the pop-up";
    EXPECT_FALSE(dialog->titleText());
    dialog->handleOKEvent(nullptr);
    // Closing the dialog puts the screen back to its start: boxes empty, ready for input, and the
    // next step shut until a password is typed again.
    EXPECT_EQ(password->payPasswordTextView()->text(), "");
    EXPECT_TRUE(password->payPasswordTextView()->isShowTextField());
    EXPECT_FALSE(password->nextButton()->isEnabled());
}

TEST_F(QVChangePhoneUnloginRoadTest, CutKeepsWholeCharacters) {
    using QVChangePhoneCommon::cutToLength;
    // The limit counts UTF-16 units, and the emoji takes two. In "abc😀" the fourth unit is the
    // emoji's first half, so it is kept whole and the result is five units long; in "abcd😀" the
    // limit is reached before the emoji, which goes entirely.
    struct Case {
        const char* text;
        std::size_t limit;
        const char* expected;
    } cases[] = {
        {"abcde", 4, "abcd"}, {"abc😀", 4, "abc😀"},  // the emoji's two units cover the fourth
        {"abcd😀", 4, "abcd"}, {"ab", 4, "ab"},     {"1234567", 6, "123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(cutToLength(c.text, c.limit), c.expected) << c.text;
}

}  // namespace
