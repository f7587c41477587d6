/*
 * Turns a join or exit record into a ruler range in whole yuan, a start position and, for joins, a
 * warning about the limit that binds. Both setters follow one path: store title, range and base in
 * the fields, drop the old ruler, then let scrollSlider() build a new one from those fields. That
 * order matters, because the ruler takes its range when it is made and later changes to the fields
 * do not reach it. The warning views are made once in init and placed in layoutSubviews.
 */
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

namespace {

// Whole yuan as grouped money text: 1000 -> "1,000.00".
std::string rulerYuanText(std::int64_t yuan) { return QVMoney::fromFen(yuan * 100).groupedText(); }

constexpr double kRulerWarningHeight = 30;

}  // namespace

QVSevenDaysPlanVernierCaliperCell::QVSevenDaysPlanVernierCaliperCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVSevenDaysPlanVernierCaliperCell::registerNib() {
    // The name is registered once; later calls return here.
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVSevenDaysPlanVernierCaliperCell>()};
    });
}

double QVSevenDaysPlanVernierCaliperCell::cellHeight() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S ? 76 : 91;
}

void QVSevenDaysPlanVernierCaliperCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    // The 160 points are a provisional allowance for the ruler, whose real height depends on its
    // title and the width.
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight() + 160});
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    // Must match the short-row case in cellHeight(): the 76-point row leaves 10 points under the
    // warning instead of 15.
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) warningViewBottom_ = 10;
    warningView_ = View::make<View>();
    warningView_->setHidden(true);
    contentView()->addSubview(warningView_);
    warningLabel_ = View::make<Label>();
    warningLabel_->setFont(QVFont::fontSize(12));
    warningLabel_->setTextColor(QVColor::colorWithValue(0xFFF25A2B));
    warningLabel_->setTextAlignment(TextAlignment::Center);
    warningLabel_->setAccessibilityIdentifier("rulerWarningLabel");
    warningView_->addSubview(warningLabel_);
    warningButton_ = View::make<Button>();
    warningView_->addSubview(warningButton_);
}

void QVSevenDaysPlanVernierCaliperCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    // Measured up from the bottom edge: a 251-point row with a 15-point gap puts the warning at
    // 251 - 15 - 30 = 206. The max keeps it from going above the top of a row too short to hold
    // it.
    warningView_->setFrame({{0, std::max(0.0, height - warningViewBottom_ - kRulerWarningHeight)},
                            {width, kRulerWarningHeight}});
    warningLabel_->setFrame({{15, 0}, {width - 30, kRulerWarningHeight}});
    warningButton_->setFrame({{width - 40, 0}, {30, kRulerWarningHeight}});
}

void QVSevenDaysPlanVernierCaliperCell::setWarningString(std::string text) {
    warningString_ = std::move(text);
    warningLabel_->setText(warningString_);
}

// Builds the ruler from the fields as they stand at the first call and returns that same ruler
// until replaceScrollSlider() drops it. Calling this before a record is set therefore gives a
// ruler with the range 0 to 0.
std::shared_ptr<ScrollSlider> QVSevenDaysPlanVernierCaliperCell::scrollSlider() {
    if (!scrollSlider_) {
        const double width = QVDeviceInfo::screenWidth();
        scrollSlider_ = View::make<ScrollSlider>(
            Rect{0, 30, width, ScrollSlider::heightWithWidth(width, titleString_)}, titleString_, 0,
            maxAmount_, kStep, "");
        scrollSlider_->setMinInvestment(minAmount_);
        scrollSlider_->setBaseInvestment(baseAmount_);
        scrollSlider_->setAccessibilityIdentifier("sevenDaysRuler");
    }
    return scrollSlider_;
}

void QVSevenDaysPlanVernierCaliperCell::replaceScrollSlider() {
    if (!scrollSlider_) return;
    // The content view holds its own reference, so resetting the pointer alone would leave the old
    // ruler visible under the new one.
    scrollSlider_->removeFromSuperview();
    scrollSlider_.reset();
}

