#pragma once
// The rows of the statistics pages. Each cell is made from its interface file (the class
// name, registered by registerInterfaceFiles) and answers its height with cellHeight().
//
// Bars: a day row's bar runs from the row's left edge to its width W less a right-hand
// gap of W * (M - v) / M, v the row's value and M the largest of the list; the gap is 0
// when M is not above 0 and never leaves 0 ... W. The first day row is highlighted (the
// gradient picture "gradualchangeother" fills its bar); the others draw a grey bar.
//
// Main thread only.

#include <memory>
#include <string>

#include "QVSecondDetails/Model/QVAccumulatedModels.h"
#include "QVSecondDetails/Model/QVHistoryAnnualizedRateModels.h"
#include "QVSecondDetails/Model/QVMillionIncomeModels.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace QVStatisticsCells {
// Makes every statistics cell's interface file known to cellFromIdentifier.
void registerInterfaceFiles();
// The right-hand gap of a bar in a row W wide (see above).
double barGap(double W, double v, double M);
}  // namespace QVStatisticsCells

// A row with a bar behind a time and a figure (the day rows of two pages).
class QVStatisticsBarCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;

    // Shows the texts and sizes the bar for the value v of a list whose largest is M.
    void setBar(const std::string& time, const std::string& figure, double v, double M,
                bool highlighted);
    double barGap() const { return barGap_; }
    bool isHighlightedRow() const { return highlighted_; }

  protected:
    std::shared_ptr<platform::ui::View> barView_;
    std::shared_ptr<platform::ui::ImageView> barBackgroundImageView_;
    std::shared_ptr<platform::ui::Label> barTimeLabel_;
    std::shared_ptr<platform::ui::Label> barFigureLabel_;
    std::shared_ptr<platform::ui::View> barBackView_;

  private:
    double v_ = 0, M_ = 0, barGap_ = 0;
    bool highlighted_ = false;
};

// ---- Income per ten thousand

class QVMillionIncomeHeaderTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 118; }
    void setHeaderInfo(const QVMillionIncomeHeaderInfo& info);

    std::shared_ptr<platform::ui::Label> millionIncomeTitleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> millionIncomeLabel() const { return figureLabel_; }
    std::shared_ptr<platform::ui::ImageView> millionBgimage() const { return bgImage_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_, figureLabel_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
};

class QVMaxAndMinTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 42; }
    void setMaxAndMinInfo(const QVMillionIncomeMaxAndMinInfo& info);
    std::shared_ptr<platform::ui::Label> maxAndminLableText() const { return label_; }

  private:
    std::shared_ptr<platform::ui::Label> label_;
};

class QVMillionIncomeTableViewCell : public QVStatisticsBarCell {
  public:
    using QVStatisticsBarCell::QVStatisticsBarCell;
    static double cellHeight();
    void setMillionIncomeInfo(const QVMillionIncomeInfo& info, double maxMillionIncome,
                              bool highlighted);
    std::shared_ptr<platform::ui::View> whiteBackgroundView() const { return barBackView_; }
    std::shared_ptr<platform::ui::View> percentView() const { return barView_; }
    std::shared_ptr<platform::ui::Label> timeLabel() const { return barTimeLabel_; }
    std::shared_ptr<platform::ui::Label> millionIncomeLabel() const { return barFigureLabel_; }
    std::shared_ptr<platform::ui::ImageView> millionBackgroundImageView() const {
        return barBackgroundImageView_;
    }
    double percentViewHorizontalSpaceLayoutConstraint() const { return barGap(); }
};

// ---- Seven-days annualised rate

class QVHistoryHeaderViewTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 160; }
    void setHeaderInfo(const QVLoadHistoryAnnualizedRateHeaderInfo& info);

    std::shared_ptr<platform::ui::Label> averageYieldsTextLabel() const { return textLabel_; }
    std::shared_ptr<platform::ui::Label> averageYieldsNumberLabel() const { return numberLabel_; }
    std::shared_ptr<platform::ui::ImageView> indexImageView() const { return indexImageView_; }
    std::shared_ptr<platform::ui::Label> maxAndMinRateLabel() const { return maxAndMinLabel_; }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const { return bgImage_; }

  private:
    std::shared_ptr<platform::ui::Label> textLabel_, numberLabel_, maxAndMinLabel_;
    std::shared_ptr<platform::ui::ImageView> indexImageView_, bgImage_;
};

class QVHistoryTableViewCell : public QVStatisticsBarCell {
  public:
    using QVStatisticsBarCell::QVStatisticsBarCell;
    static double cellHeight();
    void setHistoryInfo(const QVLoadHistoryAnnualizedRateInfo& info, double maxRate,
                        bool highlighted);
    std::shared_ptr<platform::ui::View> rateView() const { return barView_; }
    std::shared_ptr<platform::ui::Label> timeLabel() const { return barTimeLabel_; }
    std::shared_ptr<platform::ui::Label> rateLabel() const { return barFigureLabel_; }
    std::shared_ptr<platform::ui::View> backView() const { return barBackView_; }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const {
        return barBackgroundImageView_;
    }
    double rightRateIntervalCons() const { return barGap(); }
};

// ---- Turnover

class QVAllVolumeHeaderTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight();
    void setHeaderInfo(const QVAccumulatedHeaderInfo& info);
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const { return bgImage_; }
    std::shared_ptr<platform::ui::Label> allVolumeLable() const { return label_; }

  private:
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> captionLabel_, label_;
};

class QVAllAccumulatedTableViewCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    void setAccumulatedInfo(const QVAccumulatedInfo& info);
    std::shared_ptr<platform::ui::Label> timeLab() const { return timeLab_; }
    std::shared_ptr<platform::ui::Label> moneyLab() const { return moneyLab_; }

  private:
    std::shared_ptr<platform::ui::Label> timeLab_, moneyLab_;
    std::shared_ptr<platform::ui::View> separator_;
};
