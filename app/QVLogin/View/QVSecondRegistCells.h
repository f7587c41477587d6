#pragma once
// The rows of login step two. Each is a table cell made from its interface file (named
// after its class, registered here) and fetched with QVBaseUICommon::cellFromIdentifier,
// the class name being the identifier. Taps reach the screen through block properties
// (called only when set); the screen configures the rows. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVLoginPasswordView/QVLoginPasswordView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

// Registers the interface files of every step-two row (also done when the rows are linked).
void QVRegisterSecondRegistCellNibs();

// The phone number the code went to, the resend button and the SMS-up button.
class QVSecondRegistSendMsgCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistSendMsgCell";
    using EventBlock = std::function<void()>;
    explicit QVSecondRegistSendMsgCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight();
    // The phone label's leading distance by screen-size class (45 once the SMS-up button
    // shows).
    static double phoneNumberLeading();

    std::shared_ptr<platform::ui::Label> phoneNumberLabel;
    std::shared_ptr<QVCommonButton> verifyCodeButton;
    std::shared_ptr<QVCommonButton> messageLoginButton;
    platform::ui::LayoutConstraintPtr phoneNumberLabelLeadingConstraint;
    platform::ui::LayoutConstraintPtr phoneNumberLabelTopConstraint;
    EventBlock verifyCodeButtonEventBlock;
    EventBlock messageLoginButtonEventBlock;
};

// The six code boxes.
class QVSecondRegistPasswordCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistPasswordCell";
    explicit QVSecondRegistPasswordCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight();

    std::shared_ptr<QVLoginPasswordView> loginPasswordView;
};

// The warning line: icon and text, hidden when there is no warning.
class QVSecondRegistWarningCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistWarningCell";
    explicit QVSecondRegistWarningCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // 0 without a warning; else 28 on screen-size classes 3 and 4, 24 on the others.
    static double cellHeight(const std::string& warning);

    std::shared_ptr<platform::ui::ImageView> noticeIcon;
    std::shared_ptr<platform::ui::Label> noticeLabel;
    platform::ui::LayoutConstraintPtr noticeLabelTopConstraint;
};

// The line for a number that has no account yet.
class QVSecondRegistNewAccountCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistNewAccountCell";
    explicit QVSecondRegistNewAccountCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 31; }

    std::shared_ptr<platform::ui::Label> descriptionLabel;
};

// A fixed hint about the code.
class QVSecondRegistInfomationCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistInfomationCell";
    static constexpr const char* kInformationText = "验证码将以短信形式发送到您的手机，请注意查收";
    explicit QVSecondRegistInfomationCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 39; }

    std::shared_ptr<platform::ui::Label> informationLabel;
};

// The picture at the foot of the screen.
class QVSecondRegistBottomCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSecondRegistBottomCell";
    explicit QVSecondRegistBottomCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;

    std::shared_ptr<platform::ui::ImageView> bottomImageView;
    platform::ui::LayoutConstraintPtr bottomImageViewBottomConstraint;
};
