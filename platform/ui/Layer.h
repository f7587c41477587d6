#pragma once
// The drawing attributes behind a view (corner radius, border, shadow, masks) and
// free-standing sublayers: shape layers (paths with stroke/fill and strokeStart/End)
// and gradient layers. Layers hold model values only; animations (Animation.h) record
// from/to values and durations and set the model at once.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class Animation;

// A path of straight and curved segments, as the phone's bezier paths.
class BezierPath {
  public:
    enum class Op { Move, Line, Curve, Quad, Arc, Close };
    struct Element {
        Op op;
        Point p[3];  // points of the segment (Curve: c1, c2, end; Quad: c, end)
        double radius = 0, startAngle = 0, endAngle = 0;  // Arc, centre in p[0]
        bool clockwise = true;
    };

    static BezierPath rect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    static BezierPath ovalInRect(const Rect& r);
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle,
                          bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point c1, Point c2);
    void quadTo(Point end, Point c);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Rect boundingBox() const;
    double lineWidth = 1.0;

  private:
    std::vector<Element> elements_;
};

class Layer : public std::enable_shared_from_this<Layer> {
  public:
    enum class Kind { Plain, Shape, Gradient, Text };

    Layer() = default;
    virtual ~Layer() = default;
    virtual Kind kind() const { return Kind::Plain; }

    Rect frame() const { return frame_; }
    void setFrame(const Rect& r) { frame_ = r; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c) { backgroundColor_ = c; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool v) { masksToBounds_ = v; }
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    double opacity() const { return opacity_; }
    void setOpacity(double o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t) { transform_ = t; }
    // A layer whose alpha masks this one (drawn shape only; nullptr: none).
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> m) { mask_ = std::move(m); }
    // Contents: an image the layer draws (the media Image, type-erased to keep layers
    // free of the media library).
    std::shared_ptr<void> contents() const { return contents_; }
    void setContents(std::shared_ptr<void> c) { contents_ = std::move(c); }

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<Layer>& l);
    void insertSublayer(const std::shared_ptr<Layer>& l, std::size_t index);
    void removeFromSuperlayer();
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

    // Running animations by key (see Animation.h).
    void addAnimation(const std::shared_ptr<Animation>& a, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;

  private:
    Rect frame_;
    double cornerRadius_ = 0, borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color backgroundColor_ = Color::clear();
    bool masksToBounds_ = false;
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    double opacity_ = 1;
    bool hidden_ = false;
    AffineTransform transform_;
    std::shared_ptr<Layer> mask_;
    std::shared_ptr<void> contents_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::map<std::string, std::shared_ptr<Animation>> animations_;
};

class ShapeLayer : public Layer {
  public:
    Kind kind() const override { return Kind::Shape; }
    BezierPath path;
    Color fillColor = Color::black();
    Color strokeColor = Color::clear();
    double lineWidth = 1;
    double strokeStart = 0, strokeEnd = 1;
    std::string lineCap = "butt";    // "butt", "round", "square"
    std::string lineJoin = "miter";  // "miter", "round", "bevel"
    std::vector<double> lineDashPattern;
};

class GradientLayer : public Layer {
  public:
    Kind kind() const override { return Kind::Gradient; }
    std::vector<Color> colors;
    std::vector<double> locations;  // empty: evenly spread
    Point startPoint{0.5, 0};       // unit coordinates of the layer
    Point endPoint{0.5, 1};
};

}  // namespace platform::ui
