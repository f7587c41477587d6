/*
 * Builds the three rows of the earnings page with layout constraints instead of fixed frames: a
 * head with three amounts and a badge, a line of tips, and an entry. Each init creates its views,
 * adds them to the content view and only then activates the constraints in one batch, because a
 * constraint between two views needs a common ancestor. The labels come from one shared helper and
 * are left without text here, apart from the badge's, so the page fills them through the public
 * members. The head's awakeFromNib uses the image view made by init and must follow it. Taps on
 * the badge reach the page through a block.
 */
#include "QVHome/View/QVHomeTotalEarningsCells.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// The head's colours are for text over the picture, the row colours for text on the light
// backgrounds of the tips and entry rows.
constexpr std::uint32_t kEarningsHeadText = 0xFFFFFFFF;
constexpr std::uint32_t kEarningsHeadCaption = 0xCCFFFFFF;
constexpr std::uint32_t kEarningsRowTitle = 0xFF333333;
constexpr std::uint32_t kEarningsRowCaption = 0xFF999999;
// Shown under the head's picture, and instead of it when the picture is missing.
constexpr std::uint32_t kEarningsHeadBackground = 0xFFD4A35A;

// Makes a label already attached to its parent, so callers can constrain it at once. Text is
// centred, which suits the head; the other rows change the alignment afterwards. The parent keeps
// the label alive even when the caller drops the returned pointer.
std::shared_ptr<Label> totalEarningsLabel(const std::shared_ptr<View>& parent, double size,
                                          std::uint32_t colour, const std::string& identifier) {
    auto label = View::make<Label>();
    // Without this the label's frame would be turned into constraints of its own, which would
    // conflict with those activated later.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

// ---- Head

QVHomeTotalEarningsInfoCell::QVHomeTotalEarningsInfoCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalEarningsInfoCell::registerNib() {
    QVRegisterViewNib<QVHomeTotalEarningsInfoCell>(kReuseIdentifier);
}

// Subviews are added from back to front: picture, labels, divider, badge. Everything the
// constraint list mentions has to be in the view tree before that list is activated.
void QVHomeTotalEarningsInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The height is the same 205 that cellHeight() reports; change the two together, since the
    // lower half is laid out from the bottom edge.
    setFrame(Rect{0, 0, 375, 205});
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(kEarningsHeadBackground));

    // Goes in first to stay behind the texts. It gets its picture in awakeFromNib, and until then
    // the content view's background colour shows.
    backgroundImage = View::make<ImageView>();
    backgroundImage->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(backgroundImage);

    // These six labels form three caption and amount pairs; each amount is set in a larger font
    // than its caption.
    toalEarningsDescriptionLabel =
        totalEarningsLabel(content, 13, kEarningsHeadCaption, "toalEarningsDescriptionLabel");
    toalEarningsLabel = totalEarningsLabel(content, 43, kEarningsHeadText, "toalEarningsLabel");
    nearWeekDescriptionLabel =
        totalEarningsLabel(content, 12, kEarningsHeadCaption, "nearWeekDescriptionLabel");
    nearWeekEarningsLabel =
        totalEarningsLabel(content, 24, kEarningsHeadText, "nearWeekEarningsLabel");
    nearMonthDescriptionLabel =
        totalEarningsLabel(content, 12, kEarningsHeadCaption, "nearMonthDescriptionLabel");
    nearMonthEarningsLabel =
        totalEarningsLabel(content, 24, kEarningsHeadText, "nearMonthEarningsLabel");

    // A thin vertical divider between the week and month columns. It is also the reference for
    // their height, as both captions are aligned to its bottom. Being needed only for layout, it
    // has no member; the content view owns it.
    auto middle = View::make<View>();
    middle->setTranslatesAutoresizingMaskIntoConstraints(false);
    middle->setBackgroundColor(QVColor::colorWithValue(0x66FFFFFF));
    content->addSubview(middle);

    // The badge is an image view with its text and a button as subviews, so hiding or moving the
    // image view affects all of them together.
    activityImageView = View::make<ImageView>(Image::named("waitmatch_allowance"));
    activityImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    activityImageView->setAccessibilityIdentifier("allowanceBadge");
    // The head is used by more than one page, so the badge stays out of sight until a page turns
    // it on.
    activityImageView->setHidden(true);
    content->addSubview(activityImageView);
    // The identifier is empty because the text is fixed and no member refers to it.
    auto badgeText = totalEarningsLabel(activityImageView, 11, kEarningsHeadText, "");
    badgeText->setText("补贴");
    activityButton = View::make<Button>();
    activityButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    activityButton->setAccessibilityIdentifier("allowanceBadgeButton");
    // A subview gets no touches when its parent refuses them, so the image view must have
    // interaction on for the button inside it to work.
    activityImageView->setUserInteractionEnabled(true);
    activityImageView->addSubview(activityButton);
    activityImageView->setBackgroundColor(QVColor::colorWithValue(0xFFE0533D));
    // Half of the badge's height of 20, which makes both ends full half circles. Adjust it along
    // with the height constraint.
    activityImageView->layer().setCornerRadius(10);

    // Written from the content's edge to the badge's, so a positive constant is an inset: on a 375
    // wide row the badge ends at 360 and, being 44 wide, starts at 316. It is kept in a member so
    // that the inset can be reached after init.
    activityRightConstraint =
        content->trailingAnchor().constraintEqualToAnchor(activityImageView->trailingAnchor(), 15);
    // The upper labels hang from the top edge, the lower ones stand on the bottom. In a 205 high
    // row the divider ends at 205 - 20 = 185 and starts at 141; the captions end at 185 too, with
    // the amounts 4 above them. The column centres lie 94 either side of the middle, at 93.5 and
    // 281.5 for a width of 375, close to the quarter points. The labels have no size constraints,
    // so they take their size from their text. The button covers the whole badge.
    LayoutConstraint::activateConstraints({
        backgroundImage->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        backgroundImage->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        backgroundImage->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        backgroundImage->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        toalEarningsDescriptionLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 22),
        toalEarningsDescriptionLabel->centerXAnchor().constraintEqualToAnchor(
            content->centerXAnchor()),
        toalEarningsLabel->topAnchor().constraintEqualToAnchor(
            toalEarningsDescriptionLabel->bottomAnchor(), 8),
        toalEarningsLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        middle->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        middle->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor(), -20),
        middle->heightAnchor().constraintEqualToConstant(44),
        middle->widthAnchor().constraintEqualToConstant(0.5),
        nearWeekDescriptionLabel->bottomAnchor().constraintEqualToAnchor(middle->bottomAnchor()),
        nearWeekDescriptionLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor(),
                                                                          -94),
        nearWeekEarningsLabel->bottomAnchor().constraintEqualToAnchor(
            nearWeekDescriptionLabel->topAnchor(), -4),
        nearWeekEarningsLabel->centerXAnchor().constraintEqualToAnchor(
            nearWeekDescriptionLabel->centerXAnchor()),
        nearMonthDescriptionLabel->bottomAnchor().constraintEqualToAnchor(middle->bottomAnchor()),
        nearMonthDescriptionLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor(),
                                                                           94),
        nearMonthEarningsLabel->bottomAnchor().constraintEqualToAnchor(
            nearMonthDescriptionLabel->topAnchor(), -4),
        nearMonthEarningsLabel->centerXAnchor().constraintEqualToAnchor(
            nearMonthDescriptionLabel->centerXAnchor()),
        activityRightConstraint,
        activityImageView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 18),
        activityImageView->widthAnchor().constraintEqualToConstant(44),
        activityImageView->heightAnchor().constraintEqualToConstant(20),
        badgeText->centerXAnchor().constraintEqualToAnchor(activityImageView->centerXAnchor()),
        badgeText->centerYAnchor().constraintEqualToAnchor(activityImageView->centerYAnchor()),
        activityButton->leadingAnchor().constraintEqualToAnchor(activityImageView->leadingAnchor()),
        activityButton->trailingAnchor().constraintEqualToAnchor(
            activityImageView->trailingAnchor()),
        activityButton->topAnchor().constraintEqualToAnchor(activityImageView->topAnchor()),
        activityButton->bottomAnchor().constraintEqualToAnchor(activityImageView->bottomAnchor()),
    });

    // The button belongs to the cell, so the handler holds the cell weakly to avoid an ownership
    // cycle. This relies on init running after a shared_ptr has taken the cell.
    std::weak_ptr<QVHomeTotalEarningsInfoCell> weak =
        std::static_pointer_cast<QVHomeTotalEarningsInfoCell>(shared_from_this());
    // Both the target and the capture are weak, so registering the tap does not extend the cell's
    // life.
    activityButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleActivityEvent(sender);
        },
        ControlEventTouchUpInside);
}

