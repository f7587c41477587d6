// The base screen: its bar and back item, page-view pairing with the analytics, the
// shared toast and network-error conveniences, and the one-dialog-at-a-time rule.

#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

namespace {

// Counts each back action, then forwards it to the base class. The forwarding matters: without it
// the count would still rise, but the base class would not pop the screen and the stack checks
// after the tap would fail.
class CountingBackScreen : public QVBaseViewController {
  public:
    void handleBackEvent(QVSender sender) override {
        ++backs;
        QVBaseViewController::handleBackEvent(std::move(sender));
    }
    int backs = 0;
};

// Compares positions in the parent's list of subviews, where a later entry is drawn over an
// earlier one: front at index 2 and back at index 0 gives true. Views with different parents, or a
// front view with no parent, give false, as does comparing a view with itself.
bool inFrontOf(const std::shared_ptr<View>& front, const std::shared_ptr<View>& back) {
    auto parent = front->superview();
    if (!parent || parent != back->superview()) return false;
    const auto& subs = parent->subviews();
    long f = -1, b = -1;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i] == front) f = long(i);
        if (subs[i] == back) b = long(i);
    }
    return f > b;
}

}  // namespace

class QVBaseViewControllerTest : public QVBaseScreenTest {};

TEST_F(QVBaseViewControllerTest, FirstScreenHasNoBackItemAndAPushedOneGoesBackAnimated) {
    auto first = ViewController::make<QVTestScreenA>();
    auto nav = showStack(first);
    auto firstLeft = first->navigationBar()->leftBarItem();
    // The first screen still has a left item object, so the test looks for a missing action and a
    // missing image rather than for a null item.
    EXPECT_FALSE(first->navigationBar()->hasLeftBarItemAction());
    EXPECT_EQ(firstLeft->imageForState(ControlStateNormal), nullptr);

    auto second = ViewController::make<CountingBackScreen>();
    nav->pushViewController(second, true);
    // Let the push finish before the tap, so that the transition seen after the tap can only be
    // the pop.
    advance(NavigationController::kTransitionDuration);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(second->navigationBar()->hasLeftBarItemAction());
    EXPECT_NE(second->navigationBar()->leftBarItem()->imageForState(ControlStateNormal), nullptr);

    tap(second->navigationBar()->leftBarItem());
    EXPECT_EQ(second->backs, 1);          // one tap, one action
    EXPECT_TRUE(nav->isTransitioning());  // popped with animation
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(QVBaseViewControllerTest, BarHeightAndIPhoneXFollowTheScreenClass) {
    struct Case {
        int sizeClass;
        double barHeight;
        bool iPhoneX;
    };
    // Classes 1 to 4 share the 64 point bar and class 5 gets 88. The size class is set before the
    // screen and its window are made, so both are built from the new bounds.
    for (const Case c : {Case{1, 64, false}, Case{2, 64, false}, Case{3, 64, false},
                         Case{4, 64, false}, Case{5, 88, true}}) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto screen = ViewController::make<QVTestScreenA>();
        auto nav = showStack(screen);
        screen->view()->layoutIfNeeded();
        EXPECT_EQ(screen->navigationBar()->frame(),
                  (Rect{0, 0, Screen::mainScreen().bounds().width(), c.barHeight}));
        EXPECT_EQ(screen->isIPhoneX(), c.iPhoneX);
        // showStack puts a new window in window_ on each pass, so the old one is taken off the
        // screen first.
        window_->removeFromScreen();
    }
}

TEST_F(QVBaseViewControllerTest, PageViewsArePairedAcrossPushAndPop) {
    auto a = ViewController::make<QVTestScreenA>();
    auto nav = showStack(a);
    nav->pushViewController(ViewController::make<QVTestScreenB>(), true);
    advance(1);
    nav->popViewControllerAnimated(true);
    advance(1);
    // The push closes A and opens B, and the pop closes B and opens A again. That makes five rows,
    // the last one still open.
    EXPECT_EQ(pageRows(), (std::vector<std::string>{"open:QVTestScreenA", "close:QVTestScreenA",
                                                    "open:QVTestScreenB", "close:QVTestScreenB",
                                                    "open:QVTestScreenA"}));
    // Appearing again without disappearing in between keeps one open record.
    a->viewDidAppear(false);
    // A second open row for A would have made this six.
    EXPECT_EQ(pageRows().size(), 5u);
}

