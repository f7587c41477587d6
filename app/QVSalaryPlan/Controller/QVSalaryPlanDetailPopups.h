#pragma once
// The salary plan page's pop-ups, child screens laid over the page's whole view:
//  - QVSalaryPlanCalendarMonthViewController: one month's transfer (title, date, amount,
//    status, and the reason when it did not succeed);
//  - QVSalaryPlanDetailNextMonthStartTipsViewController: why a change takes effect from a
//    later month.
// Neither removes itself on its own button but through its host's block (the month pop-up)
// or its closing fade (the tips).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

struct QVSalaryPlanDetailNextMonthStartItem;

class QVSalaryPlanCalendarMonthViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void showViewControllerTitle(const std::string& title, const std::string& timeValue,
                                 const std::string& moneyValue, const std::string& statusValue,
                                 const std::string& reasonValue, bool success);
    void setCloseButtonBlock(std::function<void(QVSender)> b) { closeButtonBlock_ = std::move(b); }
    void handleCloseEvent(QVSender sender);
    void hiddenViewController();

    std::shared_ptr<platform::ui::Label> titleLabel, timeValueLabel, moneyValueLabel,
        statusValueLabel, reasonLabel, reasonValueLabel;
    std::shared_ptr<platform::ui::Button> closeButton;
    double statusLabelBottomConstraint = 22;

  private:
    std::function<void(QVSender)> closeButtonBlock_;
};

class QVSalaryPlanDetailNextMonthStartTipsViewController : public platform::ui::ViewController {
  public:
    void viewDidLoad() override;
    void setNextMonthStartItem(std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem> item) {
        nextMonthStartItem_ = std::move(item);
    }
    void showNextMonthTipsInViewController(
        const std::shared_ptr<platform::ui::ViewController>& host);
    void handleCancelButtonAction();
    void hiddenNextMonthTipsViewController();

    std::shared_ptr<platform::ui::View> containView;
    std::shared_ptr<platform::ui::Button> cancelButton;
    std::shared_ptr<platform::ui::Label> turnInMoneyLabel, turnInDateLabel, modifyDateLabel,
        modifyTipsLabel;

  private:
    std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem> nextMonthStartItem_;
    bool closing_ = false;
};
