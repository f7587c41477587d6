/*
 * Builds the six rows of the second login step and registers a factory for each under its class
 * name while the program loads. A row's init() first gives it a clear look and a starting frame
 * through prepareSecondCell(), then creates its views and lays them out. Most measures depend on
 * the screen-size class or the screen width, and several appear both in a row's height and in its
 * layout, so they have to change together. Button taps are passed on to blocks that are looked up
 * at the moment of the tap.
 */
#include "QVLogin/View/QVSecondRegistCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Cell needs a kReuseIdentifier and a constructor that works without arguments, since View::make
// gets none here. The hasNib() check makes repeated registration harmless, and the factory builds
// a new cell on each call.
template <class Cell>
void registerCellNib() {
    if (QVBaseUICommon::hasNib(Cell::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(Cell::kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<Cell>());
        return objects;
    });
}

long secondSizeType() { return static_cast<long>(QVDeviceInfo::deviceScreenSizeType()); }
bool isSmallScreen() {
    return secondSizeType() == KQVDeviceScreenSize4S || secondSizeType() == KQVDeviceScreenSize5S;
}

// The height passed in is only a starting value where a row's real height is decided elsewhere, as
// with the warning and bottom rows.
void prepareSecondCell(TableViewCell& cell, double height) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(Color::clear());
    cell.contentView()->setBackgroundColor(Color::clear());
    cell.setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), height});
}

// Turning off the autoresizing translation is required for labels placed by constraints; otherwise
// constraints derived from their frame would conflict with the explicit ones. The caller must add
// the label to the content view before activating constraints that tie the two together.
std::shared_ptr<Label> makeLabel(double fontSize, std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(Font::systemFont(fontSize));
    label->setTextColor(QVColor::colorWithValue(colour));
    return label;
}

// Registers the rows during static initialisation. An explicit call to the function later finds
// the names taken and changes nothing.
const bool kSecondRegistCellsRegistered = (QVRegisterSecondRegistCellNibs(), true);

}  // namespace

// A new row class needs its own line here, or no factory is registered under its identifier.
void QVRegisterSecondRegistCellNibs() {
    registerCellNib<QVSecondRegistSendMsgCell>();
    registerCellNib<QVSecondRegistPasswordCell>();
    registerCellNib<QVSecondRegistWarningCell>();
    registerCellNib<QVSecondRegistNewAccountCell>();
    registerCellNib<QVSecondRegistInfomationCell>();
    registerCellNib<QVSecondRegistBottomCell>();
}

// ---- Send message

QVSecondRegistSendMsgCell::QVSecondRegistSendMsgCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

double QVSecondRegistSendMsgCell::cellHeight() {
    return secondSizeType() == KQVDeviceScreenSize4S ? 65 : 75;
}

// The value is applied once, in init(). The classes not named here, such as 6 and X, get 90.
double QVSecondRegistSendMsgCell::phoneNumberLeading() {
    if (secondSizeType() == KQVDeviceScreenSize6Plus) return 115;
    if (isSmallScreen()) return 72;
    return 90;
}

