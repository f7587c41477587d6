#include "sim/Audit.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "platform/media/Image.h"
#include "platform/media/MissingImages.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sim/Sight.h"

namespace qvsim {

namespace {

using platform::ui::Rect;
using platform::ui::View;

// Half a point of rounding is no cut.
constexpr double kSlack = 0.5;

struct Node {
    std::shared_ptr<View> view;
    std::string path;
    bool takesTouches = false;  // it and every ancestor take touches
};

// Every shown view in drawing order, with its driver path.
void collect(const std::shared_ptr<View>& v, const std::string& path, bool touches,
             std::vector<Node>& out) {
    touches = touches && v->isUserInteractionEnabled();
    out.push_back({v, path, touches});
    std::size_t index = 0;
    for (auto& s : std::vector<std::shared_ptr<View>>(v->subviews())) {
        if (!shown(*s)) continue;
        collect(s, path.empty() ? std::to_string(index) : path + "/" + std::to_string(index),
                touches, out);
        ++index;
    }
}

bool coversScreen(const Rect& r, const Rect& screen) {
    return r.minX() <= screen.minX() + kSlack && r.minY() <= screen.minY() + kSlack &&
           r.maxX() >= screen.maxX() - kSlack && r.maxY() >= screen.maxY() - kSlack;
}

bool insideScreen(const Rect& r, const Rect& screen) {
    return r.minX() >= screen.minX() - kSlack && r.minY() >= screen.minY() - kSlack &&
           r.maxX() <= screen.maxX() + kSlack && r.maxY() <= screen.maxY() + kSlack;
}

// Whether the view is drawn solid enough to hide what is under it.
bool opaqueCover(const View& v) {
    if (v.hasBackgroundColor() && v.backgroundColor().alpha * v.alpha() >= 0.9) return true;
    auto* image = dynamic_cast<const platform::ui::ImageView*>(&v);
    return image && image->image() && v.alpha() >= 0.9;
}

// A picture hides only what lies under its drawn part: a text shows through where the
// picture is clear (sparkles strewn over a letter). A plate behind the picture covers.
bool clearAt(const View& v, const platform::ui::Point& windowPoint,
             platform::media::ImagePtr* drawn = nullptr) {
    if (!dynamic_cast<const platform::ui::ImageView*>(&v)) return false;
    if (v.hasBackgroundColor() && v.backgroundColor().alpha > 0.1) return false;
    platform::media::ImagePtr own;
    platform::media::ImagePtr& picture = drawn ? *drawn : own;
    if (!picture) picture = platform::render::renderView(const_cast<View&>(v), 1);
    if (!picture) return false;
    const auto p = v.convertPointFromView(windowPoint, nullptr);
    const auto origin = v.bounds().origin;
    const int x = static_cast<int>(std::floor(p.x - origin.x));
    const int y = static_cast<int>(std::floor(p.y - origin.y));
    if (x < 0 || y < 0 || x >= picture->pixelWidth() || y >= picture->pixelHeight()) return false;
    return picture->pixelAt(x, y).a < 128;
}

// The views of the front-most layer: from the last view drawn that covers the whole screen
// and either takes touches (what is drawn before it is out of reach) or hides all under it
// (a cover such as the launch picture: what is under it is out of sight) to the end.
struct FrontLayer {
    std::vector<Node> nodes;
    std::size_t front = 0;
};

// A see-through or dimmed layer over most of the screen that takes the touches (a guide, a
// tip layer, a message box's stage): what is under it waits until it goes, so it starts a
// layer as a full one does. A scroll view is a page's content, not a layer.
// A dim over most of the screen starts a layer even while it lets touches through (it is
// fading in): what is under it is behind the dim.
bool overlayLayer(const Node& n, const Rect& rect, const Rect& screen) {
    const View& v = *n.view;
    if (dynamic_cast<const platform::ui::ScrollView*>(&v)) return false;
    const double a = v.hasBackgroundColor() ? v.backgroundColor().alpha * v.alpha() : 0;
    if (a >= 0.9 || (!n.takesTouches && a < 0.3)) return false;
    const Rect on = rect.intersection(screen);
    return on.width() * on.height() >= 0.8 * screen.width() * screen.height();
}

// A clear layer that takes touches only where it draws (a toast's box): the page under the
// rest of it stays in reach.
bool passesTouchesBeside(const View& v) {
    if (v.hasBackgroundColor() && v.backgroundColor().alpha * v.alpha() >= 0.3) return false;
    const Rect b = v.bounds();
    int taking = 0;
    for (double fy : {0.1, 0.5, 0.9})
        for (double fx : {0.1, 0.5, 0.9})
            taking += v.pointInside({b.minX() + b.width() * fx, b.minY() + b.height() * fy});
    return taking < 5;
}

FrontLayer frontLayer(const platform::ui::Window& window) {
    FrontLayer layer;
    auto root = std::const_pointer_cast<View>(window.shared_from_this());
    collect(root, "", true, layer.nodes);
    const Rect screen = window.bounds();
    for (std::size_t i = 0; i < layer.nodes.size(); ++i) {
        const auto& n = layer.nodes[i];
        const Rect r = Sight::clippedRect(*n.view, window);
        if (((n.takesTouches || opaqueCover(*n.view)) && coversScreen(r, screen)) ||
            overlayLayer(n, r, screen))
            layer.front = i;
    }
    return layer;
}

bool isContainer(const platform::ui::ViewController& vc) {
    return dynamic_cast<const platform::ui::NavigationController*>(&vc) ||
           dynamic_cast<const platform::ui::TabBarController*>(&vc);
}

// What a label reads. A copy: the attributed text is a temporary, and its string goes with
// it.
std::string labelText(const platform::ui::Label& label) {
    return label.text().empty() ? label.attributedText().string() : label.text();
}

// A label with something to read (blanks alone draw nothing and need not be seen).
const platform::ui::Label* textOf(const View& v) {
    auto* label = dynamic_cast<const platform::ui::Label*>(&v);
    if (!label) return nullptr;
    const std::string text = labelText(*label);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return nullptr;
    return label;
}

bool insideControl(const View& v) {
    for (auto a = v.superview(); a; a = a->superview())
        if (dynamic_cast<const platform::ui::Control*>(a.get())) return true;
    return false;
}

// A view of the app's own class (not the platform's) that takes touches while none of its
// subviews does: it follows the touches itself (a pattern grid you draw on).
bool followsTouchesItself(const View& v) {
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
    std::string name = raw ? raw : "";
    std::free(raw);
    const std::string made = "platform::ui::detail::MadeView<";
    if (name.rfind(made, 0) == 0) name = name.substr(made.size());
    if (name.empty() || name.rfind("platform::", 0) == 0) return false;
    for (auto& s : v.subviews())
        if (s->isUserInteractionEnabled() && shown(*s)) return false;
    return true;
}

// A way on: something a finger taps, or a page it swipes to.
// A button nothing listens to is decoration: tapping it does nothing, missing it costs
// nothing.
bool inertButton(const View& v) {
    auto* button = dynamic_cast<const platform::ui::Button*>(&v);
    return button && button->actionCount(platform::ui::ControlEventAllEvents) == 0 &&
           v.gestureRecognizers().empty();
}

bool takesTaps(const Node& n) {
    if (!n.takesTouches) return false;
    const View& v = *n.view;
    if (auto* control = dynamic_cast<const platform::ui::Control*>(&v))
        return control->isEnabled() && !inertButton(v);
    if (auto* action = dynamic_cast<const platform::ui::AlertActionButton*>(&v))
        return action->action()->isEnabled();
    if (auto* scroll = dynamic_cast<const platform::ui::ScrollView*>(&v))
        if (scroll->isScrollEnabled() &&
            (scroll->contentSize().width > v.bounds().width() + kSlack ||
             scroll->contentSize().height > v.bounds().height() + kSlack))
            return true;
    if (dynamic_cast<const platform::ui::TableViewCell*>(&v) ||
        dynamic_cast<const platform::ui::WebView*>(&v))
        return true;
    for (auto& g : v.gestureRecognizers())
        if (g->isEnabled()) return true;
    return followsTouchesItself(v);
}

// Whether the front layer shows anything below the top bar (`barBottom` down): a text, a
// picture or a way on. A page left with its bar alone tells nothing and offers nothing.
bool showsBelowBar(const FrontLayer& layer, const platform::ui::Window& window, double barBottom) {
    const Rect screen = window.bounds();
    for (std::size_t i = layer.front; i < layer.nodes.size(); ++i) {
        const Node& n = layer.nodes[i];
        const Rect r = Sight::clippedRect(*n.view, window).intersection(screen);
        if (r.isEmpty() || r.midY() <= barBottom) continue;
        auto* image = dynamic_cast<const platform::ui::ImageView*>(n.view.get());
        if (textOf(*n.view) || (image && image->image()) || takesTaps(n)) return true;
    }
    return false;
}

// The scroll view that can still move and holds the view, if any.
const platform::ui::ScrollView* movingScrollAncestor(const View& v) {
    for (auto a = v.superview(); a; a = a->superview()) {
        auto* scroll = dynamic_cast<const platform::ui::ScrollView*>(a.get());
        if (!scroll || !scroll->isScrollEnabled()) continue;
        // Content taller or wider than the page, or room the insets give (a form lifted
        // above the keyboard scrolls within its inset).
        const auto most = scroll->maxContentOffset(), least = scroll->minContentOffset();
        if (scroll->contentSize().height > a->bounds().height() + kSlack ||
            scroll->contentSize().width > a->bounds().width() + kSlack ||
            most.y > least.y + kSlack || most.x > least.x + kSlack)
            return scroll;
    }
    return nullptr;
}

// Where the view's own drawing (with its subviews) leaves ink, in its own coordinates, on a
// picture of it alone: a line's box is taller than its letters (a big digit's box reaches
// well above the digit), and cutting the empty part of a box cuts nothing. Its bounds when
// it draws nothing (a clear area that takes taps is cut where its bounds are).
Rect inkOf(View& v) {
    constexpr double kScale = 2;
    auto image = platform::render::renderView(v, kScale);
    if (!image) return v.bounds();
    int x0 = image->pixelWidth(), y0 = image->pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if (image->pixelAt(x, y).a > 24) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return v.bounds();
    const Rect b = v.bounds();
    return Rect{b.x() + x0 / kScale, b.y() + y0 / kScale, (x1 - x0 + 1) / kScale,
                (y1 - y0 + 1) / kScale};
}

// The ancestor that clips the view where no scroll brings the rest in (a label wider than
// the cell that holds it, a panel that does not scroll, a page taller than the pager that
// holds it), if any; `whole` is the part that should show, in the view's own coordinates.
// A scroll view shows as far as it can scroll, and the scroll views inside a clipping
// ancestor move the view as far as they can still scroll; a wheel turns any row of it into
// its middle.
std::shared_ptr<const View> cutWithoutScroll(const View& v, const Rect& whole, const View& window) {
    // A point lost to rounding (four tiles of a quarter screen each, rounded up) is no cut a
    // person sees.
    constexpr double kRounding = 1;
    constexpr double kWheel = 1e9;
    // How far the scroll views passed on the way up can still move the view's content
    // left, right, up and down.
    double left = 0, right = 0, up = 0, down = 0;
    for (auto a = v.superview(); a && a.get() != &window; a = a->superview()) {
        if (dynamic_cast<const platform::ui::PickerView*>(a.get())) {
            up = down = kWheel;
            continue;
        }
        auto* scroll = dynamic_cast<const platform::ui::ScrollView*>(a.get());
        const bool moves = scroll && scroll->isScrollEnabled();
        if (a->clipsToBounds()) {
            Rect reach = a->bounds();
            if (moves) {
                const auto low = scroll->minContentOffset(), high = scroll->maxContentOffset();
                reach = Rect{low.x, low.y, high.x - low.x + reach.width(),
                             high.y - low.y + reach.height()};
            }
            const Rect r = v.convertRectToView(whole, a.get());
            if (r.minX() + right < reach.minX() - kRounding ||
                r.minY() + down < reach.minY() - kRounding ||
                r.maxX() - left > reach.maxX() + kRounding ||
                r.maxY() - up > reach.maxY() + kRounding)
                return a;
        }
        if (moves) {
            const auto at = scroll->contentOffset(), low = scroll->minContentOffset(),
                       high = scroll->maxContentOffset();
            left += std::max(0.0, high.x - at.x);
            right += std::max(0.0, at.x - low.x);
            up += std::max(0.0, high.y - at.y);
            down += std::max(0.0, at.y - low.y);
        }
    }
    return nullptr;
}

// A view under another in the same scrolling page (a row under the section's floating
// footer) comes out from under it with a swipe. Two views of one row (or one panel inside
// the page) move together: no swipe parts them.
bool scrollsOutFromUnder(const View& v, const View& cover) {
    auto* scroll = movingScrollAncestor(v);
    if (!scroll || !cover.isDescendantOfView(scroll) || v.isDescendantOfView(&cover)) return false;
    for (auto a = cover.superview(); a && a.get() != scroll; a = a->superview())
        if (v.isDescendantOfView(a.get())) return false;
    return true;
}

// A view under something outside its scrolling page (a bar, a notice, the keyboard) comes
// out with a swipe when the page can still move it clear of `cover` and keep it in sight.
bool scrollsClearOf(const View& v, const Rect& look, const Rect& cover, const View& window) {
    auto* scroll = movingScrollAncestor(v);
    if (!scroll) return false;
    const Rect seen = Sight::clippedRect(*scroll, window).intersection(window.bounds());
    const double up = scroll->maxContentOffset().y - scroll->contentOffset().y;
    const double down = scroll->contentOffset().y - scroll->minContentOffset().y;
    // Up, to above the cover; or down, to below it.
    const double lift = std::max(0.0, look.maxY() - cover.minY());
    if (lift <= up + kSlack && look.minY() - lift >= seen.minY() - kSlack) return true;
    const double drop = std::max(0.0, cover.maxY() - look.minY());
    return drop <= down + kSlack && look.maxY() + drop <= seen.maxY() + kSlack;
}

// How solidly the view is drawn: its alpha times its ancestors'.
double drawnAlpha(const View& v) {
    double a = 1;
    for (auto p = v.shared_from_this(); p; p = p->superview()) a *= p->alpha();
    return a;
}

// Whether the view hides a text drawn under it from a reader: a plate or a picture drawn
// at least this solidly. A dim over a page is lighter (and starts a layer of its own).
constexpr double kHidingAlpha = 0.6;
bool hidesText(const View& v) {
    const double a = drawnAlpha(v);
    if (v.hasBackgroundColor() && v.backgroundColor().alpha * a >= kHidingAlpha) return true;
    auto* image = dynamic_cast<const platform::ui::ImageView*>(&v);
    return image && image->image() && a >= kHidingAlpha;
}

// The nearest control that holds the view (a row button's title), if any.
const View* controlOf(const View& v) {
    for (auto a = v.superview(); a; a = a->superview())
        if (dynamic_cast<const platform::ui::Control*>(a.get())) return a.get();
    return nullptr;
}

// The view drawn after the text that hides enough of its letters that a person cannot read
// it: its middle, or three of fifteen points spread over the text. A view of the text's own
// control (a button's picture beside its title) is part of its look, not over it. One that
// a swipe moves the text out from under (a footer floating over the rows, a bar over the
// page) leaves it out of sight for now: `floating`.
struct Hider {
    const Node* node = nullptr;
    bool floating = false;
};
// What may hide a text, worked out once per audit: each view's place on screen, whether it
// is drawn solidly enough, and the pictures drawn so far.
struct Hiders {
    const std::vector<Node>& nodes;
    std::vector<Rect> rects;
    std::vector<char> hides;
    std::unordered_map<const View*, platform::media::ImagePtr> pictures;
    Hiders(const std::vector<Node>& all, std::size_t front, const View& window) : nodes(all) {
        rects.resize(all.size());
        hides.resize(all.size(), 0);
        for (std::size_t i = front; i < all.size(); ++i) {
            hides[i] = hidesText(*all[i].view);
            if (hides[i]) rects[i] = Sight::clippedRect(*all[i].view, window);
        }
    }
};

Hider hidingView(Hiders& hiders, std::size_t index, const Rect& look, const View& window) {
    Hider found;
    const auto& nodes = hiders.nodes;
    const View& v = *nodes[index].view;
    const View* control = dynamic_cast<const platform::ui::Control*>(&v) ? &v : controlOf(v);
    std::vector<platform::ui::Point> points;
    for (double fy : {0.5, 0.25, 0.75})
        for (double fx : {0.5, 0.1, 0.3, 0.7, 0.9})
            points.push_back({look.minX() + look.width() * fx, look.minY() + look.height() * fy});
    for (std::size_t j = index + 1; j < nodes.size(); ++j) {
        if (!hiders.hides[j]) continue;
        const Rect& r = hiders.rects[j];
        // A rule drawn across a text (an old rate struck through) leaves it readable.
        const Rect on = r.intersection(look);
        if (on.width() < 3 || on.height() < 3) continue;
        const View& over = *nodes[j].view;
        if (over.isDescendantOfView(&v) || (control && over.isDescendantOfView(control))) continue;
        int hidden = 0;
        bool middle = false;
        for (std::size_t k = 0; k < points.size(); ++k)
            if (r.contains(points[k]) && !clearAt(over, points[k], &hiders.pictures[&over])) {
                ++hidden;
                if (k == 0) middle = true;
            }
        if (!middle && hidden < 3) continue;
        auto* scroll = movingScrollAncestor(v);
        if (scrollsOutFromUnder(v, over) ||
            (scroll && !over.isDescendantOfView(scroll) && scrollsClearOf(v, look, r, window))) {
            found.floating = true;
            continue;
        }
        found.node = &nodes[j];
        return found;
    }
    return found;
}

// Where a button's title is drawn on screen; empty for a button without one.
Rect titleLookOf(const View& v, const View& window) {
    auto* button = dynamic_cast<const platform::ui::Button*>(&v);
    if (!button) return Rect{};
    auto title = button->titleLabel();
    if (!title || !shown(*title) || !textOf(*title)) return Rect{};
    return title
        ->convertRectToView(title->textRectForBounds(title->bounds(), title->numberOfLines()),
                            &window)
        .intersection(Sight::clippedRect(*title, window));
}

// Whether the label at `index` is the title of a control the audit judges as a control (one
// that takes touches): the control answers for it.
bool judgedAsControl(const FrontLayer& layer, std::size_t index) {
    const View* control = controlOf(*layer.nodes[index].view);
    for (std::size_t j = index; control && j-- > layer.front;)
        if (layer.nodes[j].view.get() == control)
            return layer.nodes[j].takesTouches && !inertButton(*control);
    return false;
}

// Whether a list of the page (most of the screen's width) is scrolled down from its top.
bool pageScrolledDown(const FrontLayer& layer, const platform::ui::Window& window) {
    for (std::size_t i = layer.front; i < layer.nodes.size(); ++i) {
        auto* scroll = dynamic_cast<const platform::ui::ScrollView*>(layer.nodes[i].view.get());
        if (!scroll || scroll->contentOffset().y <= scroll->minContentOffset().y + kSlack) continue;
        if (Sight::clippedRect(*scroll, window).width() >= 0.8 * window.bounds().width())
            return true;
    }
    return false;
}

// While the keyboard is up: what a person typing reads runs from the field typed into down
// to the next control below it (the step's button, the next field).
struct Typing {
    double readUntil = -1;  // window y; nothing is read under the keyboard without a field
};
Typing typingOn(const FrontLayer& layer, const platform::ui::Window& window) {
    Typing typing;
    const Rect screen = window.bounds();
    Rect field;
    for (std::size_t i = layer.front; i < layer.nodes.size() && field.isEmpty(); ++i) {
        const View& v = *layer.nodes[i].view;
        if ((dynamic_cast<const platform::ui::TextField*>(&v) ||
             dynamic_cast<const platform::ui::TextView*>(&v)) &&
            v.isFirstResponder())
            field = Sight::clippedRect(v, window).intersection(screen);
    }
    if (field.isEmpty()) return typing;
    typing.readUntil = screen.maxY();
    for (std::size_t i = layer.front; i < layer.nodes.size(); ++i) {
        const Node& n = layer.nodes[i];
        if (!dynamic_cast<const platform::ui::Control*>(n.view.get()) || !n.takesTouches ||
            inertButton(*n.view) || insideControl(*n.view))
            continue;
        const Rect r = Sight::clippedRect(*n.view, window).intersection(screen);
        if (r.isEmpty() || r.minY() < field.maxY() - kSlack) continue;
        typing.readUntil = std::min(typing.readUntil, r.minY());
    }
    return typing;
}

// Whether more than a sliver of the text lies under the keyboard.
bool underKeyboardInPart(const Rect& look, const Rect& keyboard) {
    const Rect under = look.intersection(keyboard);
    return !keyboard.isEmpty() && under.height() > 2 && under.width() > 2;
}

// A money figure: digits with a decimal point or grouping, or digits ending in 元. Cut at
// all, it misleads.
bool isMoneyFigure(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit) continue;
        const char next = text[i + 1];
        if ((next == '.' || next == ',') && i + 2 < text.size() && text[i + 2] >= '0' &&
            text[i + 2] <= '9')
            return true;
    }
    const std::string yuan = "元";
    const std::string t = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
    if (t.size() < yuan.size() || t.compare(t.size() - yuan.size(), yuan.size(), yuan) != 0)
        return false;
    return t.find_first_of("0123456789") != std::string::npos;
}

