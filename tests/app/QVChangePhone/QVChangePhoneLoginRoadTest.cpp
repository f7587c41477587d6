// The logged-in road of the phone change on screen: the start, the SMS-code screens, the
// way choice, the ID photo and the result, against qv-server; goldens of the last steps.

#include <gtest/gtest.h>

#include <functional>

#include "QVBaseUI/QVNavigationController.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithLoginViewController.h"
#include "QVChangePhone/Controller/QVResultOfChangePhoneViewController.h"
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"
#include "QVChangePhone/Controller/QVVerificationPhoneNumberViewController.h"
#include "QVChangePhone/Controller/QVVerifyPayPasswordOfChangePhoneViewController.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Store.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "tests/app/QVChangePhone/QVChangePhoneTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

// Builds a square of one opaque grey: shade goes to red, green and blue alike, so 1 is white and 0
// is black. Two photos with different shades or sizes give different image data, which the reuse
// test relies on.
platform::media::ImagePtr photoOf(double shade, double size) {
    return platform::media::Image::imageWithColor({shade, shade, shade, 1}, {size, size});
}

// The helpers form one path: openStart, then passStart, then reachWayChoice, from which reachPhoto
// and reachPassword branch off. They don't create the account, so a test calls makeUser first.
// When an unexpected screen is on top they return null instead of stopping the test, so the caller
// has to assert the pointer before using it.
class QVChangePhoneLoginRoadTest : public QVChangePhoneTest {
  protected:
    // Settings, then the start screen, as the user reaches them.
    std::shared_ptr<QVChangePhoneNumberWithLoginViewController> openStart() {
        // Kept in a member because later steps pop back to this very object and read the review
        // state it has been given.
        setting_ = push(ViewController::make<QVMySettingViewController>());
        tap("changePhoneNumberButton");
        settle();
        auto start = std::dynamic_pointer_cast<QVChangePhoneNumberWithLoginViewController>(top());
        // EXPECT, since gtest's ASSERT macros return void and don't compile in a function that
        // returns a pointer. The null goes on to the caller.
        EXPECT_TRUE(start);
        if (start) start->view()->layoutIfNeeded();
        return start;
    }
    // The start's Next with the number typed and the tick set; waits for the SMS screen.
    std::shared_ptr<QVVerificationPhoneNumberViewController> passStart() {
        auto start = openStart();
        if (!start) return nullptr;
        type(kNewPhone, "phoneNumberTextField");
        tap("checkBoxButton");
        tap("nextStepButton");
        // Waits for a change of the top screen, whatever it is; the cast below then tells whether
        // the right one came.
        EXPECT_TRUE(waitFor([&] { return top() != start; }));
        auto sms = std::dynamic_pointer_cast<QVVerificationPhoneNumberViewController>(top());
        EXPECT_TRUE(sms);
        if (sms) waitForSmsSent(*sms);
        return sms;
    }
    // Ends on either outcome of the request for a code: a running countdown or a visible error. A
    // return from here is therefore no proof that a code went out, and a test that needs the code
    // checks for it.
    void waitForSmsSent(QVVerificationPhoneNumberViewController& sms) {
        EXPECT_TRUE(
            waitFor([&] { return sms.timer() != nullptr || !sms.errorMessageView()->isHidden(); }));
    }
    // Types the code the server sent and confirms.
    void confirmCode(const std::string& phone) {
        // The code is looked up by number, so phone must be the one the current screen is proving:
        // the new number on the first SMS screen, the old one on the second.
        type(smsCode(phone), "authCodeTextField");
        // Taken before the tap, so that a screen change which happens during the tap still counts
        // as a change.
        auto before = top();
        tap("confirmButton");
        EXPECT_TRUE(waitFor([&] { return top() != before; }));
        // Lets the transition end before the caller casts the new top screen.
        settle();
    }
    // The way choice comes after the new number is proved, so this already uses up one SMS code,
    // the one for kNewPhone.
    std::shared_ptr<QVSecurityVerificationViewController> reachWayChoice() {
        auto sms = passStart();
        if (!sms) return nullptr;
        confirmCode(kNewPhone);
        auto way = std::dynamic_pointer_cast<QVSecurityVerificationViewController>(top());
        EXPECT_TRUE(way);
        return way;
    }
    // Passes two SMS screens of the same class, first for the new number and then for the old one.
    // The last cast has no check of its own; the test's ASSERT catches a null.
    std::shared_ptr<QVVerifyPhotoOfChangePhoneViewController> reachPhoto() {
        auto way = reachWayChoice();
        if (!way) return nullptr;
        tap("oldPhoneNumberVerificationButton");
        settle();
        auto sms = std::dynamic_pointer_cast<QVVerificationPhoneNumberViewController>(top());
        EXPECT_TRUE(sms);
        if (!sms) return nullptr;
        waitForSmsSent(*sms);
        confirmCode(kOldPhone);
        return std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(top());
    }

