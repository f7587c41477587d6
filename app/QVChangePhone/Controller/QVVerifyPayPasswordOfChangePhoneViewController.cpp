/*
 * Checks the payment password as proof of identity for a phone change and then moves on to the
 * ID-photo screen. A logged-in user's password is sent straight away; without login the captcha
 * pop-up comes first, and its submit block starts the same request. The reply either fills the
 * change record, closes the pop-up and replaces this screen, or is sorted by error code into a
 * dialog, a new captcha or a toast. The pop-up is created on first need and kept for reuse, so
 * methods that merely close it or read from it test the member and do not call the accessor.
 */
#include "QVChangePhone/Controller/QVVerifyPayPasswordOfChangePhoneViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

namespace {
// These two values travel through showAlertView into payPasswordAlertViewType_, where the dialog's
// button handlers read them to choose the event to report.
constexpr std::uint64_t kAlertWrongPassword = 0;
constexpr std::uint64_t kAlertLocked = 1;

bool isLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }
}  // namespace

void QVVerifyPayPasswordOfChangePhoneViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpSubViews();
}

void QVVerifyPayPasswordOfChangePhoneViewController::setUpSubViews() {
    setTitle(KQVVerifyPayPassword);
    navigationBar()->setBarTitle(KQVVerifyPayPassword);
    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    topConstantOfTopLabel_ = form.topConstraint();
    // Overrides the form's own top distance with one that grows with the screen width.
    topConstantOfTopLabel_->setConstant(117 * QVDeviceInfo::uiScaleForWidth());
    form.addLabel("请输入6位数字支付密码，以验证身份", 40);
    const double width = form.width() - 2 * QVChangePhoneFormView::kMargin;
    // The height is a sixth of the width, to suit six digits in a row: a width of 330 gives 55.
    // The nextRow call below must advance by the same amount, or the button would overlap the
    // input.
    payPasswordTextView_ = View::make<QVPayPasswordTextView>(
        Rect{QVChangePhoneFormView::kMargin, form.y(), width, width / 6});
    payPasswordTextView_->setAccessibilityIdentifier("payPasswordTextView");
    form.view()->addSubview(payPasswordTextView_);
    form.nextRow(width / 6);
    nextButton_ = form.addMainButton("下一步", "nextButton");
    nextButton_->setEnabled(false);
    payPasswordTextView_->setPayPasswordTextViewUIType(1);
    // The delegate is passed as a weak pointer, because this screen owns the input view and a
    // strong one would tie the two together.
    payPasswordTextView_->setDelegate(weakScreen(this));
    connect(*nextButton_, this, &QVVerifyPayPasswordOfChangePhoneViewController::handleNextEvent);
}

void QVVerifyPayPasswordOfChangePhoneViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    endEditing(*view(), true);
}

