/*
 * Builds two half-width buttons from the frame the bar has at init and gives each a tap action
 * that can be replaced. Both public setters go through setItem, which keeps the button's
 * registration id beside the action so that the next call can take the old one off. The buttons
 * are created in init, so items can be set only after it has run.
 */
#include "QVBaseUI/QVTextInputBar.h"

#include "QVBaseUI/QVCommon/QVColor.h"

using namespace platform::ui;

QVTextInputBar::QVTextInputBar() = default;

QVTextInputBar::QVTextInputBar(const Rect& frame) : View(frame) {}

void QVTextInputBar::init() {
    View::init();
    setupBaseView();
}

void QVTextInputBar::setupBaseView() {
    const double W = frame().width(), H = frame().height();
    setAutoresizingMask(FlexibleWidth);

    leftButton_ = Button::buttonWithType(ButtonType::Custom);
    leftButton_->setFrame(Rect{0, 0, W / 2, H});
    leftButton_->setBackgroundColor(QVColor::colorWithValue(KQVLeftBarBackgroundColor));
    leftButton_->setTitleColor(QVColor::colorWithValue(KQVLeftBarTextColor), ControlStateNormal);
    leftButton_->setAutoresizingMask(FlexibleWidth | FlexibleRightMargin);

    rightButton_ = Button::buttonWithType(ButtonType::Custom);
    rightButton_->setFrame(Rect{W / 2, 0, W / 2, H});
    rightButton_->setBackgroundColor(QVColor::colorWithValue(KQVLeftBarBackgroundColor));
    rightButton_->setTitleColor(QVColor::mainColor(), ControlStateNormal);
    rightButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth);

    addSubview(leftButton_);
    addSubview(rightButton_);
}

void QVTextInputBar::setLeftBarItemText(const std::string& text, QVTargetAction action) {
    setItem(*leftButton_, left_, text, std::move(action));
}

void QVTextInputBar::setRightBarItemText(const std::string& text, QVTargetAction action) {
    setItem(*rightButton_, right_, text, std::move(action));
}

void QVTextInputBar::setItem(Button& button, Side& side, const std::string& text,
                             QVTargetAction action) {
    button.setTitle(text, ControlStateNormal);
    // The old registration goes even when no new action follows; left in place, one tap would run
    // both. Id 0 stands for none.
    if (side.id) {
        button.removeTarget(side.id);
        side.id = 0;
    }
    if (action) {
        auto target = action.target();
        std::weak_ptr<const void> owner = target;
        side.id = button.addTarget(
            owner,
            [call = action](Control& sender) {
                call(std::static_pointer_cast<View>(sender.shared_from_this()));
            },
            ControlEventTouchUpInside);
    }
    // Moving is fine here because the tap handler captured its own copy.
    side.action = std::move(action);
}
