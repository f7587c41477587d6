/*
 * Paints a view tree, or a window with its keyboard on top, into an image, using Cairo for shapes
 * and pictures and Pango for text. The render functions at the end lay the view out, size a pixel
 * buffer and hand its context to a Painter, which walks the tree from back to front: background,
 * contents, own drawing, sublayers, subviews, overlay, border. Views and layers both pass through
 * composite(), which takes those with partial opacity, a mask or a shadow through an offscreen
 * group. Transforms and clips sit between a save and a restore, so they reach only what is drawn
 * inside. Picture surfaces live in one shared cache that each Painter trims as it ends.
 */
#include "platform/render/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextView.h"

namespace platform::render {

namespace {

using namespace platform::ui;
using media::Image;
using media::ImagePtr;

// Cairo's largest image side.
constexpr int kMaxSide = 32767;
// The toolkit's "visible" threshold (View::isVisibleInTree): fainter views are not drawn.
constexpr double kInvisibleAlpha = 0.01;
// The fallback for placeholder text; attributes carried by an attributed placeholder are laid over
// it.
const Color kPlaceholderColor = Color::rgba(0, 0, 0.0980392, 0.22);
const Color kControlGray = Color::fromRGB(0xE5E5EA);

// Takes plain colour components: Cairo does its own premultiplying for this call, unlike the
// ARGB32 pixels that drawShadow() writes by hand.
void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void addRoundedRect(cairo_t* cr, const Rect& r, double radius) {
    // Caps the radius at half the shorter side, so neighbouring corners cannot overlap: a 100 x 20
    // rectangle asked for radius 30 gets 10 and becomes a capsule.
    radius = std::clamp(radius, 0.0, std::min(std::abs(r.width()), std::abs(r.height())) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    constexpr double kPi = std::numbers::pi;
    // Starts afresh so that the first arc is not joined to an earlier current point. The four arcs
    // need no lines between them, because Cairo connects each arc's start to the end of the one
    // before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, const Rect& r, double radius, const Color& c) {
    // Returns before a path is added, so a skipped fill leaves nothing behind for the next drawing
    // call.
    if (c.alpha <= 0 || r.isEmpty()) return;
    addRoundedRect(cr, r, radius);
    setColor(cr, c);
    cairo_fill(cr);
}

// A border drawn inside the rectangle, as layer borders are.
void strokeInside(cairo_t* cr, const Rect& r, double radius, double width, const Color& c) {
    if (width <= 0 || c.alpha <= 0 || r.isEmpty()) return;
    setColor(cr, c);
    // A border this wide leaves no hole in the middle. A 10 x 20 rectangle with width 5 is simply
    // filled, since insetting the path would leave nothing to stroke round.
    if (width * 2 >= std::min(r.width(), r.height())) {
        addRoundedRect(cr, r, radius);
        cairo_fill(cr);
        return;
    }
    // Cairo centres a stroke on its path, so the path moves in by half the width to put the outer
    // edge on the rectangle. With width 2 and radius 8, the path is inset by 1 with radius 7, and
    // the outer edge comes out at radius 8.
    addRoundedRect(cr, r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void applyTransform(cairo_t* cr, const AffineTransform& t) {
    if (t.isIdentity()) return;
    cairo_matrix_t m;
    // The order matches Cairo's xx, yx, xy, yy, x0, y0, so x' = a*x + c*y + tx and y' = b*x + d*y
    // + ty. cairo_transform() then applies it before the matrix already in place, that is, in
    // local coordinates.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

// Adds a toolkit path to the Cairo context's current path.
void addPath(cairo_t* cr, const BezierPath& path) {
    for (const auto& e : path.elements()) {
        switch (e.op) {
            case BezierPath::Op::Move:
                cairo_move_to(cr, e.p[0].x, e.p[0].y);
                break;
            case BezierPath::Op::Line:
                cairo_line_to(cr, e.p[0].x, e.p[0].y);
                break;
            case BezierPath::Op::Curve:
                cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
                break;
            case BezierPath::Op::Quad: {
                // The quadratic as the cubic it equals.
                double x0 = e.p[1].x, y0 = e.p[1].y;
                // The curve starts at the current point. On an empty path there is none, so the
                // start falls back to the end point set above.
                if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
                Point c = e.p[0], end = e.p[1];
                // Each cubic control point lies two thirds of the way from an end to the
                // quadratic's control. From 0 to 6 with the control at 3, they land on 2 and 4.
                cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0),
                               end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y),
                               end.x, end.y);
                break;
            }
            // When there is a current point, Cairo also draws a line from it to the start of the
            // arc.
            case BezierPath::Op::Arc:
                // Clockwise in the toolkit's y-down space is Cairo's positive direction.
                if (e.clockwise)
                    cairo_arc(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
                else
                    cairo_arc_negative(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
                break;
            case BezierPath::Op::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

// Replaces the current path with the part between fractions `from` and `to` of its
// length (strokeStart/strokeEnd).
void trimCurrentPath(cairo_t* cr, double from, double to) {
    // Flattening turns curves into short straight lines, so length along the path is a plain sum
    // and a cut point can be found by interpolation. The copy belongs to this function and is
    // destroyed once the segments are read.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    struct Seg {
        Point a, b;
        bool startsSubpath;
    };
    std::vector<Seg> segs;
    Point cur, subStart;
    // True when the next segment opens a subpath; the second loop then lifts the pen there instead
    // of drawing across the gap.
    bool pendingMove = true;
    // header.length counts the header and its points, so adding it steps to the next command.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                cur = subStart = Point{d[1].point.x, d[1].point.y};
                pendingMove = true;
                break;
            case CAIRO_PATH_LINE_TO: {
                Point p{d[1].point.x, d[1].point.y};
                segs.push_back({cur, p, pendingMove});
                pendingMove = false;
                cur = p;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                // Closing counts as a real segment back to the subpath's start, with its own
                // length. It is later drawn as an ordinary line, so the trimmed path stays open
                // and its ends take line caps.
                segs.push_back({cur, subStart, pendingMove});
                pendingMove = true;
                cur = subStart;
                break;
            default:
                break;
        }
    }
    cairo_path_destroy(flat);

    double total = 0;
    // Lengths add up over all subpaths, so the fractions measure the path as a whole and not each
    // subpath separately.
    for (auto& s : segs) total += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    // For a square of side 10 the total is 40; from 0.25 to 0.5 keeps lengths 10 to 20, which is
    // exactly the second side.
    double start = std::clamp(from, 0.0, 1.0) * total, end = std::clamp(to, 0.0, 1.0) * total;
    cairo_new_path(cr);
    double pos = 0;
    bool connected = false;  // the last emitted point is this segment's start
    for (auto& s : segs) {
        double len = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        // The part of this segment inside the wanted range. A segment covering 10 to 20 with a
        // range starting at 15 is drawn from its midpoint, as at() gives f = (15 - 10) / 10 = 0.5.
        double s0 = std::max(pos, start), s1 = std::min(pos + len, end);
        if (len > 0 && s1 > s0) {
            auto at = [&](double d) {
                double f = (d - pos) / len;
                return Point{s.a.x + f * (s.b.x - s.a.x), s.a.y + f * (s.b.y - s.a.y)};
            };
            Point p0 = at(s0), p1 = at(s1);
            // Moves only when the line cannot carry on from the last point. An extra move between
            // touching segments would give them caps where a join belongs.
            if (!connected || s.startsSubpath || s0 > pos) cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
            // Only a segment drawn right to its end leaves the pen where the next one begins.
            connected = s1 >= pos + len;
        } else if (len > 0) {
            connected = false;
        }
        pos += len;
    }
}

// An unknown or empty name falls back to butt caps, which is Cairo's own default.
cairo_line_cap_t lineCap(const std::string& s) {
    if (s == "round") return CAIRO_LINE_CAP_ROUND;
    if (s == "square") return CAIRO_LINE_CAP_SQUARE;
    return CAIRO_LINE_CAP_BUTT;
}

// An unknown or empty name falls back to a mitred join, also Cairo's default.
cairo_line_join_t lineJoin(const std::string& s) {
    if (s == "round") return CAIRO_LINE_JOIN_ROUND;
    if (s == "bevel") return CAIRO_LINE_JOIN_BEVEL;
    return CAIRO_LINE_JOIN_MITER;
}

// Where an image of `image` points goes in `bounds` under a content mode.
Rect imageRect(ContentMode mode, const Rect& b, Size image) {
    double iw = image.width, ih = image.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A picture without a size has no aspect ratio, and the divisions below would be by
            // zero.
            if (iw <= 0 || ih <= 0) return b;
            double sx = b.width() / iw, sy = b.height() / ih;
            // Fit takes the smaller scale and Fill the larger. A 100 x 50 picture in 100 x 100
            // bounds has scales 1 and 2: Fit gives 100 x 50 at y 25, Fill gives 200 x 100 at x
            // -50. The overhang is not cut here; that takes a clip from masksToBounds().
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = iw * s, h = ih * s;
            return Rect{b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default:
            break;
    }
    // The remaining modes keep the picture's own size. Both axes start out centred and each case
    // changes only those it names, so Top moves y and leaves x in the middle.
    double x = b.midX() - iw / 2, y = b.midY() - ih / 2;
    switch (mode) {
        case ContentMode::Top:
            y = b.minY();
            break;
        case ContentMode::Bottom:
            y = b.maxY() - ih;
            break;
        case ContentMode::Left:
            x = b.minX();
            break;
        case ContentMode::Right:
            x = b.maxX() - iw;
            break;
        case ContentMode::TopLeft:
            x = b.minX();
            y = b.minY();
            break;
        case ContentMode::TopRight:
            x = b.maxX() - iw;
            y = b.minY();
            break;
        case ContentMode::BottomLeft:
            x = b.minX();
            y = b.maxY() - ih;
            break;
        case ContentMode::BottomRight:
            x = b.maxX() - iw;
            y = b.maxY() - ih;
            break;
        default:
            break;
    }
    return Rect{x, y, iw, ih};
}

// A held animation's value for the key path when it has the model's kind, else the model's.
template <class T, class Source>
T held(const Source& source, const Layer& layer, const char* keyPath, const T& model) {
    // Layers without animations skip the lookup, which is made for several key paths on each view
    // and layer drawn.
    if (layer.animationKeys().empty()) return model;
    auto v = heldValue(source, keyPath);
    if (v) {
        if (auto* t = std::get_if<T>(&*v)) return *t;
        // A transform animation may hold a 3D value where a flat one is asked for; its affine part
        // is used instead of dropping back to the model.
        if constexpr (std::is_same_v<T, AffineTransform>) {
            if (auto* t3 = std::get_if<Transform3D>(&*v)) return t3->affine();
        }
    }
    return model;
}

// Where a view shows on screen: its model geometry with the animations kept at their end
// applied, as the phone's presentation layer shows them.
struct Shown {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha;
};

// Resolves each property separately, so an animation that holds only the opacity leaves position,
// bounds and transform at their model values.
Shown shownGeometry(const View& view) {
    const Layer& layer = view.layer();
    return Shown{held(view, layer, "position", view.center()),
                 held(view, layer, "bounds", view.bounds()),
                 held(view, layer, "transform", view.transform()),
                 held(view, layer, "opacity", view.alpha())};
}

// Pictures keep their Cairo surfaces from one drawing to the next while they live: screens
// are drawn again and again with the same pictures (a screenshot, the simulator's look before
// each tap), and converting every picture each time was most of a drawing's cost. Pictures
// never change once made, so a live picture's surface stays right. Main thread only, as
// drawing is.
class SurfaceCache {
  public:
    // Each entry owns one reference to its surface.
    ~SurfaceCache() {
        for (auto& [key, entry] : entries_) cairo_surface_destroy(entry.surface);
    }
    // The key is only an address, which a new picture can take over after the old one dies.
    // Comparing the locked weak pointer with the asked picture rejects such a stale entry. The
    // surface returned stays owned by the cache, so the caller must not destroy it.
    cairo_surface_t* find(const ImagePtr& image) const {
        auto it = entries_.find(image.get());
        if (it == entries_.end() || it->second.image.lock() != image) return nullptr;
        return it->second.surface;
    }
    // Takes over the caller's reference to the surface, releasing whatever surface was stored
    // under the same address.
    void keep(const ImagePtr& image, cairo_surface_t* surface) {
        auto& entry = entries_[image.get()];
        // A picture gone since, whose address a new one took.
        if (entry.surface) cairo_surface_destroy(entry.surface);
        entry = Entry{image, surface};
    }
    // Lets go of the surfaces of pictures no one holds any more.
    void dropGone() {
        // erase() returns the next entry, so the iterator advances by hand only when nothing was
        // removed.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.image.expired()) {
                cairo_surface_destroy(it->second.surface);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    static SurfaceCache& shared() {
        static SurfaceCache cache;
        return cache;
    }

  private:
    struct Entry {
        // Weak, so that the cache does not itself keep pictures alive; dropGone() relies on this
        // to see which ones have gone.
        std::weak_ptr<const Image> image;
        cairo_surface_t* surface = nullptr;
    };
    std::map<const Image*, Entry> entries_;
};

// Draws one view tree onto a Cairo context whose user space is the root's points.
class Painter {
  public:
    Painter(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}
    // Pictures made only for this drawing (a tinted copy) go with it.
    ~Painter() {
        // Must come first: while drawn_ still holds a picture made for this drawing, its weak
        // pointer has not expired and dropGone() would keep the surface.
        drawn_.clear();
        SurfaceCache::shared().dropGone();
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The root skips its own position and transform, so the caller decides where it lands by
    // moving the context beforehand.
    void drawRoot(View& view) { drawView(view, true); }

  private:
    void drawView(View& view, bool root);
    void drawViewBody(View& view, const Rect& b);
    void drawLayer(const Layer& layer);
    void drawLayerBody(const Layer& layer);
    void composite(const Layer& layer, double opacity, const std::function<void()>& body);
    void drawShadow(const Layer& layer, cairo_pattern_t* group, double opacity);

    void drawContent(View& view);
    void drawOverlay(View& view);
    void drawLabel(Label& label);
    void drawImageView(ImageView& view);
    void drawTextField(TextField& field);
    void drawTextView(TextView& view);
    void drawSwitch(Switch& sw);
    void drawSlider(Slider& slider);
    void drawPageControl(PageControl& pc);
    void drawSegmentedControl(SegmentedControl& sc);
    void drawActivityIndicator(ActivityIndicatorView& ai);
    void drawAlertActionButton(AlertActionButton& button);
    void drawTableSeparators(TableView& table);

    void drawShape(const ShapeLayer& shape);
    void drawGradient(const GradientLayer& gradient);
    // An attributed text laid out with `params` at `origin`, clipped to `clip` if given.
    // With `centreInHeight` the text is centred vertically in that height below origin;
    // `xWhenUnwrapped` replaces origin.x when the layout got no width (so Pango cannot
    // align it and the caller has placed it).
    void drawText(const AttributedString& text, const TextLayoutParams& params, Point origin,
                  std::optional<Rect> clip, std::optional<double> centreInHeight = std::nullopt,
                  std::optional<double> xWhenUnwrapped = std::nullopt);
    // An image into `dest` (nine-patch when resizable), tinted when given.
    void drawImage(const ImagePtr& image, const Rect& dest,
                   std::optional<Color> tint = std::nullopt);
    void paintSlice(cairo_surface_t* surface, int sx, int sy, int sw, int sh, const Rect& dest,
                    bool tileX, bool tileY, double imageScale, const std::optional<Color>& tint);
    cairo_surface_t* surfaceFor(const ImagePtr& image);

    cairo_t* cr_;
    // Device pixels per point, needed where a size is wanted in pixels: hairlines and the shadow's
    // blur.
    double scale_;
    // The pictures drawn so far, held until the drawing ends so their surfaces stay.
    std::vector<ImagePtr> drawn_;
};

void Painter::drawView(View& view, bool root) {
    const Layer& layer = view.layer();
    // Returning here drops the whole subtree, because subviews are reached only through
    // drawViewBody().
    if (view.isHidden() || layer.isHidden()) return;
    const Shown shown = shownGeometry(view);
    double opacity = shown.alpha * layer.opacity();
    // Looks at this view's own opacity, not its product with the parents'; those fade it through
    // their groups.
    if (opacity <= kInvisibleAlpha) return;
    const Rect& b = shown.bounds;
    cairo_save(cr_);
    if (!root) {
        // Position and transform about the centre, as the frame is derived.
        cairo_translate(cr_, shown.center.x, shown.center.y);
        // Sits between the two moves so that scaling and rotation pivot on the centre. Without a
        // transform, a 40 x 20 view centred at (100, 50) puts its local origin at (80, 40).
        applyTransform(cr_, shown.transform);
        cairo_translate(cr_, -b.width() / 2, -b.height() / 2);
    }
    composite(layer, opacity, [&] { drawViewBody(view, b); });
    cairo_restore(cr_);
}

// Layer-local space: (0, 0) is the top-left corner of the bounds rectangle.
void Painter::drawViewBody(View& view, const Rect& b) {
    const Layer& layer = view.layer();
    Rect local{0, 0, b.width(), b.height()};
    double radius = layer.cornerRadius();
    // A colour set on the view wins over the layer's.
    const Color& bg = view.hasBackgroundColor() ? view.backgroundColor() : layer.backgroundColor();
    fillRounded(cr_, local, radius, bg);

    cairo_save(cr_);
    // The clip holds for contents, own drawing, sublayers and subviews. Background and border are
    // drawn outside this save and restore, so the clip's edge does not cut into them.
    if (layer.masksToBounds()) {
        addRoundedRect(cr_, local, radius);
        cairo_clip(cr_);
    }
    if (auto contents = layer.contents())
        drawImage(std::static_pointer_cast<Image>(contents), local);
    // Own drawing, sublayers and subviews live in bounds coordinates (scroll offset).
    cairo_translate(cr_, -b.x(), -b.y());
    drawContent(view);
    for (const auto& sub : layer.sublayers()) drawLayer(*sub);
    for (const auto& sub : view.subviews()) drawView(*sub, false);
    // Comes after the subviews, so that table separators are not covered by the cells'
    // backgrounds.
    drawOverlay(view);
    cairo_restore(cr_);

    // Back in layer-local space and on top of the children, so the border neither scrolls nor gets
    // covered by them.
    strokeInside(cr_, local, radius, layer.borderWidth(), layer.borderColor());
}

void Painter::drawLayer(const Layer& layer) {
    // An opacity animation kept at its end decides visibility too, so a layer faded out that way
    // is skipped even when its model opacity is 1.
    const double opacity = held(layer, layer, "opacity", layer.opacity());
    if (layer.isHidden() || opacity <= kInvisibleAlpha) return;
    Rect f = layer.frame();
    // The model's position is taken as the centre of the frame. The size comes from the frame
    // alone; no held bounds are consulted for plain layers.
    const Point position = held(layer, layer, "position", Point{f.midX(), f.midY()});
    cairo_save(cr_);
    cairo_translate(cr_, position.x, position.y);
    applyTransform(cr_, held(layer, layer, "transform", layer.affineTransform()));
    cairo_translate(cr_, -f.width() / 2, -f.height() / 2);
    composite(layer, opacity, [&] { drawLayerBody(layer); });
    cairo_restore(cr_);
}

void Painter::drawLayerBody(const Layer& layer) {
    Rect local{0, 0, layer.frame().width(), layer.frame().height()};
    double radius = layer.cornerRadius();
    fillRounded(cr_, local, radius, layer.backgroundColor());
    cairo_save(cr_);
    if (layer.masksToBounds()) {
        addRoundedRect(cr_, local, radius);
        cairo_clip(cr_);
    }
    if (auto contents = layer.contents())
        drawImage(std::static_pointer_cast<Image>(contents), local);
    // kind() is what makes the static_cast valid, so a layer that reports Shape or Gradient must
    // really be of that class. Their drawing lies above the contents and below the sublayers.
    if (layer.kind() == Layer::Kind::Shape) drawShape(static_cast<const ShapeLayer&>(layer));
    if (layer.kind() == Layer::Kind::Gradient)
        drawGradient(static_cast<const GradientLayer&>(layer));
    for (const auto& sub : layer.sublayers()) drawLayer(*sub);
    cairo_restore(cr_);
    strokeInside(cr_, local, radius, layer.borderWidth(), layer.borderColor());
}

// Draws `body` with the layer's opacity, mask and shadow. Plain layers draw straight onto
// the target; the others go through an offscreen group.
void Painter::composite(const Layer& layer, double opacity, const std::function<void()>& body) {
    // A layer that clips to its bounds casts no shadow here, since the shadow would lie outside
    // those bounds.
    bool shadow =
        layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0 && !layer.masksToBounds();
    auto mask = layer.mask();
    if (opacity >= 1 && !shadow && !mask) {
        body();
        return;
    }
    // The whole subtree is collected first and faded once. Fading the parts one by one would let
    // overlapping children show through each other.
    cairo_push_group(cr_);
    body();
    if (mask) {
        cairo_pattern_t* content = cairo_pop_group(cr_);
        cairo_push_group(cr_);
        // Drawn in the masked layer's own space, as the context is already moved there. Only the
        // alpha of the result counts, so a hidden mask leaves an empty group and nothing of the
        // layer shows.
        drawLayer(*mask);
        cairo_pattern_t* alpha = cairo_pop_group(cr_);
        // Collects the masked result in a new group, so the pop below finds one open whether or
        // not there was a mask.
        cairo_push_group(cr_);
        cairo_set_source(cr_, content);
        cairo_mask(cr_, alpha);
        cairo_pattern_destroy(alpha);
        cairo_pattern_destroy(content);
    }
    cairo_pattern_t* group = cairo_pop_group(cr_);
    // Painted before the content so that it lies underneath. The group has not been faded yet,
    // which is why the opacity is passed along.
    if (shadow) drawShadow(layer, group, opacity);
    cairo_set_source(cr_, group);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_pattern_destroy(group);
}

// The shadow is the alpha of everything the layer drew, blurred and offset.
void Painter::drawShadow(const Layer& layer, cairo_pattern_t* group, double opacity) {
    cairo_surface_t* src = nullptr;
    if (cairo_pattern_get_surface(group, &src) != CAIRO_STATUS_SUCCESS) return;
    // Only image surfaces expose their pixels; on another kind of target the layer is drawn
    // without its shadow.
    if (cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE) return;
    // Cairo must finish its pending drawing before the pixels are read directly.
    cairo_surface_flush(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    int stride = cairo_image_surface_get_stride(src);
    if (!data || w <= 0 || h <= 0) return;

    // Only the drawn part (plus room for the blur) goes through the blur.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    // Finds the box of pixels that are not fully transparent; alpha is the top byte of an ARGB32
    // word. Rows are visited in rising order, so the last hit is the largest y without a
    // comparison.
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
        }
    }
    // Nothing was drawn, so there is nothing to cast a shadow.
    if (x1 < 0) return;
    // Soft shadows lose nothing when blurred at a reduced size: average the alpha down by
    // `f`, blur the small copy and let Cairo scale it back up while masking.
    double sigma = layer.shadowRadius() * scale_ / 2;
    // The reduction grows with the blur. A shadow radius of 8 at scale 2 gives sigma 8 pixels and
    // f = 4, so the small copy is blurred with sigma 2. Small sigmas keep f at 1, which means full
    // size.
    int f = std::max(1, int(sigma / 2));
    // Three sigmas take in practically all of a Gaussian's spread, and f more pixels allow for the
    // coarser cells. In the same example the pad is 24 + 4 = 28.
    int pad = int(std::ceil(sigma * 3)) + f;
    int ox = x0 - pad, oy = y0 - pad;
    // Divides rounding up, so the last partial cell is kept: a box 100 pixels wide with pad 28 and
    // f 4 gives (100 + 56 + 3) / 4 = 39 cells.
    int sw = (x1 - x0 + 1 + 2 * pad + f - 1) / f, sh = (y1 - y0 + 1 + 2 * pad + f - 1) / f;
    std::vector<std::uint32_t> sums(std::size_t(sw) * std::size_t(sh), 0);
    for (int y = y0; y <= y1; ++y) {
        auto row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        // The pad makes y - oy and x - ox positive, so the integer divisions pick the right cell
        // and stay inside the buffer.
        std::uint32_t* out = sums.data() + std::ptrdiff_t((y - oy) / f) * sw;
        for (int x = x0; x <= x1; ++x) out[(x - ox) / f] += row[x] >> 24;
    }
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    if (cairo_surface_status(alpha) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(alpha);
        return;
    }
    cairo_surface_flush(alpha);
    unsigned char* small = cairo_image_surface_get_data(alpha);
    int smallStride = cairo_image_surface_get_stride(alpha);
    for (int y = 0; y < sh; ++y) {
        auto row = reinterpret_cast<std::uint32_t*>(small + std::ptrdiff_t(y) * smallStride);
        for (int x = 0; x < sw; ++x) {
            // Averages over the full f x f cell, so cells at the edge that are partly covered come
            // out fainter. Adding half the divisor rounds to nearest: with f = 4, a sum of 2040
            // gives (2040 + 8) / 16 = 128.
            std::uint32_t a = (sums[std::size_t(y) * std::size_t(sw) + std::size_t(x)] +
                               std::uint32_t(f * f) / 2) /
                              std::uint32_t(f * f);
            row[x] = std::min<std::uint32_t>(a, 255) << 24;  // premultiplied black
        }
    }
    // With sigma 0 the shadow keeps hard edges. If either image step yields nothing, the unblurred
    // copy is used as it is.
    if (sigma > 0) {
        if (auto img = Image::fromCairoARGB32(small, sw, sh, smallStride)) {
            if (auto blurred = img->gaussianBlurred(sigma / f))
                blurred->writeCairoARGB32(small, smallStride);
        }
    }
    // Tells Cairo that the pixels were changed behind its back.
    cairo_surface_mark_dirty(alpha);

    // Group pixels sit at device position pixel - device offset.
    double dox = 0, doy = 0;
    cairo_surface_get_device_offset(src, &dox, &doy);
    double offX = layer.shadowOffset().width, offY = layer.shadowOffset().height;
    // Turns the offset from the layer's points into device pixels without adding the translation:
    // (0, 3) at scale 2 becomes (0, 6). In a rotated view the shadow's direction turns with the
    // view.
    cairo_user_to_device_distance(cr_, &offX, &offY);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(alpha);
    // Smooths the enlargement of the reduced copy, so its cells do not show as blocks.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // A pattern matrix maps from the target to the pattern. A device position first loses the
    // shadow's origin and then shrinks by f: with ox 10, f 4 and no offsets, device x 50 reads the
    // small copy at 10.
    cairo_matrix_init_scale(&m, 1.0 / f, 1.0 / f);
    cairo_matrix_translate(&m, -(ox - dox + offX), -(oy - doy + offY));
    cairo_pattern_set_matrix(pattern, &m);
    Color c = layer.shadowColor();
    cairo_save(cr_);
    // The pattern above is placed in device pixels, so the view's own transform must not apply a
    // second time.
    cairo_identity_matrix(cr_);
    // The shadow is painted apart from the group, so the layer's opacity has to be multiplied in
    // here.
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha * layer.shadowOpacity() * opacity);
    cairo_mask(cr_, pattern);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(alpha);
}

// ---- Views that draw something of their own (in bounds coordinates)

void Painter::drawContent(View& view) {
    // The casts accept subclasses too, and the first match wins. A view of none of these types
    // draws nothing of its own, only its layer and children.
    if (auto* label = dynamic_cast<Label*>(&view))
        drawLabel(*label);
    else if (auto* iv = dynamic_cast<ImageView*>(&view))
        drawImageView(*iv);
    else if (auto* tf = dynamic_cast<TextField*>(&view))
        drawTextField(*tf);
    else if (auto* tv = dynamic_cast<TextView*>(&view))
        drawTextView(*tv);
    else if (auto* sw = dynamic_cast<Switch*>(&view))
        drawSwitch(*sw);
    else if (auto* sl = dynamic_cast<Slider*>(&view))
        drawSlider(*sl);
    else if (auto* pc = dynamic_cast<PageControl*>(&view))
        drawPageControl(*pc);
    else if (auto* sc = dynamic_cast<SegmentedControl*>(&view))
        drawSegmentedControl(*sc);
    else if (auto* ai = dynamic_cast<ActivityIndicatorView*>(&view))
        drawActivityIndicator(*ai);
    else if (auto* ab = dynamic_cast<AlertActionButton*>(&view))
        drawAlertActionButton(*ab);
}

void Painter::drawOverlay(View& view) {
    if (auto* table = dynamic_cast<TableView*>(&view)) drawTableSeparators(*table);
}

void Painter::drawText(const AttributedString& text, const TextLayoutParams& params, Point origin,
                       std::optional<Rect> clip, std::optional<double> centreInHeight,
                       std::optional<double> xWhenUnwrapped) {
    // Returns before a layout is created, so empty texts cost nothing.
    if (text.empty()) return;
    // The measuring context: the layout is the one the toolkit measured.
    PangoLayout* layout = createLayout(nullptr, text, params);
    if (xWhenUnwrapped && pango_layout_get_width(layout) <= 0) origin.x = *xWhenUnwrapped;
    if (centreInHeight) {
        PangoRectangle logical;
        // Pango reports extents in units of 1/PANGO_SCALE, hence the division. Text 20 high in a
        // height of 44 moves down by 12; text taller than the height moves up and overhangs
        // equally on both sides.
        pango_layout_get_extents(layout, nullptr, &logical);
        origin.y += (*centreInHeight - double(logical.height) / PANGO_SCALE) / 2;
    }
    cairo_save(cr_);
    if (clip) {
        cairo_rectangle(cr_, clip->x(), clip->y(), clip->width(), clip->height());
        cairo_clip(cr_);
    }
    setColor(cr_, Color::black());  // runs without a colour
    // Pango draws a layout with its top-left corner, not its baseline, at the current point.
    cairo_move_to(cr_, origin.x, origin.y);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    // The layout returned by createLayout() is released here, so an early return added above must
    // release it too.
    g_object_unref(layout);
}

void Painter::drawLabel(Label& label) {
    AttributedString text = label.attributedText();
    if (text.empty()) return;
    Rect b = label.bounds();
    TextLayoutParams p = label.layoutParams(b.size);
    // Set before measuring, so the measurement and the drawing below use the same scaled font.
    p.fontScale = label.fontScale();
    Rect tr = label.textRectForBounds(b, label.numberOfLines());
    TextMeasurement m = measureText(text, p);
    // Lines cut without an ellipsis stay in the layout: clip them to the measured lines.
    std::optional<Rect> clip;
    if (m.truncated) clip = Rect{b.x(), tr.y(), b.width(), tr.height()};
    // A layout given a width aligns its lines itself; otherwise the text rect places it.
    drawText(text, p, Point{b.x(), tr.y()}, clip, std::nullopt, tr.x());
}

void Painter::drawImageView(ImageView& view) {
    ImagePtr image = view.displayedImage();
    if (!image) return;
    // Done before the size is read, since a quarter turn swaps width and height and would change
    // the rectangle worked out below.
    image = image->fixOrientation();
    if (!image) return;
    std::optional<Color> tint;
    // A template picture serves only as a stencil: its alpha is kept and the view's tint supplies
    // the colour.
    if (image->renderingMode() == media::RenderingMode::AlwaysTemplate) tint = view.tintColor();
    auto size = image->size();
    Rect dest = imageRect(view.contentMode(), view.bounds(), Size{size.width, size.height});
    drawImage(image, dest, tint);
}

void Painter::drawTextField(TextField& field) {
    Rect b = field.bounds();
    switch (field.borderStyle()) {
        case TextBorderStyle::RoundedRect:
            fillRounded(cr_, b, 5, Color::white());
            // Laid over the white fill, half a point wide and wholly inside the bounds.
            strokeInside(cr_, b, 5, 0.5, Color::white(0.8));
            break;
        case TextBorderStyle::Line:
            strokeInside(cr_, b, 0, 1, Color::black());
            break;
        case TextBorderStyle::Bezel:
            strokeInside(cr_, b, 0, 1, Color::gray());
            break;
        case TextBorderStyle::None:
            break;
    }
    AttributedString text;
    Rect rect;
    if (field.hasText()) {
        TextAttributes a;
        a.font = field.font();
        a.foregroundColor = field.textColor();
        text = AttributedString(field.displayedText(), a);
        // While editing, the field supplies its editing rectangle, which may differ from the one
        // used for resting text.
        rect = field.isEditing() ? field.editingRectForBounds(b) : field.textRectForBounds(b);
    } else {
        TextAttributes a;
        a.font = field.font();
        a.foregroundColor = kPlaceholderColor;
        if (auto ap = field.attributedPlaceholder()) {
            // The field's font and the placeholder colour go on first and the runs' attributes
            // follow, so a run changes only what it sets itself.
            text = AttributedString(ap->string(), a);
            for (auto& r : ap->runs()) text.addAttributes(r.attributes, r.range);
        } else {
            text = AttributedString(field.placeholder(), a);
        }
        rect = field.placeholderRectForBounds(b);
    }
    TextLayoutParams p;
    p.width = rect.width();
    p.numberOfLines = 1;
    // An ellipsis appears only at rest; during editing the line is cut at the edge of the
    // rectangle.
    p.lineBreakMode = field.isEditing() ? LineBreakMode::Clipping : LineBreakMode::TruncatingTail;
    p.alignment = field.textAlignment();
    p.defaultFont = field.font();
    // The rectangle serves as both clip and centring height, so a font taller than the field is
    // cut evenly above and below.
    drawText(text, p, rect.origin, rect, rect.height());

    if (field.isClearButtonVisible()) {
        Rect c = field.clearButtonRectForBounds(b);
        // Keeps 2 points free round the disc: a 19 x 19 rectangle gives a radius of 7.5. In a
        // rectangle of 4 points or less the radius is not positive and the button is left out.
        double r = std::min(c.width(), c.height()) / 2 - 2;
        if (r > 0) {
            cairo_arc(cr_, c.midX(), c.midY(), r, 0, 2 * std::numbers::pi);
            setColor(cr_, Color::fromRGB(0xB3B3B8));
            cairo_fill(cr_);
            // The cross reaches 0.4 of the radius from the centre on each axis, so it stays inside
            // the disc at any size.
            double k = r * 0.4;
            cairo_move_to(cr_, c.midX() - k, c.midY() - k);
            cairo_line_to(cr_, c.midX() + k, c.midY() + k);
            cairo_move_to(cr_, c.midX() + k, c.midY() - k);
            cairo_line_to(cr_, c.midX() - k, c.midY() + k);
            setColor(cr_, Color::white());
            cairo_set_line_width(cr_, 1.5);
            cairo_stroke(cr_);
        }
    }
}

void Painter::drawTextView(TextView& view) {
    AttributedString text;
    TextAttributes a;
    a.font = view.font();
    a.foregroundColor = view.textColor();
    if (auto at = view.attributedText()) {
        // Lays the view's font and colour under the attributed runs, as the text field does for
        // its placeholder, so gaps between runs still get a style.
        text = AttributedString(at->string(), a);
        for (auto& r : at->runs()) text.addAttributes(r.attributes, r.range);
    } else {
        text = AttributedString(view.text(), a);
    }
    Rect b = view.bounds();
    // The text container's inset plus its line fragment padding of 5 points.
    Rect r = insetRect(b, view.textContainerInset()).insetBy(5, 0);
    TextLayoutParams p;
    // Keeps a view narrower than its insets from passing a zero or negative width to the layout.
    p.width = std::max(1.0, r.width());
    p.numberOfLines = 0;
    p.lineBreakMode = LineBreakMode::WordWrapping;
    p.alignment = view.textAlignment();
    p.defaultFont = view.font();
    drawText(text, p, r.origin, b);
}

void Painter::drawSwitch(Switch& sw) {
    Rect b = sw.bounds();
    double radius = b.height() / 2;
    if (sw.isOn()) {
        fillRounded(cr_, b, radius, sw.onTintColor());
    } else {
        fillRounded(cr_, b, radius, Color::white());
        strokeInside(cr_, b, radius, 1.5, kControlGray);
    }
    // Leaves 2 points of margin round the thumb. In bounds of 51 x 31 the thumb is 27 wide and
    // starts at 22 when on and at 2 when off.
    double d = b.height() - 4;
    double x = sw.isOn() ? b.maxX() - 2 - d : b.x() + 2;
    cairo_arc(cr_, x + d / 2, b.midY(), d / 2, 0, 2 * std::numbers::pi);
    setColor(cr_, sw.thumbTintColor());
    // Keeps the circle as the current path, so the faint rim is stroked on the same outline.
    cairo_fill_preserve(cr_);
    setColor(cr_, Color::rgba(0, 0, 0, 0.15));
    cairo_set_line_width(cr_, 0.5);
    cairo_stroke(cr_);
}

void Painter::drawSlider(Slider& slider) {
    Rect b = slider.bounds();
    Rect thumb = slider.thumbRect();
    double cx = thumb.midX(), cy = b.midY();
    Color minColor = slider.minimumTrackTintColor().value_or(slider.tintColor());
    Color maxColor = slider.maximumTrackTintColor().value_or(Color::fromRGB(0xB7B7B7));
    // The two tracks meet under the middle of the thumb, which is drawn afterwards and covers the
    // join.
    fillRounded(cr_, Rect{b.x(), cy - 1, cx - b.x(), 2}, 1, minColor);
    fillRounded(cr_, Rect{cx, cy - 1, b.maxX() - cx, 2}, 1, maxColor);
    // A picture set for the current state replaces the drawn knob altogether, tint and rim
    // included.
    if (auto img = slider.thumbImageForState(slider.state())) {
        drawImage(img, thumb);
        return;
    }
    // The half point taken off leaves room for the rim, which is stroked half outside the circle.
    double r = std::min(thumb.width(), thumb.height()) / 2 - 0.5;
    cairo_arc(cr_, thumb.midX(), thumb.midY(), r, 0, 2 * std::numbers::pi);
    setColor(cr_, slider.thumbTintColor().value_or(Color::white()));
    cairo_fill_preserve(cr_);
    setColor(cr_, Color::rgba(0, 0, 0, 0.2));
    cairo_set_line_width(cr_, 0.5);
    cairo_stroke(cr_);
}

void Painter::drawPageControl(PageControl& pc) {
    long pages = pc.numberOfPages();
    if (!pc.showsDots() || pages <= 0) return;
    Rect b = pc.bounds();
    Size total = pc.sizeForNumberOfPages(pages);
    constexpr double kDot = 7, kStep = 16;
    // The centre of the first dot, half a dot in from the left edge of the centred row. Steps run
    // from centre to centre, so dots of 7 with a step of 16 have gaps of 9 between them.
    double x = b.midX() - total.width / 2 + kDot / 2;
    for (long i = 0; i < pages; ++i, x += kStep) {
        Color c = i == pc.currentPage()
                      ? pc.currentPageIndicatorTintColor().value_or(Color::white())
                      : pc.pageIndicatorTintColor().value_or(Color::white(1, 0.2));
        cairo_arc(cr_, x, b.midY(), kDot / 2, 0, 2 * std::numbers::pi);
        setColor(cr_, c);
        cairo_fill(cr_);
    }
}

void Painter::drawSegmentedControl(SegmentedControl& sc) {
    Rect b = sc.bounds();
    std::size_t n = sc.numberOfSegments();
    if (n == 0) return;
    Color tint = sc.tintColor();
    constexpr double kRadius = 4;
    // A momentary control shows no lasting selection, so no segment is filled even if an index is
    // set.
    long selected = sc.isMomentary() ? SegmentedControlNoSegment : sc.selectedSegmentIndex();
    if (selected >= 0 && std::size_t(selected) < n) {
        cairo_save(cr_);
        // The segment is filled as a plain rectangle; this clip rounds its outer corners when it
        // is the first or the last.
        addRoundedRect(cr_, b, kRadius);
        cairo_clip(cr_);
        Rect f = sc.frameForSegment(std::size_t(selected));
        fillRounded(cr_, f, 0, tint);
        cairo_restore(cr_);
    }
    strokeInside(cr_, b, kRadius, 1, tint);
    // One divider for each inner boundary, n - 1 in all, set half a point to either side of it.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Rect f = sc.frameForSegment(i);
        fillRounded(cr_, Rect{f.maxX() - 0.5, b.y(), 1, b.height()}, 0, tint);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Rect f = sc.frameForSegment(i);
        bool isSelected = long(i) == selected;
        // A disabled control dims every segment and a disabled segment only itself. The factor
        // goes into the foreground colour, which titles and pictures share.
        double alpha = sc.isEnabled() && sc.isEnabledForSegmentAtIndex(i) ? 1.0 : 0.4;
        Color fg = (isSelected ? Color::white() : tint);
        fg.alpha *= alpha;
        // A picture takes the place of the title. It is drawn at its own size in the middle and
        // coloured like text, so only its alpha matters.
        if (auto img = sc.imageForSegmentAtIndex(i)) {
            auto s = img->size();
            drawImage(img, Rect{f.midX() - s.width / 2, f.midY() - s.height / 2, s.width, s.height},
                      fg);
            continue;
        }
        TextAttributes a;
        a.font = Font::systemFont(13);
        a.foregroundColor = fg;
        // Later merges win: the normal state's attributes go over the defaults, and those for the
        // selected state go over both.
        if (auto normal = sc.titleTextAttributesForState(ControlStateNormal)) a.merge(*normal);
        if (isSelected) {
            if (auto sel = sc.titleTextAttributesForState(ControlStateSelected)) a.merge(*sel);
        }
        TextLayoutParams p;
        // The 8 points match the inset of 4 on each side of the rectangle used below, so the
        // centred text and its clip agree.
        p.width = std::max(1.0, f.width() - 8);
        p.numberOfLines = 1;
        p.lineBreakMode = LineBreakMode::TruncatingTail;
        p.alignment = TextAlignment::Center;
        p.defaultFont = *a.font;
        Rect r = f.insetBy(4, 0);
        drawText(AttributedString(sc.titleForSegmentAtIndex(i), a), p, r.origin, r, r.height());
    }
}

void Painter::drawActivityIndicator(ActivityIndicatorView& ai) {
    Rect b = ai.bounds();
    Size s = ai.sizeThatFits({});
    // Limited by the bounds as well as the natural size, so the wheel shrinks in a small view but
    // does not grow in a large one.
    double d = std::min({s.width, b.width(), b.height()});
    if (d <= 0) return;
    // Twelve spokes fading round the circle; a fixed phase keeps pictures reproducible.
    Color c = ai.color();
    cairo_save(cr_);
    cairo_translate(cr_, b.midX(), b.midY());
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr_, d * 0.09);
    for (int i = 0; i < 12; ++i) {
        // Starts at the top with i = 0 and, as y points down, goes clockwise in steps of 30
        // degrees.
        double angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        double cs = std::cos(angle), sn = std::sin(angle);
        cairo_move_to(cr_, cs * d * 0.25, sn * d * 0.25);
        cairo_line_to(cr_, cs * d * 0.45, sn * d * 0.45);
        // The top spoke is the strongest, and the fading runs anticlockwise from it: i = 0 keeps
        // all the alpha, i = 11 has 0.93 and i = 1, the faintest, 0.23.
        setColor(cr_, c.withAlpha(c.alpha * (1.0 - 0.07 * ((12 - i) % 12))));
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

// An alert's button: a hairline above it (and before it when it stands beside another),
// its title centred on one line.
void Painter::drawAlertActionButton(AlertActionButton& button) {
    Rect b = button.bounds();
    const Color line = Color::fromRGB(0xDBDBDF);
    // One device pixel, whatever the scale: half a point at 2, a third of a point at 3.
    const double hairline = 1 / scale_;
    // The position inside the parent stands for the place in the row or column, so a button at the
    // top or the left edge gets no line on that side.
    const bool atTop = button.frame().y() <= 0;
    if (!atTop) fillRounded(cr_, Rect{b.x(), b.y(), b.width(), hairline}, 0, line);
    if (button.frame().x() > 0) fillRounded(cr_, Rect{b.x(), b.y(), hairline, b.height()}, 0, line);
    TextAttributes a;
    a.font = button.titleFont();
    a.foregroundColor = button.titleColor();
    TextLayoutParams p;
    Rect r = b.insetBy(12, 0);
    // Guards against a button narrower than its two margins of 12.
    p.width = std::max(1.0, r.width());
    p.numberOfLines = 1;
    p.lineBreakMode = LineBreakMode::TruncatingMiddle;
    p.alignment = TextAlignment::Center;
    p.defaultFont = *a.font;
    drawText(AttributedString(button.action()->title(), a), p, r.origin, r, r.height());
}

void Painter::drawTableSeparators(TableView& table) {
    if (table.separatorStyle() == TableViewCellSeparatorStyle::None) return;
    // Compared with each cell's inset below, so a cell explicitly given these same values cannot
    // be told from an untouched one and follows the table as well.
    const EdgeInsets kCellDefault{0, 15, 0, 0};
    double hairline = 1 / scale_;
    for (const auto& sub : table.subviews()) {
        auto* cell = dynamic_cast<TableViewCell*>(sub.get());
        // Only direct subviews that are cells get a line, and a cell too faint to be drawn gets
        // none either.
        if (!cell || cell->isHidden() || cell->alpha() <= kInvisibleAlpha) continue;
        // A cell that kept the default inset follows the table's.
        EdgeInsets in = cell->separatorInset() == kCellDefault ? table.separatorInset()
                                                               : cell->separatorInset();
        // Frames are in the table's bounds coordinates, which is the space set up when the overlay
        // is drawn, so the lines scroll with their cells.
        Rect f = cell->frame();
        // The line is the last device pixel inside the cell. For a cell 320 wide ending at y 88,
        // at scale 2 with a left inset of 15, it covers x 15 to 320 and y 87.5 to 88.
        fillRounded(
            cr_,
            Rect{f.x() + in.left, f.maxY() - hairline, f.width() - in.left - in.right, hairline}, 0,
            table.separatorColor());
    }
}

// ---- Layers

void Painter::drawShape(const ShapeLayer& shape) {
    if (shape.path.isEmpty()) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    addPath(cr_, shape.path);
    if (shape.fillColor.alpha > 0) {
        setColor(cr_, shape.fillColor);
        // The path is kept because the stroke needs it too. Filling comes before trimming, so
        // strokeStart and strokeEnd never cut the fill.
        cairo_fill_preserve(cr_);
    }
    double from = std::clamp(held(shape, shape, "strokeStart", shape.strokeStart), 0.0, 1.0),
           to = std::clamp(held(shape, shape, "strokeEnd", shape.strokeEnd), 0.0, 1.0);
    if (shape.strokeColor.alpha > 0 && shape.lineWidth > 0 && to > from) {
        // A full range skips the trimming, which keeps true curves and closed corners in the usual
        // case.
        if (from > 0 || to < 1) trimCurrentPath(cr_, from, to);
        setColor(cr_, shape.strokeColor);
        cairo_set_line_width(cr_, shape.lineWidth);
        cairo_set_line_cap(cr_, lineCap(shape.lineCap));
        cairo_set_line_join(cr_, lineJoin(shape.lineJoin));
        // Cairo puts the context into an error state when all dash lengths are 0, and nothing
        // after that would be drawn; such a pattern is stroked solid instead.
        bool dashed = !shape.lineDashPattern.empty() &&
                      std::any_of(shape.lineDashPattern.begin(), shape.lineDashPattern.end(),
                                  [](double v) { return v > 0; });
        if (dashed)
            cairo_set_dash(cr_, shape.lineDashPattern.data(), int(shape.lineDashPattern.size()), 0);
        cairo_stroke(cr_);
    }
    // The path is not part of what cairo_restore() brings back, so it is cleared here lest it join
    // the next shape.
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

void Painter::drawGradient(const GradientLayer& g) {
    std::size_t n = g.colors.size();
    if (n == 0) return;
    Rect f = g.frame();
    // The start and end points are fractions of the layer's size, so (0, 0) to (1, 1) runs from
    // the top-left to the bottom-right corner. Beyond them Cairo carries on the end colours.
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(g.startPoint.x * f.width(), g.startPoint.y * f.height(),
                                    g.endPoint.x * f.width(), g.endPoint.y * f.height());
    for (std::size_t i = 0; i < n; ++i) {
        // Locations count only when there is one for each colour. Otherwise the colours are spread
        // evenly, three of them at 0, 0.5 and 1; a single colour sits at 0, which avoids a
        // division by zero.
        double at =
            g.locations.size() == n ? g.locations[i] : (n == 1 ? 0 : double(i) / double(n - 1));
        const Color& c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(at, 0.0, 1.0), c.red, c.green, c.blue,
                                          c.alpha);
    }
    addRoundedRect(cr_, Rect{0, 0, f.width(), f.height()}, g.cornerRadius());
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    cairo_pattern_destroy(pattern);
}

// ---- Images

cairo_surface_t* Painter::surfaceFor(const ImagePtr& image) {
    // The surface returned belongs to the cache and must not be destroyed by the caller. Null
    // means that Cairo could not create one.
    auto& cache = SurfaceCache::shared();
    if (auto* kept = cache.find(image)) return kept;
    int w = image->pixelWidth(), h = image->pixelHeight();
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Flushing before and marking dirty after are what Cairo requires round direct writes to a
    // surface's pixels.
    cairo_surface_flush(s);
    if (w > 0 && h > 0)
        image->writeCairoARGB32(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
    cairo_surface_mark_dirty(s);
    cache.keep(image, s);
    // Holds the picture itself, not just its surface: a temporary one that died midway would free
    // its address for another while this drawing is still going on.
    drawn_.push_back(image);
    return s;
}

// `source` drawn at (dx, dy) into a new w×h surface, its edges extended as `extend` says.
cairo_surface_t* copySurface(cairo_surface_t* source, int dx, int dy, int w, int h,
                             cairo_extend_t extend) {
    // The new surface belongs to the caller. Negative offsets cut out a slice; positive ones leave
    // a margin that the extend mode fills.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    // Replaces the pixels instead of blending, so transparency is copied exactly.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, dx, dy);
    cairo_pattern_set_extend(cairo_get_source(cr), extend);
    // The shift is by whole pixels, so nearest sampling copies each of them unchanged.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

void Painter::paintSlice(cairo_surface_t* surface, int sx, int sy, int sw, int sh, const Rect& dest,
                         bool tileX, bool tileY, double imageScale,
                         const std::optional<Color>& tint) {
    // Nine-patches without some of their caps send empty slices here, and they end at this line.
    if (sw <= 0 || sh <= 0 || dest.width() <= 0 || dest.height() <= 0) return;
    // A slice of its own, so the filter never samples the neighbouring slice.
    cairo_surface_t* sub = surface;
    if (sx != 0 || sy != 0 || sw != cairo_image_surface_get_width(surface) ||
        sh != cairo_image_surface_get_height(surface)) {
        sub = copySurface(surface, -sx, -sy, sw, sh, CAIRO_EXTEND_NONE);
    } else {
        // Takes a reference of its own, so the release at the end is right for a copied slice and
        // for the whole surface alike.
        cairo_surface_reference(sub);
    }
    // An edge tiles along itself but stretches across: repeating both ways would wrap the
    // filter round to the slice's far side, a faint line of rim across the plate. A margin
    // of the slice's own edge pixels keeps the across-wrap off the drawn part.
    const int padX = tileY && !tileX ? std::max(sw, 2) : 0;
    const int padY = tileX && !tileY ? std::max(sh, 2) : 0;
    if (padX || padY) {
        cairo_surface_t* padded =
            copySurface(sub, padX, padY, sw + 2 * padX, sh + 2 * padY, CAIRO_EXTEND_PAD);
        // The padded copy stands alone, so the narrower slice can go at once.
        cairo_surface_destroy(sub);
        sub = padded;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
    // Without tiling, the edge pixels are extended outwards, so smoothing at the border of the
    // destination does not blend in transparency.
    cairo_pattern_set_extend(pattern, tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Points covered by one slice pixel. A tiled axis keeps the picture's natural size, 0.5 at
    // scale 2; a stretched one spreads the slice, so 4 pixels over 20 points give 5.
    double kx = tileX ? 1 / imageScale : dest.width() / sw;
    double ky = tileY ? 1 / imageScale : dest.height() / sh;
    cairo_matrix_t m;
    // Maps from the destination to the slice: the last call acts first, so a point loses dest's
    // origin, is divided by the factors and then skips the margin. With dest.x 10, kx 0.5 and no
    // margin, x 12 reads slice pixel 4.
    cairo_matrix_init_translate(&m, padX, padY);
    cairo_matrix_scale(&m, 1 / kx, 1 / ky);
    cairo_matrix_translate(&m, -dest.x(), -dest.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.x(), dest.y(), dest.width(), dest.height());
    cairo_clip(cr_);
    // With a tint the pattern acts as a stencil, so its alpha counts and its colours do not.
    if (tint) {
        setColor(cr_, *tint);
        cairo_mask(cr_, pattern);
    } else {
        cairo_set_source(cr_, pattern);
        cairo_paint(cr_);
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(sub);
}

void Painter::drawImage(const ImagePtr& image, const Rect& dest, std::optional<Color> tint) {
    if (!image || dest.isEmpty() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
    cairo_surface_t* s = surfaceFor(image);
    if (!s) return;
    int pw = image->pixelWidth(), ph = image->pixelHeight();
    // A scale that is not positive counts as 1, since the cap sizes are divided by it.
    double k = image->scale() > 0 ? image->scale() : 1;
    // The content mode was settled by the caller, so the whole picture simply stretches over dest.
    if (!image->isResizable()) {
        paintSlice(s, 0, 0, pw, ph, dest, false, false, k, tint);
        return;
    }
    // Nine-patch: corners keep their size, edges stretch (or tile) along one axis, the
    // centre along both. Caps shrink together when the destination is smaller than them.
    auto caps = image->capInsets();
    // Caps are converted from points to whole pixels. The right one gets at most what the left one
    // leaves, and so with top and bottom, so the slices never add up to more than the picture.
    int L = std::clamp(int(std::lround(caps.left * k)), 0, pw),
        R = std::clamp(int(std::lround(caps.right * k)), 0, pw - L);
    int T = std::clamp(int(std::lround(caps.top * k)), 0, ph),
        B = std::clamp(int(std::lround(caps.bottom * k)), 0, ph - T);
    // Shrinks both caps by one factor. Two caps of 20 pixels at scale 2 want 20 points; in a
    // destination 10 points wide fx is 0.5 and each is drawn 5 wide.
    double fx = std::min(1.0, (L + R) > 0 ? dest.width() * k / (L + R) : 1.0);
    double fy = std::min(1.0, (T + B) > 0 ? dest.height() * k / (T + B) : 1.0);
    double l = L / k * fx, r = R / k * fx, t = T / k * fy, bo = B / k * fy;
    bool tile = image->resizingMode() == media::ResizingMode::Tile;
    // Caps that meet (half the picture each, the usual way to stretch a small rounded
    // plate) leave no middle: as on the phone, the line where they meet stretches instead.
    int midX = L, midW = pw - L - R, midY = T, midH = ph - T - B;
    // In a picture 10 pixels wide with caps of 5 and 5, the middle becomes pixel 5 alone, shared
    // with the right cap. The min() keeps it inside the picture when the left cap takes up the
    // full width.
    if (midW <= 0) midX = std::min(L, pw - 1), midW = 1;
    if (midH <= 0) midY = std::min(T, ph - 1), midH = 1;
    int sxs[3] = {0, midX, pw - R}, sws[3] = {L, midW, R};
    int sys[3] = {0, midY, ph - B}, shs[3] = {T, midH, B};
    // Pieces meet on whole device pixels: two half-covered edges let the page show
    // through as a seam.
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // With rotation or skew, an x alone no longer names a device column, so snapping is left out.
    const bool upright = m.xy == 0 && m.yx == 0 && m.xx != 0 && m.yy != 0;
    auto snap = [&](double v, double k, double o) {
        // Goes to device pixels, rounds and comes back: at scale 2 with no offset, 10.3 becomes
        // 20.6, then 21, then 10.5.
        return upright ? (std::round(v * k + o) - o) / k : v;
    };
    double x1 = snap(dest.x() + l, m.xx, m.x0), x2 = snap(dest.maxX() - r, m.xx, m.x0);
    double y1 = snap(dest.y() + t, m.yy, m.y0), y2 = snap(dest.maxY() - bo, m.yy, m.y0);
    // Rounding could push the two inner edges past each other. A middle piece of no width is then
    // skipped by paintSlice().
    x2 = std::max(x1, x2), y2 = std::max(y1, y2);
    // Neighbouring pieces share the same edge values, so they meet without a gap. The outer edges
    // are dest's own and are not snapped.
    double dxs[3] = {dest.x(), x1, x2}, dws[3] = {x1 - dest.x(), x2 - x1, dest.maxX() - x2};
    double dys[3] = {dest.y(), y1, y2}, dhs[3] = {y1 - dest.y(), y2 - y1, dest.maxY() - y2};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The middle column tiles sideways and the middle row downwards, so the centre does
            // both and the corners neither.
            paintSlice(s, sxs[col], sys[row], sws[col], shs[row],
                       Rect{dxs[col], dys[row], dws[col], dhs[row]}, tile && col == 1,
                       tile && row == 1, k, tint);
        }
    }
}

// The phone's keyboard as it lies over the key window: a plain panel of key caps (a
// number pad for digits), or the field's own input view, under its accessory bar.
const Color kKeyboardPanel = Color::fromRGB(0xD1D4DA);
const Color kKeyCap = Color::white();

bool digitsOnly(KeyboardType type) {
    return type == KeyboardType::NumberPad || type == KeyboardType::DecimalPad ||
           type == KeyboardType::PhonePad || type == KeyboardType::ASCIICapableNumberPad;
}

void drawKeyCaps(cairo_t* cr, const Rect& panel, bool digits) {
    constexpr double kGap = 6;
    const int rows = 4;
    // One gap is set aside above the first row, and each row then ends with its own: a panel 216
    // high has rows of (216 - 6) / 4 = 52.5 with caps 46.5 high.
    const double rowHeight = (panel.height() - kGap) / rows;
    for (int row = 0; row < rows; ++row) {
        const int keys = digits ? 3 : row == 0 ? 10 : row == 1 ? 9 : row == 2 ? 7 : 3;
        // Shorter letter rows are indented and their keys share what is left. In a panel 320 wide,
        // nine keys get an inset of 8 and seven an inset of 24.
        const double inset = digits ? kGap / 2 : (10 - keys) * panel.width() / 40;
        const double keyWidth = (panel.width() - 2 * inset) / keys;
        for (int k = 0; k < keys; ++k) {
            // The space bar is the middle key of the letters' last row.
            double x = panel.minX() + inset + k * keyWidth, w = keyWidth;
            if (!digits && row == 3) {
                // The last row ignores the inset: its side keys take a fifth each and the space
                // bar the rest, so 320 splits into 64, 192 and 64.
                const double side = panel.width() / 5;
                x = k == 0 ? panel.minX() : k == 1 ? panel.minX() + side : panel.maxX() - side;
                w = k == 1 ? panel.width() - 2 * side : side;
            }
            const Rect cap{x + kGap / 2, panel.minY() + kGap + row * rowHeight, w - kGap,
                           rowHeight - kGap};
            fillRounded(cr, cap, 5, kKeyCap);
        }
    }
}

// The view of the field that has the keyboard, when it has one.
template <class F>
auto fromFirstResponder(F&& get) -> decltype(get(std::declval<TextField&>())) {
    // The getter runs on whichever text view has the focus. With neither kind focused the result
    // is a default value, such as an empty pointer for a view. Its type is taken from the
    // TextField case, so the TextView one must convert to it.
    auto* responder = Responder::currentFirstResponder();
    if (auto* field = dynamic_cast<TextField*>(responder)) return get(*field);
    if (auto* text = dynamic_cast<TextView*>(responder)) return get(*text);
    return {};
}

// Draws the tree and then calls `over`, if given, with the same context and painter, so an overlay
// is also measured in points and covers the view. Returns null when the scale or size is unusable
// or Cairo cannot make a surface.
std::shared_ptr<media::Image> renderWith(ui::View& view, double scale,
                                         const std::function<void(cairo_t*, Painter&)>& over) {
    if (scale == 0) scale = ui::Screen::mainScreen().scale();
    // Written as a negation so that NaN is refused along with negative scales.
    if (!(scale > 0)) return nullptr;
    // Must come before the bounds are read, so that size and subviews reflect the finished layout.
    view.layoutIfNeeded();
    ui::Size size = view.bounds().size;
    // Partial pixels round up, but the small allowance absorbs floating-point noise: a product of
    // 100.0000001 gives 100 pixels and not 101.
    double pw = std::ceil(size.width * scale - 1e-6), ph = std::ceil(size.height * scale - 1e-6);
    if (!(pw >= 1 && ph >= 1) || pw > kMaxSide || ph > kMaxSide) return nullptr;
    int w = int(pw), h = int(ph);
    // Drawn straight into the buffer that becomes the snapshot's pixels: a second buffer of
    // a whole screen costs more to touch for the first time than to draw.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // The buffer is handed on without a stride, so the rows must be packed at 4 bytes a pixel.
    if (stride != w * 4) return nullptr;
    // Starts out as zeros, that is, fully transparent, so areas the view does not paint stay
    // clear.
    std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(h));
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        // The inner scope ends the painter, and with it the pictures it holds, while the context
        // is still alive; the overlay is drawn before that.
        Painter painter(cr, scale);
        painter.drawRoot(view);
        if (over) over(cr, painter);
    }
    cairo_destroy(cr);
    // Ends Cairo's use of the buffer before the vector is moved away below.
    cairo_surface_finish(surface);  // nothing touches the buffer after this
    cairo_surface_destroy(surface);
    return media::Image::fromCairoARGB32(std::move(pixels), w, h, scale);
}

}  // namespace

std::shared_ptr<media::Image> renderView(ui::View& view, double scale) {
    return renderWith(view, scale, nullptr);
}

std::shared_ptr<media::Image> renderScreen(ui::Window& window, double scale) {
    const auto& app = Application::sharedApplication();
    // An empty frame means that no keyboard covers this window, and the plain rendering is enough.
    const Rect keyboard = app.coveringKeyboardFrame(window);
    if (keyboard.isEmpty()) return renderView(window, scale);
    return renderWith(window, scale, [&](cairo_t* cr, Painter& painter) {
        Rect panel = keyboard;
        // Draws a view at the top of the room and takes its height away: an accessory 44 high in a
        // room of 260 leaves 216. A taller view is cut at the bottom of the room, and a null one
        // leaves the room as it was.
        auto drawAt = [&](const std::shared_ptr<View>& v, Rect& room) {
            if (!v) return;
            const double height = std::min(v->frame().height(), room.height());
            cairo_save(cr);
            cairo_rectangle(cr, room.minX(), room.minY(), room.width(), height);
            cairo_clip(cr);
            // drawRoot() ignores the view's own position, so the context is moved to where the
            // view belongs.
            cairo_translate(cr, room.minX(), room.minY());
            painter.drawRoot(*v);
            cairo_restore(cr);
            room = Rect{room.minX(), room.minY() + height, room.width(), room.height() - height};
        };
        auto accessory = fromFirstResponder([](auto& f) { return f.inputAccessoryView(); });
        auto input = fromFirstResponder([](auto& f) { return f.inputView(); });
        // Fills the whole panel first, so a background shows where the accessory or input view is
        // narrower or shorter than it.
        fillRounded(cr, panel, 0, kKeyboardPanel);
        drawAt(accessory, panel);
        if (input) {
            // The field's own input view takes the place of the key caps.
            drawAt(input, panel);
            return;
        }
        const bool digits =
            digitsOnly(fromFirstResponder([](auto& f) { return f.keyboardType(); }));
        drawKeyCaps(cr, panel, digits);
    });
}

// An empty result means that the view could not be rendered or encoded.
std::vector<std::uint8_t> renderToPNGData(ui::View& view, double scale) {
    auto image = renderView(view, scale);
    if (!image) return {};
    return image->pngData();
}

std::vector<std::uint8_t> renderScreenToPNGData(ui::Window& window, double scale) {
    auto image = renderScreen(window, scale);
    if (!image) return {};
    return image->pngData();
}

bool renderWindowToPNG(ui::Window& window, const std::string& path, double scale) {
    std::vector<std::uint8_t> data = renderScreenToPNGData(window, scale);
    // Checked before the file is opened, as opening truncates it: a failed render leaves an
    // existing picture alone.
    if (data.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Closing flushes the buffered bytes, so a write that fails only then, on a full disk for
    // instance, still shows in the state returned.
    out.close();
    return bool(out);
}

}  // namespace platform::render
