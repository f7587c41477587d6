/*
 * Builds the table rows of a phone-number sign-in screen: number field, warning, captcha, send
 * button with agreement box, change-number link, WeChat text and button, bottom picture. A
 * constant initialised at load registers one builder per cell type under its reuse identifier; the
 * builder makes a new cell, whose init() creates the subviews and pins them with constraints. A
 * tap travels from the control through a weak reference to a handler of the cell, which either
 * changes the cell's own views or calls the block its owner has set. The cells share no changing
 * state and send no request themselves. Row heights and a few offsets depend on the screen-size
 * class.
 */
#include "QVLogin/View/QVFirstRegistCells.h"

#include <array>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// Left and right margin shared by the input fields, the separator lines, the warning row and the
// send button, so a change here moves their edges together.
constexpr double kSideInset = 30;
// Used for the typed text and the placeholder alike, and again when the number is cleared, so the
// three stay the same size.
constexpr double kInputFontSize = 15;
constexpr std::uint32_t kTextColor = 0xFFFFFFFF;
constexpr std::uint32_t kPlaceholderColor = 0x99FFFFFF;
constexpr std::uint32_t kLineColor = 0x4DFFFFFF;
constexpr std::uint32_t kWarningColor = 0xFFFF8A65;
constexpr std::uint32_t kLinkColor = 0xFFFFC266;
constexpr std::uint32_t kButtonColor = 0xFFF5A623;

long firstRegistSizeType() { return static_cast<long>(QVDeviceInfo::deviceScreenSizeType()); }

// The value for screen-size classes 0 to 5.
double bySizeType(const std::array<double, 6>& values) {
    // The class is read on each call and an unlisted one falls back to the first entry. With {100,
    // 70, 75, 100, 100, 118}, class 1 gives 70, class 5 gives 118, and class 6 or a negative value
    // gives 100. The range check has to come before the cast, since a negative number turned into
    // size_t would index far outside the array.
    const long type = firstRegistSizeType();
    return values[type >= 0 && type <= 5 ? static_cast<std::size_t>(type) : 0];
}

// T must offer kReuseIdentifier and be makeable without arguments. The identifier serves as the
// registry key, so two cell types with the same one would leave the second unregistered.
template <class T>
void registerCell() {
    // Registration can be asked for more than once, at load and by an explicit call; the first
    // builder is kept and later calls change nothing.
    if (QVBaseUICommon::hasNib(T::kReuseIdentifier)) return;
    // The builder runs when a cell is wanted, not here. It hands back a list with the cell as its
    // single object, newly made on each run, so two rows never share one cell.
    QVBaseUICommon::registerNib(T::kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<T>());
        return objects;
    });
}

// The comma expression registers the cells as a side effect and then yields true; the value itself
// carries no information. It normally runs before main, so the registry must be usable that early,
// during static initialisation.
const bool kFirstRegistCellsRegistered = (QVRegisterFirstRegistCellNibs(), true);

// Gives handlers a reference that does not keep the cell alive. The cell owns its button and the
// button owns the closure, so a strong reference in the closure would form a cycle and the cell
// would never be freed. shared_from_this needs an object already owned by a shared_ptr, which is
// why this is called from init() and not from a constructor.
template <class T>
std::weak_ptr<T> weakOf(T* cell) {
    return std::static_pointer_cast<T>(cell->shared_from_this());
}

// Common start of each cell's init(), run after the base class's init(). It removes the selection
// highlight and makes both the cell and its content view clear, so the screen's background shows
// through the row. The 375-wide frame is a starting size; the subviews are tied to the content
// view's edges and follow when the row gets another width. Naming the registration constant here
// merely counts as a use of it.
void prepareCell(TableViewCell& cell, double height) {
    (void)kFirstRegistCellsRegistered;
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(Color::clear());
    cell.contentView()->setBackgroundColor(Color::clear());
    cell.setFrame(Rect{0, 0, 375, height});
}

