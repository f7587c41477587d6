#pragma once
// QVEnvironmentPickerViewController
// The wheel of server environments the About page lays over itself after a shake. It tells
// its host: YES when the custom environment was confirmed (every time; the custom-root page
// then stores it with its roots, or nothing when cancelled), NO when another name than the
// one preselected at load was confirmed (recorded under "KQVEnvironmentKey" first).
// Confirming the preselected name stores nothing; cancel stores nothing.
// Either way the picker then removes itself from its host.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"

class QVEnvironmentPickerViewController : public QVBaseViewController,
                                          public platform::ui::PickerViewDataSource,
                                          public platform::ui::PickerViewDelegate {
  public:
    using EnvironmentPickerClickBlock = std::function<void(bool isCustom)>;

    void viewDidLoad() override;

    // Adds the picker over the host's view as its child; nothing when already shown.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    const EnvironmentPickerClickBlock& environmentPickerClickBlock() const {
        return environmentPickerClickBlock_;
    }
    void setEnvironmentPickerClickBlock(EnvironmentPickerClickBlock block) {
        environmentPickerClickBlock_ = std::move(block);
    }
    void handleSubmitEvent();
    void handleCancelEvent();

    const std::vector<std::string>& titleArray() const { return titleArray_; }
    long selectedIndex() const { return selectedIndex_; }
    long defaultSelectedIndex() const { return defaultSelectedIndex_; }
    std::shared_ptr<platform::ui::PickerView> dataPickerView() const { return dataPickerView_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }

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
    std::vector<std::string> titleArray_;
    long selectedIndex_ = 0;
    long defaultSelectedIndex_ = 0;
    EnvironmentPickerClickBlock environmentPickerClickBlock_;
    std::shared_ptr<platform::ui::PickerView> dataPickerView_;
    std::shared_ptr<platform::ui::Button> submitButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
};