// The most a user can join with is the larger of the card limit and the payable amount, capped by
// the plan's balance. With single 5000, payable 12350, balance 20000 and base 100, larger and
// reachable are 12350 and the ruler ends at 12300.
void QVSevenDaysPlanVernierCaliperCell::setJoinLimits(const QVSevenDaysRulerJoinLimits& limits) {
    titleString_ = kJoinTitle;
    const std::int64_t single = limits.singleLimitMoney;
    const std::int64_t payable = limits.amountToInvest;
    const std::int64_t balance = limits.planBalance;
    const std::int64_t larger = std::max(single, payable);
    const std::int64_t reachable = std::min(larger, balance);
    baseAmount_ = limits.baseAmount;
    replaceScrollSlider();
    // With nothing left in the plan the ruler collapses to 0, and the start value below is forced
    // to 0 as well.
    if (balance == 0) {
        minAmount_ = 0;
        maxAmount_ = 0;
    } else if (limits.baseAmount > 0) {
        // The branch guarantees a positive base, so the divisions below cannot divide by zero.
        // Dividing and multiplying back rounds down to a multiple of the base.
        const std::int64_t base = limits.baseAmount;
        const std::int64_t payableOnGrid = payable / base * base;
        maxAmount_ = reachable / base * base;
        const std::int64_t minimum = limits.minInvestAmount;
        auto showWarning = [this](std::string text) {
            warningView_->setHidden(false);
            warningButton_->setHidden(true);
            setWarningString(std::move(text));
        };
        // A warning appears only when the minimum equals the reachable amount, which leaves the
        // user a single choice. The first match wins, so the balance is named before the other
        // limits. Minimum 1000, balance 1000, single 5000 and payable 3000 give reachable 1000 and
        // the balance text.
        if (minimum == reachable && minimum == balance) {
            showWarning("剩余可加入金额为" + rulerYuanText(balance) + "元");
        } else if (minimum == reachable && minimum == payableOnGrid && minimum == larger) {
            showWarning("您当日可退出资产可支付" + rulerYuanText(payableOnGrid) + "元");
        } else if (minimum == reachable && minimum == larger && minimum == single) {
            // Reached when the card limit is the larger one: minimum 3000, single 3000, payable
            // 1000 and balance 9000. If both limits are equal and on the grid, the case above has
            // already taken it.
            showWarning("您的银行卡单笔限额为" + rulerYuanText(single) + "元");
        } else {
            warningView_->setHidden(true);
        }
    }
    auto slider = scrollSlider();
    contentView()->addSubview(slider);
    slider->setType(ScrollSliderTypeJoin);
    slider->setDefaultValue(limits.minInvestAmount);
    slider->setTitle(titleString_);
    slider->setBottomLineWidth(155);
    // The current value is counted in steps of kStep, not in yuan: a minimum of 1000 starts at 10.
    // A nonzero sliderDeafaultValue_ takes precedence over the record's minimum, and the division
    // drops any part below one step.
    const std::int64_t start = balance == 0
                                   ? 0
                                   : (sliderDeafaultValue_ != 0 ? sliderDeafaultValue_ / kStep
                                                                : limits.minInvestAmount / kStep);
    slider->setCurrentValue(static_cast<double>(start), false, false);
}

void QVSevenDaysPlanVernierCaliperCell::setWithdrawItem(const QVWithdrawItem& item) {
    titleString_ = item.sliderTitle;
    // Today's maximum onto the grid of the base, so the ruler cannot pass it.
    if (item.baseAmount > 0)
        maxAmount_ = std::max<std::int64_t>(0, item.maxAssets) / item.baseAmount * item.baseAmount;
    // Set before the ruler is rebuilt, since scrollSlider() copies the base into it.
    baseAmount_ = item.baseAmount;
    replaceScrollSlider();
    auto slider = scrollSlider();
    contentView()->addSubview(slider);
    slider->setType(ScrollSliderTypeExit);
    slider->setDefaultValue(0);
    slider->setTitle(titleString_);
    slider->setBottomLineWidth(155);
    slider->setCurrentValue(0, false, false);
}

// The join record lives with the join page's data; with it present the row reads it here.
#if __has_include("QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVMinInvestAmountItem.h")
#include "QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVMinInvestAmountItem.h"

void QVSevenDaysPlanVernierCaliperCell::setMinInvestAmountItem(
    std::shared_ptr<QVMinInvestAmountItem> item) {
    // A null item is stored too, but the ruler keeps the range it had.
    joinItem_ = std::move(item);
    if (!joinItem_) return;
    QVSevenDaysRulerJoinLimits limits;
    // Each amount goes through yuan() first, because the range, the warning texts and kStep all
    // work in whole yuan.
    limits.minInvestAmount = QVMinInvestAmountItem::yuan(joinItem_->minInvestAmount);
    limits.baseAmount = QVMinInvestAmountItem::yuan(joinItem_->baseAmount);
    limits.planBalance = QVMinInvestAmountItem::yuan(joinItem_->planBalance);
    limits.amountToInvest = QVMinInvestAmountItem::yuan(joinItem_->amountToInvest);
    limits.singleLimitMoney = QVMinInvestAmountItem::yuan(joinItem_->singleLimitMoney);
    setJoinLimits(limits);
}
#endif
