#pragma once
// QVSalaryPlanSettingAmountViewController: the set-up's first page, the monthly amount. A
// scroll slider (0 to the card's cap, steps of 100 yuan), the prompt under it, the card row
// (the bank, or the card's state as a link to fix it), the agreement check box and Next.
// Next is enabled only with a usable card (state 2) and an amount between the plan's
// minimum and the card's limit (the limit itself allowed); every amount is exact.
// It sends no request: the host gives it the set-up records and reads amountString.
//
// Main thread only. The host holds it; its blocks hold the host weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVCommonButton;
struct QVSalaryPlanSettingItem;
struct QVSalaryPlanSettingBankCardItem;
struct QVSalaryPlanSettingAddPlanItem;

class QVSalaryPlanSettingAmountViewController : public platform::ui::ViewController,
                                                public platform::ui::ScrollSliderDelegate {
  public:
    static constexpr const char* kSliderTitle = "转入工资金额(元)";

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    std::uint64_t salaryPlanSettingType() const { return salaryPlanSettingType_; }
    void setSalaryPlanSettingType(std::uint64_t v) { salaryPlanSettingType_ = v; }
    const std::string& amountString() const { return amountString_; }
    void setAmountString(std::string v) { amountString_ = std::move(v); }
    const std::string& inputAmountString() const { return inputAmountString_; }
    void setInputAmountString(std::string v);
    bool isRefresh() const { return isRefresh_; }
    void setIsRefresh(bool v) { isRefresh_ = v; }
    void setAmountNextEventBlock(std::function<void(double)> b) {
        amountNextEventBlock_ = std::move(b);
    }
    void setCheckJumpBlock(std::function<void(std::uint64_t)> b) { checkJumpBlock_ = std::move(b); }
    void setTableView(std::weak_ptr<platform::ui::TableView> v) { tableView_ = std::move(v); }

    void setSettingItem(const std::shared_ptr<QVSalaryPlanSettingItem>& item);
    void setBankCardItem(const std::shared_ptr<QVSalaryPlanSettingBankCardItem>& item);
    void setAddPlanItem(const std::shared_ptr<QVSalaryPlanSettingAddPlanItem>& item);
    std::shared_ptr<QVSalaryPlanSettingItem> settingItem() const { return settingItem_; }
    std::shared_ptr<QVSalaryPlanSettingBankCardItem> bankCardItem() const { return bankCardItem_; }

    void loadAmountSlider();
    // Checks a reported amount (whole yuan with up to two decimals).
    void validateValue(double value);
    void addTextNSNotification();
    void removeTextNSNotification();
    // The keyboard: the host table scrolls so Next stays above it, and back when it hides;
    // an amount typed below the minimum then moves the slider to the minimum.
    void keyboardWillShow(double keyboardHeight);
    void keyboardWillHidden();
    void handleCloseKeyBoardEvent();
    void loadSubViews();
    std::shared_ptr<platform::ui::View> operationBgView() const { return operationBgView_; }

    // ---- Actions
    void handleNextEvent();
    void handleBankActionEvent();
    void handleAlertButtonEvent();
    void handlePreviewAgreementEvent();
    void handleClickCheckEvent();

    // ---- Slider reports
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;

    std::shared_ptr<platform::ui::ScrollSlider> amountSlider() const { return amountSlider_; }
    std::shared_ptr<QVCommonButton> nextButton() const { return nextButton_; }
    std::shared_ptr<platform::ui::Label> promptLabel() const { return promptLabel_; }
    std::shared_ptr<platform::ui::View> promptBgView() const { return promptBgView_; }
    std::shared_ptr<platform::ui::Button> bankCardInfo() const { return bankCardInfo_; }
    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBoxButton_; }

  private:
    void setNextEnabled(bool enabled);
    void reportValue(double value, bool anySign);

    std::uint64_t salaryPlanSettingType_ = 0;
    std::string amountString_;
    std::string inputAmountString_;
    bool isRefresh_ = false;
    std::function<void(double)> amountNextEventBlock_;
    std::function<void(std::uint64_t)> checkJumpBlock_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<QVSalaryPlanSettingItem> settingItem_;
    std::shared_ptr<QVSalaryPlanSettingBankCardItem> bankCardItem_;
    std::shared_ptr<QVSalaryPlanSettingAddPlanItem> addPlanItem_;
    std::uint64_t bankCardStatus_ = 0;
    bool amountAcceptable_ = true;  // the last amount checked passed its limits
    double sliderHeight_ = 0;
    std::shared_ptr<platform::ui::ScrollSlider> amountSlider_;
    std::shared_ptr<platform::ui::View> operationBgView_;
    std::shared_ptr<platform::ui::View> promptBgView_;
    std::shared_ptr<platform::ui::Label> promptLabel_;
    std::shared_ptr<platform::ui::Button> bankCardInfo_;
    std::shared_ptr<platform::ui::ImageView> bankLogoImageView_;
    std::shared_ptr<platform::ui::ImageView> arrowImageView_;
    std::shared_ptr<platform::ui::Button> bankAlertButton_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
    std::shared_ptr<QVCommonButton> nextButton_;
    bool listening_ = false;
};
