/*
 * Builds the rows of the card list, lays them out for the device's screen width and turns button
 * taps into calls of the blocks set from outside. Frames are computed once in init from
 * QVDeviceInfo, not from the cell's own bounds, and there is no layoutSubviews here to redo them.
 * For a card row, setBankInfoItem then fills the views and picks what the top right corner shows,
 * and fitCategoryLabel may adjust the category to the texts just set. Each button handler holds
 * its cell weakly and locks it for the length of the call.
 */
#include "QVCreditCardPayment/View/creditCardList/QVCreditCardListCells.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kCreditCardRowMargin = 15;
constexpr double kCategoryWidth = 80;  // the card category's room beside the bank's name

// Adds the label to the parent at once, so the order of calls is also the stacking order. The
// frame is left to the caller.
std::shared_ptr<Label> creditCardRowLabel(const std::shared_ptr<View>& parent,
                                          const char* identifier, double size,
                                          std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

// The screen's width serves as the row's width because init places the views before a table has
// given the cell its size.
double creditCardRowWidth() { return QVDeviceInfo::screenWidth(); }

}  // namespace

// ---- Card row

double QVCreditCardListCell::cellHeight() { return 139 * QVDeviceInfo::uiScaleForWidth(); }

void QVCreditCardListCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto card = View::make<View>();
    card->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    card->layer().setCornerRadius(6);
    // The card is not kept in a field; layoutForScreen finds it again by this tag, so the two
    // numbers must stay equal.
    card->setTag(1);
    content->addSubview(card);

    creditCardIconImageView =
        View::make<ImageView>(platform::media::Image::named(kPlaceholderImage));
    creditCardIconImageView->setContentMode(ContentMode::ScaleAspectFit);
    creditCardIconImageView->setAccessibilityIdentifier("creditCardIcon");
    card->addSubview(creditCardIconImageView);
    creditCardNameLabel = creditCardRowLabel(card, "creditCardName", 15, 0xFF333333);
    creditCardCategoryLabel = creditCardRowLabel(card, "creditCardCategory", 12, 0xFF999999);
    creditCardNumLabel = creditCardRowLabel(card, "creditCardNumber", 18, 0xFF333333);
    repayInfoDescLabel = creditCardRowLabel(card, "creditCardRepayInfo", 13, 0xFF666666);
    repayDateRemindLabel = creditCardRowLabel(card, "creditCardRepayDate", 12, 0xFF999999);
    billDescLabel = creditCardRowLabel(card, "creditCardBillDesc", 12, 0xFF999999);
    billOverdueDesc = creditCardRowLabel(card, "creditCardBillOverdue", 12, 0xFFF25A5A);

    listClickButton = Button::buttonWithType(ButtonType::Custom);
    listClickButton->setTitle("还款", ControlStateNormal);
    listClickButton->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    listClickButton->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    listClickButton->titleLabel()->setFont(Font::systemFont(14));
    listClickButton->layer().setCornerRadius(4);
    listClickButton->setClipsToBounds(true);
    listClickButton->setAccessibilityIdentifier("creditCardRepayButton");
    card->addSubview(listClickButton);

    // Shares the top right corner with the two bill labels. setBankInfoItem shows either this
    // button or the labels, so they do not overlap.
    checkBillButton = Button::buttonWithType(ButtonType::Custom);
    checkBillButton->setTitle("导入账单", ControlStateNormal);
    checkBillButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    checkBillButton->titleLabel()->setFont(Font::systemFont(12));
    checkBillButton->setAccessibilityIdentifier("creditCardCheckBillButton");
    card->addSubview(checkBillButton);

    // The buttons belong to the cell and keep these handlers, so capturing the cell strongly would
    // keep it alive for good.
    std::weak_ptr<QVCreditCardListCell> weak =
        std::static_pointer_cast<QVCreditCardListCell>(shared_from_this());
    listClickButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->cardListClickEvent();
        },
        ControlEventTouchUpInside);
    checkBillButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->checkBillAction();
        },
        ControlEventTouchUpInside);
    // Has to come last, since it sets fonts and frames on the views created above and would
    // dereference null pointers before then.
    layoutForScreen();
}

