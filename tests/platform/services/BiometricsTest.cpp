/*
 * Exercises AuthenticationContext against a scripted biometric device: policy checks, prompts,
 * lockout, invalidation and the release of protected keychain items. A test sets the device state
 * or supplies an answer, starts an evaluation whose callback appends to a vector, then runs the
 * main loop, since replies are expected only from there. Lockout belongs to the device and so
 * carries over from one context to the next, while a successful prompt counts only for the context
 * that showed it. Replies pile up in order within a test, so the vector's size shows both that a
 * reply came and that it came once.
 */
#include <optional>
#include <vector>

#include "ServicesFixture.h"
#include "platform/foundation/Keychain.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using namespace platform::services;
using platform::Error;
using svc_test::ServicesTest;

namespace {

// Holds a copy of what one callback received, so the result can be checked after the callback has
// returned.
struct Reply {
    bool success = false;
    std::optional<Error> error;
};

class BiometricsTest : public ServicesTest {
  protected:
    BiometricsStandIn& device() { return services().biometrics(); }
    // The lambda keeps a reference to the vector, so the vector must outlive every evaluation
    // still pending. It appends instead of overwriting, which makes a duplicate reply visible as
    // an extra element.
    LAReply collect(std::vector<Reply>& into) {
        return [&into](bool ok, const std::optional<Error>& e) { into.push_back({ok, e}); };
    }
    // Gives 0 when the reply carries no error, which lets successes and failures share one
    // comparison in the table tests.
    static long codeOf(const Reply& r) { return r.error ? r.error->code : 0; }
};

TEST_F(BiometricsTest, CanEvaluatePolicyReportsTheDeviceStateWithThePlatformCodes) {
    struct Case {
        const char* name;
        BiometryType type;
        bool enrolled, passcode, lockedOut;
        LAPolicy policy;
        long expectedCode;  // 0: can evaluate
        // The type the context reports after the question, which is expected even when the answer
        // is a refusal.
        BiometryType expectedType;
    };
    const auto bio = LAPolicy::DeviceOwnerAuthenticationWithBiometrics;
    const auto owner = LAPolicy::DeviceOwnerAuthentication;
    // The rows vary a ready device one condition at a time. The two locked-out rows have identical
    // device state and differ only in policy: biometrics gives LAErrorBiometryLockout, while the
    // owner policy gives 0 because the passcode can still be used. A missing passcode fails both
    // policies.
    const Case cases[] = {
        {"touch id ready", BiometryType::TouchID, true, true, false, bio, 0, BiometryType::TouchID},
        {"face id ready", BiometryType::FaceID, true, true, false, bio, 0, BiometryType::FaceID},
        {"no hardware", BiometryType::None, true, true, false, bio, LAErrorBiometryNotAvailable,
         BiometryType::None},
        {"not enrolled", BiometryType::FaceID, false, true, false, bio, LAErrorBiometryNotEnrolled,
         BiometryType::FaceID},
        {"no passcode", BiometryType::TouchID, true, false, false, bio, LAErrorPasscodeNotSet,
         BiometryType::TouchID},
        {"locked out", BiometryType::TouchID, true, true, true, bio, LAErrorBiometryLockout,
         BiometryType::TouchID},
        {"passcode policy while locked out", BiometryType::TouchID, true, true, true, owner, 0,
         BiometryType::TouchID},
        {"passcode policy without passcode", BiometryType::TouchID, true, false, false, owner,
         LAErrorPasscodeNotSet, BiometryType::TouchID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one device, so each starts from a reset and then sets all four state
        // values itself.
        device().reset();
        device().setBiometryType(c.type);
        device().setEnrolled(c.enrolled);
        device().setPasscodeSet(c.passcode);
        device().setLockedOut(c.lockedOut);
        // Each row needs a new context, because the type must read None until that context has
        // asked.
        AuthenticationContext context;
        EXPECT_EQ(context.biometryType(), BiometryType::None) << "unknown before asking";
        Error error;
        EXPECT_EQ(context.canEvaluatePolicy(c.policy, &error), c.expectedCode == 0);
        // Checked on success as well: a row with expectedCode 0 requires the error to hold code 0
        // after the call.
        EXPECT_EQ(error.code, c.expectedCode);
        if (c.expectedCode != 0) {
            EXPECT_EQ(error.domain, kLAErrorDomain);
        }
        // A refusal still fills in the type. The "not enrolled" row returns false with
        // LAErrorBiometryNotEnrolled, yet must report FaceID here.
        EXPECT_EQ(context.biometryType(), c.expectedType);
    }
}

TEST_F(BiometricsTest, EachAnswerReachesTheReplyOnceOnTheMainLoop) {
    struct Case {
        const char* name;
        Answer<NoValue> answer;
        bool success;
        long code;
    };
    // The last row builds its Error directly instead of through laError, and the domain check
    // below applies to it too.
    const Case cases[] = {
        {"match", Answer<NoValue>::success(), true, 0},
        {"user cancel", Answer<NoValue>::cancel(), false, LAErrorUserCancel},
        {"fallback", Answer<NoValue>::failure(laError(LAErrorUserFallback)), false,
         LAErrorUserFallback},
        {"no match", Answer<NoValue>::failure(laError(LAErrorAuthenticationFailed)), false,
         LAErrorAuthenticationFailed},
        {"system cancel", Answer<NoValue>::failure(Error{"", LAErrorSystemCancel, ""}), false,
         LAErrorSystemCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device().answers().enqueue(c.answer);
        std::vector<Reply> replies;
        AuthenticationContext context;
        context.setLocalizedFallbackTitle("输入支付密码");
        context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics,
                               "请验证指纹，用于橙木舟支付", collect(replies));
        // The answer is already queued, but the reply must not run inside the evaluatePolicy call
        // itself.
        EXPECT_TRUE(replies.empty());
        runLoop();
        // The second run gives a repeated reply the chance to show up; the size must still be 1
        // afterwards.
        runLoop();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].success, c.success);
        EXPECT_EQ(codeOf(replies[0]), c.code);
        if (!c.success) {
            EXPECT_EQ(replies[0].error->domain, kLAErrorDomain);
        }
    }
    // Only the most recent call is looked at, so these checks cover the prompt of the last row.
    auto prompt = device().lastCall("evaluatePolicy");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->args["reason"], "请验证指纹，用于橙木舟支付");
    EXPECT_EQ(prompt->args["fallbackTitle"], "输入支付密码");
    EXPECT_EQ(prompt->args["prompted"], true);
}

