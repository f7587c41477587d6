// The rate cell's chart: made once, with its frame by screen class, then fed the rates and
// dates of each record.
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVCurrentBaby/View/QVCurrentBabyRateCell.h"
#include "QVSecondDetails/View/QVPolygonalLineView.h"

using namespace platform::ui;

namespace {
struct RateChartFrame {
    double x, y, w, d;
};

RateChartFrame rateChartFrameForScreen() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return {15, 50, 20, 65};
        case KQVDeviceScreenSize6Plus:
            return {5, 50, 25, 55};
        case KQVDeviceScreenSizeX:
            return {10, 69, 20, 70};
        default:
            return {10, 50, 20, 70};
    }
}
}  // namespace

std::shared_ptr<View> QVCurrentBabyRateCell::chartView() const { return oldUserRateView; }

void QVCurrentBabyRateCell::attachChartTap() {
    if (!oldUserRateView) return;
    std::weak_ptr<QVCurrentBabyRateCell> weak =
        std::static_pointer_cast<QVCurrentBabyRateCell>(shared_from_this());
    oldUserRateView->setHandleTapEventBlock([weak] {
        if (auto self = weak.lock()) self->handleOldUserRateViewTapEvent();
    });
}

void QVCurrentBabyRateCell::handleMoneyCurveViewWithNumbers(const std::vector<std::string>& numbers,
                                                            const std::vector<std::string>& dates) {
    defaultImageView->setHidden(true);
    if (oldUserRateView) oldUserRateView->setHidden(false);
    if (!oldUserRateView) {
        // The cell's own height when the chart is made; the frame is kept for the cell's life.
        const auto f = rateChartFrameForScreen();
        const double h = bounds().size.height;
        oldUserRateView = View::make<QVPolygonalLineView>(
            Rect{f.x, f.y, QVDeviceInfo::screenWidth() - f.w, h - f.d});
        oldUserRateView->setAccessibilityIdentifier("currentBabyRateChart");
        addSubview(oldUserRateView);
    }
    oldUserRateView->handleMoneyCurveViewWithFrame(oldUserRateView->frame(), numbers, dates);
}
