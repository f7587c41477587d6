#pragma once
// QVManageAutoTurnInViewController: the page of a dream plan's automatic turn-in once one is
// set up. A header over the plan's picture (title, date and detail descriptions, a tip), the
// next turn-in card with any restriction notice, and the records card. The "定时管理" button
// offers to change the turn-in (the form in its change type) or to stop it (confirmation,
// the payment password with check type 24, the stop request, the result page). Both are
// refused while a turn-in is being processed.
//
// Openers set dreamPlanId only. It loads once (with the loading indicator) and again on
// each pull-to-refresh (without); the result page returns to the detail page below it.
//
// Main thread only. Blocks hold the page weakly; replies for a page that is gone are
// dropped.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVAutoTurnInMgr;

inline constexpr const char KQVManageAutoTurnInMenuTitle[] = "定时管理";
inline constexpr const char KQVManageAutoTurnInModifyTitle[] = "修改定时转入";
inline constexpr const char KQVManageAutoTurnInStopTitle[] = "终止定时转入";
inline constexpr const char KQVManageAutoTurnInBusyModify[] =
    "您有正在转入处理中的交易，暂时不能修改定时转入";
inline constexpr const char KQVManageAutoTurnInBusyStop[] =
    "您有正在转入处理中的交易，暂时不能终止定时转入";
inline constexpr const char KQVManageAutoTurnInStopConfirm[] =
    "终止后将会停止自动转入功能，已转入的资金保留在梦想计划中";

class QVManageAutoTurnInViewController : public QVTableViewController,
                                         public QVPaymentManagerDelegate {
  public:
    static constexpr const char* kTitle = "梦想计划";
    static constexpr QVCheckPaymentPwdType kStopCheckType = 24;

    void viewDidLoad() override;

    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }

    std::shared_ptr<QVAutoTurnInMgr> turnInMgr();
    std::shared_ptr<QVPaymentMgr> paymentMgr();
    std::shared_ptr<QVAutoTurnInInfo> turnInInfo() const { return turnInInfo_; }
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextTurnInInfo() const { return nextTurnInInfo_; }
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo() const { return recordInfo_; }
    std::shared_ptr<QVDreamPlanForRestrictionItem> restrictionInfo() const {
        return restrictionInfo_;
    }
    double topConstraint() const { return topConstraint_; }
    std::shared_ptr<platform::ui::View> topView() const { return topView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> dateDescriptionLabel() const {
        return dateDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::Label> detailDescriptionLabel() const {
        return detailDescriptionLabel_;
    }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Button> manageButton() const { return manageButton_; }

    void loadManageData(bool showLoading);
    void pullToRefreshAction() override;
    void handleManageReply(const std::shared_ptr<QVAutoTurnInManageParser>& parser);
    void handleManageButtonEvent(QVSender sender);
    void handleMenuClickEvent(long index);
    void handleModifyEvent();
    void handleStopEvent();
    void handleStopDone(const std::shared_ptr<QVAutoTurnInUpdateParser>& parser);
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  private:
    std::weak_ptr<QVManageAutoTurnInViewController> weakSelf();
    void installCallBackBlock();
    // The rows: the next turn-in card, the records card (each only when the reply has it).
    enum class RowKind { NextTurnIn, Records };

    std::string dreamPlanId_;
    std::shared_ptr<QVAutoTurnInMgr> turnInMgr_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVAutoTurnInInfo> turnInInfo_;
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextTurnInInfo_;
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo_;
    std::shared_ptr<QVDreamPlanForRestrictionItem> restrictionInfo_;
    std::vector<RowKind> rows_;
    double topConstraint_ = 64;
    std::shared_ptr<platform::ui::ImageView> bankgroundImageView_;
    std::shared_ptr<platform::ui::View> topView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> dateDescriptionLabel_;
    std::shared_ptr<platform::ui::Label> detailDescriptionLabel_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> manageButton_;
};