TEST_F(QVBaseViewControllerTest, TextToastsReplaceEachOtherAndTheLastDecidesWhenItGoes) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    auto toast = QVToastView::sharedToastView();
    int firstDone = 0;
    // Adding the bool counts only calls that report true, so a call with false would leave the
    // counter unchanged.
    screen->showTextToastView("第一条", 1.5, [&](bool finished) { firstDone += finished; });
    advance(2);
    screen->showTextToastView("第二条");
    EXPECT_EQ(firstDone, 1);  // the first one went at once
    EXPECT_EQ(toast->text(), "第二条");
    // 2.4 and then 0.1 seconds bracket the default life of a text toast: still up just before 2.5
    // seconds, gone at 2.5. A hide left over from the first toast would fire inside this span and
    // take the second one down early.
    advance(2.4);
    EXPECT_EQ(toast->superview(), screen->view());  // not the first one's pending hide
    advance(0.1);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_EQ(firstDone, 1);

    screen->showConnectTypeNotMatchToastView();
    EXPECT_EQ(toast->text(), "您请求的服务暂无响应");
    // This message stays longer than the default one: 3.9 plus 0.1 puts its end at 4 seconds.
    advance(3.9);
    EXPECT_NE(toast->superview(), nullptr);
    advance(0.1);
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(QVBaseViewControllerTest, LoadingToastGoesAfter31SecondsOrAtOnceWhenHidden) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    auto toast = QVToastView::sharedToastView();
    screen->showLoadingAnimation();
    EXPECT_TRUE(toast->showIndicatorView());
    // The toast is placed under the bar, so the back item stays within reach while a page is
    // loading.
    EXPECT_TRUE(inFrontOf(screen->navigationBar(), toast));
    advance(30.9);
    EXPECT_NE(toast->superview(), nullptr);
    advance(0.1);
    EXPECT_EQ(toast->superview(), nullptr);

    screen->showLoadingAnimation();
    screen->hiddenLoadingAnimation();
    EXPECT_EQ(toast->superview(), nullptr);
    // Taking the toast down must also cancel its 31 second timer. The toast is shared, so a
    // leftover timer could hide a later message that has nothing to do with this load.
    EXPECT_FALSE(toast->hasPendingHide());
}

// A late reply to a page another one covers ends its own loading toast, never the message
// the page on top is showing with the same shared toast.
TEST_F(QVBaseViewControllerTest, ACoveredPageEndsOnlyItsOwnToast) {
    auto below = ViewController::make<QVTestScreenA>();
    auto nav = showStack(below);
    below->showLoadingAnimation();
    auto above = ViewController::make<QVTestScreenB>();
    nav->pushViewController(above, false);
    advance(1);
    // Makes sure the lower page has really left the window. Otherwise the next call would exercise
    // the rule for the page on screen, which may end a toast it did not show.
    ASSERT_FALSE(below->view()->window());
    auto toast = QVToastView::sharedToastView();
    below->hiddenLoadingAnimation();  // its own spinner, though covered
    EXPECT_EQ(toast->superview(), nullptr);

    above->showTextToastView("未找到该笔交易");
    // The lower page's own spinner has already ended, so this second call finds a toast that
    // belongs to the page above and must leave it alone.
    below->hiddenLoadingAnimation();
    EXPECT_EQ(toast->superview(), above->view());
    EXPECT_EQ(toast->text(), "未找到该笔交易");
    above->hiddenLoadingAnimation();  // the page on screen still ends any toast
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(QVBaseViewControllerTest, NetworkBadViewKeepsTheBarInFrontAndRetriesOnlyWhenReachable) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    int retries = 0;
    screen->showNetworkBadView([&](bool ok) { retries += ok; });
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_EQ(bad->superview(), screen->view());
    EXPECT_EQ(bad->frame(), screen->view()->bounds());
    EXPECT_TRUE(inFrontOf(screen->navigationBar(), bad));

    // The view asks for the network state at the moment of the tap, so changing the status between
    // taps is enough to switch the outcome. While unreachable the view stays up and can be tapped
    // again.
    platform::Reachability::setNetworkStatus(platform::NotReachable);
    tap(bad->reloadButton());
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(bad->superview(), screen->view());

    platform::Reachability::setNetworkStatus(platform::ReachableViaWWAN);
    tap(bad->reloadButton());
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(bad->superview(), nullptr);
}

