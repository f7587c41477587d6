// The rate chart: the value axis for flat, narrow and wide histories at two scales, the
// process-wide scale, the plot geometry for one, seven and thirty points, redrawing only
// on new data, the bubble, the tap, and golden pictures on screen classes 1, 2 and 5.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVSecondDetails/View/QVPolygonalLineView.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVMain/QVMainTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace ui = platform::ui;

namespace {

std::vector<std::string> repeatedRate(const std::string& rate, int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), rate);
}

std::vector<std::string> chartDates(int n) {
    std::vector<std::string> dates;
    for (int i = 0; i < n; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "%02d-%02d", 11 + i / 28, 1 + i % 28);
        dates.push_back(text);
    }
    return dates;
}

// Rates rising and falling over n days, as the server sends them.
std::vector<std::string> wavyRates(int n) {
    std::vector<std::string> rates;
    for (int i = 0; i < n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%.4f", 4.1 + 0.35 * std::sin(i * 0.9) + 0.01 * i);
        rates.push_back(text);
    }
    return rates;
}

std::vector<std::string> texts(const std::vector<std::shared_ptr<ui::Label>>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels) out.push_back(l->text());
    return out;
}

}  // namespace

class QVPolygonalLineViewTest : public QVMainTest {
  protected:
    static constexpr double kWidth = 375;
    static constexpr double kHeight = 150;

    std::shared_ptr<QVPolygonalLineView> draw(const std::vector<std::string>& numbers,
                                              const std::vector<std::string>& dates) {
        auto chart = ui::View::make<QVPolygonalLineView>(ui::Rect{0, 0, kWidth, kHeight});
        chart->handleMoneyCurveViewWithFrame(chart->frame(), numbers, dates);
        return chart;
    }
};

TEST_F(QVPolygonalLineViewTest, AxisWidensNarrowRangesTwiceAndWideOnesOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> rates;
        double scale;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"flat, scale 1",
         repeatedRate("2.5", 7),
         1.0,
         {"3.110", "2.868", "2.626", "2.384", "2.142", "1.900"}},
        {"flat, scale 0.04",
         repeatedRate("2.5", 7),
         0.04,
         {"2.515", "2.511", "2.507", "2.503", "2.499", "2.495"}},
        {"wide, scale 0.04",
         {"2.0", "2.5", "3.0", "2.2", "2.8", "2.4", "2.6"},
         0.04,
         {"3.200", "2.920", "2.640", "2.360", "2.080", "1.800"}},
        {"wide, scale 1",
         {"2.0", "2.5", "3.0", "2.2", "2.8", "2.4", "2.6"},
         1.0,
         {"8.000", "5.800", "3.600", "1.400", "-0.800", "-3.000"}},
        // 0.05 wide: widened twice (k = 1 each time: 0.05 -> 0.07 -> 0.098).
        {"narrow, scale 0.04",
         {"2.0", "2.05"},
         0.04,
         {"2.074", "2.054", "2.035", "2.015", "1.996", "1.976"}},
        // 0.2 wide: widened once.
        {"0.2 wide, scale 0.04",
         {"2.0", "2.2"},
         0.04,
         {"2.240", "2.184", "2.128", "2.072", "2.016", "1.960"}},
        // Texts that are not numbers count as 0.
        {"not numbers",
         {"abc", "", "1"},
         0.04,
         {"1.200", "0.920", "0.640", "0.360", "0.080", "-0.200"}},
    };
    for (const auto& c : cases) {
        QVPolygonalLineView::setScale(c.scale);
        auto chart = draw(c.rates, chartDates(static_cast<int>(c.rates.size())));
        EXPECT_EQ(texts(chart->valueLabels()), c.labels) << c.name;
    }
}

TEST_F(QVPolygonalLineViewTest, ScaleIgnoresZeroAndNegativeAndEndsWithTheProcess) {
    EXPECT_DOUBLE_EQ(QVPolygonalLineView::scale(), 1.0);
    QVPolygonalLineView::setScale(0.5);
    for (double ignored : {0.0, -1.0, -0.04}) QVPolygonalLineView::setScale(ignored);
    EXPECT_DOUBLE_EQ(QVPolygonalLineView::scale(), 0.5);
    // A drawing on screen keeps its axis until it is drawn again.
    auto chart = draw(repeatedRate("2.5", 7), chartDates(7));
    const auto before = texts(chart->valueLabels());
    QVPolygonalLineView::setScale(1.0);
    EXPECT_EQ(texts(chart->valueLabels()), before);
    env_.relaunch();
    EXPECT_DOUBLE_EQ(QVPolygonalLineView::scale(), 1.0);
}

