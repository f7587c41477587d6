/*
 * Lays out one trade record as a row of four labels under a covering button and passes the
 * button's tap to a callback the page sets. init builds the subviews through the shared record-row
 * helper and stores them in the cell's own fields; setTradeInfoItem then fills those same views,
 * so init has to run first.
 */
#include "QVSevenDaysPlan/View/QVSevenDaysPlanTradeInfoCell.h"

#include "QVAddRate/View/QVPlanRecordRow.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"

using namespace platform::ui;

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
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    const auto row = QVLayOutPlanRecordRow(contentView(), 12, "tradeButton");
    titleLabel = row.titleLabel;
    dateLabel = row.dateLabel;
    amountLabel = row.amountLabel;
    statusLabel = row.statusLabel;
    // Screen classes 1 and 2 are the narrow ones, so the status words get a smaller font there.
    if (type == 1 || type == 2) statusLabel->setFont(Font::systemFont(11));
    tradeButton = row.coverButton;
    // The cell owns the button and the button owns this handler, so a strong capture would keep
    // the cell alive for good.
    std::weak_ptr<QVSevenDaysPlanTradeInfoCell> weak =
        std::static_pointer_cast<QVSevenDaysPlanTradeInfoCell>(shared_from_this());
    tradeButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleTradeButtonEvent(nullptr);
        },
        ControlEventTouchUpInside);
}

void QVSevenDaysPlanTradeInfoCell::setTradeInfoItem(const QVSevenDaysPlanTradeInfoItem& item) {
    setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    QVFillPlanRecordRow({titleLabel, dateLabel, amountLabel, statusLabel, tradeButton},
                        item.tradeTitle, item.tradeDate, item.tradeAmount,
                        item.tradeStatusDescription);
}

void QVSevenDaysPlanTradeInfoCell::handleTradeButtonEvent(QVSender sender) {
    (void)sender;
    // A tap before the page has set a block does nothing.
    if (tradeButtonEventBlock) tradeButtonEventBlock();
}