// Creates the pop-up on the first call and returns the same one afterwards. The submit block is
// stored in the pop-up, which this screen owns, so it captures the screen weakly to avoid a cycle.
std::shared_ptr<QVVerifyGraphicCodeOfChangePhoneViewController>
QVVerifyPayPasswordOfChangePhoneViewController::verifyGraphicCodeOfChangePhoneViewController() {
    if (!verifyGraphicCodeOfChangePhoneViewController_) {
        verifyGraphicCodeOfChangePhoneViewController_ =
            ViewController::make<QVVerifyGraphicCodeOfChangePhoneViewController>();
        auto weak = weakScreen(this);
        verifyGraphicCodeOfChangePhoneViewController_->setSubmitBlock(
            [weak](const std::string& openId) {
                if (auto self = weak.lock()) self->handleVerifyPayPsdRequest(openId);
            });
    }
    return verifyGraphicCodeOfChangePhoneViewController_;
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleHiddingTextFieldEvent(QVSender) {
    payPasswordTextView_->setIsShowTextField(false);
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleTextInputChangeEvent(
    const std::string& text) {
    // size() counts bytes, which equals the number of digits as long as the input is plain digits.
    // Deleting one digit switches the button off again.
    if (text.size() == QVPayPasswordTextView::kLength) {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent(isLoggedIn() ? "changeNumber01014"
                                                                           : "changeNumber02013");
        nextButton_->setEnabled(true);
        if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) {
            payPasswordTextView_->setIsShowTextField(false);
        }
    } else {
        nextButton_->setEnabled(false);
    }
}

// Without login the request has to carry a captcha, so it is put off until the pop-up's submit
// block calls handleVerifyPayPsdRequest. With login it goes out at once with an empty openId.
void QVVerifyPayPasswordOfChangePhoneViewController::handleNextEvent(QVSender) {
    if (!isLoggedIn()) {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02014");
        handleShowGraphicCodeEvent();
        return;
    }
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01015");
    handleVerifyPayPsdRequest("");
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleShowGraphicCodeEvent() {
    payPasswordTextView_->setIsShowTextField(false);
    auto popup = verifyGraphicCodeOfChangePhoneViewController();
    // A second tap while the pop-up is open must not add it twice. handleHiddingEvent removes the
    // parent, which opens the way again.
    if (popup->parentViewController()) return;
    addChildViewController(popup);
    auto target = popup->view();
    view()->addSubview(target);
    target->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutViews views{{"targetView", target}};
    // Pins the pop-up to all four edges together with the vertical rule below, so its dimmed
    // background covers the whole screen.
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("H:|-0-[targetView]-0-|", 0, {}, views));
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("V:|-0-[targetView]-0-|", 0, {}, views));
    // Run by hand so that the pop-up gets its viewWillAppear, which is where it fetches a fresh
    // captcha. This has to happen at every showing, because the same pop-up object is reused.
    popup->beginAppearanceTransition(true, false);
    popup->endAppearanceTransition();
    popup->didMoveToParentViewController(this);
    std::weak_ptr<QVVerifyGraphicCodeOfChangePhoneViewController> weakPopup = popup;
    // The keyboard is asked for a little later, once the pop-up is in place. The pop-up may have
    // been closed or destroyed within that 0.1 s, hence the weak pointer and the test for a
    // parent.
    platform::RunLoop::main().postDelayed(0.1, [weakPopup] {
        if (auto p = weakPopup.lock(); p && p->parentViewController()) {
            p->graphicCodeTextField()->becomeFirstResponder();
        }
    });
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleVerifyPayPsdRequest(
    const std::string& openId) {
    showLoadingAnimation();
    // Reads the answer from the pop-up's field, since the submit block passes the openId alone.
    // The member and isViewLoaded are tested first, because the accessors would otherwise create
    // the pop-up or load its view just to read an empty text. With no pop-up the captcha is an
    // empty string.
    const std::string captcha =
        verifyGraphicCodeOfChangePhoneViewController_ &&
                verifyGraphicCodeOfChangePhoneViewController_->isViewLoaded()
            ? verifyGraphicCodeOfChangePhoneViewController_->graphicCodeTextField()->text()
            : std::string();
    auto request = std::make_shared<QVCheckPaymentPasswordAndSendSmsRequest>(
        oldPhoneNumberString_, changingPhoneNumber_, payPasswordTextView_->text(), captcha, openId);
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Stops the animation before the branch, so success and failure both end it.
        self->hiddenLoadingAnimation();
        if (failed) {
            self->handleVerifyPayPsdFailure(errorOf(error));
            return;
        }
        self->handleVerifyPayPsdResponse(dataOf(response));
    });
}

