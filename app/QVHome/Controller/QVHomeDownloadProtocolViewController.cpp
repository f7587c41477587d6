/*
 * Lets the user confirm or edit the e-mail address an agreement is sent to, then passes it on to
 * the identity check. viewDidLoad builds the page and at once asks the server for an address and a
 * name; the reply fills the field, or leaves it for the user to type. The button handler checks
 * the address and asks for confirmation in a dialog, whose OK block calls showDialogViewController
 * to push the next page. The name from the reply waits in name_ until then.
 */
#include "QVHome/Controller/QVHomeDownloadProtocolViewController.h"

#include "QVBaseLib/QVCommon/QVRegex.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeCheckIdentificationCardViewController.h"
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kDownloadProtocolLoadingDelay = 30;
constexpr double kDownloadProtocolErrorDelay = 1.5;
constexpr double kDownloadProtocolMargin = 15;
constexpr double kDownloadProtocolRowHeight = 50;
constexpr const char* kDownloadProtocolNextTitle = "下 一 步";
constexpr const char* kDownloadProtocolMalformedTip = "请输入正确的邮箱地址";
}  // namespace

QVHomeDownloadProtocolViewController::QVHomeDownloadProtocolViewController() = default;

// Positions come from a running y. On a notched screen it starts at 88, which puts the notice at
// 100, the row at 132, the tips at 190 and the button at 230. The room for the tips is kept while
// they are hidden, so the button does not move when they appear.
void QVHomeDownloadProtocolViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVHomeDownloadProtocolTitle);
    navigationBar()->setBarTitle(KQVHomeDownloadProtocolTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = view()->bounds().width();
    double y = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();

    noticeLabel_ = View::make<Label>(
        Rect{kDownloadProtocolMargin, y + 12, width - 2 * kDownloadProtocolMargin, 20});
    noticeLabel_->setText("协议将以附件形式发送到以下邮箱");
    noticeLabel_->setFont(QVFont::fontSize(13));
    noticeLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    view()->addSubview(noticeLabel_);
    y += 44;

    auto row = View::make<View>(Rect{0, y, width, kDownloadProtocolRowHeight});
    row->setBackgroundColor(Color::white());
    row->setAutoresizingMask(FlexibleWidth);
    view()->addSubview(row);
    auto label =
        View::make<Label>(Rect{kDownloadProtocolMargin, 0, 70, kDownloadProtocolRowHeight});
    label->setText("邮箱地址");
    label->setFont(QVFont::fontSize(15));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    row->addSubview(label);
    emailTextField_ = View::make<TextField>(Rect{kDownloadProtocolMargin + 80, 0,
                                                 width - 2 * kDownloadProtocolMargin - 80,
                                                 kDownloadProtocolRowHeight});
    emailTextField_->setPlaceholder("请输入邮箱地址");
    emailTextField_->setFont(QVFont::fontSize(15));
    emailTextField_->setKeyboardType(KeyboardType::EmailAddress);
    emailTextField_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    emailTextField_->setAccessibilityIdentifier("emailTextField");
    emailTextField_->setDelegate(
        std::static_pointer_cast<QVHomeDownloadProtocolViewController>(shared_from_this()));
    row->addSubview(emailTextField_);
    y += kDownloadProtocolRowHeight + 8;

    tipsView_ = View::make<View>(Rect{kDownloadProtocolMargin, y, width - 30, 20});
    auto tips = View::make<Label>(Rect{0, 0, width - 30, 20});
    tips->setText(kDownloadProtocolMalformedTip);
    tips->setFont(QVFont::fontSize(13));
    tips->setTextColor(QVColor::colorWithValue(0xFFF25A5A));
    tipsView_->addSubview(tips);
    tipsView_->setHidden(true);
    view()->addSubview(tipsView_);
    y += 40;

    nextStepButton_ = View::make<QVCommonButton>();
    nextStepButton_->setFrame(
        Rect{kDownloadProtocolMargin, y, width - 2 * kDownloadProtocolMargin, 44});
    nextStepButton_->setCommonButtonStyle(0);
    nextStepButton_->setTitle(kDownloadProtocolNextTitle, ControlStateNormal);
    nextStepButton_->setAccessibilityIdentifier("nextStepButton");
    nextStepButton_->setEnabled(false);
    // The page owns the button, so a strong pointer in its handler would form a cycle and the page
    // would not be freed.
    std::weak_ptr<QVHomeDownloadProtocolViewController> weak =
        std::static_pointer_cast<QVHomeDownloadProtocolViewController>(shared_from_this());
    nextStepButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handelNextStepButtonEvent();
        },
        ControlEventTouchUpInside);
    view()->addSubview(nextStepButton_);

    textObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->changeTextField();
        });

    // The toast goes up before the request starts because the completion is what hides it, and the
    // request comes last because its reply writes to the field and the button built above.
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), kDownloadProtocolLoadingDelay);
    sendEmailNetRequest();
}

void QVHomeDownloadProtocolViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    emailTextField_->becomeFirstResponder();
}

void QVHomeDownloadProtocolViewController::touchesBegan(const std::vector<Touch>& touches) {
    QVBaseViewController::touchesBegan(touches);
    endEditing(*view(), true);
}

bool QVHomeDownloadProtocolViewController::textFieldShouldBeginEditing(TextField&) {
    QVBuriedPointTool::currentModuleBuriedPointEvent("current01003");
    return true;
}

void QVHomeDownloadProtocolViewController::sendEmailNetRequest() {
    auto request = std::make_shared<QVHomeLoadGetEmailRequest>();
    std::weak_ptr<QVHomeDownloadProtocolViewController> weak =
        std::static_pointer_cast<QVHomeDownloadProtocolViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        if (self->toastView_) self->toastView_->hide();
        // After a failure the field keeps whatever it had and the user can still type an address;
        // a kicked-offline code is passed over without a message.
        if (failed) {
            if (error && !QVPortMgr::isKickedOffline(error->code()))
                QVToastView::sharedToastViewWithText(error->messageForError())
                    ->showInView(self->view(), kDownloadProtocolErrorDelay);
            return;
        }
        self->handleConnectionSuccess(response);
    });
}

void QVHomeDownloadProtocolViewController::handleConnectionSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVHomeLoadGetEmailParser::jsonParserWithSelfClass();
    const auto data = response ? response->data() : std::nullopt;
    // A missing response or missing data becomes an empty JSON object, so the parser is given an
    // object in either case.
    parser->setDataDictionary(data.value_or(nlohmann::json::object()));
    const auto item = parser->downloadProtocolItem();
    // A missing or empty address leaves the field and the button as they are. A usable one sets
    // colour and button here as well, so the result does not depend on setText raising the
    // text-change notification.
    if (item->email && !item->email->empty()) {
        emailTextField_->setText(*item->email);
        emailTextField_->setTextColor(QVColor::colorWithValue(0xFF333333));
        nextStepButton_->setEnabled(true);
    }
    // Stored even when there is no address; a missing name becomes an empty string.
    name_ = item->name.value_or("");
}

// Hides the tip as soon as an edit leaves text in the field. The address itself is judged only
// when the button is tapped, so the button can be enabled for a malformed one.
void QVHomeDownloadProtocolViewController::changeTextField() {
    if (!emailTextField_) return;
    const bool hasText = !emailTextField_->text().empty();
    if (hasText) {
        emailTextField_->setTextColor(QVColor::colorWithValue(0xFF333333));
        tipsView_->setHidden(true);
    } else {
        emailTextField_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    }
    nextStepButton_->setEnabled(hasText);
}

void QVHomeDownloadProtocolViewController::handelNextStepButtonEvent() {
    endEditing(*view(), true);
    const std::string email = emailTextField_->text();
    if (!QVRegex::isValidateEmail(email)) {
        tipsView_->setHidden(false);
        return;
    }
    tipsView_->setHidden(true);
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(std::string("发送确认"),
                            "协议将发送到" + email + "邮箱,请确认邮箱地址填写正确");
    dialog->setOKButtonTitle(std::string("确定"), std::string("返回修改"));
    std::weak_ptr<QVHomeDownloadProtocolViewController> weak =
        std::static_pointer_cast<QVHomeDownloadProtocolViewController>(shared_from_this());
    // The dialog is held weakly in its own blocks: it stores them, so a strong pointer would make
    // it keep itself alive.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weak, weakDialog](QVSender) {
        auto self = weak.lock();
        auto shown = weakDialog.lock();
        if (!self || !shown) return;
        QVBuriedPointTool::currentModuleBuriedPointEvent("current01005");
        self->showDialogViewController(shown);
    });
    // Cancelling only closes the dialog; the page and its text stay for correction.
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        QVBuriedPointTool::currentModuleBuriedPointEvent("current01004");
        if (auto shown = weakDialog.lock()) shown->hidden();
    });
    dialog->showInViewController(shared_from_this());
}

// Hides the dialog before pushing, so that it does not stay over this page when the user comes
// back.
void QVHomeDownloadProtocolViewController::showDialogViewController(
    const std::shared_ptr<QVDialogViewController>& dialog) {
    if (dialog) dialog->hidden();
    auto check = ViewController::make<QVHomeCheckIdentificationCardViewController>();
    // Type 1 makes the check page go on to the sending page; with its default of 0 a passed check
    // would stop there.
    check->setHomeCheckIdentificationCardJumpType(1);
    // The values are set before the push because the check page copies the name into its label
    // once, when its view loads.
    check->setName(name_);
    check->setInvestId(investId_);
    check->setEmail(emailTextField_->text());
    check->setProtocolType(protocolType_);
    if (auto nav = navigationController()) nav->pushViewController(check, true);
}
