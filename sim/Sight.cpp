#include "sim/Sight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/TextUtil.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace qvsim {

namespace {

using platform::ui::Rect;
using platform::ui::View;

// Two colours a person tells apart: some channel differs by at least this much (of 255).
// White on white, or a grey a few steps off its background, stays below it; the light
// grey ring of a switch that is off (0xE5E5EA on white) is above it.
constexpr int kSeenDifference = 20;
// Pixels that must stand out before a look counts as seen (a full stop is more).
constexpr int kSeenPixels = 3;
// The ring around a look that tells what is behind it, in pixels of the drawn frame.
constexpr int kRing = 3;

struct Rgb {
    int r = 255, g = 255, b = 255;
};

// Over white, as the window's background shows where nothing is drawn.
Rgb rgbAt(const platform::media::Image& image, int x, int y) {
    auto p = image.pixelAt(x, y);
    auto over = [&](int c) { return (c * p.a + 255 * (255 - p.a)) / 255; };
    return {over(p.r), over(p.g), over(p.b)};
}

bool differs(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) >=
           kSeenDifference;
}

// The most common colour of the pixels, colours taken in steps of 8. An open-addressed
// table: a look holds a few dozen colours, and the audit counts many looks.
class ColourCount {
  public:
    void add(const Rgb& c) {
        const int key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
        std::size_t at = static_cast<std::size_t>(key * 2654435761u) % kSlots;
        while (slots_[at].n > 0 && slots_[at].key != key) at = (at + 1) % kSlots;
        auto& slot = slots_[at];
        if (slot.n == 0) {
            // A table filling up (a photograph) keeps counting the colours it has.
            if (used_ >= kSlots * 3 / 4) return;
            ++used_;
            slot.key = key;
            slot.colour = c;
        }
        ++slot.n;
        if (slot.n > bestCount_) {
            bestCount_ = slot.n;
            best_ = slot.colour;
        }
    }
    bool empty() const { return bestCount_ == 0; }
    Rgb mostCommon() const { return best_; }

  private:
    static constexpr std::size_t kSlots = 1024;
    struct Slot {
        int key = 0;
        long n = 0;
        Rgb colour;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    std::size_t used_ = 0;
    long bestCount_ = 0;
    Rgb best_;
};

std::string firstText(const View& v) {
    auto texts = v.displayTexts();
    for (auto& t : texts)
        if (!t.empty()) return t;
    return {};
}

}  // namespace

bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

std::string describeBriefly(const View& view) {
    std::string text = firstText(view);
    // Cut between characters: a cut inside one leaves bytes no terminal can show.
    if (platform::utf16Length(text) > 40) text = platform::utf16Prefix(text, 37) + "...";
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    const std::string& id = view.accessibilityIdentifier();
    return view.className() + (text.empty() ? "" : " \"" + text + "\"") + " " +
           platform::ui::toString(r) + (id.empty() ? "" : " #" + id);
}

Sight::Sight(std::shared_ptr<platform::ui::Window> window) : window_(std::move(window)) {}

Rect Sight::clippedRect(const View& v, const View& window) {
    Rect r = v.convertRectToView(v.bounds(), &window);
    for (auto a = v.superview(); a; a = a->superview()) {
        if (a.get() == &window) break;
        if (a->clipsToBounds()) r = r.intersection(a->convertRectToView(a->bounds(), &window));
        if (r.isEmpty()) return Rect{};
    }
    return r;
}

Rect Sight::visibleRect(const View& v) const {
    if (!window_) return Rect{};
    return clippedRect(v, *window_).intersection(window_->bounds());
}

std::shared_ptr<const View> Sight::hiddenAncestor(const View& view) {
    for (auto v = view.shared_from_this(); v; v = v->superview())
        if (!shown(*v)) return v;
    return nullptr;
}

Rect Sight::lookRect(const View& v) const {
    Rect visible = visibleRect(v);
    if (auto* label = dynamic_cast<const platform::ui::Label*>(&v)) {
        Rect text = label->textRectForBounds(label->bounds(), label->numberOfLines());
        return label->convertRectToView(text, window_.get()).intersection(visible);
    }
    return visible;
}

const platform::media::Image* Sight::frame() {
    if (!drawn_) {
        drawn_ = true;
        // One pixel a point is enough to tell a text from its background.
        if (window_) frame_ = platform::render::renderScreen(*window_, 1);
    }
    return frame_.get();
}

Rect Sight::surroundingRect(const View& v) const {
    auto parent = v.superview();
    if (!parent || !window_ || parent.get() == window_.get()) return Rect{};
    return visibleRect(*parent);
}

bool Sight::isTitleUnseen(const View& v) {
    auto* button = dynamic_cast<const platform::ui::Button*>(&v);
    if (!button || !window_) return false;
    auto title = button->titleLabel();
    if (!title || !shown(*title) || title->text().empty()) return false;
    const Rect screen = window_->bounds();
    const Rect face = visibleRect(v);
    const Rect titleLook = lookRect(*title).intersection(screen);
    if (titleLook.isEmpty() || titleLook == face) return false;
    // A title almost as tall as its button has the page beyond the button's edge in its
    // ring: the face is what the letters are drawn on.
    return !isSeen(titleLook, face);
}

