#pragma once
// QVTakePhotoFooterViewController
// The bottom bar of the photo screens: one submit button, enabled and disabled by its
// owner, whose press runs the submit block. The owner adds it as a child screen and lays
// its view out at heightForFooterView.
// Main thread only.

#include <functional>
#include <memory>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/ViewController.h"

class QVTakePhotoFooterViewController : public platform::ui::ViewController {
  public:
    using SubmitBlock = std::function<void()>;

    void viewDidLoad() override;

    // 70 points for screen-size classes 1 and 2, 90 for class 4, 80 otherwise.
    static double heightForFooterView();

    std::shared_ptr<QVCommonButton> submitButton() {
        view();
        return submitButton_;
    }
    const SubmitBlock& submitBlock() const { return submitBlock_; }
    void setSubmitBlock(SubmitBlock block) { submitBlock_ = std::move(block); }

  private:
    std::shared_ptr<QVCommonButton> submitButton_;
    SubmitBlock submitBlock_;
};
