#pragma once
// The wizard's amount and title steps scroll their table so the next button stays above the
// keyboard; both observe the keyboard the same way.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace platform::ui {
class TableView;
class View;
}  // namespace platform::ui

// Observers of the keyboard showing and hiding, alive as long as the tokens.
std::vector<platform::ObserverToken> dreamStepObserveKeyboard(
    std::function<void(const platform::Notification&)> willShow,
    std::function<void(const platform::Notification&)> willHide);

// Scrolls `table` so `button`, lifted by `lift` and with `margin` below it, clears the keyboard,
// with room below the content for the part of the table the keyboard covers. `room` keeps the
// bottom inset added for it (the same variable goes to the hide).
void dreamStepKeyboardWillShow(const std::weak_ptr<platform::ui::TableView>& table,
                               const platform::ui::View& button, const platform::Notification& note,
                               double lift, double margin, double& room);

// Takes the room away and scrolls `table` back to the top.
void dreamStepKeyboardWillHide(const std::weak_ptr<platform::ui::TableView>& table, double& room);
