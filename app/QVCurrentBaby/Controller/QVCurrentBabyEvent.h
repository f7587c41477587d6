#pragma once
// What a tap on the current product page means: leaving the page, opening the five
// statistics pages and the product's web pages, buying through the payment manager,
// reserving, and asking a visitor to log in first (enter type 4, the current product).
//
// Main thread only. The handler holds the page weakly; an operation that needs the page
// does nothing once it is gone (a usage event it records comes first, so it is recorded
// even then).

#include <memory>

#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/ViewController.h"

// The page's side: the handler asks it to reserve.
class QVCurrentBabyEventInterface {
  public:
    virtual ~QVCurrentBabyEventInterface() = default;
    virtual void handleReserveInvestmentRequestEvent() = 0;
};

// The statistics pages, opened by class name.
inline constexpr const char KQVRankingListViewControllerName[] = "QVRankingListViewController";
inline constexpr const char KQVSevenDaysEarningsViewControllerName[] =
    "QVSevenDaysEarningsViewController";
inline constexpr const char KQVMillionIncomeViewControllerName[] = "QVMillionIncomeViewController";
inline constexpr const char KQVAllVolumeTableViewControllerName[] =
    "QVAllVolumeTableViewController";
inline constexpr const char KQVVestorViewControllerName[] = "QVVestorViewController";

class QVCurrentBabyEvent {
  public:
    // The login enter type of the current product.
    static constexpr long kLoginEnterTypeCurrentBaby = 4;

    std::shared_ptr<QVCurrentBabyEventInterface> currentBabyEventInterface() const {
        return interface_.lock();
    }
    void setCurrentBabyEventInterface(std::weak_ptr<QVCurrentBabyEventInterface> page) {
        interface_ = std::move(page);
    }
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return container_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> page) {
        container_ = std::move(page);
    }
    const std::shared_ptr<QVPaymentMgr>& paymentMgr() const { return paymentMgr_; }
    void setPaymentMgr(std::shared_ptr<QVPaymentMgr> mgr) { paymentMgr_ = std::move(mgr); }

    void handleBackButtonEvent();
    void handleChartsButtonEvent();
    void handleHistoryYieldButtonEvent();
    void handleMillionIncomeButtonEvent();
    void handleALLVolumeButtonEvent();
    void handleVestorButtonEvent();
    void handleQuestionButtonEvent(const std::shared_ptr<QVCurrentBabyInfoItem>& item);
    void handleShowOverallGuaranteeViewControllerEvent(
        const std::shared_ptr<QVCurrentBabyInfoItem>& item);
    void handleUnloginTopProductAverAmount(
        const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);
    void handleAccumulateProductAverAmount(
        const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);
    void handleUnloginTopProductAverOwner(const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);
    void handleAccumulateProductAverOwner(const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);
    // YES (the sale has started): buy; NO: reserve.
    void handleSubmitButtonEvent(bool isTimerEnded);
    void handleInvestEvent();
    void handleReserveEvent();
    void handlePresentLoginViewControllerEvent();
    void handleCurrentBabyLoadBuyEvent();

  private:
    // Pushes the screen registered under the name onto the page's stack, animated.
    void pushNamedScreen(const char* name);

    std::weak_ptr<QVCurrentBabyEventInterface> interface_;
    std::weak_ptr<platform::ui::ViewController> container_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
};
