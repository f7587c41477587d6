/*
 * Declares one screen controller that runs two parallel flows, each with its own pages,
 * containers, scroll view, progress bar and step index. Openers set the mode, plan type and ids
 * first, and the records then arrive through setters and are kept as shared pointers for the steps
 * to use. Submission is a chain: the password completion brings a token, an add or change request
 * goes out with it, and the connection callback leads to the handler for that kind of result. The
 * mode decides which of the two requests applies, so it has to be set before anything is
 * submitted.
 */
#pragma once
// QVRentOrMortgagePlanSettingViewController
// "房租房贷计划" (set up, planSettingType 1) or "修改计划" (change, 2): a switch between rent
// ("交房租", plan type 1) and mortgage ("还房贷", 2), each with its own row of steps under a
// stepped progress bar (rent: amount, cycle, date; mortgage: amount, date), over a tilting
// background. The screen loads the set-up data, hands its records to the steps, sends the
// user to the card pages when the card is missing or not usable, and submits the plan
// (payment password, then the older-protocol add 430 or change 431) ending on the success
// page. A change that changes nothing returns to the plan list without asking.
//
// Main thread only; request completions and the steps' blocks hold the screen weakly, and a
// released screen withdraws its older-protocol requests.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StepProgressBar.h"
#include "platform/ui/TiltImageView.h"

// These types appear here only inside shared_ptr, so an incomplete type is enough and includers
// are spared their headers. Code that calls into a page or the request must include the full
// definition itself.
class QVBaseRequest;
class QVRentOrMortgagePlanAmountSettingViewController;
class QVRentOrMortgagePlanCircleSettingViewController;
class QVRentOrMortgagePlanDateSettingViewController;

// As inline constexpr, each string is one object across all translation units that include this
// header, so kTitle below points at the same characters everywhere.
inline constexpr const char KQVRentOrMortgagePlanList[] = "房租房贷计划";
inline constexpr const char KQVRentOrMortgagePlanModifyPlan[] = "修改计划";

