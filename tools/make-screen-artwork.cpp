// Draws, with the platform's own renderer, the pictures a person meets on the start-up,
// phone-change and lock screens, into app/Resources/:
//  - the first-run guide pages ("guide_<0..3>~1334h.webp" at 750 × 1334 pixels and
//    "~2436h.webp" at 1125 × 2436), the last one with its start cue where the start button
//    lies (the bottom fifth of the page);
//  - the launch covers: "LaunchImage-*" at each screen class's own pixels, and the shipped
//    covers "loading*.webp" and "launch_birthday*.webp" at theirs;
//  - the phone-change agreement box ("icon_checkbox_unchecked", "icon_checkbox_checked") and
//    the captcha pop-up's warning icon ("icon_warning");
//  (the lock screen's own pictures, its shake hint included, come from tools/artwork/gesture.py);
//  - the card scanner's round buttons ("ocr_back", "ocr_openFlash" and their lit states).
//
// Build and run from the repository root after a build of the platform libraries:
//   tools/make-artwork.sh screen build/<folder>

#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <numbers>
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
using artwork::writeBytes;
using artwork::writePNG;

using platform::media::ImagePtr;
using platform::ui::BezierPath;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Label;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::View;

const Color kGold = Color::fromRGB(0xC8A556);
const Color kDeepGold = Color::fromRGB(0x976A01);
const Color kInk = Color::fromRGB(0x333333);
const Color kGrayText = Color::fromRGB(0x999999);

bool writeWebP(const std::string& path, const ImagePtr& image) {
    if (!image) return false;
    std::uint8_t* out = nullptr;
    const std::size_t size =
        WebPEncodeRGBA(image->pixels().data(), image->pixelWidth(), image->pixelHeight(),
                       image->pixelWidth() * 4, 90, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return writeBytes(path, bytes);
}

std::shared_ptr<Label> label(View& parent, const std::string& text, Rect frame, Font font,
                             Color colour) {
    auto l = View::make<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(colour);
    l->setTextAlignment(platform::ui::TextAlignment::Center);
    parent.addSubview(l);
    return l;
}

// A gold coin with the currency sign, centred at (cx, cy).
void coin(View& page, double cx, double cy, double r) {
    page.layer().addSublayer(shape(BezierPath::ovalInRect(Rect{cx - r, cy - r, 2 * r, 2 * r}),
                                   kGold, kDeepGold, r * 0.06));
    page.layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{cx - r * 0.78, cy - r * 0.78, r * 1.56, r * 1.56}),
              Color::clear(), Color::white(1, 0.7), r * 0.04));
    label(page, "¥", Rect{cx - r, cy - r * 0.75, 2 * r, r * 1.5}, Font::boldSystemFont(r * 1.1),
          Color::white());
}

// A page of `w` × `h` points with a soft top-to-bottom wash.
std::shared_ptr<View> pageView(double w, double h, Color top, Color bottom) {
    auto page = View::make<View>(Rect{0, 0, w, h});
    page->setBackgroundColor(bottom);
    auto wash = std::make_shared<platform::ui::GradientLayer>();
    wash->setFrame({0, 0, w, h});
    wash->colors = {top, bottom};
    wash->startPoint = {0.5, 0};
    wash->endPoint = {0.5, 1};
    page->layer().addSublayer(wash);
    return page;
}

struct GuideText {
    const char* title;
    const char* line;
};

// One guide page; the last carries the start cue inside the start button's band
// (from 4/5 of the height less 20 points to 20 points above the bottom).
ImagePtr guidePage(int index, double w, double h, double scale) {
    static const GuideText texts[] = {
        {"稳健理财", "资金安全 · 收益稳健"},
        {"收益每日可见", "每天早上 看昨日收益"},
        {"随存随取", "活期理财 · 灵活支取"},
        {"计划攒钱", "加息 · 梦想 · 工资计划"},
    };
    const bool last = index == 3;
    auto page = pageView(w, h, Color::fromRGB(0xFDF6E3), Color::white());
    coin(*page, w / 2, h * 0.34, w * 0.2);
    label(*page, texts[index].title, Rect{0, h * 0.52, w, 44}, Font::boldSystemFont(32), kInk);
    label(*page, texts[index].line, Rect{0, h * 0.52 + 52, w, 24}, Font::systemFont(17), kGrayText);
    // Where the reader is among the four pages.
    const double dotY = last ? h * 0.72 : h * 0.86;
    for (int i = 0; i < 4; ++i) {
        const double x = w / 2 + (i - 1.5) * 18;
        page->layer().addSublayer(shape(BezierPath::ovalInRect(Rect{x - 4, dotY - 4, 8, 8}),
                                        i == index ? kGold : Color::fromRGB(0xDDDDDD)));
    }
    if (last) {
        const double bandTop = h * 4 / 5 - 20, bandBottom = h - 20;
        const double bw = 200, bh = 48, by = (bandTop + bandBottom) / 2 - bh / 2;
        page->layer().addSublayer(
            shape(BezierPath::roundedRect(Rect{w / 2 - bw / 2, by, bw, bh}, bh / 2), kGold));
        label(*page, "立即体验", Rect{w / 2 - bw / 2, by + 10, bw, 28}, Font::boldSystemFont(20),
              Color::white());
    } else {
        label(*page, "左滑继续", Rect{0, h * 0.86 + 14, w, 20}, Font::systemFont(13), kGrayText);
    }
    return platform::render::renderView(*page, scale);
}

