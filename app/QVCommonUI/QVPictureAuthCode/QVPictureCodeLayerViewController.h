#pragma once
// The picture code a page asks for when the server answers an SMS-code request with "enter
// the picture code" (a number whose first few codes are spent, or one guessed at today): a
// layer over the page with the picture (tap it for a new one), a field and 取消 / 确定.
// 确定 with the characters typed hands the page the picture's identifier and the answer, and
// the layer goes; the page sends its code request again with them. 取消 only closes it. The
// box rises while the field edits (QVSmsCodeBox), so it stays above the keyboard.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSmsCodeBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVPictureCodeLayerViewController : public QVBaseViewController,
                                         public platform::ui::TextFieldDelegate {
  public:
    using Answer = std::function<void(const std::string& openId, const std::string& code)>;
    static constexpr const char* kTitle = "请输入图形验证码";
    static constexpr const char* kEmptyWarning = "请输入图形验证码";

    // Lays the layer over the screen's view and asks for a picture.
    static std::shared_ptr<QVPictureCodeLayerViewController> showInViewController(
        const std::shared_ptr<platform::ui::ViewController>& screen, Answer answer);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidEndEditing(platform::ui::TextField& textField) override;

    std::shared_ptr<platform::ui::TextField> codeField() const { return codeField_; }
    std::shared_ptr<platform::ui::Label> warningLabel() const { return warningLabel_; }
    const std::string& openId() const { return openId_; }

  private:
    void askPicture();
    void confirm();
    void close();

    Answer answer_;
    std::string openId_;
    std::shared_ptr<platform::ui::View> box_;
    std::unique_ptr<QVSmsCodeBox> codeBox_;
    std::shared_ptr<platform::ui::Button> pictureButton_;
    std::shared_ptr<platform::ui::TextField> codeField_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
};
