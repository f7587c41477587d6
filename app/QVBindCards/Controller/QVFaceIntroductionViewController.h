#pragma once
// QVFaceIntroductionViewController
// The one face-verification screen: a picture, "请确保是%@本人操作" with the holder's name and
// one button. A tap obtains a face order (by type), starts the face-verification kit with
// it, and once the kit has finished (result code 0 or 1) sends the flow's result request;
// the server's answer decides. On success it shows "添加成功" and moves on to the flow's
// next page, staying on the stack beneath it.
//
// Types: 4, the binding of a risky debit card, sends its own order and result requests
// ("v2/bankCard/bind/verify", "v1/bankCard/bind/faceAuth") and on success runs the
// opener's bindCardWithFaceAuthEventBlock. 3, a card change, sends its own too
// ("v1/bankCard/change/face/tradeNo", ".../face/auth") and by the result's securityLevel
// pushes the photo review (1) or the change's result page (opened by class name) with the
// new card of takePhotoPassby. Types 1 and 2 (credit-card add) take their requests from the
// opener through QVFaceVerifyOpenerRequests; their next page is opened by class name. A page
// nobody registered gives the user a message instead.
//
// Guarantees:
//  - Main thread only. Nothing is sent while no user is logged in.
//  - Request completions and the kit's callbacks hold the screen weakly: an answer after
//    the screen has gone does nothing.
//  - After any failure the screen stays as it was and the button works again.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVCommon/QVScreenNames.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Model/QVFaceSignUpPassby.h"
#include "QVBindCards/Model/QVTakePhotoPassby.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/services/FaceVerification.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

inline constexpr const char KQVFaceIntroductionString[] = "刷脸验证";
inline constexpr const char KQVFaceSDKIdentityType[] = "01";

// The order and result requests of the flows whose pages live above this feature (credit-card
// add, card change). The opener hands an implementation to the screen; each completion runs
// once on the main loop.
class QVFaceVerifyOpenerRequests {
  public:
    // failed, the error when failed, the order when not.
    using OrderCompletion = std::function<void(bool failed, std::optional<QVRequestError> error,
                                               std::optional<QVFaceOrder> order)>;
    // failed, the error when failed, and the card change's "securityLevel" (0 otherwise).
    using ResultCompletion = std::function<void(bool failed, std::optional<QVRequestError> error,
                                                std::int64_t securityLevel)>;
    virtual ~QVFaceVerifyOpenerRequests() = default;
    // Types 2 and 3: a new face order for the card of the record.
    virtual void loadFaceOrder(const QVFaceSignUpPassby& passby, OrderCompletion completion) = 0;
    // Types 1 to 3: the result of the finished check for the record's tradeNo.
    virtual void sendFaceResult(const QVFaceSignUpPassby& passby, ResultCompletion completion) = 0;
};

// The names under which the next pages of types 1 to 3 above this feature are registered
// (QVAppRoutes).
inline constexpr const char KQVChangeCardResultViewControllerName[] =
    "QVChangeCardResultViewController";
// The message when a next page is not available in this build.
inline constexpr const char KQVFacePageUnavailableMessage[] = "该功能暂未开放，请稍后再试";

