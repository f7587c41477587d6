#pragma once
// QVDreamPlanSettingScrollCell: the creation wizard's one row. A top strip with a three-step
// progress bar and a previous button, over a horizontal scroll area that holds the three
// step pages side by side; the wizard moves the area by code only.
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SteppedProgressBar.h"
#include "platform/ui/TableViewCell.h"

class QVDreamPlanSettingScrollCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVDreamPlanSettingScrollCell";
    static constexpr double kTopViewHeight = 40;
    static constexpr long kSteps = 3;

    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;

    // 410 on 320-point-wide screens, else 460.
    static double cellHeight();

    // Moves the bar one step toward i: forward when i is past the bar's step, else back.
    void handleGoToStepEvent(long index);
    void handlePreviousButtonEvent(QVSender sender);

    long selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(long i) { selectedIndex_ = i; }
    const std::function<void()>& goPreviousBlock() const { return goPreviousBlock_; }
    void setGoPreviousBlock(std::function<void()> b) { goPreviousBlock_ = std::move(b); }

    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::Button> previousButton() const { return previousButton_; }
    std::shared_ptr<platform::ui::SteppedProgressBar> steppedProgressBar() const {
        return steppedProgressBar_;
    }
    std::shared_ptr<platform::ui::View> dreamPlanScrollCellTopView() const {
        return dreamPlanScrollCellTopView_;
    }

  private:
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> previousButton_;
    std::shared_ptr<platform::ui::SteppedProgressBar> steppedProgressBar_;
    std::shared_ptr<platform::ui::View> dreamPlanScrollCellTopView_;
    long selectedIndex_ = 0;
    std::function<void()> goPreviousBlock_;
};
