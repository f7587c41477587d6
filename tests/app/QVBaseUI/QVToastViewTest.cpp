// The dark toast, the white toast and the check-mark toast: lifetimes on the manual
// clock, the box layout (the keyboard's part of the screen left out) and the completion and
// cancel blocks.

#include <memory>
#include <string>

#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVNewToastView.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/TextField.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

// Shows a plain root screen before each test and keeps its view as the host for the toasts.
// showRoot builds a new window at the current screen bounds, so a test that changes the size class
// must call it again and take the new view.
class QVToastViewTest : public QVBaseScreenTest {
  protected:
    void SetUp() override {
        QVBaseScreenTest::SetUp();
        host = showRoot()->view();
    }
    std::shared_ptr<View> host;
};

// The box goes away at delay plus one second: a delay of 1.5 is still up at 2.49 and gone at 2.5,
// and a delay of 0 still gives one second.
TEST_F(QVToastViewTest, HidesOneSecondAfterItsDelay) {
    for (double delay : {1.5, 0.0}) {
        SCOPED_TRACE(delay);
        auto toast = QVToastView::toastViewWithText("好");
        int done = 0;
        // A finished call adds 1 and an unfinished one 100, so a total of 1 proves a single call
        // with finished true.
        toast->showInView(host, delay, [&](bool finished) { done += finished ? 1 : 100; });
        advance(delay + 0.99);
        EXPECT_EQ(toast->superview(), host);
        advance(0.01);
        EXPECT_EQ(toast->superview(), nullptr);
        EXPECT_EQ(done, 1);
        // The completion belonged to that showing only.
        toast->showInView(host, delay);
        // Ends a showing that was given no completion; a block left over from the first showing
        // would push the count past 1.
        toast->hide();
        EXPECT_EQ(done, 1);
    }
}

TEST_F(QVToastViewTest, CoversTheAreaBelowTheBarAndCentresTheBox) {
    for (int sizeClass : {2, 5}) {
        SCOPED_TRACE(sizeClass);
        // The size class has to be set before showRoot, because the window takes its size from the
        // screen when it is made.
        Screen::mainScreen().setSizeClass(sizeClass);
        host = showRoot()->view();
        auto toast = QVToastView::sharedToastViewWithText("短");
        toast->showInView(host, 1);
        const Rect b = host->bounds();
        const double bar = sizeClass == 5 ? 88 : 64;
        EXPECT_EQ(toast->frame(), (Rect{0, bar, b.width(), b.height() - bar}));
        const Rect box = toast->foregroundView()->frame();
        const Rect label = toast->textLabel()->frame();
        EXPECT_EQ(box.width(), label.width() + 36);
        EXPECT_EQ(box.height(), label.height() + 20);
        // The box's frame is in the toast's coordinates, which start below the bar, so its middle
        // is half the toast's height and not half the host's.
        EXPECT_DOUBLE_EQ(box.origin.y + box.height() / 2, (b.height() - bar) / 2);
        toast->hide();
        // showRoot overwrites window_ and TearDown removes just the last window, so this one must
        // leave the screen before the next round.
        window_->removeFromScreen();
    }
}

// While the keyboard is up the box sits in the middle of what it leaves in sight, whether
// the toast came first or the keyboard did, and goes back to the middle when it hides.
TEST_F(QVToastViewTest, TheBoxSitsInTheMiddleOfWhatTheKeyboardLeavesInSight) {
    struct Case {
        int sizeClass;
        double fieldY;
        double downMidY;  // the box's middle in the window, keyboard down
        double upMidY;    // and up
    };
    // Each expected middle is the mean of the visible edges. Class 1 with the keyboard down gives
    // (64 + 480) / 2 = 272, and with it up (64 + 264) / 2 = 164; class 5 gives (88 + 812) / 2 =
    // 450 and (88 + 521) / 2 = 304.5.
    const Case cases[] = {
        // 480 high, bar 64, keyboard 216: between 64 and 264.
        {1, 80, 272, 164},
        // 812 high, bar 88, keyboard 291: between 88 and 521.
        {5, 100, 450, 304.5},
        // A low field lifts the screen by 216: its bar is out of sight, 0 to 264 is left.
        {1, 440, 272, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.sizeClass << " field at " << c.fieldY);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        host = showRoot()->view();
        KeyboardAvoidance::sharedManager();
        auto field = View::make<TextField>(Rect{20, c.fieldY, 200, 30});
        host->addSubview(field);
        auto toast = QVToastView::sharedToastViewWithText("两次输入的支付密码不一致，请重新设置");
        // Measures in window coordinates, since a frame inside the toast would not show the shift
        // when the whole screen is lifted for a low field.
        auto boxInWindow = [&] {
            auto box = toast->foregroundView();
            return box->convertRectToView(box->bounds(), nullptr);
        };

        // First order: the toast is already up when the keyboard arrives, so the box has to move
        // while it is showing.
        toast->showInView(host, 5);
        EXPECT_DOUBLE_EQ(boxInWindow().midY(), c.downMidY);
        ASSERT_TRUE(field->becomeFirstResponder());
        runPending();
        const Rect keyboard = Application::sharedApplication().coveringKeyboardFrame(*window_);
        // An empty frame would mean that no keyboard covers the window, and the positions checked
        // next would prove nothing.
        ASSERT_FALSE(keyboard.isEmpty());
        EXPECT_DOUBLE_EQ(boxInWindow().midY(), c.upMidY);
        EXPECT_LE(boxInWindow().maxY(), keyboard.minY());

        // Second order: the keyboard is already up, so showing the toast again must place the box
        // correctly from the start.
        toast->showInView(host, 5);
        EXPECT_DOUBLE_EQ(boxInWindow().midY(), c.upMidY);
        EXPECT_DOUBLE_EQ(boxInWindow().midX(), host->bounds().width() / 2);

        field->resignFirstResponder();
        runPending();
        EXPECT_DOUBLE_EQ(boxInWindow().midY(), c.downMidY);
        toast->hide();
        window_->removeFromScreen();
    }
}

