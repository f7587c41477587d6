#pragma once
// A fixed number of side-by-side boxes (six by default) for a short numeric code typed on
// the number pad into a hidden QVLoginPasswordTextField. Box k shows the k-th character;
// typing stops at the box count.
//
// Main thread only. The view is the hidden field's delegate and observes its text-change
// notification (the owner may observe it too); it stops observing when destroyed. With a
// completion block, filling the last box calls the block once with the text, then ends
// input. clearPassword empties the boxes without calling the block.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVLoginPasswordView/QVLoginPasswordTextField.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class QVLoginPasswordView : public platform::ui::View, public platform::ui::TextFieldDelegate {
  public:
    static constexpr long kDefaultPasswordLength = 6;
    using CompletedBlock = std::function<void(const std::string& password)>;

    QVLoginPasswordView();
    explicit QVLoginPasswordView(const platform::ui::Rect& frame);
    void init() override;

    long passwordLength() const { return passwordLength_; }
    // Builds that many boxes (at least 1), replacing those built before.
    void setPasswordLength(long length);
    // Made on first read.
    std::shared_ptr<QVLoginPasswordTextField> passwordTextField();
    // The text typed so far.
    std::string password() const;
    std::vector<std::shared_ptr<platform::ui::Button>>& buttonsArray() { return buttonsArray_; }
    const CompletedBlock& passwordCompletedBlock() const { return passwordCompletedBlock_; }
    void setPasswordCompletedBlock(CompletedBlock b) { passwordCompletedBlock_ = std::move(b); }

    void beginInput();
    void endInput();
    void clearPassword();
    void textDidChange();

    void touchesBegan(const std::vector<platform::ui::Touch>& touches) override;
    void layoutSubviews() override;
    // textField:shouldChangeCharactersInRange:replacementString:
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

  private:
    void buildBoxes();

    long passwordLength_ = kDefaultPasswordLength;
    std::shared_ptr<QVLoginPasswordTextField> passwordTextField_;
    std::vector<std::shared_ptr<platform::ui::Button>> boxes_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttonsArray_;
    CompletedBlock passwordCompletedBlock_;
    platform::ObserverToken textChangeObserver_;
};
