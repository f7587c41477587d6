/*
 * Builds a fixed-height row with a caption on the left and a right-aligned amount on the right,
 * and fills both from one record. The labels are created in init, so it has to run before
 * layoutSubviews or setWithdrawAmountItem.
 */
#include "QVSevenDaysPlan/View/DetailWithdrawView/QVSevenDaysPlanWithdrawAmountCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

QVSevenDaysPlanWithdrawAmountCell::QVSevenDaysPlanWithdrawAmountCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVSevenDaysPlanWithdrawAmountCell::registerNib() {
    // Lets callers register repeatedly: the builder is stored only if the name is still unknown,
    // and each run of it makes a new cell.
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVSevenDaysPlanWithdrawAmountCell>()};
    });
}

void QVSevenDaysPlanWithdrawAmountCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    titleLabel_ = View::make<Label>();
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    contentView()->addSubview(titleLabel_);
    amountLabel_ = View::make<Label>();
    amountLabel_->setFont(QVFont::fontSize(15));
    amountLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    amountLabel_->setTextAlignment(TextAlignment::Right);
    amountLabel_->setAccessibilityIdentifier("sevenDaysExitMaxAmount");
    contentView()->addSubview(amountLabel_);
}

void QVSevenDaysPlanWithdrawAmountCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    // The labels split the row at its middle and keep 15 points free at the outer edges. At width
    // 375 each is 172.5 wide, and the amount ends at 360.
    titleLabel_->setFrame({{15, 0}, {width / 2 - 15, cellHeight()}});
    amountLabel_->setFrame({{width / 2, 0}, {width / 2 - 15, cellHeight()}});
}

void QVSevenDaysPlanWithdrawAmountCell::setWithdrawAmountItem(const QVWithdrawAmountItem& item) {
    titleLabel_->setText(item.maxAssetsTitle);
    // fromFen expects hundredths of a yuan, hence the factor: a maxAssets of 5000 is passed as
    // 500000.
    amountLabel_->setText(QVMoney::fromFen(item.maxAssets * 100).groupedText());
}
