#pragma once
// QVPolygonalLineView
// The current product's recent rate history as a small chart: a light grid with a value
// axis on the left and a date under the points, the rates as a gold band that grows more
// opaque towards the right, a fading area under the band, and a ball on the last point
// with a bubble that shows the last rate to four decimals. Everything is plain views,
// labels and shape layers.
//
// Geometry (W, H: the frame's size; n points; r = H / 6 the row height):
//  - the value axis takes the first column, c = (W - 25) / 7 wide; the last point lies at
//    W - 25 and the points are spread evenly from c to there (step u = (W - 25 - c) /
//    (n - 1), kept in widthUnit), so seven points lie at i * u as they always did and
//    other counts fill the same plot instead of running past it;
//  - one point draws a level band from c to W - 25;
//  - the horizontal grid lines run from c to W - 25 + 0.2 * c, the area closes at the
//    last point, a stripe lies behind every second column and is five rows high;
//  - when the columns are too narrow for a date each, every k-th date is shown, always
//    the last one.
//
// Guarantees:
//  - Main thread only.
//  - handleMoneyCurveViewWithFrame draws nothing for numbers and dates equal to the last
//    drawing's, and otherwise removes everything the last drawing added before drawing.
//  - The scale is process state (1.0 at start, reset with the process); values at or
//    below 0 leave it as it is. A new scale changes the next drawing only.
//  - Numbers are the server's rate texts; a text that does not read as a number counts
//    as 0. Plot positions are doubles; the bubble shows the last text to four decimals
//    exactly.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class QVPolygonalLineView : public platform::ui::View {
  public:
    using HandleTapEventBlock = std::function<void()>;

    // The value range of one drawing: grid line j (0..5) stands for top - j * step.
    struct ValueRange {
        double top = 0;
        double bottom = 0;
        double step = 0;
    };

    QVPolygonalLineView();
    explicit QVPolygonalLineView(const platform::ui::Rect& frame);

    // ---- Process-wide scale
    static void setScale(double scale);
    static double scale();

    // The range the axis shows for these values at this scale (the widening rules).
    static ValueRange valueRangeForNumbers(const std::vector<std::string>& Numbers, double scale);
    // The double value of a rate text (0 when it is not a number).
    static double doubleValueOf(const std::string& number);

    // ---- Drawing
    // The only entry for drawing: equal arrays draw nothing.
    void handleMoneyCurveViewWithFrame(const platform::ui::Rect& frame,
                                       const std::vector<std::string>& Numbers,
                                       const std::vector<std::string>& Dates);
    // One complete drawing (nothing for no numbers).
    void layoutWithFrame(const platform::ui::Rect& frame, const std::vector<std::string>& Numbers,
                         const std::vector<std::string>& Dates);
    void handleCreatGradientPolygonalLineLayer(const platform::ui::BezierPath& path);
    void handleCreatGradientPolygonalViewLayer(const platform::ui::BezierPath& path);
    // The ball at the last point (height: the y of the band's lower edge there) and the
    // bubble with the last number.
    void addPointIndexAndBubbleLabel(const std::vector<std::string>& numbers, double height);
    void setupViewTapVent();
    void tap(platform::ui::GestureRecognizer& recognizer);

    // ---- Properties
    const HandleTapEventBlock& handleTapEventBlock() const { return handleTapEventBlock_; }
    void setHandleTapEventBlock(HandleTapEventBlock block) {
        handleTapEventBlock_ = std::move(block);
    }
    double widthUnit() const { return widthUnit_; }
    std::shared_ptr<platform::ui::ShapeLayer> curveLayer() const { return curveLayer_; }
    std::shared_ptr<platform::ui::ShapeLayer> fillLayer() const { return fillLayer_; }
    std::shared_ptr<platform::ui::ImageView> pointImageView() const { return pointImageView_; }
    std::shared_ptr<platform::ui::ImageView> curveBubbleView() const { return curveBubbleView_; }
    const std::vector<std::string>& numberArray() const { return numberArray_; }
    const std::vector<std::string>& dateArray() const { return dateArray_; }

    // What the last drawing put up, in drawing order (tests and descriptions).
    const std::vector<std::shared_ptr<platform::ui::Label>>& valueLabels() const {
        return valueLabels_;
    }
    const std::vector<std::shared_ptr<platform::ui::Label>>& dateLabels() const {
        return dateLabels_;
    }
    // The stripes are layers under the band (a view would cover it).
    const std::vector<std::shared_ptr<platform::ui::Layer>>& stripeLayers() const {
        return stripeLayers_;
    }
    const std::vector<std::shared_ptr<platform::ui::ShapeLayer>>& gridLayers() const {
        return gridLayers_;
    }
    std::shared_ptr<platform::ui::Label> bubbleLabel() const { return bubbleLabel_; }
    // The x of each point of the last drawing.
    const std::vector<double>& pointXs() const { return pointXs_; }
    ValueRange lastRange() const { return lastRange_; }

  private:
    void removeLastDrawing();

    HandleTapEventBlock handleTapEventBlock_;
    double widthUnit_ = 0;
    std::shared_ptr<platform::ui::ShapeLayer> curveLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> fillLayer_;
    std::shared_ptr<platform::ui::ImageView> pointImageView_;
    std::shared_ptr<platform::ui::ImageView> curveBubbleView_;
    std::shared_ptr<platform::ui::Label> bubbleLabel_;
    std::vector<std::string> numberArray_;
    std::vector<std::string> dateArray_;
    bool hasDrawn_ = false;

    std::vector<std::shared_ptr<platform::ui::Label>> valueLabels_;
    std::vector<std::shared_ptr<platform::ui::Label>> dateLabels_;
    std::vector<std::shared_ptr<platform::ui::Layer>> stripeLayers_;
    std::vector<std::shared_ptr<platform::ui::ShapeLayer>> gridLayers_;
    std::vector<double> pointXs_;
    ValueRange lastRange_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapRecognizer_;
};
