// The screen's own top bar: its layout on each screen class, the title placement between
// the items, the items' actions and the light style.

#include <memory>
#include <string>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

namespace {

// Counts the two actions apart, so a test can tell which one a tap ran and how often.
class Receiver {
  public:
    void tapLeft(QVSender) { ++left; }
    void tapOther(QVSender) { ++other; }
    int left = 0, other = 0;
};

class QVNavigationBarTest : public QVBaseScreenTest {
  protected:
    // A bar as screens place it: full width, navigationBarHeight high, in a window.
    std::shared_ptr<QVNavigationBar> makeBar() {
        // Screen width and bar height are read once here, so a test has to set the size class
        // before it calls this.
        auto bar = View::make<QVNavigationBar>();
        bar->setFrame(Rect{0, 0, Screen::mainScreen().bounds().width(),
                           QVNavigationBar::navigationBarHeight()});
        showView(bar);
        bar->layoutIfNeeded();
        return bar;
    }
    static Rect titleFrame(const std::shared_ptr<QVNavigationBar>& bar) {
        // Lays out first, so that constraint changes made just before are already in the returned
        // frame.
        bar->layoutIfNeeded();
        return bar->barTitleLabel()->frame();
    }
    // This is the strong reference that keeps the target alive during a test, as the bar itself
    // does not own it.
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(QVNavigationBarTest, LayoutFollowsTheScreenClass) {
    struct Case {
        int sizeClass;
        double width, height, statusBar;
    };
    // The row under the status bar is 44 points high in each case: 64 - 20 and 88 - 44.
    for (const Case c : {Case{1, 320, 64, 20}, Case{2, 320, 64, 20}, Case{3, 375, 64, 20},
                         Case{4, 414, 64, 20}, Case{5, 375, 88, 44}}) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        EXPECT_EQ(QVNavigationBar::navigationBarHeight(), c.height);
        auto bar = makeBar();
        EXPECT_EQ(bar->statusBarHeight(), c.statusBar);
        EXPECT_EQ(bar->leftBarItem()->frame(), (Rect{0, c.statusBar, 55, 44}));
        // The title gives up 55 points on both sides, even with no right item set: a 320-point
        // screen leaves 210.
        EXPECT_EQ(titleFrame(bar), (Rect{55, c.statusBar, c.width - 110, 44}));
        // The 8-point badge ends 10 points before the right edge: on a 320-point screen it spans
        // 302 to 310.
        EXPECT_EQ(bar->rightBadgeImageView()->frame(),
                  (Rect{c.width - 18, c.statusBar + 11, 8, 8}));
        // Badge offsets are measured for a 20-point status bar.
        bar->updateRightBadgeImageViewTopConstraint(12);
        bar->layoutIfNeeded();
        // The offset is shifted by the real status bar height: 12 becomes 12 - 20 + 20 = 12 on
        // classes 1 to 4, and 12 - 20 + 44 = 36 on class 5.
        EXPECT_EQ(bar->rightBadgeImageView()->frame().origin.y, c.statusBar - 8);
        bar->updateRightBadgeImageViewTopConstraint(20);
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->rightBadgeImageView()->frame().origin.y, c.statusBar);
        // The close item touches the left item, but for a 5-point gap on class 4.
        bar->setCloseBarItemTarget(nullptr);
        bar->layoutIfNeeded();
        // The left item is 55 points wide, so a touching close item starts at 55, and one behind
        // the 5-point gap at 60.
        EXPECT_EQ(bar->closeBarItem()->frame().origin.x, c.sizeClass == 4 ? 60 : 55);
        EXPECT_EQ(bar->closeBarItem()->currentTitle(), "关闭");
        // Takes this window off the screen before the next round changes the size class and shows
        // another bar.
        window_->removeFromScreen();
    }
}

TEST_F(QVNavigationBarTest, TitleStaysCentredBetweenTheItems) {
    auto bar = makeBar();
    const double w = Screen::mainScreen().bounds().width();
    // A 60-point text-only right item against the 55-point left item: 60 + 15 each side.
    bar->setRightBarItemOnlyText("明细明细", QVTargetAction::make(receiver, &Receiver::tapOther),
                                 7);
    bar->layoutIfNeeded();
    // The width is read back rather than assumed, because it depends on the measured text.
    const double textWidth = bar->rightBarItem()->frame().width();
    ASSERT_GE(textWidth, 55);
    EXPECT_EQ(bar->rightBarItem()->frame().maxX(), w - 15);
    EXPECT_EQ(bar->rightBarItem()->tag(), 7);
    // The title uses the larger of the two side insets on both sides, which keeps it centred. For
    // a text 60 points wide that is max(55, 60 + 15) = 75.
    EXPECT_EQ(titleFrame(bar).origin.x, std::max(55.0, textWidth + 15));

    // Narrowed left item, a close item ending at 75 and an image right item 55 wide: 75.
    bar->leftBarItemWidthConstraint()->setConstant(35);
    // Replaces the text item by an image item 55 points wide, so the left side now needs more room
    // than the right.
    bar->setRightBarItemTarget(receiver, &Receiver::tapOther);
    bar->setCloseBarItemTarget(nullptr);
    bar->layoutIfNeeded();
    ASSERT_NE(bar->rightBarItem()->imageForState(ControlStateNormal), nullptr);
    // The close item follows the narrowed left item: it starts at 35 and takes 40 points.
    EXPECT_EQ(bar->closeBarItem()->frame().maxX(), 75);
    // Both insets are 75, from the left side's need. On a 375-point screen the title is 225 points
    // wide.
    EXPECT_EQ(titleFrame(bar), (Rect{75, 20, w - 150, 44}));
}

