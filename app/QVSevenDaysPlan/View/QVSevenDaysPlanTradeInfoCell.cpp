#include "QVSevenDaysPlan/View/QVSevenDaysPlanTradeInfoCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> tradeInfoRowLabel(const std::shared_ptr<View>& parent, double size,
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

QVSevenDaysPlanTradeInfoCell::QVSevenDaysPlanTradeInfoCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVSevenDaysPlanTradeInfoCell::registerNib() {
    QVRegisterViewNib<QVSevenDaysPlanTradeInfoCell>(kReuseIdentifier);
}

void QVSevenDaysPlanTradeInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    titleLabel = tradeInfoRowLabel(content, 15, 0xFF333333, "titleLabel");
    dateLabel = tradeInfoRowLabel(content, 11, 0xFF999999, "dateLabel");
    amountLabel = tradeInfoRowLabel(content, 16, 0xFF333333, "amountLabel");
    amountLabel->setTextAlignment(TextAlignment::Right);
    statusLabel = tradeInfoRowLabel(content, 12, 0xFFB69751, "statusLabel");
    statusLabel->setTextAlignment(TextAlignment::Right);
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == 1 || type == 2) statusLabel->setFont(Font::systemFont(11));
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    content->addSubview(line);
    tradeButton = View::make<Button>();
    tradeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    tradeButton->setAccessibilityIdentifier("tradeButton");
    content->addSubview(tradeButton);
    std::weak_ptr<QVSevenDaysPlanTradeInfoCell> weak =
        std::static_pointer_cast<QVSevenDaysPlanTradeInfoCell>(shared_from_this());
    tradeButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleTradeButtonEvent(nullptr);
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
        tradeButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        tradeButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        tradeButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        tradeButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
    });
}

void QVSevenDaysPlanTradeInfoCell::setTradeInfoItem(const QVSevenDaysPlanTradeInfoItem& item) {
    setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    titleLabel->setText(item.tradeTitle);
    dateLabel->setText(item.tradeDate);
    dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    statusLabel->setText(item.tradeStatusDescription);
    amountLabel->setText(item.tradeAmount);
    if (item.tradeAmount.find("元") != std::string::npos) {
        if (auto text = QVBaseUICommon::fillLabel(
                item.tradeAmount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                Font::systemFont(15)))
            amountLabel->setAttributedText(*text);
        amountLabel->setTextAlignment(TextAlignment::Right);
    }
}

void QVSevenDaysPlanTradeInfoCell::handleTradeButtonEvent(QVSender sender) {
    (void)sender;
    if (tradeButtonEventBlock) tradeButtonEventBlock();
}
