#pragma once
// QVDreamPlanDetailViewController: the page of one dream plan, the hub of the dream plans. A
// progress header over the plan's blurred picture (goal date, title, a ring with the saved
// percentage counting up, what is missing or how the plan ended) and a one-section table of
// cards chosen by the plan's state: the save-in card of a saving plan (slider, tip line,
// saved total with the manual and automatic buttons), the finished card, or the stopped
// card, with an operation banner above them when the server asks. The bar's more-menu offers
// "终止计划" and "计划说明" once a reply has shown a plan still open. A detail that does not come
// leaves the page claiming no state (no caption over the ring, no menu): the network view,
// whose reload asks again; over a plan on show, a toast (QVBaseViewController::showLoadFailure).
//
// Openers set only dreamPlanId and dreamPlanAssetsDetailListType. The page reloads its detail
// on every appearance, so the pages that change a plan never notify it: they return to the
// first detail page on the stack and it reloads. Each time it appears it takes the creation
// wizard and in-app web pages off the stack; when a reply says no plan is saving any more it
// also takes the list page and, by the rules of handleDreamPlanSavingCountEvent, the history.
//
// The manual save-in (the amount rules, the payment confirmation, the older-protocol save-in
// request and its reply) lives in QVDreamPlanDetailSaveIn.cpp and stopping the plan in
// QVDreamPlanDetailStop.cpp.
//
// Main thread only. Request and cell blocks hold the page weakly; a reply for a page that is
// gone is dropped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailItems.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class QVDreamPlanDetailParser;
class QVDreamPlanProgressView;
class QVDreamPlanDetailSavingMoneyCell;
class QVDreamPlanDetailSavingMoneyTipsCell;
class QVDreamPlanDetailAccelerateCell;
struct QVDreamPlanDetailDialogFinishedItem;

// The page's bar title.
inline constexpr const char KQVDreamPlan[] = "梦想计划";
inline constexpr const char KQVDreamPlanStopMenuTitle[] = "终止计划";
inline constexpr const char KQVDreamPlanIntroduceMenuTitle[] = "计划说明";
inline constexpr const char KQVDreamPlanFinishedTitle[] = "梦想已完成";
inline constexpr const char KQVDreamPlanStoppedTitle[] = "梦想已终止";
inline constexpr const char KQVDreamPlanChangeBackgroundTitle[] = "更换背景";
inline constexpr const char KQVDreamPlanComingSoon[] = "敬请期待";

// The kind of each row's record, in row order.
enum class QVDreamPlanDetailRowKind {
    Operation,
    SavingMoney,
    SavingMoneyTips,
    Accelerate,
    Finished,
    Stop,
};

// What the next pay token is for.
enum QVDreamPlanActionType : long {
    QVDreamPlanActionTypeNone = 0,
    QVDreamPlanActionTypeStop = 1,
    QVDreamPlanActionTypeSaveIn = 2,
};

