/*
 * Builds three table rows whose labels and controls are created and placed once, in init(), from
 * the screen width and each row's fixed height. None of these cells overrides layoutSubviews, so
 * the frames given here are not worked out again for another width. Input takes one path in all
 * three: the control or tap recognizer calls the cell's action method through a weak pointer, and
 * that method calls the page's block if one is set.
 */
#include "QVCreditCardPayment/View/creditCardManage/QVCreditCardManageCells.h"

#include <string>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> creditCardManageLeftLabel(TableViewCell& cell, const char* text,
                                                 const char* identifier) {
    // The height of 50 repeats the cellHeight() of the two rows that use this helper; change them
    // together or the title is no longer centred in its row.
    auto label = View::make<Label>(Rect{15, 0, 160, 50});
    label->setText(text);
    label->setFont(Font::systemFont(15));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    label->setAccessibilityIdentifier(identifier);
    cell.contentView()->addSubview(label);
    return label;
}

// Sizes the cell and its content view alike and paints the content white. A row that wants another
// background has to set it after this call.
void creditCardManageRowFrame(TableViewCell& cell, double height) {
    const double width = QVDeviceInfo::screenWidth();
    cell.setFrame(Rect{0, 0, width, height});
    cell.contentView()->setFrame(Rect{0, 0, width, height});
    cell.contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
}

}  // namespace

// The day goes in as given, without padding: 5 gives "每月5日".
std::string QVCreditCardRemindDayText(long day) { return "每月" + std::to_string(day) + "日"; }

void QVCreditCardManageRemindSwitchCell::init() {
    TableViewCell::init();
    creditCardManageRowFrame(*this, cellHeight());
    leftLabel = creditCardManageLeftLabel(*this, "还款提醒", "creditCardRemindLabel");
    remindSwitch = View::make<Switch>();
    const double width = QVDeviceInfo::screenWidth();
    // Ends 15 points from the right edge and is centred in height: on a 375-point screen x is 309,
    // and y is (50 - 31) / 2 = 9.5.
    remindSwitch->setFrame(Rect{width - 15 - 51, (cellHeight() - 31) / 2, 51, 31});
    remindSwitch->setOnTintColor(QVColor::colorWithValue(0xFFC8A556));
    remindSwitch->setAccessibilityIdentifier("creditCardRemindSwitch");
    contentView()->addSubview(remindSwitch);
    // The cell owns the switch and the switch holds the handler, so a strong pointer here would
    // form a cycle and keep the cell alive. shared_from_this() also needs a shared_ptr to own the
    // cell already, so init() cannot run from a constructor.
    std::weak_ptr<QVCreditCardManageRemindSwitchCell> weak =
        std::static_pointer_cast<QVCreditCardManageRemindSwitchCell>(shared_from_this());
    remindSwitch->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->switchAction();
        },
        ControlEventValueChanged);
}

void QVCreditCardManageRemindSwitchCell::switchAction() {
    // Reads the switch at the time of the call, so the block gets the state after the user's
    // change.
    if (switchBlock_) switchBlock_(remindSwitch->isOn());
}

void QVCreditCardManageRemindDateCell::init() {
    TableViewCell::init();
    creditCardManageRowFrame(*this, cellHeight());
    leftLabel = creditCardManageLeftLabel(*this, "提醒日期", "creditCardRemindDateTitle");
    const double width = QVDeviceInfo::screenWidth();
    remindDatelabel = View::make<Label>(Rect{width - 15 - 150, 0, 150, cellHeight()});
    remindDatelabel->setFont(Font::systemFont(15));
    remindDatelabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    remindDatelabel->setTextAlignment(TextAlignment::Right);
    remindDatelabel->setAccessibilityIdentifier("creditCardRemindDateLabel");
    contentView()->addSubview(remindDatelabel);
    setAccessibilityIdentifier("creditCardRemindDateRow");
    std::weak_ptr<QVCreditCardManageRemindDateCell> weak =
        std::static_pointer_cast<QVCreditCardManageRemindDateCell>(shared_from_this());
    // The recognizer sits on the cell itself, so the whole row responds and not just the date
    // label.
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->selectedAction();
    }));
}

void QVCreditCardManageRemindDateCell::selectedAction() {
    if (remindDateBlock_) remindDateBlock_();
}

void QVCreditCardManageDeleteCell::init() {
    TableViewCell::init();
    creditCardManageRowFrame(*this, cellHeight());
    // Has to follow creditCardManageRowFrame, which has just painted the content view white.
    contentView()->setBackgroundColor(Color::clear());
    setBackgroundColor(Color::clear());
    const double width = QVDeviceInfo::screenWidth();
    // Leaves 40 points above the button and, with the row height of 100, 12 below it.
    deleteButton = View::make<QVCommonButton>(Rect{15, 40, width - 30, 48});
    deleteButton->setCommonButtonStyle(0);
    deleteButton->setTitle("删除信用卡", ControlStateNormal);
    deleteButton->setAccessibilityIdentifier("creditCardDeleteButton");
    contentView()->addSubview(deleteButton);
    std::weak_ptr<QVCreditCardManageDeleteCell> weak =
        std::static_pointer_cast<QVCreditCardManageDeleteCell>(shared_from_this());
    deleteButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->deleteAction();
        },
        ControlEventTouchUpInside);
}

void QVCreditCardManageDeleteCell::deleteAction() {
    if (deleteBlock_) deleteBlock_();
}
