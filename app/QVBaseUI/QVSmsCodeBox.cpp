/*
 * Shifts a box up and down within a view to make room for editing, and adds a tap to the view that
 * ends editing and lowers the box. The tap and moveTo share one State, which holds the view and
 * the box weakly and records the current offset.
 */
#include "QVBaseUI/QVSmsCodeBox.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

QVSmsCodeBox::QVSmsCodeBox(std::shared_ptr<View> view, std::shared_ptr<View> box, double offset)
    : state_(std::make_shared<State>()) {
    state_->view = view;
    state_->box = box;
    state_->offset = offset;
    // The view keeps the recogniser and its handler, so the handler holds the state weakly and
    // does nothing once that has gone.
    std::weak_ptr<State> weak = state_;
    tap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        auto state = weak.lock();
        if (!state) return;
        // The keyboard goes now and the box with it (the field's end of editing lowers it):
        // lowered first, its buttons would lie under the keyboard for the animation.
        if (auto v = state->view.lock()) endEditing(*v, true);
        if (state->offset != 0) state->moveTo(0, nullptr);
    });
    if (view) view->addGestureRecognizer(tap_);
}

// Negative means up: a view 800 points high gives -100, or -160 on the 4S screen size. A view that
// has gone gives 0, no shift.
double QVSmsCodeBox::editingOffset() const {
    auto view = state_->view.lock();
    const double height = view ? view->bounds().height() : 0;
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? -height / 5
                                                                         : -height / 8;
}

void QVSmsCodeBox::moveTo(double offset, std::function<void()> then) {
    state_->moveTo(offset, std::move(then));
}

void QVSmsCodeBox::State::moveTo(double to, std::function<void()> then) {
    // Moves by the difference, so the box may rest anywhere: from -100 to 0 adds 100 to its y. The
    // offset is stored before the animation, so a call made during it counts from the new target.
    const double by = to - offset;
    offset = to;
    auto moved = box.lock();
    // When the box has gone the offset is still recorded, but then is not called.
    if (!moved) return;
    View::animateWithDuration(
        0.3,
        [moved, by] {
            auto frame = moved->frame();
            frame.origin.y += by;
            moved->setFrame(frame);
        },
        [then = std::move(then)](bool) {
            if (then) then();
        });
}