void QVHomeTotalEarningsInfoCell::awakeFromNib() {
    // A missing picture leaves the image view empty and the plain background visible. Zero insets
    // let the entire picture stretch.
    if (auto image = Image::named("graduallyChangeImage"))
        backgroundImage->setImage(image->resizableImageWithCapInsets(
            platform::media::CapInsets{0, 0, 0, 0}, platform::media::ResizingMode::Stretch));
}

void QVHomeTotalEarningsInfoCell::handleActivityEvent(Control& sender) {
    (void)sender;
    // The test matters because an empty std::function throws when called; pages that do not use
    // the badge can leave it unset.
    if (homeTotalAssetsJumpToHaveMatchEventBlock) homeTotalAssetsJumpToHaveMatchEventBlock();
}

// ---- Tips

QVHomeTotalEarningsTipsCell::QVHomeTotalEarningsTipsCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalEarningsTipsCell::registerNib() {
    QVRegisterViewNib<QVHomeTotalEarningsTipsCell>(kReuseIdentifier);
}

// The row is a single line of text, fixed to the left inset and centred vertically, so its width
// and height follow from the text.
void QVHomeTotalEarningsTipsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, 30});
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tipsLabel = totalEarningsLabel(content, 11, kEarningsRowCaption, "earningsTipsLabel");
    // Replaces the centring done by the helper, so that the text lines up on the left if the label
    // is ever wider than it.
    tipsLabel->setTextAlignment(TextAlignment::Left);
    LayoutConstraint::activateConstraints({
        tipsLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        tipsLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
}

// ---- Entry

QVHomeTotalEarningsCell::QVHomeTotalEarningsCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalEarningsCell::registerNib() {
    QVRegisterViewNib<QVHomeTotalEarningsCell>(kReuseIdentifier);
}

// Title and date are stacked on the left, the amount sits on the right at mid height, and a
// hairline closes the row at the bottom.
void QVHomeTotalEarningsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, 60});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    titleLabel = totalEarningsLabel(content, 15, kEarningsRowTitle, "earningTitleLabel");
    titleLabel->setTextAlignment(TextAlignment::Left);
    dateLabel = totalEarningsLabel(content, 11, kEarningsRowCaption, "earningDateLabel");
    dateLabel->setTextAlignment(TextAlignment::Left);
    earninsLabel = totalEarningsLabel(content, 16, kEarningsRowTitle, "earningAmountLabel");
    earninsLabel->setTextAlignment(TextAlignment::Right);
    // Starts 15 in from the left, under the title, and runs to the right edge, so consecutive rows
    // look like one list. Only the layout needs it, hence no member.
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(line);
    // The date follows the title's left edge and sits 4 below it, so moving the title moves both.
    // The amount ends 15 before the right edge, at 360 of 375, and grows to the left. The minimum
    // gap of 10 stops a long title and a long amount from touching; it binds the amount to the
    // title, not to the date.
    LayoutConstraint::activateConstraints({
        titleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        titleLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 12),
        dateLabel->leadingAnchor().constraintEqualToAnchor(titleLabel->leadingAnchor()),
        dateLabel->topAnchor().constraintEqualToAnchor(titleLabel->bottomAnchor(), 4),
        content->trailingAnchor().constraintEqualToAnchor(earninsLabel->trailingAnchor(), 15),
        earninsLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        earninsLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            titleLabel->trailingAnchor(), 10),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        line->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
    });
}
