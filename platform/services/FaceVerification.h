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
//  - The vendor's back end judges each check it ran and reports the verdict to the merchant's
//    server on its own path (FaceVendorVerdict.h), never through the phone. With a verdict
//    channel set, a check that ended (not one cancelled) is reported there first, and only
//    when that report has been answered (or failed) does the delegate hear faceVerifyDidFinish,
//    as with the real service. Without a channel nothing is reported.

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

    // Where the vendor's back end reports verdicts (the merchant's server address followed by
    // kFaceVendorVerdictPath) and the key it signs them with. An empty URL reports nothing.
    void setVerdictChannel(std::string url, std::string key);
    // What the vendor's back end reports for the next check that ends: by default its own
    // result (codes 0 and 1 pass); a test can make it judge otherwise (a phone that claims a
    // pass the vendor never gave) or stay silent.
    enum class VendorVerdict { AsTheCheckEnded, Passed, NotPassed, Silent };
    void setNextVendorVerdict(VendorVerdict verdict);

  protected:
    void resetState() override;

  private:
    // Reports the verdict of a finished check, then runs `then` on the main loop.
    void reportVerdict(const FaceVerifyStartRequest& request, const FaceVerifyResult& result,
                       std::function<void()> then);

    std::weak_ptr<FaceVerificationDelegate> delegate_;
    std::optional<FaceVerifyExternalParams> lastParams_;
    AnswerScript<FaceVerifyResult> answers_;
    std::string verdictUrl_;
    std::string verdictKey_;
    VendorVerdict nextVerdict_ = VendorVerdict::AsTheCheckEnded;
};

}  // namespace platform::services
