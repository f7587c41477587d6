#include "QVTouchID/View/QVSettingCell.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVTouchID/QVTouchID.h"

using namespace platform::ui;

QVSettingCell::QVSettingCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVSettingCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});

    titleLabel_ = View::make<Label>();
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xff333333));
    contentView()->addSubview(titleLabel_);

    rightSwitch_ = View::make<Switch>();
    rightSwitch_->setOnTintColor(QVColor::mainColor());
    rightSwitch_->setAccessibilityIdentifier("rightSwitch");
    std::weak_ptr<QVSettingCell> weak =
        std::static_pointer_cast<QVSettingCell>(View::shared_from_this());
    rightSwitch_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleSwitchValueChanged();
        },
        ControlEventValueChanged);
    contentView()->addSubview(rightSwitch_);

    divider_ = View::make<View>();
    divider_->setBackgroundColor(QVColor::colorWithValue(0xffe5e5e5));
    contentView()->addSubview(divider_);
    setNeedsLayout();
}

void QVSettingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto size = contentView()->bounds().size;
    const auto switchSize = rightSwitch_->frame().size;
    titleLabel_->setFrame({15, 0, size.width - 30 - switchSize.width, size.height});
    rightSwitch_->setFrame({size.width - 15 - switchSize.width,
                            (size.height - switchSize.height) / 2, switchSize.width,
                            switchSize.height});
    divider_->setFrame({15, size.height - 0.5, size.width - 15, 0.5});
}

std::shared_ptr<QVSettingCell> QVSettingCell::cellWithTableView(TableView& tableView) {
    if (auto reused = std::dynamic_pointer_cast<QVSettingCell>(
            tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return View::make<QVSettingCell>();
}

void QVSettingCell::setSettingItem(std::shared_ptr<QVSettingItem> item) {
    settingItem_ = std::move(item);
    if (!settingItem_) return;
    titleLabel_->setText(settingItem_->title);
    if (settingItem_->settingUIType == QVSettingUITypeTouchIDUnlock) {
        rightSwitch_->setOn(QVBaseLibCommon::stateBoolForKey("QVTouchIDKey"));
    } else if (settingItem_->settingUIType == QVSettingUITypeTouchIDPayment) {
        rightSwitch_->setOn(QVTouchID::touchIDPaymentAvailable());
    }
}

void QVSettingCell::handleSwitchValueChanged() {
    if (switchChangeBlock_) switchChangeBlock_();
}