// A text a person reads over a picture needs this contrast with the pixels drawn around
// its letters. Set where white captions on the app's own coloured tiles and banners (about
// 1.8:1) still read and white on a pale photograph (1.1 to 1.4:1) no longer does.
constexpr double kReadableOnPicture = 1.5;

std::string ratioText(double ratio) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", ratio);
    return buffer;
}

// The contrast of a text drawn over a picture (a photograph or a drawn background, not a
// stretched plate or an icon beside it) when too low to read; empty otherwise.
std::optional<double> lostOnPicture(Sight& sight, const std::vector<Node>& nodes, std::size_t index,
                                    const platform::ui::Label& label, const Rect& look,
                                    const View& window) {
    const platform::ui::Point middle{look.midX(), look.midY()};
    Rect picture;
    for (std::size_t j = index; j-- > 0;) {
        const View& behind = *nodes[j].view;
        const Rect r = Sight::clippedRect(behind, window);
        if (!r.contains(middle)) continue;
        auto* imageView = dynamic_cast<const platform::ui::ImageView*>(&behind);
        if (imageView && imageView->image() && !imageView->image()->isResizable() &&
            r.width() * r.height() >= 4 * look.width() * look.height()) {
            picture = r;
            break;
        }
        // On a plate drawn over any picture: the plate is what the letters are read on.
        if (opaqueCover(behind)) return std::nullopt;
    }
    if (picture.isEmpty()) return std::nullopt;
    double alpha = label.textColor().alpha;
    for (auto v = label.shared_from_this(); v; v = v->superview()) alpha *= v->alpha();
    const auto& c = label.textColor();
    const auto contrast = sight.contrastOnPicture(look, picture, c.red, c.green, c.blue, alpha);
    if (!contrast || *contrast >= kReadableOnPicture) return std::nullopt;
    return contrast;
}

