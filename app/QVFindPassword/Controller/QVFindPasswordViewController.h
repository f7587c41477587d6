#pragma once
// QVFindPasswordViewController
// The reset of a forgotten payment password: the screen shows the holder's registered name,
// the user types the identity-card number, the server checks the pair
// ("password/forgetPaymentPassword", 154), an SMS code goes to the registered phone through
// the SMS sheet (request type 6) and the server checks it ("password/checkPaymentPwdAuthCode",
// 156). Then the opener's callback runs; every opener pushes the set-password screen there.
//
// Guarantees:
//  - Main thread only; replies arrive through the delegate, and a released screen gets none.
//  - A logged-out session sends neither request.
//  - The name request's completion holds the screen weakly.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVFindPassword/View/PayActionViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

inline constexpr const char KQVFindPayPassword[] = "找回支付密码";

class QVFindPasswordViewController : public QVBaseViewController,
                                     public platform::ui::TextFieldDelegate,
                                     public PayActionViewControllerDelegate,
                                     public QVConnectionItemDelegate {
  public:
    using FindPasswordCallBackBlock = std::function<void()>;
    static constexpr const char* kTitle = KQVFindPayPassword;
    static constexpr const char* kSmsTitle = "找回支付密码需要短信确认";
    static constexpr std::uint64_t kSmsRequestType = 6;

    ~QVFindPasswordViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;

    const FindPasswordCallBackBlock& findPasswordCallBackBlock() const {
        return findPasswordCallBackBlock_;
    }
    void setFindPasswordCallBackBlock(FindPasswordCallBackBlock block) {
        findPasswordCallBackBlock_ = std::move(block);
    }

    // ---- Field
    bool textFieldShouldBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidEndEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void handleTextFieldValueChangeEvent(QVSender sender);

    // ---- Steps
    void handleNextStepButtonEvent(QVSender sender);
    void forgetPayPasswordNetRequest();
    void setIsShowSmsCheckView(bool show);
    bool isShowSmsCheckView() const { return isShowSmsCheckView_; }
    void verificationCode(const std::string& code) override;
    void cancel() override;
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void sendEmailNetRequest();
    void handleHomeLoadEmailSuccess(const nlohmann::json& data);
    void setIsShowTextFieldKeyBoard(bool show);
    bool isShowTextFieldKeyBoard() const { return isShowTextFieldKeyBoard_; }

    // ---- Outlets (the view loads on first read)
    std::shared_ptr<platform::ui::View> containerView() { return loaded(containerView_); }
    // Below the bar, clipping: the form rises within it while the keyboard is up.
    std::shared_ptr<platform::ui::View> formStage() { return loaded(formStage_); }
    platform::ui::LayoutConstraintPtr containerViewTopLayoutConstraint() {
        return loaded(containerViewTopLayoutConstraint_);
    }
    std::shared_ptr<platform::ui::Label> nameLabel() { return loaded(nameLabel_); }
    std::shared_ptr<QVTextField> identifyCardTextField() { return loaded(identifyCardTextField_); }
    std::shared_ptr<platform::ui::ImageView> tripsImageView() { return loaded(tripsImageView_); }
    std::shared_ptr<platform::ui::Label> tripsLabel() { return loaded(tripsLabel_); }
    std::shared_ptr<QVCommonButton> nextStepButton() { return loaded(nextStepButton_); }
    std::shared_ptr<PayActionViewController> payActionViewController() const {
        return payActionViewController_;
    }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void setupSubviews();
    void showTrips(const std::string& text);
    void hideTrips();
    void sendConnectionItem(const std::string& url, const std::string& body, QVConnectionType type,
                            bool limitTime);

    FindPasswordCallBackBlock findPasswordCallBackBlock_;
    bool isShowTextFieldKeyBoard_ = false;
    bool isShowSmsCheckView_ = false;
    std::shared_ptr<PayActionViewController> payActionViewController_;
    std::shared_ptr<platform::ui::View> formStage_;
    std::shared_ptr<platform::ui::View> containerView_;
    platform::ui::LayoutConstraintPtr containerViewTopLayoutConstraint_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<QVTextField> identifyCardTextField_;
    std::shared_ptr<platform::ui::ImageView> tripsImageView_;
    std::shared_ptr<platform::ui::Label> tripsLabel_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
};
