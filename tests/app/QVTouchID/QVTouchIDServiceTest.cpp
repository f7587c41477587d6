/*
 * Checks biometric unlock and payment from the prompt to what the user and the server see, with
 * scripted prompt answers and a test server. A test queues answers, starts an action, lets the
 * clock settle, then reads the prompts, requests, alerts and the outcome filled by the completion.
 * Answers are used up in order by biometric and passcode prompts alike, so they must be queued
 * before the action starts. Payment needs an enrolled user, because the secret made at enrolment
 * is what a successful prompt releases. The closing tests cover the stored list of users, the tip
 * counter and the word shown for the biometry.
 */
#include <cctype>
#include <regex>

#include "QVLayerMgr/QVLayerMgr.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"
#include "QVTouchID/Model/QVTouchIDPaymentBuilder.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "server/Sealing.h"
#include "tests/app/QVTouchID/QVTouchIDTestFixture.h"

namespace {

using namespace platform::services;

// The whole text must be 32 lowercase hex digits; a longer string holding such a run, or one with
// capitals, does not pass.
bool isSecretShaped(const std::string& text) {
    return std::regex_match(text, std::regex("[0-9a-f]{32}"));
}

// ---- Unlock, through the shell's real step

class QVTouchIDUnlockTest : public QVTouchIDTest {
  protected:
    // The switch is saved first, since unlocking does nothing without it, and the observer is in
    // place before the lock screen appears, so no success can go uncounted.
    void SetUp() override {
        QVTouchIDTest::SetUp();
        QVBaseLibCommon::saveStateValue(true, KQVTouchIDKey);
        successObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVLoginSuccessNotification, [this](const platform::Notification& note) {
                // Only a notification that carries the QVTouchID object counts; a login success
                // sent with another object is not a biometric unlock.
                if (note.objectAs<std::shared_ptr<QVTouchID>>()) ++unlocks_;
            });
        QVUserLoginMgr::sharedInstance().setupTouchIDViewController();
        settle();
    }
    // The text of a toast shown on the lock screen, if any.
    std::string lockScreenToast() {
        auto screen = lockScreen();
        if (!screen) return "";
        // Only direct subviews are searched, and a hidden toast counts as none.
        for (const auto& view : screen->view()->subviews()) {
            auto toast = std::dynamic_pointer_cast<QVToastView>(view);
            if (toast && !toast->isHidden()) return toast->text();
        }
        return "";
    }
    // Null when the lock screen is not on top of the window, even if the manager still holds its
    // controller; the tests read null as unlocked.
    std::shared_ptr<QVTouchIDViewController> lockScreen() {
        return QVUserLoginMgr::sharedInstance().touchIDViewControllerTopOfWindow()
                   ? QVUserLoginMgr::sharedInstance().touchIDViewController()
                   : nullptr;
    }

    platform::ObserverToken successObserver_;
    int unlocks_ = 0;
};