class QVFaceIntroductionViewController : public QVBaseViewController,
                                         public platform::services::FaceVerificationDelegate {
  public:
    using BindCardWithFaceAuthEventBlock = std::function<void()>;

    static constexpr const char* kNextButtonTitle = "刷 脸 验 证";
    static constexpr const char* kWarningFormat = "请确保是%@本人操作";
    static constexpr const char* kSuccessMessage = "添加成功";
    static constexpr const char* kFailureTitle = "认证失败";
    static constexpr const char* kFailureMessage = "正对手机，更容易成功";
    static constexpr const char* kRetryTitle = "再试一次";
    static constexpr const char* kKnownTitle = "知道了";

    void viewDidLoad() override;

    // ---- Opener
    const std::shared_ptr<QVFaceSignUpPassby>& faceSignUpPassby() const {
        return faceSignUpPassby_;
    }
    void setFaceSignUpPassby(std::shared_ptr<QVFaceSignUpPassby> passby) {
        faceSignUpPassby_ = std::move(passby);
    }
    QVFaceVerifyViewType viewType() const { return viewType_; }
    void setViewType(QVFaceVerifyViewType type) { viewType_ = type; }
    // Type 3: the card change's record of the new card, handed on to its next pages.
    const std::shared_ptr<QVTakePhotoPassby>& takePhotoPassby() const { return takePhotoPassby_; }
    void setTakePhotoPassby(std::shared_ptr<QVTakePhotoPassby> passby) {
        takePhotoPassby_ = std::move(passby);
    }
    // Type 4: continues the binding as a success.
    void setBindCardWithFaceAuthEventBlock(BindCardWithFaceAuthEventBlock block) {
        bindCardWithFaceAuthEventBlock_ = std::move(block);
    }
    // Types 1 and 2 (types 3 and 4 make their own when none is set).
    void setOpenerRequests(std::shared_ptr<QVFaceVerifyOpenerRequests> requests) {
        openerRequests_ = std::move(requests);
    }

    // ---- Actions
    void handleNextButtonEvent(QVSender sender);

    // ---- Face-verification kit delegate
    platform::services::PresentingScreen presentingScreenForFaceVerify() override;
    platform::services::FaceVerifyExternalParams externalParamsForFaceVerify() override;
    void faceVerifyDidFinish(const platform::services::FaceVerifyResult& result) override;

    // ---- Views
    std::shared_ptr<platform::ui::ImageView> faceIntroductionImageView() {
        return loaded(faceIntroductionImageView_);
    }
    std::shared_ptr<platform::ui::Label> warningLabel() { return loaded(warningLabel_); }
    std::shared_ptr<QVCommonButton> nextButton() { return loaded(nextButton_); }
    platform::ui::LayoutConstraintPtr faceImageViewTopConstraint() {
        return loaded(faceImageViewTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr warningLabelTopConstraint() {
        return loaded(warningLabelTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr warningLabelBottomConstraint() {
        return loaded(warningLabelBottomConstraint_);
    }

    // The introduction picture of a screen-size class.
    static std::string faceIntroductionImageName(long screenSizeType);

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    std::weak_ptr<QVFaceIntroductionViewController> weakSelf();

    void setUpSubViews();
    void startFaceVerify();
    void loadBindCardFaceOrder();
    void loadOpenerFaceOrder();
    void applyFaceOrder(const QVFaceOrder& order, bool takeEncodedName);
    void sendFaceResult();
    void handleFaceResultSuccess(std::int64_t securityLevel);
    void handleRequestFailure(const std::optional<QVRequestError>& error, bool isOrder);
    void showFaceFailureAlert();
    void showOverrunDialog();
    void continueAfterSuccess(std::int64_t securityLevel);
    // After a face result whose answer was lost: what the server holds, by the flow.
    void askServerAfterUnknownOutcome();
    void continueChangeCard(std::int64_t securityLevel);
    void ensureOwnRequests();
    void pushNamedScreen(const std::string& className, const std::any& params);

    std::shared_ptr<QVFaceSignUpPassby> faceSignUpPassby_ = std::make_shared<QVFaceSignUpPassby>();
    QVFaceVerifyViewType viewType_ = QVFaceVerifyViewTypeCreditCardAdd;
    std::shared_ptr<QVTakePhotoPassby> takePhotoPassby_;
    BindCardWithFaceAuthEventBlock bindCardWithFaceAuthEventBlock_;
    std::shared_ptr<QVFaceVerifyOpenerRequests> openerRequests_;

    std::shared_ptr<platform::ui::ImageView> faceIntroductionImageView_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    std::shared_ptr<QVCommonButton> nextButton_;
    platform::ui::LayoutConstraintPtr faceImageViewTopConstraint_;
    platform::ui::LayoutConstraintPtr warningLabelTopConstraint_;
    platform::ui::LayoutConstraintPtr warningLabelBottomConstraint_;
};
