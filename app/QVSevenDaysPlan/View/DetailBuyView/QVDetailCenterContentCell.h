/*
 * Declares the lock-period row and the introduction row, plus a title row that only fixes its
 * height. The first two are registered through registerNib, sized by a static height function and
 * filled by handing over a shared item, which each cell keeps and shows in its own views.
 */
#pragma once
// QVDetailCenterContentCell
// The lock-period row of the product page: two spaced descriptions and three dated steps
// (start, end, unlock), each an upper and a lower line.
//
// Main thread only.

#include <memory>
#include <optional>

#include "QVSevenDaysPlan/Model/ItemModel/QVSevenDaysDetailItems.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVDetailCenterContentCell : public platform::ui::TableViewCell {
  public:
    // The same name serves as registration key and as the constructor's default, so cells made
    // either way share one reuse identifier.
    static constexpr const char* kReuseIdentifier = "QVDetailCenterContentCell";

    explicit QVDetailCenterContentCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    // Makes all eight labels. Until it has run, the label accessors return null, and
    // layoutSubviews and the item setter have nothing to work on.
    void init() override;
    void layoutSubviews() override;
    static void registerNib();

    // 200 on 320 × 568 screens, else 212.
    static double cellHeight();
    // Takes shared ownership and reads the item's texts once, during the call, so later changes to
    // the item need another call to show. Null drops the record and leaves the texts as they are.
    void setDetailCenterContentItem(std::shared_ptr<QVDetailCenterContentItem> item);
    std::shared_ptr<QVDetailCenterContentItem> detailCenterContentItem() const { return item_; }

    std::shared_ptr<platform::ui::Label> lockDescLabel() const { return lockDescLabel_; }
    std::shared_ptr<platform::ui::Label> feelingsDescLabel() const { return feelingsDescLabel_; }
    std::shared_ptr<platform::ui::Label> startDateLabel() const { return startDateLabel_; }
    std::shared_ptr<platform::ui::Label> startDateDescLabel() const { return startDateDescLabel_; }
    std::shared_ptr<platform::ui::Label> endDateLabel() const { return endDateLabel_; }
    std::shared_ptr<platform::ui::Label> endDateDescLabel() const { return endDateDescLabel_; }
    std::shared_ptr<platform::ui::Label> unlockDescTopLabel() const { return unlockDescTopLabel_; }
    std::shared_ptr<platform::ui::Label> unlockDescBottomLabel() const {
        return unlockDescBottomLabel_;
    }

    // Made on first use and reused for every record the cell shows.
    const std::optional<platform::ui::AttributedString>& lockDescAttributedString() const {
        return lockDescAttributedString_;
    }
    const std::optional<platform::ui::AttributedString>& feelingsDescAttributedString() const {
        return feelingsDescAttributedString_;
    }

  private:
    std::shared_ptr<QVDetailCenterContentItem> item_;
    std::shared_ptr<platform::ui::Label> lockDescLabel_, feelingsDescLabel_, startDateLabel_,
        startDateDescLabel_, endDateLabel_, endDateDescLabel_, unlockDescTopLabel_,
        unlockDescBottomLabel_;
    // Empty until the first non-empty description is set, then kept when a later description is
    // empty.
    std::optional<platform::ui::AttributedString> lockDescAttributedString_;
    std::optional<platform::ui::AttributedString> feelingsDescAttributedString_;
};

// QVSevenDaysPlanProductDetailCell: one product introduction row (icon, title, content).
class QVSevenDaysPlanProductDetailCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSevenDaysPlanProductDetailCell";

    explicit QVSevenDaysPlanProductDetailCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();

    // 70 for an empty content, else max(70, 57 + the content's height at 11 points).
    static double cellHeightWithDetailLabelHeight(const std::string& content);
    // Setting an item does not resize the cell, so the row's height must come from
    // cellHeightWithDetailLabelHeight for the same content.
    void setItem(std::shared_ptr<QVProductIntroduceItem> item);
    std::shared_ptr<QVProductIntroduceItem> item() const { return item_; }

    std::shared_ptr<platform::ui::ImageView> introduceIconImageView() const { return iconView_; }
    std::shared_ptr<platform::ui::Label> introduceTitleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> introduceContentLabel() const { return contentLabel_; }

  private:
    // Shared with the caller; a null passed to setItem clears it while the views keep their last
    // content.
    std::shared_ptr<QVProductIntroduceItem> item_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> titleLabel_, contentLabel_;
};

// QVSevenDaysPlanProductTitleCell: a title row of the subsystem's views (49 high).
class QVSevenDaysPlanProductTitleCell : public platform::ui::TableViewCell {
  public:
    // A fixed height; the class makes no views of its own.
    static double cellHeight() { return 49; }
};
