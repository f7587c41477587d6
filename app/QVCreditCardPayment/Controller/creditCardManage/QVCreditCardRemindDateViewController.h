#pragma once
// QVCreditCardRemindDateViewController
// A bottom panel with one wheel of the days "每月1日" to "每月28日", laid over a host page, on
// which the user picks the day of a card's repayment reminder. The host hands in the day to
// show (outside 1 to 28 the first row is shown), hears the chosen day in completionBlock on
// confirm and closes the panel itself once it has used the day; cancel closes it at once.
//
// The panel slides up in 0.3 s when shown (resting 34 points above the bottom on the
// 375 × 812 class) and down to −242 when closed; the picker leaves its host at the end of
// that slide. Main thread only; the slides hold the picker until they end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

class QVCreditCardRemindDateViewController : public platform::ui::ViewController,
                                             public platform::ui::PickerViewDataSource,
                                             public platform::ui::PickerViewDelegate {
  public:
    static constexpr long kDayCount = 28;
    static constexpr double kPanelHeight = 242;
    static constexpr double kSlideDuration = 0.3;
    using CompletionBlock = std::function<void(long day)>;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setupSubviews();
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void handleHiddenEvent();
    void completionAction();
    void cancelAction();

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

    // ---- Properties
    long remindDay() const { return remindDay_; }
    void setRemindDay(long day) { remindDay_ = day; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    long selectedDay() const { return selectedDay_; }
    const std::vector<std::string>& daysList() const { return daysList_; }
    std::shared_ptr<platform::ui::PickerView> datePickerView() const { return datePickerView_; }
    platform::ui::LayoutConstraintPtr containedViewBottomConstraint() const {
        return containedViewBottomConstraint_;
    }
    std::shared_ptr<platform::ui::Button> confirmButton() const { return confirmButton_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }

  private:
    long remindDay_ = 0;
    long selectedDay_ = 1;
    CompletionBlock completionBlock_;
    std::vector<std::string> daysList_;
    std::shared_ptr<platform::ui::View> containedView_;
    std::shared_ptr<platform::ui::PickerView> datePickerView_;
    std::shared_ptr<platform::ui::Button> confirmButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    platform::ui::LayoutConstraintPtr containedViewBottomConstraint_;
};
