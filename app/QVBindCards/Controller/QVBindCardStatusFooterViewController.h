#pragma once
// QVBindCardStatusFooterViewController
// The review status page's section footer: one button. Never shown by itself; only its
// view is used. Main thread only.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

class QVBindCardStatusFooterViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;

    // 70 points on screen-size classes 1 and 2, 90 on class 4, else 80 (the type is unused).
    static double heightForFooterView(std::uint64_t bankCardCheckingType);

    std::shared_ptr<QVCommonButton> submitButton() {
        view();
        return submitButton_;
    }

  private:
    std::shared_ptr<QVCommonButton> submitButton_;
};