TEST_F(QVTouchIDUnlockTest, TheShellsUnlockStepAnswersEachBiometricOutcome) {
    struct Case {
        const char* name;
        std::vector<Answer<NoValue>> answers;  // biometric and passcode prompts, in order
        bool unlocked;
        std::size_t prompts, passcodePrompts;
        const char* toast;
    };
    const Case cases[] = {
        {"yes", {yes()}, true, 1, 0, ""},
        {"no match", {failure(LAErrorAuthenticationFailed)}, false, 1, 0, "指纹不匹配"},
        {"cancel", {cancel()}, false, 1, 0, ""},
        {"lock-out, passcode given, then yes",
         {failure(LAErrorBiometryLockout), yes(), yes()},
         true,
         2,
         1,
         ""},
        {"lock-out, passcode cancelled",
         {failure(LAErrorBiometryLockout), cancel()},
         false,
         1,
         1,
         ""},
        // A second lock-out in the same unlock asks for no second passcode.
        {"lock-out twice",
         {failure(LAErrorBiometryLockout), yes(), failure(LAErrorBiometryLockout)},
         false,
         2,
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompt counts are per case, so the log of the previous one has to go.
        biometrics().reset();
        // An unlocked case removes the screen and a failed one leaves it up, so it is set up again
        // only when needed.
        if (!lockScreen()) QVUserLoginMgr::sharedInstance().setupTouchIDViewController();
        settle();
        unlocks_ = 0;
        for (const auto& a : c.answers) answer(a);

        // The step is an installable function, so it is checked before the call.
        ASSERT_TRUE(QVApplicationSteps::shared().handleTouchIDUnlockEvent);
        QVApplicationSteps::shared().handleTouchIDUnlockEvent();
        // Settling twice gives the longest case, prompt, passcode and prompt again, time to reach
        // its end.
        settle();
        settle();

        // Exactly one notification for an unlock: a second would run the login success work twice.
        EXPECT_EQ(unlocks_, c.unlocked ? 1 : 0);
        EXPECT_EQ(lockScreen() == nullptr, c.unlocked);
        // Biometric and passcode prompts are counted apart. Lock-out, passcode, then yes makes two
        // biometric prompts and one for the passcode.
        EXPECT_EQ(prompts(), c.prompts);
        EXPECT_EQ(passcodePrompts(), c.passcodePrompts);
        EXPECT_EQ(lockScreenToast(), c.toast);
        // The last biometric prompt is read, so in the lock-out cases these texts are those of the
        // repeated prompt where there was one.
        auto prompt = biometrics().lastCall("evaluatePolicy");
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->args["reason"], "请验证指纹，用于解锁橙木舟");
        EXPECT_EQ(prompt->args["fallbackTitle"], "");
    }
}

TEST_F(QVTouchIDUnlockTest, WithoutTheSwitchTheEntryDoesNothingWhileTheActionExplains) {
    QVBaseLibCommon::saveStateValue(false, KQVTouchIDKey);
    // The shell's step stays silent with the switch off, as no prompt and no alert follow.
    QVApplicationSteps::shared().handleTouchIDUnlockEvent();
    settle();
    EXPECT_EQ(prompts(), 0u);
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());

    // Asking for the same unlock through the action itself raises an alert that explains the
    // missing switch, still without a prompt.
    QVTouchID::sharedInstance().handleTouchIDEvent(QVTouchIDActionTypeUnlock,
                                                   static_cast<QVCheckPaymentPwdType>(0), nullptr);
    settle();
    EXPECT_EQ(prompts(), 0u);
    EXPECT_EQ(alertTitle(), "未开启橙木舟指纹解锁");
    EXPECT_EQ(unlocks_, 0);
}

TEST_F(QVTouchIDUnlockTest, TheLockScreenHoldsTheLayersAndItsButtonsFollowTheGestureSwitch) {
    auto screen = lockScreen();
    ASSERT_TRUE(screen);
    // While the lock screen is up the birthday layer is held back; the check after the unlock
    // makes sure this hold is released.
    EXPECT_TRUE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    // Gesture lock off: one log-in-again button in the middle.
    EXPECT_FALSE(screen->middleReloginButton()->isHidden());
    EXPECT_TRUE(screen->leftGestureButton()->isHidden());
    EXPECT_TRUE(screen->rightReloginButton()->isHidden());
    EXPECT_TRUE(screen->middleLineView()->isHidden());

    // Counts the status check sent when the lock screen goes away: one after the unlock, a second
    // when the user changes to the gesture screen.
    int checks = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
        "KQVNewUserTransformStatusCheckNotification",
        [&](const platform::Notification&) { ++checks; });
    // Queued before the tap, as the button starts the prompt at once.
    answer(yes());
    screen->touchIdButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(unlocks_, 1);
    EXPECT_FALSE(lockScreen());
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());

    // With the gesture lock on, the next screen offers the gesture and the log-in-again pair.
    QVBaseLibCommon::saveStateValue(true, KQVGestureCodeKey);
    QVUserLoginMgr::sharedInstance().setupTouchIDViewController();
    settle();
    screen = lockScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->middleReloginButton()->isHidden());
    EXPECT_FALSE(screen->leftGestureButton()->isHidden());
    EXPECT_FALSE(screen->rightReloginButton()->isHidden());
    screen->leftGestureButton()->sendActionsForControlEvents(
        platform::ui::ControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(lockScreen());
    // The gesture screen takes over the window, so leaving the biometric screen this way doesn't
    // open the app.
    EXPECT_TRUE(QVUserLoginMgr::sharedInstance().gestureViewControllerTopOfWindow());
    EXPECT_EQ(checks, 2);
}

