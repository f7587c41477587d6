#include "platform/services/FaceVerification.h"

namespace platform::services {

namespace {

// The holder's name as the record keeps it: its first character, then "*" (records can be
// printed; the ID number is hidden by describe()).
std::string faceRecordName(const std::string& name) {
    if (name.empty()) return name;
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
    Answer<FaceVerifyResult> answer = answers_.next();
    // The kit's own service refuses an order it cannot check.
    if (request.userInfo.orderNo.empty() || request.appId.empty() || request.sign.empty()) {
        answer = Answer<FaceVerifyResult>::failure(
            serviceError(kFaceVerifyErrorDomain, 1001, "invalid order"));
    }
    answerLocked([this, answer, success = std::move(success), failure = std::move(failure)] {
        auto fail = [&](const Error& e) {
            if (failure) failure(e);
        };
        if (answer.outcome == Outcome::Failure) return fail(answer.error);
        std::shared_ptr<FaceVerificationDelegate> delegate;
        {
            std::lock_guard lock(mutex_);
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
        if (success) success();
        FaceVerifyResult result = answer.value;
        if (answer.outcome == Outcome::Cancel) {
            result = FaceVerifyResult{FaceVerifyUserCancelled, "", "user cancelled", ""};
        }
        delegate->faceVerifyDidFinish(result);
    });
}

std::optional<FaceVerifyExternalParams> FaceVerificationStandIn::lastExternalParams() const {
    std::lock_guard lock(mutex_);
    return lastParams_;
}

}  // namespace platform::services
