/*
 * Hands out one delegate object for all scroll views, which works because it keeps no state: its
 * callback passes both recognizers to a static type test.
 */
#include "QVBaseUI/QVCategory/UIScrollView+QVAllowPanGestureEventPass.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Gestures.h"

std::shared_ptr<UIScrollViewQVAllowPanGestureEventPass>
UIScrollViewQVAllowPanGestureEventPass::sharedDelegate() {
    return platform::sharedInstance<UIScrollViewQVAllowPanGestureEventPass>(
        "UIScrollViewQVAllowPanGestureEventPass");
}

bool UIScrollViewQVAllowPanGestureEventPass::shouldRecognizeSimultaneously(
    platform::ui::GestureRecognizer& gestureRecognizer, platform::ui::GestureRecognizer& other) {
    // The order of the pair matters: a pan asked about an edge pan gives true, a pan asked about
    // another plain pan gives false.
    return dynamic_cast<platform::ui::PanGestureRecognizer*>(&gestureRecognizer) != nullptr &&
           dynamic_cast<platform::ui::ScreenEdgePanGestureRecognizer*>(&other) != nullptr;
}

bool UIScrollViewQVAllowPanGestureEventPass::
    gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer& gestureRecognizer,
        platform::ui::GestureRecognizer& other) {
    return shouldRecognizeSimultaneously(gestureRecognizer, other);
}
