/*
 * Builds two table rows with fixed frames: one shows a caption and a large total over a picture,
 * the other a title, date, amount and an agreement button. Each init places its views on the
 * content view that QVCurrentAssetsRowLayout::prepareCell returns, and autoresizing masks adapt
 * them to other row widths. The title row's awakeFromNib fills an image view that init makes, so
 * init has to run first. A tap on the button passes through handleInvestProtocolButtonEvent to a
 * block set by the cell's owner.
 */
#include "QVHome/View/QVHomeTotalAssetsCurrentCells.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVHome/View/QVCurrentAssetsRowLayout.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Shown under the title row's picture, and instead of it when the picture is missing.
constexpr std::uint32_t kCurrentAssetsHeadBackground = 0xFFD4A35A;
// The layout's width; the table widens the rows to its own.
constexpr double kCurrentAssetsRowWidth = 375;

}  // namespace

// ---- Title row

QVHomeTotalAssetsCurrentTitleCell::QVHomeTotalAssetsCurrentTitleCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsCurrentTitleCell::registerNib() {
    QVRegisterViewNib<QVHomeTotalAssetsCurrentTitleCell>(kReuseIdentifier);
}

void QVHomeTotalAssetsCurrentTitleCell::init() {
    TableViewCell::init();
    auto content = QVCurrentAssetsRowLayout::prepareCell(
        *this, kCurrentAssetsRowWidth, cellHeight(), kCurrentAssetsHeadBackground);
    // Added before the labels so that it lies behind them; the flexible width and height keep it
    // covering the content view when the table resizes the row.
    backgroundImage = View::make<ImageView>(content->bounds());
    backgroundImage->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content->addSubview(backgroundImage);
    captionLabel = QVCurrentAssetsRowLayout::label(content, Rect{0, 18, 375, 18}, 13, 0xCCFFFFFF,
                                                   "currentAssetsCaptionLabel");
    captionLabel->setText("活期资产(元)");
    captionLabel->setTextAlignment(TextAlignment::Center);
    captionLabel->setAutoresizingMask(FlexibleWidth);
    // Covers 42 to 102 of the row's 118 points, starting 6 below the caption, which ends at 18 +
    // 18 = 36. Flexible width with centred text keeps both labels in the middle of a wider row.
    totalAssetsTitleLabel = QVCurrentAssetsRowLayout::label(content, Rect{0, 42, 375, 60}, 50,
                                                            0xFFFFFFFF, "totalAssetsTitleLabel");
    totalAssetsTitleLabel->setTextAlignment(TextAlignment::Center);
    totalAssetsTitleLabel->setAutoresizingMask(FlexibleWidth);
}

void QVHomeTotalAssetsCurrentTitleCell::awakeFromNib() {
    // With all cap insets at zero no edge of the picture keeps its size, so the whole of it
    // stretches.
    if (auto image = Image::named("graduallyChangeImage"))
        backgroundImage->setImage(image->resizableImageWithCapInsets(
            platform::media::CapInsets{0, 0, 0, 0}, platform::media::ResizingMode::Stretch));
}

// ---- Entry row

QVHomeTotalAssetsCurrentCell::QVHomeTotalAssetsCurrentCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsCurrentCell::registerNib() {
    QVRegisterViewNib<QVHomeTotalAssetsCurrentCell>(kReuseIdentifier);
}

void QVHomeTotalAssetsCurrentCell::init() {
    TableViewCell::init();
    auto content = QVCurrentAssetsRowLayout::prepareCell(*this, kCurrentAssetsRowWidth,
                                                         cellHeight(), 0xFFFFFFFF);
    auto entry = QVCurrentAssetsRowLayout::addEntryLabels(
        content, kCurrentAssetsRowWidth, "currentAssetsEntryTitleLabel", "currentAssetsDateLabel",
        "currentAssetsAmountLabel");
    titleLabel = entry.title;
    dateLabel = entry.date;
    amountLabel = entry.amount;

    investProtocolButton = Button::buttonWithType(ButtonType::Custom);
    // The right edge is at 260 + 100 = 360, 15 short of the 375 layout width. The flexible left
    // margin keeps that distance on wider rows.
    investProtocolButton->setFrame(Rect{260, 34, 100, 20});
    investProtocolButton->setAutoresizingMask(FlexibleLeftMargin);
    investProtocolButton->setTitle(std::string("查看协议"), ControlStateNormal);
    investProtocolButton->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    investProtocolButton->titleLabel()->setFont(QVFont::fontSize(12));
    investProtocolButton->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Right);
    investProtocolButton->setAccessibilityIdentifier("investProtocolButton");
    // Starts hidden; code that fills the row has to show it for entries that need it.
    investProtocolButton->setHidden(true);
    // The cell owns the button and the button keeps the handler, so a strong capture would form a
    // cycle and the cell would never be freed. shared_from_this needs an owning shared_ptr, which
    // does not exist yet in the constructor.
    std::weak_ptr<QVHomeTotalAssetsCurrentCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentCell>(shared_from_this());
    investProtocolButton->addTarget(
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->handleInvestProtocolButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(investProtocolButton);

    QVCurrentAssetsRowLayout::addSeparator(content, kCurrentAssetsRowWidth, cellHeight());
}

void QVHomeTotalAssetsCurrentCell::handleInvestProtocolButtonEvent(Control& sender) {
    (void)sender;
    // Calling an empty std::function throws, so a tap with no block set does nothing.
    if (homeTotalAssetsCurrentEventBlock) homeTotalAssetsCurrentEventBlock();
}
