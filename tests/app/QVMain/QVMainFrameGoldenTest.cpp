// Golden pictures of the main frame: the home tab with the discovery dot, the plans tab with
// all dots and the advert strip, on screen classes 1, 2 and 5. Renders are deterministic; a
// small per-pixel tolerance absorbs antialiasing noise. QV_UPDATE_GOLDEN=1 writes the
// pictures anew (look at them before keeping them).

#include <string>

#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"
#include "tests/support/GoldenImage.h"

class QVMainFrameGoldenTest : public QVMainTest {
  protected:
    void expectGolden(const std::string& name) {
        window_->layoutIfNeeded();
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVMain/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_), path, name);
    }
};

TEST_F(QVMainFrameGoldenTest, MainFrameOnNarrowShortAndTallScreens) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        resetShell();
        const std::string suffix = "_class" + std::to_string(sizeClass);
        auto main = platform::ui::ViewController::make<QVMainViewController>();
        showStack(main);
        AppDelegate::setMainViewController(main);
        // The home screen is built in the task after the frame's first appearance.
        platform::RunLoop::main().runOnce();
        expectGolden("main_frame_home" + suffix);

        main->updateEventTipViewWithEventId("p1", KQVBaseViewTypePlanList);
        QVApplicationSteps::shared().checkVersionUpdateRedTipStatus = [] { return false; };
        main->updateEventTipViewWithEventId(std::nullopt, KQVBaseViewTypeAccount);
        main->updateBaseViewType(KQVBaseViewTypePlanList);
        main->setIsShowAppleBanner(true);
        expectGolden("main_frame_plans_advert" + suffix);
        window_->removeFromScreen();
    }
}