// ---- Payment

TEST_F(QVTouchIDTest, APaymentIsRefusedUntilBiometricPaymentIsOnForTheUser) {
    auto outcome = run(QVTouchIDActionTypePayment, 1);
    // The refusal is told by an alert alone: the completion is not called, so a caller must not
    // wait for it.
    EXPECT_EQ(outcome->calls, 0);
    EXPECT_EQ(prompts(), 0u);
    EXPECT_EQ(alertTitle(), "未开启橙木舟指纹支付");
}

TEST_F(QVTouchIDTest, PaymentAnswersByCheckTypeWithTheSecretOrTheServersPayToken) {
    enrol();
    // Read from the enrolment request, this is the value to compare with what each payment hands
    // back.
    const std::string secret = sentSecret();
    ASSERT_TRUE(isSecretShaped(secret)) << secret;
    struct Case {
        std::uint64_t checkType;
        bool serverCheck;
    };
    // Types 1 and 19 give the secret itself to the caller. Type 3 first sends it to the server and
    // hands back the token from the answer.
    for (const Case c : {Case{1, false}, Case{19, false}, Case{3, true}}) {
        SCOPED_TRACE(c.checkType);
        // Requests add up over the loop, so each round compares with its own start.
        const std::size_t checksBefore = requestsTo(KQVCheckPaymentPasswordPath);
        answer(yes());
        auto outcome = run(QVTouchIDActionTypePayment, c.checkType);
        ASSERT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(outcome->failure, QVTouchIDFailureTypeNone);
        // Types 1 and 19 must leave the count unchanged: for them the check is the caller's job.
        EXPECT_EQ(requestsTo(KQVCheckPaymentPasswordPath), checksBefore + (c.serverCheck ? 1 : 0));
        ASSERT_TRUE(outcome->result);
        if (c.serverCheck) {
            // The server's pay token, for the check the secret went in as password type 1.
            EXPECT_NE(*outcome->result, secret);
            EXPECT_FALSE(outcome->result->empty());
            const std::string body = lastBodyTo(KQVCheckPaymentPasswordPath);
            EXPECT_NE(body.find("password=" + secret), std::string::npos) << body;
            EXPECT_NE(body.find("checkType=3&passwordType=1"), std::string::npos) << body;
        } else {
            EXPECT_EQ(*outcome->result, secret);
        }
    }
    auto prompt = biometrics().lastCall("evaluatePolicy");
    EXPECT_EQ(prompt->args["reason"], "请验证指纹，用于橙木舟支付");
    EXPECT_EQ(prompt->args["fallbackTitle"], "输入支付密码");
}

