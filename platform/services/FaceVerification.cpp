/*
 * Plays a face check from start to end: start records the order and posts a step that consults the
 * delegate, signals success and then delivers the result. A finished check passes through
 * reportVerdict, which may first post a signed verdict to a server and hold back the delegate's
 * ending until that request completes. The delegate, the scripts and the verdict channel are
 * shared under the mutex, which is released before calls to the delegate or the callbacks.
 */
#include "platform/services/FaceVerification.h"

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/services/FaceVendorVerdict.h"

namespace platform::services {

namespace {

// The holder's name as the record keeps it: its first character, then "*" (records can be
// printed; the ID number is hidden by describe()).
std::string faceRecordName(const std::string& name) {
    if (name.empty()) return name;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the loop extends the cut to a whole
    // character. "Élan" starts with C3 89: 0x89 & 0xC0 is 0x80, the cut moves to 2 and the result
    // is "É*".
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
    return name.substr(0, first) + "*";
}

}  // namespace

FaceVerificationStandIn::FaceVerificationStandIn() : StandIn("faceVerification") {}

void FaceVerificationStandIn::resetState() {
    delegate_.reset();
    lastParams_.reset();
    answers_ = AnswerScript<FaceVerifyResult>();
    verdictUrl_.clear();
    verdictKey_.clear();
    nextVerdict_ = VendorVerdict::AsTheCheckEnded;
}

void FaceVerificationStandIn::setVerdictChannel(std::string url, std::string key) {
    std::lock_guard lock(mutex_);
    verdictUrl_ = std::move(url);
    verdictKey_ = std::move(key);
}

void FaceVerificationStandIn::setNextVendorVerdict(VendorVerdict verdict) {
    std::lock_guard lock(mutex_);
    nextVerdict_ = verdict;
}

// Call this without holding the mutex: it locks for itself, and it may run `then` before
// returning.
void FaceVerificationStandIn::reportVerdict(const FaceVerifyStartRequest& request,
                                            const FaceVerifyResult& result,
                                            std::function<void()> then) {
    std::string url, key;
    VendorVerdict judged;
    {
        std::lock_guard lock(mutex_);
        url = verdictUrl_;
        key = verdictKey_;
        judged = nextVerdict_;
        // The override serves one check only. It is used up here even when no channel is set and
        // nothing gets reported.
        nextVerdict_ = VendorVerdict::AsTheCheckEnded;
    }
    if (url.empty() || judged == VendorVerdict::Silent) return then();
    FaceVendorVerdict verdict{request.userInfo.orderNo, request.userId, false};
    // By default codes 0 and 1 pass and any other code does not. An override ignores the code: a
    // check that ended with 2 is still reported as passed under VendorVerdict::Passed.
    verdict.passed = judged == VendorVerdict::AsTheCheckEnded
                         ? result.resultCode == FaceVerifyPassed ||
                               result.resultCode == FaceVerifyPassedForReview
                         : judged == VendorVerdict::Passed;
    {
        std::lock_guard lock(mutex_);
        // Only the order and the judgement are recorded; the key and the signature stay out of the
        // record.
        record("vendorVerdict", {{"orderNo", verdict.orderNo}, {"passed", verdict.passed}});
    }
    HttpRequest post;
    post.method = HttpMethod::Post;
    post.url = url;
    post.headers.set("Content-Type", "application/json");
    const std::string body = platform::Json::dump(verdict.signedJson(key));
    post.body.assign(body.begin(), body.end());
    post.timeout = 10;
    // The report is the vendor's business: whatever its answer, the check has ended.
    auto current = stillCurrent();
    HttpClient::shared().send(std::move(post),
                              [current, then = std::move(then)](const HttpResponse&) {
                                  if (current()) then();
                              });
}

void FaceVerificationStandIn::setDelegate(std::weak_ptr<FaceVerificationDelegate> delegate) {
    std::lock_guard lock(mutex_);
    record("setDelegate", {{"hasDelegate", !delegate.expired()}});
    delegate_ = std::move(delegate);
}

void FaceVerificationStandIn::start(const FaceVerifyStartRequest& request,
                                    std::function<void()> success,
                                    std::function<void(const Error& error)> failure) {
    std::lock_guard lock(mutex_);
    record("start", {{"userId", request.userId},
                     {"nonce", request.nonce},
                     {"sign", request.sign},
                     {"appId", request.appId},
                     {"userInfo",
                      {{"name", faceRecordName(request.userInfo.name)},
                       {"idNo", request.userInfo.idNo},
                       {"orderNo", request.userInfo.orderNo},
                       {"idType", request.userInfo.idType}}},
                     {"apiVersion", request.apiVersion},
                     {"verifyType", request.verifyType}});
    // The answer is drawn before the order is checked, so a refused order also uses up one
    // scripted answer.
    Answer<FaceVerifyResult> answer = answers_.next();
    // The kit's own service refuses an order it cannot check.
    if (request.userInfo.orderNo.empty() || request.appId.empty() || request.sign.empty()) {
        answer = Answer<FaceVerifyResult>::failure(
            serviceError(kFaceVerifyErrorDomain, 1001, "invalid order"));
    }
    answerLocked([this, request, answer, success = std::move(success),
                  failure = std::move(failure)] {
        auto fail = [&](const Error& e) {
            if (failure) failure(e);
        };
        // A failure, scripted or from a refused order, ends here before the delegate is asked for
        // anything.
        if (answer.outcome == Outcome::Failure) return fail(answer.error);
        std::shared_ptr<FaceVerificationDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
            // The strong reference keeps the delegate alive through the rest of this step, even if
            // its owner lets go during a callback.
            delegate = delegate_.lock();
        }
        if (!delegate || !delegate->presentingScreenForFaceVerify()) {
            return fail(serviceError(kFaceVerifyErrorDomain, 1002, "no screen to present from"));
        }
        FaceVerifyExternalParams params = delegate->externalParamsForFaceVerify();
        {
            std::lock_guard lock(mutex_);
            lastParams_ = params;
        }
        // Success means the capture screen came up, not that the check passed, so it is also
        // called before a cancelled ending.
        if (success) success();
        FaceVerifyResult result = answer.value;
        if (answer.outcome == Outcome::Cancel) {
            result = FaceVerifyResult{FaceVerifyUserCancelled, "", "user cancelled", ""};
            // A cancelled check skips reportVerdict, so a verdict override set for the next check
            // stays in force.
            return delegate->faceVerifyDidFinish(result);
        }
        // The report may take a while, so only a weak reference waits for it. If the delegate is
        // gone by then, the ending is dropped quietly.
        std::weak_ptr<FaceVerificationDelegate> weakDelegate = delegate;
        reportVerdict(request, result, [weakDelegate, result] {
            if (auto heard = weakDelegate.lock()) heard->faceVerifyDidFinish(result);
        });
    });
}

std::optional<FaceVerifyExternalParams> FaceVerificationStandIn::lastExternalParams() const {
    std::lock_guard lock(mutex_);
    // Holds the parameters from the latest start that got as far as asking for them; a start that
    // fails earlier leaves the previous value.
    return lastParams_;
}

}  // namespace platform::services
