/*
 * Shows one holding as a row whose labels and covering button come from the plan record row
 * helpers. init() lays the row out and keeps its views in the cell's fields, so it must run before
 * setAssetsItem fills them. A tap on the button ends in addRateAssetsBlock, if one is set.
 */
#include "QVAddRate/View/QVAddRateAssetsCell.h"

#include "QVAddRate/View/QVPlanRecordRow.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"

using namespace platform::ui;

QVAddRateAssetsCell::QVAddRateAssetsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateAssetsCell::registerNib() {
    QVRegisterViewNib<QVAddRateAssetsCell>(kReuseIdentifier);
}

void QVAddRateAssetsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    const auto row = QVLayOutPlanRecordRow(contentView(), 11, "addRateAssetsButton");
    titleLabel = row.titleLabel;
    dateLabel = row.dateLabel;
    amountLabel = row.amountLabel;
    statusLabel = row.statusLabel;
    addRateAssetsButton = row.coverButton;
    // shared_from_this works only once a shared_ptr owns the cell, so this belongs in init() and
    // not in the constructor. The weak pointer avoids a cycle of cell, button and tap block.
    std::weak_ptr<QVAddRateAssetsCell> weak =
        std::static_pointer_cast<QVAddRateAssetsCell>(shared_from_this());
    addRateAssetsButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handelAddRateAssetsButton(nullptr);
        },
        ControlEventTouchUpInside);
}

void QVAddRateAssetsCell::setAssetsItem(const QVAddRateAssetsItem& item) {
    const auto background =
        QVColor::colorWithValue(item.addRateStatus == 4 ? 0xFFF8F8F8 : 0xFFFFFFFF);
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);
    // The braces list the views in the order the row helper expects; the texts follow as name,
    // date, money and type.
    QVFillPlanRecordRow({titleLabel, dateLabel, amountLabel, statusLabel, addRateAssetsButton},
                        item.assetsName, item.assetsDate, item.assetsMoney, item.assetsType);
}

void QVAddRateAssetsCell::handelAddRateAssetsButton(QVSender sender) {
    (void)sender;
    if (addRateAssetsBlock) addRateAssetsBlock();
}
