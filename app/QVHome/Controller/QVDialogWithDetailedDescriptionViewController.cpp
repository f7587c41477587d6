/*
 * Builds a dialog card centred on a half-transparent black background: a title, a message, two
 * label-and-rate lines, a remark and a row of one or two buttons. loadView creates the views and
 * their constraints, and viewDidLoad then adjusts the margins and wrapping widths to the screen.
 * The two setters fill in the texts and pick the button row; both load the view first, so they can
 * be called before the dialog is shown. A tap ends in the caller's OK or cancel block, and the
 * dialog does nothing else with it.
 */
#include "QVHome/Controller/QVDialogWithDetailedDescriptionViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/ui/AttributedString.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kDialogTitleColour = 0xFF333333;
constexpr std::uint32_t kDialogTextColour = 0xFF666666;
constexpr std::uint32_t kDialogGold = 0xFF976A01;
// The margin applies on each side, so a 375-point screen gives a card 275 wide. With the narrow
// margin a 320-point screen gives 250.
constexpr double kDialogSideMargin = 50;
constexpr double kDialogNarrowSideMargin = 35;
constexpr double kDialogButtonHeight = 46;

// Makes a gold-titled button inside parent and leaves its position to the caller. Autoresizing is
// off, so the caller must constrain it, as loadView does for all three.
std::shared_ptr<Button> dialogButton(const std::shared_ptr<View>& parent,
                                     const std::string& identifier) {
    auto button = View::make<Button>();
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setAccessibilityIdentifier(identifier);
    button->setTitleColor(QVColor::colorWithValue(kDialogGold), ControlStateNormal);
    button->titleLabel()->setFont(QVFont::fontSize(16));
    parent->addSubview(button);
    return button;
}

}  // namespace

