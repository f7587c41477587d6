#pragma once
// QVDialogWithDetailedDescriptionViewController
// A card explaining an allowance campaign: a title, a message (line spacing 4), two pairs
// of a label and a rate (the product's own yield, the platform's allowance), a closing
// remark, and one or two buttons. Its user adds it as a child over a screen and closes it
// from okButtonBlock (and cancelButtonBlock in the two-button layout); the one-button
// layout leads to the OK action. Both setters load the view first, so they may be called
// right after creation.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

class QVDialogWithDetailedDescriptionViewController : public platform::ui::ViewController {
  public:
    using ButtonBlock = std::function<void(platform::ui::Control& sender)>;

    void loadView() override;
    // Rounded card; 35-point side margins on the 320-point-wide screens.
    void viewDidLoad() override;

    void setDiaglogTitle(const std::string& title, const std::string& message,
                         const std::string& moneyManagement, const std::string& moneyManagementRate,
                         const std::string& platformAllowance,
                         const std::string& platformAllowanceRate,
                         const std::string& descriptionLabel);
    // Two non-empty titles give the two-button row; otherwise the one-button row with the
    // OK title.
    void setOKButtonTitle(const std::string& okTitle, const std::string& cancelButtonTitle);
    void handleOKEvent(platform::ui::Control& sender);
    void handleCancelEvent(platform::ui::Control& sender);

    const std::string& titleText() const { return titleText_; }
    const std::string& messageText() const { return messageText_; }

    ButtonBlock okButtonBlock;
    ButtonBlock cancelButtonBlock;

    std::shared_ptr<platform::ui::View> containerView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> messageLabel;
    std::shared_ptr<platform::ui::Label> moneyManagementLabel;
    std::shared_ptr<platform::ui::Label> moneyManagementRateLabel;
    std::shared_ptr<platform::ui::Label> platformAllowanceLabel;
    std::shared_ptr<platform::ui::Label> platformAllowanceRateLabel;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::Button> okButton;
    std::shared_ptr<platform::ui::Button> cancelButton;
    std::shared_ptr<platform::ui::ImageView> verlineImageView;
    std::shared_ptr<platform::ui::Button> singleButton;
    platform::ui::LayoutConstraintPtr containerLeftLayoutConstraint;
    platform::ui::LayoutConstraintPtr containerRightLayoutConstraint;

  private:
    std::string titleText_;
    std::string messageText_;
};
