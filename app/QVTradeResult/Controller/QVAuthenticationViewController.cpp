/*
 * Collects a real name and an ID number, sends both encrypted to the server and acts on the
 * verdict. viewDidLoad builds the form; the next button checks the fields locally, shows a busy
 * toast and starts the request, whose reply arrives in qvConnectionItem and passes to
 * handleAuthenticationResponse. Success runs the completion block and pops the screen, while a
 * refusal shows the server's message, sometimes with a button leading to the bind-card screen.
 * Local and server messages share one tips area, which is hidden again when the user returns to a
 * field.
 */
#include "QVTradeResult/Controller/QVAuthenticationViewController.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

// Drops the requests made with this object as their delegate, so a late reply has no destroyed
// screen to call. The cast picks the same delegate base that authenticationNetRequest registers; a
// raw pointer is needed because shared_from_this no longer works during destruction.
QVAuthenticationViewController::~QVAuthenticationViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

void QVAuthenticationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVAuthenticationViewController>(shared_from_this());
    std::weak_ptr<QVAuthenticationViewController> weak = self;
    navigationBar()->setLeftBarItemTarget(self,
                                          &QVAuthenticationViewController::handleBackButtonEvent);
    if (auto back = navigationBar()->leftBarItem())
        back->setAccessibilityIdentifier("authenticationBackButton");
    const double width = view()->bounds().size.width;
    // Every row below is placed relative to this offset, so the whole form shifts down together on
    // the taller navigation area.
    const double top = (isIPhoneX() ? 103 : 79);
    // The handler holds the controller weakly: the controller owns these controls, and a strong
    // capture would form a cycle that keeps both alive. An event that arrives after the controller
    // is gone does nothing.
    auto connect = [&](const std::shared_ptr<Control>& control,
                       void (QVAuthenticationViewController::*action)(QVSender), unsigned events) {
        control->addTarget(
            std::weak_ptr<const void>(self),
            [weak, action](Control& sender) {
                if (auto strong = weak.lock()) ((*strong).*action)(sender.shared_from_this());
            },
            events);
    };
    // Builds one white row and returns its text field. On a 375 wide view the field starts at 100,
    // just past the caption's end at 95, and is 260 wide, leaving a margin of 15 at the right.
    auto field = [&](double y, const std::string& caption, const std::string& placeholder,
                     const std::string& identifier) {
        auto row = View::make<View>(Rect{0, y, width, 50});
        row->setBackgroundColor(Color::white());
        auto label = View::make<Label>(Rect{15, 0, 80, 50});
        label->setText(caption);
        label->setFont(QVFont::fontSize(15));
        row->addSubview(label);
        auto text = View::make<TextField>(Rect{100, 5, width - 115, 40});
        text->setPlaceholder(placeholder);
        text->setFont(QVFont::fontSize(15));
        text->setDelegate(self);
        text->setAccessibilityIdentifier(identifier);
        row->addSubview(text);
        view()->addSubview(row);
        return text;
    };
    // Rows are 50 high but 51 apart, so the grey background shows through as a divider: with top
    // at 79 the first row ends at 129 and the second starts at 130.
    nameTextField_ = field(top, "真实姓名", "请输入您的真实姓名", "authenticationNameField");
    idNumberTextField_ = field(top + 51, "身份证号", "请输入您的身份证号", "authenticationIdField");
    // Only the ID field is watched for length; the name is not limited.
    connect(idNumberTextField_, &QVAuthenticationViewController::textFieldDidChange,
            ControlEventEditingChanged);

    // The message and the bind-card button sit in one container, so hiding it removes both. The
    // button has its own hidden flag as well, because most messages come without it.
    tipsView_ = View::make<View>(Rect{15, top + 108, width - 30, 60});
    tipsView_->setHidden(true);
    tipsLabel_ = View::make<Label>(Rect{0, 0, width - 30, 24});
    tipsLabel_->setFont(QVFont::fontSize(13));
    tipsLabel_->setNumberOfLines(0);
    tipsLabel_->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    tipsLabel_->setAccessibilityIdentifier("authenticationTips");
    tipsView_->addSubview(tipsLabel_);
    jumpButton_ = View::make<Button>(Rect{0, 28, width - 30, 28});
    jumpButton_->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    jumpButton_->titleLabel()->setFont(QVFont::fontSize(14));
    jumpButton_->setHidden(true);
    jumpButton_->setAccessibilityIdentifier("authenticationBindCardButton");
    connect(jumpButton_, &QVAuthenticationViewController::handleGotoBindCardEvent,
            ControlEventTouchUpInside);
    tipsView_->addSubview(jumpButton_);
    view()->addSubview(tipsView_);

    nextStepButton_ = View::make<QVCommonButton>(Rect{15, top + 180, width - 30, 45});
    nextStepButton_->setCommonButtonStyle(0);
    nextStepButton_->setTitle("下一步", ControlStateNormal);
    nextStepButton_->setAccessibilityIdentifier("authenticationNextButton");
    connect(nextStepButton_, &QVAuthenticationViewController::handleNextStepButtonEvent,
            ControlEventTouchUpInside);
    view()->addSubview(nextStepButton_);

    serviceButton_ = View::make<Button>(Rect{15, top + 240, width - 30, 30});
    serviceButton_->setTitle("遇到问题？联系客服", ControlStateNormal);
    serviceButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    serviceButton_->titleLabel()->setFont(QVFont::fontSize(13));
    serviceButton_->setAccessibilityIdentifier("authenticationServiceButton");
    connect(serviceButton_, &QVAuthenticationViewController::handleCallServicePhone,
            ControlEventTouchUpInside);
    view()->addSubview(serviceButton_);
}