TEST_F(QVPolygonalLineViewTest, GeometryFollowsThePointCount) {
    const double last = kWidth - 25;
    const double axis = last / 7;
    const double r = kHeight / 6;
    for (int n : {1, 7, 30}) {
        SCOPED_TRACE(n);
        auto chart = draw(wavyRates(n), chartDates(n));
        const auto& xs = chart->pointXs();
        ASSERT_EQ(xs.size(), static_cast<std::size_t>(n));
        // The last point closes the plot; every point lies between the axis and it.
        EXPECT_DOUBLE_EQ(xs.back(), last);
        for (double x : xs) {
            EXPECT_GE(x, axis - 1e-9);
            EXPECT_LE(x, last + 1e-9);
        }
        // The band and the area span exactly the plot, whatever the count.
        const auto band = chart->curveLayer()->path.boundingBox();
        const auto area = chart->fillLayer()->path.boundingBox();
        EXPECT_NEAR(band.x(), axis, 1e-9);
        EXPECT_NEAR(band.maxX(), last, 1e-9);
        EXPECT_NEAR(area.x(), axis, 1e-9);
        EXPECT_NEAR(area.maxX(), last, 1e-9);
        // Every grid line stays inside the view; stripes are five rows high.
        for (const auto& grid : chart->gridLayers()) {
            EXPECT_LE(grid->path.boundingBox().maxX(), kWidth);
        }
        for (const auto& stripe : chart->stripeLayers()) {
            EXPECT_DOUBLE_EQ(stripe->frame().height(), 5 * r);
            EXPECT_LE(stripe->frame().maxX(), last + 1e-9);
        }
        // Dates never overlap, and the last point always has its date.
        const auto& dates = chart->dateLabels();
        ASSERT_FALSE(dates.empty());
        for (std::size_t i = 1; i < dates.size(); ++i)
            EXPECT_LE(dates[i - 1]->frame().maxX(), dates[i]->frame().x() + 1e-9);
        EXPECT_EQ(dates.back()->text(), chartDates(n).back());
        EXPECT_DOUBLE_EQ(dates.back()->center().x, last);
        // The ball sits on the last point.
        EXPECT_DOUBLE_EQ(chart->pointImageView()->center().x, last);
    }
    // Seven points keep the classic layout: point i at i * u, the grid to 7.2 * u.
    auto seven = draw(wavyRates(7), chartDates(7));
    const double u = seven->widthUnit();
    EXPECT_DOUBLE_EQ(u, last / 7);
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(seven->pointXs()[i - 1], i * u, 1e-9);
    EXPECT_EQ(seven->dateLabels().size(), 7u);
    EXPECT_EQ(seven->stripeLayers().size(), 3u);
    EXPECT_NEAR(seven->gridLayers().back()->path.boundingBox().maxX(), 7.2 * u, 1e-9);
}

TEST_F(QVPolygonalLineViewTest, RedrawsOnlyOnNewDataAndLeavesNothingBehind) {
    auto chart = draw(wavyRates(7), chartDates(7));
    const auto curve = chart->curveLayer();
    chart->handleMoneyCurveViewWithFrame(chart->frame(), wavyRates(7), chartDates(7));
    EXPECT_EQ(chart->curveLayer(), curve);  // the same data: nothing drawn

    auto dates = chartDates(7);
    dates[3] = "12-31";
    chart->handleMoneyCurveViewWithFrame(chart->frame(), wavyRates(7), dates);
    EXPECT_NE(chart->curveLayer(), curve);  // a change in the dates alone redraws
    EXPECT_EQ(chart->dateLabels()[3]->text(), "12-31");

    chart->handleMoneyCurveViewWithFrame(chart->frame(), wavyRates(3), chartDates(3));
    // Exactly what the last drawing made is on the view: stripes, grid lines, band and
    // area; labels, ball and bubble.
    EXPECT_EQ(chart->layer().sublayers().size(),
              chart->gridLayers().size() + chart->stripeLayers().size() + 2);
    EXPECT_EQ(chart->subviews().size(),
              chart->valueLabels().size() + chart->dateLabels().size() + 2);
    EXPECT_EQ(chart->stripeLayers().size(), 1u);
    EXPECT_EQ(chart->gridLayers().size(), 3u + 6u);
    EXPECT_EQ(chart->dateLabels().size(), 3u);
}

TEST_F(QVPolygonalLineViewTest, BubbleShowsTheLastRateExactlyToFourDecimals) {
    struct Case {
        std::vector<std::string> rates;
        const char* bubble;
    };
    for (const Case& c : {Case{{"4.9", "4.2351"}, "4.2351"}, Case{{"3.1", "5.00005"}, "5.0001"},
                          Case{{"4.12345", "4.2"}, "4.2000"}, Case{{"2.5"}, "2.5000"}}) {
        auto chart = draw(c.rates, chartDates(static_cast<int>(c.rates.size())));
        ASSERT_TRUE(chart->bubbleLabel());
        EXPECT_EQ(chart->bubbleLabel()->text(), c.bubble);
        EXPECT_EQ(chart->bubbleLabel()->superview(), chart->curveBubbleView());
    }
}

TEST_F(QVPolygonalLineViewTest, ATapCallsTheBlockOnceAndNothingWithoutOne) {
    auto chart = draw(wavyRates(7), chartDates(7));
    showRoot()->view()->addSubview(chart);
    tap(chart);  // no block: nothing happens
    int taps = 0;
    chart->setHandleTapEventBlock([&taps] { ++taps; });
    tap(chart);
    EXPECT_EQ(taps, 1);
    // A redraw keeps one recogniser.
    chart->handleMoneyCurveViewWithFrame(chart->frame(), wavyRates(5), chartDates(5));
    tap(chart);
    EXPECT_EQ(taps, 2);
}

TEST_F(QVPolygonalLineViewTest, GoldenOnNarrowShortAndTallScreens) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        ui::Screen::mainScreen().setSizeClass(sizeClass);
        QVPolygonalLineView::setScale(0.3);
        auto root = showRoot();
        const double w = root->view()->bounds().width();
        auto chart = ui::View::make<QVPolygonalLineView>(ui::Rect{0, 80, w, 160});
        chart->setBackgroundColor(ui::Color::white());
        root->view()->addSubview(chart);
        chart->handleMoneyCurveViewWithFrame(
            chart->frame(), {"4.1020", "4.2350", "4.1875", "4.3120", "4.2988", "4.4010", "4.3562"},
            {"11-24", "11-25", "11-26", "11-27", "11-28", "11-29", "11-30"});
        window_->layoutIfNeeded();
        const std::string name = "rate_chart_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSecondDetails/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*chart, 2), path, name);
        window_->removeFromScreen();
        window_.reset();
    }
}
