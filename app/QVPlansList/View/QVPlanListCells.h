#pragma once
// The plans tab's three rows: a group header, a financial plan and an improve-earnings
// plan. Each cell is made from its interface file (its class name, registered by
// registerInterfaceFiles) and reused under that name. Pictures come through the image
// cache with their placeholders, so rows draw before the pictures arrive.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVPlansList/Model/QVPlanListModels.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

class QVCommonButton;

namespace QVPlanListCells {
void registerInterfaceFiles();
}  // namespace QVPlanListCells

// A group header: icon and title.
class QVPlanListGroupCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 37; }
    void setPlanGroupItem(const std::shared_ptr<QVPlanGroupItem>& item);

    std::shared_ptr<platform::ui::Label> groupTitleLabel() const { return groupTitleLabel_; }
    std::shared_ptr<platform::ui::ImageView> groupImageView() const { return groupImageView_; }

  private:
    std::shared_ptr<platform::ui::Label> groupTitleLabel_;
    std::shared_ptr<platform::ui::ImageView> groupImageView_;
};

// A financial plan: icon and subtitle, the large picture with the "进行中" badge of a
// running plan, the description and the wrapping second description.
class QVPlanListFinancialCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 102 + 45 × width scale + (screen width − 40) × 24 / 67 + the second description's
    // height (11-point system font, line spacing 3, within screen width − 40).
    static double cellHeight(const std::string& planSecondDesc);
    void setPlanListItem(const std::shared_ptr<QVPlanListItem>& item);

    // The second description as drawn: grey, 11 points, line spacing 4, tail truncation;
    // none for an empty text.
    static std::optional<platform::ui::AttributedString> getSecondDescAttributeString(
        const std::string& planSecondDesc);
    // The badge title: "进行中", kerning 2, gold, centred (made once per cell).
    const platform::ui::AttributedString& keepingButtonTitleAttributeString();

    std::shared_ptr<platform::ui::ImageView> planIconImageView() const {
        return planIconImageView_;
    }
    std::shared_ptr<platform::ui::Label> planSubtitleLabel() const { return planSubtitleLabel_; }
    std::shared_ptr<platform::ui::ImageView> planImageView() const { return planImageView_; }
    std::shared_ptr<platform::ui::Button> keepingButton() const { return keepingButton_; }
    std::shared_ptr<platform::ui::Label> planDescLabel() const { return planDescLabel_; }
    std::shared_ptr<platform::ui::Label> planSecondDescLabel() const {
        return planSecondDescLabel_;
    }
    double keepingButtonBottomConstraint() const { return keepingButtonBottomConstraint_; }
    double planIconImageViewWidthConstraint() const { return planIconImageViewWidthConstraint_; }

  private:
    std::shared_ptr<platform::ui::ImageView> planIconImageView_;
    std::shared_ptr<platform::ui::Label> planSubtitleLabel_;
    std::shared_ptr<platform::ui::ImageView> planImageView_;
    std::shared_ptr<platform::ui::Button> keepingButton_;
    std::shared_ptr<platform::ui::Label> planDescLabel_;
    std::shared_ptr<platform::ui::Label> planSecondDescLabel_;
    std::optional<platform::ui::AttributedString> keepingButtonTitle_;
    std::shared_ptr<platform::ui::View> bottomGapView_;
    double keepingButtonBottomConstraint_ = -15;
    double planIconImageViewWidthConstraint_ = 18;
};

// An improve-earnings plan: a framed card with icon, corner tag, subtitle, picture,
// descriptions and a join button that runs addPlanBlock.
class QVPlanListImproveEarningsCell : public platform::ui::TableViewCell {
  public:
    using AddPlanBlock = std::function<void()>;

    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 190 × width scale.
    static double cellHeight();
    void setPlanListItem(const std::shared_ptr<QVPlanListItem>& item);
    // The button's action: runs addPlanBlock when one is set.
    void addPlanAction();

    const AddPlanBlock& addPlanBlock() const { return addPlanBlock_; }
    void setAddPlanBlock(AddPlanBlock block) { addPlanBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::View> containView() const { return containView_; }
    std::shared_ptr<platform::ui::ImageView> planIconImageView() const {
        return planIconImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> indexIconImageView() const {
        return indexIconImageView_;
    }
    std::shared_ptr<platform::ui::Label> planSubtitleLabel() const { return planSubtitleLabel_; }
    std::shared_ptr<platform::ui::ImageView> planImageView() const { return planImageView_; }
    std::shared_ptr<platform::ui::Label> planDescLabel() const { return planDescLabel_; }
    std::shared_ptr<platform::ui::Label> planSecondDescLabel() const {
        return planSecondDescLabel_;
    }
    std::shared_ptr<QVCommonButton> addPlanButton() const { return addPlanButton_; }
    double addButtonHeightConstraint() const { return addButtonHeightConstraint_; }
    double iconImageViewHeightConstraint() const { return iconImageViewHeightConstraint_; }

  private:
    std::shared_ptr<platform::ui::View> containView_;
    std::shared_ptr<platform::ui::ImageView> planIconImageView_;
    std::shared_ptr<platform::ui::ImageView> indexIconImageView_;
    std::shared_ptr<platform::ui::Label> planSubtitleLabel_;
    std::shared_ptr<platform::ui::ImageView> planImageView_;
    std::shared_ptr<platform::ui::Label> planDescLabel_;
    std::shared_ptr<platform::ui::Label> planSecondDescLabel_;
    std::shared_ptr<QVCommonButton> addPlanButton_;
    AddPlanBlock addPlanBlock_;
    double addButtonHeightConstraint_ = 30;
    double iconImageViewHeightConstraint_ = 20;
};
