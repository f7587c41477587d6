/*
 * Moves a wizard step's table so that a button in it stays visible while the keyboard is up. The
 * caller's two functions get the show and hide notifications and pass them on to the functions
 * below, with one `room` variable shared between them. Showing widens the bottom inset before it
 * scrolls, since the inset decides how far the table can go; hiding undoes both.
 */
#include "QVDreamPlan/Controller/QVDreamPlanSettingKeyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

std::vector<platform::ObserverToken> dreamStepObserveKeyboard(
    std::function<void(const platform::Notification&)> willShow,
    std::function<void(const platform::Notification&)> willHide) {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    tokens.push_back(center.addObserverForName(KeyboardWillShowNotification, std::move(willShow)));
    tokens.push_back(center.addObserverForName(KeyboardWillHideNotification, std::move(willHide)));
    return tokens;
}

void dreamStepKeyboardWillShow(const std::weak_ptr<TableView>& tableView, const View& button,
                               const platform::Notification& note, double lift, double margin,
                               double& room) {
    auto table = tableView.lock();
    const Rect keyboard = keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey);
    auto window = table ? table->window() : nullptr;
    if (!window || keyboard.isEmpty()) return;
    // The keyboard's frame is in screen coordinates.
    const double windowY = window->frame().origin.y;
    // Room under the content for the part of the table the keyboard covers: the steps are
    // shorter than the table on the tall phones, and an offset past the content's end would
    // not hold.
    const Rect shown = table->convertRectToView(table->bounds(), nullptr);
    const double covered = std::max(0.0, shown.maxY() + windowY - keyboard.minY());
    EdgeInsets inset = table->contentInset();
    // Adds just the change since the last show, because the keyboard can announce itself again
    // while up: with `room` at 100 and 120 now covered, the inset grows by 20, not 120.
    inset.bottom += covered - room;
    room = covered;
    table->setContentInset(inset);
    const Rect next = button.convertRectToView(button.bounds(), nullptr);
    // How far the button's bottom edge lies below the keyboard's top: bottom 620, lift 0, margin
    // 10 and top 500 give a scroll of 130. Zero or less means it is clear already.
    const double move = next.maxY() + windowY - lift + margin - keyboard.minY();
    if (move <= 0) return;
    const double y =
        std::min(table->contentOffset().y + std::ceil(move), table->maxContentOffset().y);
    table->setContentOffset(Point{0, y}, true);
}

void dreamStepKeyboardWillHide(const std::weak_ptr<TableView>& tableView, double& room) {
    auto table = tableView.lock();
    if (table && room != 0) {
        EdgeInsets inset = table->contentInset();
        inset.bottom -= room;
        table->setContentInset(inset);
    }
    room = 0;
    if (!table || table->contentOffset().y == 0) return;
    table->setContentOffset(Point{0, 0}, true);
}
