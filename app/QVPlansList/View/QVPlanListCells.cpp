/*
 * Draws the three row styles of the plan catalogue: a group header, a financial plan and an
 * improve-earnings plan. Each cell builds its views once in init, takes its texts and pictures
 * from a setter that can be called again for another record, and computes all frames in
 * layoutSubviews. Row heights come from the cellHeight functions, which repeat the layout's
 * arithmetic, so a change to one must be made in the other. The cells keep no record of the plan
 * they show; a tap on the join button leaves through addPlanBlock_.
 */
#include "QVPlansList/View/QVPlanListCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kPlanCellMargin = 20;

std::shared_ptr<Label> planCellLabel(const Font& font, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(font);
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// The financial cell's init tells the same two sizes apart in its own switch, so another narrow
// size has to be added in both places.
bool isNarrowScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// Registers a builder that makes a new cell each time it runs. The builder keeps the bare pointer,
// so name must outlive the registration, as a string literal does.
template <class Cell>
void registerPlanListNib(const char* name) {
    // Makes repeated registration harmless: a name that is already known keeps its first builder.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [name] {
        return std::vector<std::shared_ptr<View>>{
            View::make<Cell>(TableViewCellStyle::Default, name)};
    });
}

}  // namespace

void QVPlanListCells::registerInterfaceFiles() {
    registerPlanListNib<QVPlanListGroupCell>("QVPlanListGroupCell");
    registerPlanListNib<QVPlanListFinancialCell>("QVPlanListFinancialCell");
    registerPlanListNib<QVPlanListImproveEarningsCell>("QVPlanListImproveEarningsCell");
}

// ---- QVPlanListGroupCell

void QVPlanListGroupCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    groupImageView_ = View::make<ImageView>();
    contentView()->addSubview(groupImageView_);
    groupTitleLabel_ = planCellLabel(Font::systemFont(14), 0xFF333333);
    contentView()->addSubview(groupTitleLabel_);
}

void QVPlanListGroupCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    groupImageView_->setFrame(Rect{kPlanCellMargin, (b.height() - 16) / 2, 16, 16});
    // The title starts 6 after the icon (20 + 16 + 6 = 42) and stops one margin before the right
    // edge: in a row 375 wide it is 313 wide and ends at 355.
    groupTitleLabel_->setFrame(
        Rect{kPlanCellMargin + 22, 0, b.width() - 2 * kPlanCellMargin - 22, b.height()});
}

// A null item leaves the cell showing what it had; the plan cells' setters do the same.
void QVPlanListGroupCell::setPlanGroupItem(const std::shared_ptr<QVPlanGroupItem>& item) {
    if (!item) return;
    groupTitleLabel_->setText(item->planGroupTitle);
    QVImageLoader::setImageWithURL(groupImageView_, item->planGroupIconUrl);
}

// ---- QVPlanListFinancialCell

void QVPlanListFinancialCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight("")});
    planIconImageView_ = View::make<ImageView>();
    planSubtitleLabel_ = planCellLabel(Font::systemFont(15), 0xFF333333);
    planImageView_ = View::make<ImageView>();
    planImageView_->layer().setCornerRadius(5);
    planImageView_->layer().setMasksToBounds(true);
    keepingButton_ = View::make<Button>();
    keepingButton_->setBackgroundColor(QVColor::colorWithValue(0xFFFFF7E6));
    keepingButton_->layer().setCornerRadius(9);
    keepingButton_->layer().setMasksToBounds(true);
    // The button serves as a badge only. Without interaction it does not take the tap meant for
    // the row.
    keepingButton_->setUserInteractionEnabled(false);
    keepingButton_->setHidden(true);
    planDescLabel_ = planCellLabel(Font::systemFont(16), 0xFF333333);
    planSecondDescLabel_ = planCellLabel(Font::systemFont(11), 0xFF999999);
    // No line limit, because the row grows with this text through cellHeight.
    planSecondDescLabel_->setNumberOfLines(0);
    // The bottom constants are negative offsets from the picture's lower edge, so -15 puts the
    // badge 15 above it. Every branch sets one, while the icon width changes on the narrow screens
    // only and otherwise keeps its initial value.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            keepingButtonBottomConstraint_ = -10;
            planSubtitleLabel_->setFont(Font::systemFont(14));
            planDescLabel_->setFont(Font::systemFont(15));
            planIconImageViewWidthConstraint_ = 21 * QVDeviceInfo::uiScaleForWidth();
            break;
        case KQVDeviceScreenSize6Plus:
            keepingButtonBottomConstraint_ = -17;
            break;
        default:
            keepingButtonBottomConstraint_ = -15;
            break;
    }
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             planIconImageView_, planSubtitleLabel_, planImageView_, planDescLabel_,
             planSecondDescLabel_})
        contentView()->addSubview(v);
    // The badge is a child of the picture, so its frame is in the picture's coordinates and the
    // rounded corners clip it.
    planImageView_->addSubview(keepingButton_);
    // A grey gap parts this row from the next.
    bottomGapView_ = View::make<View>();
    bottomGapView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    contentView()->addSubview(bottomGapView_);
}

// Stacks the row from top to bottom. At width 375 and scale 1 the picture is 335 x 120 at y 50,
// the description starts at 186 and the second description at 218; without that text the row is
// 267 high and the grey gap starts at 257.
void QVPlanListFinancialCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double width = b.width() - 2 * kPlanCellMargin;
    const double scale = QVDeviceInfo::uiScaleForWidth();
    const double iconWidth = planIconImageViewWidthConstraint_;
    planIconImageView_->setFrame(Rect{kPlanCellMargin, 15, iconWidth, iconWidth});
    planSubtitleLabel_->setFrame(
        Rect{kPlanCellMargin + iconWidth + 6, 15, width - iconWidth - 6, iconWidth});
    const double imageTop = 15 + 45 * scale - 10;
    const double imageHeight = width * 24 / 67;
    planImageView_->setFrame(Rect{kPlanCellMargin, imageTop, width, imageHeight});
    // With a picture of 335 x 120 and an offset of -15 the badge sits at x 265, y 87: 12 from the
    // right edge and 15 from the bottom.
    keepingButton_->setFrame(
        Rect{width - 70, imageHeight + keepingButtonBottomConstraint_ - 18, 58, 18});
    planDescLabel_->setFrame(Rect{kPlanCellMargin, imageTop + imageHeight + 16, width, 24});
    // The row's height beyond a row without a second description is that text's own.
    const double secondTop = imageTop + imageHeight + 48;
    // Holds only if the row was given the height from cellHeight for its own text. A row at the
    // base height, or below it, gives 0 and so an empty label.
    const double textHeight = std::max(0.0, b.height() - cellHeight(""));
    // Rounded up with 4 to spare, since the text is drawn with wider line spacing than it was
    // measured with: a measured 30.2 gives a label 35 high.
    planSecondDescLabel_->setFrame(
        Rect{kPlanCellMargin, secondTop, width, textHeight > 0 ? std::ceil(textHeight) + 4 : 0});
    bottomGapView_->setFrame(Rect{0, b.height() - 10, b.width(), 10});
}

// Base height plus the measured second description. The picture starts at 5 + 45 * scale, so of
// the fixed 102 there are 97 below it: 16 of space, 24 for the description and 57 for the rest,
// including the grey gap of 10. The 40 is both side margins, so the text is measured at the width
// it is drawn in when the table fills the screen.
double QVPlanListFinancialCell::cellHeight(const std::string& planSecondDesc) {
    const double screenWidth = QVDeviceInfo::screenWidth();
    double height = 102 + 45 * QVDeviceInfo::uiScaleForWidth() + (screenWidth - 40) * 24 / 67;
    if (!planSecondDesc.empty()) {
        // Measured with spacing 3 while drawn with 4: the row keeps its historical height.
        height += QVBaseUICommon::sizeString(planSecondDesc, Font::systemFont(11),
                                             Size{screenWidth - 40, 1e7},
                                             LineBreakMode::TruncatingTail, 3)
                      .height;
    }
    return height;
}

