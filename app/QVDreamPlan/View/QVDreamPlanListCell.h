#pragma once
// QVDreamPlanListCell
// One card of the dream plan list: the plan's picture shown blurred (from the shared
// blurred-picture cache; the placeholder until it is there), the title, the days left, the
// goal, the saved-amount sentence with the amount in gold, an acceleration button and the
// animated progress bar. Taps go through the blocks the page sets; an unset block does
// nothing. 215 points high at a 375-point width, scaled with the width.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVDreamPlanListProgressView;

class QVDreamPlanListCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVDreamPlanListCell";
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight();

    void init() override;
    void adaptationInDifferentDevice();
    void setPlanListItem(const std::shared_ptr<QVDreamPlanListItem>& item);
    std::shared_ptr<QVDreamPlanListItem> planListItem() const { return planListItem_; }
    void loadBackgroundImageView(const std::string& urlString);
    void downLoadBackgroundImageViewFromUrlStr(const std::string& urlString);
    // Resets the bar, then draws it from begin to end, growing when asked.
    void showPlanProgress(double beginProgress, double endProgress, bool animated);
    // The card left the screen: the percentage stops counting and shows its end value.
    void stopPlanProgressCount();
    void handleClickImageViewEvent();
    void handleAccelerateDreamPlanButtonEvent();

    const std::function<void()>& clickImageViewBlock() const { return clickImageViewBlock_; }
    void setClickImageViewBlock(std::function<void()> b) { clickImageViewBlock_ = std::move(b); }
    const std::function<void()>& accelerateDreamPlanBlock() const {
        return accelerateDreamPlanBlock_;
    }
    void setAccelerateDreamPlanBlock(std::function<void()> b) {
        accelerateDreamPlanBlock_ = std::move(b);
    }

    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> surplusDaysLabel;
    std::shared_ptr<platform::ui::Label> goalMoneyLabel;
    std::shared_ptr<platform::ui::Label> savedMoneyLabel;
    std::shared_ptr<platform::ui::Button> accelerateButton;
    std::shared_ptr<QVDreamPlanListProgressView> progressView;

  private:
    std::shared_ptr<QVDreamPlanListItem> planListItem_;
    std::function<void()> clickImageViewBlock_;
    std::function<void()> accelerateDreamPlanBlock_;
};