// A view under the keyboard in a page that can still scroll it up above the keyboard's top
// (the page's room below grows while the keyboard is up) comes out with a swipe.
bool scrollsOutFromUnderKeyboard(const View& v, const Rect& look, const Rect& keyboard) {
    auto* scroll = movingScrollAncestor(v);
    if (!scroll) return false;
    const double up = scroll->maxContentOffset().y - scroll->contentOffset().y;
    return look.midY() - up < keyboard.minY() - kSlack;
}

// Less than half of the view shows because a scroll view cuts it: it is on its way in or
// out of sight, not cut.
bool scrolledMostlyAway(const View& v, const Rect& look, const View& window) {
    if (!movingScrollAncestor(v)) return false;
    Rect whole = v.convertRectToView(v.bounds(), &window);
    if (auto* label = dynamic_cast<const platform::ui::Label*>(&v))
        whole = v.convertRectToView(
            label->textRectForBounds(label->bounds(), label->numberOfLines()), &window);
    return look.width() * look.height() < 0.5 * whole.width() * whole.height();
}

bool rowAtTheWheelsEdge(const View& v, const Rect& look, const View& window) {
    for (auto a = v.superview(); a && a.get() != &window; a = a->superview()) {
        if (!dynamic_cast<const platform::ui::PickerView*>(a.get())) continue;
        const Rect whole = v.convertRectToView(v.bounds(), &window);
        return look.height() < whole.height() - 1;
    }
    return false;
}

