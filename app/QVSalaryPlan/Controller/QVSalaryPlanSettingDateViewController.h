#pragma once
// QVSalaryPlanSettingDateViewController: the set-up's second page, the transfer day. A wheel
// of the days 1 to 28, the warning when the next transfer for the picked day falls inside the
// server's restriction window, the agreement and the join (or confirm-change) button. It
// sends no request: the host reads dateString and answers the join block.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

class QVCommonButton;
struct QVSalaryPlanSettingAddPlanItem;
struct QVSalaryPlanRestrictionItem;

class QVSalaryPlanSettingDateViewController : public platform::ui::ViewController,
                                              public platform::ui::PickerViewDataSource,
                                              public platform::ui::PickerViewDelegate {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    std::uint64_t salaryPlanSettingType() const { return salaryPlanSettingType_; }
    void setSalaryPlanSettingType(std::uint64_t v) { salaryPlanSettingType_ = v; }
    void setAddPlanEventBlock(std::function<void()> b) { addPlanEventBlock_ = std::move(b); }
    void setAddPlanItem(const std::shared_ptr<QVSalaryPlanSettingAddPlanItem>& item);
    void setRestrictionItem(std::shared_ptr<QVSalaryPlanRestrictionItem> item) {
        restrictionItem_ = std::move(item);
    }
    void setDealTime(std::string v) { dealTime_ = std::move(v); }
    const std::string& inputDateString() const { return inputDateString_; }
    void setInputDateString(const std::string& day);
    const std::string& dateString() const { return dateString_; }
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    bool isRestriction() const { return isRestriction_; }

    // Works out the next transfer for the picked row (row 0 before the first appearance).
    void handleFixForPurchasingEvent();
    void handleGetIsOrNoForPurchasingEvent(long row);
    void setIsRestriction(bool restriction);

    void handleAddPlanEvent();
    void handleClickCheckEvent();
    void handlePreviewAgreementEvent();
    // The month-day panel over the set-up page; its choice turns the wheel.
    void handleChooseDayEvent();

    std::shared_ptr<QVCommonButton> joinButton() const { return joinButton_; }
    std::shared_ptr<platform::ui::PickerView> datePickerView() const { return datePickerView_; }
    std::shared_ptr<platform::ui::View> promptBgView() const { return promptBgView_; }
    std::shared_ptr<platform::ui::Label> promptLabel() const { return promptLabel_; }
    std::shared_ptr<platform::ui::Button> chooseDayButton() const { return chooseDayButton_; }

    // ---- Wheel
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::optional<std::string> pickerView_titleForRow_forComponent(
        platform::ui::PickerView& pickerView, long row, long component) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

  private:
    void ensureView();

    std::uint64_t salaryPlanSettingType_ = 0;
    std::function<void()> addPlanEventBlock_;
    std::shared_ptr<QVSalaryPlanSettingAddPlanItem> addPlanItem_;
    std::shared_ptr<QVSalaryPlanRestrictionItem> restrictionItem_;
    std::string dealTime_;
    std::vector<std::string> pickerViewDataSourceArray_;
    std::uint64_t selectedIndex_ = 0;
    std::string dateString_;
    std::string inputDateString_;
    bool isFirst_ = true;
    bool isRestriction_ = false;
    std::shared_ptr<platform::ui::PickerView> datePickerView_;
    std::shared_ptr<QVCommonButton> joinButton_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
    std::shared_ptr<platform::ui::View> promptBgView_;
    std::shared_ptr<platform::ui::Label> promptLabel_;
    std::shared_ptr<platform::ui::Button> chooseDayButton_;
};
