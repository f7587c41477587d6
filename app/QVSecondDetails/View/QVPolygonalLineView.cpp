/*
 * Draws a history of decimal texts as a line chart with a grid, axis labels, a shaded area and a
 * bubble showing the latest value. A draw request with new data removes the previous drawing,
 * works out a widened value range and then adds all layers and labels afresh. The pieces are kept
 * in members so that the next draw can take them away again. Heights are measured downwards from
 * the range's top, and one scale shared by the charts sets how far the range is widened. A tap on
 * the view runs the stored block.
 */
#include "QVSecondDetails/View/QVPolygonalLineView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

struct QVPolygonalLineScaleState {
    double scale = 1.0;
};

// The state is looked up by a fixed key, so charts share one scale. It is read during layout, and
// changing it does not redraw a chart by itself.
std::shared_ptr<QVPolygonalLineScaleState> polygonalLineScaleState() {
    return platform::sharedInstance<QVPolygonalLineScaleState>("QVPolygonalLineViewScale");
}

// Free space to the right of the last point; the grid lines run a little way into it.
constexpr double kPolygonalRightMargin = 25;
// The plot width is divided by this; the first column holds the value labels, and the points start
// at its right edge.
constexpr int kPolygonalAxisColumns = 7;
constexpr int kPolygonalGridRows = 5;
// A date needs about this width at its 9-point font; narrower columns show every k-th.
constexpr double kPolygonalMinDateWidth = 30;

const char* const kPolygonalLabelFont = "HelveticaNeue-Light";

// The format must take exactly one double; text beyond 63 characters is cut.
std::string polygonalFormat(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::shared_ptr<ShapeLayer> polygonalGridLine(Point from, Point to) {
    auto line = std::make_shared<ShapeLayer>();
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    line->path = path;
    line->lineWidth = 0.5;
    line->strokeColor = QVColor::colorWithValue(0xFFF5F5F5);
    line->fillColor = Color::clear();
    return line;
}

std::shared_ptr<Label> polygonalAxisLabel(const Rect& frame, Point center, TextAlignment alignment,
                                          const std::string& text) {
    auto label = View::make<Label>(frame);
    // Moves the frame to its place, so callers pass only a size and leave the origin at 0.
    label->setCenter(center);
    label->setTextAlignment(alignment);
    label->setFont(QVFont::fontBiggerWithName(kPolygonalLabelFont, 9));
    label->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    label->setText(text);
    return label;
}

// A gradient of the shape's own bounding box, used as its mask.
std::shared_ptr<GradientLayer> polygonalGradientMask(const BezierPath& path,
                                                     std::vector<Color> colors,
                                                     std::vector<double> locations, Point start,
                                                     Point end) {
    auto gradient = std::make_shared<GradientLayer>();
    // The gradient spans just the shape, so its start and end fall on the shape's edges and not on
    // the view's.
    gradient->setFrame(path.boundingBox());
    gradient->colors = std::move(colors);
    gradient->locations = std::move(locations);
    gradient->startPoint = start;
    gradient->endPoint = end;
    return gradient;
}

}  // namespace

QVPolygonalLineView::QVPolygonalLineView() = default;

QVPolygonalLineView::QVPolygonalLineView(const Rect& frame) : View(frame) {}

void QVPolygonalLineView::setScale(double scale) {
    // Zero, negative, infinite and NaN values are ignored and the previous scale stays.
    if (scale > 0 && std::isfinite(scale)) polygonalLineScaleState()->scale = scale;
}

double QVPolygonalLineView::scale() { return polygonalLineScaleState()->scale; }

// An unreadable text counts as 0 and also pulls the value range towards 0.
double QVPolygonalLineView::doubleValueOf(const std::string& number) {
    return QVSecondDetailsFormat::doubleValueOfText(number);
}