TEST_F(QVTouchIDTest, PaymentFailuresEndWithThePasswordOrNothing) {
    enrol();
    struct Case {
        const char* name;
        std::vector<Answer<NoValue>> answers;
        // How often the completion runs; 0 means it is still pending, not that the payment failed.
        int calls;
        QVTouchIDFailureType failure;
        std::size_t passcodePrompts;
    };
    // A cancelled biometric prompt leaves the completion pending, while a cancelled passcode ends
    // the payment with a failure of its own. No match, the fallback button and a second lock-out
    // all lead to the payment password.
    const Case cases[] = {
        {"no match", {failure(LAErrorAuthenticationFailed)}, 1, QVTouchIDFailureTypeUsePassword, 0},
        {"fallback button", {failure(LAErrorUserFallback)}, 1, QVTouchIDFailureTypeUsePassword, 0},
        {"biometric prompt cancelled", {cancel()}, 0, QVTouchIDFailureTypeNone, 0},
        {"lock-out, passcode cancelled",
         {failure(LAErrorBiometryLockout), cancel()},
         1,
         QVTouchIDFailureTypePasscodeCancel,
         1},
        {"lock-out twice",
         {failure(LAErrorBiometryLockout), yes(), failure(LAErrorBiometryLockout)},
         1,
         QVTouchIDFailureTypeUsePassword,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        biometrics().reset();
        for (const auto& a : c.answers) answer(a);
        const std::size_t checksBefore = requestsTo(KQVCheckPaymentPasswordPath);
        auto outcome = run(QVTouchIDActionTypePayment, 3);
        settle();
        EXPECT_EQ(outcome->calls, c.calls);
        // Without a call the outcome still has its initial values, so they are not worth checking.
        if (c.calls) {
            EXPECT_FALSE(outcome->success);
            EXPECT_EQ(outcome->failure, c.failure);
            EXPECT_FALSE(outcome->result);
        }
        EXPECT_EQ(passcodePrompts(), c.passcodePrompts);
        // Check type 3 would ask the server after a yes, so an unchanged count shows that no
        // failed prompt gets that far.
        EXPECT_EQ(requestsTo(KQVCheckPaymentPasswordPath), checksBefore);
    }
    // The buy flow's own alert offers the password through the pending completion.
    auto outcome = std::make_shared<Outcome>();
    answer(cancel());
    QVTouchID::sharedInstance().handleTouchIDEvent(
        QVTouchIDActionTypePayment, static_cast<QVCheckPaymentPwdType>(1), into(outcome));
    settle();
    // The cancelled prompt left the completion waiting; this call is what ends it, once, with the
    // choice of the password.
    QVTouchID::sharedInstance().handleTouchIDAlertCompletion();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->failure, QVTouchIDFailureTypeUsePassword);
}

TEST_F(QVTouchIDTest, TheServersRefusalsOfTheCheckAreShownAndOneOffersThePassword) {
    enrol();
    // Makes the server refuse the next password check with the given code. The prompt is answered
    // yes and the check type is 3, because only that path reaches the server.
    auto refuse = [&](long code, const char* message) {
        qvserver::Fault fault;
        fault.kind = qvserver::Fault::Kind::Error;
        fault.errorCode = code;
        fault.message = message;
        fault.path = KQVCheckPaymentPasswordPath;
        server_->injectFault(fault);
        answer(yes());
        return run(QVTouchIDActionTypePayment, 3);
    };
    // A wrong or locked password: the server's message, no completion.
    auto wrong = refuse(-10401, "指纹支付验证失败");
    // The alert is the whole answer: the completion stays uncalled.
    EXPECT_EQ(wrong->calls, 0);
    EXPECT_EQ(QVAlertViewMgr::sharedAlertViewMgr().alertController()->message(),
              "指纹支付验证失败");
    QVAlertViewMgr::dismissAlertView();
    // This refusal leaves the user's entry alone, so the next payment can use biometrics again.
    EXPECT_TRUE(QVTouchID::touchIDPaymentAvailable());

    // No longer valid on this device: off at once, even when the user only closes the alert.
    auto invalid = refuse(-10302, "指纹支付已失效");
    EXPECT_EQ(invalid->calls, 0);
    // Read before any button is tapped, so the entry went with the refusal and not with the user's
    // choice.
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    tapAlertButton("我知道了");
    EXPECT_EQ(invalid->calls, 0);
    // The refusal has just removed the entry. Without saving it again, the next payment would stop
    // at the local alert and never reach the server.
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    auto again = refuse(-10302, "指纹支付已失效");
    tapAlertButton("使用支付密码");
    // Choosing the password runs the completion, where closing the same alert did not.
    EXPECT_EQ(again->calls, 1);
    EXPECT_EQ(again->failure, QVTouchIDFailureTypeUsePassword);

    // Any other refusal: a toast.
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    auto other = refuse(-10010, "系统繁忙");
    EXPECT_EQ(other->calls, 0);
    EXPECT_EQ(toastText(), "系统繁忙");
}

