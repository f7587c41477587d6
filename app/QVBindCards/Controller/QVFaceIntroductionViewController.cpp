/*
 * Takes the user through a face check: the button obtains an order or uses the one already there,
 * the face kit runs with it, the outcome is reported to the server, and the next page follows.
 * viewType_ picks the branch at nearly every step. faceSignUpPassby_ is the shared state: the
 * order is written into it, then the kit start and the result request read it, so it must be set
 * before the button is used. Callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVCardBoundCheck.h"
#include "QVBindCards/Controller/QVFaceBindCardRequests.h"
#include "QVBindCards/Controller/QVFaceChangeCardRequests.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/Controller/QVTakePhotoViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/media/Image.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
namespace services = platform::services;

namespace {

// Has its own dialog only when the order of a card change fails; elsewhere this code takes the
// ordinary path.
constexpr long kFaceOrderOverrunCode = -10505;
// Has its own alert only when the result request fails, not when an order does.
constexpr long kFaceNotPassedCode = -10501;
constexpr char kFaceApiVersion[] = "1.0.0";
constexpr double kFaceToastDelay = 1.5;
constexpr const char kFaceNotBoundMessage[] = "银行卡尚未绑定，请重新验证";

// Fills the first "%@" by hand: "A%@B" with "X" gives "AXB", and an empty name just removes the
// marker. The npos test matters because replace would throw on that position.
std::string faceWarningText(const std::string& encodedName) {
    std::string text = QVFaceIntroductionViewController::kWarningFormat;
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, encodedName);
    return text;
}

}  // namespace

// Three size types have a picture of their own; the rest, the 5S included, share
// faceIntroduction_2.
std::string QVFaceIntroductionViewController::faceIntroductionImageName(long screenSizeType) {
    switch (screenSizeType) {
        case KQVDeviceScreenSize4S:
            return "faceIntroduction_1";
        case KQVDeviceScreenSize6Plus:
            return "faceIntroduction_3";
        case KQVDeviceScreenSizeX:
            return "faceIntroduction_750x1448";
        default:
            return "faceIntroduction_2";
    }
}

// Needs a screen already owned by a shared_ptr, so it cannot be used from a constructor.
std::weak_ptr<QVFaceIntroductionViewController> QVFaceIntroductionViewController::weakSelf() {
    return std::static_pointer_cast<QVFaceIntroductionViewController>(shared_from_this());
}

void QVFaceIntroductionViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpSubViews();
}

void QVFaceIntroductionViewController::setUpSubViews() {
    setTitle(KQVFaceIntroductionString);
    navigationBar()->setBarTitle(KQVFaceIntroductionString);
    navigationBar()->setLeftBarItemTarget(
        std::static_pointer_cast<QVFaceIntroductionViewController>(shared_from_this()),
        &QVFaceIntroductionViewController::handleBackEvent);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFF1F2129));
    auto root = view();

    const long sizeType = static_cast<long>(QVDeviceInfo::deviceScreenSizeType());
    faceIntroductionImageView_ =
        View::make<ImageView>(platform::media::Image::named(faceIntroductionImageName(sizeType)));
    // Switched off for each view placed by the constraints below; otherwise its frame would
    // produce constraints that conflict with them.
    faceIntroductionImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    faceIntroductionImageView_->setContentMode(ContentMode::ScaleAspectFit);
    faceIntroductionImageView_->setAccessibilityIdentifier("faceIntroductionImageView");
    root->addSubview(faceIntroductionImageView_);

    warningLabel_ = View::make<Label>();
    warningLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    warningLabel_->setFont(QVFont::fontSize(15));
    warningLabel_->setTextColor(Color::white(1, 0.8));
    warningLabel_->setTextAlignment(TextAlignment::Center);
    warningLabel_->setAccessibilityIdentifier("faceWarningLabel");
    // Written once: a later order's encodedName does not change it.
    warningLabel_->setText(
        faceWarningText(faceSignUpPassby_ ? faceSignUpPassby_->encodedName : ""));
    root->addSubview(warningLabel_);

    nextButton_ = View::make<QVCommonButton>();
    nextButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    nextButton_->setCommonButtonStyle(0);
    nextButton_->setTitle(kNextButtonTitle, ControlStateNormal);
    nextButton_->setAccessibilityIdentifier("faceNextButton");
    root->addSubview(nextButton_);
    // The button belongs to the screen, so its handler must not own the screen in turn.
    auto weak = weakSelf();
    nextButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleNextButtonEvent(self->nextButton_);
        },
        ControlEventTouchUpInside);

    faceImageViewTopConstraint_ = faceIntroductionImageView_->topAnchor().constraintEqualToAnchor(
        root->topAnchor(), isIPhoneX() ? 88 : 64);
    warningLabelTopConstraint_ = warningLabel_->topAnchor().constraintEqualToAnchor(
        faceIntroductionImageView_->bottomAnchor(), 20);
    warningLabelBottomConstraint_ =
        nextButton_->topAnchor().constraintEqualToAnchor(warningLabel_->bottomAnchor(), 60);
    // The gaps start at 20 above the label and 60 below it. The small screens tighten both, for
    // example to 4 and 17 on the 4S, while the X only widens the lower one to 102.
    switch (sizeType) {
        case KQVDeviceScreenSize4S:
            warningLabelBottomConstraint_->setConstant(17);
            warningLabelTopConstraint_->setConstant(4);
            break;
        case KQVDeviceScreenSize5S:
            warningLabelBottomConstraint_->setConstant(30);
            warningLabelTopConstraint_->setConstant(4);
            break;
        case KQVDeviceScreenSizeX:
            warningLabelBottomConstraint_->setConstant(102);
            break;
        default:
            break;
    }
    // Activated after all three views have been added to root, since anchors need a common
    // ancestor. The image height follows the width: a root 320 wide gives 288. The trailing
    // constraints start from root so that their inset of 15 stays positive.
    LayoutConstraint::activateConstraints({
        faceImageViewTopConstraint_,
        faceIntroductionImageView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        faceIntroductionImageView_->trailingAnchor().constraintEqualToAnchor(
            root->trailingAnchor()),
        faceIntroductionImageView_->heightAnchor().constraintEqualToAnchor(root->widthAnchor(),
                                                                           0.9),
        warningLabelTopConstraint_,
        warningLabel_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
        root->trailingAnchor().constraintEqualToAnchor(warningLabel_->trailingAnchor(), 15),
        warningLabelBottomConstraint_,
        nextButton_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
        root->trailingAnchor().constraintEqualToAnchor(nextButton_->trailingAnchor(), 15),
        nextButton_->heightAnchor().constraintEqualToConstant(48),
    });
}

// ---- Button

void QVFaceIntroductionViewController::handleNextButtonEvent(QVSender sender) {
    (void)sender;
    // Types 2, 3 and 4 fetch a new order on each tap, while other types start with the order the
    // opener already put in the passby. That holds for their first run only, because
    // presentingScreenForFaceVerify changes such a type to 2.
    switch (viewType_) {
        case QVFaceVerifyViewTypeCreditCardAddAgain:
            QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01012");
            // The opener must have supplied openerRequests_ for this type, as ensureOwnRequests
            // creates none for it.
            loadOpenerFaceOrder();
            break;
        case QVFaceVerifyViewTypeChangeCard:
        case QVFaceVerifyViewTypeBindCard:
            loadBindCardFaceOrder();
            break;
        default:
            // The opener's order starts the kit as it is.
            QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01012");
            startFaceVerify();
            break;
    }
}

// The request object has to exist first, because loadOpenerFaceOrder returns silently without one.
void QVFaceIntroductionViewController::loadBindCardFaceOrder() {
    ensureOwnRequests();
    loadOpenerFaceOrder();
}

// Types 3 and 4 send requests of their own feature unless an opener (a test) set others.
void QVFaceIntroductionViewController::ensureOwnRequests() {
    // An object already there is kept, so retries go through the same one.
    if (openerRequests_) return;
    if (viewType_ == QVFaceVerifyViewTypeBindCard)
        openerRequests_ = QVFaceBindCardRequests::make();
    else if (viewType_ == QVFaceVerifyViewTypeChangeCard)
        openerRequests_ = QVFaceChangeCardRequests::make();
}

// Fetches an order, writes it into the passby and starts the kit. The early return comes before
// the loading animation, so there is nothing to hide again.
void QVFaceIntroductionViewController::loadOpenerFaceOrder() {
    if (!QVUserAccount::sharedUserAccount().isLoginned() || !openerRequests_) return;
    showLoadingAnimation();
    auto weak = weakSelf();
    openerRequests_->loadFaceOrder(
        *faceSignUpPassby_,
        [weak](bool failed, std::optional<QVRequestError> error, std::optional<QVFaceOrder> order) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            // A success without an order is treated as a failure too; its error may then be empty,
            // which handleRequestFailure allows for.
            if (failed || !order) {
                self->handleRequestFailure(error, true);
                return;
            }
            // Types 2 and 3 read the order's own display name; the binding keeps the opener's.
            self->applyFaceOrder(*order, self->viewType_ != QVFaceVerifyViewTypeBindCard);
            // Has to follow applyFaceOrder, because the kit's request is built from the passby.
            self->startFaceVerify();
        });
}

// Overwrites the order fields in place and leaves cardNo and simpleBankCode alone, so a retry can
// ask for another order with the same card.
void QVFaceIntroductionViewController::applyFaceOrder(const QVFaceOrder& order,
                                                      bool takeEncodedName) {
    auto& p = *faceSignUpPassby_;
    p.name = order.name;
    p.identity = order.identity;
    p.tradeNo = order.tradeNo;
    p.appId = order.appId;
    p.apiUserId = order.apiUserId;
    p.apiNonce = order.apiNonce;
    p.apiSign = order.apiSign;
    if (takeEncodedName) p.encodedName = order.encodedName;
}

// ---- Face-verification kit

void QVFaceIntroductionViewController::startFaceVerify() {
    auto& kit = services::Services::shared().faceVerification();
    auto self = std::static_pointer_cast<QVFaceIntroductionViewController>(shared_from_this());
    // Set before start, since the kit gets its presenting screen and reports its end through the
    // delegate. The kit is a shared service, so each start names this screen again, and weakly.
    kit.setDelegate(std::weak_ptr<services::FaceVerificationDelegate>(
        std::static_pointer_cast<services::FaceVerificationDelegate>(self)));
    const auto& p = *faceSignUpPassby_;
    services::FaceVerifyStartRequest request;
    request.userId = p.apiUserId;
    request.nonce = p.apiNonce;
    request.sign = p.apiSign;
    request.appId = p.appId;
    request.userInfo =
        services::FaceVerifyUserInfo{p.name, p.identity, p.tradeNo, KQVFaceSDKIdentityType};
    request.apiVersion = kFaceApiVersion;
    request.verifyType = 0;
    auto weak = weakSelf();
    // The first callback is empty because the outcome arrives in faceVerifyDidFinish. A failed
    // start only shows a toast and leaves the button for another try.
    kit.start(
        request, [] {},
        [weak](const platform::Error&) {
            if (auto screen = weak.lock()) screen->showTextToastView(KQVNetErrorMessage);
        });
}

// Besides returning the screen, this turns any type other than 3 and 4 into type 2. From then on a
// retry asks openerRequests_ for a new order instead of reusing the opener's first one.
services::PresentingScreen QVFaceIntroductionViewController::presentingScreenForFaceVerify() {
    if (viewType_ != QVFaceVerifyViewTypeChangeCard && viewType_ != QVFaceVerifyViewTypeBindCard)
        viewType_ = QVFaceVerifyViewTypeCreditCardAddAgain;
    return shared_from_this();
}

services::FaceVerifyExternalParams QVFaceIntroductionViewController::externalParamsForFaceVerify() {
    services::FaceVerifyExternalParams params;
    // Both of the kit's own result pages stay off, since this screen shows the outcome after the
    // server has answered.
    params.showFailurePage = false;
    params.showSuccessPage = false;
    params.raiseBrightness = true;
    return params;
}

void QVFaceIntroductionViewController::faceVerifyDidFinish(
    const services::FaceVerifyResult& result) {
    // Codes other than 0 and 1 (not passed, cancelled) leave the screen as it was.
    if (result.resultCode != services::FaceVerifyPassed &&
        result.resultCode != services::FaceVerifyPassedForReview)
        return;
    // The kit's result code only decides whether to send. The request carries the passby, so the
    // server's answer settles what happens next.
    sendFaceResult();
}

// ---- Result

void QVFaceIntroductionViewController::sendFaceResult() {
    // Checked again although the order needed it too, because the login may have ended while the
    // kit was running.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    ensureOwnRequests();
    if (!openerRequests_) return;
    showLoadingAnimation();
    auto weak = weakSelf();
    openerRequests_->sendFaceResult(
        *faceSignUpPassby_,
        [weak](bool failed, std::optional<QVRequestError> error, std::int64_t securityLevel) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            if (failed) {
                // Tested before the ordinary failures: a lost answer does not prove that the
                // server did nothing, so a failure message could be wrong. An empty error is
                // judged as a default QVRequestError.
                if (QVTradeOutcomeUnknown::isUnknown(error.value_or(QVRequestError()))) {
                    QVTradeOutcomeUnknown::show(self, [weak] {
                        if (auto again = weak.lock()) again->askServerAfterUnknownOutcome();
                    });
                    return;
                }
                self->handleRequestFailure(error, false);
                return;
            }
            self->handleFaceResultSuccess(securityLevel);
        });
}

// Does not send the face result again. The binding asks for the card status, and the other types
// lead to a page that shows what the server holds.
void QVFaceIntroductionViewController::askServerAfterUnknownOutcome() {
    switch (viewType_) {
        case QVFaceVerifyViewTypeBindCard:
            // The server's card status says whether the card is bound.
            QVCheckCardBoundAfterUnknownOutcome(
                std::static_pointer_cast<QVBaseViewController>(shared_from_this()),
                [](QVBaseViewController& screen, bool bound) {
                    // The cast holds because the check hands back the same page object it was
                    // given, which is this screen.
                    auto& page = static_cast<QVFaceIntroductionViewController&>(screen);
                    // Level 0 is enough here, as continueAfterSuccess reads the level for a card
                    // change only.
                    if (bound)
                        page.continueAfterSuccess(0);
                    else
                        page.showTextToastView(kFaceNotBoundMessage, kFaceToastDelay);
                });
            return;
        case QVFaceVerifyViewTypeChangeCard: {
            // The cards page reloads the bound card (and a review under way) as it shows;
            // without it, the form below starts the change again from the server's state.
            auto nav = navigationController();
            if (!nav) return;
            // Searches from the bottom of the stack and stops at the first cards page. The return
            // right after the pop also ends the loop, as the pop changes the stack being walked.
            for (const auto& screen : nav->viewControllers()) {
                if (!std::dynamic_pointer_cast<QVMyBankCardsViewController>(screen)) continue;
                nav->popToViewController(screen, true);
                return;
            }
            // A stack holding only its root has nothing to pop.
            if (nav->viewControllers().size() > 1) nav->popViewControllerAnimated(true);
            return;
        }
        default:
            // The credit-card list shows the cards the server holds.
            pushNamedScreen(KQVCreditCardListViewControllerName, false);
            return;
    }
}

// The next page waits for the success toast: the level is copied into the toast's callback, which
// moves on if the screen still exists.
void QVFaceIntroductionViewController::handleFaceResultSuccess(std::int64_t securityLevel) {
    auto weak = weakSelf();
    QVMarkToastViewController::showMarkToastInViewController(
        shared_from_this(), kSuccessMessage, true, [weak, securityLevel] {
            if (auto self = weak.lock()) self->continueAfterSuccess(securityLevel);
        });
}

void QVFaceIntroductionViewController::continueAfterSuccess(std::int64_t securityLevel) {
    switch (viewType_) {
        case QVFaceVerifyViewTypeChangeCard:
            continueChangeCard(securityLevel);
            break;
        case QVFaceVerifyViewTypeBindCard:
            // The opener decides what follows a binding; without a block the screen simply stays.
            if (bindCardWithFaceAuthEventBlock_) bindCardWithFaceAuthEventBlock_();
            break;
        default:
            // The credit-card list, whose back item returns to the root (backToLast NO).
            pushNamedScreen(KQVCreditCardListViewControllerName, false);
            break;
    }
}

// Level 1 leads to the photo page and any other level to the result page, including the 0 that
// stands for a missing level.
void QVFaceIntroductionViewController::continueChangeCard(std::int64_t securityLevel) {
    // An unset passby is replaced by an empty one, so both branches can read it without a null
    // test.
    auto passby = takePhotoPassby_ ? takePhotoPassby_ : std::make_shared<QVTakePhotoPassby>();
    if (securityLevel == 1) {
        auto nav = navigationController();
        if (!nav) return;
        auto photo = ViewController::make<QVTakePhotoViewController>();
        photo->setTakePhotoPassby(passby);
        nav->pushViewController(photo, true);
        return;
    }
    QVChangeCardResultParams result;
    // Without bank details the name and icon keep their defaults, while the card number below is
    // still filled in.
    if (passby->bankInfo) {
        result.bankcardName = passby->bankInfo->bankName;
        result.bankcardIconUrl = passby->bankInfo->bankIconImageUrl;
    }
    result.bankcardNumber = passby->cardNo;
    pushNamedScreen(KQVChangeCardResultViewControllerName, result);
}

// The parameters travel in a std::any, so the route has to read back exactly the type stored: a
// bool for the credit-card list, QVChangeCardResultParams for the change result.
void QVFaceIntroductionViewController::pushNamedScreen(const std::string& className,
                                                       const std::any& params) {
    auto next = QVAppRoutes::makeScreen(className, params);
    auto nav = navigationController();
    if (!next || !nav) {
        // That page is not part of this build: tell the user rather than stop silently.
        showTextToastView(KQVFacePageUnavailableMessage, kFaceToastDelay);
        return;
    }
    nav->pushViewController(next, true);
}

// ---- Failures

void QVFaceIntroductionViewController::handleRequestFailure(
    const std::optional<QVRequestError>& error, bool isOrder) {
    // An absent error becomes a default one, so the tests and the toast below always have an
    // object to read. isOrder tells which request failed, because the two special codes count for
    // one request each.
    const QVRequestError err = error.value_or(QVRequestError());
    const long code = err.code();
    if (!isOrder && code == kFaceNotPassedCode) {
        showFaceFailureAlert();
        return;
    }
    if (isOrder && code == kFaceOrderOverrunCode && viewType_ == QVFaceVerifyViewTypeChangeCard) {
        showOverrunDialog();
        return;
    }
    // A kicked-offline code ends here without a toast. Network errors are excluded first, so that
    // their codes are not mistaken for the server's.
    if (!err.isNetError() && QVPortMgr::isKickedOffline(code)) return;
    showTextToastView(err.messageForError());
}

void QVFaceIntroductionViewController::showFaceFailureAlert() {
    // Keeps a second alert from stacking on one already shown; the new failure then passes without
    // a message.
    if (QVAlertViewMgr::isShowAlertView()) return;
    auto weak = weakSelf();
    QVAlertViewMgr::showAlertView(
        shared_from_this(), kFailureTitle, kFailureMessage, kRetryTitle,
        [weak] {
            QVBuriedPointTool::creditCardBindModuleBuriedPointEvent("creditcard01013");
            // Retry takes the same path as a tap on the button, and the null sender is fine
            // because the handler ignores it. Once the kit has asked for its screen the type is 2,
            // 3 or 4, so the retry begins with a new order.
            if (auto self = weak.lock()) self->handleNextButtonEvent(nullptr);
        },
        kKnownTitle, [] {});
}

// Reached when a card change gets no order because of code -10505. It offers a call to customer
// service instead of another try, and its handler captures nothing, so it does not depend on the
// screen.
void QVFaceIntroductionViewController::showOverrunDialog() {
    showDialogViewWithTitle(std::string("提示"), std::string("联系客服线下提供资料审核"),
                            TextAlignment::Center, std::string("联系客服"), std::string("取消"),
                            [] { QVAppInfo::callUpCustomService(); });
}
