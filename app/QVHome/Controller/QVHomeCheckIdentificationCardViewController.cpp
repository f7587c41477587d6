/*
 * Builds a page where the user types an ID-card number, and sends it to the server once it passes
 * local checks. Typing runs through the textField delegate call, which limits and formats the
 * input, and then changeTextField, which updates the button. handleNextStepEvent either shows a
 * tip or starts the request, whose reply ends in an error toast or in handleConnectionSuccess. The
 * keyboard handlers share two stored lifts, so the frames can be moved and put back without
 * keeping the original ones.
 */
#include "QVHome/Controller/QVHomeCheckIdentificationCardViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeSendProtocolViewController.h"
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kCheckCardLoadingDelay = 30;
constexpr double kCheckCardErrorDelay = 1.5;
constexpr double kCheckCardMargin = 15;
constexpr double kCheckCardRowHeight = 50;
// The field holds 18 characters and their grouping spaces at most.
constexpr std::size_t kCheckCardMaxFieldLength = 20;
constexpr std::size_t kCheckCardShortLength = 15;

// Works on its own copy, so the text in the field keeps its grouping. Only the plain space
// character is dropped.
std::string removeCardSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}
}  // namespace

QVHomeCheckIdentificationCardViewController::QVHomeCheckIdentificationCardViewController() =
    default;

// Needs a page already owned by a shared_ptr, because shared_from_this supplies the delegate and
// the callbacks. The name must be set before the view loads: the label is filled once here, and
// setName changes only the stored string.
void QVHomeCheckIdentificationCardViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVHomeTotalAssetsCheckIdentifyCard);
    navigationBar()->setBarTitle(KQVHomeTotalAssetsCheckIdentifyCard);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = view()->bounds().width();
    double y = QVNavigationBar::navigationBarHeight();

    tipsLabelTopConstraint_ = isIPhoneX() ? 88 : y;
    tipsView_ = View::make<View>(Rect{0, tipsLabelTopConstraint_, width, 36});
    tipsView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFF4E5));
    warningImageView_ = View::make<ImageView>(Rect{kCheckCardMargin, 11, 14, 14});
    tipsView_->addSubview(warningImageView_);
    tipsLabel_ = View::make<Label>(Rect{kCheckCardMargin + 20, 0, width - 50, 36});
    tipsLabel_->setFont(QVFont::fontSize(13));
    tipsLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A5A));
    tipsLabel_->setAccessibilityIdentifier("identifyCardTipsLabel");
    tipsView_->addSubview(tipsLabel_);
    tipsView_->setHidden(true);
    // Without a notch, the rows start 44 points below the tips' top even while the tips are
    // hidden: 36 for the tips and 8 of gap, so showing a tip does not move the rows.
    y += 44;

    auto nameRow = View::make<View>(Rect{0, y, width, kCheckCardRowHeight});
    nameRow_ = nameRow;
    nameRow->setBackgroundColor(Color::white());
    view()->addSubview(nameRow);
    auto nameTitle = View::make<Label>(Rect{kCheckCardMargin, 0, 80, kCheckCardRowHeight});
    nameTitle->setText("姓名");
    nameTitle->setFont(QVFont::fontSize(15));
    nameRow->addSubview(nameTitle);
    nameLabel_ = View::make<Label>(Rect{100, 0, width - 115, kCheckCardRowHeight});
    nameLabel_->setText(name_);
    nameLabel_->setFont(QVFont::fontSize(15));
    nameLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    nameRow->addSubview(nameLabel_);
    y += kCheckCardRowHeight + 1;

    auto cardRow = View::make<View>(Rect{0, y, width, kCheckCardRowHeight});
    cardRow_ = cardRow;
    cardRow->setBackgroundColor(Color::white());
    view()->addSubview(cardRow);
    auto cardTitle = View::make<Label>(Rect{kCheckCardMargin, 0, 80, kCheckCardRowHeight});
    cardTitle->setText("身份证号");
    cardTitle->setFont(QVFont::fontSize(15));
    cardRow->addSubview(cardTitle);
    identifyCardTextField_ =
        View::make<QVTextField>(Rect{100, 0, width - 115, kCheckCardRowHeight});
    identifyCardTextField_->setTextFieldType(4);
    identifyCardTextField_->setKeyboardType(KeyboardType::NumberPad);
    identifyCardTextField_->setPlaceholder("请输入身份证号");
    identifyCardTextField_->setFont(QVFont::fontSize(15));
    identifyCardTextField_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    identifyCardTextField_->setAccessibilityIdentifier("identifyCardTextField");
    identifyCardTextField_->setDelegate(
        std::static_pointer_cast<QVHomeCheckIdentificationCardViewController>(shared_from_this()));
    cardRow->addSubview(identifyCardTextField_);
    y += kCheckCardRowHeight + 30;

    nextStepButton_ = View::make<QVCommonButton>();
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S)
        nextStepButtonLayoutConstraint_ = -2;
    const double buttonY = y + nextStepButtonLayoutConstraint_;
    nextStepButton_->setFrame(Rect{kCheckCardMargin, buttonY, width - 2 * kCheckCardMargin, 44});
    nextStepButton_->setCommonButtonStyle(0);
    nextStepButton_->setTitle("下一步", ControlStateNormal);
    nextStepButton_->setAccessibilityIdentifier("nextStepButton");
    nextStepButton_->setEnabled(false);
    // The button and the text observer get a weak pointer, since the page owns the button and a
    // strong one in its handler would keep the page alive for good.
    std::weak_ptr<QVHomeCheckIdentificationCardViewController> weak =
        std::static_pointer_cast<QVHomeCheckIdentificationCardViewController>(shared_from_this());
    nextStepButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleNextStepEvent();
        },
        ControlEventTouchUpInside);
    view()->addSubview(nextStepButton_);
    view()->addSubview(tipsView_);

    // The observer does not look at which field sent the notification; changeTextField reads this
    // page's own field each time.
    textObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->changeTextField();
        });
    auto self =
        std::static_pointer_cast<QVHomeCheckIdentificationCardViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver<QVHomeCheckIdentificationCardViewController>(
        self, KeyboardWillShowNotification,
        [](QVHomeCheckIdentificationCardViewController& page, const platform::Notification& note) {
            page.keyboardWillShow(
                keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey));
        });
    center.addObserver<QVHomeCheckIdentificationCardViewController>(
        self, KeyboardWillHideNotification,
        [](QVHomeCheckIdentificationCardViewController& page, const platform::Notification&) {
            page.keyboardWillHidden();
        });
}

