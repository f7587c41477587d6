#include "QVHome/View/QVHomeTotalAssetsCurrentCells.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Shown under the title row's picture, and instead of it when the picture is missing.
constexpr std::uint32_t kCurrentAssetsHeadBackground = 0xFFD4A35A;

std::shared_ptr<Label> currentAssetsRowLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                             double size, std::uint32_t colour,
                                             const std::string& identifier) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(kCurrentAssetsHeadBackground));
    backgroundImage = View::make<ImageView>(content->bounds());
    backgroundImage->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    content->addSubview(backgroundImage);
    captionLabel = currentAssetsRowLabel(content, Rect{0, 18, 375, 18}, 13, 0xCCFFFFFF,
                                         "currentAssetsCaptionLabel");
    captionLabel->setText("活期资产(元)");
    captionLabel->setTextAlignment(TextAlignment::Center);
    captionLabel->setAutoresizingMask(FlexibleWidth);
    totalAssetsTitleLabel = currentAssetsRowLabel(content, Rect{0, 42, 375, 60}, 50, 0xFFFFFFFF,
                                                  "totalAssetsTitleLabel");
    totalAssetsTitleLabel->setTextAlignment(TextAlignment::Center);
    totalAssetsTitleLabel->setAutoresizingMask(FlexibleWidth);
}

void QVHomeTotalAssetsCurrentTitleCell::awakeFromNib() {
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
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    // Subviews are placed against this width and follow it through their masks.
    contentView()->setFrame(bounds());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    titleLabel = currentAssetsRowLabel(content, Rect{15, 10, 170, 20}, 15, 0xFF333333,
                                       "currentAssetsEntryTitleLabel");
    dateLabel = currentAssetsRowLabel(content, Rect{15, 34, 170, 16}, 11, 0xFF999999,
                                      "currentAssetsDateLabel");
    amountLabel = currentAssetsRowLabel(content, Rect{185, 10, 175, 22}, 16, 0xFF333333,
                                        "currentAssetsAmountLabel");
    amountLabel->setTextAlignment(TextAlignment::Right);
    amountLabel->setAutoresizingMask(FlexibleLeftMargin);

    investProtocolButton = Button::buttonWithType(ButtonType::Custom);
    investProtocolButton->setFrame(Rect{260, 34, 100, 20});
    investProtocolButton->setAutoresizingMask(FlexibleLeftMargin);
    investProtocolButton->setTitle(std::string("查看协议"), ControlStateNormal);
    investProtocolButton->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    investProtocolButton->titleLabel()->setFont(QVFont::fontSize(12));
    investProtocolButton->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Right);
    investProtocolButton->setAccessibilityIdentifier("investProtocolButton");
    investProtocolButton->setHidden(true);
    std::weak_ptr<QVHomeTotalAssetsCurrentCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentCell>(shared_from_this());
    investProtocolButton->addTarget(
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->handleInvestProtocolButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(investProtocolButton);

    auto line = View::make<View>(Rect{15, cellHeight() - 0.5, 360, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    line->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    content->addSubview(line);
}

void QVHomeTotalAssetsCurrentCell::handleInvestProtocolButtonEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsCurrentEventBlock) homeTotalAssetsCurrentEventBlock();
}
