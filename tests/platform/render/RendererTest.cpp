/*
 * Draws small view trees into images and checks chosen pixels, from plain views, text and clipping
 * to layers, stretched pictures, controls and animations. Most tests build a tree on a white root,
 * call renderView at a given scale and look at points worked out by hand from the frames. Helpers
 * turn points into pixels and count dark ones, because the exact shape of a glyph depends on the
 * font. Tests that change the shared screen or run loop reset it, so the next test starts from a
 * known state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform::render {
namespace {

using namespace platform::ui;
using media::Pixel;

const Color kBackground = Color::fromRGB(0x3366CC);
// The same colour as kBackground, written as the pixel it must become; change the two together.
const Pixel kBackgroundPixel{0x33, 0x66, 0xCC, 0xFF};
const Color kBorder = Color::fromRGB(0xFF0000);

// Takes a position in points and truncates to the pixel that holds it: 374.5 at scale 2 is column
// 749, the last of 750.
Pixel px(const media::Image& image, double xPt, double yPt) {
    return image.pixelAt(int(xPt * image.scale()), int(yPt * image.scale()));
}

// A dark pixel must be low in each channel, so strong red, green or blue is not dark, and neither
// is the window's background with its blue of 0xCC. The alpha test leaves out empty pixels, which
// matters when a label is drawn without anything behind it.
bool isDark(const Pixel& p) { return p.a > 128 && p.r < 128 && p.g < 128 && p.b < 128; }

// Dark pixels in a rectangle of points.
int darkPixels(const media::Image& image, const Rect& r) {
    // The right and bottom edges of the rectangle are left out, so neighbouring rectangles do not
    // count a pixel twice.
    int n = 0;
    double s = image.scale();
    for (int y = int(r.minY() * s); y < int(r.maxY() * s); ++y) {
        for (int x = int(r.minX() * s); x < int(r.maxX() * s); ++x)
            n += isDark(image.pixelAt(x, y));
    }
    return n;
}

std::shared_ptr<View> solid(const Rect& frame, const Color& c) {
    auto v = View::make<View>(frame);
    v->setBackgroundColor(c);
    return v;
}

// A 375×667 screen: a coloured window with a rounded bordered card, a Chinese label and
// an image view.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = View::make<Window>(Rect{0, 0, 375, 667});
        window->setBackgroundColor(kBackground);

        // Covers x 20 to 220 and y 100 to 200, with a border of 4 points inside that edge; the
        // pixel positions in the tests follow from these numbers.
        card = solid(Rect{20, 100, 200, 100}, Color::white());
        card->layer().setCornerRadius(12);
        card->layer().setBorderWidth(4);
        card->layer().setBorderColor(kBorder);
        window->addSubview(card);

        label = View::make<Label>(Rect{20, 250, 300, 40});
        label->setText("钱包理财");
        label->setFont(Font::systemFont(24));
        label->setTextColor(Color::black());
        window->addSubview(label);

        // Covers x 250 to 310 and y 120 to 180. Its picture is 10×10 points, so it has to be
        // enlarged six times to fill the view.
        imageView = View::make<ImageView>(Rect{250, 120, 60, 60});
        imageView->setImage(media::Image::imageWithColor({0, 0.8, 0, 1}, {10, 10}, 2));
        window->addSubview(imageView);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> card;
    std::shared_ptr<Label> label;
    std::shared_ptr<ImageView> imageView;
};

TEST_F(ScreenTest, DrawsTheTreeAtTheScale) {
    auto image = renderView(*window, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    EXPECT_EQ(image->scale(), 2);

    EXPECT_EQ(px(*image, 0, 0), kBackgroundPixel);
    EXPECT_EQ(px(*image, 374.5, 666.5), kBackgroundPixel);
    // The border is inside the card's edge; the rounded corner lets the window show.
    EXPECT_EQ(px(*image, 120, 101), (Pixel{0xFF, 0, 0, 0xFF}));
    // One point inside the left edge is well within the 4-point border.
    EXPECT_EQ(px(*image, 21, 150), (Pixel{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(px(*image, 120, 150), (Pixel{0xFF, 0xFF, 0xFF, 0xFF}));
    // The corner's circle has its centre at (32, 112) and a radius of 12. This point is about 16
    // away from the centre, so it is outside the card although inside its frame.
    EXPECT_EQ(px(*image, 20.5, 100.5), kBackgroundPixel);
    // The image view shows its image scaled to its bounds.
    EXPECT_EQ(px(*image, 252, 122), (Pixel{0, 204, 0, 0xFF}));
    EXPECT_EQ(px(*image, 308, 178), (Pixel{0, 204, 0, 0xFF}));
    EXPECT_EQ(px(*image, 311, 181), kBackgroundPixel);

    // The text is where the label measured it, and nowhere else.
    Size textSize = label->sizeThatFits({0, 0});
    // Four characters at 24 points come to about 96 when each is as wide as the font size; far
    // less would mean some were not measured.
    ASSERT_GT(textSize.width, 80);
    // The label answers in its own coordinates, so its origin in the window is added before
    // looking at the image.
    Rect textRect = label->textRectForBounds(label->bounds(), 1).offsetBy(20, 250);
    EXPECT_GT(darkPixels(*image, textRect), 500);
    // From one point past the measured width, which leaves room for a smoothed edge, to the
    // label's right side at 320.
    EXPECT_EQ(darkPixels(*image, Rect{20 + textSize.width + 1, 250, 300 - textSize.width - 1, 40}),
              0);
    // The strips just above and below the label, which spans y 250 to 290, catch text that is
    // shifted or drawn too tall.
    EXPECT_EQ(darkPixels(*image, Rect{0, 230, 375, 20}), 0);
    EXPECT_EQ(darkPixels(*image, Rect{0, 290, 375, 30}), 0);
}

TEST_F(ScreenTest, SameTreeGivesTheSameBytes) {
    auto first = renderToPNGData(*window, 2);
    ASSERT_FALSE(first.empty());
    // Repeatable bytes are what make comparison with a stored picture possible; the changed text
    // then shows that the bytes do depend on the tree.
    EXPECT_EQ(renderToPNGData(*window, 2), first);
    label->setText("钱包理财!");
    EXPECT_NE(renderToPNGData(*window, 2), first);
}

TEST_F(ScreenTest, ChineseGlyphsAreDrawnNotPlaceholders) {
    // Missing glyphs would all draw the same box.
    label->setText("钱");
    // The label is the root here, so the image starts at its own top left corner and its bounds
    // can be used without conversion.
    auto a = renderView(*label, 2);
    label->setText("财");
    auto b = renderView(*label, 2);
    ASSERT_TRUE(a && b);
    EXPECT_GT(darkPixels(*a, label->bounds()), 100);
    // Ink alone would not prove much, since a placeholder box is dark too; two characters giving
    // different pixels rules out one shared box.
    EXPECT_NE(a->pixels(), b->pixels());
}

TEST_F(ScreenTest, WritesAPNGFile) {
    // Named for the process: other checkouts may run this test at the same time.
    auto path = std::filesystem::path(::testing::TempDir()) /
                ("qv_render_screen-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderWindowToPNG(*window, path.string(), 2));
    auto back = media::Image::imageWithContentsOfFile(path.string());
    // Removed before the checks that can end the test, so a failed read does not leave the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 750);
    // PNG keeps pixels without loss, so the file must hold exactly what a direct drawing gives.
    EXPECT_EQ(back->pixels(), renderView(*window, 2)->pixels());
    // A folder that does not exist must be reported as false.
    EXPECT_FALSE(renderWindowToPNG(*window, "/nonexistent-dir/x.png", 2));
}

TEST(RendererVisibility, InvisibleViewsDoNotDraw) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(View&);
        bool draws;
    };
    const Case cases[] = {
        {"visible", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha 0", [](View& v) { v.setAlpha(0); }, false},
        {"layer hidden", [](View& v) { v.layer().setHidden(true); }, false},
        {"layer opacity 0", [](View& v) { v.layer().setOpacity(0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = solid(Rect{0, 0, 40, 40}, Color::white());
        auto child = solid(Rect{10, 10, 20, 20}, Color::black());
        // Covers x and y from 10 to 15 of the root, so pixel (12, 12) belongs to this grandchild
        // while (20, 20) shows the child itself.
        child->addSubview(solid(Rect{0, 0, 5, 5}, Color::fromRGB(0x00FF00)));
        root->addSubview(child);
        c.apply(*child);
        auto image = renderView(*root, 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(20, 20),
                  c.draws ? (Pixel{0, 0, 0, 255}) : (Pixel{255, 255, 255, 255}));
        // The subtree goes with it.
        EXPECT_EQ(image->pixelAt(12, 12),
                  c.draws ? (Pixel{0, 255, 0, 255}) : (Pixel{255, 255, 255, 255}));
    }
}

TEST(RendererVisibility, AlphaBlendsTheSubtreeAsOne) {
    auto root = solid(Rect{0, 0, 20, 20}, Color::white());
    auto child = solid(Rect{0, 0, 20, 20}, Color::black());
    child->addSubview(solid(Rect{0, 0, 10, 20}, Color::black()));  // overlap must not darken
    // Set on the parent, so parent and child must be drawn together first and then faded once.
    // Black at half strength over white is about 128; fading each view by itself would leave the
    // overlapped left half near 64.
    child->setAlpha(0.5);
    root->addSubview(child);
    auto image = renderView(*root, 1);
    Pixel a = image->pixelAt(5, 5), b = image->pixelAt(15, 5);
    EXPECT_NEAR(a.r, 128, 2);
    // One pixel lies where the two black views overlap and one where they do not; they must be
    // equal.
    EXPECT_EQ(a, b);
}

TEST(RendererGeometry, ClippingAndScrollOffset) {
    auto root = solid(Rect{0, 0, 100, 100}, Color::white());
    auto box = solid(Rect{10, 10, 40, 40}, Color::black());
    // Placed in the box's coordinates, so in the root it covers 40 to 80 while the box ends at 50:
    // most of it sticks out.
    auto red = solid(Rect{30, 30, 40, 40}, Color::fromRGB(0xFF0000));
    box->addSubview(red);
    root->addSubview(box);
    const Pixel kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255};

    auto unclipped = renderView(*root, 1);
    EXPECT_EQ(unclipped->pixelAt(70, 70), kRed);

    box->setClipsToBounds(true);
    auto clipped = renderView(*root, 1);
    EXPECT_EQ(clipped->pixelAt(70, 70), kWhite);
    // The part from 40 to 50, where red and box overlap, survives the clipping.
    EXPECT_EQ(clipped->pixelAt(45, 45), kRed);

    // A bounds origin moves the content, not the view.
    box->setBounds(Rect{20, 20, 40, 40});
    auto scrolled = renderView(*root, 1);
    EXPECT_EQ(scrolled->pixelAt(25, 25), kRed);
    EXPECT_EQ(scrolled->pixelAt(45, 45), kRed);
    EXPECT_EQ(scrolled->pixelAt(15, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(scrolled->pixelAt(60, 60), kWhite);
}

TEST(RendererGeometry, TransformAboutTheCentre) {
    auto root = solid(Rect{0, 0, 100, 100}, Color::white());
    auto box = solid(Rect{40, 40, 20, 20}, Color::black());
    // Doubling about the centre (50, 50) turns 40 to 60 into 30 to 70, so 32 is inside and 28 is
    // outside. Scaling about the top left corner would leave 32 white.
    box->setTransform(AffineTransform::scale(2, 2));
    root->addSubview(box);
    auto image = renderView(*root, 1);
    EXPECT_EQ(image->pixelAt(32, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(28, 28), (Pixel{255, 255, 255, 255}));
}

TEST(RendererScreens, SizeClassFiveAtScaleThree) {
    Screen::mainScreen().setSizeClass(5);
    auto window = View::make<Window>(Screen::mainScreen().bounds());
    window->setBackgroundColor(Color::white());
    auto image = renderView(*window, 3);
    // Has to be drawn before the reset below, since it takes its scale from the screen.
    auto byScreen = renderView(*window);  // the screen's own scale
    // Comes before the checks, so that a failed ASSERT cannot leave the changed size to later
    // tests.
    Screen::mainScreen().reset();
    ASSERT_TRUE(image && byScreen);
    // 1125 / 3 = 375 and 2436 / 3 = 812, the size of the screen in points.
    EXPECT_EQ(image->pixelWidth(), 1125);
    EXPECT_EQ(image->pixelHeight(), 2436);
    EXPECT_EQ(byScreen->pixelWidth(), 1125);
    // A view without area and a negative scale both give null.
    EXPECT_FALSE(renderView(*View::make<View>(Rect{0, 0, 0, 10}), 2));
    EXPECT_FALSE(renderView(*window, -1));
}

// A black line 4 wide across a 100-wide layer at `top`, stroked up to `strokeEnd`.
std::shared_ptr<ShapeLayer> strokedLine(double top, double strokeEnd) {
    auto line = std::make_shared<ShapeLayer>();
    line->setFrame(Rect{0, top, 100, 20});
    // The path is in the layer's own coordinates. Its line runs along y 10 with width 4, so it
    // blackens 8 to 12 below the layer's top.
    line->path.moveTo({0, 10});
    line->path.lineTo({100, 10});
    // Left clear so that nothing but the stroke can blacken pixels.
    line->fillColor = Color::clear();
    line->strokeColor = Color::black();
    line->lineWidth = 4;
    line->strokeEnd = strokeEnd;
    return line;
}

TEST(RendererLayers, ShapeStrokeEndGradientAndMask) {
    auto root = solid(Rect{0, 0, 100, 100}, Color::white());
    // Half of 100 is drawn, so the line ends at x 50: pixel 20 is black and pixel 80 still white.
    root->layer().addSublayer(strokedLine(0, 0.5));

    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame(Rect{0, 40, 100, 60});
    gradient->colors = {Color::fromRGB(0xFF0000), Color::fromRGB(0x0000FF)};
    auto mask = std::make_shared<Layer>();
    // In the gradient layer's coordinates, so it covers the left half of the gradient. Its black
    // never shows: the mask's opacity decides what is kept, not its colour.
    mask->setFrame(Rect{0, 0, 50, 60});
    mask->setBackgroundColor(Color::black());
    gradient->setMask(mask);
    root->layer().addSublayer(gradient);

    auto image = renderView(*root, 1);
    EXPECT_EQ(image->pixelAt(20, 10), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(80, 10), (Pixel{255, 255, 255, 255}));
    // Just inside the two ends of a gradient that runs from y 40 down to 100. Row 41 is 1.5 / 60
    // of the way, which mixes in about 6 of 255 of the other colour, hence the limits of 240 and
    // 15.
    Pixel top = image->pixelAt(10, 41), bottom = image->pixelAt(10, 98);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    // The mask keeps the left half only.
    EXPECT_EQ(image->pixelAt(80, 70), (Pixel{255, 255, 255, 255}));
}

TEST(RendererLayers, ShadowFallsBelowWithTheOffset) {
    auto root = solid(Rect{0, 0, 100, 100}, Color::white());
    auto card = solid(Rect{20, 20, 60, 40}, Color::white());
    card->layer().setShadowColor(Color::black());
    card->layer().setShadowOpacity(0.5);
    // The card spans y 20 to 60, so its shadow spans 26 to 66 before blurring. At y 63 it darkens
    // white to roughly half, while y 15 is 11 points above it, far beyond a radius of 2.
    card->layer().setShadowOffset({0, 6});
    card->layer().setShadowRadius(2);
    root->addSubview(card);
    auto image = renderView(*root, 2);
    EXPECT_LT(px(*image, 50, 63).r, 200);                        // under the card
    EXPECT_EQ(px(*image, 50, 15), (Pixel{255, 255, 255, 255}));  // above: offset moves it down
    EXPECT_EQ(px(*image, 50, 40), (Pixel{255, 255, 255, 255}));  // the card covers its shadow
}

TEST(RendererImages, ContentModesAndNinePatch) {
    // 4×2 points at scale 1: left half red, right half blue.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The pixels carry no green, so red and blue values alone tell which half was drawn.
            bool left = x < 2;
            rgba.insert(rgba.end(),
                        {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
        }
    }
    auto img = media::Image::create(4, 2, rgba, 1);
    ASSERT_TRUE(img);
    auto root = solid(Rect{0, 0, 40, 40}, Color::white());
    auto iv = View::make<ImageView>(Rect{0, 0, 40, 40});
    iv->setImage(img);
    root->addSubview(iv);
    const Pixel kWhite{255, 255, 255, 255};

    // The factor is the smaller of 40 / 4 and 40 / 2, so 10. The picture then fills y 10 to 30,
    // and row 5 stays white.
    iv->setContentMode(ContentMode::ScaleAspectFit);  // 40×20 centred
    auto fit = renderView(*root, 1);
    EXPECT_EQ(fit->pixelAt(20, 5), kWhite);
    EXPECT_EQ(fit->pixelAt(5, 20).r, 255);
    EXPECT_EQ(fit->pixelAt(35, 20).b, 255);

    // Unscaled, the picture covers x 18 to 22 and y 19 to 21: column 18 is its first, column 21
    // its last, and column 10 is outside.
    iv->setContentMode(ContentMode::Center);  // 4×2 in the middle
    auto centre = renderView(*root, 1);
    EXPECT_EQ(centre->pixelAt(18, 19).r, 255);
    EXPECT_EQ(centre->pixelAt(21, 19).b, 255);
    EXPECT_EQ(centre->pixelAt(10, 19), kWhite);

    // Caps of 1 point keep the outer columns; the middle stretches across.
    iv->setImage(img->resizableImageWithCapInsets({0, 1, 0, 1}, media::ResizingMode::Stretch));
    iv->setContentMode(ContentMode::ScaleToFill);
    auto nine = renderView(*root, 1);
    EXPECT_EQ(nine->pixelAt(0, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(nine->pixelAt(39, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(nine->pixelAt(10, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(nine->pixelAt(30, 20), (Pixel{0, 0, 255, 255}));
}

// Drawings keep the surfaces of the pictures they drew: a picture made after another is
// gone (often at the same address) draws its own pixels, and so does a picture shown again.
TEST(RendererImages, EachPictureDrawsItsOwnPixelsFromOneDrawingToTheNext) {
    auto root = solid(Rect{0, 0, 8, 8}, Color::white());
    auto iv = View::make<ImageView>(Rect{0, 0, 8, 8});
    root->addSubview(iv);
    // No two neighbours in this list, nor the last and the first, are alike, so a surface left
    // from the picture before shows as a wrong colour.
    const Pixel colours[] = {{255, 0, 0, 255},
                             {0, 255, 0, 255},
                             {0, 0, 255, 255},
                             {255, 255, 0, 255},
                             {0, 255, 255, 255}};
    auto picture = [](const Pixel& p) {
        // Dividing by 255 lets each channel come back as the same byte, so the drawn pixel can be
        // compared exactly.
        return media::Image::imageWithColor({p.r / 255.0, p.g / 255.0, p.b / 255.0, 1}, {8, 8}, 1);
    };
    // Several rounds give a new picture more chances to land at the address of one already drawn
    // and released.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : colours) {
            iv->setImage(picture(c));
            auto drawn = renderView(*root, 1);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->pixelAt(4, 4), c) << "round " << round;
            // Lets go of the picture before the next is made, so that its memory can be used
            // again.
            iv->setImage(nullptr);
        }
    }
    const Pixel keptColour{51, 102, 153, 255}, otherColour{204, 102, 51, 255};
    // Held by this variable while another picture is shown, so its second showing is the same
    // object and must still have its own colour.
    auto kept = picture(keptColour);
    iv->setImage(kept);
    EXPECT_EQ(renderView(*root, 1)->pixelAt(4, 4), keptColour);
    iv->setImage(picture(otherColour));
    EXPECT_EQ(renderView(*root, 1)->pixelAt(4, 4), otherColour);
    iv->setImage(kept);
    EXPECT_EQ(renderView(*root, 1)->pixelAt(4, 4), keptColour);
}

TEST(RendererImages, CapsThatMeetStretchTheLineWhereTheyMeet) {
    // A 4×4 plate at scale 2 (2×2 points): a black rim round a gold middle, capped at half
    // its size on every side, as buttons stretch their small rounded pictures.
    const Pixel kGold{200, 160, 60, 255}, kBlack{0, 0, 0, 255};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // At scale 2 the one-pixel rim is half a point wide, and the gold middle is 2×2 pixels
            // or one point.
            const bool rim = x == 0 || y == 0 || x == 3 || y == 3;
            const Pixel p = rim ? kBlack : kGold;
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    }
    auto plate = media::Image::create(4, 4, rgba, 2);
    ASSERT_TRUE(plate);
    struct Case {
        media::CapInsets caps;
        const char* what;
    };
    // The plate is 2 points wide, so caps of 1 and 1 use it all up and leave no middle to stretch.
    // In the last case 1 + 1.5 is more than the whole width. The view must be filled even then.
    for (const Case& c :
         {Case{{1, 1, 1, 1}, "caps meeting both ways"}, Case{{0, 1, 0, 1}, "caps meeting across"},
          Case{{1, 1, 1, 1.5}, "caps overlapping"}}) {
        SCOPED_TRACE(c.what);
        auto root = solid(Rect{0, 0, 60, 30}, Color::white());
        auto iv = View::make<ImageView>(Rect{0, 0, 60, 30});
        iv->setImage(plate->resizableImageWithCapInsets(c.caps, media::ResizingMode::Stretch));
        root->addSubview(iv);
        auto drawn = renderView(*root, 2);
        ASSERT_TRUE(drawn);
        // The whole plate is drawn: the middle gold, the rim along the edges, nothing white.
        EXPECT_EQ(px(*drawn, 30, 15), kGold);
        // At 10 and 50 points the pixel lies far from both the rim and the centre line, so gold
        // here shows that the stretched part reaches across.
        EXPECT_EQ(px(*drawn, 10, 15), kGold);
        EXPECT_EQ(px(*drawn, 50, 15), kGold);
        EXPECT_EQ(px(*drawn, 0, 15), kBlack);
        // 59.9 at scale 2 truncates to column 119, the last one.
        EXPECT_EQ(px(*drawn, 59.9, 15), kBlack);
        // Without a top cap the upper rim is stretched along with everything else, so its line is
        // checked just for the cases that fix it.
        if (c.caps.top > 0) {
            EXPECT_EQ(px(*drawn, 30, 0), kBlack);
        }
    }
}

TEST(RendererImages, StretchedPlateHasNoSeamsBetweenItsPieces) {
    // A 4×4 white plate with a grey rim at scale 2, caps meeting, over a dark page, as the
    // app's small rounded button pictures are stretched: tiled or stretched, at scales that
    // enlarge the caps and where its pieces meet between device pixels (a button centred
    // in an odd width), every pixel inside the rim is the plate's white.
    const Pixel kWhite{255, 255, 255, 255}, kGrey{200, 200, 200, 255};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Pixel p = x == 0 || y == 0 || x == 3 || y == 3 ? kGrey : kWhite;
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    }
    auto plate = media::Image::create(4, 4, rgba, 2);
    ASSERT_TRUE(plate);
    for (auto mode : {media::ResizingMode::Tile, media::ResizingMode::Stretch}) {
        for (double scale : {2.0, 3.0}) {
            // A quarter of a point is half a pixel at scale 2 and three quarters at scale 3, so
            // the edges between the pieces fall inside pixels.
            for (double origin : {0.0, 0.25, 0.5}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << int(mode) << " scale " << scale << " origin " << origin);
                auto root = solid(Rect{0, 0, 80, 40}, Color::black());
                auto iv = View::make<ImageView>(Rect{10 + origin, 5 + origin, 60, 30});
                iv->setImage(plate->resizableImageWithCapInsets({1, 1, 1, 1}, mode));
                root->addSubview(iv);
                auto drawn = renderView(*root, scale);
                ASSERT_TRUE(drawn);
                // Inside the rim, from within the caps to within the caps across.
                const int x0 = int(std::ceil((10.75 + origin) * scale)),
                          x1 = int((69.25 + origin) * scale) - 1;
                const int y0 = int(std::ceil((5.75 + origin) * scale)),
                          y1 = int((34.25 + origin) * scale) - 1;
                // The row at 20 points and the column at 40 run through the middle of the plate,
                // so each line crosses from one cap to the opposite one.
                const int midX = int(40 * scale), midY = int(20 * scale);
                // ASSERT ends the test at the first wrong pixel; a seam would otherwise report
                // each pixel along it.
                for (int x = x0; x <= x1; ++x)
                    ASSERT_EQ(drawn->pixelAt(x, midY), kWhite) << "column " << x;
                for (int y = y0; y <= y1; ++y)
                    ASSERT_EQ(drawn->pixelAt(midX, y), kWhite) << "row " << y;
            }
        }
    }
}

TEST(RendererControls, TextFieldShowsPlaceholderTextOrDots) {
    auto root = solid(Rect{0, 0, 200, 40}, Color::white());
    auto field = View::make<TextField>(Rect{0, 0, 200, 40});
    field->setPlaceholder("请输入密码");
    root->addSubview(field);
    auto placeholder = renderView(*root, 2);
    EXPECT_EQ(darkPixels(*placeholder, root->bounds()), 0);  // light gray
    // The placeholder is too light to count as dark, so a comparison with an empty white view is
    // what proves it was drawn.
    EXPECT_NE(placeholder->pixels(),
              renderView(*solid(Rect{0, 0, 200, 40}, Color::white()), 2)->pixels());

    field->setText("123456");
    auto plain = renderView(*root, 2);
    EXPECT_GT(darkPixels(*plain, root->bounds()), 100);
    field->setSecureTextEntry(true);
    auto secure = renderView(*root, 2);
    EXPECT_GT(darkPixels(*secure, root->bounds()), 100);
    // Both forms are dark on white, so the counts cannot tell digits from dots; the pixels must
    // differ.
    EXPECT_NE(secure->pixels(), plain->pixels());
}

TEST(RendererText, LongTextStaysInTheLabel) {
    const LineBreakMode modes[] = {LineBreakMode::TruncatingTail, LineBreakMode::Clipping,
                                   LineBreakMode::WordWrapping};
    for (int lines : {1, 2}) {
        for (auto mode : modes) {
            SCOPED_TRACE(testing::Message() << "lines " << lines << " mode " << int(mode));
            auto root = solid(Rect{0, 0, 200, 100}, Color::white());
            auto label = View::make<Label>(Rect{10, 30, 100, 40});
            // 30 characters at 15 points need about 450 points, while the label offers 100 on one
            // line and 200 on two, so the text must be cut in each case.
            label->setText("这是一段很长的说明文字，用来测试多行标签的换行与截断是否正确");
            label->setFont(Font::systemFont(15));
            label->setNumberOfLines(lines);
            label->setLineBreakMode(mode);
            root->addSubview(label);
            auto image = renderView(*root, 2);
            EXPECT_GT(darkPixels(*image, Rect{10, 30, 100, 40}), 200);
            // The label ends at x 110 and y 70. The strips to the right and below start one point
            // later, which leaves room for smoothed edges.
            EXPECT_EQ(darkPixels(*image, Rect{111, 0, 89, 100}), 0);
            EXPECT_EQ(darkPixels(*image, Rect{0, 71, 200, 29}), 0);
        }
    }
}

TEST(RendererControls, ButtonBackgroundImageAndTitle) {
    auto root = solid(Rect{0, 0, 120, 44}, Color::white());
    auto button = View::make<Button>(Rect{0, 0, 120, 44});
    // The picture is a single pixel, so red near the button's corner shows that it was stretched
    // over the whole background.
    button->setBackgroundImage(media::Image::imageWithColor({1, 0, 0, 1}), ControlStateNormal);
    button->setBackgroundImage(media::Image::imageWithColor({0, 0, 1, 1}), ControlStateSelected);
    button->setTitle("买", ControlStateNormal);
    button->setTitleColor(Color::black(), ControlStateNormal);
    root->addSubview(button);
    auto normal = renderView(*root, 2);
    EXPECT_EQ(px(*normal, 2, 2), (Pixel{255, 0, 0, 255}));
    // Red does not count as dark, so these pixels come from the black title.
    EXPECT_GT(darkPixels(*normal, root->bounds()), 50);
    // The same button must switch to the other background at the next drawing, with nothing set
    // again.
    button->setSelected(true);
    EXPECT_EQ(px(*renderView(*root, 2), 2, 2), (Pixel{0, 0, 255, 255}));
}

// Supplies two empty cells, so the separators are the only red in the table.
struct TwoRows : TableViewDataSource {
    long tableView_numberOfRowsInSection(TableView&, long) override { return 2; }
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&,
                                                                   const IndexPath&) override {
        return View::make<TableViewCell>(TableViewCellStyle::Default, "");
    }
};

TEST(RendererControls, TableSeparatorsUnderRows) {
    auto source = std::make_shared<TwoRows>();
    auto table = View::make<TableView>(Rect{0, 0, 100, 200});
    table->setBackgroundColor(Color::white());
    table->setRowHeight(50);
    table->setSeparatorColor(Color::fromRGB(0xFF0000));
    table->setDataSource(source);
    auto image = renderView(*table, 2);
    // A row is 50 points or 100 pixels high, so its last pixel row is 99. Column 40 is 20 points
    // in, past the separator's inset, and column 10 is 5 points in, before it.
    EXPECT_EQ(image->pixelAt(40, 99), (Pixel{255, 0, 0, 255}));      // bottom pixel row of row 0
    EXPECT_EQ(image->pixelAt(40, 199), (Pixel{255, 0, 0, 255}));     // and of row 1
    EXPECT_EQ(image->pixelAt(10, 99), (Pixel{255, 255, 255, 255}));  // inside the inset
    EXPECT_EQ(image->pixelAt(40, 97), (Pixel{255, 255, 255, 255}));  // one pixel thin

    // Changing the style must take effect on a table that has already been drawn.
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    EXPECT_EQ(renderView(*table, 2)->pixelAt(40, 99), (Pixel{255, 255, 255, 255}));
}

// Animations on the manual clock: what the frame shows once they have run (or while they
// run), against the model value the view keeps.
class RendererAnimations : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loop is shared, so timers left by an earlier test are dropped before the clock is
        // taken over.
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
    }
    void TearDown() override { platform::RunLoop::main().reset(); }
};

TEST_F(RendererAnimations, AKeptForwardsFillShowsItsEndOthersShowTheModel) {
    struct Case {
        const char* name;
        bool removedOnCompletion;
        FillMode fill;
        double after;  // seconds on the clock after adding the 1 s animation
        // A running animation counts as not at its end and is drawn at the model position: half
        // way the box would cover 35 to 55, yet the last case wants (20, 20) still black.
        bool atEnd;    // drawn where the animation ends, else at the model position
    };
    const std::vector<Case> cases = {
        {"kept, filling forwards", false, FillMode::Forwards, 2, true},
        {"kept, filling both ways", false, FillMode::Both, 2, true},
        {"kept without a fill", false, FillMode::Removed, 2, false},
        {"removed at its end", true, FillMode::Forwards, 2, false},
        {"still running", false, FillMode::Forwards, 0.5, false},
    };
    const Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = solid(Rect{0, 0, 100, 100}, Color::white());
        // Its centre is (20, 20), which is also where the animation starts. The model position is
        // not changed, so a box found at (70, 70) can have got there by the held animation alone.
        auto box = solid(Rect{10, 10, 20, 20}, Color::black());
        root->addSubview(box);
        auto move = BasicAnimation::animationWithKeyPath("position");
        move->setFromValue(Point{20, 20});
        move->setToValue(Point{70, 70});
        move->setDuration(1);
        // Both settings are needed to hold the end: the cases show that removal drops a forwards
        // fill, and that staying without a fill falls back to the model.
        move->setRemovedOnCompletion(c.removedOnCompletion);
        move->setFillMode(c.fill);
        box->layer().addAnimation(move, "move");
        platform::RunLoop::main().advance(c.after);
        auto image = renderView(*root, 1);
        ASSERT_TRUE(image);
        // At the end the box covers 60 to 80, clear of its first place at 10 to 30, so exactly one
        // of the two pixels is black.
        EXPECT_EQ(image->pixelAt(70, 70), c.atEnd ? kBlack : kWhite);
        EXPECT_EQ(image->pixelAt(20, 20), c.atEnd ? kWhite : kBlack);
    }
}

TEST_F(RendererAnimations, HeldOpacityTransformBoundsAndStrokeEnd) {
    // Gives a target without a start value and keeps the animation after its 0.5 seconds, so the
    // target remains on show. The key path also serves as the animation's key.
    auto hold = [](Layer& layer, const char* keyPath, AnimationValue to) {
        auto a = BasicAnimation::animationWithKeyPath(keyPath);
        a->setToValue(std::move(to));
        a->setDuration(0.5);
        a->setRemovedOnCompletion(false);
        a->setFillMode(FillMode::Forwards);
        layer.addAnimation(a, keyPath);
    };
    auto root = solid(Rect{0, 0, 100, 100}, Color::white());
    auto faded = solid(Rect{0, 0, 20, 20}, Color::black());
    auto grown = solid(Rect{40, 0, 20, 20}, Color::black());
    auto widened = solid(Rect{0, 40, 20, 20}, Color::black());
    for (auto& v : {faded, grown, widened}) root->addSubview(v);
    // The model draws a fifth of the line, up to x 20, so black at x 90 can come from the held
    // stroke alone.
    auto line = strokedLine(80, 0.2);
    root->layer().addSublayer(line);

    hold(faded->layer(), "opacity", 0.0);
    hold(grown->layer(), "transform", Transform3D::scale(2, 2, 1));
    hold(widened->layer(), "bounds", Rect{0, 0, 60, 20});
    hold(*line, "strokeEnd", 1.0);
    // One second is past the 0.5 each animation lasts, so the drawing shows them held and not
    // running.
    platform::RunLoop::main().advance(1);

    auto image = renderView(*root, 1);
    ASSERT_TRUE(image);
    const Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
    EXPECT_EQ(image->pixelAt(10, 10), kWhite);  // faded out
    // The centre is (50, 10), so doubling turns x 40 to 60 into 30 to 70.
    EXPECT_EQ(image->pixelAt(35, 10), kBlack);  // scaled about its centre
    // Bounds grow about the centre, here x 10: a width of 60 reaches from -20 to 40, while the
    // model ends at 20.
    EXPECT_EQ(image->pixelAt(35, 50), kBlack);  // widened about its centre
    EXPECT_EQ(image->pixelAt(90, 90), kBlack);  // stroked to the end
}

// A wheel of solid rows, so what the picker draws shows in single pixels.
struct SolidRows : PickerViewDataSource, PickerViewDelegate {
    long numberOfComponentsInPickerView(PickerView&) override { return 1; }
    long pickerView_numberOfRowsInComponent(PickerView&, long) override { return 9; }
    double pickerView_rowHeightForComponent(PickerView&, long) override { return 40; }
    std::shared_ptr<View> pickerView_viewForRow_forComponent_reusingView(
        PickerView&, long, long, std::shared_ptr<View>) override {
        // Far smaller than a row of 100×40, so the picker has to size the view itself for the
        // checked pixels to be black.
        return solid(Rect{0, 0, 10, 10}, Color::black());
    }
};

TEST(RendererControls, PickerRowsStayInsideThePicker) {
    // 100 high with rows of 40: the rows above and below the selection are half in view.
    auto root = solid(Rect{0, 0, 100, 160}, Color::white());
    auto picker = View::make<PickerView>(Rect{0, 30, 100, 100});
    auto rows = std::make_shared<SolidRows>();
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    // The middle of nine rows, so there are rows on both sides to spill out.
    picker->selectRow(4, 0, false);
    root->addSubview(picker);
    auto image = renderView(*root, 1);
    ASSERT_TRUE(image);
    const Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
    // Laid flat, the selected row covers y 60 to 100 of the root, the one above 20 to 60 and the
    // one below 100 to 140, while the picker covers 30 to 130. Rows 25 and 135 of the image would
    // therefore be black if the picker did not clip.
    EXPECT_EQ(image->pixelAt(50, 32), kBlack);   // the half row at the top, inside
    EXPECT_EQ(image->pixelAt(50, 127), kBlack);  // the half row at the bottom, inside
    EXPECT_EQ(image->pixelAt(50, 25), kWhite);   // above the picker
    EXPECT_EQ(image->pixelAt(50, 135), kWhite);  // below it, where a button would sit
}

}  // namespace
}  // namespace platform::render