// Makes the field shared by the number and captcha rows. The caller still has to add it to a view
// and constrain it: automatic constraints from the frame are switched off, so without its own it
// would have no defined place or size.
std::shared_ptr<QVTextField> makeInputField(const std::string& placeholder) {
    auto field = View::make<QVTextField>();
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    field->setFont(Font::systemFont(kInputFontSize));
    field->setTextColor(QVColor::colorWithValue(kTextColor));
    field->setPlaceholder(placeholder);
    TextAttributes attributes;
    attributes.font = Font::systemFont(kInputFontSize);
    attributes.foregroundColor = QVColor::colorWithValue(kPlaceholderColor);
    // Carries the same words as the plain placeholder, but with the field's font and the
    // placeholder colour. It is set after the plain one so that the styled version is the one that
    // stays.
    field->setAttributedPlaceholder(AttributedString(placeholder, attributes));
    return field;
}

// A separator with colour but no height; each caller pins it to 0.5 and to the side margins.
std::shared_ptr<View> makeLine() {
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(kLineColor));
    return line;
}
}  // namespace

// A new cell type has to be added to this list, otherwise its identifier has no builder from here.
// Repeated calls are allowed, as registerCell skips identifiers it already finds.
void QVRegisterFirstRegistCellNibs() {
    registerCell<QVFirstRegistPhoneNumberInputCell>();
    registerCell<QVFirstRegistWarningCell>();
    registerCell<QVFirstRegistVerificationInputCell>();
    registerCell<QVFirstRegistButtonCell>();
    registerCell<QVFirstRegistOldPhoneUnavailableCell>();
    registerCell<QVFirstRegistThirdPartyDescriptionCell>();
    registerCell<QVFirstRegistThirdPartyRegistCell>();
    registerCell<QVFirstRegistBottomCell>();
}

// ---- Phone number

QVFirstRegistPhoneNumberInputCell::QVFirstRegistPhoneNumberInputCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Field and clear button share one line. The field has no width of its own: it takes what is left
// after the margins, the gap and the button, at a width of 375 that is 375 - 30 - 5 - 22 - 30 =
// 288.
void QVFirstRegistPhoneNumberInputCell::init() {
    TableViewCell::init();
    prepareCell(*this, 100);
    auto content = contentView();
    phoneNumberTextField = makeInputField(kPlaceholder);
    phoneNumberTextField->setTextFieldType(2);
    // Brings up the digit keyboard, but does not by itself stop other characters, for example from
    // a paste; this cell does no check of the text.
    phoneNumberTextField->setKeyboardType(KeyboardType::NumberPad);
    phoneNumberTextField->setAccessibilityIdentifier("firstRegistPhoneNumber");
    content->addSubview(phoneNumberTextField);

    clearButton = Button::buttonWithType(ButtonType::Custom);
    clearButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    clearButton->setImage(Image::named("login_clear"), ControlStateNormal);
    clearButton->setAccessibilityIdentifier("firstRegistClearButton");
    // Starts hidden because the field starts empty. The cell's own tap handler hides it again, so
    // showing it once there is text is up to whoever follows the typing.
    clearButton->setHidden(true);
    auto weak = weakOf(this);
    clearButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleClearButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(clearButton);

    auto line = makeLine();
    content->addSubview(line);

    // Kept as a member so the offset can be adjusted after set-up. The field (30), the gap (8) and
    // the line (0.5) take 38.5 below it, so for the line to fall inside a row 70 high the constant
    // may be at most 31.5.
    phoneNumberTextFieldTopConstraint =
        phoneNumberTextField->topAnchor().constraintEqualToAnchor(content->topAnchor(), 70);
    // Constraints can only join views of one tree, so they are activated after the addSubview
    // calls. For right-hand edges the content view comes first: content trailing = button trailing
    // + 30 lets the margin be written as a positive number.
    LayoutConstraint::activateConstraints({
        phoneNumberTextFieldTopConstraint,
        phoneNumberTextField->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                                      kSideInset),
        phoneNumberTextField->heightAnchor().constraintEqualToConstant(30),
        clearButton->leadingAnchor().constraintEqualToAnchor(phoneNumberTextField->trailingAnchor(),
                                                             5),
        content->trailingAnchor().constraintEqualToAnchor(clearButton->trailingAnchor(),
                                                          kSideInset),
        clearButton->centerYAnchor().constraintEqualToAnchor(phoneNumberTextField->centerYAnchor()),
        clearButton->widthAnchor().constraintEqualToConstant(22),
        clearButton->heightAnchor().constraintEqualToConstant(22),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        content->trailingAnchor().constraintEqualToAnchor(line->trailingAnchor(), kSideInset),
        line->topAnchor().constraintEqualToAnchor(phoneNumberTextField->bottomAnchor(), 8),
        line->heightAnchor().constraintEqualToConstant(0.5),
    });
}

