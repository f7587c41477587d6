/*
 * Lays out one 50-point bank row with frames worked out by hand. init builds the logo and two
 * labels but gives only the logo a frame. layoutSubviews then splits the row between name and
 * limit from the measured width of their texts. cellWithTableView hands out a reused row or a new
 * one, so the caller has to fill logo and texts each time.
 */
#include "QVBindCards/View/QVSupportBandCardListCell.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

void QVSupportBandCardListCell::init() {
    TableViewCell::init();
    setBackgroundColor(Color::white());
    auto content = contentView();
    // 13 points above and below the 24-point logo centre it in the 50-point row.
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
    // A row that has no width yet is laid out as if it were 345 points wide.
    const double width = bounds().size.width > 0 ? bounds().size.width : 345;
    // On the 320-point phones the panel leaves the limit 65 points: a longer limit takes
    // room from the name's side, as far as the name's own text allows.
    const double name = std::min(110.0, bankNameLabel->intrinsicContentSize().width);
    // The limit gets at least width - 175, which leaves the name 105. On a 240-point row that is
    // 65; with a 60-point name and a 100-point limit text, 110 points are free, so the limit gets
    // 100 and the name 70.
    const double limit = std::max(
        width - 175,
        std::min(bankLimitAmountLabel->intrinsicContentSize().width, width - 15 - 50 - name - 5));
    bankNameLabel->setFrame(
        Rect{50, 0, std::min(110.0, width - 15 - limit - 5 - 50), cellHeight()});
    bankLimitAmountLabel->setFrame(Rect{width - 15 - limit, 0, limit, cellHeight()});
}

std::shared_ptr<QVSupportBandCardListCell> QVSupportBandCardListCell::cellWithTableView(
    TableView& tableView) {
    // The cast gives null both for an empty reuse queue and for a cell of another class, and
    // either way a new row is made.
    if (auto cell = std::dynamic_pointer_cast<QVSupportBandCardListCell>(
            tableView.dequeueReusableCellWithIdentifier(kIdentifier)))
        return cell;
    return View::make<QVSupportBandCardListCell>(TableViewCellStyle::Default, kIdentifier);
}