    std::shared_ptr<QVVerifyPayPasswordOfChangePhoneViewController> reachPassword() {
        auto way = reachWayChoice();
        if (!way) return nullptr;
        tap("passwordVerificationButton");
        // This way asks the server for the pay status before the password screen opens, so it
        // waits for the new top screen instead of just settling.
        EXPECT_TRUE(waitFor([&] { return top() != way; }));
        settle();
        return std::dynamic_pointer_cast<QVVerifyPayPasswordOfChangePhoneViewController>(top());
    }
    // The tap gives the field focus and the driver then types into whatever has it. Calls add to
    // what is there: "13579" followed by "0" leaves six digits.
    void typePassword(const std::string& digits) {
        tap("payPasswordTextView");
        auto error = driver().typeText(digits);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }

    std::shared_ptr<QVMySettingViewController> setting_;
};

TEST_F(QVChangePhoneLoginRoadTest, NextNeedsElevenDigitsFromOneAndTheTick) {
    makeUser(true);
    auto start = openStart();
    ASSERT_TRUE(start);
    // The tick goes on while one digit is missing, so here the length alone keeps Next disabled.
    type("1391111222", "phoneNumberTextField");
    tap("checkBoxButton");
    EXPECT_FALSE(start->nextStepButton()->isEnabled()) << "ten digits";
    // Typing appends, so this completes 13911112222. The field groups it 3-4-4 with spaces, which
    // is why the expected text is longer than eleven characters.
    type("2", "phoneNumberTextField");
    EXPECT_EQ(start->phoneNumberTextField()->text(), "139 1111 2222");
    EXPECT_TRUE(start->nextStepButton()->isEnabled());
    tap("checkBoxButton");
    EXPECT_FALSE(start->nextStepButton()->isEnabled()) << "tick removed";

    start->phoneNumberTextField()->setText("");
    type("23911112222", "phoneNumberTextField");
    // The tick was taken off above, so this tap sets it again. Next then stays disabled because of
    // the leading 2, not for want of the tick.
    tap("checkBoxButton");
    EXPECT_FALSE(start->errorView()->isHidden());
    EXPECT_EQ(start->errorLabel()->text(), "请输入正确的11位手机号码");
    EXPECT_FALSE(start->nextStepButton()->isEnabled());
}

TEST_F(QVChangePhoneLoginRoadTest, CheckSendsDigitsOnlyAndOpensTheNewNumberSms) {
    makeUser(true);
    auto sms = passStart();
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->titleType(), QVChangePhoneNumberTypeNew);
    EXPECT_EQ(sms->changingphoneNumber(), kNewPhone);
    auto requests = server_->core().requests();
    // The loop below checks just the requests that match the path; without this flag it would pass
    // when no check was sent at all.
    bool sawCheck = false;
    for (const auto& r : requests) {
        if (r.path == "/app/v1/phoneNumber/change/check") {
            sawCheck = true;
            // The field shows the number with spaces, so equality with the plain constant proves
            // they were stripped before sending.
            EXPECT_EQ(r.params.value("newPhoneNumber", ""), kNewPhone);
            EXPECT_EQ(r.params.value("oldPhoneNumber", ""), kOldPhone);
        }
    }
    EXPECT_TRUE(sawCheck);
    // The first code went out on load, to the new number.
    EXPECT_FALSE(smsCode(kNewPhone).empty());
    EXPECT_EQ(sms->authCodeHaveSentLabel()->text(), "验证码已发送至139****2222");
}

