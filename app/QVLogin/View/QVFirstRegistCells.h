#pragma once
// The rows of login step one. Each is a table cell made from its interface file (named
// after its class, registered here) and fetched with QVBaseUICommon::cellFromIdentifier,
// the class name being the identifier. A row reports taps through its block properties
// (called only when set) and holds no flow logic; the screen configures it.
//
// Row heights are class operations chosen by QVDeviceInfo::deviceScreenSizeType (classes
// 0 to 5). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTextField/QVTextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

// Registers the interface files of every step-one row (also done when the rows are linked).
void QVRegisterFirstRegistCellNibs();

// The mobile-number entry.
class QVFirstRegistPhoneNumberInputCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistPhoneNumberInputCell";
    static constexpr const char* kPlaceholder = "请输入手机号注册或登录";
    explicit QVFirstRegistPhoneNumberInputCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // Mode 0 (login) or 1 (phone binding).
    static double cellHeight(long firstRegistViewControllerType);

    // Hides the clear button, empties the field and sets the 15-point system font back.
    void handleClearButtonEvent(platform::ui::Control& sender);

    std::shared_ptr<QVTextField> phoneNumberTextField;
    std::shared_ptr<platform::ui::Button> clearButton;
    platform::ui::LayoutConstraintPtr phoneNumberTextFieldTopConstraint;
};

// The warning line: icon and text, both hidden when there is no warning.
class QVFirstRegistWarningCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistWarningCell";
    explicit QVFirstRegistWarningCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 46; }

    std::shared_ptr<platform::ui::ImageView> noticeIcon;
    std::shared_ptr<platform::ui::Label> noticeLabel;
};

// The graphic-captcha entry with the captcha picture as the button's background.
class QVFirstRegistVerificationInputCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistVerificationInputCell";
    static constexpr const char* kPlaceholder = "请输入图形验证码";
    explicit QVFirstRegistVerificationInputCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 46; }

    void handleVerificationButtonEvent(platform::ui::Control& sender);

    std::function<void()> verificationButtonEventBlock;

    std::shared_ptr<QVTextField> verificationTextField;
    std::shared_ptr<platform::ui::Button> verficationBtn;
    std::shared_ptr<platform::ui::View> lineView;
};

// The agreement box, the send button and the two agreement links.
class QVFirstRegistButtonCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistButtonCell";
    explicit QVFirstRegistButtonCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight();

    // Toggles the box, then enables the send button exactly when the box is selected.
    void handleAgreeButtonEvent(platform::ui::Control& sender);
    void handleRegistButtonEvent(platform::ui::Control& sender);
    void handleServiceAgreementButtonEvent(platform::ui::Control& sender);
    void handlePrivacyPolicyButtonEvent(platform::ui::Control& sender);

    std::function<void()> registButtonEventBlock;
    std::function<void()> serviceAgreementButtonEventBlock;
    std::function<void()> privacyPolicyButtonEventBlock;

    std::shared_ptr<platform::ui::Button> agreeButton;
    std::shared_ptr<platform::ui::Button> leftButton;   // service agreement
    std::shared_ptr<platform::ui::Button> rightButton;  // privacy policy
    std::shared_ptr<platform::ui::Button> registButton;
    platform::ui::LayoutConstraintPtr registButtonTopConstraint;
    platform::ui::LayoutConstraintPtr agreeBtnWidthConstraint;
};

// The link for users whose old number is out of use.
class QVFirstRegistOldPhoneUnavailableCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistOldPhoneUnavailableCell";
    static constexpr const char* kContentText = "原手机号不可用？";
    explicit QVFirstRegistOldPhoneUnavailableCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 42; }

    void handleJumpToChangePhoneNumberEvent(platform::ui::Control& sender);
    // Pressed look: icon and text at 0.7 while the press lasts.
    void handleLongPressEvent(platform::ui::GestureRecognizer& recognizer);

    std::function<void()> jumpToChangePhoneNumberEventBlock;

    std::shared_ptr<platform::ui::Button> cellBtn;
    std::shared_ptr<platform::ui::Label> contentLabel;
    std::shared_ptr<platform::ui::ImageView> iconImage;
    platform::ui::LayoutConstraintPtr iconTralingConstraint;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPressGestureRecognizer;
};

// The text above the WeChat button.
class QVFirstRegistThirdPartyDescriptionCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistThirdPartyDescriptionCell";
    static constexpr const char* kDescriptionText = "其他登录方式";
    explicit QVFirstRegistThirdPartyDescriptionCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // YES: no captcha row on the screen.
    static double cellHeight(bool verificationHidden);

    std::shared_ptr<platform::ui::Label> descriptionLabel;
    platform::ui::LayoutConstraintPtr descriptionLabelTopConstraint;
};

// The WeChat login button.
class QVFirstRegistThirdPartyRegistCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistThirdPartyRegistCell";
    explicit QVFirstRegistThirdPartyRegistCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static double cellHeight() { return 95; }

    // Calls the block with 1 (WeChat).
    void handleWechatButtonEvent(platform::ui::Control& sender);

    std::function<void(long thirdPartyType)> thirdPartyButtonEventBlock;

    std::shared_ptr<platform::ui::Button> wechatButton;
};

// The picture at the bottom; the screen gives it the remaining height.
class QVFirstRegistBottomCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVFirstRegistBottomCell";
    explicit QVFirstRegistBottomCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;

    std::shared_ptr<platform::ui::ImageView> bottomImageView;
    platform::ui::LayoutConstraintPtr imageViewBottomConstraint;
};
