// Login step two's six code boxes as drawn: the lines between boxes stay where they are as
// digits come, each digit sits in the middle of its box, the hidden field's own text never
// shows, and a golden of the screen with three digits typed.

#include <cstdlib>

#include "platform/render/Renderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/QVLogin/QVSecondRegistTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::Rect;

// The line's and the digit's frames of every box, in the boxes' view.
struct BoxDrawing {
    std::vector<Rect> lines;
    std::vector<Rect> digits;
};

BoxDrawing drawingOf(QVLoginPasswordView& boxes) {
    boxes.layoutIfNeeded();
    BoxDrawing d;
    for (const auto& box : boxes.buttonsArray()) {
        box->layoutIfNeeded();
        d.lines.push_back(box->imageView()->convertRectToView(box->imageView()->bounds(), &boxes));
        d.digits.push_back(
            box->titleLabel()->convertRectToView(box->titleLabel()->bounds(), &boxes));
    }
    return d;
}

TEST_F(QVSecondRegistTest, LinesStayPutAndDigitsSitInTheMiddleOfTheirBoxes) {
    openStepTwo();
    advance(1.5);
    auto boxes = codeBoxes();
    ASSERT_EQ(boxes->buttonsArray().size(), 6u);
    const BoxDrawing empty = drawingOf(*boxes);
    const double boxWidth = boxes->bounds().width() / 6;
    for (std::size_t k = 0; k + 1 < 6; ++k)
        EXPECT_NEAR(empty.lines[k].maxX(), boxWidth * double(k + 1), 0.51) << "line " << k;

    for (const char* typed : {"1", "18", "188", "1888", "18888"}) {
        SCOPED_TRACE(typed);
        boxes->passwordTextField()->setText(typed);
        boxes->textDidChange();
        const BoxDrawing now = drawingOf(*boxes);
        for (std::size_t k = 0; k + 1 < 6; ++k) EXPECT_EQ(now.lines[k], empty.lines[k]);
        for (std::size_t k = 0; k < std::string(typed).size(); ++k)
            EXPECT_NEAR(now.digits[k].midX(), boxWidth * (double(k) + 0.5), 0.01) << k;
    }
}

TEST_F(QVSecondRegistTest, TheHiddenFieldsTextNeverShows) {
    openStepTwo();
    advance(1.5);
    auto boxes = codeBoxes();
    boxes->passwordTextField()->setText("123");
    boxes->textDidChange();
    const auto withField = platform::render::renderToPNGData(*boxes, 2);
    boxes->passwordTextField()->setHidden(true);
    const auto withoutField = platform::render::renderToPNGData(*boxes, 2);
    boxes->passwordTextField()->setHidden(false);
    EXPECT_EQ(qvtest::countDifferingPixels(
                  platform::media::Image::imageWithData(withField)->pixels(),
                  platform::media::Image::imageWithData(withoutField)->pixels(), 0),
              0u);
}

TEST_F(QVSecondRegistTest, StepTwoWithThreeDigitsMatchesItsGolden) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "run through ctest (QV_SOURCE_DIR)";
    openStepTwo();
    advance(1.5);
    typeCode("123");
    advance(3);  // the sent-code toast has gone
    // The flow is transparent: behind it the app shows its dark login background.
    for (auto v = screen_->view()->superview(); v; v = v->superview())
        v->setBackgroundColor(platform::ui::Color::fromRGB(0x0B1424));
    window_->layoutIfNeeded();
    qvtest::expectMatchesGoldenPNG(
        platform::render::renderToPNGData(*window_, 2),
        std::string(source) + "/tests/app/QVLogin/golden/step_two_three_digits.png",
        "step_two_three_digits");
}

}  // namespace