void QVAuthenticationViewController::showTips(const std::string& text) {
    tipsLabel_->setText(text);
    tipsView_->setHidden(false);
}

void QVAuthenticationViewController::hideTips() {
    tipsView_->setHidden(true);
    tipsLabel_->setText("");
}

// Cuts the ID back after each edit, which also covers pasted text. Length is counted in UTF-16
// units rather than bytes, so a Chinese character counts as one, not three.
void QVAuthenticationViewController::textFieldDidChange(QVSender) {
    const auto& text = idNumberTextField_->text();
    if (platform::utf16Length(text) > kIdMaxLength)
        idNumberTextField_->setText(platform::utf16Prefix(text, kIdMaxLength));
}

void QVAuthenticationViewController::textFieldDidBeginEditing(TextField&) { hideTips(); }

// Returning true lets every edit through; the length limit is applied afterwards in
// textFieldDidChange.
bool QVAuthenticationViewController::textField(TextField&, TextRange, const std::string&) {
    hideTips();
    return true;
}

void QVAuthenticationViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Stops at the first failed check, name before ID, so one message shows at a time. The maximum
// length needs no check here because textFieldDidChange enforces it while typing.
void QVAuthenticationViewController::handleNextStepButtonEvent(QVSender) {
    const auto& name = nameTextField_->text();
    const auto& id = idNumberTextField_->text();
    if (name.empty()) return showTips(kEmptyNameMessage);
    if (id.empty()) return showTips(kEmptyIdMessage);
    if (platform::utf16Length(id) < kIdMinLength) return showTips(kShortIdMessage);
    // This toast stays up during the request and is taken down at the start of qvConnectionItem.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view());
    hideTips();
    authenticationNetRequest();
}

void QVAuthenticationViewController::authenticationNetRequest() {
    auto builder = QVAuthenticationBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(QVAppSign::encryptWithRSA(nameTextField_->text()).value_or(""),
                           QVAppSign::encryptWithRSA(idNumberTextField_->text()).value_or(""));
    // The inner cast goes down to this class, from which the delegate base can be reached. The
    // connection type set on the item is what qvConnectionItem later uses to route the reply.
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVAuthenticationViewController>(shared_from_this())));
    item->setConnectionType(QVConnectionTypeLoadCertification)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// The busy toast goes first, before any early return, so that no outcome leaves it on screen. Only
// network errors show a message; other errors, a null item or a reply that does not parse end
// quietly.
void QVAuthenticationViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                      const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    if (!item) return;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!reply) return;
    if (item->connectionType() == QVConnectionTypeLoadCertification)
        handleAuthenticationResponse(*reply);
}

void QVAuthenticationViewController::handleAuthenticationResponse(
    const nlohmann::json& dictionary) {
    auto parser = QVAuthenticationParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // The type is checked before the result, so a reply of another kind is never taken for a
    // success or a refusal.
    if (parser->type() != QVConnectionTypeLoadCertification) {
        QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
        return;
    }
    if (parser->isSuccess()) {
        // The completion block may release the last outside reference to this screen; this one
        // keeps the object alive for the navigation call that follows.
        auto keep = shared_from_this();
        if (authenticationCompeletBlock_) authenticationCompeletBlock_();
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // A kicked-offline error ends here without a tip.
    if (QVPortMgr::isKickedOffline(parser->error())) return;
    showTips(parser->errorMessage());
    // The server decides whether binding a card is offered: its text becomes the button title, and
    // an empty text hides a button left over from an earlier refusal.
    if (!parser->gotoBindCardMessage().empty()) {
        jumpButton_->setTitle(parser->gotoBindCardMessage(), ControlStateNormal);
        jumpButton_->setHidden(false);
    } else {
        jumpButton_->setHidden(true);
    }
}

// Nothing is pushed unless there is both a navigation controller and a screen for the route.
void QVAuthenticationViewController::handleGotoBindCardEvent(QVSender) {
    auto nav = navigationController();
    auto bind = QVAppRoutes::makeScreen(KQVAuthenticationBindCardPageName,
                                        QVBindBankcardType{kBindBankcardTypeBuy});
    if (nav && bind) nav->pushViewController(bind, true);
}

// The call starts only from the confirm button. Its block captures nothing, so it does not depend
// on this screen still existing.
void QVAuthenticationViewController::handleCallServicePhone(QVSender) {
    QVAlertViewMgr::showAlertView(
        shared_from_this(), kCallTitle, "", "确定", [] { QVAppInfo::callUpCustomService(); },
        "取消", nullptr);
}