// Type 1 uses a lower table, the other types share the second one. The two agree for size classes
// 1 and 2 (70 and 75) and differ elsewhere: class 0 gives 80 or 100, class 5 gives 80 or 118.
double QVFirstRegistPhoneNumberInputCell::cellHeight(long firstRegistViewControllerType) {
    if (firstRegistViewControllerType == 1) return bySizeType({80, 70, 75, 80, 80, 80});
    return bySizeType({100, 70, 75, 100, 100, 118});
}

// Empties the field and hides the button, which has nothing left to clear. The owner is not told
// through a block, so state it derives from the number has to be updated by its own means.
void QVFirstRegistPhoneNumberInputCell::handleClearButtonEvent(Control& sender) {
    (void)sender;
    clearButton->setHidden(true);
    phoneNumberTextField->setText("");
    // Returns to the starting size, so a different font set while a number was shown does not
    // carry over to the placeholder or the next entry.
    phoneNumberTextField->setFont(Font::systemFont(kInputFontSize));
}

// ---- Warning

QVFirstRegistWarningCell::QVFirstRegistWarningCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Icon and label both start hidden while the row keeps its height. To show a warning, the owner
// sets the label's text and reveals both views; revealing one leaves the other out of sight.
void QVFirstRegistWarningCell::init() {
    TableViewCell::init();
    prepareCell(*this, cellHeight());
    auto content = contentView();
    noticeIcon = View::make<ImageView>(Image::named("login_warning"));
    noticeIcon->setTranslatesAutoresizingMaskIntoConstraints(false);
    noticeIcon->setHidden(true);
    content->addSubview(noticeIcon);
    noticeLabel = View::make<Label>();
    noticeLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    noticeLabel->setFont(Font::systemFont(13));
    noticeLabel->setTextColor(QVColor::colorWithValue(kWarningColor));
    noticeLabel->setAccessibilityIdentifier("firstRegistWarning");
    noticeLabel->setHidden(true);
    content->addSubview(noticeLabel);
    // The label's right edge is a limit, not a fixed position: it is as wide as its text and must
    // end at least 30 before the edge. At a width of 375 that leaves 375 - 30 - 14 - 6 - 30 = 295
    // for the message.
    LayoutConstraint::activateConstraints({
        noticeIcon->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        noticeIcon->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        noticeIcon->widthAnchor().constraintEqualToConstant(14),
        noticeIcon->heightAnchor().constraintEqualToConstant(14),
        noticeLabel->leadingAnchor().constraintEqualToAnchor(noticeIcon->trailingAnchor(), 6),
        content->trailingAnchor().constraintGreaterThanOrEqualToAnchor(
            noticeLabel->trailingAnchor(), kSideInset),
        noticeLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
}

// ---- Captcha

QVFirstRegistVerificationInputCell::QVFirstRegistVerificationInputCell(TableViewCellStyle style,
                                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The field takes the width left by the picture button: at 375 this is 375 - 30 - 10 - 70 - 30 =
// 235. Field and picture are centred vertically, while the line hangs from the bottom edge, so a
// different row height moves them apart without breaking the layout.
void QVFirstRegistVerificationInputCell::init() {
    TableViewCell::init();
    prepareCell(*this, cellHeight());
    auto content = contentView();
    verificationTextField = makeInputField(kPlaceholder);
    // A captcha is usually no dictionary word, and autocorrection could replace what the user
    // typed with one that fails the check.
    verificationTextField->setAutocorrectionType(TextAutocorrectionType::No);
    verificationTextField->setAccessibilityIdentifier("firstRegistCaptcha");
    content->addSubview(verificationTextField);

    verficationBtn = Button::buttonWithType(ButtonType::Custom);
    verficationBtn->setTranslatesAutoresizingMaskIntoConstraints(false);
    // A fixed picture that stands until the owner sets the real captcha as the button's background
    // image. The cell neither loads nor checks one.
    verficationBtn->setBackgroundImage(Image::named("identifyingCode"), ControlStateNormal);
    verficationBtn->setAccessibilityIdentifier("firstRegistCaptchaPicture");
    auto weak = weakOf(this);
    verficationBtn->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleVerificationButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(verficationBtn);

    // Kept as a member, unlike the line of the number row, so the owner can reach it. Its lower
    // edge lies 1 above the bottom of the row.
    lineView = makeLine();
    content->addSubview(lineView);
    LayoutConstraint::activateConstraints({
        verificationTextField->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                                       kSideInset),
        verificationTextField->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        verificationTextField->heightAnchor().constraintEqualToConstant(30),
        verficationBtn->leadingAnchor().constraintEqualToAnchor(
            verificationTextField->trailingAnchor(), 10),
        content->trailingAnchor().constraintEqualToAnchor(verficationBtn->trailingAnchor(),
                                                          kSideInset),
        verficationBtn->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        verficationBtn->widthAnchor().constraintEqualToConstant(70),
        verficationBtn->heightAnchor().constraintEqualToConstant(30),
        lineView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        content->trailingAnchor().constraintEqualToAnchor(lineView->trailingAnchor(), kSideInset),
        content->bottomAnchor().constraintEqualToAnchor(lineView->bottomAnchor(), 1),
        lineView->heightAnchor().constraintEqualToConstant(0.5),
    });
}

// Passes the tap on and nothing more: the old picture stays until the owner replaces it. With no
// block set, the tap has no effect.
void QVFirstRegistVerificationInputCell::handleVerificationButtonEvent(Control& sender) {
    (void)sender;
    if (verificationButtonEventBlock) verificationButtonEventBlock();
}

// ---- Agreement box, send button and links

QVFirstRegistButtonCell::QVFirstRegistButtonCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The send button comes first because the others hang from it: the agreement box sits under it,
// and the two links follow the box on the same line. Moving the send button therefore moves the
// whole group.
void QVFirstRegistButtonCell::init() {
    TableViewCell::init();
    prepareCell(*this, cellHeight());
    auto content = contentView();
    auto weak = weakOf(this);
    // Makes a button already wired to the given handler and added to the content view, so the
    // constraints below can use it at once. The outer lambda may capture by reference because it
    // is used only while init() runs; the tap closure outlives init() and so holds its own copies
    // of the weak reference and the member pointer.
    auto button = [&](void (QVFirstRegistButtonCell::*action)(Control&)) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTranslatesAutoresizingMaskIntoConstraints(false);
        b->addTarget(
            [weak, action](Control& sender) {
                // The raw pointer is needed because shared_ptr has no ->* operator. The locked
                // reference keeps the cell alive until the handler returns, even if the block
                // behind it removes the row.
                if (auto self = weak.lock()) (self.get()->*action)(sender);
            },
            ControlEventTouchUpInside);
        content->addSubview(b);
        return b;
    };

    registButton = button(&QVFirstRegistButtonCell::handleRegistButtonEvent);
    registButton->setTitle("获取验证码", ControlStateNormal);
    registButton->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    registButton->setTitleColor(QVColor::colorWithValue(0x99FFFFFF), ControlStateDisabled);
    registButton->setBackgroundImage(QVImage::imageWithColor(QVColor::colorWithValue(kButtonColor)),
                                     ControlStateNormal);
    // Differs from the normal colour only in its top byte (0x66 instead of 0xFF). Together with
    // the disabled title colour it shows that the button takes no tap while the agreement box is
    // off.
    registButton->setBackgroundImage(QVImage::imageWithColor(QVColor::colorWithValue(0x66F5A623)),
                                     ControlStateDisabled);
    registButton->layer().setCornerRadius(4);
    // The background is an image, so without clipping it would cover the rounded corners with
    // square ones.
    registButton->layer().setMasksToBounds(true);
    registButton->setAccessibilityIdentifier("firstRegistSendButton");

    agreeButton = button(&QVFirstRegistButtonCell::handleAgreeButtonEvent);
    agreeButton->setImage(Image::named("login_agree_normal"), ControlStateNormal);
    agreeButton->setImage(Image::named("login_agree_selected"), ControlStateSelected);
    agreeButton->setTitle("同意", ControlStateNormal);
    agreeButton->titleLabel()->setFont(Font::systemFont(12));
    agreeButton->setTitleColor(QVColor::colorWithValue(0xB3FFFFFF), ControlStateNormal);
    agreeButton->setAccessibilityIdentifier("firstRegistAgreeButton");
    // The box starts ticked, which matches the send button starting enabled. Code that changes
    // this selection directly must also set the send button's enabled state, since only the tap
    // handler ties the two together.
    agreeButton->setSelected(true);

    leftButton = button(&QVFirstRegistButtonCell::handleServiceAgreementButtonEvent);
    leftButton->setTitle("《服务协议》", ControlStateNormal);
    leftButton->titleLabel()->setFont(Font::systemFont(12));
    leftButton->setTitleColor(QVColor::colorWithValue(kLinkColor), ControlStateNormal);
    leftButton->setAccessibilityIdentifier("firstRegistServiceAgreement");

    rightButton = button(&QVFirstRegistButtonCell::handlePrivacyPolicyButtonEvent);
    rightButton->setTitle("《隐私政策》", ControlStateNormal);
    rightButton->titleLabel()->setFont(Font::systemFont(12));
    rightButton->setTitleColor(QVColor::colorWithValue(kLinkColor), ControlStateNormal);
    rightButton->setAccessibilityIdentifier("firstRegistPrivacyPolicy");

    // The size class is read once here, so both offsets below are fixed when the cell is made.
    // Downwards the row needs 44 + 4 + 24 = 72, or 82 with the extra 10 at the top, against row
    // heights of 75 and 85.
    const long type = firstRegistSizeType();
    registButtonTopConstraint = registButton->topAnchor().constraintEqualToAnchor(
        content->topAnchor(), type == KQVDeviceScreenSizeX ? 10 : 0);
    // The fixed width decides where the links begin, as the service agreement link starts right at
    // the box's edge. The two small screens get 5 less, which leaves that much more room for the
    // links.
    agreeBtnWidthConstraint = agreeButton->widthAnchor().constraintEqualToConstant(
        type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S ? 45 : 50);
    LayoutConstraint::activateConstraints({
        registButtonTopConstraint,
        registButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        content->trailingAnchor().constraintEqualToAnchor(registButton->trailingAnchor(),
                                                          kSideInset),
        registButton->heightAnchor().constraintEqualToConstant(44),
        agreeBtnWidthConstraint,
        agreeButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kSideInset),
        agreeButton->topAnchor().constraintEqualToAnchor(registButton->bottomAnchor(), 4),
        agreeButton->heightAnchor().constraintEqualToConstant(24),
        leftButton->leadingAnchor().constraintEqualToAnchor(agreeButton->trailingAnchor()),
        leftButton->centerYAnchor().constraintEqualToAnchor(agreeButton->centerYAnchor()),
        leftButton->heightAnchor().constraintEqualToConstant(24),
        rightButton->leadingAnchor().constraintEqualToAnchor(leftButton->trailingAnchor()),
        rightButton->centerYAnchor().constraintEqualToAnchor(agreeButton->centerYAnchor()),
        rightButton->heightAnchor().constraintEqualToConstant(24),
    });
}