// Must run on a cell already owned by a shared_ptr, because shared_from_this() is used below; it
// can't be called from the constructor.
void QVSecondRegistSendMsgCell::init() {
    TableViewCell::init();
    (void)kSecondRegistCellsRegistered;
    prepareSecondCell(*this, cellHeight());
    auto content = contentView();
    const double buttonFont = isSmallScreen() ? 12 : 14;

    phoneNumberLabel = makeLabel(isSmallScreen() ? 14 : 18, 0xFFFFFFFF);
    phoneNumberLabel->setAccessibilityIdentifier("secondRegistPhoneNumber");
    content->addSubview(phoneNumberLabel);

    verifyCodeButton = View::make<QVCommonButton>();
    verifyCodeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    verifyCodeButton->setAccessibilityIdentifier("verifyCodeButton");
    verifyCodeButton->titleLabel()->setFont(Font::systemFont(buttonFont));
    verifyCodeButton->setTitle("获取验证码", ControlStateNormal);
    verifyCodeButton->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    verifyCodeButton->setTitleColor(QVColor::colorWithValue(0x99FFFFFF), ControlStateDisabled);
    verifyCodeButton->layer().setBorderWidth(1);
    // Half of the 24-point height set below, which gives the button fully rounded ends. Change
    // both together.
    verifyCodeButton->layer().setCornerRadius(12);
    // Adds 8 points on each side of the title, so the button is 16 points wider than its text.
    verifyCodeButton->setContentEdgeInsets(EdgeInsets{0, 8, 0, 8});
    content->addSubview(verifyCodeButton);

    messageLoginButton = View::make<QVCommonButton>();
    messageLoginButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    messageLoginButton->setAccessibilityIdentifier("messageLoginButton");
    messageLoginButton->titleLabel()->setFont(Font::systemFont(buttonFont));
    messageLoginButton->setTitle("收不到验证码？", ControlStateNormal);
    messageLoginButton->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    // Nothing in this class shows the button again; that is left to the screen. While hidden it
    // still keeps its place in the layout.
    messageLoginButton->setHidden(true);
    content->addSubview(messageLoginButton);

    // The cell owns the buttons and the buttons own these handlers, so capturing the cell strongly
    // would form a cycle and it would never be freed. If the cell is gone, lock() returns null and
    // the tap is ignored. The blocks are read at tap time, so they can be set or replaced after
    // init(); the check matters because calling an empty std::function throws.
    std::weak_ptr<QVSecondRegistSendMsgCell> weak =
        std::static_pointer_cast<QVSecondRegistSendMsgCell>(shared_from_this());
    verifyCodeButton->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (self && self->verifyCodeButtonEventBlock) self->verifyCodeButtonEventBlock();
        },
        ControlEventTouchUpInside);
    messageLoginButton->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (self && self->messageLoginButtonEventBlock) self->messageLoginButtonEventBlock();
        },
        ControlEventTouchUpInside);

    // Each button is placed from the trailing edge of the view before it, so this one constant
    // moves the whole line. Changing it from 90 to 45 shifts the number and both buttons 45 points
    // left.
    phoneNumberLabelLeadingConstraint = phoneNumberLabel->leadingAnchor().constraintEqualToAnchor(
        content->leadingAnchor(), phoneNumberLeading());
    phoneNumberLabelTopConstraint = phoneNumberLabel->topAnchor().constraintEqualToAnchor(
        content->topAnchor(), secondSizeType() == KQVDeviceScreenSize4S ? 41 : 46);
    LayoutConstraint::activateConstraints({
        phoneNumberLabelLeadingConstraint,
        phoneNumberLabelTopConstraint,
        verifyCodeButton->leadingAnchor().constraintEqualToAnchor(
            phoneNumberLabel->trailingAnchor(), 10),
        verifyCodeButton->centerYAnchor().constraintEqualToAnchor(
            phoneNumberLabel->centerYAnchor()),
        verifyCodeButton->heightAnchor().constraintEqualToConstant(24),
        messageLoginButton->leadingAnchor().constraintEqualToAnchor(
            verifyCodeButton->trailingAnchor(), 8),
        messageLoginButton->centerYAnchor().constraintEqualToAnchor(
            phoneNumberLabel->centerYAnchor()),
        messageLoginButton->heightAnchor().constraintEqualToConstant(24),
    });
}

// ---- Code boxes

QVSecondRegistPasswordCell::QVSecondRegistPasswordCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The boxes keep a 285 to 50 shape between side margins of 45 points, with 10 points above and
// below. On a 375-point screen the width is 375 - 90 = 285, the boxes are 50 high and the row is
// 70.
double QVSecondRegistPasswordCell::cellHeight() {
    return (QVDeviceInfo::screenWidth() - 90) * 50 / 285 + 20;
}

void QVSecondRegistPasswordCell::init() {
    TableViewCell::init();
    prepareSecondCell(*this, cellHeight());
    const double width = QVDeviceInfo::screenWidth() - 90;
    // Placed by frame, not by constraints, so the margins and the ratio must match cellHeight().
    loginPasswordView = View::make<QVLoginPasswordView>(Rect{45, 10, width, width * 50 / 285});
    loginPasswordView->setAccessibilityIdentifier("secondRegistCodeBoxes");
    loginPasswordView->setPasswordLength(6);
    contentView()->addSubview(loginPasswordView);
}

// ---- Warning

QVSecondRegistWarningCell::QVSecondRegistWarningCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// An empty text gives height 0, which closes the row without removing it from the table.
double QVSecondRegistWarningCell::cellHeight(const std::string& warning) {
    if (warning.empty()) return 0;
    return secondSizeType() == KQVDeviceScreenSize6 || secondSizeType() == KQVDeviceScreenSize6Plus
               ? 28
               : 24;
}

