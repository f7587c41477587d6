#pragma once
// QVRentOrMortgagePlanCircleSettingViewController
// The cycle step of a rent set-up: monthly, quarterly or half-yearly on a one-column wheel,
// and Next, which hands back the cycle (1 to 3). A change starts the wheel on the plan's
// cycle (setInputRentCycleType before the step is first shown).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/PickerView.h"

class QVCommonButton;

class QVRentOrMortgagePlanCircleSettingViewController : public QVBaseViewController,
                                                        public platform::ui::PickerViewDataSource,
                                                        public platform::ui::PickerViewDelegate {
  public:
    using NextEventBlock = std::function<void(long rentCycleType)>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    std::uint64_t planSettingType() const { return planSettingType_; }
    void setPlanSettingType(std::uint64_t v) { planSettingType_ = v; }
    const std::vector<std::string>& rentCycleArray() const { return rentCycleArray_; }
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::uint64_t row);
    long rentCycleType() const { return rentCycleType_; }
    long inputRentCycleType() const { return inputRentCycleType_; }
    void setInputRentCycleType(long type);
    bool isFirst() const { return isFirst_; }
    const NextEventBlock& nextEventBlock() const { return nextEventBlock_; }
    void setNextEventBlock(NextEventBlock b) { nextEventBlock_ = std::move(b); }

    void handleNextEvent(QVSender sender);
    // Whether the view, or any view inside it, is a scroll view being dragged or gliding.
    static bool anySubViewScrolling(const std::shared_ptr<platform::ui::View>& view);

    // ---- Wheel
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> reusingView) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    std::shared_ptr<platform::ui::PickerView> pickerView() const { return pickerView_; }
    std::shared_ptr<QVCommonButton> nextButton() const { return nextButton_; }

  private:
    std::uint64_t planSettingType_ = 1;
    std::vector<std::string> rentCycleArray_;
    std::uint64_t selectedIndex_ = 0;
    long rentCycleType_ = 1;
    long inputRentCycleType_ = 0;
    bool isFirst_ = false;
    NextEventBlock nextEventBlock_;
    std::shared_ptr<platform::ui::PickerView> pickerView_;
    std::shared_ptr<QVCommonButton> nextButton_;
};
