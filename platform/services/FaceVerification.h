#pragma once
// The face-verification kit: started with a server-issued order; it asks its delegate for the
// screen to present its capture screen from and for its external parameters, then reports
// its end with a result code.
//
// Ordering and threading (main thread):
//  - start() never answers inside the call. On the main loop the kit then either calls the
//    failure callback (it could not start) or, in this order: asks the delegate for the
//    presenting screen, asks for the external parameters, calls the success callback (the
//    capture screen is up), and tells the delegate faceVerifyDidFinish. Each start gets
//    exactly one of those two endings.
//  - The delegate is held weakly; a delegate that has gone, or that gives no screen, makes
//    the start fail.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

// The screen an outside kit shows its own screen from; the kit only needs it to exist.
using PresentingScreen = std::shared_ptr<void>;

inline constexpr const char* kFaceVerifyErrorDomain = "FaceVerification";

// Result codes of a finished check.
enum FaceVerifyResultCode : int {
    FaceVerifyPassed = 0,
    FaceVerifyPassedForReview = 1,
    FaceVerifyNotPassed = 2,
    FaceVerifyUserCancelled = 3,
};

struct FaceVerifyUserInfo {
    std::string name;
    std::string idNo;
    std::string orderNo;
    std::string idType;
};

struct FaceVerifyExternalParams {
    bool showFailurePage = true;
    bool showSuccessPage = true;
    bool raiseBrightness = false;
    bool operator==(const FaceVerifyExternalParams&) const = default;
};

struct FaceVerifyResult {
    int resultCode = FaceVerifyPassed;
    std::string faceCode;
    std::string message;
    std::string sign;
};

class FaceVerificationDelegate {
  public:
    virtual ~FaceVerificationDelegate() = default;
    virtual PresentingScreen presentingScreenForFaceVerify() = 0;
    virtual FaceVerifyExternalParams externalParamsForFaceVerify() = 0;
    virtual void faceVerifyDidFinish(const FaceVerifyResult& result) = 0;
};

struct FaceVerifyStartRequest {
    std::string userId;
    std::string nonce;
    std::string sign;
    std::string appId;
    FaceVerifyUserInfo userInfo;
    std::string apiVersion;
    int verifyType = 0;
};

class FaceVerification {
  public:
    virtual ~FaceVerification() = default;
    virtual void setDelegate(std::weak_ptr<FaceVerificationDelegate> delegate) = 0;
    virtual void start(const FaceVerifyStartRequest& request, std::function<void()> success,
                       std::function<void(const Error& error)> failure) = 0;
};

class FaceVerificationStandIn : public StandIn, public FaceVerification {
  public:
    FaceVerificationStandIn();

    void setDelegate(std::weak_ptr<FaceVerificationDelegate> delegate) override;
    void start(const FaceVerifyStartRequest& request, std::function<void()> success,
               std::function<void(const Error& error)> failure) override;

    // Success finishes with the given result (default code 0); cancel finishes with
    // FaceVerifyUserCancelled; failure makes the start fail with the error.
    AnswerScript<FaceVerifyResult>& answers() { return answers_; }
    // The external parameters the delegate gave on the last start.
    std::optional<FaceVerifyExternalParams> lastExternalParams() const;

  protected:
    void resetState() override;

  private:
    std::weak_ptr<FaceVerificationDelegate> delegate_;
    std::optional<FaceVerifyExternalParams> lastParams_;
    AnswerScript<FaceVerifyResult> answers_;
};

}  // namespace platform::services
