#pragma once
// A two-button bar (left and right text buttons side by side, each half the width) shown
// above the keyboard.
//
// Main thread only. Each side has at most one action at a time: setting an item removes
// the previous target's action from the button and adds the new one when both target and
// action are given. Targets are held weakly (QVTargetAction): a screen that owns the bar
// and is its target still goes away.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

inline constexpr std::uint32_t KQVLeftBarBackgroundColor = 0xFFF6F6F6;
inline constexpr std::uint32_t KQVLeftBarTextColor = 0xFF999999;

class QVTextInputBar : public platform::ui::View {
  public:
    QVTextInputBar();
    explicit QVTextInputBar(const platform::ui::Rect& frame);
    void init() override;

    std::shared_ptr<platform::ui::Button> leftButton() const { return leftButton_; }
    std::shared_ptr<platform::ui::Button> rightButton() const { return rightButton_; }
    // The stored target and action of each side (empty when none).
    const QVTargetAction& leftBarItemAction() const { return left_.action; }
    const QVTargetAction& rightBarItemAction() const { return right_.action; }
    std::shared_ptr<const void> leftBarItemTarget() const { return left_.action.target(); }
    std::shared_ptr<const void> rightBarItemTarget() const { return right_.action.target(); }

    void setLeftBarItemText(const std::string& text, QVTargetAction action);
    void setRightBarItemText(const std::string& text, QVTargetAction action);
    template <class T, class C>
    void setLeftBarItemText(const std::string& text, const std::shared_ptr<T>& target,
                            void (C::*action)(QVSender)) {
        setLeftBarItemText(text, QVTargetAction::make(target, action));
    }
    template <class T, class C>
    void setRightBarItemText(const std::string& text, const std::shared_ptr<T>& target,
                             void (C::*action)(QVSender)) {
        setRightBarItemText(text, QVTargetAction::make(target, action));
    }

    // The field the bar serves; the bar does not use it itself.
    std::shared_ptr<platform::ui::TextField> textField() const { return textField_.lock(); }
    void setTextField(const std::shared_ptr<platform::ui::TextField>& f) { textField_ = f; }

    void setupBaseView();

  private:
    struct Side {
        QVTargetAction action;
        platform::ui::Control::TargetId id = 0;
    };
    void setItem(platform::ui::Button& button, Side& side, const std::string& text,
                 QVTargetAction action);

    std::shared_ptr<platform::ui::Button> leftButton_, rightButton_;
    Side left_, right_;
    std::weak_ptr<platform::ui::TextField> textField_;
};
