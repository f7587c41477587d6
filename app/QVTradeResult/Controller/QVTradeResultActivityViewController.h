#pragma once
// QVTradeResultActivityViewController
// The activity card laid over the success page when the trade comes with an activity: a
// picture, a title, a text and a button that shares the activity (jump type 1) or opens
// its link (2); any other jump type leaves the card up. A close button removes it.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVTradeResultActivityViewController : public QVBaseViewController {
  public:
    static constexpr const char* kPlaceholderImage = "traderesult_activity";

    void viewDidLoad() override;

    std::shared_ptr<QVBuyActivityItem> activityItem() const { return activityItem_; }
    void setActivityItem(std::shared_ptr<QVBuyActivityItem> item) {
        activityItem_ = std::move(item);
    }
    std::int64_t tradeResultType() const { return tradeResultType_; }
    void setTradeResultType(std::int64_t type) { tradeResultType_ = type; }

    void handleCloseButtonEvent(QVSender sender);
    void handleActivityButtonEvent(QVSender sender);
    void dismissSelfViewController();
    void handleBuriedPointEvent(bool isGo);

    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::ImageView> activityImageView() const {
        return activityImageView_;
    }
    std::shared_ptr<platform::ui::Button> activityButton() const { return activityButton_; }
    double containerViewSideInset() const { return sideInset_; }

  private:
    std::shared_ptr<QVBuyActivityItem> activityItem_;
    std::int64_t tradeResultType_ = 0;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::ImageView> activityImageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
    std::shared_ptr<platform::ui::Button> activityButton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    double sideInset_ = 37;
};
