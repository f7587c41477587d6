// What a person sees of an alert: its title and every button's title, in the colour of the
// action's kind; and text drawn in a clear colour (a hidden field's) leaves no mark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/GoldenImage.h"

namespace platform::render {
namespace {

using namespace platform::ui;
using media::Pixel;

// Pixels in a rectangle of points that are close to the colour.
int pixelsNear(const media::Image& image, const Rect& r, const Color& c) {
    // The rectangle is in points and is scaled to pixels here. Its right and bottom edges are left
    // out, so 200×60 points at scale 2 cover exactly 400×120 pixels. It must lie within the image.
    int n = 0;
    const double s = image.scale();
    for (int y = int(r.minY() * s); y < int(r.maxY() * s); ++y) {
        for (int x = int(r.minX() * s); x < int(r.maxX() * s); ++x) {
            Pixel p = image.pixelAt(x, y);
            // Each channel may be off by up to 39, which takes in the strong parts of a glyph's
            // smoothed edges but keeps the colours compared here apart.
            if (std::abs(p.r - int(c.red * 255)) < 40 && std::abs(p.g - int(c.green * 255)) < 40 &&
                std::abs(p.b - int(c.blue * 255)) < 40)
                ++n;
        }
    }
    return n;
}

class AlertDrawingTest : public ::testing::Test {
  protected:
    // The main screen is shared by the process, so a size set by an earlier test would change the
    // window and the alert's layout.
    void SetUp() override { Screen::mainScreen().reset(); }

    // The alert's view over a white window of the main screen's size.
    std::shared_ptr<Window> showOverWhite(AlertController& alert) {
        // The alert's view is put straight into the window, with no presenting step. The opaque
        // white beneath gives the translucent parts and smoothed edges a known colour to blend
        // with.
        auto window = View::make<Window>(Screen::mainScreen().bounds());
        window->setBackgroundColor(Color::white());
        window->addSubview(alert.view());
        return window;
    }
};

TEST_F(AlertDrawingTest, EveryButtonTitleIsDrawnInItsKindsColour) {
    const Color tint = Color::fromRGB(0x007AFF), red = Color::fromRGB(0xFF3B30);
    struct Case {
        const char* what;
        AlertControllerStyle style;
        AlertActionStyle kind;
        bool enabled;
        Color colour;
    };
    const Case cases[] = {
        {"alert, default", AlertControllerStyle::Alert, AlertActionStyle::Default, true, tint},
        {"alert, cancel", AlertControllerStyle::Alert, AlertActionStyle::Cancel, true, tint},
        {"alert, destructive", AlertControllerStyle::Alert, AlertActionStyle::Destructive, true,
         red},
        {"sheet, default", AlertControllerStyle::ActionSheet, AlertActionStyle::Default, true,
         tint},
        {"sheet, cancel", AlertControllerStyle::ActionSheet, AlertActionStyle::Cancel, true, tint},
    };
    for (const auto& c : cases) {
        // Names the case in each failure below, since the loop runs the same checks for them all.
        SCOPED_TRACE(c.what);
        auto alert = AlertController::alertControllerWithTitle("标题", "", c.style);
        auto action = AlertAction::actionWithTitle("确定删除", c.kind);
        alert->addAction(action);
        // A second, disabled action: its title is drawn, but never in a live colour.
        auto other = AlertAction::actionWithTitle("稍后再说", AlertActionStyle::Default);
        other->setEnabled(false);
        alert->addAction(other);
        auto window = showOverWhite(*alert);
        auto image = renderView(*window, 2);
        ASSERT_TRUE(image);
        for (const auto& button : alert->actionButtons()) {
            // The image has the window's coordinates, so the button's own bounds must be converted
            // before its pixels can be counted.
            const Rect r = button->convertRectToView(button->bounds(), window.get());
            const bool live = button->action() == action;
            // More than 20 matching pixels means a title was drawn and not just a stray edge.
            // Plain white does not count towards the grey: 0xFF is 68 away from 0xBB, beyond the
            // tolerance.
            EXPECT_GT(pixelsNear(*image, r, live ? c.colour : Color::fromRGB(0xBBBBBD)), 20)
                << button->action()->title();
            if (!live) {
                // The grey title cannot be taken for the tint: their red channels are 187 and 0.
                EXPECT_EQ(pixelsNear(*image, r, tint), 0);
            }
        }
    }
}

TEST_F(AlertDrawingTest, TwoButtonAlertMatchesItsGolden) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    // The golden picture is found through the source folder, so without the variable the test is
    // skipped and does not fail.
    if (!source) GTEST_SKIP() << "run through ctest (QV_SOURCE_DIR)";
    auto alert = AlertController::alertControllerWithTitle("验证码马上就到，请稍加等待", "",
                                                           AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("等待", AlertActionStyle::Default));
    alert->addAction(AlertAction::actionWithTitle("算了", AlertActionStyle::Default));
    auto window = showOverWhite(*alert);
    // Compares the PNG at scale 2, so a change in layout, font or colour that moves pixels in this
    // alert shows up here.
    qvtest::expectMatchesGoldenPNG(
        renderToPNGData(*window, 2),
        std::string(source) + "/tests/platform/render/golden/alert_two_buttons.png",
        "alert_two_buttons");
}

TEST_F(AlertDrawingTest, TextInAClearColourLeavesNoMark) {
    auto window = View::make<Window>(Rect{0, 0, 200, 60});
    window->setBackgroundColor(Color::white());
    auto field = View::make<TextField>(Rect{0, 0, 200, 60});
    field->setText("123456");
    field->setFont(Font::boldSystemFont(30));
    // The two views get their clear colour in different ways, this one from Color::clear() and the
    // label from black with alpha 0. If the label's alpha were ignored, its digits would come out
    // black.
    field->setTextColor(Color::clear());
    window->addSubview(field);
    auto label = View::make<Label>(Rect{0, 0, 200, 60});
    label->setText("8888");
    label->setFont(Font::boldSystemFont(30));
    label->setTextColor(Color::rgba(0, 0, 0, 0));
    window->addSubview(label);
    auto image = renderView(*window, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelsNear(*image, Rect{0, 0, 200, 60}, Color::black()), 0);
    // The stronger check: 200×60 points at scale 2 are 48,000 pixels, and each one must still be
    // near white, which also catches marks too faint to count as black.
    EXPECT_EQ(pixelsNear(*image, Rect{0, 0, 200, 60}, Color::white()), 200 * 60 * 4);
}

}  // namespace
}  // namespace platform::render
