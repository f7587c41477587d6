// The network-error view (retry only when reachable, its layout per screen class) and the
// circular progress view.

#include <memory>

#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVProgressView.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

class QVNetWorkBadViewTest : public QVBaseScreenTest {};

TEST_F(QVNetWorkBadViewTest, ReloadRunsTheRetryOnlyWithANetwork) {
    auto host = showRoot()->view();
    auto bad = QVNetWorkBadView::netWorkBadViewWithText("加载失败");
    int retries = 0;
    // A call with false would add 100 instead of 1, so a wrong flag would stand out in the count.
    bad->showInView(host, [&](bool ok) { retries += ok ? 1 : 100; });

    platform::Reachability::setNetworkStatus(platform::NotReachable);
    // Without a network the reload leaves the view where it is and does not call the block.
    bad->handleReloadButtonEvent(bad->reloadButton());
    EXPECT_EQ(bad->superview(), host);
    EXPECT_EQ(retries, 0);

    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    bool goneFirst = false;
    // Showing the view again replaces the earlier block, so the reload adds one to `retries` and
    // not two.
    bad->showInView(host, [&](bool) {
        // Records whether the view has already left its host when the block runs, so a retry block
        // may show it again.
        goneFirst = bad->superview() == nullptr;
        ++retries;
    });
    bad->handleReloadButtonEvent(bad->reloadButton());
    EXPECT_TRUE(goneFirst);
    EXPECT_EQ(retries, 1);

    // Shown without a block: reload only hides it (no earlier block runs).
    bad->showInView(host);
    bad->handleReloadButtonEvent(bad->reloadButton());
    EXPECT_EQ(bad->superview(), nullptr);
    // The network is still reachable here, so the unchanged count shows that the previous block
    // was dropped and not merely held back.
    EXPECT_EQ(retries, 1);
}

TEST_F(QVNetWorkBadViewTest, SharedViewMovesAndIsLaidOutPerScreenClass) {
    struct Case {
        int sizeClass;
        double pictureDy, buttonDy;
    };
    for (const Case c : {Case{1, -50, 99}, Case{2, -50, 99}, Case{3, -60, 139}, Case{4, -60, 139},
                         Case{5, -60, 139}}) {
        SCOPED_TRACE(c.sizeClass);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto first = showRoot()->view();
        // The shared view is deliberately not hidden, so that the next request for it finds it
        // still on the first host.
        QVNetWorkBadView::sharedNetWorkBadViewWithText("")->showInView(first);
        auto second = showRoot()->view();
        auto bad = QVNetWorkBadView::sharedNetWorkBadViewWithText("无网络");
        EXPECT_EQ(bad->superview(), nullptr);  // taken from the first host at once
        bad->showInView(second);
        // All positions are offsets from the host's centre. In a host 600 points high on class 3
        // the picture is centred at 240 and the button at 439.
        const Point mid{second->bounds().width() / 2, second->bounds().height() / 2};
        EXPECT_EQ(bad->frame(), second->bounds());
        EXPECT_EQ(bad->netBadBackgroundImageView()->center(), (Point{mid.x, mid.y + c.pictureDy}));
        EXPECT_EQ(bad->reloadButton()->center(), (Point{mid.x, mid.y + c.buttonDy}));
        EXPECT_EQ(bad->textLabel()->center(), (Point{mid.x + 4, mid.y + 18}));
        EXPECT_EQ(bad->deteilTestLable()->center(), (Point{mid.x + 4, mid.y + 38}));
        // The text of the latest request replaces the empty one from the first.
        EXPECT_EQ(bad->textLabel()->text(), "无网络");
        // The shared view outlives this round, so it is taken off its host before the window goes.
        bad->hide();
        window_->removeFromScreen();
    }
}

TEST_F(QVNetWorkBadViewTest, PictureAlternatesTwoFramesEverySecond) {
    auto bad = QVNetWorkBadView::netWorkBadViewWithText("");
    auto picture = bad->netBadBackgroundImageView();
    ASSERT_EQ(picture->animationImages().size(), 2u);
    EXPECT_TRUE(picture->isAnimating());
    const auto first = picture->displayedImage();
    // Two frames share a one-second cycle, so each stays for half a second: the second shows at
    // 0.5 and the first again at 1.0.
    advance(0.5);
    EXPECT_NE(picture->displayedImage(), first);
    advance(0.5);
    EXPECT_EQ(picture->displayedImage(), first);
}

TEST_F(QVNetWorkBadViewTest, ProgressViewAnimatesOnlyWhileStarted) {
    auto progress = View::make<QVProgressView>();
    EXPECT_EQ(progress->frame(), (Rect{0, 0, 54, 54}));
    EXPECT_EQ(progress->progressLayer()->strokeEnd, 0);  // nothing drawn until animated
    // Stopping before a start is accepted and leaves the view not animating.
    progress->stopProgressAnimating();
    EXPECT_FALSE(progress->progressAnimating());

    progress->setStrokeColor(Color::red_());
    EXPECT_EQ(progress->progressLayer()->strokeColor, Color::red_());
    progress->startProgressAnimating();
    EXPECT_TRUE(progress->progressAnimating());
    // The cast gives null if the layer has no animation under this key or one of another kind, and
    // the ASSERT below ends the test before it is used.
    auto rotate = std::dynamic_pointer_cast<BasicAnimation>(
        progress->progressLayer()->animationForKey(QVProgressView::kRotateKey));
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->keyPath(), "transform.rotation.z");
    EXPECT_EQ(rotate->duration(), 1);
    // Ten seconds are ten full turns, so an animation with a finite count of one would be over.
    advance(10);
    EXPECT_TRUE(progress->progressAnimating());  // repeats without end
    const auto group = progress->animationGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->duration(), 2);
    // Within the two-second group the stroke's start waits for one second, half of the group's
    // length.
    EXPECT_EQ(progress->strokeAnimatinStart()->beginTime(), 1);
    EXPECT_EQ(progress->strokeAnimatinEnd()->toValue(), std::optional<AnimationValue>(0.95));
    progress->stopProgressAnimating();
    EXPECT_FALSE(progress->progressAnimating());
    progress->startProgressAnimating();
    EXPECT_TRUE(progress->progressAnimating());
    // Compares pointers: a second start has to use the same group object, not an equal copy.
    EXPECT_EQ(progress->animationGroup(), group);  // built once, reused
}
