#pragma once
// QVSalaryPlanDatePickerViewController: a bottom panel with one wheel from which the user
// picks the day of a standing order: a weekday ("每周一" ... "每周日") when periodsType is 1,
// otherwise a day of the month ("每月1日" ... "每月28日"; never 29 to 31, which some months
// lack). The opener lays it over its screen with showInViewController; OK hands the chosen
// label to pickerSelectedBlock at once and the panel slides away, cancel only slides it
// away. The result is the label itself; its day number is its position plus 1.
//
// Guarantees:
//  - Main thread only. The label list is built once, when the view loads, for the
//    periodsType set then; a later change of periodsType does not rebuild it.
//  - Each showing turns the wheel to selectedDay (the first label when selectedDay is
//    empty, the first row when it is not in the list, in which case OK hands it back
//    unchanged).
//  - The panel holds nothing of the opener but the block the opener gave it; it can be
//    shown again and again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

class QVSalaryPlanDatePickerViewController : public platform::ui::ViewController,
                                             public platform::ui::PickerViewDataSource,
                                             public platform::ui::PickerViewDelegate {
  public:
    using PickerSelectedBlock = std::function<void(const std::string& selectedDay)>;

    // The panel's full height; closed, it rests this far below the bottom edge.
    static constexpr double kPanelHeight = 238;
    static constexpr double kRowHeight = 35;
    static constexpr double kSlideDuration = 0.3;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // 1 weekdays, anything else days of the month.
    std::uint64_t periodsType() const { return periodsType_; }
    void setPeriodsType(std::uint64_t v) { periodsType_ = v; }
    const std::string& selectedDay() const { return selectedDay_; }
    void setSelectedDay(std::string v) { selectedDay_ = std::move(v); }
    const PickerSelectedBlock& pickerSelectedBlock() const { return pickerSelectedBlock_; }
    void setPickerSelectedBlock(PickerSelectedBlock block) {
        pickerSelectedBlock_ = std::move(block);
    }
    const std::vector<std::string>& daysArray() const { return daysArray_; }
    // The labels for a period type, as the wheel lists them.
    static std::vector<std::string> daysForPeriodsType(std::uint64_t periodsType);

    std::shared_ptr<platform::ui::PickerView> datePickerView();
    std::shared_ptr<platform::ui::Button> okButton();
    std::shared_ptr<platform::ui::Button> cancelButton();
    // The panel's distance from the bottom edge (negative: below it).
    double pickerContainViewBottomConstraint() const { return pickerContainViewBottomConstraint_; }

    // Adds the panel over the host as a child screen.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void okButtonClickAction(const std::shared_ptr<platform::ui::Control>& sender);
    void cancelButtonClickAction(const std::shared_ptr<platform::ui::Control>& sender);

    // ---- Wheel
    long numberOfComponentsInPickerView(platform::ui::PickerView& pickerView) override;
    long pickerView_numberOfRowsInComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    double pickerView_rowHeightForComponent(platform::ui::PickerView& pickerView,
                                            long component) override;
    std::shared_ptr<platform::ui::View> pickerView_viewForRow_forComponent_reusingView(
        platform::ui::PickerView& pickerView, long row, long component,
        std::shared_ptr<platform::ui::View> view) override;
    void pickerView_didSelectRow_inComponent(platform::ui::PickerView& pickerView, long row,
                                             long component) override;

  private:
    void setBottomConstraint(double value);
    void close();

    std::uint64_t periodsType_ = 0;
    std::string selectedDay_;
    PickerSelectedBlock pickerSelectedBlock_;
    std::vector<std::string> daysArray_;
    double pickerContainViewBottomConstraint_ = -kPanelHeight;
    bool closing_ = false;
    std::shared_ptr<platform::ui::View> containView_;
    std::shared_ptr<platform::ui::PickerView> datePickerView_;
    std::shared_ptr<platform::ui::Button> okButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
};