// A new number whose first few codes another account asked for: its code asks a picture
// code, which the page offers over itself; with the answer the code goes.
TEST_F(QVChangePhoneLoginRoadTest, ANewNumberThatAsksAPictureCodeOffersItAndGoesOn) {
    makeUser(true);
    // The sends have to be recorded before passStart, because the SMS screen asks for its code on
    // load. The count comes from the store's own constant, so the test follows the threshold if
    // that changes.
    for (int i = 0; i < qvserver::Store::kSmsSendsBeforeCaptcha; ++i)
        server_->store().recordSmsSend(kNewPhone, 302,
                                       qvserver::SmsCaller{"", "10.0.0.9", "ANOTHER", false});
    auto sms = passStart();
    ASSERT_TRUE(sms);
    // Declared outside the wait because the lambda fills it in. The layer may be added before its
    // picture has come, so the wait also needs a non-empty openId, without which there is nothing
    // to answer.
    std::shared_ptr<QVPictureCodeLayerViewController> layer;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& child : sms->childViewControllers())
            if ((layer = std::dynamic_pointer_cast<QVPictureCodeLayerViewController>(child)))
                return !layer->openId().empty();
        return false;
    })) << "the picture code is offered";
    // No code exists for the number yet, which shows that the send really waits for the picture's
    // answer.
    EXPECT_TRUE(smsCode(kNewPhone).empty());
    EXPECT_NE(sms->authCodeHaveSentLabel()->text(), "验证码已发送至139****2222");
    // The test can't read the picture, so it takes the answer from the server's store.
    const auto text = server_->store().lastCaptchaText();
    ASSERT_TRUE(text);
    type(*text, "pictureCodeField");
    tap("pictureCodeConfirm");
    ASSERT_TRUE(waitFor([&] { return !smsCode(kNewPhone).empty(); }));
    // The server has the code before the page has handled the reply, so the label needs a wait of
    // its own.
    ASSERT_TRUE(waitFor(
        [&] { return sms->authCodeHaveSentLabel()->text() == "验证码已发送至139****2222"; }));
}

TEST_F(QVChangePhoneLoginRoadTest, RefusedNumberShowsTheServerMessage) {
    makeUser(true);
    // Registers the new number to another account, which makes the server refuse it at the check.
    server_->createUserWithSession(kNewPhone);
    auto start = openStart();
    ASSERT_TRUE(start);
    type(kNewPhone, "phoneNumberTextField");
    tap("checkBoxButton");
    tap("nextStepButton");
    ASSERT_TRUE(waitFor([&] { return !start->errorView()->isHidden(); }));
    EXPECT_EQ(start->errorLabel()->text(), "该手机号已注册，请更换其他手机号");
    // A refusal keeps the user on the start screen, where the number can be corrected.
    EXPECT_EQ(top(), start);
}

TEST_F(QVChangePhoneLoginRoadTest, KickedOfflineAndLeftScreenShowNothing) {
    makeUser(true);
    auto start = openStart();
    ASSERT_TRUE(start);
    type(kNewPhone, "phoneNumberTextField");
    tap("checkBoxButton");
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -20401,
                          .message = "您的登录已失效",
                          .path = "v1/phoneNumber/change/check"});
    // Counted before the tap, so that the wait below looks for a request sent after this point.
    auto count = requestCount();
    tap("nextStepButton");
    ASSERT_TRUE(waitForRequestTo("v1/phoneNumber/change/check", count));
    // Gives the reply time to be handled. The next line expects something not to appear and would
    // prove nothing if it ran before the reply arrived.
    settle(0.1);
    EXPECT_NE(toastText(), "您的登录已失效");

    // Leaving before the reply: no push, no toast.
    server_->injectFault({.kind = qvserver::Fault::Kind::Delay,
                          .delaySeconds = 0.3,
                          .path = "v1/phoneNumber/change/check"});
    // Watches the screen without keeping it alive, to see whether the open request holds on to it.
    std::weak_ptr<QVChangePhoneNumberWithLoginViewController> weak = start;
    // Calls the handler directly, then pops without animation, so the screen is gone before the
    // run loop can deliver the reply.
    start->handleJumpToVerificationNewPhoneNumberEvent(nullptr);
    root_->popToViewController(setting_, false);
    // The test's own reference has to go too, or the weak pointer could not expire.
    start.reset();
    // Past the delayed reply.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(top(), setting_);
}

