/*
 * Builds the photo row in code and switches it between two sets of texts. init creates the views
 * and their constraints once, and setupTakePhotoCellEvent then chooses texts, visibility and the
 * top offset by whether user info is present. layoutSubviews fits the wrapping width, font and
 * button insets to the row and screen. cellHeight makes the same user-info choice without a cell,
 * so the host should pass both calls the same value.
 */
#include "QVBindCards/View/QVTakePhotoCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "platform/foundation/TextUtil.h"

using namespace platform::ui;

// The coloured spans in setupTakePhotoCellEvent are counted in this text: 31 to 39 is the phrase
// on the ID card facing the lens, 44 to 56 the one on face and details being legible. An edit
// before or inside them means new offsets there.
const char* const QVTakePhotoCell::kLaidOutDescription =
    "为了保障您的账户资金安全，请您上传一张本人手持证件的清晰照片，身份证正面朝向镜头，"
    "并保证面部与证件信息均清晰可辨认，照片仅用于身份验证。";

namespace {

// The comma expression runs registerNib while the program's statics are initialised and then
// yields true, so the cell can be made by name without an explicit call.
const bool kTakePhotoCellRegistered = (QVTakePhotoCell::registerNib(), true);
constexpr char kTakePhotoLaidOutBottomTip[] =
    "请在光线充足的环境下拍摄，保证照片中的身份证信息完整、清晰，不要遮挡面部。";
constexpr std::uint32_t kTakePhotoHighlight = 0xFF976A01;

// Serves the button's font and insets in layoutSubviews; cellHeight groups the same two classes in
// its own switch.
bool takePhotoSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// Makes a wrapping, translucent white label and adds it to its parent. Zero lines means no line
// limit. Callers override colour or line count afterwards, and constraints can be activated once
// the label is in the view tree.
std::shared_ptr<Label> takePhotoLabel(const std::shared_ptr<View>& parent, double size,
                                      const std::string& identifier) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(Color::white(1, 0.8));
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

void QVTakePhotoCell::registerNib() {
    // A second call leaves the registered factory in place.
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        // Each load makes a new cell, so rows do not share views or constraints.
        objects.push_back(View::make<QVTakePhotoCell>());
        return objects;
    });
}

QVTakePhotoCell::QVTakePhotoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The order matters: views are made and added first, since constraints between them need a common
// ancestor when they are activated. The three constraints that change later are kept in fields,
// the rest are fixed.
void QVTakePhotoCell::init() {
    TableViewCell::init();
    (void)kTakePhotoCellRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    // Starting size only; 600 is also the default height that cellHeight gives without user info.
    setFrame(Rect{0, 0, 375, 600});
    auto content = contentView();

    stepFourLabel = takePhotoLabel(content, 15, "stepFourLabel");
    stepFourLabel->setText("第四步，上传手持新银行卡和身份证的照片");
    // One line above the description: on a narrow screen it shrinks to fit.
    stepFourLabel->setNumberOfLines(1);
    stepFourLabel->setAdjustsFontSizeToFitWidth(true);
    stepFourLabel->setMinimumScaleFactor(0.8);
    stepFourLabel->setTextColor(Color::white());
    headDescriptionLabel = takePhotoLabel(content, 14, "headDescriptionLabel");
    headDescriptionLabel->setText(kLaidOutDescription);
    middleContentView = View::make<View>();
    middleContentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(middleContentView);
    nameIDLabel = takePhotoLabel(middleContentView, 14, "nameIDLabel");
    nameIDLabel->setTextColor(Color::white());
    photoImageView = View::make<ImageView>();
    photoImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    photoImageView->setContentMode(ContentMode::ScaleAspectFit);
    photoImageView->setAccessibilityIdentifier("photoImageView");
    middleContentView->addSubview(photoImageView);
    takePhotoButton = View::make<QVCommonButton>();
    takePhotoButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    takePhotoButton->setCommonButtonStyle(7);
    takePhotoButton->setTitle("拍 摄 照 片", ControlStateNormal);
    takePhotoButton->setAccessibilityIdentifier("takePhotoButton");
    middleContentView->addSubview(takePhotoButton);
    bottomTipLabel = takePhotoLabel(content, 12, "bottomTipLabel");
    bottomTipLabel->setText(kTakePhotoLaidOutBottomTip);
    bottomTipLabel->setTextColor(Color::white(1, 0.5));

    // Measured from the row's top, not from stepFourLabel, which starts at 16. At 15 the
    // description takes that label's place, so the label has to be hidden unless the constant is
    // raised.
    topConstraint =
        headDescriptionLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 15);
    leftConstraint = takePhotoButton->leadingAnchor().constraintEqualToAnchor(
        middleContentView->leadingAnchor(), 80);
    // Written from the container's edge to the button's, so a positive constant is an inset here
    // just as on the left. With 80 on both sides, a 375-point row has a 345-point middle view and
    // a 185-point button.
    rightConstraint = middleContentView->trailingAnchor().constraintEqualToAnchor(
        takePhotoButton->trailingAnchor(), 80);
    // The texts and the middle view form a chain from top to bottom, so a longer description
    // pushes everything below it down. Inside the fixed 360 points, gaps, photo and button use 16
    // + 16 + 220 + 20 + 40 = 312, which leaves 48 for the name line and the space under the
    // button.
    LayoutConstraint::activateConstraints({
        stepFourLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 16),
        stepFourLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(stepFourLabel->trailingAnchor(), 15),
        topConstraint,
        headDescriptionLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(headDescriptionLabel->trailingAnchor(),
                                                          15),
        middleContentView->topAnchor().constraintEqualToAnchor(headDescriptionLabel->bottomAnchor(),
                                                               16),
        middleContentView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(middleContentView->trailingAnchor(), 15),
        middleContentView->heightAnchor().constraintEqualToConstant(360),
        nameIDLabel->topAnchor().constraintEqualToAnchor(middleContentView->topAnchor(), 16),
        nameIDLabel->centerXAnchor().constraintEqualToAnchor(middleContentView->centerXAnchor()),
        photoImageView->topAnchor().constraintEqualToAnchor(nameIDLabel->bottomAnchor(), 16),
        photoImageView->centerXAnchor().constraintEqualToAnchor(middleContentView->centerXAnchor()),
        photoImageView->widthAnchor().constraintEqualToConstant(220),
        photoImageView->heightAnchor().constraintEqualToConstant(220),
        takePhotoButton->topAnchor().constraintEqualToAnchor(photoImageView->bottomAnchor(), 20),
        takePhotoButton->heightAnchor().constraintEqualToConstant(40),
        leftConstraint,
        rightConstraint,
        bottomTipLabel->topAnchor().constraintEqualToAnchor(middleContentView->bottomAnchor(), 14),
        bottomTipLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(bottomTipLabel->trailingAnchor(), 15),
    });
}