// A disabled control lets a touch through to what lies under it (it waits for its form to
// be filled): only a view drawn over it covers it, not the panel it rests on.
bool restsOn(const std::vector<Node>& nodes, std::size_t index, const View& hit) {
    auto* control = dynamic_cast<const platform::ui::Control*>(nodes[index].view.get());
    if (!control || control->isEnabled()) return false;
    for (std::size_t j = 0; j < index; ++j)
        if (nodes[j].view.get() == &hit) return true;
    return false;
}

// A control that fills the screen is a backdrop (a tap beside a sheet closes it): it is
// covered only when no part of it is left to tap.
bool backdropCovered(const Sight& sight, const std::shared_ptr<View>& view, const Rect& r) {
    const auto& window = sight.window();
    for (double fx : {0.1, 0.5, 0.9}) {
        for (double fy : {0.1, 0.5, 0.9}) {
            auto hit = window->hitTest({r.minX() + r.width() * fx, r.minY() + r.height() * fy});
            if (hit && (hit == view || hit->isDescendantOfView(view.get()))) return false;
        }
    }
    return true;
}

std::string sizeText(const Rect& r) {
    return std::to_string(static_cast<int>(r.width())) + "x" +
           std::to_string(static_cast<int>(r.height()));
}

std::string trim(std::string s) {
    auto b = s.find_first_not_of(" \t\r");
    auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string AuditFinding::line() const {
    return "class " + std::to_string(screenClass) + " " + page + ": " + kind + " " + view +
           (path.empty() ? "" : " at @" + path) + (detail.empty() ? "" : ": " + detail);
}

std::string AuditFinding::key() const {
    return std::to_string(screenClass) + "|" + page + "|" + kind + "|" + path + "|" + view;
}

bool AuditAllowEntry::allows(const AuditFinding& f) const {
    // A cut money figure is always a fault of the page.
    if (f.kind == "figure") return false;
    if (kind != "*" && kind != f.kind) return false;
    if (page != "*" && page != f.page) return false;
    return view == "*" || view == f.path || f.view.find(view) != std::string::npos ||
           (view[0] == '#' && (f.within + " ").find(" " + view + " ") != std::string::npos);
}

std::optional<AuditAllowList> AuditAllowList::read(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read the allow list " + path;
        return std::nullopt;
    }
    return parse(in, error);
}