bool Sight::isSeen(const Rect& windowRect, const Rect& aroundRect) {
    const auto* image = frame();
    if (!image || windowRect.isEmpty()) return false;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const int x0 = std::clamp(static_cast<int>(std::floor(windowRect.minX())), 0, w);
    const int y0 = std::clamp(static_cast<int>(std::floor(windowRect.minY())), 0, h);
    const int x1 = std::clamp(static_cast<int>(std::ceil(windowRect.maxX())), 0, w);
    const int y1 = std::clamp(static_cast<int>(std::ceil(windowRect.maxY())), 0, h);
    if (x0 >= x1 || y0 >= y1) return false;
    ColourCount around, aroundInParent;
    // The parent's pixels: those whose centre lies inside it.
    auto inParent = [&](int x, int y) {
        return !aroundRect.isEmpty() && aroundRect.contains(platform::ui::Point{x + 0.5, y + 0.5});
    };
    for (int y = std::max(0, y0 - kRing); y < std::min(h, y1 + kRing); ++y)
        for (int x = std::max(0, x0 - kRing); x < std::min(w, x1 + kRing); ++x)
            if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                around.add(rgbAt(*image, x, y));
                if (inParent(x, y)) aroundInParent.add(rgbAt(*image, x, y));
            }
    if (!aroundInParent.empty()) around = aroundInParent;
    // What is behind: the colour around the look, or (a look that fills the screen) its own.
    Rgb behind = around.mostCommon();
    if (around.empty()) {
        ColourCount inside;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) inside.add(rgbAt(*image, x, y));
        behind = inside.mostCommon();
    }
    int standing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (differs(rgbAt(*image, x, y), behind) && ++standing >= kSeenPixels) return true;
    return false;
}

namespace {

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(double r, double g, double b) {
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

}  // namespace

std::optional<double> Sight::contrastOnPicture(const Rect& look, const Rect& picture, double red,
                                               double green, double blue, double alpha) {
    const auto* image = frame();
    if (!image || look.isEmpty()) return std::nullopt;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const int x0 = std::clamp(static_cast<int>(std::floor(look.minX())), 0, w);
    const int y0 = std::clamp(static_cast<int>(std::floor(look.minY())), 0, h);
    const int x1 = std::clamp(static_cast<int>(std::ceil(look.maxX())), 0, w);
    const int y1 = std::clamp(static_cast<int>(std::ceil(look.maxY())), 0, h);
    std::vector<double> ratios;
    for (int y = std::max(0, y0 - kRing); y < std::min(h, y1 + kRing); ++y)
        for (int x = std::max(0, x0 - kRing); x < std::min(w, x1 + kRing); ++x) {
            if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
            if (!picture.contains(platform::ui::Point{x + 0.5, y + 0.5})) continue;
            const Rgb p = rgbAt(*image, x, y);
            const double pr = p.r / 255.0, pg = p.g / 255.0, pb = p.b / 255.0;
            // The letters as drawn over this pixel.
            const double text =
                luminance(red * alpha + pr * (1 - alpha), green * alpha + pg * (1 - alpha),
                          blue * alpha + pb * (1 - alpha));
            const double behind = luminance(pr, pg, pb);
            ratios.push_back((std::max(text, behind) + 0.05) / (std::min(text, behind) + 0.05));
        }
    if (ratios.empty()) return std::nullopt;
    const auto quarter = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 4);
    std::nth_element(ratios.begin(), quarter, ratios.end());
    return *quarter;
}

Rect Sight::keyboardRect() const {
    if (!window_) return Rect{};
    return platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
}

bool Sight::underKeyboard(const View& view) const {
    const Rect r = visibleRect(view);
    return !r.isEmpty() && keyboardRect().contains(platform::ui::Point{r.midX(), r.midY()});
}

std::string Sight::keyboardDescription() const {
    return "the keyboard " + platform::ui::toString(keyboardRect());
}

std::shared_ptr<View> Sight::coveringView(const std::shared_ptr<View>& view) const {
    Rect r = visibleRect(*view);
    if (r.isEmpty() || !window_) return nullptr;
    auto hit = window_->hitTest({r.midX(), r.midY()});
    if (!hit) return nullptr;
    // The touch may land on the view, inside it, or on the ancestor that takes it for a
    // view that takes no touches itself (a label in a cell).
    if (hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()))
        return nullptr;
    return hit;
}

std::optional<std::string> Sight::whyNotTappable(const std::shared_ptr<View>& view) {
    if (!view || !window_ || view->window() != window_) return "the view is not on the screen";
    const std::string name = describeBriefly(*view);
    if (auto hidden = hiddenAncestor(*view)) {
        if (hidden.get() == view.get()) return name + " is hidden";
        return name + " is hidden: its ancestor " + describeBriefly(*hidden) + " is";
    }
    const Rect screen = window_->bounds();
    const std::string screenSize = std::to_string(static_cast<int>(screen.width())) + "x" +
                                   std::to_string(static_cast<int>(screen.height()));
    Rect whole = view->convertRectToView(view->bounds(), window_.get());
    if (visibleRect(*view).isEmpty())
        return name + " is off the " + screenSize + " screen (or scrolled out of sight)";
    if (!screen.contains(platform::ui::Point{whole.midX(), whole.midY()}))
        return name + " is outside the " + screenSize + " screen: its middle is off the edge";
    if (underKeyboard(*view)) return name + " is covered at its middle by " + keyboardDescription();
    if (auto cover = coveringView(view))
        return name + " is covered at its middle by " + describeBriefly(*cover);
    // A text input is found by what is around it (its line, its label) and shows a caret.
    const bool editable = dynamic_cast<const platform::ui::TextField*>(view.get()) ||
                          dynamic_cast<const platform::ui::TextView*>(view.get());
    if (!editable && !isSeen(lookRect(*view), surroundingRect(*view)))
        return name + " is drawn so nobody can see it (nothing in it stands out from what is " +
               "behind it: no visible title, text or picture)";
    if (!editable && isTitleUnseen(*view))
        return name + " is drawn so nobody can see it (its title does not stand out from " +
               "the button's own face)";
    return std::nullopt;
}

}  // namespace qvsim
