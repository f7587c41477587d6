// Golden pictures of the gesture screen on screen classes 1, 2 and 5: the lock (verify road,
// with the shake hint of a user who shows earnings) and the set-up with a finger half-way
// through its drawing. Rendered at scale 2.
// QV_UPDATE_GOLDEN=1 writes the pictures anew (look at them before keeping them).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TouchDispatch.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::Point;
using platform::ui::ViewController;

class GestureScreenGoldenTest : public QVEntriesTest {
  protected:
    void TearDown() override {
        if (platform::ui::isTouchActive()) platform::ui::touchCancel();
        if (host_ && host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
        if (lockWindow_) lockWindow_->removeFromScreen();
        QVEntriesTest::TearDown();
    }

    // The screen over a plain screen of its own window, sized for the current class.
    std::shared_ptr<GestureViewController> show(GestureViewType type) {
        if (host_ && host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
        if (lockWindow_) lockWindow_->removeFromScreen();
        host_ = ViewController::make<QVBaseViewController>();
        lockWindow_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        lockWindow_->setRootViewController(host_);
        lockWindow_->makeKeyAndVisible();
        auto gesture = GestureViewController::initWithType(type);
        gesture->setCurrentWrongNumber(0);
        host_->presentViewController(gesture, false);
        settle();
        return gesture;
    }

    Point dot(const std::shared_ptr<GestureViewController>& gesture, int node) const {
        auto grid = gesture->gestureView()->gestureLockView();
        const auto r = grid->nodeRect(node);
        return grid->convertPointToView(
            Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}, nullptr);
    }

    void expectGolden(const std::string& name) {
        lockWindow_->layoutIfNeeded();
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVGestureView/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*lockWindow_, 2), path,
                                       name);
    }

    std::shared_ptr<ViewController> host_;
    std::shared_ptr<platform::ui::Window> lockWindow_;
};

TEST_F(GestureScreenGoldenTest, LockAndSetUpOnNarrowShortAndTallScreens) {
    logIn();
    QVBaseLibCommon::saveStateValue(true, "QVShakeKey");
    QVBaseLibCommon::saveStateValue(true, "KQVEarningStatus");
    QVBaseLibCommon::saveStateValue(std::string("坚持记账，财富自然来。"),
                                    KQVUserHeadTipDescriptionKey);
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        const std::string suffix = "_class" + std::to_string(sizeClass);

        GestureTool::settingPassword("0,1,2,5,8");
        show(GestureViewTypeVerify);
        expectGolden("gesture_lock" + suffix);

        auto setUp = show(GestureViewTypeSetting);
        // A finger on its way: 0 → 4 → 8, still down past 8 towards 7.
        platform::ui::touchDown(*lockWindow_, dot(setUp, 0));
        platform::ui::touchMove(dot(setUp, 4));
        platform::ui::touchMove(dot(setUp, 8));
        expectGolden("gesture_setup" + suffix);
        platform::ui::touchCancel();
    }
}

}  // namespace