// Places everything in the card's coordinates, with the bank area hung from the top and the
// repayment area from the bottom. At scale 1 and width 375 on a mid-size screen the card is 345 by
// 129: the number spans 47 to 71, the repayment text 77 to 95 and the date 97 to 113.
void QVCreditCardListCell::layoutForScreen() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    const double width = creditCardRowWidth();
    const double height = cellHeight();
    setFrame(Rect{0, 0, width, height});
    contentView()->setFrame(Rect{0, 0, width, height});
    const double cardWidth = width - 2 * kCreditCardRowMargin;
    const double cardHeight = height - 10;
    if (auto card = contentView()->viewWithTag(1))
        card->setFrame(Rect{kCreditCardRowMargin, 10, cardWidth, cardHeight});
    // Defaults for the mid-size screens. The small classes change only the number's font, while
    // the largest also gets a bigger icon but smaller name and category fonts.
    double iconWidth = 24;
    double numberFont = 18;
    double nameFont = 15;
    double categoryFont = 12;
    if (screen == KQVDeviceScreenSize4S || screen == KQVDeviceScreenSize5S) {
        numberFont = 16;
    } else if (screen == KQVDeviceScreenSize6Plus) {
        numberFont = 20;
        iconWidth = 30;
        nameFont = 14;
        categoryFont = 11;
    }
    creditCardNumLabel->setFont(Font::systemFont(numberFont));
    creditCardNameLabel->setFont(Font::systemFont(nameFont));
    creditCardCategoryLabel->setFont(Font::systemFont(categoryFont));
    // The bank area starts 15 × scale from the top; the repayment area ends 16 × scale from
    // the bottom.
    const double bankTop = 15 * s;
    creditCardIconImageView->setFrame(Rect{15, bankTop, iconWidth, iconWidth});
    creditCardNameLabel->setFrame(Rect{15 + iconWidth + 8, bankTop, 120, iconWidth});
    // Only a starting position, after the full 120 given to the name; fitCategoryLabel later moves
    // it up to the name as drawn.
    creditCardCategoryLabel->setFrame(
        Rect{15 + iconWidth + 8 + 120, bankTop, kCategoryWidth, iconWidth});
    // On the 320-point classes the shrunken card leaves no room for these gaps: the number
    // moves up and the repayment area down so the lines never run into each other.
    const bool narrow = screen == KQVDeviceScreenSize4S || screen == KQVDeviceScreenSize5S;
    // At a scale of 0.85, the wide gaps would end the number at 67.55 and start the repayment text
    // at 58.55, an overlap of 9. The narrow ones give 62.15 and 63.65.
    creditCardNumLabel->setFrame(
        Rect{15, bankTop + iconWidth + (narrow ? 4 : 8) * s, cardWidth - 30, narrow ? 22.0 : 24.0});
    const double repayBottom = cardHeight - (narrow ? 10 : 16) * s;
    // The 120 keeps the texts clear of the repay button: on a card 345 wide they end at 240 and
    // the button starts at 258.
    repayInfoDescLabel->setFrame(Rect{15, repayBottom - 36, cardWidth - 120, 18});
    repayDateRemindLabel->setFrame(Rect{15, repayBottom - 16, cardWidth - 120, 16});
    listClickButton->setFrame(Rect{cardWidth - 15 - 72, repayBottom - 32, 72, 30});
    billDescLabel->setFrame(Rect{cardWidth - 15 - 160, bankTop, 160, 16});
    billDescLabel->setTextAlignment(TextAlignment::Right);
    billOverdueDesc->setFrame(Rect{cardWidth - 15 - 160, bankTop + 18, 160, 16});
    billOverdueDesc->setTextAlignment(TextAlignment::Right);
    checkBillButton->setFrame(Rect{cardWidth - 15 - 80, bankTop, 80, 24});
}