// Finds the highest and lowest value and widens the span on both sides, by a factor of 1 + 10 *
// scale in all. For 4 and 5 at scale 1, a fifth of the span is 0.2 and k is 25, so the range
// becomes -1 to 10 with a step of 2.2. An empty list returns the default range.
QVPolygonalLineView::ValueRange QVPolygonalLineView::valueRangeForNumbers(
    const std::vector<std::string>& Numbers, double scale) {
    ValueRange range;
    if (Numbers.empty()) return range;
    double top = doubleValueOf(Numbers.front());
    double bottom = top;
    for (const auto& number : Numbers) {
        const double v = doubleValueOf(number);
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    const double k = 25 * scale;
    // A narrow range is widened twice, so a flat history still shows as a level line in
    // the middle of the grid.
    if (top - bottom <= 0.1) {
        // Equal values would leave a span of 0, which no factor can widen. At scale 1 a flat 4
        // goes to 4.01, then to 3.95 and 4.06, and finally to about 3.40 and 4.61.
        if (top == bottom) top += 0.01;
        const double s = (top - bottom) / kPolygonalGridRows;
        top += s * k;
        bottom -= s * k;
    }
    double s = (top - bottom) / kPolygonalGridRows;
    top += s * k;
    bottom -= s * k;
    range.top = top;
    range.bottom = bottom;
    // The value difference between two neighbouring grid lines, taken after all widening.
    range.step = (top - bottom) / kPolygonalGridRows;
    return range;
}

void QVPolygonalLineView::handleMoneyCurveViewWithFrame(const Rect& frame,
                                                        const std::vector<std::string>& Numbers,
                                                        const std::vector<std::string>& Dates) {
    // Only the two lists are compared, so a new frame or scale with the same data does not redraw.
    // The flag lets the first call through even when both lists are empty.
    if (hasDrawn_ && Numbers == numberArray_ && Dates == dateArray_) return;
    removeLastDrawing();
    layoutWithFrame(frame, Numbers, Dates);
    numberArray_ = Numbers;
    dateArray_ = Dates;
    hasDrawn_ = true;
}

void QVPolygonalLineView::removeLastDrawing() {
    // Works on a copy, because removing a subview changes the list being walked. Every subview
    // goes, whoever added it; the tap recognizer is not touched.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews()))
        sub->removeFromSuperview();
    for (const auto& grid : gridLayers_) grid->removeFromSuperlayer();
    for (const auto& stripe : stripeLayers_) stripe->removeFromSuperlayer();
    if (curveLayer_) curveLayer_->removeFromSuperlayer();
    if (fillLayer_) fillLayer_->removeFromSuperlayer();
    gridLayers_.clear();
    valueLabels_.clear();
    dateLabels_.clear();
    stripeLayers_.clear();
    pointXs_.clear();
    curveLayer_.reset();
    fillLayer_.reset();
    pointImageView_.reset();
    curveBubbleView_.reset();
    bubbleLabel_.reset();
}

// Adds the whole drawing for one data set and expects the previous one to be gone. At W 375, H 180
// and seven points, rows are 30 high, the axis column is 50 wide and the points lie 50 apart from
// x 50 to x 350.
void QVPolygonalLineView::layoutWithFrame(const Rect& frame,
                                          const std::vector<std::string>& Numbers,
                                          const std::vector<std::string>& Dates) {
    const std::size_t n = Numbers.size();
    if (n == 0) return;
    const double W = frame.width();
    const double H = frame.height();
    // No room for a plot beside the axis margin: nothing to draw.
    if (W <= kPolygonalRightMargin || H <= 0) return;
    const ValueRange range = valueRangeForNumbers(Numbers, scale());
    lastRange_ = range;
    // Five rows use five sixths of the height; the last sixth leaves room for the dates.
    const double r = H / 6;
    const double last = W - kPolygonalRightMargin;
    const double axis = (W - kPolygonalRightMargin) / kPolygonalAxisColumns;
    // A single point would divide by zero here, so it gets the full plot width as its unit.
    const double u = n > 1 ? (last - axis) / static_cast<double>(n - 1) : last - axis;
    widthUnit_ = u;
    pointXs_.clear();
    for (std::size_t i = 0; i < n; ++i)
        pointXs_.push_back(n > 1 ? axis + static_cast<double>(i) * u : last);
    // Distance below the top grid line: the range's top gives 0, and a value one step lower gives
    // one row height.
    const auto offset = [&](std::size_t i) {
        return range.step > 0 ? (range.top - doubleValueOf(Numbers[i])) * r / range.step : 0.0;
    };
    // One value draws a level band across the plot.
    const double firstX = n > 1 ? pointXs_.front() : axis;
    // With 31 points over 300 points of width the unit is 10, so every third date is shown.
    const std::size_t dateStride =
        u >= kPolygonalMinDateWidth
            ? 1
            : static_cast<std::size_t>(std::ceil(kPolygonalMinDateWidth / u));
    // Neighbouring dates do not overlap, and a date is never wider than the axis column.
    const double dateWidth = std::min(static_cast<double>(dateStride) * u, axis);

    BezierPath band;
    BezierPath area;
    band.moveTo({firstX, 3 + offset(0)});
    area.moveTo({firstX, 3 + offset(0)});
    if (n == 1) {
        band.lineTo({last, 3 + offset(0)});
        area.lineTo({last, 3 + offset(0)});
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double x = pointXs_[i];
        // Every second column (1-based even) has a pale stripe up to the next point.
        if ((i + 1) % 2 == 0 && i + 1 < n) {
            auto stripe = std::make_shared<Layer>();
            stripe->setFrame(Rect{x, 5, u, kPolygonalGridRows * r});
            stripe->setBackgroundColor(QVColor::colorWithValue(0xFFFEFDFB));
            layer().addSublayer(stripe);
            stripeLayers_.push_back(stripe);
        }
        auto vertical = polygonalGridLine({x, 5}, {x, 5 + H - r});
        layer().addSublayer(vertical);
        gridLayers_.push_back(vertical);
        // Counted from the right, so the newest point always gets its date.
        if ((n - 1 - i) % dateStride == 0) {
            // A list of dates shorter than the numbers leaves the remaining labels empty.
            auto date = polygonalAxisLabel(Rect{0, 0, dateWidth, 12}, Point{x, H - 5},
                                           TextAlignment::Center, i < Dates.size() ? Dates[i] : "");
            addSubview(date);
            dateLabels_.push_back(date);
        }
        if (i > 0) {
            band.lineTo({x, 3 + offset(i)});
            area.lineTo({x, 3 + offset(i)});
        }
    }
    // Five rows need six lines, hence the inclusive bound.
    for (int j = 0; j <= kPolygonalGridRows; ++j) {
        const double y = 5 + j * r;
        auto horizontal = polygonalGridLine({axis, y}, {last + 0.2 * axis, y});
        layer().addSublayer(horizontal);
        gridLayers_.push_back(horizontal);
        // The label's right edge ends 10 points left of the axis: width axis - 5, centred at axis
        // / 2 - 7.5.
        auto value = polygonalAxisLabel(Rect{0, 0, axis - 5, 12}, Point{axis / 2 - 7.5, y},
                                        TextAlignment::Right,
                                        polygonalFormat("%.3f", range.top - j * range.step));
        addSubview(value);
        valueLabels_.push_back(value);
    }
    // The band's lower edge runs back from the last point; the band is 2.5 points thick.
    for (std::size_t i = n; i-- > 0;) band.lineTo({pointXs_[i], 5.5 + offset(i)});
    // A single value has only its right-hand point in pointXs_, so the left corner is added by
    // hand.
    if (n == 1) band.lineTo({firstX, 5.5 + offset(0)});
    band.lineTo({firstX, 3.5 + offset(0)});
    band.close();
    handleCreatGradientPolygonalLineLayer(band);

    // Closes the area at the bottom of the range: five rows down, with the same 3-point shift as
    // the curve's upper edge.
    area.lineTo({last, kPolygonalGridRows * r + 3});
    area.lineTo({firstX, kPolygonalGridRows * r + 3});
    area.lineTo({firstX, 3 + offset(0)});
    area.close();
    handleCreatGradientPolygonalViewLayer(area);

    // Passes the lower edge of the band at the newest point.
    addPointIndexAndBubbleLabel(Numbers, 5.5 + offset(n - 1));
    setupViewTapVent();
}

void QVPolygonalLineView::handleCreatGradientPolygonalLineLayer(const BezierPath& path) {
    const Color gold = QVColor::colorWithValue(0xFFC8A557);
    curveLayer_ = std::make_shared<ShapeLayer>();
    curveLayer_->path = path;
    // The path is already the outline of a thick line, so it is filled and not stroked.
    curveLayer_->lineWidth = 0;
    curveLayer_->fillColor = gold;
    curveLayer_->strokeColor = Color::clear();
    curveLayer_->lineJoin = "bevel";
    // 40 % opaque at the left end, fully opaque at the right.
    curveLayer_->setMask(
        polygonalGradientMask(path, {gold.withAlpha(0.4), gold}, {0, 1}, Point{0, 0}, Point{1, 0}));
    layer().addSublayer(curveLayer_);
}

void QVPolygonalLineView::handleCreatGradientPolygonalViewLayer(const BezierPath& path) {
    const Color main = QVColor::mainColor();
    fillLayer_ = std::make_shared<ShapeLayer>();
    fillLayer_->path = path;
    fillLayer_->lineWidth = 0;
    fillLayer_->strokeColor = Color::clear();
    fillLayer_->fillColor = main.withAlpha(0.6);
    fillLayer_->lineJoin = "bevel";
    // The mask's alpha multiplies the fill's 0.6: about 0.12 at the top, 0.06 at 40 % of the
    // height and nothing at the bottom.
    fillLayer_->setMask(
        polygonalGradientMask(path, {main.withAlpha(0.2), main.withAlpha(0.1), Color::clear()},
                              {0, 0.4, 1}, Point{0, 0}, Point{0, 1}));
    layer().addSublayer(fillLayer_);
}

// Needs pointXs_ filled by the layout. `height` is the band's lower edge, and the ball's centre
// goes 2 points above it, inside the band.
void QVPolygonalLineView::addPointIndexAndBubbleLabel(const std::vector<std::string>& numbers,
                                                      double height) {
    if (numbers.empty()) return;
    const double lastX = pointXs_.empty() ? 0 : pointXs_.back();
    pointImageView_ = View::make<ImageView>(platform::media::Image::named("currentBaby_bigBall"));
    pointImageView_->setCenter(Point{lastX, height - 2});
    pointImageView_->setUserInteractionEnabled(false);
    addSubview(pointImageView_);

    // Read after the centre is set, because the bubble is placed from the ball's final frame.
    const Rect ball = pointImageView_->frame();
    curveBubbleView_ = View::make<ImageView>(Rect{ball.x() - 48, ball.y() - 28, 60, 30});
    curveBubbleView_->setImage(platform::media::Image::named("currentBaby_colorfulPolygonBg"));
    // Five points lower than the bubble's picture, so the text sits above its bottom edge.
    bubbleLabel_ = View::make<Label>(Rect{0, 0, 60, 25});
    bubbleLabel_->setFont(QVFont::fzzhengRegularFontSize(13));
    bubbleLabel_->setTextColor(QVColor::colorWithValue(0xFF976A01));
    bubbleLabel_->setTextAlignment(TextAlignment::Center);
    // Rounded from the text itself, while the axis values are doubles.
    bubbleLabel_->setText(QVSecondDetailsFormat::fixedDecimalText(numbers.back(), 4));
    curveBubbleView_->addSubview(bubbleLabel_);
    curveBubbleView_->setUserInteractionEnabled(false);
    addSubview(curveBubbleView_);
}

void QVPolygonalLineView::setupViewTapVent() {
    // The recognizer survives a redraw, so adding it again would run the block several times per
    // tap.
    if (tapRecognizer_) return;
    // The view keeps the recognizer and the recognizer keeps this callback, so a strong pointer
    // would form a cycle and the view would never be freed. shared_from_this also requires that a
    // shared_ptr already owns the view.
    std::weak_ptr<QVPolygonalLineView> weak =
        std::static_pointer_cast<QVPolygonalLineView>(shared_from_this());
    tapRecognizer_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->tap(g);
    });
    addGestureRecognizer(tapRecognizer_);
    setUserInteractionEnabled(true);
}

void QVPolygonalLineView::tap(GestureRecognizer& recognizer) {
    (void)recognizer;
    // Without a block a tap does nothing.
    if (handleTapEventBlock_) handleTapEventBlock_();
}