class QVRentOrMortgagePlanSettingViewController : public QVBaseViewController,
                                                  public QVSegmentControlDelegate,
                                                  public QVConnectionItemDelegate,
                                                  public QVPaymentManagerDelegate,
                                                  public QVPayPasswordPlanScreenInfo,
                                                  public platform::ui::ScrollViewDelegate {
  public:
    static constexpr const char* kTitle = KQVRentOrMortgagePlanList;

    ~QVRentOrMortgagePlanSettingViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Set by openers
    std::int64_t planSettingType() const override {
        // The field is unsigned while the password screen's interface wants a signed value. The
        // modes 1 and 2 convert unchanged, and a screen whose mode was not set reports 0, which is
        // neither mode.
        return static_cast<std::int64_t>(planSettingType_);
    }
    void setPlanSettingType(long v);
    std::int64_t planType() const override { return planType_; }
    void setPlanType(long v);
    const std::string& planId() const { return planId_; }
    // This id and rentOrMortgagePlanId_ are separate strings, and setting one leaves the other as
    // it was. Both start empty.
    void setPlanId(std::string v) { planId_ = std::move(v); }
    const std::string& rentOrMortgagePlanId() const { return rentOrMortgagePlanId_; }
    void setRentOrMortgagePlanId(std::string v) { rentOrMortgagePlanId_ = std::move(v); }
    const nlohmann::json& dataDict() const { return dataDict_; }
    // Until an opener calls this, the field is a JSON null and not an empty object: contains()
    // gives false on it and at() throws, so check before reading a key.
    void setDataDict(nlohmann::json v) { dataDict_ = std::move(v); }
    long rentCycleType() const { return rentCycleType_; }
    void setRentCycleType(long v) { rentCycleType_ = v; }

    // ---- Records (the parser's own)
    void setSettingBasicItem(std::shared_ptr<QVRentOrMortageSettingBasicItem> item);
    // Records are shared and not const, so an edit made in place through one pointer is seen by
    // every holder. Setting a new record does not update pointers that were handed out earlier.
    void setBankInfoItem(std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> item);
    void setProtocolItem(std::shared_ptr<QVRentOrMortageSettingProtocolItem> item);
    void setRentOrMortgagePlanLimitDateItem(
        std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> item);
    // Null until a record has been set, so callers must test the result before using it.
    std::shared_ptr<QVRentOrMortageSettingBasicItem> settingBasicItem() const {
        return settingBasicItem_;
    }
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> bankInfoItem() const {
        return bankInfoItem_;
    }

    // ---- Steps (made on first use)
    std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController>
    rentOrMortgagePlanAmountSettingViewController();
    // Amount and date use one page class with an instance per flow, which keeps what is entered
    // for rent apart from what is entered for mortgage. The cycle step has a single accessor
    // because only rent has that step.
    std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController>
    rentOrMortgagePlanAmountSettingRightViewController();
    std::shared_ptr<QVRentOrMortgagePlanCircleSettingViewController>
    rentOrMortgagePlanCircleSettingViewController();
    std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>
    rentOrMortgagePlanDateSettingViewController();
    std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>
    rentOrMortgagePlanDateSettingViewRightController();
    // The two positions are independent, and equal values need not mean the same step: the second
    // step is the cycle in the rent flow but the date in the mortgage flow.
    long selectedLeftIndex() const { return selectedLeftIndex_; }
    long selectedRightIndex() const { return selectedRightIndex_; }
    // These return copies of the numbers, not live layout constraints, so a new height has to go
    // through setDateAreaHeight.
    double heightConstraintOfLeftDateBgView() const { return leftDateHeight_; }
    double heightConstraintOfRightDateBgView() const { return rightDateHeight_; }
    double topConstraintOfScrollView() const { return topConstraintOfScrollView_; }
    double setppedContainViewTopConstraint() const { return setppedContainViewTopConstraint_; }
    std::shared_ptr<platform::ui::View> amountBgView() const { return amountBgView_; }
    std::shared_ptr<platform::ui::View> circleBgView() const { return circleBgView_; }
    std::shared_ptr<platform::ui::View> dateBgView() const { return dateBgView_; }
    std::shared_ptr<platform::ui::View> amountRightBgView() const { return amountRightBgView_; }
    std::shared_ptr<platform::ui::View> dateRightBgView() const { return dateRightBgView_; }
    std::shared_ptr<platform::ui::View> steppedBgView() const { return steppedBgView_; }
    std::shared_ptr<platform::ui::View> steppedRightBgView() const { return steppedRightBgView_; }
    // The date step sets its area's height (right: the mortgage flow).
    void setDateAreaHeight(bool right, double height);

    // ---- Operations
    void sendRentOrMortgagePlanSettingNetRequest();
    void handleBankCardJumpEvent(std::uint64_t bankCardStatus);
    void handleBindCardSuccessNotification();
    void scrollToIndex(long index);
    void scrollToIndexOfRight(long index);
    void handlePreviousButtonEvent(QVSender sender);
    void handlePreviousRightButtonEvent(QVSender sender);
    void handleSecondNextEvent(QVSender sender);
    // The chosen cycle arrives as the argument, unlike the button handlers around it, which
    // receive only a sender.
    void handleCircleSettingNextEventBlock(long rentCycleType);
    void handleRightBarButtonItemEvent(QVSender sender);
    void handleBackButtonEvent(QVSender sender);
    // The index is a segment position; keep it distinct from planType_, whose values for the two
    // flows are 1 and 2.
    void notifySegmentControl(QVSegmentControl& segmentControl, long selectedIndex,
                              bool animated) override;

    // ---- Submission
    void handleAddOrModifyPlanEvent();
    // No field of this class stores the token. It travels on as an argument to the add or change
    // handler, so each submission depends on the token it was handed.
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void handleAddPlanEvent(const std::string& payToken);
    void handleModifyRentOrMortgagePlanRequestWithPayToken(const std::string& payToken);
    // Add and change requests both report here, and the error is an optional, so an empty one
    // means no network error. The connection type is what separates the two results further on.
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(QVConnectionType type, const nlohmann::json& dictionary);
    void handleAddPlanData(const nlohmann::json& dictionary);
    void handleModifyPlanData(const nlohmann::json& dictionary);
    void showRequestToastView();
    void showParserNotNetErrorToastView(const std::string& text);
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }

    // ---- Scrolling
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    // This object holds three scroll views, so the argument is what tells a handler which one the
    // event came from.
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    // ---- Views
    std::shared_ptr<QVSegmentControl> segmentControl() const { return segmentControl_; }
    std::shared_ptr<platform::ui::ScrollView> mainScrollView() const { return mainScrollView_; }
    std::shared_ptr<platform::ui::ScrollView> leftScrollView() const { return leftScrollView_; }
    std::shared_ptr<platform::ui::ScrollView> rightScrollView() const { return rightScrollView_; }
    std::shared_ptr<platform::ui::StepProgressBar> steppedProgressBar() const {
        return steppedProgressBar_;
    }
    std::shared_ptr<platform::ui::StepProgressBar> steppedRightProgressBar() const {
        return steppedRightProgressBar_;
    }
    std::shared_ptr<platform::ui::TiltImageView> motionView() const { return motionView_; }
    std::shared_ptr<platform::ui::Button> previousButton() const { return previousButton_; }
    std::shared_ptr<platform::ui::Button> previousRightButton() const {
        return previousRightButton_;
    }
    std::shared_ptr<platform::ui::Button> coverButton() const { return coverButton_; }

  private:
    // Blocks given to the steps should capture a weak pointer made from this, not the strong one.
    // The screen owns its pages, so a page holding a block that owns the screen would form a
    // cycle, and the destructor would never run to withdraw requests.
    std::shared_ptr<QVRentOrMortgagePlanSettingViewController> self();
    void buildViews();
    void layOutFlows();
    void showFlow(long planType);
    void layOutCirclePage();
    void layOutRentDatePage();
    void layOutMortgageDatePage();
    void addStep(const std::shared_ptr<platform::ui::ViewController>& page,
                 const std::shared_ptr<platform::ui::View>& container);
    // Takes the page as a parameter so that the rent and mortgage date pages can be fed by the
    // same code.
    void passDateInputs(const std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController>& page);
    // Takes a name for each mode, so callers need not test changing() themselves.
    void recordEvent(const char* addEvent, const char* changeEvent) const;
    // Only 2 counts as a change. Both 1 and the unset value 0 give false, so a screen with no mode
    // set is treated as adding a plan.
    bool changing() const { return planSettingType_ == 2; }

    std::uint64_t planSettingType_ = 0;
    long planType_ = 0;
    std::string planId_;
    std::string rentOrMortgagePlanId_;
    nlohmann::json dataDict_;
    long rentCycleType_ = 0;
    long selectedLeftIndex_ = 0;
    long selectedRightIndex_ = 0;

    // Members are destroyed in reverse order of declaration, so this screen lets go of its views
    // first, then the requests and pages, and of these records after the pages that use them.
    std::shared_ptr<QVRentOrMortageSettingBasicItem> settingBasicItem_;
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> bankInfoItem_;
    std::shared_ptr<QVRentOrMortageSettingProtocolItem> protocolItem_;
    // This record and protocolItem_ have setters but no public getter, so other classes cannot
    // read them back from the screen.
    std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> limitDateItem_;

    // A null pointer here means the page has not been made yet. Test the field when only an
    // existing page should be touched, because calling the public accessor creates the page.
    std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController> amountPage_;
    std::shared_ptr<QVRentOrMortgagePlanAmountSettingViewController> amountRightPage_;
    std::shared_ptr<QVRentOrMortgagePlanCircleSettingViewController> circlePage_;
    std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController> datePage_;
    std::shared_ptr<QVRentOrMortgagePlanDateSettingViewController> dateRightPage_;
    // Holding the manager here keeps it alive while the user is entering the password, between
    // starting the payment step and its completion.
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    // Holds the request of the older-style loader only; the add and change submissions come back
    // as QVConnectionItem objects instead.
    std::shared_ptr<QVBaseRequest> settingRequest_;

    std::shared_ptr<QVSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::ScrollView> mainScrollView_;
    std::shared_ptr<platform::ui::View> steppedBgView_;
    std::shared_ptr<platform::ui::View> steppedRightBgView_;
    std::shared_ptr<platform::ui::StepProgressBar> steppedProgressBar_;
    std::shared_ptr<platform::ui::StepProgressBar> steppedRightProgressBar_;
    std::shared_ptr<platform::ui::ScrollView> leftScrollView_;
    std::shared_ptr<platform::ui::ScrollView> rightScrollView_;
    // Rent has three step containers and mortgage two, matching their steps; there is no
    // right-hand cycle container.
    std::shared_ptr<platform::ui::View> amountBgView_, circleBgView_, dateBgView_;
    std::shared_ptr<platform::ui::View> amountRightBgView_, dateRightBgView_;
    std::shared_ptr<platform::ui::Button> previousButton_;
    std::shared_ptr<platform::ui::Button> previousRightButton_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::TiltImageView> motionView_;
    std::shared_ptr<platform::ui::Button> coverButton_;
    // Both date areas start at 410 and are then tracked separately, so setDateAreaHeight with
    // right as true concerns rightDateHeight_ and leaves the rent value alone.
    double leftDateHeight_ = 410;
    double rightDateHeight_ = 410;
    double topConstraintOfScrollView_ = 0;
    double setppedContainViewTopConstraint_ = 0;
};