// Wrong and locked passwords open a dialog, which closes the pop-up. A wrong captcha keeps the
// pop-up open, with the message set before handleWrongCodeEvent because that method reads it. Any
// other error closes the pop-up before the toast, except a session ended by the server, for which
// nothing is done here.
void QVVerifyPayPasswordOfChangePhoneViewController::handleVerifyPayPsdFailure(
    const QVRequestError& error) {
    if (error.code() == KQVErrorCodePayPasswordWrong) {
        showAlertView(kAlertWrongPassword, error.messageForError());
    } else if (error.code() == KQVErrorCodePayPasswordLocked) {
        showAlertView(kAlertLocked, error.messageForError());
    } else if (error.code() == KQVErrorCodeCaptchaWrong) {
        auto popup = verifyGraphicCodeOfChangePhoneViewController();
        popup->setErrorMsg(error.messageForError());
        popup->handleWrongCodeEvent();
    } else if (!QVPortMgr::isKickedOffline(error.code())) {
        if (verifyGraphicCodeOfChangePhoneViewController_) {
            verifyGraphicCodeOfChangePhoneViewController_->handleHiddingEvent();
        }
        showTextToastView(error.messageForError());
    }
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleVerifyPayPsdResponse(
    const nlohmann::json& data) {
    handleDealCheckPaymentPasswordAndSendSmsResponse(data);
}

void QVVerifyPayPasswordOfChangePhoneViewController::
    handleDealCheckPaymentPasswordAndSendSmsResponse(const nlohmann::json& data) {
    // The reply is put into the parser here, and the push method below takes the finished record
    // from the parser. The order of the two steps therefore matters.
    QVCheckPaymentPasswordAndSendSmsParser::jsonParserWithSelfClass()->setDataDictionary(data);
    if (verifyGraphicCodeOfChangePhoneViewController_) {
        verifyGraphicCodeOfChangePhoneViewController_->handleHiddingEvent();
    }
    handlePushToVerifyPhotoOfChangePhoneViewController(data);
}

// The argument is unused: the record comes from the parser that the caller has just filled, so
// this method must not be called before that step. The two phone numbers do not come from the
// reply but from this screen's own fields.
void QVVerifyPayPasswordOfChangePhoneViewController::
    handlePushToVerifyPhotoOfChangePhoneViewController(const nlohmann::json&) {
    auto info =
        QVCheckPaymentPasswordAndSendSmsParser::jsonParserWithSelfClass()->changePhoneNumberInfo();
    info->oldPhoneNumber = oldPhoneNumberString_;
    info->changingPhoneNumber = changingPhoneNumber_;
    auto photo = ViewController::make<QVVerifyPhotoOfChangePhoneViewController>();
    photo->setChangePhoneNumberInfo(info);
    // The photo screen takes this screen's place on the stack, so going back does not lead to the
    // password page again.
    replaceTopViewController(*this, photo);
}

// Builds the dialog for a wrong or locked password. The pop-up and the password input are put away
// first, so that neither stays active behind the dialog. The type is stored before the dialog is
// shown, because the button handlers depend on it.
void QVVerifyPayPasswordOfChangePhoneViewController::showAlertView(std::uint64_t type,
                                                                   const std::string& message) {
    if (verifyGraphicCodeOfChangePhoneViewController_) {
        verifyGraphicCodeOfChangePhoneViewController_->handleHiddingEvent();
    }
    if (payPasswordTextView_->isShowTextField()) payPasswordTextView_->setIsShowTextField(false);
    payPasswordAlertViewType_ = type;
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setTextAlignment(TextAlignment::Center);
    const bool loggedIn = isLoggedIn();
    std::optional<std::string> title;
    // A wrong password has no title, just the server's message.
    if (type == kAlertLocked) title = "提示";
    dialog->setDiaglogTitle(title, message);
    // With login, OK leads to password recovery and the second button goes back to the input.
    // Without login recovery is not offered: there is one button, and it returns to the input.
    if (loggedIn) {
        dialog->setOKButtonTitle("找回密码", type == kAlertWrongPassword ? "重新输入" : "取消");
    } else {
        dialog->setOKButtonTitle(type == kAlertWrongPassword ? "重新输入" : "我知道了",
                                 std::nullopt);
    }
    // Here the second button is the retry, so it gets the accent colour that the captcha pop-up
    // uses for its submit button.
    if (type == kAlertWrongPassword && loggedIn) {
        dialog->cancelButton()->setTitleColor(QVColor::colorWithValue(0xFFC8A556),
                                              ControlStateNormal);
    }
    auto weak = weakScreen(this);
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    // The dialog stores this block, so capturing the dialog strongly would keep it alive for good.
    // loggedIn is captured by value, so the action matches the button text on show even if the
    // login state changes while the dialog is open.
    dialog->setOkButtonBlock([weak, weakDialog, loggedIn](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
        auto self = weak.lock();
        if (!self) return;
        if (loggedIn) {
            self->handleLoginOKButtonEvent();
        } else {
            self->handleUnloginOKButtonEvent();
        }
    });
    dialog->setCancelButtonBlock([weak, weakDialog](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
        if (auto self = weak.lock()) self->handleLoginCancelButtonEvent();
    });
    passwordDialog_ = dialog;
    dialog->showInViewController(shared_from_this());
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleLoginOKButtonEvent() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        payPasswordAlertViewType_ == kAlertWrongPassword ? "changeNumber01018"
                                                         : "changeNumber01016");
    handleAlertViewOKEvent();
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleLoginCancelButtonEvent() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        payPasswordAlertViewType_ == kAlertWrongPassword ? "changeNumber01019"
                                                         : "changeNumber01017");
    handleAlertViewCancelEvent();
}

// Shares the cancel path with the logged-in case on purpose of its label: both texts used without
// login mean "back to the input", so the password is cleared and nothing is opened.
void QVVerifyPayPasswordOfChangePhoneViewController::handleUnloginOKButtonEvent() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        payPasswordAlertViewType_ == kAlertWrongPassword ? "changeNumber02016"
                                                         : "changeNumber02015");
    handleAlertViewCancelEvent();
}

void QVVerifyPayPasswordOfChangePhoneViewController::handleAlertViewCancelEvent() {
    handleClearPassword();
}

// The typed password is cleared before leaving, so the user finds an empty input on return. When
// recovery reports success through its block, the screen for setting a password is pushed from the
// recovery screen's own navigation controller.
void QVVerifyPayPasswordOfChangePhoneViewController::handleAlertViewOKEvent() {
    handleClearPassword();
    auto find = ViewController::make<QVFindPasswordViewController>();
    std::weak_ptr<QVFindPasswordViewController> weakFind = find;
    // The block is stored in the recovery screen, so it refers to that screen weakly. It does not
    // use this screen at all and works even if this one is gone.
    find->setFindPasswordCallBackBlock([weakFind] {
        auto screen = weakFind.lock();
        if (!screen) return;
        auto set = ViewController::make<QVSetPayPasswordController>();
        set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
        if (auto nav = screen->navigationController()) nav->pushViewController(set, true);
    });
    if (auto nav = navigationController()) nav->pushViewController(find, false);
}

// Puts the page back to its starting state: empty input, input field active and the button off.
// The button is switched off directly, without relying on the input view to report the cleared
// text.
void QVVerifyPayPasswordOfChangePhoneViewController::handleClearPassword() {
    payPasswordTextView_->clearText();
    payPasswordTextView_->setIsShowTextField(true);
    nextButton_->setEnabled(false);
}
