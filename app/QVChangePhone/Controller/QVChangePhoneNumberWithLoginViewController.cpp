/*
 * Takes a new phone number, has the server check it and moves on to the verification screen.
 * Typing and the agreement box both end in checkNextButtonStatus, which alone decides whether the
 * next button is enabled once setup is done. The button sends the old and new numbers;
 * handleCheckInputPhoneNumberResponse then either pushes the next screen or shows the server's
 * message in the same error view that the field's own input messages use.
 */
#include "QVChangePhone/Controller/QVChangePhoneNumberWithLoginViewController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVVerificationPhoneNumberViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

void QVChangePhoneNumberWithLoginViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupSubViews();
}

void QVChangePhoneNumberWithLoginViewController::setupSubViews() {
    setTitle(KQVChangePhoneNumber);
    navigationBar()->setBarTitle(KQVChangePhoneNumber);
    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    viewTopConstraint_ = form.topConstraint();
    // Replaces the bar height given to the form above with a fixed offset on these devices.
    if (isIPhoneX()) viewTopConstraint_->setConstant(88);
    form.addLabel("请输入新的手机号码，我们将发送验证码到新手机号", 40);
    phoneNumberTextField_ = form.addField<QVTextField>("请输入新手机号", "phoneNumberTextField");
    form.nextRow();
    form.addErrorView(errorLabel_, "errorView");
    // The label is only the text; its superview is what gets shown and hidden. This works only
    // after addErrorView has placed the label in a view.
    errorView_ = errorLabel_->superview();
    form.addAgreement(checkBoxButton_, changeAgreementButton_);
    nextStepButton_ = form.addMainButton("下一步", "nextStepButton");

    phoneNumberTextField_->setTextFieldType(2);
    phoneNumberTextField_->setKeyboardType(KeyboardType::NumberPad);
    // As the delegate, the screen receives each edit in textField below and passes it back to the
    // field's own formatter; without this the formatter would not be reached that way.
    phoneNumberTextField_->setDelegate(
        std::static_pointer_cast<QVChangePhoneNumberWithLoginViewController>(shared_from_this()));
    connect(*phoneNumberTextField_, this,
            &QVChangePhoneNumberWithLoginViewController::buriedPointEvent,
            ControlEventEditingDidBegin);
    // Held weakly because the screen owns the field and the view that keep these blocks; a strong
    // pointer would form a cycle and the screen would never be freed.
    auto weak = weakScreen(this);
    phoneNumberTextField_->setTextFieldInputBlock([weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        // An empty message means the input is fine and hides the error view, including a server
        // message left there by an earlier check. The button is re-evaluated in both cases.
        if (!message.empty()) {
            self->errorView_->setHidden(false);
            self->errorLabel_->setText(message);
        } else {
            self->errorView_->setHidden(true);
        }
        self->checkNextButtonStatus();
    });
    // Nothing is typed or ticked yet, and checkNextButtonStatus runs only on a change, so the
    // disabled start has to be set here.
    nextStepButton_->setEnabled(false);
    connect(*checkBoxButton_, this,
            &QVChangePhoneNumberWithLoginViewController::handleCheckBoxClickAction);
    connect(*changeAgreementButton_, this,
            &QVChangePhoneNumberWithLoginViewController::handleJumpToChangeAgreementEvent);
    connect(
        *nextStepButton_, this,
        &QVChangePhoneNumberWithLoginViewController::handleJumpToVerificationNewPhoneNumberEvent);
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapEvent();
    });
    // Lets the touch go on to the buttons and the check box; otherwise the tap that closes the
    // keyboard could swallow their presses.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

void QVChangePhoneNumberWithLoginViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // Runs on every appearance, so the keyboard also comes back when the user returns from the
    // verification screen.
    phoneNumberTextField_->becomeFirstResponder();
}

void QVChangePhoneNumberWithLoginViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    phoneNumberTextField_->resignFirstResponder();
}

bool QVChangePhoneNumberWithLoginViewController::textField(TextField& textField, TextRange range,
                                                           const std::string& string) {
    // The formatter's answer decides whether the text field applies the edit itself.
    return phoneNumberTextField_->formatTextField(textField, range, string);
}

void QVChangePhoneNumberWithLoginViewController::handleTapEvent() { endEditing(*view(), true); }

void QVChangePhoneNumberWithLoginViewController::buriedPointEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01009");
}

void QVChangePhoneNumberWithLoginViewController::handleCheckBoxClickAction(QVSender) {
    const bool selected = !checkBoxButton_->isSelected();
    checkBoxButton_->setSelected(selected);
    // Both pictures are set for the normal state, so the image does not follow the selected flag
    // by itself; the two have to change together.
    checkBoxButton_->setImage(platform::media::Image::named(selected ? "icon_checkbox_checked"
                                                                     : "icon_checkbox_unchecked"),
                              ControlStateNormal);
    checkNextButtonStatus();
}

void QVChangePhoneNumberWithLoginViewController::handleJumpToChangeAgreementEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01011");
    QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                 KQVReplacePhoneAgreementPage);
}

void QVChangePhoneNumberWithLoginViewController::checkNextButtonStatus() {
    // Grouping spaces must go before the length is tested: "100 0000 0000" has 13 characters but
    // 11 digits, and passes once the box is ticked. With the spaces counted, a number two digits
    // short could pass too.
    const std::string number = removeSpaces(phoneNumberTextField_->text());
    nextStepButton_->setEnabled(!number.empty() && checkBoxButton_->isSelected() &&
                                isPhoneNumberLike(number));
}

void QVChangePhoneNumberWithLoginViewController::handleJumpToVerificationNewPhoneNumberEvent(
    QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01010");
    showLoadingAnimation();
    // The spaces are for display only; the server gets the bare digits.
    const std::string newNumber = removeSpaces(phoneNumberTextField_->text());
    auto request = QVCheckInputPhoneNumberRequest::initWithOldPhoneNumber(
        QVUserAccount::sharedUserAccount().phoneNumber(), newNumber);
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Comes before the result is looked at, so success, failure and a kicked-offline session
        // all clear the animation.
        self->hiddenLoadingAnimation();
        if (failed) {
            const QVRequestError err =
                error.value_or(QVRequestError::errorWithNSError(std::nullopt));
            if (!QVPortMgr::isKickedOffline(err.code()))
                self->showTextToastView(err.messageForError());
            return;
        }
        // A reply without data becomes an empty object, so the handler can always read a JSON
        // object.
        self->handleCheckInputPhoneNumberResponse(
            response && response->data() ? *response->data() : nlohmann::json::object());
    });
}

void QVChangePhoneNumberWithLoginViewController::handleCheckInputPhoneNumberResponse(
    const nlohmann::json& data) {
    auto parser = QVCheckInputPhoneNumberParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Only status 1 lets the number through. Any other value keeps the user here with the parser's
    // message, and the number stays in the field to be corrected.
    if (parser->phoneStatus() == 1) {
        auto next = ViewController::make<QVVerificationPhoneNumberViewController>();
        // Type and number are handed over before the push, so the next screen has them by the time
        // it appears.
        next->setTitleType(QVChangePhoneNumberTypeNew);
        next->setChangingphoneNumber(removeSpaces(phoneNumberTextField_->text()));
        if (auto nav = navigationController()) nav->pushViewController(next, true);
        return;
    }
    errorView_->setHidden(false);
    errorLabel_->setText(parser->phoneErrorMessage());
}
