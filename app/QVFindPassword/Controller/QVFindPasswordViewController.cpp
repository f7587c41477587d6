/*
 * Walks the user through two server checks on one screen: a form takes a card number, then a child
 * sheet takes an SMS code. The holder's name is fetched at each appearance into a label, whose
 * text is posted with the number. Both checks leave through sendConnectionItem and return to
 * qvConnectionItem, which tells them apart by the type stored on the item. Passing the first opens
 * the sheet; passing the second closes it and then runs the callback. One flag for the keyboard
 * slide and one for the sheet turn repeated calls into no-ops, so change that state through the
 * setters.
 */
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVFindPassword/Model/QVFindPasswordRequests.h"
#include "platform/foundation/TextUtil.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kFindPasswordMargin = 15;
constexpr double kFindPasswordFormHeight = 320;
// The lift hides the prompt label, which spans 15 to 39 in the form, and leaves the name row, at
// 50, ten points below the bar.
constexpr double kFindPasswordKeyboardLift = 40;
constexpr std::size_t kFindPasswordGroupedLength = 20;  // 18 characters and two spaces
// Both lengths count the grouping spaces. The button opens at 20, so the check against 15 matters
// when the tap handler is called some other way.
constexpr std::size_t kFindPasswordShortLength = 15;

// The controller must already be owned by a shared_ptr, so neither its constructor nor its
// destructor may call this.
std::shared_ptr<QVFindPasswordViewController> findPasswordSelf(QVFindPasswordViewController* s) {
    return std::static_pointer_cast<QVFindPasswordViewController>(s->shared_from_this());
}

bool findPasswordLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

std::shared_ptr<Label> findPasswordFormLabel(const std::string& text, double y, double width) {
    auto label = View::make<Label>(Rect{kFindPasswordMargin, y, width, 24});
    label->setText(text);
    label->setFont(QVFont::fontSize(14));
    label->setTextColor(QVColor::colorWithValue(0xFF666666));
    return label;
}
}  // namespace

// Passes the raw pointer because shared_from_this no longer works during destruction. Withdraws
// the requests that still name this screen as their delegate.
QVFindPasswordViewController::~QVFindPasswordViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

void QVFindPasswordViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupSubviews();
}