// The heights are fixed numbers, not measured from the texts, so longer texts or changed gaps need
// new values here.
double QVTakePhotoCell::cellHeight(const std::optional<std::string>& userInfo) {
    // Only presence counts: an empty string is still user info, as in setupTakePhotoCellEvent.
    const bool withUserInfo = userInfo.has_value();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return withUserInfo ? 583 : 585;
        case KQVDeviceScreenSize6Plus:
            return withUserInfo ? 665 : 650;
        default:
            return withUserInfo ? 616 : 600;
    }
}

// Both branches set the step label's visibility and the top constant together, because the two
// depend on each other. The name line is filled the same way in either case.
void QVTakePhotoCell::setupTakePhotoCellEvent(const std::optional<std::string>& userInfo,
                                              const std::optional<std::string>& name,
                                              const std::optional<std::string>& identityCard) {
    if (userInfo) {
        stepFourLabel->setHidden(false);
        // Moves the description from 15 to 50 points, below the step label that is now visible.
        topConstraint->setConstant(50);
        // When no attributed string comes back, the label keeps the text it had.
        if (auto text = QVMutableString::getAttributedStringWithTitle(kChangeCardDescription, 4))
            headDescriptionLabel->setAttributedText(*text);
        bottomTipLabel->setText(kChangeCardBottomTip);
    } else {
        stepFourLabel->setHidden(true);
        topConstraint->setConstant(15);
        // Takes the text from the label, where init put kLaidOutDescription, and adds only
        // styling.
        AttributedString text(headDescriptionLabel->text());
        TextAttributes spacing;
        ParagraphStyle style;
        style.lineSpacing = 4;
        spacing.paragraphStyle = style;
        // The line spacing covers the whole text, while the colour below goes on the two spans
        // alone.
        text.addAttributes(spacing, TextRange{0, text.length()});
        TextAttributes highlight;
        highlight.foregroundColor = QVColor::colorWithValue(kTakePhotoHighlight);
        // Both spans lie inside the laid-out text; a shorter text keeps what fits.
        for (TextRange span : {TextRange{31, 9}, TextRange{44, 13}}) {
            // Tested before the subtraction below, so the remaining length is at least 1. In a
            // text of 50, the span at 44 is cut from 13 to 6.
            if (span.location >= text.length()) continue;
            span.length = std::min(span.length, text.length() - span.location);
            text.addAttributes(highlight, span);
        }
        headDescriptionLabel->setAttributedText(text);
    }
    // A missing name counts as empty and a missing ID adds nothing. "A" and "123" give "A  123";
    // without a name the line starts with the two spaces.
    std::string line = name.value_or("");
    if (identityCard) line += "  " + *identityCard;
    nameIDLabel->setText(line);
}

void QVTakePhotoCell::layoutSubviews() {
    // Long texts wrap at the row's width instead of ending in "…".
    const double textWidth = bounds().size.width - 30;
    for (const auto& label : {headDescriptionLabel, bottomTipLabel}) {
        // Set before the base class lays out, so the label heights follow the new width. An
        // unchanged width is not set again on each pass.
        if (textWidth > 0 && label->preferredMaxLayoutWidth() != textWidth)
            label->setPreferredMaxLayoutWidth(textWidth);
    }
    TableViewCell::layoutSubviews();
    // init and setupTakePhotoCellEvent set the tip as plain text, so its styling is put on here.
    // It is rebuilt from the label's own text, so repeated passes keep the wording.
    if (auto spaced = QVMutableString::getAttributedStringWithTitle(bottomTipLabel->text(), 4))
        bottomTipLabel->setAttributedText(*spaced);
    middleContentView->layer().setBorderColor(Color::white(0.1, 0.1));
    middleContentView->layer().setBorderWidth(0.5);
    middleContentView->layer().setCornerRadius(5);
    // Clips the subviews to the rounded corners as well.
    middleContentView->layer().setMasksToBounds(true);
    const bool small = takePhotoSmallScreen();
    takePhotoButton->titleLabel()->setFont(QVFont::fontSize(small ? 16 : 18));
    // init starts both insets at 80, so only the two small classes change them. On a 320-point row
    // the button is 290 - 140 = 150 points wide. Both sides need the same value to keep it
    // centred.
    leftConstraint->setConstant(small ? 70 : 80);
    rightConstraint->setConstant(small ? 70 : 80);
}
