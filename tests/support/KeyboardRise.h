#pragma once
// Where a screen stands while the keyboard is up for one of its fields: its top bar still
// whole at the screen's top with the back item taking the touch at its middle, the field
// between the bar and the keyboard.
//
// Header-only; call on the main thread once the keyboard has come up. Failures are gtest
// failures in the caller.

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace qvtest {

inline void expectFieldRisenUnderAWholeBar(platform::ui::Window& window,
                                           const platform::ui::View& bar,
                                           const std::shared_ptr<platform::ui::View>& back,
                                           const platform::ui::View& field) {
    using platform::ui::Rect;
    const Rect barRect = bar.convertRectToView(bar.bounds(), nullptr);
    EXPECT_DOUBLE_EQ(barRect.minY(), 0);
    ASSERT_TRUE(back);
    const Rect backRect = back->convertRectToView(back->bounds(), nullptr);
    auto hit = window.hitTest({backRect.midX(), backRect.midY()});
    EXPECT_TRUE(hit && (hit == back || hit->isDescendantOfView(back.get())));
    EXPECT_TRUE(field.isFirstResponder());
    const Rect shown = field.convertRectToView(field.bounds(), nullptr);
    EXPECT_GE(shown.minY(), barRect.maxY());
    EXPECT_LE(shown.maxY(), platform::ui::Application::sharedApplication().keyboardFrame().minY());
}

}  // namespace qvtest