double QVFirstRegistButtonCell::cellHeight() { return bySizeType({75, 75, 75, 75, 75, 85}); }

// Flips the box first and then copies its new state to the send button, so ticked means enabled.
// Reading the state before the flip would leave the button the wrong way round. No block is
// called; an owner that needs the choice reads it from the box.
void QVFirstRegistButtonCell::handleAgreeButtonEvent(Control& sender) {
    (void)sender;
    agreeButton->setSelected(!agreeButton->isSelected());
    registButton->setEnabled(agreeButton->isSelected());
}

// Runs only for an enabled button, hence with the box ticked as long as the box is changed by
// taps. The number and the captcha are not looked at here; checking them is left to the block.
void QVFirstRegistButtonCell::handleRegistButtonEvent(Control& sender) {
    (void)sender;
    if (registButtonEventBlock) registButtonEventBlock();
}

void QVFirstRegistButtonCell::handleServiceAgreementButtonEvent(Control& sender) {
    (void)sender;
    if (serviceAgreementButtonEventBlock) serviceAgreementButtonEventBlock();
}

void QVFirstRegistButtonCell::handlePrivacyPolicyButtonEvent(Control& sender) {
    (void)sender;
    if (privacyPolicyButtonEventBlock) privacyPolicyButtonEventBlock();
}