void QVSecondRegistWarningCell::init() {
    TableViewCell::init();
    prepareSecondCell(*this, 28);
    // Needed for the zero height: without clipping, the icon and label would still be drawn over
    // the rows below.
    setClipsToBounds(true);
    auto content = contentView();
    noticeIcon = View::make<ImageView>(Image::named("login_warning"));
    noticeIcon->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(noticeIcon);
    noticeLabel = makeLabel(12, 0xFFFFD24D);
    noticeLabel->setAccessibilityIdentifier("secondRegistWarning");
    content->addSubview(noticeLabel);
    // Must test the same classes as cellHeight(). The taller row gets the larger top offset, so
    // the label has 16 points in both cases: 28 - 12 and 24 - 8. The icon is centred on the label
    // and moves with it.
    const bool tall =
        secondSizeType() == KQVDeviceScreenSize6 || secondSizeType() == KQVDeviceScreenSize6Plus;
    noticeLabelTopConstraint =
        noticeLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), tall ? 12 : 8);
    LayoutConstraint::activateConstraints({
        noticeIcon->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 45),
        noticeIcon->centerYAnchor().constraintEqualToAnchor(noticeLabel->centerYAnchor()),
        noticeIcon->widthAnchor().constraintEqualToConstant(12),
        noticeIcon->heightAnchor().constraintEqualToConstant(12),
        noticeLabel->leadingAnchor().constraintEqualToAnchor(noticeIcon->trailingAnchor(), 5),
        noticeLabelTopConstraint,
    });
}

// ---- New account

QVSecondRegistNewAccountCell::QVSecondRegistNewAccountCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The label starts without text; the screen supplies it.
void QVSecondRegistNewAccountCell::init() {
    TableViewCell::init();
    prepareSecondCell(*this, cellHeight());
    descriptionLabel = makeLabel(12, 0xCCFFFFFF);
    descriptionLabel->setAccessibilityIdentifier("secondRegistNewAccount");
    contentView()->addSubview(descriptionLabel);
    // Centred under the code boxes like the line below it; a long text keeps 15 points aside.
    descriptionLabel->setTextAlignment(TextAlignment::Center);
    // Because the label is centred, the leading limit also holds on the right, and no trailing
    // constraint is needed. In a 375-point row the text can be at most 345 wide.
    LayoutConstraint::activateConstraints({
        descriptionLabel->centerXAnchor().constraintEqualToAnchor(contentView()->centerXAnchor()),
        descriptionLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            contentView()->leadingAnchor(), 15),
        descriptionLabel->centerYAnchor().constraintEqualToAnchor(contentView()->centerYAnchor()),
    });
}

// ---- Information

QVSecondRegistInfomationCell::QVSecondRegistInfomationCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The text is fixed, so this row needs no configuration after init().
void QVSecondRegistInfomationCell::init() {
    TableViewCell::init();
    prepareSecondCell(*this, cellHeight());
    informationLabel = makeLabel(12, 0x99FFFFFF);
    informationLabel->setText(kInformationText);
    contentView()->addSubview(informationLabel);
    LayoutConstraint::activateConstraints({
        informationLabel->centerXAnchor().constraintEqualToAnchor(contentView()->centerXAnchor()),
        informationLabel->centerYAnchor().constraintEqualToAnchor(contentView()->centerYAnchor()),
    });
}

// ---- Bottom

QVSecondRegistBottomCell::QVSecondRegistBottomCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// This row has no cellHeight(); 100 is just the starting frame and the screen decides the real
// height.
void QVSecondRegistBottomCell::init() {
    TableViewCell::init();
    prepareSecondCell(*this, 100);
    bottomImageView = View::make<ImageView>(Image::named("login_bottom"));
    bottomImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView()->addSubview(bottomImageView);
    // Gap between the picture and the row's bottom edge. The two tests below can't both be true,
    // so their order doesn't matter. Since the picture hangs from the bottom, a taller row adds
    // space above it: in a 200-point row on class X its lower edge is at 200 - 58 = 142.
    double bottom = 30;
    if (isSmallScreen()) bottom = 15;
    if (secondSizeType() == KQVDeviceScreenSizeX) bottom = 58;
    bottomImageViewBottomConstraint = contentView()->bottomAnchor().constraintEqualToAnchor(
        bottomImageView->bottomAnchor(), bottom);
    LayoutConstraint::activateConstraints({
        bottomImageView->centerXAnchor().constraintEqualToAnchor(contentView()->centerXAnchor()),
        bottomImageViewBottomConstraint,
    });
}
