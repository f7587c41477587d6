#pragma once
// QVMySettingViewController
// The settings page. For now a base screen with its title, the change-number row and the
// payment-password and biometric rows; the full page comes with its feature. The
// change-number row opens the phone change by `phoneStatus`: 1 the logged-in start, 2 the
// not-certified message as a toast, 3 the review result.
//
// The password rows follow the pre-trade status check, asked again on every appearance:
// without a payment password one row sets it (the SMS sheet first, then the set-password
// screen); with one, two rows change it and reset it. Until the status has arrived none of
// them shows. The biometric row opens the biometric settings, when that screen is
// registered; otherwise it is hidden.
//
// Main thread only; the status request's completion holds the page weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"

class QVPaymentMgr;

class QVMySettingViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "设置";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::int64_t phoneStatus() const { return phoneStatus_; }
    void setPhoneStatus(std::int64_t status) { phoneStatus_ = status; }
    const std::string& examiningPhoneNumber() const { return examiningPhoneNumber_; }
    void setExaminingPhoneNumber(std::string number) { examiningPhoneNumber_ = std::move(number); }
    const std::string& notCertifiedMessage() const { return notCertifiedMessage_; }
    void setNotCertifiedMessage(std::string message) { notCertifiedMessage_ = std::move(message); }

    void pushToChangeRegistPhoneNumberViewController();

    // ---- Payment password and biometrics
    // 1 when the user has a payment password; absent until the status check has answered.
    std::optional<std::uint64_t> paymentPasswordStatus() const { return paymentPasswordStatus_; }
    void setPaymentPasswordStatus(std::optional<std::uint64_t> status);
    void loadPaymentPasswordStatus();
    void pushToSetPayPasswordViewController();
    void pushToModifyPasswordViewController();
    void pushToFindPasswordViewController();
    void pushToTouchIDSettingViewController();

    std::shared_ptr<platform::ui::Button> setPayPasswordButton() {
        view();
        return setPayPasswordButton_;
    }
    std::shared_ptr<platform::ui::Button> modifyPayPasswordButton() {
        view();
        return modifyPayPasswordButton_;
    }
    std::shared_ptr<platform::ui::Button> findPayPasswordButton() {
        view();
        return findPayPasswordButton_;
    }
    std::shared_ptr<platform::ui::Button> touchIDSettingButton() {
        view();
        return touchIDSettingButton_;
    }

    std::shared_ptr<platform::ui::Button> changePhoneNumberButton() {
        view();
        return changePhoneNumberButton_;
    }

  private:
    std::int64_t phoneStatus_ = 1;
    std::string examiningPhoneNumber_;
    std::string notCertifiedMessage_;
    std::shared_ptr<platform::ui::Button> changePhoneNumberButton_;
    std::optional<std::uint64_t> paymentPasswordStatus_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<platform::ui::Button> setPayPasswordButton_;
    std::shared_ptr<platform::ui::Button> modifyPayPasswordButton_;
    std::shared_ptr<platform::ui::Button> findPayPasswordButton_;
    std::shared_ptr<platform::ui::Button> touchIDSettingButton_;
};
