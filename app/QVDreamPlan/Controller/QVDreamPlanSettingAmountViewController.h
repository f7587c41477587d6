#pragma once
// QVDreamPlanSettingAmountViewController: step 1 of the creation wizard, the goal amount on a
// ruler with a field (0 to 200,000 yuan in steps of 100). A settled value is rounded to the
// nearest whole hundred and raised to 500; a value being dragged or typed is only checked.
// Next is enabled only for 500 to 200,000 in whole hundreds, and hands the exact amount on.
//
// The ruler and the rounded corners are made on the first appearance. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/TableView.h"

class QVCommonButton;

// The ruler's mode on this page: it records the wizard's typing and dragging events.
inline constexpr platform::ui::ScrollSliderType KQVScrollSliderTypeDreamPlanSetting =
    static_cast<platform::ui::ScrollSliderType>(1);

class QVDreamPlanSettingAmountViewController : public QVBaseViewController,
                                               public platform::ui::ScrollSliderDelegate {
  public:
    using AmountNextEventBlock = std::function<void(QVMoney amount)>;
    static constexpr const char* kRulerTitle = "实现梦想的金额(元)";

    ~QVDreamPlanSettingAmountViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void addTextNSNotification();
    void removeTextNSNotification();
    bool isObservingKeyboard() const { return !keyboardTokens_.empty(); }
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHidden(const platform::Notification& note);

    // Shows the matching warning and enables Next only for a valid amount.
    void validateValue(QVMoney amount);
    void handleNextEvent(QVSender sender);

    // ---- The ruler's reports
    void scrollSliderWillBeginEditing(platform::ui::ScrollSlider& slider) override;
    void scrollSliderWillBeginDragging(platform::ui::ScrollSlider& slider) override;
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;

    const AmountNextEventBlock& amountNextEventBlock() const { return amountNextEventBlock_; }
    void setAmountNextEventBlock(AmountNextEventBlock b) { amountNextEventBlock_ = std::move(b); }
    std::weak_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    void setTableView(const std::shared_ptr<platform::ui::TableView>& t) { tableView_ = t; }

    std::shared_ptr<platform::ui::ScrollSlider> scrollSlider() const { return scrollSlider_; }
    std::shared_ptr<platform::ui::View> promptBgView() const { return promptBgView_; }
    std::shared_ptr<platform::ui::Label> promptLabel() const { return promptLabel_; }
    double heightConstraintOfPromptBgView() const { return heightConstraintOfPromptBgView_; }
    // The warning line's top: the ruler's bottom edge.
    double topConstantOfPromptBgView() const { return topConstantOfPromptBgView_; }
    std::shared_ptr<QVCommonButton> nextButton() const { return nextButton_; }
    std::shared_ptr<platform::ui::View> nextBgView() const { return nextBgView_; }

  private:
    std::shared_ptr<QVDreamPlanSettingAmountViewController> self();
    void createScrollSlider();
    // The field's exact amount (hundredths of a yuan in the ruler are fen).
    QVMoney fieldAmount() const;

    std::shared_ptr<platform::ui::ScrollSlider> scrollSlider_;
    std::shared_ptr<platform::ui::View> promptBgView_;
    std::shared_ptr<platform::ui::Label> promptLabel_;
    double heightConstraintOfPromptBgView_ = 27;
    double topConstantOfPromptBgView_ = 0;
    std::shared_ptr<QVCommonButton> nextButton_;
    std::shared_ptr<platform::ui::View> nextBgView_;
    std::weak_ptr<platform::ui::View> firstResponderView_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    AmountNextEventBlock amountNextEventBlock_;
    std::vector<platform::ObserverToken> keyboardTokens_;
    // The bottom inset added to the table while the keyboard is up.
    double keyboardRoom_ = 0;
};
