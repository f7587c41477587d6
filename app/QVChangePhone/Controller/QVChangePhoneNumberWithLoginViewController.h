#pragma once
// QVChangePhoneNumberWithLoginViewController
// The logged-in start of a phone-number change (opened from settings): the new number and
// the agreement tick; Next checks the number with the server and opens the SMS-code screen
// for the new number.
//
// Main thread only. The check holds the screen weakly: a reply after the screen is gone
// does nothing. The error strip stays until the field's next message replaces or hides it.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"

inline constexpr const char KQVChangePhoneNumber[] = "更换手机号";

class QVChangePhoneNumberWithLoginViewController : public QVBaseViewController,
                                                   public platform::ui::TextFieldDelegate {
  public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupSubViews();
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void handleCheckBoxClickAction(QVSender sender);
    void handleJumpToChangeAgreementEvent(QVSender sender);
    void handleJumpToVerificationNewPhoneNumberEvent(QVSender sender);
    void handleCheckInputPhoneNumberResponse(const nlohmann::json& data);
    void checkNextButtonStatus();
    void buriedPointEvent(QVSender sender);
    void handleTapEvent();

    std::shared_ptr<QVTextField> phoneNumberTextField() { return loaded(phoneNumberTextField_); }
    std::shared_ptr<platform::ui::Button> checkBoxButton() { return loaded(checkBoxButton_); }
    std::shared_ptr<platform::ui::Button> changeAgreementButton() {
        return loaded(changeAgreementButton_);
    }
    std::shared_ptr<QVCommonButton> nextStepButton() { return loaded(nextStepButton_); }
    std::shared_ptr<platform::ui::View> errorView() { return loaded(errorView_); }
    std::shared_ptr<platform::ui::Label> errorLabel() { return loaded(errorLabel_); }
    platform::ui::LayoutConstraintPtr viewTopConstraint() { return loaded(viewTopConstraint_); }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    std::shared_ptr<QVTextField> phoneNumberTextField_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> changeAgreementButton_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
    std::shared_ptr<platform::ui::View> errorView_;
    std::shared_ptr<platform::ui::Label> errorLabel_;
    platform::ui::LayoutConstraintPtr viewTopConstraint_;
};