// ---- The secret

TEST_F(QVTouchIDTest, EachEnrolmentMakesANewSecretThatOnlyABiometricYesReleases) {
    enrol();
    const std::string first = sentSecret();
    enrol();
    const std::string second = sentSecret();
    EXPECT_TRUE(isSecretShaped(first));
    EXPECT_TRUE(isSecretShaped(second));
    // Enrolling the same user on the same device twice must not give the same value, so the secret
    // can't be worked out from either of them.
    EXPECT_NE(first, second);
    // Not the template credential of the user and device, and not readable as a plain item.
    EXPECT_NE(second, platform::toHex(platform::md5(userId_), false));
    // An ordinary read finds nothing, while the protected lookup on the next line does find the
    // item under the same service and user.
    EXPECT_FALSE(platform::Keychain::item(KQVTouchIDPaymentSecretService, userId_));
    EXPECT_TRUE(platform::Keychain::protectedItemForAuthentication(KQVTouchIDPaymentSecretService,
                                                                   userId_));

    // A refused prompt releases nothing: no result and no request carries it.
    answer(failure(LAErrorAuthenticationFailed));
    auto refused = run(QVTouchIDActionTypePayment, 1);
    EXPECT_FALSE(refused->result);
    // After a refusal the protected item is not even asked for, which is stronger than asking and
    // being denied.
    EXPECT_EQ(biometrics().lastCall("copyProtectedItem"), std::nullopt);
    answer(yes());
    auto paid = run(QVTouchIDActionTypePayment, 19);
    // The second enrolment's secret comes back, so it has replaced the first in the keychain.
    EXPECT_EQ(paid->result, second);
    EXPECT_EQ(biometrics().lastCall("copyProtectedItem")->args["released"], true);

    // Never in the user-defaults store, in memory or on disk.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.synchronize();
    EXPECT_EQ(defaults.dictionaryRepresentation().dump().find(second), std::string::npos);
    // The two skipped paths carry the secret by design, for registration and for the payment
    // check; in any other request it would be a leak.
    for (const auto& r : server_->core().requests()) {
        if (r.path == std::string("/app/") + KQVSetTouchIdPayPwdPath) continue;
        if (r.path == std::string("/app/") + KQVCheckPaymentPasswordPath) continue;
        EXPECT_EQ(r.body.find(second), std::string::npos) << r.path;
    }
}