void QVDialogWithDetailedDescriptionViewController::loadView() {
    // The base call comes first because view() is used as the root right after it.
    ViewController::loadView();
    auto root = view();
    // Half-opaque black dims what lies behind, while the card itself is opaque white.
    root->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));

    containerView = View::make<View>();
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->setBackgroundColor(Color::white());
    containerView->setAccessibilityIdentifier("allowanceDialog");
    root->addSubview(containerView);
    auto card = containerView;

    titleLabel = QVBaseUICommon::addLabel(card, 17, kDialogTitleColour, "allowanceDialogTitle");
    titleLabel->setTextAlignment(TextAlignment::Center);
    messageLabel = QVBaseUICommon::addLabel(card, 13, kDialogTextColour, "allowanceDialogMessage");
    // Zero lines means no limit, so a long message makes the card taller instead of being cut. The
    // remark label below is set the same way.
    messageLabel->setNumberOfLines(0);
    moneyManagementLabel =
        QVBaseUICommon::addLabel(card, 13, kDialogTextColour, "moneyManagementLabel");
    moneyManagementRateLabel =
        QVBaseUICommon::addLabel(card, 15, kDialogGold, "moneyManagementRateLabel");
    moneyManagementRateLabel->setTextAlignment(TextAlignment::Right);
    platformAllowanceLabel =
        QVBaseUICommon::addLabel(card, 13, kDialogTextColour, "platformAllowanceLabel");
    platformAllowanceRateLabel =
        QVBaseUICommon::addLabel(card, 15, kDialogGold, "platformAllowanceRateLabel");
    platformAllowanceRateLabel->setTextAlignment(TextAlignment::Right);
    descriptionLabel = QVBaseUICommon::addLabel(card, 11, 0xFF999999, "allowanceDialogRemark");
    descriptionLabel->setNumberOfLines(0);

    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    card->addSubview(line);
    // OK and cancel share one strip under the line with the single button. None is hidden here, so
    // setOKButtonTitle has to run before the dialog is shown to choose between them.
    okButton = dialogButton(card, "allowanceDialogOK");
    cancelButton = dialogButton(card, "allowanceDialogCancel");
    // Replaces the gold given by dialogButton, which sets cancel apart from the OK action.
    cancelButton->setTitleColor(QVColor::colorWithValue(kDialogTextColour), ControlStateNormal);
    singleButton = dialogButton(card, "allowanceDialogSingle");
    verlineImageView = View::make<ImageView>();
    verlineImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    verlineImageView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    card->addSubview(verlineImageView);

    // The two side constraints are kept as members because viewDidLoad changes their constants on
    // narrow screens.
    containerLeftLayoutConstraint =
        card->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), kDialogSideMargin);
    // Written from the card to the root, the reverse of the left one, so a positive constant is an
    // inset on both sides and the same number serves both.
    containerRightLayoutConstraint =
        root->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor(), kDialogSideMargin);
    // The card has no height of its own: an unbroken chain from its top through title, message,
    // both lines, remark and separator to the single button sets it. The gaps add up to 20 + 12 +
    // 14 + 10 + 14 + 18 = 88, and with the 0.5 line and the 46 button the card is 134.5 plus the
    // five text heights. The single button closes the chain even while hidden, since hidden views
    // keep their constraints. Cancel and OK meet at the card's centre, where the vertical line
    // stands.
    LayoutConstraint::activateConstraints({
        containerLeftLayoutConstraint,
        containerRightLayoutConstraint,
        card->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
        titleLabel->topAnchor().constraintEqualToAnchor(card->topAnchor(), 20),
        titleLabel->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 20),
        card->trailingAnchor().constraintEqualToAnchor(titleLabel->trailingAnchor(), 20),
        messageLabel->topAnchor().constraintEqualToAnchor(titleLabel->bottomAnchor(), 12),
        messageLabel->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 20),
        card->trailingAnchor().constraintEqualToAnchor(messageLabel->trailingAnchor(), 20),
        moneyManagementLabel->topAnchor().constraintEqualToAnchor(messageLabel->bottomAnchor(), 14),
        moneyManagementLabel->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 20),
        card->trailingAnchor().constraintEqualToAnchor(moneyManagementRateLabel->trailingAnchor(),
                                                       20),
        moneyManagementRateLabel->centerYAnchor().constraintEqualToAnchor(
            moneyManagementLabel->centerYAnchor()),
        platformAllowanceLabel->topAnchor().constraintEqualToAnchor(
            moneyManagementLabel->bottomAnchor(), 10),
        platformAllowanceLabel->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 20),
        card->trailingAnchor().constraintEqualToAnchor(platformAllowanceRateLabel->trailingAnchor(),
                                                       20),
        platformAllowanceRateLabel->centerYAnchor().constraintEqualToAnchor(
            platformAllowanceLabel->centerYAnchor()),
        descriptionLabel->topAnchor().constraintEqualToAnchor(
            platformAllowanceLabel->bottomAnchor(), 14),
        descriptionLabel->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 20),
        card->trailingAnchor().constraintEqualToAnchor(descriptionLabel->trailingAnchor(), 20),
        line->topAnchor().constraintEqualToAnchor(descriptionLabel->bottomAnchor(), 18),
        line->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor()),
        line->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
        singleButton->topAnchor().constraintEqualToAnchor(line->bottomAnchor()),
        singleButton->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor()),
        singleButton->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor()),
        singleButton->heightAnchor().constraintEqualToConstant(kDialogButtonHeight),
        card->bottomAnchor().constraintEqualToAnchor(singleButton->bottomAnchor()),
        cancelButton->topAnchor().constraintEqualToAnchor(line->bottomAnchor()),
        cancelButton->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor()),
        cancelButton->trailingAnchor().constraintEqualToAnchor(card->centerXAnchor()),
        cancelButton->heightAnchor().constraintEqualToConstant(kDialogButtonHeight),
        okButton->topAnchor().constraintEqualToAnchor(line->bottomAnchor()),
        okButton->leadingAnchor().constraintEqualToAnchor(card->centerXAnchor()),
        okButton->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor()),
        okButton->heightAnchor().constraintEqualToConstant(kDialogButtonHeight),
        verlineImageView->centerXAnchor().constraintEqualToAnchor(card->centerXAnchor()),
        verlineImageView->topAnchor().constraintEqualToAnchor(line->bottomAnchor()),
        verlineImageView->widthAnchor().constraintEqualToConstant(0.5),
        verlineImageView->heightAnchor().constraintEqualToConstant(kDialogButtonHeight),
    });

    // The one-button row leads to the OK action, as the two-button row's right button does.
    std::weak_ptr<QVDialogWithDetailedDescriptionViewController> weak =
        std::static_pointer_cast<QVDialogWithDetailedDescriptionViewController>(shared_from_this());
    // The buttons are held by the page's view tree, so the actions capture the page weakly; a
    // strong capture would keep the dialog alive after it is closed.
    for (const auto& button : {okButton, singleButton}) {
        button->addTarget(
            std::weak_ptr<const void>(shared_from_this()),
            [weak](Control& sender) {
                if (auto self = weak.lock()) self->handleOKEvent(sender);
            },
            ControlEventTouchUpInside);
    }
    // Cancel has its own handler, so the caller can tell the two answers apart.
    cancelButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCancelEvent(sender);
        },
        ControlEventTouchUpInside);
}