TEST_F(QVToastViewTest, LoadingBoxSizes) {
    auto toast = QVToastView::toastViewWithIndicatorAndText("");
    toast->showInView(host);
    EXPECT_EQ(toast->foregroundView()->frame().size, (Size{120, 66}));
    // The 36-point indicator is centred in the empty box: (120 - 36) / 2 = 42 from the side, and
    // 15 above and below it make up the height of 66.
    EXPECT_EQ(toast->waveLoadingView()->frame(), (Rect{42, 15, 36, 36}));
    EXPECT_TRUE(toast->waveLoadingView()->isLoading());
    EXPECT_TRUE(toast->textLabel()->isHidden());

    toast->sharedToastViewWWithIndicatorAndText_showCloseButton("", true);
    toast->showInView(host);
    EXPECT_EQ(toast->foregroundView()->frame().size, (Size{144, 100}));

    // One line of text: 10 above the indicator, 10 between, 10 below the text.
    toast->sharedToastViewWWithIndicatorAndText_showCloseButton("加载中", false);
    toast->showInView(host);
    const Rect box = toast->foregroundView()->frame();
    const Rect label = toast->textLabel()->frame();
    EXPECT_EQ(toast->waveLoadingView()->frame().origin.y, 10);
    // 10 above the indicator, its 36 and a gap of 10 put the label at 56.
    EXPECT_EQ(label.origin.y, 56);
    EXPECT_EQ(box.height(), label.maxY() + 10);
    EXPECT_GE(box.width(), 120);

    toast->hide();
    EXPECT_FALSE(toast->waveLoadingView()->isLoading());
}

TEST_F(QVToastViewTest, LongTextWrapsAtTheToastWidthLess92) {
    // The single space is the one natural break, between two runs of 60 letters.
    auto toast = QVToastView::toastViewWithText(std::string(60, 'x') + " " + std::string(60, 'y'));
    toast->showInView(host);
    const double maxWidth = host->bounds().width() - 92;
    EXPECT_LE(toast->textLabel()->frame().width(), maxWidth);
    EXPECT_GT(toast->textLabel()->frame().height(), 20);  // more than one line
}

TEST_F(QVToastViewTest, SharedConstructorsEndTheShowingAndTheCloseButtonCancelsOnce) {
    auto shared = QVToastView::sharedToastView();
    int done = 0;
    shared->showInView(host, 5, [&](bool) { ++done; });
    auto other = showRoot()->view();
    // Asking for the shared toast again reconfigures the same object, so it first ends the current
    // showing: the completion runs, the view leaves its host and the timer is dropped. A timer
    // left running could hide a later showing early.
    QVToastView::sharedToastViewWithText("换");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(shared->superview(), nullptr);
    EXPECT_FALSE(shared->hasPendingHide());

    auto mine = QVToastView::toastViewWithIndicatorAndText("");
    // Despite its name, this call sets up the toast it is called on, here one separate from the
    // shared toast.
    mine->sharedToastViewWWithIndicatorAndText_showCloseButton("正在登录", true);
    int cancels = 0;
    mine->setToastViewCancelBlock([&] { ++cancels; });
    mine->showInView(other);
    ASSERT_FALSE(mine->closeButton()->isHidden());
    mine->handleCancelEvent(mine->closeButton());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(mine->superview(), nullptr);
    // The cancel block is used up by the first cancel, so cancelling a second showing leaves the
    // count at 1. A caller that reuses a toast must set the block again.
    mine->showInView(other);
    mine->handleCancelEvent(mine->closeButton());
    EXPECT_EQ(cancels, 1);
}

// A toast asked to show in itself ignores the request and stays in its host, while a null host
// takes it off the screen.
TEST_F(QVToastViewTest, ShowingInItselfOrNothing) {
    auto toast = QVToastView::toastViewWithText("a");
    toast->showInView(host);
    toast->showInView(toast);
    EXPECT_EQ(toast->superview(), host);
    toast->showInView(nullptr);
    EXPECT_EQ(toast->superview(), nullptr);
}

