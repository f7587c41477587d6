#pragma once
// PayActionViewController
// The SMS-code sheet laid over a screen: it asks for a code sent to the logged-in user's
// registered phone (the SMS request type is the caller's), runs a 30-second resend
// countdown and hands the typed code to its delegate, which checks it and removes the
// sheet. The sheet never removes itself.
//
// Guarantees:
//  - Main thread only: setup, the delayed first send (0.5 s after the view loads), the
//    countdown's 1 s ticks on the main run loop and the request's reply.
//  - codeType 0 requests no code: the send button keeps its 30-second title, disabled.
//  - The code field takes at most six characters; confirm sends nothing while it is empty.
//  - Every appearance restarts the countdown at 30 without a new request; destroying the
//    sheet closes the timer and drops its request, so nothing reaches a released sheet.
//  - The delegate is held weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVTextInputBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class PayActionViewControllerDelegate {
  public:
    virtual ~PayActionViewControllerDelegate() = default;
    // The code the user confirmed; the delegate checks it and removes the sheet when right.
    virtual void verificationCode(const std::string& code) { (void)code; }
    // The user gave up; the delegate removes the sheet.
    virtual void cancel() {}
};

class PayActionViewController : public platform::ui::ViewController,
                                public platform::ui::TextFieldDelegate,
                                public QVConnectionItemDelegate,
                                public QVCountTimeTimerDelegate {
  public:
    static constexpr const char* KQVPayActionDefaultTitle = "本次交易需要短信确认";
    static constexpr long kCountDownSeconds = 30;
    static constexpr std::size_t kCodeMaxLength = 6;

    ~PayActionViewController() override;

    // Creates the sheet, keeps the title for its heading, sizes it to the parent's view and
    // adds it as the parent's child with its view on top. The caller keeps the sheet.
    static std::shared_ptr<PayActionViewController> initAndShowInParentViewController(
        const std::shared_ptr<platform::ui::ViewController>& parentViewController,
        std::weak_ptr<PayActionViewControllerDelegate> delegate, std::uint64_t codeType,
        std::optional<std::string> title);
    // Takes the sheet's view out of the tree and the sheet from its parent (if any).
    void removePayActionViewFromParentViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;

    // ---- Actions
    void btnSentCode(QVSender sender);
    void btnSelect(QVSender sender);
    void btnCancel(QVSender sender);
    void handleTextInputBarCancelEvent(QVSender sender);
    void textFieldCodeChange(QVSender sender);
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    // ---- Countdown and request
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void netQVAuthCodeRequestBuilder();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    // The phone number with characters 4 to 7 replaced by "****".
    static std::string maskedPhoneNumber(const std::string& phoneNumber);

    // ---- Properties
    std::shared_ptr<PayActionViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PayActionViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::uint64_t codeType() const { return codeType_; }
    void setCodeType(std::uint64_t type) { codeType_ = type; }
    const std::optional<std::string>& titleText() const { return title_; }
    long vCodeTimes() const { return vCodeTimes_; }
    long vCodeNumber() const { return vCodeNumber_; }
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }

    // ---- Outlets (the view loads on first read)
    std::shared_ptr<platform::ui::View> backgroundView() { return loaded(backgroundView_); }
    std::shared_ptr<platform::ui::Label> textTitle() { return loaded(textTitle_); }
    std::shared_ptr<platform::ui::Label> textTelTitle() { return loaded(textTelTitle_); }
    std::shared_ptr<platform::ui::ImageView> imgCodeBg() { return loaded(imgCodeBg_); }
    std::shared_ptr<platform::ui::TextField> textFieldCode() { return loaded(textFieldCode_); }
    std::shared_ptr<platform::ui::Button> btnSentCodeButton() { return loaded(btnSentCode_); }
    std::shared_ptr<platform::ui::Button> btnCancelButton() { return loaded(btnCancel_); }
    std::shared_ptr<platform::ui::Button> btnSelectB() { return loaded(btnSelectB_); }
    std::shared_ptr<QVTextInputBar> textInputBar() { return loaded(textInputBar_); }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void setupSubviews();
    // While the code field has the keyboard, the card rises so that its buttons clear the
    // keyboard and its accessory bar, never above the status bar; it goes back after.
    void placeCardForKeyboard(double keyboardTop);
    double cardRestY_ = 0;
    void showSendButtonCounting(long seconds);

    std::weak_ptr<PayActionViewControllerDelegate> delegate_;
    std::uint64_t codeType_ = 0;
    std::optional<std::string> title_;
    std::shared_ptr<QVCountTimeTimer> timer_;
    long vCodeTimes_ = 0;
    long vCodeNumber_ = kCountDownSeconds;

    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::Label> textTitle_;
    std::shared_ptr<platform::ui::Label> textTelTitle_;
    std::shared_ptr<platform::ui::ImageView> imgCodeBg_;
    std::shared_ptr<platform::ui::TextField> textFieldCode_;
    std::shared_ptr<platform::ui::Button> btnSentCode_;
    std::shared_ptr<platform::ui::Button> btnCancel_;
    std::shared_ptr<platform::ui::Button> btnSelectB_;
    std::shared_ptr<QVTextInputBar> textInputBar_;
};
