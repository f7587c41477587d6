#pragma once
// QVSevenDaysPlanVernierCaliperCell
// The amount ruler row of the seven-days join and exit pages: the scroll slider and a
// warning line under it. Each record set replaces the ruler, so a reused row always shows
// the range of its latest record (and all the ruler's flags start clear).
//
// Amounts are whole yuan. The page is the ruler's delegate (set it after the record).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVSevenDaysPlan/Model/ItemModel/WithdrawInfo/QVWithdrawItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollSlider.h"
#include "platform/ui/TableViewCell.h"

struct QVMinInvestAmountItem;

// The join limits the ruler is set up from, whole yuan (the fields of the join record).
struct QVSevenDaysRulerJoinLimits {
    std::int64_t minInvestAmount = 0;
    std::int64_t baseAmount = 0;
    std::int64_t planBalance = 0;
    std::int64_t amountToInvest = 0;
    std::int64_t singleLimitMoney = 0;
};

class QVSevenDaysPlanVernierCaliperCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSevenDaysPlanVernierCaliperCell";
    static constexpr const char* kJoinTitle = "本次加入金额(元)";
    static constexpr std::int64_t kStep = 100;

    explicit QVSevenDaysPlanVernierCaliperCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();

    // 76 on 320-point-wide screens (classes 1 and 2), else 91; the ruler's own height is
    // added by the page.
    static double cellHeight();

    // Joining: range, warning and start value from the join record.
    void setMinInvestAmountItem(std::shared_ptr<QVMinInvestAmountItem> item);
    std::shared_ptr<QVMinInvestAmountItem> minInvestAmountItem() const { return joinItem_; }
    // The same from the limits themselves (what setMinInvestAmountItem does).
    void setJoinLimits(const QVSevenDaysRulerJoinLimits& limits);
    // Exiting: title, range (today's maximum on the grid of the base), value 0.
    void setWithdrawItem(const QVWithdrawItem& item);

    // Created on first use with the current range; replaced by each record.
    std::shared_ptr<platform::ui::ScrollSlider> scrollSlider();
    bool hasScrollSlider() const { return scrollSlider_ != nullptr; }

    const std::string& titleString() const { return titleString_; }
    std::int64_t minAmount() const { return minAmount_; }
    std::int64_t maxAmount() const { return maxAmount_; }
    std::int64_t baseAmount() const { return baseAmount_; }
    std::int64_t sliderDeafaultValue() const { return sliderDeafaultValue_; }
    void setSliderDeafaultValue(std::int64_t v) { sliderDeafaultValue_ = v; }

    const std::string& warningString() const { return warningString_; }
    void setWarningString(std::string text);
    std::shared_ptr<platform::ui::View> warningView() const { return warningView_; }
    std::shared_ptr<platform::ui::Label> warningLabel() const { return warningLabel_; }
    std::shared_ptr<platform::ui::Button> warningButton() const { return warningButton_; }
    double warningViewBottomConstraint() const { return warningViewBottom_; }

  private:
    void replaceScrollSlider();

    std::shared_ptr<QVMinInvestAmountItem> joinItem_;
    std::string titleString_;
    std::int64_t minAmount_ = 0;
    std::int64_t maxAmount_ = 0;
    std::int64_t baseAmount_ = 0;
    std::int64_t sliderDeafaultValue_ = 0;
    std::string warningString_;
    double warningViewBottom_ = 15;
    std::shared_ptr<platform::ui::ScrollSlider> scrollSlider_;
    std::shared_ptr<platform::ui::View> warningView_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    std::shared_ptr<platform::ui::Button> warningButton_;
};
