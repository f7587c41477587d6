#pragma once
// QVTakePhotoFooterViewController
// The bottom bar of the photo screens: one submit button, titled and enabled by its owner,
// whose press runs the submit block (nothing when none is set). Never shown by itself: the
// owner uses its view, laid out at heightForFooterView.
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

// The bar title of the screens that take the photo of the user holding the ID card.
inline constexpr const char KQVSubmitPhotoWithCard[] = "提交持证照片";

class QVTakePhotoFooterViewController : public QVBaseViewController {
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
    void handleSubmitEvent(QVSender sender);

  private:
    std::shared_ptr<QVCommonButton> submitButton_;
    SubmitBlock submitBlock_;
};
