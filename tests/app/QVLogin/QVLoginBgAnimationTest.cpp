// The login background: picture and veil at the bottom of the window, the picture scaled
// to the screen height, the pan there and back (80 s each way) on the manual clock, the
// stop on removal, a new start after a removal, and a picture narrower than the screen.

#include <gtest/gtest.h>

#include <fstream>

#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

// The tests drive the shared background manager on a window, move the clock by hand with settle
// and read the outcome from the picture's frame and layer. Showing places the picture and veil and
// fixes the pan distance, the picture's width less the screen's. Starting the pan then sends the
// frame's x to minus that distance and, on the next pass, back to zero. Because the manager is one
// shared object, each test ends with a removal, so its views and pan do not reach the next one.
class QVLoginBgAnimationTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::ui::Screen::mainScreen().setSizeClass(3);
    }
    void TearDown() override {
        mgr().dismissAction();
        settle();
        QVEntriesTest::TearDown();
    }
    static QVLoginBgAnimationMgr& mgr() { return QVLoginBgAnimationMgr::sharedLoginBgMgr(); }
    // Reads the frame, which holds the end value of the current pass and not the place seen on
    // screen mid-pan. It asks the manager for the view on each call, so a show must have come
    // first.
    double x() const { return mgr().bgImageView()->frame().origin.x; }
};

TEST_F(QVLoginBgAnimationTest, PictureAndVeilGoBeneathEverythingScaledToTheScreenHeight) {
    // Taken before the show, which puts two views beneath it and so moves it from index 0 to index
    // 2.
    auto top = window_->subviews().front();
    mgr().showInView(window_);
    ASSERT_GE(window_->subviews().size(), 3u);
    EXPECT_EQ(window_->subviews()[0], mgr().bgImageView());
    EXPECT_EQ(window_->subviews()[1], mgr().bgView());
    EXPECT_EQ(window_->subviews()[2], top);
    // The bundled picture is 1500 × 1000 pixels; on 375 × 667 points it is 1000.5 wide.
    const auto frame = mgr().bgImageView()->frame();
    EXPECT_DOUBLE_EQ(frame.size.height, 667);
    EXPECT_DOUBLE_EQ(frame.size.width, 1000.5);
    EXPECT_DOUBLE_EQ(mgr().imageViewOffsetX(), 625.5);
    EXPECT_DOUBLE_EQ(mgr().bgView()->alpha(), 0.7);
    EXPECT_EQ(mgr().bgView()->frame(), platform::ui::Screen::mainScreen().bounds());
    EXPECT_FALSE(mgr().isDismiss());
}

TEST_F(QVLoginBgAnimationTest, PansThereAndBackEveryHundredAndSixtySeconds) {
    mgr().showInView(window_);
    mgr().startBgImageViewAnimation();
    auto& layer = mgr().bgImageView()->layer();
    EXPECT_DOUBLE_EQ(x(), -625.5) << "the model value is set at once";
    EXPECT_TRUE(platform::ui::hasRunningAnimations(layer));
    settle(40);
    auto halfway = platform::ui::presentationValue(*mgr().bgImageView(), "position");
    ASSERT_TRUE(halfway);
    // 40 + 40.5 = 80.5 s, half a second into the second pass, whose end value 0 is already in the
    // frame.
    settle(40.5);
    EXPECT_DOUBLE_EQ(x(), 0) << "on the way back";
    settle(80);
    EXPECT_DOUBLE_EQ(x(), -625.5) << "the next pass";
    EXPECT_TRUE(platform::ui::hasRunningAnimations(layer));
}

TEST_F(QVLoginBgAnimationTest, RemovalStopsTheLoopAndAShowStartsAgain) {
    mgr().showInView(window_);
    mgr().startBgImageViewAnimation();
    // Held here because the manager makes new views on the next show and these are still checked
    // after the removal.
    auto imageView = mgr().bgImageView();
    auto veil = mgr().bgView();
    settle(30);
    mgr().dismissAction();
    EXPECT_TRUE(mgr().isDismiss());
    EXPECT_FALSE(imageView->superview());
    EXPECT_FALSE(veil->superview());
    settle(400);
    EXPECT_FALSE(platform::ui::hasRunningAnimations(imageView->layer())) << "no new pass";
    // The removal came 30 s into the first pass. A loop still alive at 430 s would be in its sixth
    // pass, with x at 0.
    EXPECT_DOUBLE_EQ(imageView->frame().origin.x, -625.5);
    mgr().startBgImageViewAnimation();  // removed: nothing starts
    EXPECT_FALSE(platform::ui::hasRunningAnimations(imageView->layer()));

    mgr().showInView(window_);
    EXPECT_FALSE(mgr().isDismiss());
    EXPECT_NE(mgr().bgImageView(), imageView) << "fresh views";
    mgr().startBgImageViewAnimation();
    EXPECT_TRUE(platform::ui::hasRunningAnimations(mgr().bgImageView()->layer()));
}

TEST_F(QVLoginBgAnimationTest, APictureNarrowerThanTheScreenMovesRight) {
    const std::string folder = home_ + "/narrow-resources";
    platform::FileUtil::createDirectories(folder);
    auto narrow = platform::media::Image::blank(100, 400);
    const auto jpeg = narrow->jpegData(0.8);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the show looks for it.
    std::ofstream(folder + "/loginBg.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    platform::Sandbox::setResourcesPath(folder);

    mgr().showInView(window_);
    platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
    // 100 × 667 / 400 = 166.75 wide on a 375-point screen.
    EXPECT_DOUBLE_EQ(mgr().bgImageView()->frame().size.width, 166.75);
    // The distance is negative here, -208.25, so its negation puts x at 208.25, where the
    // picture's right edge meets the screen's: 208.25 + 166.75 = 375.
    EXPECT_DOUBLE_EQ(mgr().imageViewOffsetX(), 166.75 - 375);
    mgr().startBgImageViewAnimation();
    EXPECT_DOUBLE_EQ(x(), 375 - 166.75);
    settle(80.5);
    EXPECT_DOUBLE_EQ(x(), 0);
}

}  // namespace