// Creates the outlets that the other methods dereference without a null check, so none of them may
// be used before the view has loaded.
void QVFindPasswordViewController::setupSubviews() {
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = root->bounds().size.width;
    const double top = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();

    // The form rises under the bar while the keyboard is up: it slides within a stage that
    // starts below the bar and clips, so the bar and its back item stay whole and in reach.
    formStage_ =
        View::make<View>(Rect{0, top, width, std::max(0.0, root->bounds().size.height - top)});
    formStage_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    formStage_->setClipsToBounds(true);
    root->addSubview(formStage_);
    containerView_ = View::make<View>(Rect{0, 0, width, kFindPasswordFormHeight});
    containerView_->setAccessibilityIdentifier("findPasswordForm");
    formStage_->addSubview(containerView_);
    // Without this the initial frame would become constraints of its own and fight the four
    // activated below.
    containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept as a member because the keyboard slide changes its constant: 0 rests the form at the
    // stage's top, -40 lifts it.
    containerViewTopLayoutConstraint_ = LayoutConstraint::constraintWithItem(
        containerView_, LayoutAttribute::Top, LayoutRelation::Equal, formStage_,
        LayoutAttribute::Top, 1, 0);
    LayoutConstraint::activateConstraints(
        {containerViewTopLayoutConstraint_,
         LayoutConstraint::constraintWithItem(containerView_, LayoutAttribute::Leading,
                                              LayoutRelation::Equal, formStage_,
                                              LayoutAttribute::Leading, 1, 0),
         LayoutConstraint::constraintWithItem(containerView_, LayoutAttribute::Trailing,
                                              LayoutRelation::Equal, formStage_,
                                              LayoutAttribute::Trailing, 1, 0),
         LayoutConstraint::constraintWithItem(
             containerView_, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
             LayoutAttribute::NotAnAttribute, 1, kFindPasswordFormHeight)});

    // At a width of 375 this gives 345. The field at x 100 with width inner - 85 is then 260 wide
    // and ends at 360, which leaves the same 15-point margin on the right.
    const double inner = width - 2 * kFindPasswordMargin;
    containerView_->addSubview(findPasswordFormLabel("请输入您的身份证号，以验证身份", 15, inner));

    auto nameRow = View::make<View>(Rect{0, 50, width, 50});
    nameRow->setBackgroundColor(Color::white());
    nameRow->setAutoresizingMask(FlexibleWidth);
    auto nameTitle = findPasswordFormLabel("姓名", 13, 80);
    nameRow->addSubview(nameTitle);
    nameLabel_ = View::make<Label>(Rect{100, 13, inner - 85, 24});
    // Shown until a name arrives. The label doubles as storage: forgetPayPasswordNetRequest posts
    // the text it holds, so changing how the name is displayed also changes what the server
    // receives.
    nameLabel_->setText("--");
    nameLabel_->setFont(QVFont::fontSize(15));
    nameLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    nameLabel_->setAccessibilityIdentifier("findPasswordNameLabel");
    nameRow->addSubview(nameLabel_);
    containerView_->addSubview(nameRow);

    // The name row ends at 100, so starting at 101 leaves a one-point gap that separates the two
    // white rows.
    auto cardRow = View::make<View>(Rect{0, 101, width, 50});
    cardRow->setBackgroundColor(Color::white());
    cardRow->setAutoresizingMask(FlexibleWidth);
    cardRow->addSubview(findPasswordFormLabel("身份证号", 13, 80));
    identifyCardTextField_ = View::make<QVTextField>(Rect{100, 0, inner - 85, 50});
    identifyCardTextField_->setTextFieldType(4);
    identifyCardTextField_->setKeyboardType(KeyboardType::NumberPad);
    identifyCardTextField_->setPlaceholder("请输入身份证号");
    identifyCardTextField_->setFont(QVFont::fontSize(15));
    identifyCardTextField_->setAccessibilityIdentifier("identifyCardTextField");
    identifyCardTextField_->setDelegate(findPasswordSelf(this));
    // The controller owns the field and the button, so a strong capture in their handlers would
    // form a cycle and the destructor would never run.
    std::weak_ptr<QVFindPasswordViewController> weak = findPasswordSelf(this);
    identifyCardTextField_->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->handleTextFieldValueChangeEvent(
                    std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventEditingChanged);
    cardRow->addSubview(identifyCardTextField_);
    containerView_->addSubview(cardRow);

    // Icon and text share the centre line y 169 (162 + 7 and 158 + 11), in the space between the
    // card row's end at 151 and the button at 200.
    tripsImageView_ = View::make<ImageView>(Rect{kFindPasswordMargin, 162, 14, 14});
    tripsImageView_->setImage(platform::media::Image::named("warning"));
    tripsImageView_->setHidden(true);
    containerView_->addSubview(tripsImageView_);
    tripsLabel_ = View::make<Label>(Rect{kFindPasswordMargin + 20, 158, inner - 20, 22});
    tripsLabel_->setFont(QVFont::fontSize(12));
    tripsLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A2B));
    tripsLabel_->setAccessibilityIdentifier("findPasswordTripsLabel");
    tripsLabel_->setHidden(true);
    containerView_->addSubview(tripsLabel_);

    nextStepButton_ = View::make<QVCommonButton>(Rect{kFindPasswordMargin, 200, inner, 45});
    nextStepButton_->setAutoresizingMask(FlexibleWidth);
    nextStepButton_->setCommonButtonStyle(0);
    nextStepButton_->setTitle("下一步", ControlStateNormal);
    nextStepButton_->setAccessibilityIdentifier("nextStepButton");
    nextStepButton_->setEnabled(false);
    nextStepButton_->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto self = weak.lock())
                self->handleNextStepButtonEvent(
                    std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    containerView_->addSubview(nextStepButton_);
}

void QVFindPasswordViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    sendEmailNetRequest();
}

void QVFindPasswordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // Finishes any pending layout first: focusing the field starts the slide, whose own
    // layoutIfNeeded would otherwise animate that unfinished layout too.
    view()->layoutIfNeeded();
    identifyCardTextField_->becomeFirstResponder();
}

