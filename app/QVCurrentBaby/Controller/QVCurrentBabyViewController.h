#pragma once
// QVCurrentBabyViewController
// For now a base screen whose bar and body show its title, so that every route to it can
// be followed, and a buy button that starts a purchase of the current product through the
// payment manager's buy-now entry (the pre-trade status check, then the buy page, the card
// binding, a review page or the bank cards); the full screen comes with its feature.
// It keeps what its callers set: tradeResultSucceedType, handed on to the buy page.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/Label.h"

class QVCurrentBabyViewController : public QVBaseViewController,
                                    public QVTradeResultSucceedTypeSource {
  public:
    static constexpr const char* kTitle = "活期宝";
    static constexpr const char* kBuyButtonTitle = "立即买入";

    void viewDidLoad() override;

    std::int64_t tradeResultSucceedType() const override { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    // Buy now: the payment manager's buy entry for this page.
    void handleBuyEvent(QVSender sender = nullptr);

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<QVCommonButton> buyButton() const { return buyButton_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<QVCommonButton> buyButton_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::int64_t tradeResultSucceedType_ = 0;
};