// Takes lifts measured from the resting layout, not steps from the current one, and moves each
// view by the difference to the stored lift. Going from 21 to 8 moves the rows 13 points down, and
// (0, 0) restores the layout.
void QVHomeCheckIdentificationCardViewController::liftForKeyboard(double rows, double button) {
    const auto move = [](const std::shared_ptr<View>& v, double by) {
        if (!v || by == 0) return;
        const Rect f = v->frame();
        v->setFrame(Rect{f.x(), f.y() - by, f.width(), f.height()});
    };
    move(nameRow_, rows - rowsLift_);
    move(cardRow_, rows - rowsLift_);
    move(nextStepButton_, button - buttonLift_);
    rowsLift_ = rows;
    buttonLift_ = button;
}

// Take a bar ending at 64, rows starting at 108 and 159, a button from 237 to 281 and a keyboard
// top at 264: needed is 281 + 4 - 264 = 21. With the tips hidden there are 44 points above the
// rows, so rows and button both rise 21. With tips ending at 100 the rows rise only 8, and the
// button still rises 21 by using 13 of its 28-point gap.
void QVHomeCheckIdentificationCardViewController::keyboardWillShow(const Rect& keyboardInWindow) {
    // A keyboard raised for another field, for example on a page pushed over this one, is ignored.
    if (!isViewLoaded() || !identifyCardTextField_->isFirstResponder()) return;
    // Back to rest before measuring: a second show, such as a change of keyboard height, would
    // otherwise be computed from lifted frames.
    liftForKeyboard(0, 0);
    if (keyboardInWindow.isEmpty()) return;
    const auto inWindow = [](const View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    const Rect button = inWindow(*nextStepButton_);
    // A few points of the page show between the button and the keys.
    const double needed = std::ceil(button.maxY() + 4 - keyboardInWindow.minY());
    if (needed <= 0) return;
    // The rows go up into the room under the bar, or under the tips while they show.
    const double above =
        tipsView_->isHidden() ? inWindow(*navigationBar()).maxY() : inWindow(*tipsView_).maxY();
    // The lower bound keeps the rows from moving down when there is no room above them; the upper
    // bound stops them at what the button needs.
    const double rows = std::clamp(inWindow(*nameRow_).minY() - above, 0.0, needed);
    // The button keeps a 10-point gap under the card row.
    const double gap = button.minY() - inWindow(*cardRow_).maxY();
    // The max keeps the button from rising less than the rows when the gap is already under 10
    // points, which would push the two together.
    liftForKeyboard(rows, std::min(needed, rows + std::max(0.0, gap - 10)));
}

void QVHomeCheckIdentificationCardViewController::keyboardWillHidden() { liftForKeyboard(0, 0); }

// Takes focus each time the page appears, including on return from the sending page. viewDidLoad
// has registered the keyboard observers by then, so the first show is already handled.
void QVHomeCheckIdentificationCardViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    identifyCardTextField_->becomeFirstResponder();
}

