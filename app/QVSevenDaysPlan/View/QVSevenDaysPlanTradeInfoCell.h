#pragma once
// QVSevenDaysPlanTradeInfoCell
// One join or exit record of the seven-days holdings: title, date, amount and status
// words. A button covers the row; its tap runs tradeButtonEventBlock. Made from its
// interface file, registered under its class name (also its reuse identifier).
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVSevenDaysPlan/Model/ItemModel/TradeRecords/QVSevenDaysPlanTradeRecordsItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVSevenDaysPlanTradeInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSevenDaysPlanTradeInfoCell";
    explicit QVSevenDaysPlanTradeInfoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    void setTradeInfoItem(const QVSevenDaysPlanTradeInfoItem& item);
    void handleTradeButtonEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> statusLabel;
    std::shared_ptr<platform::ui::Button> tradeButton;
    std::function<void()> tradeButtonEventBlock;
};
