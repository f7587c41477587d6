#pragma once
// QVHomeEvent
// Every road that starts on the home tab: web pages, the current product, the add-rate and
// seven-days plans, the discovery tab, the announcements, the total-earnings page, login
// for visitors, buying through the payment manager, the withdrawal with its card check,
// card binding from the new-user guide, the salary-plan pages from the plan layer, and
// closing the restricted-purchase bar. It records the home tab's analytics on the way.
//
// The presenter, the cells and the home layers call QVHomeEventInterface on the home
// screen, which forwards each call unchanged to its QVHomeEvent; cells never navigate.
//
// Web pages open through the web container's own entry (QVBaseUICommon), which keeps to
// its allow-list. Screens of other features are made by class name (QVAppRoutes) and
// pushed, animated, on the root stack; a name nobody registered opens nothing.
//
// Main thread only. The blocks set on the shared user-status checker hold this object
// weakly, so a late answer after the home screen is gone does nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVHome/Model/QVHomeRecords.h"

class QVPaymentMgr;
namespace platform::ui {
class ViewController;
}

// The first argument of handleHomeEarningsEvent.
using QVHomeEarningsEventType = std::uint64_t;
inline constexpr QVHomeEarningsEventType QVHomeEarningsEventTypeYesterdayEarnings = 0;
inline constexpr QVHomeEarningsEventType QVHomeEarningsEventTypeTotalAssets = 1;
inline constexpr QVHomeEarningsEventType QVHomeEarningsEventTypeTotalEarnings = 2;
inline constexpr QVHomeEarningsEventType QVHomeEarningsEventTypeAddRate = 3;
// The eye button hid or showed the amounts (the home screen reloads its table).
inline constexpr QVHomeEarningsEventType QVHomeEarningsEventTypeShowAmount = 4;

// The card state behind a withdrawal: 0 to 4 the review state of the binding, 5 a bound
// card; 6 (a message) and 7 open no page.
using QVWithdrawalUserStatus = std::uint64_t;

// What the salary-plan pages are made with (QVAppRoutes::makeScreen's params).
struct QVSalaryPlanAlreadySettingParams {
    std::string salaryPlanId;
    std::string detailPlanId;
};
struct QVSalaryPlanSettingParams {
    std::string planId;
    long salaryPlanSettingType = 1;  // 1 set up, 2 modify
};

inline constexpr const char KQVHomeNoResponseMessage[] = "您请求的服务暂无响应";

// What the presenter, its cells and the home layers send the home screen.
class QVHomeEventInterface {
  public:
    virtual ~QVHomeEventInterface() = default;
    virtual void handleBannerEvent(const std::string& link, std::int64_t bannerType) = 0;
    virtual void handleViewDetailEvent() = 0;
    virtual void handleBuyImmediatelyEvent() = 0;
    virtual void handleBuyEvent() = 0;
    virtual void handleWithdrawEvent() = 0;
    virtual void handleOpenWebViewEvent(const std::string& link) = 0;
    virtual void handleHomeEarningsEvent(QVHomeEarningsEventType type,
                                         const std::shared_ptr<QVHomeRowObject>& contextObject) = 0;
    virtual void handleOpenAnnouncementListEvent() = 0;
    virtual void handleHomeSecurityEvent(const std::string& link) = 0;
    // Removes the screen's view from its superview and the screen from its parent.
    virtual void handleCloseHomeRestrictionBuyViewControllerEvent(
        const std::shared_ptr<platform::ui::ViewController>& viewController) = 0;
    // The record is a QVHomePlanLayerItem (anything else does nothing).
    virtual void handleHomePlanLayerMainButtonEvent(
        const std::shared_ptr<QVHomeRowObject>& item) = 0;
    virtual void handleHomePlanLayerSecondButtonEvent(
        const std::shared_ptr<QVHomeRowObject>& item) = 0;
};

class QVHomeEvent : public QVHomeEventInterface, public std::enable_shared_from_this<QVHomeEvent> {
  public:
    const std::shared_ptr<QVPaymentMgr>& paymentMgr() const { return paymentMgr_; }
    void setPaymentMgr(std::shared_ptr<QVPaymentMgr> mgr) { paymentMgr_ = std::move(mgr); }

    void handleBannerEvent(const std::string& link, std::int64_t bannerType) override;
    void handleViewDetailEvent() override;
    void handleBuyImmediatelyEvent() override;
    void handleBuyEvent() override;
    void handleWithdrawEvent() override;
    void handleOpenWebViewEvent(const std::string& link) override;
    void handleHomeEarningsEvent(QVHomeEarningsEventType type,
                                 const std::shared_ptr<QVHomeRowObject>& contextObject) override;
    void handleOpenAnnouncementListEvent() override;
    void handleHomeSecurityEvent(const std::string& link) override;
    void handleCloseHomeRestrictionBuyViewControllerEvent(
        const std::shared_ptr<platform::ui::ViewController>& viewController) override;
    void handleHomePlanLayerMainButtonEvent(const std::shared_ptr<QVHomeRowObject>& item) override;
    void handleHomePlanLayerSecondButtonEvent(
        const std::shared_ptr<QVHomeRowObject>& item) override;

    // Card binding from the new-user guide: type 1000 (buy) when demandStatus is 1, else 0.
    void handleBindCardEvent(std::int64_t demandStatus);
    void handleHomeAnnouncementJumpAddRateEvent();
    void handleHomeAnnouncementJumpCurrentBabyEvent();
    void handleHomeAnnouncementJumpDiscoveryEvent();
    // The page of the withdrawal check's answer.
    void handleHomeWithdrawalUserStatusEvent(QVWithdrawalUserStatus status,
                                             const std::optional<std::string>& object);

  private:
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
};
