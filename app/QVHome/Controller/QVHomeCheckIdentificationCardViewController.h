#pragma once
// QVHomeCheckIdentificationCardViewController
// The identity check of the agreement e-mail flow: the holder's name and the ID-card
// number, which the server checks against the account. Only a number of 15 or 18 digits
// (the last of 18 may be "X") is sent, without its grouping spaces; a passed check (jump
// type 1) opens the sending page with the returned openId.
//
// Main thread only. The check's completion holds the page weakly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVCommonButton;
class QVTextField;
class QVToastView;

inline constexpr const char KQVHomeTotalAssetsCheckIdentifyCard[] = "身份验证";
inline constexpr const char KQVIdentifyCardEmptyTip[] = "您输入的身份证号不能为空";
inline constexpr const char KQVIdentifyCardShortTip[] = "您输入的身份证号过短";
inline constexpr const char KQVIdentifyCardMalformedTip[] = "请输入15位或18位身份证号";

class QVHomeCheckIdentificationCardViewController : public QVBaseViewController,
                                                    public platform::ui::TextFieldDelegate {
  public:
    QVHomeCheckIdentificationCardViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;
    void handleBackEvent(QVSender sender) override;

    void setName(std::string v) { name_ = std::move(v); }
    const std::string& name() const { return name_; }
    void setInvestId(std::string v) { investId_ = std::move(v); }
    const std::string& investId() const { return investId_; }
    void setEmail(std::string v) { email_ = std::move(v); }
    const std::string& email() const { return email_; }
    void setProtocolType(std::int64_t v) { protocolType_ = v; }
    std::int64_t protocolType() const { return protocolType_; }
    // 1: a passed check continues to the sending page.
    void setHomeCheckIdentificationCardJumpType(std::uint64_t v) { jumpType_ = v; }
    std::uint64_t homeCheckIdentificationCardJumpType() const { return jumpType_; }

    void changeTextField();
    void handleNextStepEvent();
    void checkIdentifyCardNetRequest();
    void handleConnectionSuccess(const std::shared_ptr<QVBaseResponse>& response);

    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    bool textFieldShouldBeginEditing(platform::ui::TextField& textField) override;

    std::shared_ptr<QVTextField> identifyCardTextField() const { return identifyCardTextField_; }
    std::shared_ptr<QVCommonButton> nextStepButton() const { return nextStepButton_; }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Label> nameLabel() const { return nameLabel_; }
    std::shared_ptr<platform::ui::View> nameRow() const { return nameRow_; }
    std::shared_ptr<platform::ui::View> cardRow() const { return cardRow_; }
    // The next button's offset (-2 on the smallest screens) and the tips' top (88 on a
    // notched screen, else under the bar).
    double nextStepButtonLayoutConstraint() const { return nextStepButtonLayoutConstraint_; }
    double tipsLabelTopConstraint() const { return tipsLabelTopConstraint_; }

    // With the keyboard up on a short screen (320 x 480) the Next button is lifted onto the
    // keyboard's top, the two rows with it as far as the room under the bar (or the tips) allows,
    // the gap above the button taking the rest; the keyboard's hide puts them back.
    void keyboardWillShow(const platform::ui::Rect& keyboardInWindow);
    void keyboardWillHidden();

  private:
    void showTips(const std::string& text);
    void liftForKeyboard(double rows, double button);
    double rowsLift_ = 0;
    double buttonLift_ = 0;
    std::shared_ptr<platform::ui::View> nameRow_;
    std::shared_ptr<platform::ui::View> cardRow_;

    std::string name_;
    std::string investId_;
    std::string email_;
    std::int64_t protocolType_ = 0;
    std::uint64_t jumpType_ = 0;
    double nextStepButtonLayoutConstraint_ = 0;
    double tipsLabelTopConstraint_ = 0;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<QVTextField> identifyCardTextField_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<platform::ui::ImageView> warningImageView_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<QVToastView> toastView_;
    std::shared_ptr<QVBaseRequest> request_;
    platform::ObserverToken textObserver_;
};