// The launch cover: the coin and the brand line on white, a gold band at the foot.
ImagePtr cover(double w, double h, double scale, const char* line, Color band) {
    auto page = pageView(w, h, Color::white(), Color::fromRGB(0xFFFBF2));
    coin(*page, w / 2, h * 0.36, w * 0.16);
    label(*page, "安心理财", Rect{0, h * 0.36 + w * 0.2, w, 40}, Font::boldSystemFont(28), kInk);
    label(*page, line, Rect{0, h * 0.36 + w * 0.2 + 44, w, 22}, Font::systemFont(15), kGrayText);
    page->layer().addSublayer(shape(BezierPath::rect(Rect{0, h - 6, w, 6}), band));
    return platform::render::renderView(*page, scale);
}

ImagePtr checkBox(bool checked) {
    auto box = View::make<View>(Rect{0, 0, 16, 16});
    if (checked) {
        box->layer().addSublayer(shape(BezierPath::roundedRect(Rect{0.5, 0.5, 15, 15}, 3), kGold));
        BezierPath tick;
        tick.moveTo(Point{3.8, 8.2});
        tick.lineTo(Point{6.8, 11.2});
        tick.lineTo(Point{12.2, 5});
        box->layer().addSublayer(shape(tick, Color::clear(), Color::white(), 1.8));
    } else {
        box->layer().addSublayer(shape(BezierPath::roundedRect(Rect{0.75, 0.75, 14.5, 14.5}, 3),
                                       Color::white(), Color::fromRGB(0xB2B2B2), 1.5));
    }
    return platform::render::renderView(*box, 2);
}

ImagePtr warningIcon() {
    auto icon = View::make<View>(Rect{0, 0, 14, 14});
    icon->layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{0, 0, 14, 14}), Color::fromRGB(0xF25A4B)));
    icon->layer().addSublayer(
        shape(BezierPath::roundedRect(Rect{6.1, 2.8, 1.8, 5.6}, 0.9), Color::white()));
    icon->layer().addSublayer(
        shape(BezierPath::ovalInRect(Rect{6.05, 9.4, 1.9, 1.9}), Color::white()));
    return platform::render::renderView(*icon, 2);
}

// A round scanner button of 30 points: a dimmed disc with a white (or lit) mark.
ImagePtr scannerButton(bool flash, bool lit) {
    auto button = View::make<View>(Rect{0, 0, 30, 30});
    button->layer().addSublayer(shape(BezierPath::ovalInRect(Rect{0, 0, 30, 30}),
                                      Color::rgba(0, 0, 0, lit ? 0.6 : 0.35), Color::white(1, 0.6),
                                      1));
    const Color mark = lit ? Color::fromRGB(0xFFD54F) : Color::white();
    BezierPath path;
    if (flash) {
        path.moveTo(Point{16.5, 6.5});
        path.lineTo(Point{10, 16.5});
        path.lineTo(Point{14.5, 16.5});
        path.lineTo(Point{13, 23.5});
        path.lineTo(Point{20, 13});
        path.lineTo(Point{15.5, 13});
        path.close();
        button->layer().addSublayer(shape(path, mark));
    } else {
        path.moveTo(Point{17.5, 8.5});
        path.lineTo(Point{11, 15});
        path.lineTo(Point{17.5, 21.5});
        button->layer().addSublayer(shape(path, Color::clear(), mark, 2.2));
    }
    return platform::render::renderView(*button, 2);
}

}  // namespace

int main() {
    const std::string dir = "app/Resources/";
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const std::string base = dir + "guide_" + std::to_string(i);
        ok &= writeWebP(base + "~1334h.webp", guidePage(i, 375, 667, 2));
        ok &= writeWebP(base + "~2436h.webp", guidePage(i, 375, 812, 3));
    }
    struct Launch {
        const char* name;
        double w, h, scale;
    };
    // Every class's cover at its own pixels (the file keeps the name the app asks for).
    const Launch launches[] = {{"LaunchImage-700@2x.png", 320, 480, 2},
                               {"LaunchImage-700-568h@2x.png", 320, 568, 2},
                               {"LaunchImage-800-667h@2x.png", 375, 667, 2},
                               {"LaunchImage-800-Portrait-736h@3x.png", 414, 736, 3},
                               {"LaunchImage-1100-Portrait-2436h@3x.png", 375, 812, 3}};
    for (const auto& l : launches)
        ok &= writePNG(dir + l.name, cover(l.w, l.h, l.scale, "每日收益 看得见", kGold));
    ok &= writeWebP(dir + "loading750x1334.webp", cover(375, 667, 2, "每日收益 看得见", kGold));
    ok &= writeWebP(dir + "loading1125x2343.webp", cover(375, 781, 3, "每日收益 看得见", kGold));
    const Color birthday = Color::fromRGB(0xD0312D);
    ok &= writeWebP(dir + "launch_birthday750x1334.webp",
                    cover(375, 667, 2, "生日快乐 · 好运常在", birthday));
    ok &= writeWebP(dir + "launch_birthday1125x2343.webp",
                    cover(375, 781, 3, "生日快乐 · 好运常在", birthday));

    ok &= writePNG(dir + "icon_checkbox_unchecked@2x.png", checkBox(false));
    ok &= writePNG(dir + "icon_checkbox_checked@2x.png", checkBox(true));
    ok &= writePNG(dir + "icon_warning@2x.png", warningIcon());
    ok &= writePNG(dir + "ocr_back@2x.png", scannerButton(false, false));
    ok &= writePNG(dir + "ocr_back_highlight@2x.png", scannerButton(false, true));
    ok &= writePNG(dir + "ocr_openFlash@2x.png", scannerButton(true, false));
    ok &= writePNG(dir + "ocr_openFlash_highlight@2x.png", scannerButton(true, true));
    std::cout << (ok ? "artwork written" : "artwork failed") << "\n";
    return ok ? 0 : 1;
}