TEST_F(BiometricsTest, LockoutBlocksBiometricsUntilThePasscodeIsEntered) {
    // The lock comes from the answer itself: this test never calls setLockedOut, yet the device
    // must be locked once the failure is delivered.
    device().answers().enqueue(Answer<NoValue>::failure(laError(LAErrorBiometryLockout)));
    std::vector<Reply> replies;
    AuthenticationContext first;
    first.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                         collect(replies));
    runLoop();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(codeOf(replies[0]), LAErrorBiometryLockout);
    EXPECT_TRUE(device().isLockedOut());

    // A locked-out device refuses at once, shows no prompt and uses no scripted answer.
    device().answers().enqueue(Answer<NoValue>::success());
    // A different context is used to show that the lock is held by the device and not by the
    // context that failed.
    AuthenticationContext second;
    Error error;
    EXPECT_FALSE(
        second.canEvaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, &error));
    EXPECT_EQ(error.code, LAErrorBiometryLockout);
    second.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                          collect(replies));
    // Read before the loop runs, so the call must be recorded at once even though its reply
    // arrives later.
    EXPECT_EQ(device().lastCall("evaluatePolicy")->args["prompted"], false);
    runLoop();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(codeOf(replies[1]), LAErrorBiometryLockout);

    // The passcode road: the access control asks for the passcode and lifts the lock.
    AuthenticationContext passcode;
    // No new answer is queued here. The success queued before the refusal is still unused and
    // answers this passcode prompt.
    passcode.evaluateAccessControl(AccessControl{}, AccessControlOperation::UseItem, "unlock",
                                   collect(replies));
    runLoop();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[2].success);
    EXPECT_FALSE(device().isLockedOut());
    EXPECT_TRUE(AuthenticationContext().canEvaluatePolicy(
        LAPolicy::DeviceOwnerAuthenticationWithBiometrics));
}

TEST_F(BiometricsTest, InvalidateCancelsAPendingEvaluationAndRefusesLaterOnes) {
    device().setHoldsAnswers(true);
    std::vector<Reply> replies;
    AuthenticationContext context;
    context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                           collect(replies));
    // Invalidation comes while the answer is still held. Releasing the answer afterwards must not
    // add a second reply, so the one reply is LAErrorAppCancel.
    context.invalidate();
    device().releaseAllAnswers();
    runLoop();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(codeOf(replies[0]), LAErrorAppCancel);

    device().setHoldsAnswers(false);
    // Invalidation is lasting: a new evaluation on the same context still replies through the
    // loop, but with LAErrorInvalidContext instead of LAErrorAppCancel.
    context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                           collect(replies));
    runLoop();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(codeOf(replies[1]), LAErrorInvalidContext);
}

TEST_F(BiometricsTest, AHeldAnswerWaitsForTheSimulatorsBiometricAnswer) {
    device().setHoldsAnswers(true);
    device().answers().enqueue(Answer<NoValue>::cancel());
    std::vector<Reply> replies;
    {
        AuthenticationContext context;  // the prompt outlives its context
        context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                               collect(replies));
    }
    // Moving the loop forward does not free a held answer; only the release below does, and the
    // cancel queued at the start then decides the result.
    platform::RunLoop::main().advance(30);
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(device().releaseNextAnswer());
    runLoop();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(codeOf(replies[0]), LAErrorUserCancel);
}

