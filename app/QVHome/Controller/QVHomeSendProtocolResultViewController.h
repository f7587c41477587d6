#pragma once
// QVHomeSendProtocolResultViewController
// The end of the agreement e-mail flow: the address the agreement went to, and a way back
// to the root screen (the bar's back item and the button), which turns the back swipe on
// again.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Label.h"

class QVCommonButton;

inline constexpr const char KQVHomeTotalSendProtocolResult[] = "发送结果";

class QVHomeSendProtocolResultViewController : public QVBaseViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    void setEmail(std::string v) { email_ = std::move(v); }
    const std::string& email() const { return email_; }
    std::shared_ptr<platform::ui::Label> emailLabel() const { return emailLabel_; }
    std::shared_ptr<QVCommonButton> backButton() const { return backButton_; }

    // The content's top: 88 on a notched screen, else under the bar.
    double containViewTopConstraint() const { return containViewTopConstraint_; }

  private:
    double containViewTopConstraint_ = 0;
    std::string email_;
    std::shared_ptr<platform::ui::Label> emailLabel_;
    std::shared_ptr<QVCommonButton> backButton_;
};
