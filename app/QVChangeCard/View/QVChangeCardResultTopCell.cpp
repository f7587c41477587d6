/*
 * Builds the success row in code: a heading, a bank icon, a card label and a back button, stacked
 * with hand-set frames derived from the screen width. init creates the views and leaves the icon,
 * the label's text and the button's action to the row's owner, who reaches them through the public
 * members. layoutSubviews then styles the button on each layout pass. cardText touches no view and
 * can be called without a cell.
 */
#include "QVChangeCard/View/QVChangeCardResultTopCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"

using namespace platform::ui;

QVChangeCardResultTopCell::QVChangeCardResultTopCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardResultTopCell::registerNib() {
    QVRegisterViewNib<QVChangeCardResultTopCell>(kReuseIdentifier);
}

std::string QVChangeCardResultTopCell::cardText(const std::string& bankName,
                                                const std::string& cardNumber) {
    // The size test also protects the subtraction below: with 3 characters, 3 - 4 would wrap to a
    // huge unsigned position and substr would throw. "6222021234567890" gives "(7890)" after the
    // bank's name.
    if (bankName.empty() || cardNumber.size() <= 4) return "";
    return bankName + " (" + cardNumber.substr(cardNumber.size() - 4) + ")";
}

void QVChangeCardResultTopCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double W = QVDeviceInfo::screenWidth();
    setFrame(Rect{0, 0, W, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    auto done = View::make<Label>(Rect{0, 40, W, 24});
    done->setText("银行卡更换成功");
    done->setFont(QVFont::fontSize(18));
    done->setTextColor(QVColor::colorWithValue(0xFF333333));
    done->setTextAlignment(TextAlignment::Center);
    content->addSubview(done);
    // Centres the 48-point icon: on a 375-point screen its left edge is at 163.5.
    bankcardIconImageView = View::make<ImageView>(Rect{(W - 48) / 2, 96, 48, 48});
    content->addSubview(bankcardIconImageView);
    bankcardLabel = View::make<Label>(Rect{20, 160, W - 40, 22});
    bankcardLabel->setFont(QVFont::fontSize(15));
    bankcardLabel->setTextColor(QVColor::colorWithValue(0xFF666666));
    bankcardLabel->setTextAlignment(TextAlignment::Center);
    bankcardLabel->setAccessibilityIdentifier("changeCardResultCardLabel");
    content->addSubview(bankcardLabel);
    backButton = View::make<Button>(Rect{20, 230, W - 40, 44});
    backButton->setTitle("返回银行卡列表", ControlStateNormal);
    backButton->setAccessibilityIdentifier("changeCardResultBackButton");
    content->addSubview(backButton);
}

void QVChangeCardResultTopCell::layoutSubviews() {
    // init must have run before the first layout, because backButton is null until then.
    TableViewCell::layoutSubviews();
    // The app's common filled button.
    backButton->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    backButton->setTitleColor(Color::white(), ControlStateNormal);
    backButton->layer().setCornerRadius(4);
}