TEST_F(QVChangePhoneLoginRoadTest, CountdownRunsOnTheManualClock) {
    makeUser(true);
    auto sms = passStart();
    ASSERT_TRUE(sms);
    auto button = sms->verifyCodeButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "30秒");
    // The countdown moves when the main run loop's clock is advanced by hand, so the test takes no
    // real half minute and each title is exact.
    platform::RunLoop::main().advance(1.0);
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "29秒");
    platform::RunLoop::main().advance(29.0);
    EXPECT_FALSE(button->isEnabled()) << "30 s elapsed still counts";
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateDisabled), "0秒");
    // The button opens one tick after zero: 30 at the start, 29 after 1 s, 0 after 30 s, and
    // enabled at 31 s, when the timer is dropped as well.
    platform::RunLoop::main().advance(1.0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->titleForState(platform::ui::ControlStateNormal), "重新发送");
    EXPECT_EQ(sms->timer(), nullptr);
}

TEST_F(QVChangePhoneLoginRoadTest, CodeOfSixEnablesConfirmAndWrongCodeShowsError) {
    makeUser(true);
    auto sms = passStart();
    ASSERT_TRUE(sms);
    type("12345", "authCodeTextField");
    EXPECT_FALSE(sms->confirmButton()->isEnabled());
    // Five digits and two more make seven, "1234567"; the field keeps the first six and the
    // seventh is lost.
    type("67", "authCodeTextField");
    EXPECT_EQ(sms->authCodeTextField()->text(), "123456") << "cut to six";
    EXPECT_TRUE(sms->confirmButton()->isEnabled());
    // The server picks the code, so it may happen to equal the typed one. Confirm would then
    // succeed and there would be no error to look at.
    if (smsCode(kNewPhone) == "123456") GTEST_SKIP() << "the server chose this very code";
    tap("confirmButton");
    ASSERT_TRUE(waitFor([&] { return !sms->errorMessageView()->isHidden(); }));
    EXPECT_EQ(sms->errorCode(), KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(sms->authCodeTextField()->text(), "123456") << "the code stays";
    EXPECT_EQ(top(), sms);
}

TEST_F(QVChangePhoneLoginRoadTest, NewNumberProvedOpensTheWayChoiceLoggedIn) {
    makeUser(true);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    EXPECT_EQ(way->accountStatus(), 2);
    // Both numbers must travel with the screen, since the steps after it send them to the server
    // again.
    EXPECT_EQ(way->changingPhoneNumber(), kNewPhone);
    EXPECT_EQ(way->oldPhoneNumber(), kOldPhone);
}

TEST_F(QVChangePhoneLoginRoadTest, PasswordWayAsksThePayStatusEachTime) {
    makeUser(true);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    // The size of the log before the tap is also the index of the first request after it, so
    // requests[count] is the one the tap caused. The ASSERT_GT below keeps that index in range.
    auto count = requestCount();
    tap("passwordVerificationButton");
    ASSERT_TRUE(waitFor([&] { return top() != way; }));
    auto requests = server_->core().requests();
    ASSERT_GT(requests.size(), count);
    EXPECT_EQ(requests[count].path, "/app/v1/recharge/status");
    // The fallback is an empty string, so these lines need both coordinates to be present in the
    // request as "0", not merely left out.
    EXPECT_EQ(requests[count].params.value("latitude", ""), "0");
    EXPECT_EQ(requests[count].params.value("longitude", ""), "0");
    auto password =
        std::dynamic_pointer_cast<QVVerifyPayPasswordOfChangePhoneViewController>(top());
    ASSERT_TRUE(password);
    EXPECT_EQ(password->oldPhoneNumberString(), kOldPhone);
}

TEST_F(QVChangePhoneLoginRoadTest, NoPasswordLoggedInOffersToSetOne) {
    // The second argument makes an account without a pay password, which turns the password way
    // into an offer to set one.
    makeUser(true, false);
    auto way = reachWayChoice();
    ASSERT_TRUE(way);
    tap("passwordVerificationButton");
    // The alert depends on the reply about the pay status, so it can't be expected straight after
    // the tap.
    ASSERT_TRUE(waitFor([] { return QVAlertViewMgr::isShowAlertView(); }));
    auto alert = driver().frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您尚未设置支付密码");
    // The driver returns an error when the tap fails, so a false result means the button was found
    // and tapped.
    EXPECT_FALSE(driver().tapAlertButton("设置支付密码"));
    // The SMS-code sheet confirms it is the user before the set-password screen.
    ASSERT_TRUE(waitFor([&] {
        // Runs the loop a little on each try, so that the sheet can open and its request for a
        // code can reach the server.
        settle(0.1);
        return server_->lastSmsCode(kOldPhone).has_value();
    }));
    type(smsCode(kOldPhone), "payActionCodeField");
    tap("payActionConfirmButton");
    ASSERT_TRUE(waitFor([&] { return top() != way; }));
    settle();
    EXPECT_EQ(top()->className(), "QVSetPayPasswordController");
}

TEST_F(QVChangePhoneLoginRoadTest, PasswordLoggedInGoesWithoutCaptchaToThePhoto) {
    makeUser(true);
    auto password = reachPassword();
    ASSERT_TRUE(password);
    typePassword("13579");
    EXPECT_FALSE(password->nextButton()->isEnabled());
    typePassword("0");
    EXPECT_TRUE(password->nextButton()->isEnabled());
    tap("nextButton");
    ASSERT_TRUE(waitFor([&] { return top() != password; }));
    settle();
    // Neither the page's captcha screen nor the shared manager's callback may be left set. The
    // manager is shared, so a callback left in it would outlive this page.
    EXPECT_FALSE(password->hasVerifyGraphicCodeOfChangePhoneViewController()) << "no captcha";
    EXPECT_FALSE(QVPictureAuthCodeMgr::shareInstance()->pictureAuthCodeBlock());
    for (const auto& r : server_->core().requests()) {
        if (r.path != "/app/v1/phoneNumber/change/password/check") continue;
        // The fallback "x" differs from the expected value, so a missing parameter fails here:
        // both fields must be sent, and sent empty.
        EXPECT_EQ(r.params.value("imageValidateCode", "x"), "");
        EXPECT_EQ(r.params.value("openId", "x"), "");
        EXPECT_EQ(r.params.value("oldPhoneNumber", ""), kOldPhone);
        EXPECT_EQ(r.params.value("newPhoneNumber", ""), kNewPhone);
    }
    auto photo = std::dynamic_pointer_cast<QVVerifyPhotoOfChangePhoneViewController>(top());
    ASSERT_TRUE(photo);
    // Compares the objects, not their contents: the photo screen uses the same info that the
    // parser holds, so a change made through one is seen through the other.
    EXPECT_EQ(
        photo->changePhoneNumberInfo(),
        QVCheckPaymentPasswordAndSendSmsParser::jsonParserWithSelfClass()->changePhoneNumberInfo());
    EXPECT_EQ(photo->identityCardLabel()->text(), "1101**********1234");
    window_->layoutIfNeeded();
    auto backError = driver().tap(photo->navigationBar()->leftBarItem());
    EXPECT_FALSE(backError) << (backError ? backError->message : "");
    settle();
    // The password screen must no longer lie under the photo, or back would return to a password
    // that has already been accepted.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVSecurityVerificationViewController>(top()))
        << "back from the photo returns to the way choice";
}

TEST_F(QVChangePhoneLoginRoadTest, WrongAndLockedPasswordDialogsLoggedIn) {
    makeUser(true);
    auto password = reachPassword();
    ASSERT_TRUE(password);
    typePassword("000000");
    tap("nextButton");
    ASSERT_TRUE(waitFor([&] { return password->passwordDialog() != nullptr; }));
    // Type 0 is the plain wrong-password dialog, without a title; type 1, further down, is the
    // locked one, with a title and a different cancel text.
    auto dialog = password->passwordDialog();
    EXPECT_EQ(password->payPasswordAlertViewType(), 0u);
    EXPECT_FALSE(dialog->titleText());
    EXPECT_EQ(dialog->okButton()->titleForState(platform::ui::ControlStateNormal), "找回密码");
    EXPECT_EQ(dialog->cancelButton()->titleForState(platform::ui::ControlStateNormal), "重新输入");
    EXPECT_EQ(password->payPasswordTextView()->text(), "000000") << "cleared only by a button";
    dialog->handleCancelEvent(nullptr);
    EXPECT_EQ(password->payPasswordTextView()->text(), "");
    EXPECT_FALSE(password->nextButton()->isEnabled());

    // The injected error gives the locked answer at once, without a run of wrong tries.
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -10402,
                          .message = "支付密码已锁定",
                          .path = "v1/phoneNumber/change/password/check"});
    // Cancel emptied the field, so six digits are needed again before Next can be tapped.
    typePassword("000000");
    tap("nextButton");
    // Waits for the type to change, not for a dialog to exist, as the pointer may still hold the
    // first one. The dialog is read again afterwards for the same reason.
    ASSERT_TRUE(waitFor([&] { return password->payPasswordAlertViewType() == 1; }));
    dialog = password->passwordDialog();
    EXPECT_EQ(dialog->titleText(), "提示");
    EXPECT_EQ(dialog->cancelButton()->titleForState(platform::ui::ControlStateNormal), "取消");
    // Forgotten password: the reset screen, whose report opens the set-password screen.
    dialog->handleOKEvent(nullptr);
    auto find = std::dynamic_pointer_cast<QVFindPasswordViewController>(top());
    ASSERT_TRUE(find);
    // Checked first because the next line calls it. Calling it stands in for finishing the reset,
    // which this test doesn't go through.
    ASSERT_TRUE(find->findPasswordCallBackBlock());
    find->findPasswordCallBackBlock()();
    settle();
    auto set = std::dynamic_pointer_cast<QVSetPayPasswordController>(top());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->setPayPasswordFromType(), QVSetPayPasswordFromTypeReset);
}

