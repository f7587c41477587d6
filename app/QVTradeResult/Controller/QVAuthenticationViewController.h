#pragma once
// QVAuthenticationViewController
// Real-name certification before buying ("实名认证"): the legal name and the identity-card
// number, checked locally (name given, number given and at least 15 characters, at most
// 18 kept), then sent RSA-encrypted with the older protocol ("cmbc/v2/loadCertification",
// connection type 219). On success the page runs authenticationCompeletBlock and pops
// itself; a refusal shows the server's message under the fields and, when the server
// offers it, a button to the debit-card binding page (code 1000, opened by name).
//
// Main thread only. Releasing the page drops its pending request.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVCommonButton;

// The binding page, opened by name with its QVBindBankcardType (std::int64_t).
inline constexpr const char KQVAuthenticationBindCardPageName[] = "QVBindCardViewController";

class QVAuthenticationViewController : public QVBaseViewController,
                                       public platform::ui::TextFieldDelegate,
                                       public QVConnectionItemDelegate {
  public:
    static constexpr const char* kTitle = "实名认证";
    static constexpr const char* kEmptyNameMessage = "您输入的真实姓名不能为空";
    static constexpr const char* kEmptyIdMessage = "您输入的身份证号不能为空";
    static constexpr const char* kShortIdMessage = "您输入的身份证号过短";
    static constexpr const char* kCallTitle = "呼叫客服";
    static constexpr std::size_t kIdMaxLength = 18;
    static constexpr std::size_t kIdMinLength = 15;
    static constexpr std::int64_t kBindBankcardTypeBuy = 1000;

    ~QVAuthenticationViewController() override;

    void viewDidLoad() override;

    void setAuthenticationCompeletBlock(std::function<void()> block) {
        authenticationCompeletBlock_ = std::move(block);
    }

    // ---- Actions
    void handleNextStepButtonEvent(QVSender sender);
    void handleGotoBindCardEvent(QVSender sender);
    void handleCallServicePhone(QVSender sender);
    void handleBackButtonEvent(QVSender sender);
    void textFieldDidChange(QVSender sender);
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    // ---- Request
    void authenticationNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleAuthenticationResponse(const nlohmann::json& dictionary);

    std::shared_ptr<platform::ui::TextField> nameTextField() const { return nameTextField_; }
    std::shared_ptr<platform::ui::TextField> idNumberTextField() const {
        return idNumberTextField_;
    }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Button> jumpButton() const { return jumpButton_; }

  private:
    void showTips(const std::string& text);
    void hideTips();

    std::function<void()> authenticationCompeletBlock_;
    std::shared_ptr<platform::ui::TextField> nameTextField_;
    std::shared_ptr<platform::ui::TextField> idNumberTextField_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> jumpButton_;
    std::shared_ptr<platform::ui::Button> serviceButton_;
};
