#pragma once
// QVMySettingViewController
// The settings page. For now a base screen with its title and the change-number row; the
// full page comes with its feature. The row opens the phone change by `phoneStatus`:
// 1 the logged-in start, 2 the not-certified message as a toast, 3 the review result.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"

class QVMySettingViewController : public QVBaseViewController {
  public:
    static constexpr const char* kTitle = "设置";

    void viewDidLoad() override;

    std::int64_t phoneStatus() const { return phoneStatus_; }
    void setPhoneStatus(std::int64_t status) { phoneStatus_ = status; }
    const std::string& examiningPhoneNumber() const { return examiningPhoneNumber_; }
    void setExaminingPhoneNumber(std::string number) { examiningPhoneNumber_ = std::move(number); }
    const std::string& notCertifiedMessage() const { return notCertifiedMessage_; }
    void setNotCertifiedMessage(std::string message) { notCertifiedMessage_ = std::move(message); }

    void pushToChangeRegistPhoneNumberViewController();

    std::shared_ptr<platform::ui::Button> changePhoneNumberButton() {
        view();
        return changePhoneNumberButton_;
    }

  private:
    std::int64_t phoneStatus_ = 1;
    std::string examiningPhoneNumber_;
    std::string notCertifiedMessage_;
    std::shared_ptr<platform::ui::Button> changePhoneNumberButton_;
};