class QVDreamPlanDetailViewController : public QVTableViewController,
                                        public QVPaymentManagerDelegate,
                                        public QVConnectionItemDelegate,
                                        public platform::ui::GestureRecognizerDelegate {
  public:
    // The title the page was known by before it showed a plan; kept for the screens that
    // name it.
    static constexpr const char* kTitle = "梦想计划详情";
    // The count-up's tick and step.
    static constexpr double kCountUpInterval = 0.1;
    static constexpr long kCountUpStep = 2;

    ~QVDreamPlanDetailViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Set by openers
    const std::string& dreamPlanId() const { return dreamPlanId_; }
    void setDreamPlanId(std::string v) { dreamPlanId_ = std::move(v); }
    long dreamPlanAssetsDetailListType() const { return dreamPlanAssetsDetailListType_; }
    void setDreamPlanAssetsDetailListType(long v) { dreamPlanAssetsDetailListType_ = v; }

    // ---- Loading and showing the detail
    void loadDreamPlanDetailDataNetRequest();
    void handleDreamPlanDetailDataEvent(const std::shared_ptr<QVDreamPlanDetailParser>& parser);
    void addProgressViewData(const std::shared_ptr<QVDreamPlanDetailProgerssItem>& item);
    void handlePercentAnimationBeginAnimation(double begin, double endPercent);
    void handlePercentLabelAnimation();
    void showRequestToastView();
    void showParserNotNetErrorToastView(const std::string& message);
    void showNetworkBadView();

    // ---- Navigation
    void handleBackButtonEvent(QVSender sender);
    void handleBackEvent(QVSender sender) override;
    // Takes the creation wizard and in-app web pages off the stack.
    void handleRemoveSettingAndWebPages();
    // With no plan left saving: takes the list page (and the history with it) off the stack.
    void handleDreamPlanSavingCountEvent();
    // The save-in card's automatic button: the turn-in management or set-up page.
    void handleAutoTurnInEvent();
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

    // ---- More-menu
    void handlePlanMoreEvent(QVSender sender);
    void handleActionSheetClickEvent(long index);

    // ---- Background picture
    void loadBackgroundImageView(const std::shared_ptr<platform::ui::ImageView>& imageView,
                                 const std::string& urlStr, const std::string& placeholderName);
    void downLoadBackgroundImageViewFromUrlStr(
        const std::shared_ptr<platform::ui::ImageView>& imageView, const std::string& urlStr,
        const std::string& placeholderName);
    void handleShowPhotosBrowserVCEvent(QVSender sender);
    // Uploads an own photo (JPEG bytes) as the plan's picture.
    void netDreamPlanUpdateBgImageRequest(const std::string& imageData);
    void handleSettingBgViewEvent(const nlohmann::json& data);

    // ---- Manual save-in (QVDreamPlanDetailSaveIn.cpp)
    // The amount rules: sets savingMoney, the tip type and the manual button.
    void handleAccelerateDreamPlanEvent(double amount);
    // Configures the save-in card.
    std::shared_ptr<platform::ui::TableViewCell> handleAccelerateCell(
        platform::ui::TableView& tableView, const std::shared_ptr<QVDreamPlanAutoTurnInItem>& item);
    void handleAddDreamPlanEvent();
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void loadSavingMoneyDreamPlanDataNetRequestWithPayToken(const std::string& payToken);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleSavingMoneyDreamPlanData(const nlohmann::json& data);
    void handleSavingMoneySuccessDialogEvent(const std::string& message);
    void handleShowFinishDialogViewControllerEvent(
        const std::shared_ptr<QVDreamPlanDetailDialogFinishedItem>& item);

    // ---- Stopping the plan (QVDreamPlanDetailStop.cpp)
    void handleShowStopDialogEvent();
    void handleShowStopDialogCompletionEvent();
    void handleUserStopPlanStatusCallBack(std::int64_t isBindCard, std::uint64_t bankCardStatus,
                                          std::uint64_t paymentPasswordStatus);
    void handleStopDreamPlanEvent();
    void handleShowPayActionViewEvent();
    void loadStopDreamPlanDataNetRequest(const std::string& payToken);
    void handleStopDreamPlanData(const nlohmann::json& data);

    // ---- Dialogs: OK records "dream01047" before the caller's block
    void showDialogViewWithTitle(OptString title, OptString message,
                                 platform::ui::TextAlignment textAlignment, OptString okTitle);
    void showDialogViewWithTitle(OptString title, OptString message,
                                 platform::ui::TextAlignment textAlignment, OptString okTitle,
                                 OptString cancelTitle, VoidBlock okClickBlock);
    void showDialogViewWithController(
        const std::shared_ptr<platform::ui::ViewController>& controller, OptString title,
        OptString message, platform::ui::TextAlignment textAlignment, OptString okTitle,
        OptString cancelTitle, VoidBlock okClickBlock, VoidBlock cancelClickBlock);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    // ---- Keyboard over the save-in card
    // Runs after the keyboard avoidance has lifted the amount field: on a short screen that lift
    // would take the slider's title under the bar, so the table comes back until the title sits
    // at the bar's bottom; the keyboard's hide puts the user's own offset back.
    void keyboardWillShow();
    void keyboardWillHidden();

    // ---- State
    std::shared_ptr<QVDreamPlanDetailItem> detailItem() const { return detailItem_; }
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem() const {
        return stopDialogItem_;
    }
    std::shared_ptr<QVDreamPlanAutoTurnInItem> autoTurnInItem() const { return autoTurnInItem_; }
    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem() const {
        return accelerateItem_;
    }
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> savingMoneyTipsItem() const {
        return savingMoneyTipsItem_;
    }
    const std::string& savingMoney() const { return savingMoney_; }
    // Also hands the amount to the save-in card.
    void setSavingMoney(std::string amount);
    long dreamPlanActionType() const { return dreamPlanActionType_; }
    void setDreamPlanActionType(long type) { dreamPlanActionType_ = type; }
    std::shared_ptr<QVDreamPlanDetailSavingMoneyCell> savingMoneyCell() const {
        return savingMoneyCell_.lock();
    }
    std::shared_ptr<QVDreamPlanDetailSavingMoneyTipsCell> savingMoneyTipCell() const {
        return savingMoneyTipCell_.lock();
    }
    std::shared_ptr<QVDreamPlanDetailAccelerateCell> detailAccelerateCell() const {
        return detailAccelerateCell_.lock();
    }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    long flickerNumber() const { return flickerNumber_; }
    double oldProgress() const { return oldProgress_; }
    double endProgress() const { return endProgress_; }
    double progressViewHeight() const { return progressViewHeight_; }
    bool isCountingUp() const { return timer_ != nullptr; }
    const std::vector<QVDreamPlanDetailRowKind>& rowKinds() const { return rowKinds_; }

    // ---- Views
    std::shared_ptr<QVDreamPlanProgressView> progressView() const { return progressView_; }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const {
        return backgroundImageView_;
    }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> subTitleLabel() const { return subTitleLabel_; }
    std::shared_ptr<platform::ui::Label> progresssTitleLabel() const {
        return progresssTitleLabel_;
    }
    std::shared_ptr<platform::ui::Label> progressLabel() const { return progressLabel_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImageView_; }
    std::shared_ptr<platform::ui::Label> surplusMoneyLabel() const { return surplusMoneyLabel_; }
    std::shared_ptr<platform::ui::Label> keepingDaysLabel() const { return keepingDaysLabel_; }
    std::shared_ptr<platform::ui::Label> finishedStopTitleLabel() const {
        return finishedStopTitleLabel_;
    }
    std::shared_ptr<platform::ui::View> progressContainView() const { return progressContainView_; }
    std::shared_ptr<platform::ui::Button> changeBGButton() const { return changeBGButton_; }

    // ---- The header's layout constants, adapted to the screen when the view loads; the
    // container's top follows the table's scrolling.
    double topContainViewHeightConstraint() const { return topContainViewHeightConstraint_; }
    double progressViewWidthConstraint() const { return progressViewWidthConstraint_; }
    double progressViewTopMarginConstraint() const { return progressViewTopMarginConstraint_; }
    double tipsViewTopMarginConstraint() const { return tipsViewTopMarginConstraint_; }
    double progressContainViewTopConstraint() const { return progressContainViewTopConstraint_; }

  private:
    std::optional<double> offsetBeforeKeyboard_;
    void buildHeaderViews();
    void layoutHeaderViews();
    void stopCountUpTimer();
    // Blocks for the page's cells and requests hold it weakly through this.
    std::weak_ptr<QVDreamPlanDetailViewController> weakSelf();

    std::string dreamPlanId_;
    long dreamPlanAssetsDetailListType_ = 0;

    std::shared_ptr<QVDreamPlanDetailItem> detailItem_;
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem_;
    std::shared_ptr<QVDreamPlanAutoTurnInItem> autoTurnInItem_;
    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem_;
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> savingMoneyTipsItem_;
    std::string savingMoney_;
    long dreamPlanActionType_ = QVDreamPlanActionTypeNone;
    std::vector<QVDreamPlanDetailRowKind> rowKinds_;

    std::weak_ptr<QVDreamPlanDetailSavingMoneyCell> savingMoneyCell_;
    std::weak_ptr<QVDreamPlanDetailSavingMoneyTipsCell> savingMoneyTipCell_;
    std::weak_ptr<QVDreamPlanDetailAccelerateCell> detailAccelerateCell_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;

    std::shared_ptr<QVDreamPlanProgressView> progressView_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::View> progressContainView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> subTitleLabel_;
    std::shared_ptr<platform::ui::Label> progresssTitleLabel_;
    std::shared_ptr<platform::ui::Label> progressLabel_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::ImageView> tipsImageView_;
    std::shared_ptr<platform::ui::Label> surplusMoneyLabel_;
    std::shared_ptr<platform::ui::Label> keepingDaysLabel_;
    std::shared_ptr<platform::ui::Label> finishedStopTitleLabel_;
    std::shared_ptr<platform::ui::Button> changeBGButton_;
    double progressViewHeight_ = 295;
    double topContainViewHeightConstraint_ = 56;
    double progressViewWidthConstraint_ = 178;
    double progressViewTopMarginConstraint_ = 17;
    double tipsViewTopMarginConstraint_ = 15;
    double progressContainViewTopConstraint_ = 0;

    std::shared_ptr<platform::Timer> timer_;
    long flickerNumber_ = 0;
    double oldProgress_ = 0;
    double endProgress_ = 0;
    // The pop gesture's delegate before the page took it, given back when the page leaves.
    QVPopGestureTakeover popGesture_;
};
