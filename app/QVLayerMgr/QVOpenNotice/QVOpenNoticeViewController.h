#pragma once
// The open-notifications prompt: a card over the home tab asking the user to switch the
// app's notifications on. One button opens the app's system settings (tag 1) and leaves the
// prompt up; the other dismisses it. Coming back with notifications on dismisses it by
// itself. A dismissal stores the app version under "openNoticeKey" (once per version) and
// hands the turn back to the layer queue.
//
// The card is laid out by constraints: centred in the screen, its width, the text's top
// distance and width and the buttons' height set at load for the screen's size class; the
// card's height follows from its content. The exit slides the card out by its centre, so
// its placing constraints are let go then and put back at the next show.
//
// Main thread only. Made once by QVLayerNotificationMgr and kept.

#include <memory>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVOpenNoticeViewController : public QVBaseViewController {
  public:
    static std::shared_ptr<QVOpenNoticeViewController> fromInterfaceFile();

    void viewDidLoad() override;

    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& parent);
    // Both buttons: tag 1 opens the system settings, any other tag runs the exit.
    void dismissViewController(const std::shared_ptr<platform::ui::Button>& sender);
    void hideNotificationOperationView();
    void handleHideNotificationOperationViewCompletionEvent();
    void applicationBecomeActive();

    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::Label> noticeInfoLabel() const { return noticeInfoLabel_; }
    std::shared_ptr<platform::ui::Button> okBtn() const { return okBtn_; }
    std::shared_ptr<platform::ui::Button> cancelBtn() const { return cancelBtn_; }
    platform::ui::LayoutConstraintPtr contentViewWidthConstraint() const {
        return contentViewWidthConstraint_;
    }
    platform::ui::LayoutConstraintPtr bottomButtonHeightConstraint() const {
        return bottomButtonHeightConstraint_;
    }
    platform::ui::LayoutConstraintPtr noticeInfoLabelTopConstraint() const {
        return noticeInfoLabelTopConstraint_;
    }
    platform::ui::LayoutConstraintPtr noticeInfoLabelWidthConstraint() const {
        return noticeInfoLabelWidthConstraint_;
    }

  private:
    // The views and constraints of the interface file, at their unscaled values.
    void buildViews();
    void placeContainerView(bool active);

    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::Label> noticeInfoLabel_;
    std::shared_ptr<platform::ui::Button> okBtn_;
    std::shared_ptr<platform::ui::Button> cancelBtn_;
    platform::ui::LayoutConstraintPtr contentViewWidthConstraint_;
    platform::ui::LayoutConstraintPtr bottomButtonHeightConstraint_;
    platform::ui::LayoutConstraintPtr noticeInfoLabelTopConstraint_;
    platform::ui::LayoutConstraintPtr noticeInfoLabelWidthConstraint_;
    // The card's centring in the screen (let go while the card slides out).
    std::vector<platform::ui::LayoutConstraintPtr> containerPlacement_;
    bool leaving_ = false;
};