TEST_F(QVChangePhoneLoginRoadTest, OldNumberWayEndsOnThePhotoInPlaceOfTheSmsScreen) {
    makeUser(true);
    auto photo = reachPhoto();
    ASSERT_TRUE(photo);
    auto info = photo->changePhoneNumberInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->oldPhoneNumber, kOldPhone);
    EXPECT_EQ(info->changingPhoneNumber, kNewPhone);
    EXPECT_EQ(photo->userNameLabel()->text(), "张*");
    const auto& stack = root_->viewControllers();
    // With fewer than two screens, size() - 2 would wrap round to a huge unsigned index.
    ASSERT_GE(stack.size(), 2u);
    // The way choice lies directly under the photo, so the second SMS screen was replaced and not
    // covered.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<QVSecurityVerificationViewController>(stack[stack.size() - 2]))
        << "back from the photo leads to the way choice";
}

TEST_F(QVChangePhoneLoginRoadTest, PhotoUploadEndsOnTheResultAndSettingsKnowsTheReview) {
    makeUser(true);
    auto photo = reachPhoto();
    ASSERT_TRUE(photo);
    EXPECT_FALSE(photo->footerViewController()->submitButton()->isEnabled());
    // The photo screen needs a camera; the test declares one present and authorized, so that no
    // permission question gets in the way.
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);
    platform::media::ImagePickerController::setCameraAuthorizationStatus(
        platform::media::AuthorizationStatus::Authorized);
    auto image = photoOf(1, 40);
    // The picker hands over this queued image in place of a real shot, so it must be queued before
    // the button is tapped.
    platform::media::ImagePickerController::queuePickedImage(image);
    tap("takePhotoButton");
    ASSERT_TRUE(waitFor([&] { return photo->camaraPhotoImage() != nullptr; }));
    EXPECT_EQ(photo->takePhotoButton()->titleForState(platform::ui::ControlStateNormal),
              "重 新 拍 摄");
    EXPECT_TRUE(photo->footerViewController()->submitButton()->isEnabled());
    tap("submitButton");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVResultOfChangePhoneViewController>(top()) != nullptr;
    }));
    settle();
    // Settings lies further down the stack but already knows of the upload, before the user goes
    // back to it.
    EXPECT_EQ(setting_->phoneStatus(), 3);
    auto result = std::dynamic_pointer_cast<QVResultOfChangePhoneViewController>(top());
    EXPECT_EQ(result->changingPhoneNumber(), "139****2222");
    auto stored = server_->core().store().lastUpload();
    ASSERT_TRUE(stored);
    // The bytes stored by the server must be those the screen encoded. The test's pointer keeps
    // the photo screen alive, so its data can still be read after it has left the top.
    EXPECT_EQ(stored->fileBytes, photo->imageData());

    // The result leads back to settings, which keeps the masked number under review.
    tap("submitButton");
    settle();
    EXPECT_EQ(top(), setting_);
    EXPECT_EQ(setting_->examiningPhoneNumber(), "139****2222");
    // A second visit masks the masked number again and shows the same text.
    tap("changePhoneNumberButton");
    settle();
    auto again = std::dynamic_pointer_cast<QVResultOfChangePhoneViewController>(top());
    ASSERT_TRUE(again);
    // Masking keeps the first three and last four characters, so "139****2222" comes out unchanged
    // and both visits read the same.
    EXPECT_EQ(again->contentLabel()->text(), result->contentLabel()->text());
}

