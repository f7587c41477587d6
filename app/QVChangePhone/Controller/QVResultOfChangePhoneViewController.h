#pragma once
// QVResultOfChangePhoneViewController
// Tells the user the phone change was submitted for manual review, with the new number
// masked, and leads back where the change started: settings when it lies at index 1 of
// the stack, the root after the photo screen, else one screen back. The back swipe is off
// for the whole app while the screen shows.
//
// Main thread only. Sends no request.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVResultOfChangePhoneViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "审核结果";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setUpSubViews();
    void loadContext();
    void handleUpdateLabelStyle();
    void handlePageBackEvent(QVSender sender);

    // Set by the opener; after loading, the masked form shown on the page.
    const std::optional<std::string>& changingPhoneNumber() const { return changingPhoneNumber_; }
    void setChangingPhoneNumber(std::optional<std::string> number) {
        changingPhoneNumber_ = std::move(number);
    }
    // The review text with the number masked ("--" when there is none).
    static std::string reviewText(const std::optional<std::string>& number, std::string* masked);

    std::shared_ptr<platform::ui::Label> contentLabel() { return loaded(contentLabel_); }
    std::shared_ptr<platform::ui::Label> bottomLabel() { return loaded(bottomLabel_); }
    std::shared_ptr<platform::ui::View> contentBgView() { return loaded(contentBgView_); }
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController();
    platform::ui::LayoutConstraintPtr scrollViewTopConstraint() {
        return loaded(scrollViewTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr bottomConstantOfContentBgView() {
        return loaded(bottomConstantOfContentBgView_);
    }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    std::optional<std::string> changingPhoneNumber_;
    std::shared_ptr<platform::ui::Label> contentLabel_;
    std::shared_ptr<platform::ui::Label> bottomLabel_;
    std::shared_ptr<platform::ui::View> contentBgView_;
    std::shared_ptr<QVTakePhotoFooterViewController> footerViewController_;
    platform::ui::LayoutConstraintPtr scrollViewTopConstraint_;
    platform::ui::LayoutConstraintPtr bottomConstantOfContentBgView_;
};
