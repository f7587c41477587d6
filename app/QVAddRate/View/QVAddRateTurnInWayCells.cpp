/*
 * Builds two kinds of table row for choosing how to pay: a head row with title, amount,
 * announcement and close button, and a row for one pay way with an optional warning under it. Each
 * cell creates its views in init and places them in layoutSubviews, which reads offsets and hidden
 * flags kept on the cell, so a change to those needs a new layout pass. Taps go from a button
 * through a weakly held cell to a handler, which runs the owner's block if one is set.
 */
#include "QVAddRate/View/QVAddRateTurnInWayCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// The identifier lets a view be found without relying on its text, which changes with the data.
// The frame stays empty until layout.
std::shared_ptr<Label> turnInWayLabel(double size, std::uint32_t color, const char* identifier) {
    auto label = View::make<Label>(Rect{});
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    label->setAccessibilityIdentifier(identifier);
    return label;
}
}  // namespace

// ---- Head row

void QVAddRateTopCell::registerNib() { QVRegisterViewNib<QVAddRateTopCell>(kIdentifier); }

// Gives the title a default text that setTopItem may replace; the amount and the announcement stay
// empty until an item brings them.
void QVAddRateTopCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    titleLabel = turnInWayLabel(16, 0xFF333333, "turnInWayTitle");
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setText("选择支付方式");
    contentView()->addSubview(titleLabel);
    announcementLabel = turnInWayLabel(12, 0xFF9A9A9A, "turnInWayAnnouncement");
    announcementLabel->setTextAlignment(TextAlignment::Center);
    announcementLabel->setNumberOfLines(2);
    contentView()->addSubview(announcementLabel);
    moneyLabel = turnInWayLabel(28, 0xFF333333, "turnInWayMoney");
    moneyLabel->setTextAlignment(TextAlignment::Center);
    contentView()->addSubview(moneyLabel);
    closeButton = View::make<Button>(Rect{});
    closeButton->setImage(Image::named("navigationbar_close_normal"), ControlStateNormal);
    closeButton->setAccessibilityIdentifier("turnInWayClose");
    // The cell owns the button and the button keeps the closure, so a strong pointer here would
    // keep the cell alive for good. If the cell is gone, the lock gives null and the tap does
    // nothing.
    std::weak_ptr<View> weakSelf = shared_from_this();
    closeButton->addTarget(
        weakSelf,
        [weakSelf](Control& sender) {
            auto self = std::static_pointer_cast<QVAddRateTopCell>(weakSelf.lock());
            if (self) self->hideActionSheetClicked(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(closeButton);
}

void QVAddRateTopCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // Equal margins of 50 keep the title centred in the row and clear of the close button: in a
    // row 320 wide the title ends at 270 and the button starts at 276.
    titleLabel->setFrame(Rect{50, 15, width - 100, 22});
    closeButton->setFrame(Rect{width - 44, 4, 44, 44});
    // The offset moves the amount alone: with -10 it starts at 45 instead of 55, while the
    // announcement stays at 100.
    moneyLabel->setFrame(Rect{15, 55 + selectedMoneyLabelConstraint, width - 30, 40});
    announcementLabel->setFrame(Rect{15, 100, width - 30, 40});
}

// Copies to the labels what the item carries. A null item is stored but changes no label, and an
// empty title keeps the one already shown.
void QVAddRateTopCell::setTopItem(std::shared_ptr<QVAddRateTurnInWayTopItem> item) {
    topItem_ = std::move(item);
    if (!topItem_) return;
    // An empty announcement or amount leaves the text shown before.
    if (!topItem_->announcement.empty()) announcementLabel->setText(topItem_->announcement);
    if (!topItem_->selectedMoneyString.empty()) {
        // Read exactly; an amount that is not one reads as zero, as a failed number read.
        const auto money = QVMoney::parse(topItem_->selectedMoneyString).value_or(QVMoney());
        moneyLabel->setText(money.groupedText());
    }
    if (!topItem_->cellTitle.empty()) titleLabel->setText(topItem_->cellTitle);
    // The announcement text doubles as the mark of the seven-day plan. This check comes after the
    // item's own title has been set, so the plan's fixed title wins. The amount's offset is read
    // only in layoutSubviews, hence the request for a new layout.
    if (topItem_->announcement == KQVTurnInWaySevenDaysAnnouncement) {
        announcementLabel->setHidden(true);
        titleLabel->setText("加入7天计划");
        selectedMoneyLabelConstraint = -10;
        setNeedsLayout();
    }
}

void QVAddRateTopCell::hideActionSheetClicked(QVSender sender) {
    (void)sender;
    if (topCellCloseBlock_) topCellCloseBlock_();
}

// ---- Pay-way row

void QVAddRateTurnInWayCell::registerNib() {
    QVRegisterViewNib<QVAddRateTurnInWayCell>(kIdentifier);
}

// Answers the row's height before a cell exists. The text is measured with the font and width the
// warning label really uses (12, and the screen less 118), so changing one side means changing the
// other. No description gives 80; one measured at 30 gives 70 + 30 = 100.
double QVAddRateTurnInWayCell::cellHeightWithWarningLabelHeight(const std::string& description) {
    if (description.empty()) return 80;
    const Size size = QVBaseUICommon::sizeString(description, QVFont::fontSize(12),
                                                 Size{QVDeviceInfo::screenWidth() - 118, 0},
                                                 LineBreakMode::TruncatingTail, 3);
    return 70 + size.height;
}

void QVAddRateTurnInWayCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    titleImageView = View::make<ImageView>(Rect{15, 20, 30, 30});
    contentView()->addSubview(titleImageView);
    // This frame holds only until the first layout, which ties the badge to the title picture.
    bankCardNewImageView = View::make<ImageView>(Rect{40, 14, 22, 12});
    bankCardNewImageView->setHidden(true);
    contentView()->addSubview(bankCardNewImageView);
    titleLabel = turnInWayLabel(15, 0xFF333333, "turnInWayRowTitle");
    contentView()->addSubview(titleLabel);
    subTitleLabel = turnInWayLabel(12, 0xFF9A9A9A, "turnInWayRowSubTitle");
    contentView()->addSubview(subTitleLabel);
    warningImageView = View::make<ImageView>(Rect{});
    warningImageView->setImage(Image::named("icon_tips_warning"));
    warningImageView->setHidden(true);
    contentView()->addSubview(warningImageView);
    warningLabel = turnInWayLabel(12, 0xFF333333, "turnInWayRowWarning");
    // Zero means no limit on lines; the label's frame, which follows the row's height, sets the
    // bound.
    warningLabel->setNumberOfLines(0);
    // This flag also steers the layout: while it is set, the row is laid out as one without a
    // warning.
    warningLabel->setHidden(true);
    contentView()->addSubview(warningLabel);
    nextImageView = View::make<ImageView>(Rect{});
    nextImageView->setImage(Image::named("addRate_experienceGold_unselected"));
    contentView()->addSubview(nextImageView);
    lineImageView = View::make<ImageView>(Rect{});
    lineImageView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    contentView()->addSubview(lineImageView);
    // Added last, so it lies over the other views and receives a tap anywhere in the row.
    nextButton = View::make<Button>(Rect{});
    nextButton->setAccessibilityIdentifier("turnInWayRowButton");
    std::weak_ptr<View> weakSelf = shared_from_this();
    nextButton->addTarget(
        weakSelf,
        [weakSelf](Control& sender) {
            auto self = std::static_pointer_cast<QVAddRateTurnInWayCell>(weakSelf.lock());
            if (self) self->handleNextEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(nextButton);
}

void QVAddRateTurnInWayCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect bounds = contentView()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    // Without a warning the titles are centred by height; with one they sit at fixed offsets from
    // the top, leaving the rest for the warning. At a height of 80 without a warning the title
    // starts at 20, the subtitle at 40 and the picture at 25.
    const bool warning = !warningLabel->isHidden();
    const double top = warning ? titleLableTopLayoutConstraint : (height - 40) / 2;
    titleImageView->setFrame(
        Rect{15, warning ? titleImageViewTopLayoutConstraint : (height - 30) / 2, 30, 30});
    // Reads the picture's new frame, so it must come after the picture is placed. The badge starts
    // 6 above the picture and overlaps its right edge (38 against 45).
    bankCardNewImageView->setFrame(Rect{38, titleImageView->frame().origin.y - 6, 22, 12});
    // The 118 is 58 on the left and 60 on the right, which keeps the text off the selection mark:
    // in a row 320 wide the text ends at 260 and the mark starts at 283.
    titleLabel->setFrame(Rect{58, top, width - 118, 20});
    subTitleLabel->setFrame(Rect{58, top + 20, width - 118, 18});
    warningImageView->setFrame(Rect{58, top + 44, 12, 12});
    // The height works out so that the label ends 5 above the row's bottom, whatever the top
    // offset is.
    warningLabel->setFrame(Rect{74, top + 40, width - 118, height - top - 45});
    nextImageView->setFrame(Rect{width - 37, (height - 22) / 2, 22, 22});
    lineImageView->setFrame(Rect{15, 0, width - 15, 0.5});
    nextButton->setFrame(bounds);
}

// Hands over the row's own item, so the owner learns which pay way was tapped without looking at
// the button or the row's position.
void QVAddRateTurnInWayCell::handleNextEvent(QVSender sender) {
    (void)sender;
    if (clickBlock_) clickBlock_(item_);
}