TEST_F(QVChangePhoneLoginRoadTest, RefusedPayTokenReturnsToTheWayChoiceAfterTheToast) {
    makeUser(true);
    auto photo = reachPhoto();
    ASSERT_TRUE(photo);
    // The info is changed in place, through the pointer the screen itself uses, so the upload goes
    // out with a token the server refuses.
    photo->changePhoneNumberInfo()->paytoken = "stale";
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);
    platform::media::ImagePickerController::queuePickedImage(photoOf(1, 20));
    tap("takePhotoButton");
    ASSERT_TRUE(waitFor([&] { return photo->camaraPhotoImage() != nullptr; }));
    tap("submitButton");
    ASSERT_TRUE(waitFor([&] { return toastText() == "验证已失效，请重新验证身份"; }));
    // The screen stays while the toast is up, so the user can read why the upload failed before
    // being taken back.
    EXPECT_EQ(top(), photo);
    // Long enough for the toast to run out and for the return to the way choice that follows it.
    settle(4.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVSecurityVerificationViewController>(top()));
}

TEST_F(QVChangePhoneLoginRoadTest, ImageDataIsReusedUntilANewPhoto) {
    makeUser(true);
    auto photo = reachPhoto();
    ASSERT_TRUE(photo);
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);
    platform::media::ImagePickerController::queuePickedImage(photoOf(1, 20));
    tap("takePhotoButton");
    ASSERT_TRUE(waitFor([&] { return photo->camaraPhotoImage() != nullptr; }));
    photo->loadImageData();
    // The count covers the latest loadImageData call, not a total: one encoding here, none for the
    // repeated call, one again after the new photo.
    EXPECT_EQ(photo->lastEncodingCount(), 1);
    EXPECT_EQ(photo->lastQuality(), 1.0) << "a small photo goes at full quality";
    const std::string first = photo->imageData();
    photo->loadImageData();
    EXPECT_EQ(photo->lastEncodingCount(), 0) << "same photo: no new encoding";
    EXPECT_EQ(photo->imageData(), first);
    // Another shade and another size, so the new data can't equal the first by chance.
    platform::media::ImagePickerController::queuePickedImage(photoOf(0, 30));
    tap("takePhotoButton");
    // camaraPhotoImage is already set from the first photo and would end the wait at once, so the
    // changed flag is what tells that the second has arrived.
    ASSERT_TRUE(waitFor([&] { return photo->isImageChaged(); }));
    photo->loadImageData();
    EXPECT_EQ(photo->lastEncodingCount(), 1);
    EXPECT_NE(photo->imageData(), first);
}

