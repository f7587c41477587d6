/*
 * Declares a page that serves its own wheel as data source and delegate and reports the result
 * through two blocks set by its owner. The choice lives in selectedIndex_ alone; the text is
 * looked up in periods_ only when a start button is tapped. The owner can set the blocks at any
 * time before a tap, since they are read only then.
 */
#pragma once
// QVDreamPlanSettingDateViewController: step 2 of the creation wizard, the period in months
// on one wheel ("1个月" ... "24个月", 3 months at first) and the two ways to start: with an
// automatic turn-in or by hand. Each start hands the chosen months' text ("1" to "24").
// A user who comes back to this step finds the row chosen before. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"

// A forward declaration is enough, as the header only holds and returns a shared_ptr to the
// button.
class QVCommonButton;

// Instances have to be owned by a shared_ptr, because viewDidLoad calls shared_from_this to
// register the page with its wheel.
class QVDreamPlanSettingDateViewController : public QVBaseViewController,
                                             public platform::ui::PickerViewDataSource,
                                             public platform::ui::PickerViewDelegate {
  public:
    using StartBlock = std::function<void(const std::string& period)>;
    static constexpr double kRowHeight = 40;
    static constexpr const char* kAutoStartTitle = "开启定时转入";
    static constexpr const char* kManualStartTitle = "手动攒钱";

    void viewDidLoad() override;
    // Applies the default row on the first appearance after loading and leaves the selection alone
    // afterwards.
    void viewWillAppear(bool animated) override;

    // Both handlers ignore the sender and use the current selection.
    void handleAutoStartDreamPlanEvent(QVSender sender);
    void handleManualStartDreamPlanEvent(QVSender sender);

    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    // Returns nullopt for a row outside the list.
    std::optional<platform::ui::AttributedString> pickerView_attributedTitleForRow_forComponent(
        platform::ui::PickerView& pickerView, long row, long component) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

    const StartBlock& autoStartDreamPlanEventBlock() const { return autoStartBlock_; }
    // Setting a block replaces the one before; an empty block turns the button's tap into a no-op.
    void setAutoStartDreamPlanEventBlock(StartBlock b) { autoStartBlock_ = std::move(b); }
    const StartBlock& manualStartDreamPlanEventBlock() const { return manualStartBlock_; }
    void setManualStartDreamPlanEventBlock(StartBlock b) { manualStartBlock_ = std::move(b); }

    // Holds the texts as they are handed to the blocks, without the month unit. Empty until the
    // view has loaded.
    const std::vector<std::string>& pickerViewDataSourceArray() const { return periods_; }
    std::shared_ptr<platform::ui::PickerView> datePickerView() const { return datePickerView_; }
    // Counts from 0, so it is one less than the months: index 2 stands for "3".
    std::size_t selectedIndex() const { return selectedIndex_; }
    // True until the first appearance has applied the default row.
    bool isFirst() const { return isFirst_; }
    std::shared_ptr<QVCommonButton> finishedButton() const { return finishedButton_; }
    std::shared_ptr<platform::ui::Button> handOpenButton() const { return handOpenButton_; }
    std::shared_ptr<platform::ui::View> buttonBgView() const { return buttonBgView_; }

  private:
    std::string selectedPeriod() const;

    std::vector<std::string> periods_;
    std::shared_ptr<platform::ui::PickerView> datePickerView_;
    // Changed only by the first appearance and by a valid selection on the wheel.
    std::size_t selectedIndex_ = 0;
    bool isFirst_ = true;
    std::shared_ptr<QVCommonButton> finishedButton_;
    std::shared_ptr<platform::ui::Button> handOpenButton_;
    // Contains both start buttons, whose frames are relative to it, so moving it moves them
    // together.
    std::shared_ptr<platform::ui::View> buttonBgView_;
    StartBlock autoStartBlock_;
    StartBlock manualStartBlock_;
};