std::optional<AuditAllowList> AuditAllowList::parse(std::istream& in, std::string* error) {
    AuditAllowList list;
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> parts;
        std::size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            auto bar = line.find('|', at);
            if (bar == std::string::npos) break;
            parts.push_back(trim(line.substr(at, bar - at)));
            at = bar + 1;
        }
        parts.push_back(trim(line.substr(at)));
        if (parts.size() != 4 || parts[0].empty() || parts[1].empty() || parts[2].empty() ||
            parts[3].empty()) {
            if (error)
                *error = "allow list line " + std::to_string(number) +
                         ": want \"kind | page | view | reason\"";
            return std::nullopt;
        }
        if (parts[0] == "figure") {
            if (error)
                *error = "allow list line " + std::to_string(number) +
                         ": a cut money figure cannot be allowed";
            return std::nullopt;
        }
        list.entries.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
    return list;
}

const AuditAllowEntry* AuditAllowList::allowing(const AuditFinding& f) const {
    for (const auto& e : entries)
        if (e.allows(f)) return &e;
    return nullptr;
}

bool hiddenByCover(const platform::ui::Window& window, const platform::ui::View& view) {
    std::vector<Node> nodes;
    collect(std::const_pointer_cast<View>(window.shared_from_this()), "", true, nodes);
    const Rect screen = window.bounds();
    bool drawn = false;
    for (const auto& n : nodes) {
        if (n.view.get() == &view) {
            drawn = true;
            continue;
        }
        // Its own subviews lie on it, not over it.
        if (!drawn || n.view->isDescendantOfView(&view)) continue;
        if (opaqueCover(*n.view) && coversScreen(Sight::clippedRect(*n.view, window), screen))
            return true;
    }
    return false;
}