// A loading toast holds the page below the bar unless told to let touches through; a
// message alone never swallows a tap meant for the page around its box.
TEST_F(QVToastViewTest, PassthroughLetsTouchesOutsideTheBoxThrough) {
    // A point in the toast's own coordinates, near its top left corner and well outside the
    // centred box.
    const Point corner{2, 2};
    auto loading = QVToastView::toastViewWithIndicatorAndText("载");
    loading->showInView(host);
    EXPECT_TRUE(loading->pointInside(corner));
    loading->setPassthroughTouches(true);
    EXPECT_FALSE(loading->pointInside(corner));
    EXPECT_TRUE(loading->pointInside(loading->foregroundView()->center()));
    loading->hide();

    auto message = QVToastView::toastViewWithText("透");
    message->showInView(host);
    EXPECT_FALSE(message->pointInside(corner));
    EXPECT_TRUE(message->pointInside(message->foregroundView()->center()));
    // The page's own view takes the tap.
    EXPECT_NE(host->hitTest(host->convertPointFromView(corner, message.get())), message);
}

TEST_F(QVToastViewTest, WhiteToastLifetimeAndLayout) {
    auto toast = QVNewToastView::sharedNewToastViewWithText("加载中...");
    int done = 0;
    toast->showInView(host, 30, [&](bool finished) { done += finished; });
    const double W = host->bounds().width(), H = host->bounds().height();
    EXPECT_EQ(toast->whiteBgView()->frame(), (Rect{0, 64, W, H - 64}));
    // The animation is 56 wide and centred, and its bottom edge lies on the host's middle: H / 2 -
    // 20 plus its height of 20.
    EXPECT_EQ(toast->loadingAnimationView()->frame(), (Rect{W / 2 - 28, H / 2 - 20, 56, 20}));
    EXPECT_EQ(toast->loadingAnimationView()->animationImages().size(), 16u);
    EXPECT_TRUE(toast->loadingAnimationView()->isAnimating());
    // As with the dark toast, one second is added to the delay, so 30 ends at 31.
    advance(30.99);
    EXPECT_EQ(toast->superview(), host);
    advance(0.01);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_EQ(done, 1);

    // A second host takes it from the first; without the animation the text stays put.
    auto second = showRoot()->view();
    toast->showInView(host);
    toast->setShowLoadingAnimationView(false);
    toast->showInView(second, 1);
    EXPECT_EQ(toast->superview(), second);
    EXPECT_TRUE(toast->loadingAnimationView()->isHidden());
    // The text keeps its centre 24 below the middle even with the animation hidden. H comes from
    // the first host, but both windows are made from the same screen size.
    EXPECT_EQ(toast->textLabel()->center().y, H / 2 + 24);
    toast->hide();
    EXPECT_EQ(done, 1);
}

TEST_F(QVToastViewTest, CheckMarkToastShowsTwoSecondsFadesAndRunsItsBlock) {
    auto hostScreen = showRoot();
    int done = 0;
    auto toast = QVMarkToastViewController::showMarkToastInViewController(hostScreen, "成功", true,
                                                                          [&] { ++done; });
    EXPECT_EQ(toast->parentViewController(), hostScreen);
    EXPECT_FALSE(toast->markView()->isHidden());
    EXPECT_TRUE(toast->imageView()->isHidden());
    EXPECT_EQ(toast->markView()->markLineWidth(), 2);
    EXPECT_TRUE(toast->markView()->showBorderCircle());
    EXPECT_EQ(toast->messageLabel()->attributedText().string(), "成功");
    std::weak_ptr<QVMarkToastViewController> weak = toast;
    // From here the test holds a weak pointer, so the checks below show both that the toast lives
    // through its fade and that nothing keeps it afterwards.
    toast.reset();  // the delayed step keeps it alive
    advance(2.0);
    ASSERT_FALSE(weak.expired());
    // Alpha already reads 0 when the fade begins, while the toast stays in place for another half
    // second; the block runs at 2.5, not at 2.
    EXPECT_EQ(weak.lock()->view()->alpha(), 0);  // fading
    EXPECT_EQ(done, 0);
    advance(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hostScreen->childViewControllers().empty());
    EXPECT_TRUE(weak.expired());
}

TEST_F(QVToastViewTest, CheckMarkFailureAndNoHost) {
    auto hostScreen = showRoot();
    auto failure =
        QVMarkToastViewController::showMarkToastInViewController(hostScreen, "", false, nullptr);
    EXPECT_TRUE(failure->markView()->isHidden());
    EXPECT_FALSE(failure->imageView()->isHidden());
    EXPECT_NE(failure->imageView()->image(), nullptr);
    EXPECT_EQ(failure->messageLabel()->text(), "");

    int done = 0;
    // With no host there is nothing to see, yet the block still runs after the same 2 + 0.5
    // seconds, so a caller that continues from it is not left waiting.
    QVMarkToastViewController::showMarkToastInViewController(nullptr, "看不见", true,
                                                             [&] { ++done; });
    advance(2.4);
    EXPECT_EQ(done, 0);
    advance(0.1);
    EXPECT_EQ(done, 1);
}
