#pragma once
// QVDreamPlanStopViewController
// "计划详情" after a dream plan was stopped: the server's texts of the stop reply, as sent
// (what was saved, when the plan began, when it was stopped), and a finish button. The
// page has no back item and switches the app's back swipe off from its first appearance;
// finish pops to the nearest total-assets page on the stack (the upper one when there are
// two) or, without one, to the root, and switches the swipe on again.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVCommonButton;

inline constexpr const char KQVDreamPlanStopResult[] = "计划详情";

class QVDreamPlanStopViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void finishedAction(QVSender sender);

    std::shared_ptr<QVDreamPlanStopResultItem> stopResultItem() const { return stopResultItem_; }
    void setStopResultItem(std::shared_ptr<QVDreamPlanStopResultItem> item) {
        stopResultItem_ = std::move(item);
    }

    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    std::shared_ptr<platform::ui::Label> stopDescriptionLabel;
    std::shared_ptr<platform::ui::Label> savedMoneyLabel;
    std::shared_ptr<platform::ui::Label> dreamPlanCreateTimeLabel;
    std::shared_ptr<platform::ui::Label> dreamPlanStopTimeLabel;
    std::shared_ptr<QVCommonButton> compeletionButton;

  private:
    std::shared_ptr<QVDreamPlanStopResultItem> stopResultItem_ =
        std::make_shared<QVDreamPlanStopResultItem>();
};
