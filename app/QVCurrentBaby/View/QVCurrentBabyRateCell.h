#pragma once
// The rate row of the current product page's full layout: a title, the rate history chart
// (created once, with a frame by screen class, then kept for the cell's life), a picture
// that stands in for the chart when there is nothing to draw, and a guarantee and a
// question button. Taps go out through three copied blocks; the cell records no analytics.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVPolygonalLineView;

class QVCurrentBabyRateCell : public platform::ui::TableViewCell {
  public:
    using EventBlock = std::function<void()>;
    static constexpr const char* kReuseIdentifier = "QVCurrentBabyRateCell";

    QVCurrentBabyRateCell();
    void init() override;
    void awakeFromNib();

    // 0.56 × the screen width on screens wider than 375; else 229 on class 5, else 210.
    static double cellHeight();

    void setCurrentBabyRatesItem(const std::shared_ptr<QVCurrentBabyRatesItem>& item);
    void handleMoneyCurveViewWithNumbers(const std::vector<std::string>& numbers,
                                         const std::vector<std::string>& dates);
    void handleOverallGuaranteeButtonEvent(QVSender sender = nullptr);
    void handleQuestionButtonEvent(QVSender sender = nullptr);
    void handleOldUserRateViewTapEvent();

    std::shared_ptr<platform::ui::Label> topTitleLabel;
    std::shared_ptr<platform::ui::ImageView> questionImageView;
    std::shared_ptr<platform::ui::ImageView> defaultImageView;
    std::shared_ptr<QVPolygonalLineView> oldUserRateView;
    std::shared_ptr<platform::ui::LayoutConstraint> topTitleLabelTopConstraint;
    std::shared_ptr<QVCurrentBabyRatesItem> currentBabyRatesItem;
    EventBlock currentBabyOverallGuaranteeEventBlock;
    EventBlock currentBabyQuestionEventBlock;
    EventBlock currentBabyOldUserRateViewTapEventBlock;

    std::shared_ptr<platform::ui::Button> overallGuaranteeButton;
    std::shared_ptr<platform::ui::Button> questionButton;

  private:
    // The chart as a view (null before it is made).
    std::shared_ptr<platform::ui::View> chartView() const;
    // The chart's taps call handleOldUserRateViewTapEvent (the cell held weakly).
    void attachChartTap();
};
