/*
 * Builds two kinds of list row: a centred total with a description under it, and a plan card whose
 * whole surface is one button. Each init creates the subviews at frames worked out from the screen
 * width, so it has to run before setItem, which writes straight to those labels. A null item
 * changes nothing, and an empty text field keeps what its label already shows. A tap on the card
 * goes through handleWholeButtonClickEvent to the stored block.
 */
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanListView/QVRentOrMortgagePlanListCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"

using namespace platform::ui;

namespace {

// Adds the label to parent and also hands it back, so the cell can change its text or alignment
// later.
std::shared_ptr<Label> rentListLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                     double size, std::uint32_t colour, const char* identifier) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

void QVRentOrMortgagePlanListHeadCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    titleLabel =
        rentListLabel(contentView(), Rect{15, 25, width - 30, 50}, 43, 0xFF333333, "rentListTotal");
    titleLabel->setTextAlignment(TextAlignment::Center);
    descriptionLabel = rentListLabel(contentView(), Rect{15, 85, width - 30, 20}, 13, 0xFF999999,
                                     "rentListDescription");
    descriptionLabel->setTextAlignment(TextAlignment::Center);
}

void QVRentOrMortgagePlanListHeadCell::setItem(
    const std::shared_ptr<QVRentOrMortgagePlanListInfoItem>& item) {
    if (!item) return;
    // An empty amount is skipped, otherwise the label would show a lone 元.
    if (!item->planAmount.empty()) {
        std::string text = item->planAmount;
        // The sign is added only when the text has none anywhere: "1200" becomes "1200元", while
        // "1200元" stays as it is.
        if (text.find("元") == std::string::npos) text += "元";
        // fillLabel may give no styled text; the plain string is then shown in the label's own
        // 43-point font.
        if (auto styled = QVBaseUICommon::fillLabel(text, QVFont::aileronThinFontSize(43),
                                                    QVFont::fontSize(18)))
            titleLabel->setAttributedText(*styled);
        else
            titleLabel->setText(text);
    }
    if (!item->planTitle.empty()) descriptionLabel->setText(item->planTitle);
}

void QVReneOrMortgagePlanListCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double width = QVDeviceInfo::screenWidth();
    backgroundImageView = View::make<ImageView>(Rect{15, 10, width - 30, 152});
    backgroundImageView->setBackgroundColor(QVColor::colorWithValue(0xFF4A4A4A));
    backgroundImageView->layer().setCornerRadius(5);
    backgroundImageView->setClipsToBounds(true);
    contentView()->addSubview(backgroundImageView);
    titleLabel = rentListLabel(contentView(), Rect{30, 25, width - 60, 24}, 17, 0xFFFFFFFF,
                               "rentListPlanTitle");
    amountLabel = rentListLabel(contentView(), Rect{30, 60, width - 60, 24}, 15, 0xFFFFFFFF,
                                "rentListPlanAmount");
    // Cycle, first date and amount share one line: on a narrow card the line shrinks to fit.
    amountLabel->setAdjustsFontSizeToFitWidth(true);
    // Shrinking stops at 0.7 of the 15-point font, that is at 10.5 points.
    amountLabel->setMinimumScaleFactor(0.7);
    bankLabel = rentListLabel(contentView(), Rect{30, 100, width - 60, 20}, 13, 0xFFDDDDDD,
                              "rentListPlanBank");
    dateLabel = rentListLabel(contentView(), Rect{30, 128, width - 60, 20}, 13, 0xFFDDDDDD,
                              "rentListPlanNextDate");
    // Shares the background's frame and is added last, so it lies above the labels and takes the
    // touches for the whole card. The card ends at 10 + 152 = 162, which leaves 10 points of the
    // 172-point cell free below it.
    wholeButton = View::make<Button>(Rect{15, 10, width - 30, 152});
    wholeButton->setBackgroundImage(QVImage::imageWithColor(Color::rgba(0, 0, 0, 0.2)),
                                    ControlStateHighlighted);
    wholeButton->setAccessibilityIdentifier("rentListPlanCard");
    // The lambda holds a bare this and does not keep the cell alive.
    wholeButton->addTarget([this](Control& sender) { handleWholeButtonClickEvent(sender); },
                           ControlEventTouchUpInside);
    contentView()->addSubview(wholeButton);
}

void QVReneOrMortgagePlanListCell::setItem(
    const std::shared_ptr<QVRentOrMortgagePlanListItem>& item) {
    if (!item) return;
    // Types 1 and 2 each pick a picture; another value leaves the current one, or the plain dark
    // backdrop from init if none was set.
    if (item->planType == 1)
        backgroundImageView->setImage(platform::media::Image::named("RentOrMortgagePlan_rentBg"));
    else if (item->planType == 2)
        backgroundImageView->setImage(
            platform::media::Image::named("RentOrMortgagePlan_mortgageBg"));
    if (!item->planTitle.empty()) titleLabel->setText(item->planTitle);
    if (!item->planDateAndAmount.empty()) amountLabel->setText(item->planDateAndAmount);
    if (!item->bankInfo.empty()) bankLabel->setText(item->bankInfo);
    if (!item->nextDate.empty()) dateLabel->setText(item->nextDate);
}

void QVReneOrMortgagePlanListCell::handleWholeButtonClickEvent(Control&) {
    // Calling an empty std::function throws, so a cell without a block ignores the tap.
    if (block_) block_();
}
