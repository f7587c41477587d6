#include "QVBindCards/View/QVSupportBandCardListCell.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

void QVSupportBandCardListCell::init() {
    TableViewCell::init();
    setBackgroundColor(Color::white());
    auto content = contentView();
    bankLogoImageView = View::make<ImageView>(Rect{15, 13, 24, 24});
    content->addSubview(bankLogoImageView);
    bankNameLabel = View::make<Label>();
    bankNameLabel->setFont(QVFont::fontSize(15));
    bankNameLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    content->addSubview(bankNameLabel);
    bankLimitAmountLabel = View::make<Label>();
    bankLimitAmountLabel->setFont(QVFont::fontSize(11));
    bankLimitAmountLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    bankLimitAmountLabel->setTextAlignment(TextAlignment::Right);
    content->addSubview(bankLimitAmountLabel);
}

void QVSupportBandCardListCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width > 0 ? bounds().size.width : 345;
    bankNameLabel->setFrame(Rect{50, 0, 110, cellHeight()});
    bankLimitAmountLabel->setFrame(Rect{160, 0, width - 175, cellHeight()});
}

std::shared_ptr<QVSupportBandCardListCell> QVSupportBandCardListCell::cellWithTableView(
    TableView& tableView) {
    if (auto cell = std::dynamic_pointer_cast<QVSupportBandCardListCell>(
            tableView.dequeueReusableCellWithIdentifier(kIdentifier)))
        return cell;
    return View::make<QVSupportBandCardListCell>(TableViewCellStyle::Default, kIdentifier);
}
