#pragma once
// QVPurchaseInfoEvent
// The join page's pay-way coordinator: lays the add-rate pay-way sheet over the page and
// turns the sheet's report into the page's choice: the balance (code 0) or the bank card
// (code 1), each sent once the sheet has slid out; a closed sheet sends nothing.
//
// Main thread only. The page owns the coordinator; the coordinator knows the page weakly
// and the sheet's block holds the sheet weakly.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

class QVAddRateTurnInWayViewController;

// The pay way chosen on the join page.
enum QVSevenDaysPurchaseEventType : std::uint64_t {
    QVSevenDaysPurchaseEventTypeBalance = 0,
    QVSevenDaysPurchaseEventTypeBankCard = 1,
};

class QVPurchaseInfoEvent : public std::enable_shared_from_this<QVPurchaseInfoEvent> {
  public:
    using PurchaseInfoEventCallBackBlock =
        std::function<void(std::uint64_t code, const std::any& contextObject)>;
    // A sheet row: the head row (shared_ptr<QVAddRateTurnInWayTopItem>) or a pay way
    // (shared_ptr<QVAddRateTurnInWayItem>).
    using Rows = std::vector<std::any>;

    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return containerViewController_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> v) {
        containerViewController_ = std::move(v);
    }
    const PurchaseInfoEventCallBackBlock& purchaseInfoEventCallBackBlock() const {
        return purchaseInfoEventCallBackBlock_;
    }
    void setPurchaseInfoEventCallBackBlock(PurchaseInfoEventCallBackBlock block) {
        purchaseInfoEventCallBackBlock_ = std::move(block);
    }

    void showTurnInWayViewController(const Rows& turnInWayList);
    // The sheet's report: 0 closed, 1 balance, 2 bank card.
    void handleTurnInWayReport(std::int64_t paymentStyle);
    std::shared_ptr<QVAddRateTurnInWayViewController> turnInWayViewController() const {
        return sheet_.lock();
    }

  private:
    void send(std::uint64_t code) const;

    std::weak_ptr<platform::ui::ViewController> containerViewController_;
    std::weak_ptr<QVAddRateTurnInWayViewController> sheet_;
    PurchaseInfoEventCallBackBlock purchaseInfoEventCallBackBlock_;
};
