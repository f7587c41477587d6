#pragma once
// QVHomeDownloadProtocolViewController
// The first page of the agreement e-mail flow: it loads the stored contract address into
// its field, lets the user correct it, checks its form, asks for confirmation ("发送确认")
// and opens the identity check with the holder's name, investId, the address and
// protocolType. The opener sets investId and protocolType (1 current-assets entry, 2
// add-rate plan, or what a web page passes).
//
// Main thread only. The address request's completion and the dialog's blocks hold the page
// weakly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVCommonButton;
class QVToastView;

inline constexpr const char KQVHomeDownloadProtocolTitle[] = "发送协议";

class QVHomeDownloadProtocolViewController : public QVBaseViewController,
                                             public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = KQVHomeDownloadProtocolTitle;

    QVHomeDownloadProtocolViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;

    const std::string& investId() const { return investId_; }
    void setInvestId(std::string v) { investId_ = std::move(v); }
    long protocolType() const { return protocolType_; }
    void setProtocolType(long v) { protocolType_ = v; }
    const std::string& name() const { return name_; }

    void sendEmailNetRequest();
    void handleConnectionSuccess(const std::shared_ptr<QVBaseResponse>& response);
    void changeTextField();
    void handelNextStepButtonEvent();
    void showDialogViewController(const std::shared_ptr<QVDialogViewController>& dialog);

    std::shared_ptr<platform::ui::TextField> emailTextField() const { return emailTextField_; }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<QVCommonButton> nextStepButton() const { return nextStepButton_; }

    bool textFieldShouldBeginEditing(platform::ui::TextField& textField) override;

  private:
    std::string investId_;
    long protocolType_ = 0;
    std::string name_;
    std::shared_ptr<platform::ui::TextField> emailTextField_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<QVToastView> toastView_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
    std::shared_ptr<platform::ui::Label> noticeLabel_;
    platform::ObserverToken textObserver_;
};
