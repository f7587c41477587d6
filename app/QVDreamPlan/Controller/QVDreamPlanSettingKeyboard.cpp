#include "QVDreamPlan/Controller/QVDreamPlanSettingKeyboard.h"

#include <cmath>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"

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
                               const platform::Notification& note, double lift, double margin) {
    auto table = tableView.lock();
    if (!table) return;
    const double h = keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey).height();
    const double H =
        table->superview() ? table->superview()->bounds().size.height : table->bounds().size.height;
    Rect next = button.convertRectToView(button.bounds(), table.get());
    next.origin.y -= lift;
    const double b = next.y() + next.height() + margin;
    if (H > b + h) return;
    table->setContentOffset(Point{0, std::floor(b + h - H)}, true);
}

void dreamStepKeyboardWillHide(const std::weak_ptr<TableView>& tableView) {
    auto table = tableView.lock();
    if (!table || table->contentOffset().y == 0) return;
    table->setContentOffset(Point{0, 0}, true);
}
