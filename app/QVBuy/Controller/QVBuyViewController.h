#pragma once
// QVBuyViewController
// The screen on which a logged-in user buys the current product: type an amount, tick the
// agreement, tap buy, pass the routing gate, confirm, and land on the success or failure
// page. It holds little logic: it owns the manager (requests, QVBuyMgr), the presenter
// (rows and amount checks, QVBuyPresenter) and the event object (navigation, QVBuyEvent),
// answers them through QVBuyNetEventInterface and runs the central switch
// handleBuyEventCallBackEvent.
//
// Every appearance reloads the payment information; when that fails the page says so in
// itself (the network view and its reload while it has no rows, else a toast over them). An
// amount below 1 is refused before the routing gate, never sent as a larger one.
//
// Main thread only. Blocks handed to the manager, the presenter, the refresh header and
// the network-error view hold the page weakly.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"
#include "QVBuy/QVBuyEvent.h"
#include "QVBuy/QVBuyMgr.h"
#include "QVBuy/QVBuyNetEventInterface.h"
#include "QVBuy/QVBuyPresenter.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVLoadBuy[] = "买入";
inline constexpr double KQVBuyBankRefuseToastDelay = 3;
inline constexpr double KQVBuyReloadDelay = 2;

class QVBuyViewController : public QVBaseViewController,
                            public QVBuyNetEventInterface,
                            public platform::ui::ScrollViewDelegate {
  public:
    static constexpr const char* kTitle = KQVLoadBuy;

    // Wires the manager, the event object and the presenter (initWithNibName:bundle:).
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    std::int64_t tradeResultSucceedType() const { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    // ---- The central switch
    void handleBuyEventCallBackEvent(std::uint64_t code, const std::any& contextObject);

    // ---- QVBuyNetEventInterface
    void checkBuyStatusNetRequestEvent() override;
    void password(const std::string& password, std::int64_t passwordType) override;
    void firstBuyCompletion(const std::optional<nlohmann::json>& data) override;
    void errorCompletion(const QVRequestError& error) override;
    void outcomeUnknown() override;

    void handleAuthorizeSuccessEvent(const std::shared_ptr<QVAuthorizeInfoItem>& item);
    void handleShowEvaluationAlertViewEvent(const std::shared_ptr<QVAuthorizeInfoItem>& item);
    void handleBackButtonEvent(QVSender sender = nullptr);
    void handleTapEvent();
    void handleUpdateVersionNotification();
    void setUpTableViewPullUIAndEvent();
    // Pull-to-refresh: stop the marquee, clear the field, reload.
    void handlePullToRefresh();
    // After a purchase whose outcome is unknown: what the server holds, before another try.
    void showWhatTheServerHolds();

    // ---- Scrolling
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    // ---- Parts
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<QVMarqueeView> marqueeView;
    double marqueeViewTopConstraint = 0;
    double tableViewTopConstraint = 64;
    std::shared_ptr<QVBuyMgr> buyMgr() const { return buyMgr_; }
    std::shared_ptr<QVBuyEvent> buyEvent() const { return buyEvent_; }
    std::shared_ptr<QVBuyPresenter> buyPresenter() const { return buyPresenter_; }
    std::int64_t showTextIndex() const { return showTextIndex_; }
    bool showAuthorizeView() const { return showAuthorizeView_; }

    // Whether the page was opened by the home screen's "buy" quick action, answered once
    // (the answer clears it). The shell's quick-action manager installs it; unset: no.
    static std::function<bool()>& takeBuyQuickAction();

  private:
    void closePasswordPopUp();
    void showMessage(const std::string& message, std::function<void()> after = {});
    void handleMaintenanceLayout(const std::shared_ptr<QVBankMaintenanceInfoItem>& item);
    // Nothing over the page holds the keyboard: no pop-up, alert or page on top of it.
    bool nothingIsOverThePage() const;
    void layoutTable();
    QVMoney managerAmount() const;
    // While the amount field has the keyboard on a short phone, the table scrolls up just
    // enough for the buy button to clear it, within the band a deceleration keeps the
    // keyboard in (the field's line stays below the bar); it scrolls back when it goes.
    void raiseBuyButtonAboveKeyboard();
    void lowerBuyButtonAfterKeyboard();

    std::shared_ptr<QVBuyMgr> buyMgr_;
    std::shared_ptr<QVBuyEvent> buyEvent_;
    std::shared_ptr<QVBuyPresenter> buyPresenter_;
    std::int64_t showTextIndex_ = 0;
    bool showAuthorizeView_ = false;
    std::int64_t tradeResultSucceedType_ = 0;
    bool refreshing_ = false;
    double keyboardRaise_ = 0;
};