// Finishes what depends on the device. It relies on loadView having created the card and both side
// constraints.
void QVDialogWithDetailedDescriptionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    containerView->layer().setCornerRadius(5);
    // Clipping is needed for the rounded corners to show, because the button row and the separator
    // reach the card's edges.
    containerView->layer().setMasksToBounds(true);
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == 1 || type == 2) {
        // Has to happen before the text width is computed, as that reads the constants back from
        // these constraints.
        containerLeftLayoutConstraint->setConstant(kDialogNarrowSideMargin);
        containerRightLayoutConstraint->setConstant(kDialogNarrowSideMargin);
    }
    // The multi-line texts wrap within the card.
    const double textWidth = QVDeviceInfo::screenWidth() -
                             containerLeftLayoutConstraint->constant() -
                             containerRightLayoutConstraint->constant() - 40;
    // The 40 taken off is the 20-point inset on each side of the text. A 375-point screen gives
    // 375 - 50 - 50 - 40 = 235, and a narrow one of 320 gives 320 - 35 - 35 - 40 = 210. Without
    // this width the labels could measure their height for a different wrap than the card allows.
    messageLabel->setPreferredMaxLayoutWidth(textWidth);
    descriptionLabel->setPreferredMaxLayoutWidth(textWidth);
}

// Fills in the texts and can be called again to replace them. An empty text leaves its label in
// place, so the gaps around it remain.
void QVDialogWithDetailedDescriptionViewController::setDiaglogTitle(
    const std::string& title, const std::string& message, const std::string& moneyManagement,
    const std::string& moneyManagementRate, const std::string& platformAllowance,
    const std::string& platformAllowanceRate, const std::string& description) {
    titleText_ = title;
    messageText_ = message;
    // The labels are created in loadView, so using them before this call would dereference null
    // pointers.
    view();  // loads the view when it is not loaded yet
    titleLabel->setText(titleText_);
    messageLabel->setText(messageText_);
    moneyManagementLabel->setText(moneyManagement);
    moneyManagementRateLabel->setText(moneyManagementRate);
    platformAllowanceLabel->setText(platformAllowance);
    platformAllowanceRateLabel->setText(platformAllowanceRate);
    descriptionLabel->setText(description);

    TextAttributes spacing;
    ParagraphStyle style;
    style.lineSpacing = 4;
    spacing.paragraphStyle = style;
    // Font and colour are read from the label itself, so the attributed message looks like the
    // plain one apart from its line spacing of 4.
    spacing.font = messageLabel->font();
    spacing.foregroundColor = messageLabel->textColor();
    // Goes after the plain setText, since the later call decides what is shown and the spacing
    // exists in the attributed text alone.
    messageLabel->setAttributedText(AttributedString(messageText_, spacing));
}

// Chooses the button row from the titles. Two non-empty titles give cancel on the left and OK on
// the right; an OK title with an empty cancel title gives one full-width button carrying the OK
// title.
void QVDialogWithDetailedDescriptionViewController::setOKButtonTitle(
    const std::string& okTitle, const std::string& cancelButtonTitle) {
    // Loads the view for the same reason as in setDiaglogTitle, so the two setters may be called
    // in either order.
    view();
    const bool twoButtons = !okTitle.empty() && !cancelButtonTitle.empty();
    okButton->setHidden(!twoButtons);
    cancelButton->setHidden(!twoButtons);
    verlineImageView->setHidden(!twoButtons);
    // The opposite of the three flags above, so exactly one of the overlapping rows is visible,
    // and a later call with other titles can switch back.
    singleButton->setHidden(twoButtons);
    // The title is set for each of these states so that it stays the same while a button is
    // pressed or selected. Hidden buttons get theirs too, which is harmless.
    for (unsigned state : {ControlStateNormal, ControlStateHighlighted, ControlStateSelected}) {
        okButton->setTitle(okTitle, state);
        singleButton->setTitle(okTitle, state);
        cancelButton->setTitle(cancelButtonTitle, state);
    }
}

void QVDialogWithDetailedDescriptionViewController::handleOKEvent(Control& sender) {
    // With no block set the tap is ignored. Nothing here closes the dialog, so that is left to the
    // block.
    if (okButtonBlock) okButtonBlock(sender);
}

void QVDialogWithDetailedDescriptionViewController::handleCancelEvent(Control& sender) {
    // Follows the same rule as OK: the block is optional and has to do any closing itself.
    if (cancelButtonBlock) cancelButtonBlock(sender);
}
