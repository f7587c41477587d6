/*
 * Swaps the delegate of the navigation controller's edge-swipe recogniser and later restores it,
 * looking the recogniser up afresh through the screen in each function, so a screen outside a
 * navigation controller changes nothing or gets false.
 */
#include "QVBaseUI/QVPopGestureTakeover.h"

#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

void QVPopGestureTakeover::take(
    platform::ui::ViewController& screen,
    const std::shared_ptr<platform::ui::GestureRecognizerDelegate>& self) {
    auto nav = screen.navigationController();
    auto pop = nav ? nav->interactivePopGestureRecognizer() : nullptr;
    if (!pop) return;
    // A second take finds self already installed; remembering it then would make giveBack restore
    // the screen to itself.
    if (pop->delegate() != self) previous_ = pop->delegate();
    pop->setDelegate(self);
}

void QVPopGestureTakeover::giveBack(platform::ui::ViewController& screen,
                                    const platform::ui::GestureRecognizerDelegate* self) {
    auto nav = screen.navigationController();
    auto pop = nav ? nav->interactivePopGestureRecognizer() : nullptr;
    // A delegate installed by someone else since then is left alone. A remembered one that has
    // died locks to null, which leaves the swipe without a delegate.
    if (pop && pop->delegate().get() == self) pop->setDelegate(previous_.lock());
}

bool QVPopGestureTakeover::isPopGesture(platform::ui::ViewController& screen,
                                        const platform::ui::GestureRecognizer& recognizer) {
    auto nav = screen.navigationController();
    return nav && &recognizer == nav->interactivePopGestureRecognizer().get();
}
