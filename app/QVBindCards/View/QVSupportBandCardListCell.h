#pragma once
// One bank row of the bank chooser and the supported-banks list: logo, name and a limit
// text. Main thread only.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVSupportBandCardListCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVSupportBandCardListCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    static std::shared_ptr<QVSupportBandCardListCell> cellWithTableView(
        platform::ui::TableView& tableView);

    std::shared_ptr<platform::ui::ImageView> bankLogoImageView;
    std::shared_ptr<platform::ui::Label> bankNameLabel;
    std::shared_ptr<platform::ui::Label> bankLimitAmountLabel;
};
