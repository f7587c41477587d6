/*
 * Plain value types with their arithmetic inline; operations return new values and leave their
 * operands alone. Rect keeps origin and size exactly as given, so minX through maxY do the
 * sorting, and the point and overlap tests are built on those edges. Equality compares doubles
 * exactly, with no tolerance.
 */
#pragma once
// Points, sizes, rectangles, insets and affine transforms in points, as the phone's
// graphics types. Rectangles are not normalised: negative sizes are kept as given.

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Sorts the two edges, so a rectangle with x 10 and width -4 runs from 6 to 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    // A negative size counts as empty here, although contains can still hold for such a rectangle.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open: the minimum edges are inside and the maximum ones outside, so a point on the seam
    // between two adjoining rectangles belongs to only one of them.
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() &&
               minY() < o.maxY() && o.minY() < maxY();
    }
    // Rectangles that merely touch give the zero rectangle at the origin, not a thin one at the
    // seam. {0,0,10,10} with {6,4,10,10} gives {6,4,4,6}.
    Rect intersection(const Rect& o) const {
        if (!intersects(o)) return Rect{};
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    Rect offsetBy(double dx, double dy) const {
        return Rect{origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Nothing is clamped: insetting a width of 10 by 6 gives -2, which isEmpty reports. Negative
    // amounts grow the rectangle.
    Rect insetBy(double dx, double dy) const {
        return Rect{origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

inline Rect insetRect(const Rect& r, const EdgeInsets& in) {
    return Rect{r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
                r.size.height - in.top - in.bottom};
}

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    bool isIdentity() const { return *this == AffineTransform{}; }
    // this followed by t
    AffineTransform concat(const AffineTransform& t) const {
        // Order matters: scaling by 2 and then translating by 10 takes x 3 to 16, while the other
        // order gives 26.
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

}  // namespace platform::ui