// Cells are reused, so each hidden flag and the repayment colour are set in both directions;
// otherwise a row would keep the look of the card it showed before.
void QVCreditCardListCell::setBankInfoItem(const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    bankInfoItem_ = item;
    // A null item is stored, so bankInfoItem() returns null, but the views are left as they were.
    if (!item) return;
    QVImageLoader::setImageWithURL(creditCardIconImageView, item->bankIconUrl, kPlaceholderImage);
    creditCardNameLabel->setText(item->bankName);
    creditCardCategoryLabel->setText(item->creditCardCategory);
    creditCardNumLabel->setText(item->creditCardNo);
    // A failed booking is what the user must see first; the row's 还款 button beside it
    // opens the card's repayment page, which tells the rest.
    const bool failed = !item->reserveFailedDesc.empty();
    // The failure text takes the place of the usual repayment text in the same label, so the
    // colour must be chosen by the same test.
    repayInfoDescLabel->setText(failed ? item->reserveFailedDesc : item->repayInfoDesc);
    repayInfoDescLabel->setTextColor(QVColor::colorWithValue(failed ? 0xFFF25A5A : 0xFF666666));
    repayDateRemindLabel->setText(item->repayDateDesc);
    if (item->billButtonStatus == KQVCreditCardBillButtonShow) {
        checkBillButton->setHidden(false);
        billDescLabel->setHidden(true);
        billOverdueDesc->setHidden(true);
        return;
    }
    checkBillButton->setHidden(true);
    billDescLabel->setHidden(item->billDesc.empty());
    billDescLabel->setText(item->billDesc);
    billOverdueDesc->setHidden(item->billOverdueDesc.empty());
    billOverdueDesc->setText(item->billOverdueDesc);
    // Must follow the bill label's text and hidden flag, because the space left for the category
    // is worked out from both.
    fitCategoryLabel();
}

// With the name at x 47 and drawn 60 wide, the category starts at 115 and could run to 195. A bill
// text 150 wide that ends at 330 cuts that to 176, leaving a width of 61.
void QVCreditCardListCell::fitCategoryLabel() {
    // The category ("金卡") follows the bank's name as drawn and ends before the bill text,
    // which on a 320-point card reaches far to the left.
    const Rect name = creditCardNameLabel->frame();
    // Measuring against a width of 1000 gives the length of the text on one line; the minimum caps
    // it at the label's frame, where a longer name is cut off.
    const double nameWidth =
        std::min(name.width(), creditCardNameLabel->sizeThatFits(Size{1000, name.height()}).width);
    const double x = name.x() + nameWidth + 8;
    double end = x + kCategoryWidth;
    if (!billDescLabel->isHidden() && !billDescLabel->text().empty()) {
        const Rect bill = billDescLabel->frame();
        const double textWidth =
            std::min(bill.width(), billDescLabel->sizeThatFits(Size{1000, bill.height()}).width);
        // The bill text is right-aligned, so its left edge is the frame's right edge less the
        // drawn width. The 4 is a gap between the two texts.
        end = std::min(end, bill.maxX() - textWidth - 4);
    }
    const Rect category = creditCardCategoryLabel->frame();
    // The width is held at zero or more. On a card 290 wide, a bill text filling its 160 ends the
    // space at 111, before a category start of 115, and the category then takes no room instead of
    // getting a negative width.
    creditCardCategoryLabel->setFrame(
        Rect{x, category.y(), std::max(0.0, end - x), category.height()});
}

void QVCreditCardListCell::cardListClickEvent() {
    if (listClickBlock_) listClickBlock_();
}

void QVCreditCardListCell::checkBillAction() {
    // Passes the item bound last, which is null if none has been set, so the block has to allow
    // for that. The repay block takes no argument and must know its card from its own captures.
    if (checkBillBlock_) checkBillBlock_(bankInfoItem_);
}

// ---- Add row

double QVCreditCardListAddCardCell::cellHeight() { return (creditCardRowWidth() - 40) / 5 + 5; }

