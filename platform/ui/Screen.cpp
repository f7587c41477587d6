/*
 * Derives the screen's sizes from one table row, picked by a size class that setSizeClass keeps
 * within 1 to 5. reset() goes through the same setter, so windows follow it too.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
struct ClassInfo {
    double width, height, scale;
};
constexpr ClassInfo kClasses[] = {
    {320, 480, 2}, {320, 568, 2}, {375, 667, 2}, {414, 736, 3}, {375, 812, 3},
};
}  // namespace

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

Rect Screen::bounds() const {
    // Classes count from 1, the table from 0.
    const auto& c = kClasses[sizeClass_ - 1];
    return Rect{0, 0, c.width, c.height};
}

double Screen::scale() const { return kClasses[sizeClass_ - 1].scale; }

Rect Screen::nativeBounds() const {
    Rect b = bounds();
    return Rect{0, 0, b.width() * scale(), b.height() * scale()};
}

double Screen::statusBarHeight() const { return sizeClass_ == 5 ? 44 : 20; }

void Screen::setSizeClass(int sizeClass) {
    if (sizeClass < 1 || sizeClass > 5 || sizeClass == sizeClass_) return;
    // Read before sizeClass_ changes, since bounds() depends on it. Windows whose frame differs
    // from this one keep their size.
    const Rect old = bounds();
    sizeClass_ = sizeClass;
    const Rect now = bounds();
    for (auto& w : Application::sharedApplication().windows()) {
        if (w->frame() == old) w->setFrame(now);
    }
}

void Screen::reset() {
    setSizeClass(3);
    forceTouch_ = true;
}

}  // namespace platform::ui