TEST_F(QVBaseViewControllerTest, ASecondDialogClosesTheFirstWithoutItsBlocks) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    int firstOk = 0, firstCancel = 0, secondOk = 0;
    screen->showDialogViewWithController(
        screen, "标题", "内容", TextAlignment::Left, "确定", "取消", [&] { ++firstOk; },
        [&] { ++firstCancel; });
    // Keep hold of the first dialog now: once the second is shown, the accessor returns that one
    // instead.
    auto first = screen->dialogViewController();
    screen->showDialogViewWithTitle("第二个", "内容", TextAlignment::Center, "确定", "",
                                    [&] { ++secondOk; });
    auto second = screen->dialogViewController();
    EXPECT_NE(first, second);
    // Replacing a dialog has to undo both links, the child controller and the subview. The sum of
    // zero below shows that neither button's block ran, so being replaced does not count as a
    // cancel.
    EXPECT_EQ(first->parentViewController(), nullptr);
    EXPECT_FALSE(first->view()->superview());
    EXPECT_EQ(firstOk + firstCancel, 0);

    // An empty cancel title: the single OK button; OK runs the block, then closes.
    EXPECT_FALSE(second->singleOkButton()->isHidden());
    EXPECT_TRUE(second->cancelButton()->isHidden());
    tap(second->singleOkButton());
    EXPECT_EQ(secondOk, 1);
    EXPECT_FALSE(screen->hasDialogViewController());
    EXPECT_EQ(second->parentViewController(), nullptr);
    // The closed dialog has let go of its block, so whatever the block captured is not kept alive
    // by someone still holding the dialog, as this test does.
    EXPECT_FALSE(second->hasOkButtonBlock());
}

TEST_F(QVBaseViewControllerTest, ADialogOpenedFromAnOkBlockStaysOnShow) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    // The block is stored in a dialog that is a child of the screen. A strong capture would close
    // a cycle from screen to dialog to block and back to the screen.
    std::weak_ptr<QVTestScreenA> weak = screen;
    screen->showDialogViewWithTitle("一", "内容", TextAlignment::Left, "确定", "取消", [weak] {
        if (auto s = weak.lock())
            s->showDialogViewWithTitle("二", "下一步", TextAlignment::Left, "好");
    });
    auto first = screen->dialogViewController();
    // The block runs before the first dialog closes, so the second is already on show when that
    // close happens. The close must remove the dialog that was tapped, not whichever one the
    // screen currently holds.
    tap(first->okButton());
    ASSERT_TRUE(screen->hasDialogViewController());
    auto second = screen->dialogViewController();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->parentViewController(), screen);
    EXPECT_EQ(second->titleLabel()->text(), "二");
}

// The dialog is shown inside one screen but opened by another. The inner scope drops the last
// reference to the opener, while the host and the local pointer keep the dialog alive.
TEST_F(QVBaseViewControllerTest, DialogButtonOfAGoneScreenDoesNothing) {
    auto host = ViewController::make<QVTestScreenA>();
    showStack(host);
    int oks = 0;
    std::shared_ptr<QVDialogViewController> dialog;
    {
        auto owner = ViewController::make<QVTestScreenB>();
        owner->showDialogViewWithController(
            host, "标题", "内容", TextAlignment::Left, "确定", "取消", [&] { ++oks; }, nullptr);
        dialog = owner->dialogViewController();
    }
    dialog->handleOKEvent(dialog->okButton());
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(dialog->parentViewController(), host);  // nothing closes it either
}

TEST_F(QVBaseViewControllerTest, HiddenBarStaysHiddenAndANilHostLeavesTheDialogUnshown) {
    auto screen = ViewController::make<QVTestScreenA>();
    showStack(screen);
    screen->setIsHiddenNavigationBar(true);
    EXPECT_TRUE(screen->navigationBar()->isHidden());
    screen->setIsHiddenNavigationBar(false);
    // Clearing the flag changes what isHiddenNavigationBar reports but does not bring the bar
    // back, so a caller cannot use this setter to show it again.
    EXPECT_TRUE(screen->navigationBar()->isHidden());
    EXPECT_FALSE(screen->isHiddenNavigationBar());

    // With no host the dialog is still created and can be read from the screen, but it is attached
    // to no parent.
    screen->showDialogViewWithController(nullptr, "标题", "内容", TextAlignment::Left, "确定");
    EXPECT_EQ(screen->dialogViewController()->parentViewController(), nullptr);
}

TEST_F(QVBaseViewControllerTest, SuperViewControllerFindsTheEnclosingScreenOfAClass) {
    auto outer = ViewController::make<QVTestScreenA>();
    showStack(outer);
    auto inner = ViewController::make<QVTestScreenB>();
    outer->addChildViewController(inner);
    outer->view()->addSubview(inner->view());
    EXPECT_EQ(inner->superViewController<QVTestScreenA>(), outer);
    // The inner screen is itself a QVBaseViewController, yet the outer one is returned, so the
    // search starts above the screen it is called on. A class found nowhere above gives null.
    EXPECT_EQ(inner->superViewController<QVBaseViewController>(), outer);
    EXPECT_EQ(inner->superViewController<QVTestScreenC>(), nullptr);
}
