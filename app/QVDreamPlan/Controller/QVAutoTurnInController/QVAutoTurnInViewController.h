#pragma once
// QVAutoTurnInViewController: the form on which a user sets up (type 1) or changes (type 2)
// the automatic turn-in of one dream plan. The server fixes weekly or monthly, computes the
// amount per period and says when the dream will be reached; the user picks the day (the
// month-day picker) and the pay way (the pay-way sheet), accepts the agreement and
// confirms. Confirming checks the user's status, then asks for the first-purchase SMS code
// (a first purchase by card when setting up), the payment password (check type 22 to set
// up, 23 to change) or offers to set a password; the pay token then goes with the add or
// modify request, and success opens the result page above the plan's detail page.
//
// Openers set dreamPlanId and autoTurnInViewControllerType, then push it. It reloads the
// server's values on every appearance until the agreement page has been opened once.
//
// Main thread only. Every block it hands out holds it weakly; replies for a screen that is
// gone are dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVAutoTurnInMgr;
class QVAutoTurnInCell;
class QVAutoTurnInSettingInfoParser;
class QVAutoTurnInComputeParser;
class QVCheckBankStatusParser;
class QVSalaryPlanDatePickerViewController;
struct QVAutoTurnInDreamInfo;
struct QVAutoTurnInPaymentInfo;
struct QVAutoTurnInResultInfo;

enum QVAutoTurnInViewControllerType : std::uint64_t {
    QVAutoTurnInViewControllerTypeAdd = 1,
    QVAutoTurnInViewControllerTypeModify = 2,
};

class QVAutoTurnInViewController : public QVTableViewController,
                                   public QVPaymentManagerDelegate,
                                   public platform::ui::GestureRecognizerDelegate {
  public:
    static constexpr const char* kTitle = "梦想计划";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Set by openers
    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }
    std::uint64_t autoTurnInViewControllerType() const { return autoTurnInViewControllerType_; }
    void setAutoTurnInViewControllerType(std::uint64_t v) { autoTurnInViewControllerType_ = v; }

    // ---- State
    std::int64_t turnInDate() const { return turnInDate_; }
    std::uint64_t periodsType() const { return periodsType_; }
    std::uint64_t selectedPaymentType() const { return selectedPaymentType_; }
    const std::string& initialTurnInDate() const { return initialTurnInDate_; }
    std::uint64_t initialSelectedPaymentType() const { return initialSelectedPaymentType_; }
    bool isBackFromProtocolPage() const { return isBackFromProtocolPage_; }
    std::shared_ptr<QVAutoTurnInSettingInfoParser> turnInSettingInfoParser() const {
        return turnInSettingInfoParser_;
    }
    std::shared_ptr<QVAutoTurnInComputeParser> turnInComputeParser() const {
        return turnInComputeParser_;
    }
    const std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>>& paymentInfoArray() const {
        return paymentInfoArray_;
    }
    std::shared_ptr<QVAutoTurnInMgr> turnInMgr();
    std::shared_ptr<QVPaymentMgr> paymentMgr();
    std::shared_ptr<QVSalaryPlanDatePickerViewController> datePickerViewController();
    std::shared_ptr<QVAutoTurnInCell> autoTurnInCell() const { return autoTurnInCell_.lock(); }

    // ---- Views
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const {
        return backgroundImageView_;
    }
    std::shared_ptr<platform::ui::View> topView() const { return topView_; }
    std::shared_ptr<platform::ui::Label> dreamTitleLabel() const { return dreamTitleLabel_; }
    std::shared_ptr<platform::ui::Label> dreamTipsLabel() const { return dreamTipsLabel_; }
    double topConstraint() const { return topConstraint_; }

    // ---- Steps
    void setupsubViews();
    void loadAutoTurnInInfo();
    // An add or modify without a readable answer.
    void showOutcomeUnknown();
    void handleAutoTurnInSettingInfoEvent(const std::shared_ptr<QVAutoTurnInSettingInfoParser>& p);
    void handleAutoTurnInDreamInfo(const std::shared_ptr<QVAutoTurnInDreamInfo>& info);
    void handleAutoTurnInComputeEvent(const std::shared_ptr<QVAutoTurnInComputeParser>& p);
    std::shared_ptr<platform::ui::TableViewCell> cellForAutoTurnInInput(
        platform::ui::TableView& tableView);
    void handleShowDatePickerViewEvent();
    void handlePickerViewSelectedEvent(const std::string& selectedDay);
    void showTurnInWayViewController();
    // The sheet's pick: row 1 is the first pay way; title as the sheet hands it.
    void handleTurnInWayChosen(long row, const std::string& title);
    void handlePasswordSetting(const std::shared_ptr<QVCheckBankStatusParser>& parser);
    // "一" ... "六", "日" for 1..7; "" otherwise.
    static std::string getChineseNumber(std::int64_t number);
    void showPasswordViewController();
    void handleShowSettingPayPasswordViewEvent();
    // After an add (the reply envelope) or a modify (the update parser).
    void handleJumpToSuccessController(const std::any& object);
    void handleJumpToTurnInSuccessViewController(
        const std::shared_ptr<QVAutoTurnInResultInfo>& resultInfo);
    void handleBackButtonEvent(QVSender sender);

    // ---- Payment
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                               const std::string& buyToken) override;

    // ---- Table and gesture
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

  private:
    std::weak_ptr<QVAutoTurnInViewController> weakSelf();
    void installCallBackBlock();
    void submitWithPayToken(const std::string& payToken);
    // The day label's text for turnInDate in the period's list; "" outside it.
    std::string dayLabelText() const;

    std::string dreamPlanId_;
    std::uint64_t autoTurnInViewControllerType_ = QVAutoTurnInViewControllerTypeAdd;
    std::int64_t turnInDate_ = 0;
    std::uint64_t periodsType_ = 0;
    std::uint64_t selectedPaymentType_ = 0;
    std::string initialTurnInDate_;
    std::uint64_t initialSelectedPaymentType_ = 0;
    bool isBackFromProtocolPage_ = false;
    std::shared_ptr<QVAutoTurnInSettingInfoParser> turnInSettingInfoParser_;
    std::shared_ptr<QVAutoTurnInComputeParser> turnInComputeParser_;
    std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>> paymentInfoArray_;
    std::shared_ptr<QVAutoTurnInMgr> turnInMgr_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVSalaryPlanDatePickerViewController> datePickerViewController_;
    std::weak_ptr<QVAutoTurnInCell> autoTurnInCell_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::View> topView_;
    std::shared_ptr<platform::ui::Label> dreamTitleLabel_;
    std::shared_ptr<platform::ui::Label> dreamTipsLabel_;
    double topConstraint_ = 64;
    QVPopGestureTakeover popGesture_;
};
