#include <gtest/gtest.h>

#include "QVBaseLib/QVOcr/QVOcrMgr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

using platform::services::BankCardOcrResult;
using platform::ui::Rect;

namespace {

// Plays both parts the manager needs, the controller that shows the camera and the delegate that
// gets the result, and keeps each card number it is handed.
struct CardScreen : platform::ui::ViewController, CustomScanViewDelegate {
    std::vector<std::string> numbers;
    void scanSuccessful(const BankCardOcrResult& result) override {
        numbers.push_back(result.cardNumber);
    }
};

class QVOcrMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::services::Services::shared().reset();
        platform::ui::Screen::mainScreen().reset();
    }
    void TearDown() override {
        platform::services::Services::shared().reset();
        platform::ui::Screen::mainScreen().reset();
        platform::RunLoop::main().reset();
    }
    platform::services::BankCardOcrStandIn& kit() {
        return platform::services::Services::shared().bankCardOcr();
    }
};

TEST_F(QVOcrMgrTest, OverlayGeometryPerScreenClass) {
    struct Case {
        int sizeClass;
        double buttonsTop, topLabelY, windowWidth;
    };
    // The label is not a fixed step below the buttons: class 3 has 174 - 35 = 139, while class 2
    // has 154 - 35 = 119. Each row therefore states both positions.
    const Case cases[] = {
        {3, 35, 174, 335}, {5, 55, 194, 335}, {2, 35, 154, 280}, {4, 35, 174, 374}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        // The size class has to be set before the bounds are read, because the view is made from
        // those bounds.
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        auto view = platform::ui::View::make<QVOcrCustomScanView>(
            platform::ui::Screen::mainScreen().bounds());
        EXPECT_DOUBLE_EQ(view->topLabelY(), c.topLabelY);
        EXPECT_EQ(view->backButton()->frame(), Rect(20, c.buttonsTop, 44, 44));
        const double w = platform::ui::Screen::mainScreen().bounds().width();
        // Mirrors the back button: 44 for the button and a margin of 20 put its left edge 64 from
        // the right side.
        EXPECT_EQ(view->flashButton()->frame(), Rect(w - 64, c.buttonsTop, 44, 44));
        EXPECT_EQ(view->titleLabel()->text(), "请绑定持卡人本人的银行卡");
        EXPECT_EQ(view->titleLabel()->frame(), Rect(0, c.topLabelY, w, 23));
        const Rect window = view->cardWindowRect();
        EXPECT_DOUBLE_EQ(window.x(), 20);
        // 43 is the label's height of 23 and a gap of 20.
        EXPECT_DOUBLE_EQ(window.y(), c.topLabelY + 43);
        EXPECT_DOUBLE_EQ(window.width(), c.windowWidth);
        // The window keeps a shape of 360 to 227, so a width of 335 gives a height of about
        // 211.24. The hint then starts at 174 + 23 + 20 + 211.24 + 20, about 448.24, in class 3.
        EXPECT_NEAR(window.height(), c.windowWidth * 227 / 360, 1e-9);
        EXPECT_DOUBLE_EQ(view->hintLabel()->frame().y(),
                         c.topLabelY + 23 + 20 + window.height() + 20);
    }
}

TEST_F(QVOcrMgrTest, ScanHandsTheCardToTheScreenAndClosesTheCamera) {
    auto screen = platform::ui::ViewController::make<CardScreen>();
    QVOcrMgr mgr;
    auto overlay = mgr.setUpWithController(screen);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(kit().isCameraScreenShowing());
    EXPECT_EQ(overlay->rect(), Rect());  // zero until the kit's first refresh

    // The kit's first refresh and its answer both arrive in these loop turns; until then the
    // overlay has no window and the camera stays open.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(screen->numbers, (std::vector<std::string>{"6222020200112233445"}));
    EXPECT_FALSE(kit().isCameraScreenShowing());
    // The portrait refresh laid out the window and told the kit.
    EXPECT_EQ(overlay->rect(), overlay->cardWindowRect());
    auto guide = kit().lastGuideRect();
    ASSERT_TRUE(guide);
    // The label's 174 on the screen as reset, and the 43 down to the window.
    EXPECT_DOUBLE_EQ(guide->y, 217);
    // Layers: dimmed surroundings first, then the corner marks, each once.
    const auto& layers = overlay->layer().sublayers();
    ASSERT_GE(layers.size(), 2u);
    EXPECT_EQ(layers[layers.size() - 2], overlay->fillLayer());
    EXPECT_EQ(layers.back(), overlay->cornerLayer());
    overlay->drawRect(overlay->bounds());
    EXPECT_EQ(overlay->layer().sublayers().size(), layers.size());
    EXPECT_DOUBLE_EQ(overlay->fillLayer()->opacity(), 0.2);
}

TEST_F(QVOcrMgrTest, OtherOrientationsLeaveTheWindowZero) {
    auto view =
        platform::ui::View::make<QVOcrCustomScanView>(platform::ui::Screen::mainScreen().bounds());
    // Orientation 3 lays out no window, so both the stored rectangle and the guide given to the
    // kit stay zero. Refreshing the same view for orientation 2 then sets the window.
    view->refreshForOrientation(3);
    EXPECT_EQ(view->rect(), Rect());
    auto guide = view->guideRectForOrientation(3);
    EXPECT_EQ(guide.width, 0);
    view->refreshForOrientation(2);
    EXPECT_EQ(view->rect(), view->cardWindowRect());
}

TEST_F(QVOcrMgrTest, BackButtonAndTorch) {
    auto screen = platform::ui::ViewController::make<CardScreen>();
    // Holding the answers back keeps the camera open while the buttons are tried; otherwise a scan
    // could finish first and close it.
    kit().setHoldsAnswers(true);
    QVOcrMgr mgr;
    auto overlay = mgr.setUpWithController(screen);
    ASSERT_TRUE(overlay);
    overlay->flash();
    EXPECT_TRUE(kit().isTorchOn());
    EXPECT_TRUE(overlay->flashButton()->isSelected());
    overlay->flash();
    EXPECT_FALSE(kit().isTorchOn());
    overlay->cancel();
    EXPECT_FALSE(kit().isCameraScreenShowing());
    // The answer is let out only after the cancel, so this run of the loop would deliver it if the
    // manager still passed results on.
    kit().releaseAllAnswers();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(screen->numbers.empty());  // the delegate hears nothing after a cancel
}

TEST_F(QVOcrMgrTest, NoCameraStartsNothing) {
    // Must come before the set-up, which then returns an empty overlay instead of opening a camera
    // screen.
    kit().setCameraAvailable(false);
    auto screen = platform::ui::ViewController::make<CardScreen>();
    QVOcrMgr mgr;
    EXPECT_FALSE(mgr.setUpWithController(screen));
}

}  // namespace
