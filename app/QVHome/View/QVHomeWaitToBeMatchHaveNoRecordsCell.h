#pragma once
// The wait-to-be-matched page's empty state: shown in place of the transaction list when
// there are no records. Made from its interface file (named like the class, which is also
// its reuse identifier). Main thread only.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVHomeWaitToBeMatchHaveNoRecordsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeWaitToBeMatchHaveNoRecordsCell";
    static constexpr const char* kEmptyText = "暂无待匹配记录";

    explicit QVHomeWaitToBeMatchHaveNoRecordsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // Sets listItemTopLayoutConstraint by screen-size class (15, 20, 83, else 63).
    void awakeFromNib();

    // 200 on screen-size class 1, 400 on every other.
    static double cellHeight();
    // The distance from the cell's top to its empty-state content.
    static double listItemTopForScreenSizeType(long screenSizeType);

    platform::ui::LayoutConstraintPtr listItemTopLayoutConstraint;
    std::shared_ptr<platform::ui::ImageView> emptyImageView;
    std::shared_ptr<platform::ui::Label> emptyLabel;
};

// Registers the cell's interface file (also done when the cell is linked).
void QVRegisterHomeWaitToBeMatchHaveNoRecordsCellNib();