void QVHomeCheckIdentificationCardViewController::touchesBegan(const std::vector<Touch>& touches) {
    QVBaseViewController::touchesBegan(touches);
    endEditing(*view(), true);
}

void QVHomeCheckIdentificationCardViewController::handleBackEvent(QVSender sender) {
    endEditing(*view(), true);
    QVBaseViewController::handleBackEvent(sender);
}

void QVHomeCheckIdentificationCardViewController::changeTextField() {
    if (!identifyCardTextField_) return;
    const bool hasText = !identifyCardTextField_->text().empty();
    identifyCardTextField_->setTextColor(
        QVColor::colorWithValue(hasText ? 0xFF333333 : 0xFFCCCCCC));
    // Only emptying the field hides the tips here; while text remains they stay until a tap on the
    // button checks it again.
    if (!hasText) tipsView_->setHidden(true);
    nextStepButton_->setEnabled(hasText);
}

bool QVHomeCheckIdentificationCardViewController::textField(TextField& textField, TextRange range,
                                                            const std::string& string) {
    const auto current = platform::utf16Length(textField.text());
    const auto added = platform::utf16Length(string);
    // The lengths are unsigned, so an over-long range is cut to the text's length to keep the
    // subtraction from wrapping below zero.
    const auto removed = std::min<std::size_t>(range.length, current);
    // The length after the edit is what counts: at 20 characters one more gives 21 and is refused,
    // while replacing 3 selected ones with 1 gives 18 and goes on to the field's own formatting.
    if (current - removed + added > kCheckCardMaxFieldLength) return false;
    return identifyCardTextField_->formatTextField(textField, range, string);
}

bool QVHomeCheckIdentificationCardViewController::textFieldShouldBeginEditing(TextField&) {
    QVBuriedPointTool::currentModuleBuriedPointEvent("current01006");
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01006");
    return true;
}

void QVHomeCheckIdentificationCardViewController::showTips(const std::string& text) {
    tipsLabel_->setText(text);
    tipsView_->setHidden(false);
}

void QVHomeCheckIdentificationCardViewController::handleNextStepEvent() {
    endEditing(*view(), true);
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01007");
    QVBuriedPointTool::currentModuleBuriedPointEvent("current01007");
    const std::string& shown = identifyCardTextField_->text();
    const std::string number = removeCardSpaces(shown);
    if (number.empty()) return showTips(KQVIdentifyCardEmptyTip);
    // Counted without the grouping spaces: a shorter number with spaces is still short.
    if (number.size() < kCheckCardShortLength) return showTips(KQVIdentifyCardShortTip);
    // Lengths such as 16 or 17 get past the short test and are turned down here.
    if (!QVHomeIsWellFormedIdentityCard(number)) return showTips(KQVIdentifyCardMalformedTip);
    tipsView_->setHidden(true);
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), kCheckCardLoadingDelay);
    checkIdentifyCardNetRequest();
}

void QVHomeCheckIdentificationCardViewController::checkIdentifyCardNetRequest() {
    auto request = QVHomeLoadCheckIdentifyCardRequest::initProjectForCheckIdentifyCard(
        removeCardSpaces(identifyCardTextField_->text()));
    request_ = request;
    std::weak_ptr<QVHomeCheckIdentificationCardViewController> weak =
        std::static_pointer_cast<QVHomeCheckIdentificationCardViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->request_.reset();
        if (self->toastView_) self->toastView_->hide();
        if (failed) {
            // Neither a kicked-offline code nor a failure without an error object brings up a
            // toast; after any failure the page stays and nothing is pushed.
            if (error && !QVPortMgr::isKickedOffline(error->code()))
                QVToastView::sharedToastViewWithText(error->messageForError())
                    ->showInView(self->view(), kCheckCardErrorDelay);
            return;
        }
        self->handleConnectionSuccess(response);
    });
}

void QVHomeCheckIdentificationCardViewController::handleConnectionSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVHomeLoadCheckIdentifyCardParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    // Any jump type other than 1, including the default 0, ends here with the page unchanged.
    if (jumpType_ != 1) return;
    auto send = ViewController::make<QVHomeSendProtocolViewController>();
    send->setOpenId(parser->checkIdentifyCardItem()->openId);
    send->setInvestId(investId_);
    send->setEmail(email_);
    send->setProtocolType(protocolType_);
    if (auto nav = navigationController()) nav->pushViewController(send, true);
}
