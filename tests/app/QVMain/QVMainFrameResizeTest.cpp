// The main frame follows a change of the screen class while it shows (the simulator's
// "screen" command): the bar, its buttons and the tab pages take the new size.

#include "QVHome/Controller/QVHomeViewController.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

using namespace platform::ui;

class QVMainFrameResizeTest : public QVMainTest {
  protected:
    void TearDown() override {
        Screen::mainScreen().setSizeClass(3);
        QVMainTest::TearDown();
    }
};

TEST_F(QVMainFrameResizeTest, BarButtonsAndPagesFollowEveryScreenClass) {
    auto main = ViewController::make<QVMainViewController>();
    auto nav = showStack(main);
    AppDelegate::setRootNavigationCotroller(nav);
    AppDelegate::setMainViewController(main);
    window_->layoutIfNeeded();
    struct Case {
        int sizeClass;
        double width, height, barHeight;
    };
    const Case cases[] = {
        {5, 375, 812, 55 + 34},  // the home-indicator area under the buttons
        {2, 320, 568, 55},
        {4, 414, 736, 55},
        {3, 375, 667, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        window_->layoutIfNeeded();
        EXPECT_EQ(main->view()->bounds().size, (Size{c.width, c.height}));
        EXPECT_EQ(main->bottomToolBarView()->frame(),
                  (Rect{0, c.height - c.barHeight, c.width, c.barHeight}));
        EXPECT_EQ(main->accountButton()->frame(), (Rect{c.width * 3 / 4, 0, c.width / 4, 55}));
        EXPECT_EQ(main->homeViewController()->view()->frame().size,
                  (Size{c.width, c.height - c.barHeight}));
    }
}