bool somethingMoves(const platform::ui::Window& window) {
    std::vector<Node> nodes;
    collect(std::const_pointer_cast<View>(window.shared_from_this()), "", true, nodes);
    for (const auto& n : nodes) {
        if (!platform::ui::hasRunningAnimations(n.view->layer())) continue;
        for (const char* key : {"position", "bounds", "opacity"}) {
            const auto now = platform::ui::presentationValue(*n.view, key);
            const auto held = platform::ui::heldValue(*n.view, key);
            if (now && held && *now != *held) return true;
        }
    }
    return false;
}

std::set<std::string> shownTexts(const platform::ui::Window& window) {
    std::vector<Node> nodes;
    collect(std::const_pointer_cast<View>(window.shared_from_this()), "", true, nodes);
    std::set<std::string> texts;
    for (const auto& n : nodes)
        if (auto* label = textOf(*n.view)) texts.insert(labelText(*label));
    return texts;
}

AuditScreen frontScreen(const platform::ui::Window& window) {
    auto layer = frontLayer(window);
    AuditScreen screen;
    // The screen the front layer belongs to, then the last screen drawn inside it.
    for (auto v = layer.nodes[layer.front].view; v; v = v->superview()) {
        if (auto vc = v->owningViewController(); vc && !isContainer(*vc)) {
            screen = {vc->className(), vc.get()};
            break;
        }
    }
    for (std::size_t i = layer.front; i < layer.nodes.size(); ++i) {
        auto vc = layer.nodes[i].view->owningViewController();
        if (vc && !isContainer(*vc)) screen = {vc->className(), vc.get()};
    }
    if (!screen.identity) screen = {"?", layer.nodes[layer.front].view.get()};
    return screen;
}