// Gives no value for an empty text, which tells the setter to clear the label. The font must stay
// the one cellHeight measures with, or the row height no longer fits the text.
std::optional<AttributedString> QVPlanListFinancialCell::getSecondDescAttributeString(
    const std::string& planSecondDesc) {
    if (planSecondDesc.empty()) return std::nullopt;
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 4;
    paragraph.lineBreakMode = LineBreakMode::TruncatingTail;
    TextAttributes attributes;
    attributes.font = Font::systemFont(11);
    attributes.foregroundColor = QVColor::colorWithValue(0xFF999999);
    attributes.paragraphStyle = paragraph;
    return AttributedString(planSecondDesc, attributes);
}

// Built at the first running plan and then kept, so filling the cell again reuses it. The
// reference points at the stored member.
const AttributedString& QVPlanListFinancialCell::keepingButtonTitleAttributeString() {
    if (!keepingButtonTitle_) {
        ParagraphStyle paragraph;
        paragraph.alignment = TextAlignment::Center;
        TextAttributes attributes;
        attributes.kern = 2;
        attributes.foregroundColor = QVColor::colorWithValue(0xFFC8A556);
        attributes.font = Font::systemFont(11);
        attributes.paragraphStyle = paragraph;
        keepingButtonTitle_ = AttributedString("进行中", attributes);
    }
    return *keepingButtonTitle_;
}

void QVPlanListFinancialCell::setPlanListItem(const std::shared_ptr<QVPlanListItem>& item) {
    if (!item) return;
    QVImageLoader::setImageWithURL(planIconImageView_, item->planIconUrl);
    planSubtitleLabel_->setText(item->planSubtitle);
    QVImageLoader::setImageWithURL(planImageView_, item->planImageUrl,
                                   "planList_financial_default");
    const bool running = item->planStatus == KQVPlanStatusRunning;
    // Set in both directions, so a cell that showed a running plan loses the badge when it is
    // filled with another one.
    keepingButton_->setHidden(!running);
    if (running)
        keepingButton_->setAttributedTitle(keepingButtonTitleAttributeString(), ControlStateNormal);
    planDescLabel_->setText(item->planDesc);
    if (auto text = getSecondDescAttributeString(item->planSecondDesc))
        planSecondDescLabel_->setAttributedText(std::move(text));
    else
        planSecondDescLabel_->setText("");
    // The second description's frame depends on the row height, which can differ for the new plan,
    // so the frames are computed again.
    setNeedsLayout();
}

// ---- QVPlanListImproveEarningsCell

void QVPlanListImproveEarningsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    containView_ = View::make<View>();
    containView_->setBackgroundColor(Color::white());
    containView_->layer().setCornerRadius(2.5);
    containView_->layer().setMasksToBounds(true);
    contentView()->addSubview(containView_);
    planIconImageView_ = View::make<ImageView>();
    indexIconImageView_ = View::make<ImageView>();
    indexIconImageView_->setHidden(true);
    planSubtitleLabel_ = planCellLabel(Font::systemFont(15), 0xFF333333);
    planImageView_ = View::make<ImageView>();
    planDescLabel_ = planCellLabel(Font::systemFont(20), 0xFFC8A556);
    planSecondDescLabel_ = planCellLabel(Font::systemFont(12), 0xFF999999);
    addPlanButton_ = View::make<QVCommonButton>();
    addPlanButton_->setCommonButtonStyle(9);
    addPlanButton_->setTitle("加入计划", ControlStateNormal);
    addPlanButton_->setAccessibilityIdentifier("planListAddPlanButton");
    // The cell owns the button and the button owns this handler, so a strong pointer here would
    // keep the cell alive forever. shared_from_this needs a cell already held by a shared_ptr,
    // which is why this belongs in init and not in a constructor.
    std::weak_ptr<QVPlanListImproveEarningsCell> weak =
        std::static_pointer_cast<QVPlanListImproveEarningsCell>(shared_from_this());
    addPlanButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->addPlanAction();
        },
        ControlEventTouchUpInside);
    if (isNarrowScreen()) {
        addButtonHeightConstraint_ = 27 * QVDeviceInfo::uiScaleForWidth();
        iconImageViewHeightConstraint_ = 17 * QVDeviceInfo::uiScaleForWidth();
    }
    // The tag picture is added last so that it lies above the other views in the card's corner.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             planIconImageView_, planSubtitleLabel_, planImageView_, planDescLabel_,
             planSecondDescLabel_, addPlanButton_, indexIconImageView_})
        containView_->addSubview(v);
}