// ---- Old phone unavailable

QVFirstRegistOldPhoneUnavailableCell::QVFirstRegistOldPhoneUnavailableCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// A button covers the entire row, so a tap anywhere on it counts. The label and the arrow are
// drawn on top of the button and must leave touches alone, which is why user interaction is
// switched off for both.
void QVFirstRegistOldPhoneUnavailableCell::init() {
    TableViewCell::init();
    prepareCell(*this, cellHeight());
    auto content = contentView();
    auto weak = weakOf(this);

    cellBtn = Button::buttonWithType(ButtonType::Custom);
    cellBtn->setTranslatesAutoresizingMaskIntoConstraints(false);
    cellBtn->setAccessibilityIdentifier("firstRegistOldPhoneUnavailable");
    cellBtn->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleJumpToChangePhoneNumberEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(cellBtn);

    contentLabel = View::make<Label>();
    contentLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentLabel->setText(kContentText);
    contentLabel->setFont(Font::systemFont(13));
    contentLabel->setTextColor(QVColor::colorWithValue(0xB3FFFFFF));
    contentLabel->setUserInteractionEnabled(false);
    content->addSubview(contentLabel);

    iconImage = View::make<ImageView>(Image::named("common_arrow"));
    iconImage->setTranslatesAutoresizingMaskIntoConstraints(false);
    iconImage->setUserInteractionEnabled(false);
    content->addSubview(iconImage);

    longPressGestureRecognizer = std::make_shared<LongPressGestureRecognizer>();
    // A press shorter than 0.2 seconds is over before the recognizer begins, so a quick tap opens
    // the link without any dimming.
    longPressGestureRecognizer->setMinimumPressDuration(0.2);
    longPressGestureRecognizer->setAllowableMovement(30);
    // Without this, a recognised long press would cancel the button's own touch, and a user who
    // held the row a little too long would see it dim but get no action on letting go.
    longPressGestureRecognizer->setCancelsTouchesInView(false);
    longPressGestureRecognizer->addTarget([weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->handleLongPressEvent(recognizer);
    });
    cellBtn->addGestureRecognizer(longPressGestureRecognizer);

    // The row is laid out from the right: margin, arrow, gap, text, with the text's left edge free
    // to follow its length. With a scale of 1 and a width of 375 the arrow covers 324 to 331 and
    // the text ends at 318.
    iconTralingConstraint = content->trailingAnchor().constraintEqualToAnchor(
        iconImage->trailingAnchor(), 44 * QVDeviceInfo::uiScaleForWidth());
    LayoutConstraint::activateConstraints({
        cellBtn->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        cellBtn->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        cellBtn->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        cellBtn->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        iconTralingConstraint,
        iconImage->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        iconImage->widthAnchor().constraintEqualToConstant(7),
        iconImage->heightAnchor().constraintEqualToConstant(12),
        iconImage->leadingAnchor().constraintEqualToAnchor(contentLabel->trailingAnchor(), 6),
        contentLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
}

void QVFirstRegistOldPhoneUnavailableCell::handleJumpToChangePhoneNumberEvent(Control& sender) {
    (void)sender;
    if (jumpToChangePhoneNumberEventBlock) jumpToChangePhoneNumberEventBlock();
}

// Gives the row its pressed look and performs no action; opening the link is the button's work.
// Cancelled has to be handled like Ended, or an interrupted press would leave the row dimmed. The
// states in between are ignored, so the dimming holds while the finger moves.
void QVFirstRegistOldPhoneUnavailableCell::handleLongPressEvent(GestureRecognizer& recognizer) {
    if (recognizer.state() == GestureState::Began) {
        iconImage->setAlpha(0.7);
        contentLabel->setAlpha(0.7);
    } else if (recognizer.state() == GestureState::Ended ||
               recognizer.state() == GestureState::Cancelled) {
        iconImage->setAlpha(1.0);
        contentLabel->setAlpha(1.0);
    }
}

// ---- WeChat description

QVFirstRegistThirdPartyDescriptionCell::QVFirstRegistThirdPartyDescriptionCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The text hangs from the top at an offset kept as a member. The row heights of this cell go as
// low as 46, so the offset has to be lowered along with the height for the text to stay inside the
// row.
void QVFirstRegistThirdPartyDescriptionCell::init() {
    TableViewCell::init();
    prepareCell(*this, 122);
    auto content = contentView();
    descriptionLabel = View::make<Label>();
    descriptionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    descriptionLabel->setText(kDescriptionText);
    descriptionLabel->setFont(Font::systemFont(12));
    descriptionLabel->setTextColor(QVColor::colorWithValue(0x99FFFFFF));
    descriptionLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(descriptionLabel);
    descriptionLabelTopConstraint =
        descriptionLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 100);
    LayoutConstraint::activateConstraints({
        descriptionLabelTopConstraint,
        descriptionLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
    });
    // Read once, when the cell is made; a later change of the flag does not reach an existing
    // cell. Hiding the content leaves the row itself in the table, and cellHeight takes no account
    // of it. The WeChat button row follows the same flag, so text and button appear or vanish
    // together.
    content->setHidden(QVAppRoutes::shared().isShowAppleBanner());
}

// The height depends on whether the captcha row is hidden as well as on the screen. Size class 2
// gives 82 with the captcha hidden and 46 with it shown, while class 4 gives 122 either way. The
// table has to ask for this height again when the captcha row appears or goes.
double QVFirstRegistThirdPartyDescriptionCell::cellHeight(bool verificationHidden) {
    if (verificationHidden) return bySizeType({122, 52, 82, 122, 122, 190});
    return bySizeType({112, 62, 46, 112, 122, 144});
}

// ---- WeChat button

QVFirstRegistThirdPartyRegistCell::QVFirstRegistThirdPartyRegistCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The button is 50 high and starts 10 below the top, so the row needs at least 60 to hold it. It
// has no title, and the picture is its whole visible content.
void QVFirstRegistThirdPartyRegistCell::init() {
    TableViewCell::init();
    prepareCell(*this, cellHeight());
    auto content = contentView();
    wechatButton = Button::buttonWithType(ButtonType::Custom);
    wechatButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    wechatButton->setImage(Image::named("login_wechat"), ControlStateNormal);
    wechatButton->setAccessibilityIdentifier("firstRegistWeChatButton");
    auto weak = weakOf(this);
    wechatButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleWechatButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(wechatButton);
    LayoutConstraint::activateConstraints({
        wechatButton->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        wechatButton->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        wechatButton->widthAnchor().constraintEqualToConstant(50),
        wechatButton->heightAnchor().constraintEqualToConstant(50),
    });
    // Hiding the content view also stops taps on the button inside it, so WeChat sign-in cannot be
    // started from this row while the flag was set at creation.
    content->setHidden(QVAppRoutes::shared().isShowAppleBanner());
}

// The block takes a number to tell the sign-in roads apart; this cell always passes 1, and an
// owner that compares it must expect that value.
void QVFirstRegistThirdPartyRegistCell::handleWechatButtonEvent(Control& sender) {
    (void)sender;
    if (thirdPartyButtonEventBlock) thirdPartyButtonEventBlock(1);
}

// ---- Bottom picture

QVFirstRegistBottomCell::QVFirstRegistBottomCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The picture is tied to the bottom edge and has no link to the top, so extra row height becomes
// empty space above it. Scaling to fit keeps its proportions inside the 160 by 20 box instead of
// stretching it.
void QVFirstRegistBottomCell::init() {
    TableViewCell::init();
    prepareCell(*this, 100);
    auto content = contentView();
    bottomImageView = View::make<ImageView>(Image::named("login_bottom"));
    bottomImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomImageView->setContentMode(ContentMode::ScaleAspectFit);
    content->addSubview(bottomImageView);
    const long type = firstRegistSizeType();
    // The gap under the picture is 15 on the two small screens, 58 on KQVDeviceScreenSizeX and 30
    // otherwise. In a row of 100 with a gap of 30, the 20-high picture covers 50 to 70 from the
    // top.
    const double bottom = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S ? 15
                          : type == KQVDeviceScreenSizeX                                 ? 58
                                                                                         : 30;
    // Kept as a member so the gap can be changed later without rebuilding the row.
    imageViewBottomConstraint =
        content->bottomAnchor().constraintEqualToAnchor(bottomImageView->bottomAnchor(), bottom);
    LayoutConstraint::activateConstraints({
        imageViewBottomConstraint,
        bottomImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        bottomImageView->widthAnchor().constraintEqualToConstant(160),
        bottomImageView->heightAnchor().constraintEqualToConstant(20),
    });
}