TEST_F(QVTouchIDTest, TurningOnRegistersWithTheServerAndKeepsTheUserOffUntilSaved) {
    // Saved directly, without the server, so the test can see that starting the setting action
    // takes the entry away.
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    ASSERT_TRUE(QVTouchID::touchIDPaymentAvailable());
    // The road clears the entry first; a failed match ends it with failure 1 and no request.
    answer(failure(LAErrorAuthenticationFailed));
    auto mismatch = run(QVTouchIDActionTypeSetting, 0);
    EXPECT_EQ(mismatch->calls, 1);
    // A failed match has its own failure type here, whereas in a payment it leads to the password.
    EXPECT_EQ(mismatch->failure, QVTouchIDFailureTypeNotMatch);
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    EXPECT_EQ(requestsTo(KQVSetTouchIdPayPwdPath), 0u);

    answer(cancel());
    auto cancelled = run(QVTouchIDActionTypeSetting, 0);
    // A cancel does run the completion in this action, unlike in a payment, and its failure type
    // stays None.
    EXPECT_EQ(cancelled->calls, 1);
    EXPECT_EQ(cancelled->failure, QVTouchIDFailureTypeNone);

    answer(yes());
    auto on = run(QVTouchIDActionTypeSetting, 0);
    EXPECT_TRUE(on->success);

    EXPECT_EQ(requestsTo(KQVSetTouchIdPayPwdPath), 1u);
    const std::string body = lastBodyTo(KQVSetTouchIdPayPwdPath);
    EXPECT_TRUE(isSecretShaped(sentSecret())) << body;
    std::string upper = sentSecret();
    // The server's hash is of the uppercase form, so the secret sent in lowercase is raised before
    // the comparison. The cast to unsigned char is needed because std::toupper is undefined for
    // negative values.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(qvserver::secretMatches(registered(), upper)) << "kept as its salted hash";
    EXPECT_NE(body.find("packageName="), std::string::npos);
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());  // the caller saves after its check
    auto prompt = biometrics().lastCall("evaluatePolicy");
    EXPECT_EQ(prompt->args["reason"], "请验证指纹，用于开启指纹支付");

    // Without a payment password the server refuses and the road reports failure 0.
    server_->core().store().updateUserState(userId_, {{"paymentPasswordStatus", 0}});
    answer(yes());
    auto refused = run(QVTouchIDActionTypeSetting, 0);
    EXPECT_EQ(refused->calls, 1);
    EXPECT_FALSE(refused->success);
    // None is also the value after a success, so a caller has to read success first and can't rely
    // on the failure type alone.
    EXPECT_EQ(refused->failure, QVTouchIDFailureTypeNone);
    EXPECT_FALSE(toastText().empty());
}

// ---- Device list and tip counter

TEST_F(QVTouchIDTest, TheDeviceListKeepsTheFiveLatestUsers) {
    auto& account = QVUserAccount::sharedUserAccount();
    // Six users go into a list of five, so the oldest entry, u1, must fall out.
    for (int i = 1; i <= 6; ++i) {
        account.setUserId("u" + std::to_string(i));
        QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    }
    const nlohmann::json five = {entry("u2"), entry("u3"), entry("u4"), entry("u5"), entry("u6")};
    EXPECT_EQ(paymentList(), five);
    // Saving a listed user again changes nothing; asking for one moves it to the end.
    account.setUserId("u3");
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    // u3 was already listed and keeps its place in the middle.
    EXPECT_EQ(paymentList(), five);
    // This question also writes: it moves the user's entry to the end, from u2 u3 u4 u5 u6 to u2
    // u4 u5 u6 u3. A user who is asked about often is therefore the last to be pushed out.
    EXPECT_TRUE(QVTouchID::touchIDPaymentAvailable());
    EXPECT_EQ(paymentList().back(), entry("u3"));
    EXPECT_EQ(paymentList().size(), 5u);
    account.setUserId("u1");
    // u1 lost its entry to the limit and has to turn payment on again.
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    // A changed advertising identifier turns it off for everyone.
    account.setUserId("u3");
    // An entry holds for one advertising identifier, so u3 no longer matches although its user id
    // is the same.
    platform::DeviceIdentifiers::setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    // Clearing removes only the user's own entry; no biometrics, no payment.
    account.setUserId("u4");
    // Under the new identifier u4 has to be saved again; it lands at the end and the list stays at
    // five.
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    EXPECT_EQ(paymentList().size(), 5u);
    EXPECT_EQ(paymentList().back(), entry("u4"));
    QVTouchID::handleClearCurrentUserTouchIDPaymentIndexEvent();
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
    EXPECT_EQ(paymentList().size(), 4u);
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    // The entry has just been saved, so the refusal that follows can only come from the missing
    // biometry.
    biometrics().setBiometryType(BiometryType::None);
    EXPECT_FALSE(QVTouchID::touchIDPaymentAvailable());
}