TEST_F(BiometricsTest, APersonAnswersAWaitingPromptAndThePasscodePromptAfterALockout) {
    // In this mode no answer is queued beforehand; the prompt stays up until answerPrompt supplies
    // one.
    device().setWaitsForUser(true);
    std::vector<Reply> replies;
    AuthenticationContext context;
    context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                           collect(replies));
    platform::RunLoop::main().advance(60);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(device().waitingPromptCount(), 1u);

    device().answerPrompt(Answer<NoValue>::failure(laError(LAErrorBiometryLockout)));
    runLoop();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(codeOf(replies[0]), LAErrorBiometryLockout);
    EXPECT_TRUE(device().isLockedOut());

    // The passcode prompt waits as well; a cancel keeps the lock, a yes lifts it.
    AuthenticationContext passcode;
    passcode.evaluateAccessControl(AccessControl{}, AccessControlOperation::UseItem, "unlock",
                                   collect(replies));
    // The count is 1 and not 2 because the earlier prompt went away when it was answered. The lock
    // does not stop this prompt from appearing.
    EXPECT_EQ(device().waitingPromptCount(), 1u);
    device().answerPrompt(Answer<NoValue>::cancel());
    runLoop();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(codeOf(replies[1]), LAErrorUserCancel);
    EXPECT_TRUE(device().isLockedOut());
    AuthenticationContext again;
    again.evaluateAccessControl(AccessControl{}, AccessControlOperation::UseItem, "unlock",
                                collect(replies));
    device().answerPrompt(Answer<NoValue>::success());
    runLoop();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[2].success);
    EXPECT_FALSE(device().isLockedOut());

    // With no prompt up, an answer is kept for the next one; an invalidated context's
    // waiting prompt goes away with AppCancel.
    device().answerPrompt(Answer<NoValue>::success());
    AuthenticationContext next;
    // Biometrics works again because the passcode success above lifted the lock. The kept answer
    // is used up during this call, so no prompt is waiting even before the loop runs.
    next.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                        collect(replies));
    EXPECT_EQ(device().waitingPromptCount(), 0u);
    runLoop();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_TRUE(replies[3].success);
    AuthenticationContext dropped;
    // The kept answer is already spent, so this prompt waits until the invalidation ends it.
    dropped.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "unlock",
                           collect(replies));
    dropped.invalidate();
    runLoop();
    EXPECT_EQ(device().waitingPromptCount(), 0u);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(codeOf(replies[4]), LAErrorAppCancel);
}

TEST_F(BiometricsTest, AProtectedItemIsReleasedOnlyToAContextWhoseBiometricPromptSaidYes) {
    platform::testing::SandboxTestHome home;
    const std::vector<std::uint8_t> secret{'s', 'e', 'c', 'r', 'e', 't'};
    const AccessControl biometry{kAccessibleWhenUnlockedThisDeviceOnly, AccessControlBiometryAny};
    // Must stop the test on failure: without a stored item, the refusals below would pass for the
    // wrong reason.
    ASSERT_TRUE(AuthenticationContext::addProtectedItem("svc", "user", secret, biometry));
    // The plain read never hands it out.
    EXPECT_FALSE(platform::Keychain::item("svc", "user"));

    struct Case {
        const char* name;
        bool passcodeRoad;  // the device passcode instead of the biometric prompt
        Answer<NoValue> answer;
        bool released;
    };
    // In the last row the evaluation is answered with success but the item stays closed, because
    // it was stored with AccessControlBiometryAny and a passcode is not a biometric match.
    const Case cases[] = {
        {"biometric yes", false, Answer<NoValue>::success(), true},
        {"biometric no", false, Answer<NoValue>::failure(laError(LAErrorAuthenticationFailed)),
         false},
        {"biometric cancel", false, Answer<NoValue>::cancel(), false},
        {"passcode yes", true, Answer<NoValue>::success(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context per row keeps the success of the first row from opening the item in later
        // ones.
        AuthenticationContext context;
        EXPECT_FALSE(context.copyProtectedItem("svc", "user"));  // nothing evaluated yet
        device().answers().enqueue(c.answer);
        std::vector<Reply> replies;
        if (c.passcodeRoad) {
            context.evaluateAccessControl(AccessControl{}, AccessControlOperation::UseItem, "pay",
                                          collect(replies));
        } else {
            context.evaluatePolicy(LAPolicy::DeviceOwnerAuthenticationWithBiometrics, "pay",
                                   collect(replies));
        }
        // The answer has to be delivered before the read, since the context has proved nothing
        // until then.
        runLoop();
        auto released = context.copyProtectedItem("svc", "user");
        EXPECT_EQ(released.has_value(), c.released);
        if (released) {
            EXPECT_EQ(*released, secret);
        }
        // Another context has proved nothing, and an invalidated one releases nothing.
        EXPECT_FALSE(AuthenticationContext().copyProtectedItem("svc", "user"));
        // In the "biometric yes" row this withdraws a release that had just worked; in the others
        // the item was closed already.
        context.invalidate();
        EXPECT_FALSE(context.copyProtectedItem("svc", "user"));
    }
    // Refused reads are recorded too: the last call is the one made on the invalidated context of
    // the final row.
    EXPECT_EQ(device().lastCall("copyProtectedItem")->args["released"], false);
}

}  // namespace