TEST_F(QVChangePhoneLoginRoadTest, LargePhotoIsEncodedAgainInStepsUnderTheLimit) {
    auto photo = push(ViewController::make<QVVerifyPhotoOfChangePhoneViewController>());
    // Noise does not compress: at full quality its JPEG is far over 1.5 MiB.
    const int side = 1200;
    // 1200 x 1200 x 4 is 5,760,000 bytes. The cast comes first so that the product is computed in
    // size_t.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    // The fixed seed gives the same noise on every run, so the number of encodings doesn't vary
    // from run to run.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Unsigned overflow wraps by definition, which this generator depends on. The top byte is
        // used below because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        // Every fourth byte is alpha and stays at 255, so the picture is opaque and the noise is
        // in the colours.
        rgba[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(state >> 24);
    }
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, true);
    platform::media::ImagePickerController::queuePickedImage(
        platform::media::Image::create(side, side, std::move(rgba)));
    tap("takePhotoButton");
    ASSERT_TRUE(waitFor([&] { return photo->camaraPhotoImage() != nullptr; }));
    photo->loadImageData();
    EXPECT_GT(photo->lastEncodingCount(), 1);
    // Quality falls from 1.0 to 0.0 in steps of 0.1, which makes eleven encodings at most.
    EXPECT_LE(photo->lastEncodingCount(), 11);
    // Two endings are allowed: the data is under the limit, or the quality has reached 0.0 and
    // can't go lower.
    EXPECT_TRUE(photo->imageData().size() <
                    QVVerifyPhotoOfChangePhoneViewController::kMaxImageBytes ||
                photo->lastQuality() == 0.0);
    // One step less would still have been over the limit.
    const double previous = photo->lastQuality() + 0.1;
    EXPECT_GE(photo->camaraPhotoImage()->jpegData(previous).size(),
              QVVerifyPhotoOfChangePhoneViewController::kMaxImageBytes);
}