TEST_F(QVTouchIDTest, TheTipComesWithTheFirstTradeAndAgainFifteenLater) {
    auto& account = QVUserAccount::sharedUserAccount();
    account.setUserId("tipper");
    // A counter that has not started gives no tip; it takes the first trade to bring it to 1.
    EXPECT_FALSE(QVTouchID::showTouchIDPaymentTipView());
    QVTouchID::addTouchIDPaymentTipNumber();
    EXPECT_TRUE(QVTouchID::showTouchIDPaymentTipView());
    int shown = 1;
    // Each trade is followed by the question, as in use, so one showing per cycle is counted and
    // the total includes the first trade's.
    for (int trade = 2; trade <= 17; ++trade) {
        QVTouchID::addTouchIDPaymentTipNumber();
        if (QVTouchID::showTouchIDPaymentTipView()) ++shown;
    }
    // 2..15 answer NO; 16 resets (NO); 17 is the counter's 1 again.
    EXPECT_EQ(shown, 2);
    // The counter is per user and never goes below zero.
    account.setUserId("other");
    // Taking away at zero must leave zero: the add that follows then gives 1 and the tip shows. A
    // counter that had gone to -1 would come back only to 0 and show nothing.
    QVTouchID::subtractTouchIDPaymentTipNumber();
    QVTouchID::addTouchIDPaymentTipNumber();
    EXPECT_TRUE(QVTouchID::showTouchIDPaymentTipView());
    // From 1 back to 0, so a trade that is taken back also takes back its tip.
    QVTouchID::subtractTouchIDPaymentTipNumber();
    EXPECT_FALSE(QVTouchID::showTouchIDPaymentTipView());
    // Turning payment on removes the counter and records the ever-on flag.
    QVTouchID::addTouchIDPaymentTipNumber();
    EXPECT_FALSE(QVTouchID::touchIDPaymentEverSetSuccess());
    QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    EXPECT_TRUE(QVTouchID::touchIDPaymentEverSetSuccess());
    // The counter's key is the common name followed by the user id, which is what keeps the users
    // apart.
    EXPECT_FALSE(
        QVBaseLibCommon::stateObjectForKey(std::string(KQVTouchIDPaymentTipNumberKey) + "other"));
    EXPECT_FALSE(QVTouchID::showTouchIDPaymentTipView());
}

TEST_F(QVTouchIDTest, TheWordFollowsTheDeviceAndHoldsForTheProcess) {
    biometrics().setBiometryType(BiometryType::FaceID);
    EXPECT_TRUE(QVTouchID::deviceSupportFaceID());
    EXPECT_EQ(QVTouchID::getQVLAContextTitle(), "面容");
    // The device now reports another biometry, so an unchanged word shows that the first answer
    // was kept.
    biometrics().setBiometryType(BiometryType::TouchID);
    EXPECT_EQ(QVTouchID::getQVLAContextTitle(), "面容");  // the first answer holds

    // Drops the kept word, so that the device is asked afresh.
    platform::ProcessState::resetInstance("QVTouchID");
    biometrics().setBiometryType(BiometryType::None);
    // With no biometry and size class 3 there is nothing to name. This empty answer is not kept,
    // as the next question already gives a word.
    EXPECT_EQ(QVTouchID::getQVLAContextTitle(), std::nullopt);
    // With no biometry reported, the screen class decides, and class 5 gives the word for the
    // face.
    platform::ui::Screen::mainScreen().setSizeClass(5);
    EXPECT_EQ(QVTouchID::getQVLAContextTitle(), "面容");
    // The screen is shared by the whole process, so the usual class is put back.
    platform::ui::Screen::mainScreen().setSizeClass(3);
}

}  // namespace
