#pragma once
// QVSecurityVerificationViewController
// The choice of how the user proves ownership of the account during a phone change: the
// payment password or an SMS code to the registered number. Without login (accountStatus
// 1) the password status is asked once on load; logged in (2) the pay status is asked on
// each press of the password way. A user without a payment password is told so.
//
// Main thread only. Requests hold the screen weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/LayoutConstraint.h"

inline constexpr const char KQVSecurityVerification[] = "安全验证";

class QVSecurityVerificationViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void setupSubViews();

    std::int64_t accountStatus() const { return accountStatus_; }
    void setAccountStatus(std::int64_t status) { accountStatus_ = status; }
    const std::optional<std::string>& changingPhoneNumber() const { return changingPhoneNumber_; }
    void setChangingPhoneNumber(std::optional<std::string> number) {
        changingPhoneNumber_ = std::move(number);
    }
    const std::optional<std::string>& oldPhoneNumber() const { return oldPhoneNumber_; }
    void setOldPhoneNumber(std::optional<std::string> number) {
        oldPhoneNumber_ = std::move(number);
    }
    std::uint64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr();
    platform::ui::LayoutConstraintPtr viewTopConstraint() { return loaded(viewTopConstraint_); }
    std::shared_ptr<QVCommonButton> passwordButton() { return loaded(passwordButton_); }
    std::shared_ptr<QVCommonButton> oldPhoneButton() { return loaded(oldPhoneButton_); }

    void handlePasswordVerificationEvent(QVSender sender);
    void handleOldPhoneNumberVerificationEvent(QVSender sender);
    void jumpToVerifyPayPasswordOfChangePhoneViewController();
    void handleGetBasicInfoEvent();
    void handleGetBasicInfResponse(const nlohmann::json& data);
    void handleGetBuyStatusResponse(const nlohmann::json& data);
    void handleShowSettingPayPasswordViewEvent();
    void handleShowDialogViewController();

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    std::int64_t accountStatus_ = 0;
    std::optional<std::string> changingPhoneNumber_;
    std::optional<std::string> oldPhoneNumber_;
    std::uint64_t paymentPasswordStatus_ = 0;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    platform::ui::LayoutConstraintPtr viewTopConstraint_;
    std::shared_ptr<QVCommonButton> passwordButton_;
    std::shared_ptr<QVCommonButton> oldPhoneButton_;
};
