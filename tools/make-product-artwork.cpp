// Draws, with the platform's own renderer, the current product page's pictures into
// app/Resources/ (@2x PNG):
//  - "currentBaby_buyTextImage": the footer's gold buy button with "立即买入" (308 × 57);
//  - "current_bottomRadian": the footer's curved top edge (375 × 14);
//  - "currentBaby_question": the rate row's round question mark (14 × 14);
//  - "currentBaby_defaultRate": the rate row's stand-in when there is no chart (200 × 100);
//  - "currentBaby_compare": the comparison row's picture before the server's arrives
//    (345 × 240).
//
// Build and run from the repository root after a build of the platform libraries:
//   tools/make-artwork.sh product build/<folder>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tools/ArtworkSupport.h"

namespace {

using artwork::shape;
using artwork::writePNG;

using platform::media::ImagePtr;
using platform::ui::BezierPath;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Label;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

// One change here repaints the button, the rate line and the first comparison bar together.
const Color kGold = Color::fromRGB(0xE9C77B);
const Color kDeepGold = Color::fromRGB(0xB08A3E);
const Color kInk = Color::fromRGB(0x412F07);
const Color kDark = Color::fromRGB(0x373737);
const Color kGray = Color::fromRGB(0xCCCCCC);

// The frame is in the parent's points. Text is centred across it, so callers pass the full width
// of the picture or a box centred on the thing being named.
void label(View& parent, const std::string& text, Rect frame, Font font, Color colour) {
    auto l = View::make<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(colour);
    l->setTextAlignment(platform::ui::TextAlignment::Center);
    parent.addSubview(l);
}

ImagePtr buyButton() {
    auto button = View::make<View>(Rect{0, 0, 308, 57});
    // The one-point inset leaves room for the outline, which would otherwise be cut at the
    // picture's edge. The radius is half the height of 55, so both ends are full half circles.
    button->layer().addSublayer(
        shape(BezierPath::roundedRect(Rect{1, 1, 306, 55}, 27.5), kGold, kDeepGold, 1));
    label(*button, "立即买入", Rect{0, 14, 308, 29}, Font::boldSystemFont(22), kInk);
    return platform::render::renderView(*button, 2);
}

ImagePtr bottomRadian() {
    auto edge = View::make<View>(Rect{0, 0, 375, 14});
    BezierPath path;
    path.moveTo(Point{0, 14});
    // The end point comes first, then the control point. The curve reaches only halfway to the
    // control: its middle lies at 14/4 + (-12)/2 + 14/4 = 1, so the arch peaks one point below the
    // top edge and is not clipped.
    path.quadTo(Point{375, 14}, Point{187.5, -12});
    path.close();
    edge->layer().addSublayer(shape(path, kDark));
    return platform::render::renderView(*edge, 2);
}

ImagePtr questionMark() {
    auto mark = View::make<View>(Rect{0, 0, 14, 14});
    // A one-point line centred on this 13-point circle reaches exactly from 0 to 14. The clear
    // fill leaves the page visible inside the ring.
    mark->layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{0.5, 0.5, 13, 13}), Color::clear(), kGray, 1));
    label(*mark, "?", Rect{0, 0, 14, 14}, Font::boldSystemFont(10), kGray);
    return platform::render::renderView(*mark, 2);
}

ImagePtr defaultRate() {
    auto chart = View::make<View>(Rect{0, 0, 200, 100});
    BezierPath line;
    // The y axis points down, so the drop from 70 to 40 is a rise on the picture. The path stays
    // open and has no fill; the caption starts at 78, clear of its lowest point.
    line.moveTo(Point{10, 70});
    line.lineTo(Point{60, 55});
    line.lineTo(Point{110, 62});
    line.lineTo(Point{160, 40});
    line.lineTo(Point{190, 45});
    chart->layer().addSublayer(shape(line, Color::clear(), kGold, 2));
    label(*chart, "暂无收益走势", Rect{0, 78, 200, 18}, Font::systemFont(12), kGray);
    return platform::render::renderView(*chart, 2);
}

ImagePtr comparePicture() {
    auto card = View::make<View>(Rect{0, 0, 345, 240});
    card->layer().addSublayer(shape(BezierPath::roundedRect(Rect{0, 0, 345, 240}, 8),
                                    Color::white(), Color::fromRGB(0xEEE6D3), 1));
    label(*card, "活期宝 与 银行活期", Rect{0, 24, 345, 26}, Font::boldSystemFont(18), kInk);
    // Fixed heights in points, not computed from any rates; the names below must stay in the same
    // order.
    const double bars[] = {130, 24};
    const char* names[] = {"活期宝", "银行活期"};
    for (int i = 0; i < 2; ++i) {
        const double x = 80 + i * 130;
        // Both bars stand on y = 200, so the top is 200 less the height: 70 for the first and 176
        // for the second.
        card->layer().addSublayer(
            shape(BezierPath::roundedRect(Rect{x, 200 - bars[i], 56, bars[i]}, 4),
                  i == 0 ? kGold : kGray));
        // The 100-point box starts 22 points left of the 56-point bar, which puts both centres at
        // x + 28: 108 and 238.
        label(*card, names[i], Rect{x - 22, 206, 100, 18}, Font::systemFont(12), kInk);
    }
    return platform::render::renderView(*card, 2);
}

}  // namespace

int main() {
    const std::string dir = "app/Resources/";
    bool ok = true;
    // With &= the right side is evaluated even after a failure, so one bad picture does not stop
    // the rest; && would skip them.
    ok &= writePNG(dir + "currentBaby_buyTextImage@2x.png", buyButton());
    ok &= writePNG(dir + "current_bottomRadian@2x.png", bottomRadian());
    ok &= writePNG(dir + "currentBaby_question@2x.png", questionMark());
    ok &= writePNG(dir + "currentBaby_defaultRate@2x.png", defaultRate());
    ok &= writePNG(dir + "currentBaby_compare@2x.png", comparePicture());
    // Pictures already written stay in place; the exit status of 1 tells the calling script that
    // the set is incomplete.
    if (!ok) std::cerr << "some pictures were not written\n";
    return ok ? 0 : 1;
}
