/*
 * Declares one cell class for each kind of row, all following the same pattern: init creates the
 * subviews, and a setter, where the row shows data, copies an item's texts into them. The subview
 * pointers are null until init has run, so no setter may be called before it. The two rows with a
 * button also store a block, which the button's handler calls if it is set.
 */
#pragma once
// The rows of the rent or mortgage set-up success page: headline, amount (with its dashed
// line), next date, one row per following step (joined by a timeline), the assets note, the
// salary-plan offer and the finish button.
//
// Main thread only; blocks are the page's and hold it weakly.

#include <functional>
#include <memory>
#include <string>

#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"
#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A forward declaration is enough here, as the header only holds a shared_ptr to the button; code
// that calls its methods needs the full header.
class QVCommonButton;

// A cell with one label (headline, next date).
class QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setPaymentDetailItem(const std::shared_ptr<QVPaymentDetailItem>& item);
    std::shared_ptr<platform::ui::Label> titleLabel;
};

// Amount title, amount and dashed line. The setter shows the amount without its 元 and changes it
// only when the given text ends in that sign.
class QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell
    : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setPaymentDetailItem(const std::shared_ptr<QVPaymentDetailItem>& item);
    // A dashed line (5 drawn, 1 skipped, 0xFFD9D9D9) across the view's frame at y 2, over
    // what the view showed.
    static platform::media::ImagePtr drawLineByImageView(
        const std::shared_ptr<platform::ui::ImageView>& imageView);
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::ImageView> lineImageView;
};

class QVRentOrMortgagePlanSettingSuccessedShowHeaderBottomCell
    : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setPaymentDetailItem(const std::shared_ptr<QVPaymentDetailItem>& item);
    std::shared_ptr<platform::ui::Label> dateLabel;
};

// One step of the timeline. The lines above and below the dot are members, while the dot itself is
// held only by the content view.
class QVRentOrMortgagePlanSettingSuccessedShowContentCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setSettingPlanProgressDetailItem(
        const std::shared_ptr<QVSettingPlanProgressDetailItem>& item);
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    std::shared_ptr<platform::ui::View> vTopLineView;
    std::shared_ptr<platform::ui::View> vLineView;
};

class QVRentOrMortgagePlanSettingSuccessedShowBottomCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setSettingJoinSalaryPlanItem(const std::shared_ptr<QVSettingJoinSalaryPlanItem>& item);
    std::shared_ptr<platform::ui::Label> assetsLabel;
};

// The offer: picture, two texts and a join button. It is the one row here that lays itself out
// again, so changes to its frames belong in layoutSubviews as well as in init.
class QVRentOrMortgagePlanSettingSuccessedOperaionCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void setSettingJoinSalaryPlanItem(const std::shared_ptr<QVSettingJoinSalaryPlanItem>& item);
    // Centres the picture, the text block and the button vertically in the cell's current height.
    void layoutSubviews() override;
    void handleJoinSalaryPlan(platform::ui::Control& sender);
    // Replaces the earlier block; an empty function turns the tap off.
    void setJoinSalaryBlock(std::function<void()> b) { joinSalaryBlock_ = std::move(b); }
    const std::function<void()>& joinSalaryBlock() const { return joinSalaryBlock_; }
    std::shared_ptr<QVSettingJoinSalaryPlanItem> settingJoinSalaryPlanItem() const { return item_; }
    std::shared_ptr<platform::ui::Label> tipsLabel;
    std::shared_ptr<platform::ui::Label> guaranteeLabel;
    std::shared_ptr<platform::ui::ImageView> offerImageView;
    std::shared_ptr<platform::ui::Button> joinButton;

  private:
    // Shared with the caller, not copied; null until the first non-null item, and a later null
    // does not clear it.
    std::shared_ptr<QVSettingJoinSalaryPlanItem> item_;
    std::function<void()> joinSalaryBlock_;
};

class QVRentOrMortgagePlanSettingSuccessedButtonCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void handleButtonEvent();
    // Despite its name this stores the block for the finish button, and the getter below returns
    // it.
    void setRentOrMortgagePlanSettingSuccessedButtonCell(std::function<void()> b) {
        block_ = std::move(b);
    }
    const std::function<void()>& rentOrMortgagePlanSettingSuccessedButtonCell() const {
        return block_;
    }
    std::shared_ptr<QVCommonButton> finishedButton;

  private:
    // Called by handleButtonEvent on each tap of the finish button; empty until set.
    std::function<void()> block_;
};
