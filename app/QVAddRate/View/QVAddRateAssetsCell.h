#pragma once
// QVAddRateAssetsCell
// One investment of an add-rate holdings list: name, date, amount and status words. A
// button covers the row; its tap runs addRateAssetsBlock (the list sets it per row). Made
// from its interface file, registered under its class name (also its reuse identifier).
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVAddRate/Model/QVAddRateAssetsItem.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateAssetsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAddRateAssetsCell";
    explicit QVAddRateAssetsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    // Fills the labels from the record: grey background for status 4, an amount holding
    // "元" styled and right-aligned, others plain.
    void setAssetsItem(const QVAddRateAssetsItem& item);
    void handelAddRateAssetsButton(QVSender sender);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> statusLabel;
    std::shared_ptr<platform::ui::Button> addRateAssetsButton;
    std::function<void()> addRateAssetsBlock;
};
