#pragma once
// The dream plan detail page's own dialogs, placed over the page as child screens (no
// animation, covering the whole page, its bar included):
//  - the stop confirmation: the stop texts of the last detail reply; OK records
//    "dream02018", closes the dialog and then calls the caller's block; cancel records
//    "dream02019" and closes it;
//  - the dream finished dialog: the texts of the save-in reply that reached the goal;
//    OK closes it and then calls the caller's block; no event.
// Nothing is remembered between showings. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

struct QVDreamPlanDetailDialogStopItem;
class QVCommonButton;

class QVDreamPlanStopDialogViewController : public platform::ui::ViewController {
  public:
    using ButtonBlock = std::function<void(const std::shared_ptr<platform::ui::Button>&)>;

    void viewDidLoad() override;
    void handleOKEvent(const std::shared_ptr<platform::ui::Button>& sender);
    void handleCancelEvent(const std::shared_ptr<platform::ui::Button>& sender);

    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem() const {
        return stopDialogItem_;
    }
    void setStopDialogItem(std::shared_ptr<QVDreamPlanDetailDialogStopItem> item) {
        stopDialogItem_ = std::move(item);
    }
    void setOkButtonBlock(ButtonBlock b) { okButtonBlock_ = std::move(b); }
    void setCancelButtonBlock(ButtonBlock b) { cancelButtonBlock_ = std::move(b); }

    std::shared_ptr<platform::ui::View> containView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> messageLabel;
    std::shared_ptr<platform::ui::Button> okButton;
    std::shared_ptr<platform::ui::Button> cancelButton;

  private:
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem_;
    ButtonBlock okButtonBlock_;
    ButtonBlock cancelButtonBlock_;
};

class QVDreamPlanFinishedDialogViewController : public platform::ui::ViewController {
  public:
    using ButtonBlock = std::function<void(const std::shared_ptr<platform::ui::Button>&)>;

    void viewDidLoad() override;
    void handleOKEvent(const std::shared_ptr<platform::ui::Button>& sender);

    std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> finishDialogItem() const {
        return finishDialogItem_;
    }
    void setFinishDialogItem(std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> item) {
        finishDialogItem_ = std::move(item);
    }
    void setOkButtonBlock(ButtonBlock b) { okButtonBlock_ = std::move(b); }

    std::shared_ptr<platform::ui::View> containView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    std::shared_ptr<platform::ui::Label> operationLabel;
    std::shared_ptr<QVCommonButton> okButton;

  private:
    std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> finishDialogItem_;
    ButtonBlock okButtonBlock_;
};

class QVDreamPlanDetailDialogMgr {
  public:
    using CompleteBlock = std::function<void()>;

    static std::shared_ptr<QVDreamPlanStopDialogViewController> showStopDialogInViewController(
        const std::shared_ptr<platform::ui::ViewController>& host,
        std::shared_ptr<QVDreamPlanDetailDialogStopItem> item, CompleteBlock okCompleteBlock);
    static std::shared_ptr<QVDreamPlanFinishedDialogViewController>
    showFinishedDialogInViewController(const std::shared_ptr<platform::ui::ViewController>& host,
                                       std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> item,
                                       CompleteBlock okCompleteBlock);
    static void addSubViewController(const std::shared_ptr<platform::ui::ViewController>& dialog,
                                     const std::shared_ptr<platform::ui::ViewController>& host);
};