TEST_F(QVNavigationBarTest, LeftItemKeepsOnlyTheLastActionAndRunsItOncePerTap) {
    auto bar = makeBar();
    bar->setLeftBarItemTarget(receiver, &Receiver::tapOther);
    // The second call has to replace the first action. If actions added up, the tap below would
    // also raise `other`.
    bar->setLeftBarItemTarget(receiver, &Receiver::tapLeft);
    tap(bar->leftBarItem());
    EXPECT_EQ(receiver->left, 1);
    EXPECT_EQ(receiver->other, 0);

    bar->resetLeftBarItem();
    EXPECT_EQ(bar->leftBarItem()->imageForState(ControlStateNormal), nullptr);
    // The item is still there after the reset and can be tapped, but the tap reaches no action, so
    // the count stays at 1.
    tap(bar->leftBarItem());
    EXPECT_EQ(receiver->left, 1);

    // The bar holds its targets weakly.
    bar->setLeftBarItemTarget(receiver, &Receiver::tapLeft);
    std::weak_ptr<Receiver> weak = receiver;
    // Drops the only strong reference held by the test. Expiry then shows that neither the bar nor
    // its action keeps the target alive.
    receiver.reset();
    EXPECT_TRUE(weak.expired());
    // There is no count left to compare: the tap only has to return normally with its target gone.
    tap(bar->leftBarItem());
}

TEST_F(QVNavigationBarTest, RightItemsReplaceEachOtherAndResetHidesTheBadge) {
    auto bar = makeBar();
    bar->setRightBarItemTarget(receiver, &Receiver::tapOther);
    auto first = bar->rightBarItem();
    bar->setRightBarItemTarget(receiver, &Receiver::tapOther);
    // The replaced item must leave the view tree, or it would stay under the new one.
    EXPECT_EQ(first->superview(), nullptr);
    // Hiding works on the current item and keeps it, so showing it again needs no new target.
    bar->setIsRightBarItemShow(false);
    EXPECT_TRUE(bar->rightBarItem()->isHidden());

    bar->setIsRightBarItemShow(true);
    bar->setIsRightBadgeShow(true);
    EXPECT_FALSE(bar->rightBadgeImageView()->isHidden());
    // The badge was visible until now, so the next check shows that the reset itself hides it.
    bar->resetRightBarItem();
    EXPECT_TRUE(bar->rightBadgeImageView()->isHidden());
    EXPECT_EQ(bar->rightBarItem()->imageForState(ControlStateNormal), nullptr);
    tap(bar->rightBarItem());
    EXPECT_EQ(receiver->other, 0);
}

TEST_F(QVNavigationBarTest, LightStyleAndItsInteractionWithLaterItems) {
    auto bar = makeBar();
    bar->setCloseBarItemTarget(nullptr);
    // Kept because the later `setCloseBarItemTarget` call makes a new item, and the two end up
    // with different colours.
    auto earlyClose = bar->closeBarItem();
    // A text item may be set without an action; the style change only needs it to exist.
    bar->setRightBarItemOnlyText("完成", nullptr, 0);
    // Recolours the items that already exist, so the right and close items have to be made before
    // this call.
    bar->setNavigationUIType(1);
    EXPECT_EQ(bar->backgroundColor(), QVColor::colorWithValue(0xFFF2EDDD));
    EXPECT_EQ(bar->barTitleLabel()->textColor(), QVColor::colorWithValue(0xFF412F07));
    EXPECT_EQ(bar->rightBarItem()->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFF412F07));
    EXPECT_EQ(bar->rightBarItem()->titleLabel()->font(), Font::systemFont(15));
    EXPECT_EQ(bar->leftNormalImageName(), "currentBaby_back_default");
    EXPECT_EQ(earlyClose->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFFC8A556));
    // A close item made while the light style is set takes the title's colour, not the one given
    // to the earlier close item.
    bar->setCloseBarItemTarget(nullptr);
    EXPECT_EQ(bar->closeBarItem()->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFF412F07));
    // A later plain back item puts the default back pictures back.
    bar->setLeftBarItemTarget(receiver, &Receiver::tapLeft);
    // The order of calls matters: to keep the light back picture, set the left item first and the
    // style afterwards.
    EXPECT_EQ(bar->leftNormalImageName(), "navigationbar_back_normal");
    EXPECT_EQ(bar->leftHighLightImageName(), "navigationbar_back_highlight");
    // Another value afterwards leaves the light colours.
    bar->setNavigationUIType(0);
    EXPECT_EQ(bar->navigationUIType(), 0);
    // Type 0 is stored but does not undo the colours, so switching back is not a way to restore
    // the default look.
    EXPECT_EQ(bar->backgroundColor(), QVColor::colorWithValue(0xFFF2EDDD));
}

TEST_F(QVNavigationBarTest, TitleImageAndFontSize) {
    // These two classes cover both status bar heights, 20 and 44 points.
    for (int sizeClass : {3, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto bar = makeBar();
        auto image = platform::media::Image::named("red_tip");
        ASSERT_NE(image, nullptr);
        bar->setTitleImageViewWithImage(image);
        bar->layoutIfNeeded();
        const Rect f = bar->titleImageView()->frame();
        EXPECT_EQ(f.size.width, 8);
        // Adding half of the 8-point width gives the image's centre: on a 375-point screen its x
        // is 183.5.
        EXPECT_EQ(f.origin.x + 4, Screen::mainScreen().bounds().width() / 2);
        EXPECT_EQ(f.origin.y + 4, bar->statusBarHeight() + 22);  // the 44-point row's centre
        bar->setTitleFontSize(20);
        EXPECT_EQ(bar->barTitleLabel()->font(), Font::systemFont(20));
        window_->removeFromScreen();
    }
}

}  // namespace