void QVFindPasswordViewController::handleBackEvent(QVSender) {
    identifyCardTextField_->resignFirstResponder();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Goes through the flag instead of resigning the field directly: the form slides back, and the
// animation's completion then ends editing.
void QVFindPasswordViewController::touchesBegan(const std::vector<Touch>& touches) {
    QVBaseViewController::touchesBegan(touches);
    setIsShowTextFieldKeyBoard(false);
}

// ---- Field

bool QVFindPasswordViewController::textFieldShouldBeginEditing(TextField&) {
    QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01001");
    return true;
}

// A warning belongs to the last submission, so it goes as soon as the user returns to the field.
void QVFindPasswordViewController::textFieldDidBeginEditing(TextField&) {
    setIsShowTextFieldKeyBoard(true);
    hideTrips();
}

void QVFindPasswordViewController::textFieldDidEndEditing(TextField&) {
    setIsShowTextFieldKeyBoard(false);
}

bool QVFindPasswordViewController::textField(TextField& textField, TextRange range,
                                             const std::string& string) {
    // The field's own formatter handles the edit, and its answer decides whether the raw change is
    // applied. The grouping spaces count toward the button's threshold and are stripped again by
    // the request builder.
    return identifyCardTextField_->formatTextField(textField, range, string);
}

// Seventeen characters with two spaces make 19 and keep the button disabled; the eighteenth makes
// 20 and enables it. Deleting one disables it again.
void QVFindPasswordViewController::handleTextFieldValueChangeEvent(QVSender) {
    nextStepButton_->setEnabled(platform::utf16Length(identifyCardTextField_->text()) >=
                                kFindPasswordGroupedLength);
}

void QVFindPasswordViewController::setIsShowTextFieldKeyBoard(bool show) {
    // Also stops recursion: the completion's endEditing can trigger textFieldDidEndEditing, which
    // calls back in with the value already stored. The flag therefore has to be set before the
    // animation starts.
    if (show == isShowTextFieldKeyBoard_) return;
    isShowTextFieldKeyBoard_ = show;
    std::weak_ptr<QVFindPasswordViewController> weak = findPasswordSelf(this);
    View::animateWithDuration(
        0.3,
        [weak, show] {
            auto self = weak.lock();
            if (!self) return;
            // The stage's top is the bar's bottom.
            self->containerViewTopLayoutConstraint_->setConstant(show ? -kFindPasswordKeyboardLift
                                                                      : 0);
            // Setting the constant only marks the layout as stale; forcing the layout inside the
            // block is what animates the move.
            self->view()->layoutIfNeeded();
        },
        [weak, show](bool) {
            // Editing ends in the whole view tree, an open SMS sheet included. Keep the 0.3-second
            // slide shorter than the 0.5 seconds the sheet waits before focusing its field, or
            // this could close the sheet's keyboard.
            if (show) return;
            if (auto self = weak.lock()) endEditing(*self->view(), true);
        });
}

void QVFindPasswordViewController::showTrips(const std::string& text) {
    tripsLabel_->setText(text);
    tripsLabel_->setHidden(false);
    tripsImageView_->setHidden(false);
}

void QVFindPasswordViewController::hideTrips() {
    tripsLabel_->setText("");
    tripsLabel_->setHidden(true);
    tripsImageView_->setHidden(true);
}

// ---- Steps

void QVFindPasswordViewController::handleNextStepButtonEvent(QVSender) {
    QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01002");
    setIsShowTextFieldKeyBoard(false);
    const std::string& text = identifyCardTextField_->text();
    if (text.empty()) {
        showTrips("您输入的身份证号不能为空");
        return;
    }
    if (platform::utf16Length(text) < kFindPasswordShortLength) {
        showTrips("您输入的身份证号过短");
        return;
    }
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    hideTrips();
    forgetPayPasswordNetRequest();
}

// The type has to be set before the item is queued, because qvConnectionItem reads it back to know
// which step a reply belongs to.
void QVFindPasswordViewController::sendConnectionItem(const std::string& url,
                                                      const std::string& body,
                                                      QVConnectionType type, bool limitTime) {
    auto item = QVConnectionItem::connectionItem(
        url, body, std::static_pointer_cast<QVConnectionItemDelegate>(findPasswordSelf(this)));
    item->setConnectionType(type).setIsLimitTime(limitTime).setHttpHeaders(
        QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// The builder is a shared instance, so its URL and body are read right after building, before
// another build can replace them.
void QVFindPasswordViewController::forgetPayPasswordNetRequest() {
    if (!findPasswordLoggedIn()) return;
    auto builder = QVForgetPayPwdJsonBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(identifyCardTextField_->text(), nameLabel_->text());
    sendConnectionItem(builder->requestURL(), builder->postData(),
                       QVConnectionTypeForgetPaymentPassword, false);
}

// The guard keeps a second success reply from stacking another sheet on the first.
void QVFindPasswordViewController::setIsShowSmsCheckView(bool show) {
    if (show == isShowSmsCheckView_) return;
    isShowSmsCheckView_ = show;
    if (show) {
        auto self = findPasswordSelf(this);
        payActionViewController_ = PayActionViewController::initAndShowInParentViewController(
            self, std::static_pointer_cast<PayActionViewControllerDelegate>(self), kSmsRequestType,
            std::string(kSmsTitle));
        return;
    }
    // The parent's child list and this member both keep the sheet alive, so it is detached first
    // and released second.
    if (payActionViewController_)
        payActionViewController_->removePayActionViewFromParentViewController();
    payActionViewController_.reset();
}

// The sheet stays open while the server checks the code. The request type that ordered the SMS
// goes along, so both calls name the same purpose.
void QVFindPasswordViewController::verificationCode(const std::string& code) {
    if (!findPasswordLoggedIn()) return;
    auto builder = QVCheckPayPasswordCodeBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithAuthCode(code, kSmsRequestType);
    sendConnectionItem(builder->requestURL(), builder->postData(),
                       QVConnectionTypeCheckPaymentPwdAuthCode, true);
}

void QVFindPasswordViewController::cancel() { setIsShowSmsCheckView(false); }

// Sorts out transport errors first, then an unreadable body, then a reply type that differs from
// the request's, and last the server's verdict. After a failure the form or sheet stays open for
// another try.
void QVFindPasswordViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error) {
    // Has to come first, since the branches below may show a message that a later hide would
    // remove.
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    if (!item) return;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!reply) return;
    QVJsonParser parser;
    parser.setSourceData(*reply);
    const auto type = item->connectionType();
    if (type == QVConnectionTypeForgetPaymentPassword) {
        if (parser.type() != QVConnectionTypeForgetPaymentPassword) {
            QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
            return;
        }
        if (parser.isSuccess()) {
            setIsShowSmsCheckView(true);
            // The field may have been focused again during the wait, and the sheet is about to
            // need the keyboard.
            identifyCardTextField_->resignFirstResponder();
            hideTrips();
        } else {
            showTrips(parser.message().value_or(""));
        }
        return;
    }
    if (type == QVConnectionTypeCheckPaymentPwdAuthCode) {
        if (parser.type() != QVConnectionTypeCheckPaymentPwdAuthCode) {
            QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
            return;
        }
        if (parser.isSuccess()) {
            // The sheet goes before the callback runs, so a screen opened by the callback does not
            // start with it still attached here.
            cancel();
            if (findPasswordCallBackBlock_) findPasswordCallBackBlock_();
            return;
        }
        if (QVPortMgr::isKickedOffline(parser.error())) return;
        QVToastView::sharedToastViewWithText(parser.message().value_or(""))
            ->showInView(view(), 1.5);
    }
}

// ---- Holder's name

void QVFindPasswordViewController::sendEmailNetRequest() {
    auto request = std::make_shared<QVHomeLoadGetEmailRequest>();
    std::weak_ptr<QVFindPasswordViewController> weak = findPasswordSelf(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        QVToastView::sharedToastView()->hide();
        if (failed) {
            if (error && QVPortMgr::isKickedOffline(error->code())) return;
            QVToastView::sharedToastViewWithText(error ? error->messageForError() : std::string())
                ->showInView(self->view(), 1.5);
            return;
        }
        self->handleHomeLoadEmailSuccess(response && response->data() ? *response->data()
                                                                      : nlohmann::json());
    });
}

void QVFindPasswordViewController::handleHomeLoadEmailSuccess(const nlohmann::json& data) {
    auto parser = QVHomeLoadGetEmailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The reference outlives the temporary pointer because the parser still owns the item. Another
    // setDataDictionary call replaces that item and could leave the reference dangling.
    const auto& name = parser->downloadProtocolItem()->name;
    // A missing name and an empty one both fall back to the placeholder.
    nameLabel_->setText(name && !name->empty() ? *name : "--");
}