// At width 375 the row is (375 - 40) / 5 + 5 = 72 high. The button starts 10 down and fills the
// remaining 62, with 15 free on each side.
void QVCreditCardListAddCardCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = creditCardRowWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    contentView()->setFrame(Rect{0, 0, width, cellHeight()});
    actionButton = Button::buttonWithType(ButtonType::Custom);
    actionButton->setFrame(
        Rect{kCreditCardRowMargin, 10, width - 2 * kCreditCardRowMargin, cellHeight() - 10});
    actionButton->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    actionButton->setTitle(kTitle, ControlStateNormal);
    actionButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    actionButton->titleLabel()->setFont(Font::systemFont(16));
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    // The small screens get a slightly smaller radius because the button's height shrinks with the
    // width.
    actionButton->layer().setCornerRadius(
        screen == KQVDeviceScreenSize4S || screen == KQVDeviceScreenSize5S ? 8 : 10);
    actionButton->setClipsToBounds(true);
    actionButton->setAccessibilityIdentifier("creditCardAddButton");
    contentView()->addSubview(actionButton);
    std::weak_ptr<QVCreditCardListAddCardCell> weak =
        std::static_pointer_cast<QVCreditCardListAddCardCell>(shared_from_this());
    actionButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->addCardAction();
        },
        ControlEventTouchUpInside);
}

void QVCreditCardListAddCardCell::addCardAction() {
    if (addCardBlock_) addCardBlock_();
}

// ---- Apply row

void QVCreditCardListApplyCell::init() {
    // The button covers the whole row and gets no title here. Three touch events drive it:
    // pressing lights the arrow, while releasing inside or dragging out restores it.
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = creditCardRowWidth();
    setFrame(Rect{0, 0, width, cellHeight()});
    content->setFrame(Rect{0, 0, width, cellHeight()});
    applyButton = Button::buttonWithType(ButtonType::Custom);
    applyButton->setFrame(Rect{0, 0, width, cellHeight()});
    applyButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    applyButton->titleLabel()->setFont(Font::systemFont(14));
    applyButton->setAccessibilityIdentifier("creditCardApplyButton");
    content->addSubview(applyButton);
    rightArrowImageView = View::make<ImageView>(platform::media::Image::named(kArrowImage));
    // The arrow stands 50 right of the row's middle, whatever the title's length. At width 375
    // that is x 237.5, and y 19 centres it in the height of 50.
    rightArrowImageView->setFrame(Rect{width / 2 + 50, (cellHeight() - 12) / 2, 7, 12});
    content->addSubview(rightArrowImageView);
    // Read once, when the row is made; a later change of the flag does not reach a row that
    // already exists. Hiding the content view takes the button and arrow with it.
    content->setHidden(QVAppRoutes::shared().isShowAppleBanner());
    std::weak_ptr<QVCreditCardListApplyCell> weak =
        std::static_pointer_cast<QVCreditCardListApplyCell>(shared_from_this());
    applyButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleApplyEvent();
        },
        ControlEventTouchUpInside);
    applyButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleApplyButtonTouchDown();
        },
        ControlEventTouchDown);
    applyButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleApplyButtonTouchDragOutside();
        },
        ControlEventTouchDragOutside);
}

void QVCreditCardListApplyCell::handleApplyEvent() {
    // The block runs before the arrow is restored. The cell stays valid for the second step even
    // if the block drops the list's hold on it, because the handler's lock lasts until this
    // returns.
    if (applyBlock_) applyBlock_();
    rightArrowImageView->setImage(platform::media::Image::named(kArrowImage));
}

void QVCreditCardListApplyCell::handleApplyButtonTouchDown() {
    rightArrowImageView->setImage(platform::media::Image::named(kArrowHighlightImage));
}

void QVCreditCardListApplyCell::handleApplyButtonTouchDragOutside() {
    // Leaving the button ends the press without a release inside, so handleApplyEvent will not run
    // to restore the arrow.
    rightArrowImageView->setImage(platform::media::Image::named(kArrowImage));
}
