/*
 * Builds and fills one row of a settings table: a title, a bottom divider and, by the item's type,
 * a disclosure arrow, a text button or a switch. The fixed subviews are created once in init,
 * while the switch waits until a type first needs it. Handing the row an item resets the shared
 * look, applies the type's differences and asks for a layout pass, which places everything from
 * the current sizes. Switch positions are read from stored state or the biometric payment list
 * rather than from the item. Taps and switch changes go out through blocks, and the row itself
 * saves nothing.
 */
#include "QVTouchID/View/QVSettingCell.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
// The right-hand button's distance from the right edge, by screen-size class.
double settingRightButtonInset() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 14;
        case KQVDeviceScreenSize6Plus:
            return 20;
        default:
            return 16;
    }
}
}  // namespace

QVSettingCell::QVSettingCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Setup that needs shared_from_this sits here and not in the constructor, because a shared_ptr
// must already own the object by then. It has to run before an item is set or a layout happens,
// since both use the subviews made here without checking them.
void QVSettingCell::init() {
    TableViewCell::init();
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    setBackgroundColor(Color::white());

    titleLabel_ = View::make<Label>();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xff333333));
    contentView()->addSubview(titleLabel_);

    // The cell owns the button and the button keeps the handler, so a strong pointer in the
    // handler would form a cycle and the cell would never be freed.
    std::weak_ptr<QVSettingCell> weak =
        std::static_pointer_cast<QVSettingCell>(View::shared_from_this());
    rightDescButton_ = Button::buttonWithType(ButtonType::Custom);
    rightDescButton_->setTitleColor(QVColor::colorWithValue(0xffC8A556), ControlStateNormal);
    rightDescButton_->setTitleColor(QVColor::colorWithValue(0xffD9C295), ControlStateHighlighted);
    rightDescButton_->titleLabel()->setFont(QVFont::fontSize(15));
    rightDescButton_->setAccessibilityIdentifier("rightDescButton");
    rightDescButton_->setHidden(true);
    rightDescButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleRightDescButtonEvent();
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(rightDescButton_);

    auto divider = View::make<ImageView>();
    divider->setImage(platform::media::Image::named("line_width"));
    divider_ = divider;
    divider_->setBackgroundColor(QVColor::colorWithValue(0xffe5e5e5));
    contentView()->addSubview(divider_);
    setNeedsLayout();
}

// Creates the switch on first use and returns the same one afterwards, so a row that is filled
// many times still has a single change handler.
std::shared_ptr<Switch> QVSettingCell::rightSwitch() {
    if (!rightSwitch_) {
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
    }
    return rightSwitch_;
}

void QVSettingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto size = bounds().size;
    const auto content = contentView()->bounds().size;
    titleLabel_->setFrame({15, 0, content.width - 30, content.height});
    // The button must be fitted to its current title before its size is read. With a content area
    // 320 wide and 44 high, an inset of 14 and a fitted size of 60 by 30, it lands at x = 320 - 14
    // - 60 = 246 and y = (44 - 30) / 2 = 7.
    rightDescButton_->sizeToFit();
    const auto buttonSize = rightDescButton_->frame().size;
    rightDescButton_->setFrame({content.width - settingRightButtonInset() - buttonSize.width,
                                (content.height - buttonSize.height) / 2, buttonSize.width,
                                buttonSize.height});
    // Measured from the whole cell, not the content view, so the line does not depend on the room
    // an accessory takes.
    divider_->setFrame({16, size.height - 1, size.width, 1});
}

// The cast gives null both when the table has no cell to reuse and when the cell is of another
// class; either way a new one is made.
std::shared_ptr<QVSettingCell> QVSettingCell::cellWithTableView(TableView& tableView) {
    if (auto reused = std::dynamic_pointer_cast<QVSettingCell>(
            tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return View::make<QVSettingCell>();
}

// A null item is stored, but the row keeps its previous look because the function returns before
// touching any view.
void QVSettingCell::setSettingItem(std::shared_ptr<QVSettingItem> item) {
    settingItem_ = std::move(item);
    if (!settingItem_) return;
    titleLabel_->setText(settingItem_->title);

    // The common look.
    setBackgroundColor(Color::white());
    // Rows are reused, so whatever a type below may change is put back first. Without this, a row
    // that last showed a tip would keep its size 13 grey title, clear background and hidden
    // divider.
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xff333333));
    divider_->setHidden(false);
    rightDescButton_->setHidden(true);

    const auto type = settingItem_->settingUIType;
    // The switch is set before it is attached, and its position is read again each time an item is
    // set, so refilling the row brings it back to the stored state.
    auto showSwitch = [this](bool on) {
        setAccessoryType(TableViewCellAccessoryType::None);
        setSelectionStyle(TableViewCellSelectionStyle::None);
        auto control = rightSwitch();
        control->setOn(on);
        setAccessoryView(control);
    };
    switch (type) {
        case QVSettingUITypeNormal:
            break;
        case QVSettingUITypeTips:
            setAccessoryView(nullptr);
            setSelectionStyle(TableViewCellSelectionStyle::None);
            titleLabel_->setFont(QVFont::fontSize(13));
            titleLabel_->setTextColor(QVColor::colorWithValue(0xff666666));
            setBackgroundColor(Color::clear());
            divider_->setHidden(true);
            break;
        case QVSettingUITypeArrow:
        case QVSettingUITypeModifyPassword:
        case QVSettingUITypeFindPassword:
        case QVSettingUITypeChangePhone:
        case QVSettingUITypeTouchIDSetting:
            setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
            setAccessoryView(nullptr);
            setSelectionStyle(TableViewCellSelectionStyle::Default);
            break;
        case QVSettingUITypeThirdPartyBind:
            setAccessoryType(TableViewCellAccessoryType::None);
            setAccessoryView(nullptr);
            setSelectionStyle(TableViewCellSelectionStyle::None);
            rightDescButton_->setHidden(false);
            divider_->setHidden(true);
            break;
        case QVSettingUITypeGestureCode:
            showSwitch(QVBaseLibCommon::stateBoolForKey(KQVSettingGestureCodeKey));
            break;
        case QVSettingUITypeShake:
            showSwitch(QVBaseLibCommon::stateBoolForKey(KQVSettingShakeKey));
            break;
        case QVSettingUITypePushNotice:
            showSwitch(QVBaseLibCommon::stateBoolForKey(KQVSettingPushSwitchKey));
            divider_->setHidden(true);
            break;
        case QVSettingUITypeTouchIDUnlock:
            showSwitch(QVBaseLibCommon::stateBoolForKey(KQVSettingTouchIDKey));
            break;
        case QVSettingUITypeTouchIDPayment:
            // By its declaration this query may also move the user to the end of the device list,
            // so filling the row can change that order.
            showSwitch(QVTouchID::touchIDPaymentAvailable());
            break;
        default:
            setAccessoryType(TableViewCellAccessoryType::None);
            setAccessoryView(nullptr);
            setSelectionStyle(TableViewCellSelectionStyle::Default);
            break;
    }
    // The title and button are placed by content size, which the accessory chosen above can alter.
    setNeedsLayout();
}

// Passes on the position after the change. The block check matters because calling an empty
// std::function throws.
void QVSettingCell::handleSwitchValueChanged() {
    if (switchChangeBlock_ && rightSwitch_) switchChangeBlock_(rightSwitch_->isOn());
}

void QVSettingCell::handleRightDescButtonEvent() {
    if (rightDescButtonBlock_) rightDescButtonBlock_();
}