TEST_F(QVChangePhoneLoginRoadTest, NoCameraShowsAToast) {
    makeUser(true);
    auto photo = push(ViewController::make<QVVerifyPhotoOfChangePhoneViewController>());
    platform::media::ImagePickerController::setSourceTypeAvailable(
        platform::media::ImagePickerControllerSourceType::Camera, false);
    tap("takePhotoButton");
    // Read without a wait: the toast comes from the tap itself, with no picker or server in
    // between.
    EXPECT_EQ(toastText(), "暂不支持拍照功能!");
}

TEST_F(QVChangePhoneLoginRoadTest, ResultMasksTheNumberOrShowsDashes) {
    // shown is the text inside the sentence and kept is what comes back through the pointer. They
    // differ without a number: the sentence shows "--", but the kept number stays empty, so the
    // dashes are not passed on as a number.
    struct Case {
        std::optional<std::string> number;
        const char* shown;
        const char* kept;
    } cases[] = {
        {std::string(kNewPhone), "139****2222", "139****2222"},
        {std::string(""), "--", ""},
        {std::nullopt, "--", ""},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a mask from the case before can't pass for this one's
        // result.
        std::string masked;
        auto text = QVResultOfChangePhoneViewController::reviewText(c.number, &masked);
        EXPECT_EQ(text, std::string("审核人员将在一个工作日内完成审核，并发送短信通知至") +
                            c.shown + "，请您耐心等待，更换成功前仍能使用原手机号登录。");
        EXPECT_EQ(masked, c.kept);
    }
}

TEST_F(QVChangePhoneLoginRoadTest, ResultSwitchesTheBackSwipeOffWhileShown) {
    auto result = ViewController::make<QVResultOfChangePhoneViewController>();
    result->setChangingPhoneNumber(std::string(kNewPhone));
    push(result);
    // The switch is static and belongs to no single screen, so if the result page left it off, the
    // back swipe would stay off for the screens after it.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    tap("submitButton");
    settle();
    EXPECT_NE(top(), result);
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
}

// The pages that place their frames by hand, each on the narrow and on the tall class.
TEST_F(QVChangePhoneLoginRoadTest, GoldenPasswordPhotoAndResultPages) {
    makeUser(true);
    struct Page {
        const char* stem;
        // A function instead of a ready page, because each page is built twice, once for each
        // screen class.
        std::function<std::shared_ptr<ViewController>()> make;
    };
    const Page pages[] = {
        {"pay_password",
         [] { return ViewController::make<QVVerifyPayPasswordOfChangePhoneViewController>(); }},
        {"photo", [] { return ViewController::make<QVVerifyPhotoOfChangePhoneViewController>(); }},
        {"result",
         [] {
             auto result = ViewController::make<QVResultOfChangePhoneViewController>();
             result->setChangingPhoneNumber(std::string(kNewPhone));
             return result;
         }},
    };
    for (int sizeClass : {1, 5}) {
        // Set before the page is made, so that frames computed while it loads already use this
        // class.
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        for (const auto& page : pages) {
            // Gives names such as "photo_class5", which pick the golden image and, through the
            // trace below, show up in a failure message.
            const std::string name = std::string(page.stem) + "_class" + std::to_string(sizeClass);
            SCOPED_TRACE(name);
            push(page.make());
            settle();
            // Takes the focus from any field, so that no keyboard or caret gets into the picture.
            endEditing(*window_, true);
            settle();
            window_->layoutIfNeeded();
            qvtest::expectWindowMatchesGolden(*window_, "app/QVChangePhone", name);
            // Each page starts from the same root, so nothing of the previous page stays on the
            // stack for the next picture.
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

}  // namespace