// Places a card inside the row and measures everything else from the card. At width 375, height
// 190 and scale 1 the card is 355 x 180 and the picture 90 x 90 at x 250, y 75.
void QVPlanListImproveEarningsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double scale = QVDeviceInfo::uiScaleForWidth();
    // The inset of 5 above and below leaves 10 between the cards of neighbouring rows. The lower
    // bound keeps the height from going negative in a row under 10 high.
    containView_->setFrame(Rect{10, 5, b.width() - 20, std::max(0.0, b.height() - 10)});
    const Rect c = containView_->bounds();
    const double icon = iconImageViewHeightConstraint_;
    planIconImageView_->setFrame(Rect{15, 15, icon, icon});
    // The title ends 59 before the card's right edge whatever the icon size, which leaves 15
    // before the tag picture, 44 wide.
    planSubtitleLabel_->setFrame(Rect{15 + icon + 6, 15, c.width() - icon - 80, icon});
    indexIconImageView_->setFrame(Rect{c.width() - 44, 0, 44, 44});
    const double pictureSide = 90 * scale;
    planImageView_->setFrame(Rect{c.width() - pictureSide - 15, c.height() - pictureSide - 15,
                                  pictureSide, pictureSide});
    // Both descriptions stop 15 short of the picture: in a card 355 wide they are 220 wide, from
    // 15 to 235, and the picture starts at 250.
    planDescLabel_->setFrame(Rect{15, 15 + icon + 18 * scale, c.width() - pictureSide - 45, 28});
    planSecondDescLabel_->setFrame(
        Rect{15, 15 + icon + 50 * scale, c.width() - pictureSide - 45, 18});
    const double button = addButtonHeightConstraint_;
    // Anchored to the card's bottom like the picture, so a smaller button on narrow screens keeps
    // the same lower edge.
    addPlanButton_->setFrame(Rect{15, c.height() - button - 15, 110 * scale, button});
}

double QVPlanListImproveEarningsCell::cellHeight() { return 190 * QVDeviceInfo::uiScaleForWidth(); }

void QVPlanListImproveEarningsCell::setPlanListItem(const std::shared_ptr<QVPlanListItem>& item) {
    if (!item) return;
    if (!item->planIconUrl.empty())
        QVImageLoader::setImageWithURL(planIconImageView_, item->planIconUrl, "planlist_topLeft");
    const bool tagged = !item->indexIconImageUrl.empty();
    // Set on every fill, so a tag left by an earlier plan does not stay on one without a tag.
    indexIconImageView_->setHidden(!tagged);
    if (tagged)
        QVImageLoader::setImageWithURL(indexIconImageView_, item->indexIconImageUrl,
                                       "planlist_newIndex");
    planSubtitleLabel_->setText(item->planSubtitle);
    QVImageLoader::setImageWithURL(planImageView_, item->planImageUrl);
    planDescLabel_->setText(item->planDesc);
    planSecondDescLabel_->setText(item->planSecondDesc);
}

// Does nothing until a block has been set. The block has to know its plan, since the cell passes
// none.
void QVPlanListImproveEarningsCell::addPlanAction() {
    if (addPlanBlock_) addPlanBlock_();
}
