/*
 * Shows one questionnaire option as a text with a tick and reports taps on it. init builds the
 * label and the button and has to run before the layout, the item or the state is set, since those
 * methods use both views unchecked. A tap goes from the button through a weak reference to
 * handleSelectButtonClickEvent, which flips the state, redraws the tick and then calls the block.
 */
#include "QVWithdrawals/View/QVWithdrawalQuestionnaireCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/media/Image.h"

using namespace platform::ui;

QVWithdrawalQuestionnaireCell::QVWithdrawalQuestionnaireCell(TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Repeated calls do nothing after the first, and the registered maker builds a new cell each time
// it runs.
void QVWithdrawalQuestionnaireCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVWithdrawalQuestionnaireCell>());
        return objects;
    });
}

void QVWithdrawalQuestionnaireCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 300, cellHeight()});
    titleLabel = View::make<Label>();
    titleLabel->setFont(Font::systemFont(14));
    titleLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    contentView()->addSubview(titleLabel);
    selectButton = Button::buttonWithType(ButtonType::Custom);
    // The cell owns the button and the button keeps this closure, so a strong reference would form
    // a cycle that is never freed. shared_from_this also requires that a shared_ptr already owns
    // the cell, so this cannot move into the constructor.
    std::weak_ptr<QVWithdrawalQuestionnaireCell> weak =
        std::static_pointer_cast<QVWithdrawalQuestionnaireCell>(shared_from_this());
    selectButton->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleSelectButtonClickEvent(sender);
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(selectButton);
    // Must follow the creation of the button, whose picture it sets.
    setSelectedIndex(false);
}

void QVWithdrawalQuestionnaireCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // 72 is the left offset of 52 plus a right margin of 20.
    titleLabel->setFrame(Rect{52, 0, bounds.size.width - 72, bounds.size.height});
    // The whole row is the tick's target; its picture sits at the left.
    selectButton->setFrame(Rect{0, 0, bounds.size.width, bounds.size.height});
    // Leaves the picture 22 points of width whatever the row's width: at 375 the right inset is
    // 333, and 375 - 20 - 333 = 22.
    selectButton->setImageEdgeInsets(EdgeInsets{0, 20, 0, bounds.size.width - 42});
}

double QVWithdrawalQuestionnaireCell::cellHeight() {
    return kBaseHeight * QVDeviceInfo::uiScaleForWidth();
}

void QVWithdrawalQuestionnaireCell::setQuestionnaireItem(
    const std::shared_ptr<QVWithdrawalQuestionnaireItem>& item) {
    if (item && !item->optionName.empty()) titleLabel->setText(item->optionName);
}

// Does not call questionnaireItemBlock, so the state can be set from code without being reported
// as a tap.
void QVWithdrawalQuestionnaireCell::setSelectedIndex(bool selected) {
    selectedIndex_ = selected;
    selectButton->setImage(platform::media::Image::named(selected ? kSelectedImage : kDefaultImage),
                           ControlStateNormal);
    selectButton->setSelected(selected);
}

void QVWithdrawalQuestionnaireCell::handleSelectButtonClickEvent(Control&) {
    // The state changes before the block runs, so selectedIndex() read inside the block agrees
    // with its argument.
    setSelectedIndex(!selectedIndex_);
    if (questionnaireItemBlock) questionnaireItemBlock(selectedIndex_);
}
