#include "QVAddRate/View/QVAddRateAssetsCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> assetsRowLabel(const std::shared_ptr<View>& parent, double size,
                                      std::uint32_t colour, const std::string& identifier) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

QVAddRateAssetsCell::QVAddRateAssetsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateAssetsCell::registerNib() {
    QVRegisterViewNib<QVAddRateAssetsCell>(kReuseIdentifier);
}

void QVAddRateAssetsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    titleLabel = assetsRowLabel(content, 15, 0xFF333333, "titleLabel");
    dateLabel = assetsRowLabel(content, 11, 0xFF999999, "dateLabel");
    amountLabel = assetsRowLabel(content, 16, 0xFF333333, "amountLabel");
    amountLabel->setTextAlignment(TextAlignment::Right);
    statusLabel = assetsRowLabel(content, 11, 0xFFB69751, "statusLabel");
    statusLabel->setTextAlignment(TextAlignment::Right);
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    content->addSubview(line);
    // The button covers the row: a tap anywhere on it opens the investment.
    addRateAssetsButton = View::make<Button>();
    addRateAssetsButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addRateAssetsButton->setAccessibilityIdentifier("addRateAssetsButton");
    content->addSubview(addRateAssetsButton);
    std::weak_ptr<QVAddRateAssetsCell> weak =
        std::static_pointer_cast<QVAddRateAssetsCell>(shared_from_this());
    addRateAssetsButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handelAddRateAssetsButton(nullptr);
        },
        ControlEventTouchUpInside);
    LayoutConstraint::activateConstraints({
        titleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        titleLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 12),
        dateLabel->leadingAnchor().constraintEqualToAnchor(titleLabel->leadingAnchor()),
        dateLabel->topAnchor().constraintEqualToAnchor(titleLabel->bottomAnchor(), 6),
        content->trailingAnchor().constraintEqualToAnchor(amountLabel->trailingAnchor(), 15),
        amountLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        statusLabel->trailingAnchor().constraintEqualToAnchor(amountLabel->trailingAnchor()),
        statusLabel->topAnchor().constraintEqualToAnchor(amountLabel->bottomAnchor(), 4),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        line->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
        addRateAssetsButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        addRateAssetsButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        addRateAssetsButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        addRateAssetsButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
    });
}

void QVAddRateAssetsCell::setAssetsItem(const QVAddRateAssetsItem& item) {
    const auto background =
        QVColor::colorWithValue(item.addRateStatus == 4 ? 0xFFF8F8F8 : 0xFFFFFFFF);
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);
    titleLabel->setText(item.assetsName);
    dateLabel->setText(item.assetsDate);
    dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    amountLabel->setText(item.assetsMoney);
    if (item.assetsMoney.find("元") != std::string::npos) {
        if (auto text = QVBaseUICommon::fillLabel(
                item.assetsMoney, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                Font::systemFont(15)))
            amountLabel->setAttributedText(*text);
        amountLabel->setTextAlignment(TextAlignment::Right);
    }
    statusLabel->setText(item.assetsType);
}

void QVAddRateAssetsCell::handelAddRateAssetsButton(QVSender sender) {
    (void)sender;
    if (addRateAssetsBlock) addRateAssetsBlock();
}
