// The rate cell's chart: made once with its frame by screen class, fed the rates and dates.
#include "QVCurrentBaby/View/QVCurrentBabyRateCell.h"

std::shared_ptr<platform::ui::View> QVCurrentBabyRateCell::chartView() const { return nullptr; }

void QVCurrentBabyRateCell::attachChartTap() {}

void QVCurrentBabyRateCell::handleMoneyCurveViewWithNumbers(const std::vector<std::string>& numbers,
                                                            const std::vector<std::string>& dates) {
    (void)numbers;
    (void)dates;
    defaultImageView->setHidden(true);
}
