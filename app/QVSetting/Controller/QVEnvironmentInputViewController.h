#pragma once
// QVEnvironmentInputViewController
// The custom-root page of the environment switch: the API root and the web root. A field
// that begins editing is filled with its stored root, or else the default custom root (a
// build setting). OK stores the custom environment with both roots and calls the click
// block, which applies it; a root that is empty or not an http(s) address is refused with a message
// and nothing is stored. Cancel closes the page and changes nothing.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

// Why a root is refused (nullopt: accepted).
std::optional<std::string> QVEnvironmentRootProblem(const std::string& root);

class QVEnvironmentInputViewController : public QVBaseViewController,
                                         public platform::ui::TextFieldDelegate {
  public:
    using EnvironmentInputClickBlock = std::function<void()>;

    void viewDidLoad() override;

    // Sizes the page to the host's view and presents it over the host, animated.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    const EnvironmentInputClickBlock& environmentInputClickBlock() const {
        return environmentInputClickBlock_;
    }
    void setEnvironmentInputClickBlock(EnvironmentInputClickBlock block) {
        environmentInputClickBlock_ = std::move(block);
    }
    void handleOKEvent();
    void handleCancelEvent();

    std::shared_ptr<platform::ui::TextField> interfaceTextfield() const {
        return interfaceTextfield_;
    }
    std::shared_ptr<platform::ui::TextField> h5Textfield() const { return h5Textfield_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }

    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;

  private:
    EnvironmentInputClickBlock environmentInputClickBlock_;
    std::shared_ptr<platform::ui::TextField> interfaceTextfield_;
    std::shared_ptr<platform::ui::TextField> h5Textfield_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> okButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
};