std::vector<AuditFinding> auditWindow(const std::shared_ptr<platform::ui::Window>& window,
                                      int screenClass) {
    std::vector<AuditFinding> out;
    if (!window) return out;
    window->layoutIfNeeded();
    Sight sight(window);
    const auto layer = frontLayer(*window);
    const auto page = frontScreen(*window).page;
    const Rect screen = window->bounds();
    auto add = [&](std::string kind, const Node* n, std::string detail, std::string view = {}) {
        AuditFinding f;
        f.kind = std::move(kind);
        f.page = page;
        f.screenClass = screenClass;
        if (n) {
            f.path = n->path;
            f.view = describeBriefly(*n->view);
            for (auto a = n->view->superview(); a; a = a->superview())
                if (!a->accessibilityIdentifier().empty())
                    f.within += " #" + a->accessibilityIdentifier();
        }
        if (!view.empty()) f.view = std::move(view);
        f.detail = std::move(detail);
        out.push_back(std::move(f));
    };

    struct Text {
        const Node* node;
        Rect rect;  // where its text is drawn, in window coordinates
    };
    std::vector<Text> texts;
    bool anyWayOn = false;
    const bool resignsOnTapOutside =
        platform::ui::KeyboardAvoidance::sharedManager().shouldResignOnTouchOutside();
    const Rect keyboard = sight.keyboardRect();
    const Typing typing = typingOn(layer, *window);
    Hiders hiders(layer.nodes, layer.front, *window);
    for (std::size_t i = layer.front; i < layer.nodes.size(); ++i) {
        const Node& n = layer.nodes[i];
        const View& v = *n.view;
        const Rect clipped = Sight::clippedRect(v, *window);
        // Scrolled or clipped out of sight: a scroll brings it back.
        if (clipped.isEmpty()) continue;
        if (takesTaps(n) && !clipped.intersection(screen).isEmpty()) anyWayOn = true;
        const auto* label = textOf(v);
        // A money figure cut at all misleads: it is a fault of its own kind, which no allow
        // list entry passes.
        const bool figure = label && isMoneyFigure(labelText(*label));
        if (label && label->isTruncated())
            add(figure ? "figure" : "truncated", &n,
                std::string(figure ? "the money figure" : "the text") + " is cut short in " +
                    sizeText(label->bounds()));
        const bool control =
            dynamic_cast<const platform::ui::Control*>(&v) && n.takesTouches && !inertButton(v);
        const bool text = label && !insideControl(v);
        // A control's title (a wheel's row, a button) is read as well: only what is drawn
        // over it is judged here, its control answers for the rest.
        const bool title = label && !text && !judgedAsControl(layer, i);
        if (!control && !text && !title) continue;
        // A text is judged where its letters are; a label is often wider than they are.
        const Rect look = label ? v.convertRectToView(label->textRectForBounds(
                                                          label->bounds(), label->numberOfLines()),
                                                      window.get())
                                      .intersection(clipped)
                                : clipped;
        if (look.isEmpty()) continue;
        if (title) {
            if (scrolledMostlyAway(v, look, *window) || rowAtTheWheelsEdge(v, look, *window) ||
                sight.underKeyboard(v))
                continue;
            if (auto hider = hidingView(hiders, i, look, *window); hider.node)
                add("covered", &n, "drawn under " + describeBriefly(*hider.node->view));
            continue;
        }
        // Cut by a clipping ancestor that cannot move to show the rest.
        const Rect own =
            text ? label->textRectForBounds(label->bounds(), label->numberOfLines()) : v.bounds();
        if (cutWithoutScroll(v, own, *window))
            if (auto cutter = cutWithoutScroll(v, inkOf(*n.view), *window))
                add(figure ? "figure" : "clipped", &n,
                    "cut to " + sizeText(look) + " of " + sizeText(own) + " by " +
                        describeBriefly(*cutter) + ", which cannot scroll to show the rest");
        // Mostly scrolled out of sight at a scroll view's edge: a swipe brings it in.
        if (scrolledMostlyAway(v, look, *window)) continue;
        // A row half turned out of a picker's wheel: the wheel cuts it as it turns.
        if (rowAtTheWheelsEdge(v, look, *window)) continue;
        // Above the top of a page scrolled down (a head that follows the list up) a swipe
        // brings it back.
        if (look.maxY() <= screen.minY() + kSlack && pageScrolledDown(layer, *window)) continue;
        if (!insideScreen(look, screen)) {
            const bool part = !look.intersection(screen).isEmpty();
            add(figure && part ? "figure" : "cut", &n,
                part ? "cut by the edge of the " + sizeText(screen) + " screen"
                     : "wholly off the " + sizeText(screen) + " screen");
            if (!part) continue;
        }
        // The keyboard lies in front of every view of the window. A text under it, even in
        // part, between the field typed into and the next control below it (the field's hint,
        // limit or error line, its quick amounts) is unread while the person types unless a
        // swipe brings it out; what lies past that control (other ways in, the page's rules)
        // waits for the keyboard to go. A control under it is out of reach until a swipe brings it
        // out or, where the phone puts the keyboard away on a tap beside the field, that tap; the
        // field being typed into must show what is typed whatever a tap beside it does.
        if (text && underKeyboardInPart(look, keyboard)) {
            if (look.minY() < typing.readUntil - kSlack &&
                !scrollsClearOf(v, look, keyboard, *window))
                add("covered", &n, "a text to read lies under " + sight.keyboardDescription());
            continue;
        }
        if (sight.underKeyboard(v)) {
            const bool typedInto = v.isFirstResponder();
            if (control && (typedInto || !resignsOnTapOutside) &&
                !scrollsOutFromUnderKeyboard(v, look, keyboard))
                add("covered", &n,
                    typedInto ? "the field typed into lies under " + sight.keyboardDescription()
                              : "a touch at its middle lands on " + sight.keyboardDescription());
            continue;
        }
        // A button whose title the keyboard cuts across ("提交" with its lower half under
        // the keys) looks broken and reads wrong, though its middle can be tapped.
        if (control) {
            const Rect titleLook = titleLookOf(v, *window);
            if (!titleLook.isEmpty() && underKeyboardInPart(titleLook, keyboard) &&
                !scrollsClearOf(v, titleLook, keyboard, *window)) {
                add("covered", &n, "its title runs under " + sight.keyboardDescription());
                continue;
            }
        }
        // Under a view that floats in its own scrolling page (a footer pinned over the rows)
        // it is out of sight for now, not drawn unseen: a swipe brings it out.
        bool underFloatingView = false;
        if (control) {
            auto cover = sight.coveringView(n.view);
            auto* scroll = movingScrollAncestor(v);
            if (cover &&
                (scrollsOutFromUnder(v, *cover) ||
                 (scroll && !cover->isDescendantOfView(scroll) &&
                  scrollsClearOf(v, look, Sight::clippedRect(*cover, *window), *window)))) {
                underFloatingView = opaqueCover(*cover) || hidesText(*cover);
            } else if (cover && !restsOn(layer.nodes, i, *cover) &&
                       (!coversScreen(look, screen) || backdropCovered(sight, n.view, look))) {
                add("covered", &n, "a touch at its middle lands on " + describeBriefly(*cover));
            } else if (const Rect titleLook = titleLookOf(v, *window);
                       !cover && !titleLook.isEmpty()) {
                // What lets the touch through can still hide a button's title (a toast over
                // the button tapped next).
                const auto hider = hidingView(hiders, i, titleLook, *window);
                if (hider.node)
                    add("covered", &n, "drawn under " + describeBriefly(*hider.node->view));
                underFloatingView = hider.floating || hider.node;
            }
        } else {
            const auto hider = hidingView(hiders, i, look, *window);
            if (hider.node) add("covered", &n, "drawn under " + describeBriefly(*hider.node->view));
            underFloatingView = hider.floating;
        }
        if (underFloatingView) continue;
        const bool editable = dynamic_cast<const platform::ui::TextField*>(&v) ||
                              dynamic_cast<const platform::ui::TextView*>(&v);
        if (!editable && !sight.isSeen(look.intersection(screen), sight.surroundingRect(v)))
            add("invisible", &n, "nothing in it stands out from what is behind it");
        else if (const auto lost = text
                                       ? lostOnPicture(sight, layer.nodes, i, *label, look, *window)
                                       : std::nullopt)
            add("invisible", &n,
                "its letters are lost on the picture behind them (contrast " + ratioText(*lost) +
                    ":1)");
        // A button with a title must show the title, not only a face around it.
        else if (!editable && control && sight.isTitleUnseen(v))
            add("invisible", &n, "its title does not stand out from what is behind it");
        if (text) texts.push_back({&n, look.intersection(screen)});
    }
    // A toast passes the touches beside its box to what is under it: a pop-up's button (取消,
    // 确定) that its box lies over is one the person cannot read while it shows, when it is
    // the very button to tap next.
    if (layer.front > 0 && passesTouchesBeside(*layer.nodes[layer.front].view)) {
        const View& toast = *layer.nodes[layer.front].view;
        // The pop-up: the layer under the toast, opened inside the page the toast shows in.
        const auto host = toast.superview();
        std::size_t popUp = 0;
        for (std::size_t i = 0; i < layer.front; ++i) {
            const auto& n = layer.nodes[i];
            const Rect r = Sight::clippedRect(*n.view, *window);
            if (((n.takesTouches || opaqueCover(*n.view)) && coversScreen(r, screen)) ||
                overlayLayer(n, r, screen))
                popUp = i;
        }
        const bool inPage = host && popUp > 0 && layer.nodes[popUp].view != host &&
                            layer.nodes[popUp].view->isDescendantOfView(host.get());
        for (std::size_t j = popUp; j < layer.front && inPage; ++j) {
            const Node& n = layer.nodes[j];
            const View& v = *n.view;
            if (!dynamic_cast<const platform::ui::Control*>(&v) || !takesTaps(n)) continue;
            const Rect r = Sight::clippedRect(v, *window).intersection(screen);
            if (r.isEmpty()) continue;
            // In reach but for the toast: a touch at its middle lands on it or on the toast.
            auto hit = window->hitTest({r.midX(), r.midY()});
            if (!hit || !(hit.get() == &v || hit->isDescendantOfView(&v) || hit.get() == &toast ||
                          hit->isDescendantOfView(&toast)))
                continue;
            const Rect titleLook = titleLookOf(v, *window);
            const Rect look = titleLook.isEmpty() ? r : titleLook;
            for (std::size_t k = layer.front; k < layer.nodes.size(); ++k) {
                const Node& over = layer.nodes[k];
                if (!hidesText(*over.view)) continue;
                const Rect on = Sight::clippedRect(*over.view, *window).intersection(look);
                if (on.width() < 3 || on.height() < 3) continue;
                add("covered", &n, "drawn under " + describeBriefly(*over.view));
                break;
            }
        }
    }
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = a + 1; b < texts.size(); ++b) {
            const Rect both = texts[a].rect.intersection(texts[b].rect);
            if (both.width() <= 1 || both.height() <= 1) continue;
            add("overlap", texts[b].node,
                "drawn over " + describeBriefly(*texts[a].node->view) + " at @" +
                    texts[a].node->path);
        }
    }
    for (const auto& name : platform::media::takeMissingImageNames())
        add("picture", nullptr, "the resources have no picture of this name", "\"" + name + "\"");
    // A layer short of the whole screen leaves what is beside it in reach (the bar above a
    // message box's stage).
    const Rect frontRect = Sight::clippedRect(*layer.nodes[layer.front].view, *window);
    if (!coversScreen(frontRect, screen))
        for (std::size_t i = 0; i < layer.front && !anyWayOn; ++i)
            if (takesTaps(layer.nodes[i])) {
                const Rect r = Sight::clippedRect(*layer.nodes[i].view, *window);
                const Rect on = r.intersection(screen);
                if (!on.isEmpty() && on.intersection(frontRect).isEmpty()) anyWayOn = true;
            }
    // The layer may sit in something that takes a swipe (a picture in a paged scroll view).
    for (auto a = layer.nodes[layer.front].view->superview(); a && !anyWayOn; a = a->superview())
        for (const auto& n : layer.nodes)
            if (n.view == a && takesTaps(n)) anyWayOn = true;
    // A cover that takes no touches passes them to what is under it: it does not hold anyone.
    if (!anyWayOn && layer.nodes[layer.front].takesTouches)
        add("stuck", &layer.nodes[layer.front],
            "nothing on the screen takes a touch: no way back or forward");
    // The bar is 64 points high, 88 under a notch.
    else if (!showsBelowBar(layer, *window, screenClass == 5 ? 88 : 64))
        add("blank", &layer.nodes[layer.front],
            "nothing shows below the bar: no content, no word of what went wrong, no way on");
    return out;
}

}  // namespace qvsim
