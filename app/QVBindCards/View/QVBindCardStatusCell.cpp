/*
 * Builds and lays out a table row that tells the user a card application is in review. Its views
 * are made once in init, setBankCardCheckingType then swaps texts and asks for layout, and
 * layoutSubviews places everything by frames. The row height and the frames both come from
 * cellHeight, so they agree for a given type.
 */
#include "QVBindCards/View/QVBindCardStatusCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"

using namespace platform::ui;

namespace {
constexpr double kStatusCellMargin = 15;

std::shared_ptr<Label> makeStatusLabel(const std::string& text, double size) {
    auto label = View::make<Label>();
    label->setText(text);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    label->setNumberOfLines(0);
    return label;
}
}  // namespace

// The screen class is looked at first and the type matters only for classes 1 and 2: there type 1
// gives 505, while class 4 gives 580 for every type.
double QVBindCardStatusCell::cellHeight(QVBindCardStatusCheckingType bankCardCheckingType) {
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    if (sizeType == 1 || sizeType == 2) {
        if (bankCardCheckingType == 0) return 467;
        if (bankCardCheckingType == 1) return 505;
        return 515;
    }
    if (sizeType == 4) return 580;
    return 525;
}

void QVBindCardStatusCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    auto content = contentView();
    middleBgView = View::make<View>();
    middleBgView->setBackgroundColor(Color::white());
    content->addSubview(middleBgView);
    topTitleLabel =
        makeStatusLabel("您的绑卡申请已成功提交，审核人员会在一个工作日内完成审核。", 15);
    middleBgView->addSubview(topTitleLabel);
    bottomTitleLabel = makeStatusLabel("审核通过后，即可使用新银行卡进行交易。", 13);
    bottomTitleLabel->setHidden(true);
    middleBgView->addSubview(bottomTitleLabel);
    bottomTipLabel = makeStatusLabel(
        "您的绑卡申请已进入审核阶段，一个工作日内完成审核，审核结果会短信通知。", 12);
    bottomTipLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    content->addSubview(bottomTipLabel);
}

void QVBindCardStatusCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width > 0 ? bounds().size.width : 375;
    // Taken from the type, not from bounds. With 525 the white panel runs from 20 to 405 and the
    // tip starts at 415, just below it.
    const double height = cellHeight(bankCardCheckingType_);
    middleBgView->setFrame(
        Rect{kStatusCellMargin, 20, width - 2 * kStatusCellMargin, height - 140});
    topTitleLabel->setFrame(Rect{kStatusCellMargin, 20, width - 4 * kStatusCellMargin, 60});
    bottomTitleLabel->setFrame(Rect{kStatusCellMargin, 90, width - 4 * kStatusCellMargin, 40});
    bottomTipLabel->setFrame(
        Rect{kStatusCellMargin, height - 110, width - 2 * kStatusCellMargin, 90});
    auto& layer = middleBgView->layer();
    layer.setBorderWidth(0.6);
    layer.setBorderColor(Color::white(0.1, 0.1));
    layer.setCornerRadius(5);
    layer.setMasksToBounds(true);
    // Styled again on each layout, because the setter puts plain text into the tip.
    if (auto styled = QVMutableString::getAttributedStringWithTitle(bottomTipLabel->text(), 4))
        bottomTipLabel->setAttributedText(*styled);
}

std::shared_ptr<QVBindCardStatusCell> QVBindCardStatusCell::cellWithTableView(
    TableView& tableView) {
    // A null or a cell of another class fails the cast and falls through to a new cell.
    if (auto cell = std::dynamic_pointer_cast<QVBindCardStatusCell>(
            tableView.dequeueReusableCellWithIdentifier(kIdentifier)))
        return cell;
    return View::make<QVBindCardStatusCell>(TableViewCellStyle::Default, kIdentifier);
}

// Needs the labels made by init. The type is stored first because the layout requested at the end
// reads it for the height.
void QVBindCardStatusCell::setBankCardCheckingType(QVBindCardStatusCheckingType type) {
    bankCardCheckingType_ = type;
    if (type == 2) {
        topTitleLabel->setFont(Font::systemFont(15));
        topTitleLabel->setTextAlignment(TextAlignment::Left);
        if (auto styled = QVMutableString::getAttributedStringWithTitle(kChangeSubmittedTitle, 4))
            topTitleLabel->setAttributedText(*styled);
        else
            topTitleLabel->setText(kChangeSubmittedTitle);
        bottomTitleLabel->setHidden(false);
    }
    if (type != 0) bottomTipLabel->setText(kChangeTip);
    setNeedsLayout();
}
