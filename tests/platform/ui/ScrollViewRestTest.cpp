// Where a scroll view rests when its content shrinks under it at rest (a list reloaded for
// a filter while it was scrolled low): at the new end, and for content that now fits, where
// the content first showed, never down in the top inset with what lies above peeking out.

#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"

namespace {

using namespace platform::ui;

TEST(ScrollViewRestTest, ShrunkContentRestsAtItsEndOrItsFirstRow) {
    struct Case {
        const char* name;
        double insetTop;
        double shrunkHeight;
        double expectedY;
    };
    const Case cases[] = {
        {"still longer than the view: the new end", 24, 900, 900 - 600},
        {"fits, with a top inset: the first row at the top", 24, 300, 0},
        {"fits, no inset", 0, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = View::make<ScrollView>(Rect{0, 0, 375, 600});
        scroll->setContentInset(EdgeInsets{c.insetTop, 0, 0, 0});
        scroll->setContentSize(Size{375, 3000});
        scroll->setContentOffset(Point{0, 2000});
        scroll->setContentSize(Size{375, c.shrunkHeight});
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.expectedY);
    }
}

TEST(ScrollViewRestTest, AViewPulledIntoItsInsetStaysThere) {
    // A view held in its top inset (a refresh ring on show) is left where it is.
    auto scroll = View::make<ScrollView>(Rect{0, 0, 375, 600});
    scroll->setContentInset(EdgeInsets{54, 0, 0, 0});
    scroll->setContentSize(Size{375, 3000});
    scroll->setContentOffset(Point{0, -54});
    scroll->setContentSize(Size{375, 300});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -54);
}

}  // namespace
