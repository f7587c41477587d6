/*
 * Builds the rows of the withdrawal page: the bank and amount head, the banner, two lines of text
 * and the buttons. Makers for the cells are registered under their reuse identifiers while the
 * program's static objects are set up. A cell creates its views in init, which must run before any
 * layout or record setter touches them. Records flow in through the setters, and taps and edits
 * flow out through blocks that are looked up when the event happens, so they may be set or
 * replaced after init.
 */
#include "QVWithdrawals/View/QVWithdrawalsCells.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVWithdrawals/Model/QVWithdrawalAmountRules.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

// Used on both sides, so the content of a 375-point row is 375 - 2 * 15 = 345 points wide.
constexpr double kWithdrawalSideInset = 15;
constexpr std::uint32_t kWithdrawalTextColor = 0xFF333333;
constexpr std::uint32_t kWithdrawalGreyColor = 0xFF999999;
constexpr std::uint32_t kWithdrawalWarningColor = 0xFFFF5A5A;
constexpr std::uint32_t kWithdrawalTipBackground = 0xFFFFF7E6;

// T needs a kReuseIdentifier and must be creatable without arguments. The hasNib test makes a
// second registration of the same cell do nothing.
template <class T>
void registerWithdrawalCell() {
    if (QVBaseUICommon::hasNib(T::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(T::kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<T>());
        return objects;
    });
}

// The comma expression runs the registration and then yields true, so initializing this constant
// is what registers the cells. It happens during static initialization, which means the registry
// behind QVBaseUICommon has to be usable that early.
const bool kWithdrawalsCellsRegistered = (QVRegisterWithdrawalsCellNibs(), true);

// Gives event closures a reference that does not keep the cell alive; a strong one would form a
// cycle, since the cell owns the controls that hold the closures. Call it from init or later:
// shared_from_this needs a shared_ptr that already owns the cell, which is not so in the
// constructor.
template <class T>
std::weak_ptr<T> weakCell(T* cell) {
    return std::static_pointer_cast<T>(cell->shared_from_this());
}

// Common setup of the cells here. The void cast has no effect beyond naming the registration flag,
// so the flag counts as used. The 375-point width is just a starting size, as the layout methods
// work from the actual bounds.
void prepareWithdrawalCell(TableViewCell& cell, double height, bool white = true) {
    (void)kWithdrawalsCellsRegistered;
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    // The cell and its content view get the same colour. With white set to false both are clear,
    // so what lies behind the row shows through.
    const auto background = white ? QVColor::colorWithValue(0xFFFFFFFF) : Color::clear();
    cell.setBackgroundColor(background);
    cell.contentView()->setBackgroundColor(background);
    cell.setFrame(Rect{0, 0, 375, height});
}

std::shared_ptr<Label> makeWithdrawalLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

}  // namespace

// Each cell type that is made by its reuse identifier needs a line here. Calling this again is
// harmless because every registration first looks for an existing one.
void QVRegisterWithdrawalsCellNibs() {
    registerWithdrawalCell<QVWithDrawalsNormalHeadCell>();
    registerWithdrawalCell<QVWithdrawalOperationCell>();
    registerWithdrawalCell<QVWithdrawalModeTipCell>();
    registerWithdrawalCell<QVWithdrawalsWarningCell>();
    registerWithdrawalCell<QVWithdrawalsBtnCell>();
}

// ---- Head

QVWithDrawalsNormalHeadCell::QVWithDrawalsNormalHeadCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Creates the views with no frames; positions come from layoutSubviews and texts from the record
// setter.
void QVWithDrawalsNormalHeadCell::init() {
    TableViewCell::init();
    prepareWithdrawalCell(*this, cellHeight());
    auto content = contentView();

    bankIconImageView = View::make<ImageView>();
    content->addSubview(bankIconImageView);
    bankLabel = makeWithdrawalLabel(15, kWithdrawalTextColor);
    bankLabel->setAccessibilityIdentifier("withdrawalBank");
    content->addSubview(bankLabel);

    auto assetsTitle = makeWithdrawalLabel(13, kWithdrawalGreyColor);
    assetsTitle->setText("可转出金额");
    // The title and the separator line are not kept as members. layoutSubviews finds them again by
    // tags 1 and 2, so these tags must stay distinct within the content view.
    assetsTitle->setTag(1);
    content->addSubview(assetsTitle);
    assetsLabel = makeWithdrawalLabel(13, kWithdrawalTextColor);
    assetsLabel->setAccessibilityIdentifier("withdrawalAssets");
    content->addSubview(assetsLabel);

    unitLabel = makeWithdrawalLabel(24, kWithdrawalTextColor);
    unitLabel->setText("¥");
    content->addSubview(unitLabel);

    inputTextField = View::make<QVTextField>();
    inputTextField->setTextFieldType(5);
    inputTextField->setKeyboardType(KeyboardType::DecimalPad);
    inputTextField->setFont(Font::systemFont(kQVWithdrawalAmountFontSize));
    inputTextField->setTextColor(QVColor::colorWithValue(kWithdrawalTextColor));
    inputTextField->setAccessibilityIdentifier("withdrawalAmount");
    auto weak = weakCell(this);
    // Makes the cell the field's delegate, which is how edits arrive at textField below.
    inputTextField->setDelegate(weak.lock());
    inputTextField->addTarget(
        [weak](Control&) {
            // Both tests are needed: the cell may be gone when the event fires, and the page may
            // not have set a block.
            auto self = weak.lock();
            if (self && self->normalHeadCellTextFieldValueChangedBlock)
                self->normalHeadCellTextFieldValueChangedBlock(self->inputTextField);
        },
        ControlEventEditingChanged);
    content->addSubview(inputTextField);

    auto line = View::make<View>();
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    line->setTag(2);
    content->addSubview(line);

    tipView = View::make<View>();
    tipView->setBackgroundColor(QVColor::colorWithValue(kWithdrawalTipBackground));
    // Stays hidden until a record brings a tip that is not empty.
    tipView->setHidden(true);
    tipLabel = makeWithdrawalLabel(12, 0xFFF5A623);
    tipLabel->setNumberOfLines(2);
    tipView->addSubview(tipLabel);
    content->addSubview(tipView);
}

// Vertical positions are fixed and only widths follow the row. At 375 points, inner is 345 and the
// amount field starts at 43 and is 317 wide, ending at the right inset of 15. The tip strip spans
// the full width from 150 to 190, so a change of these heights has to agree with cellHeight.
void QVWithDrawalsNormalHeadCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    const double inner = width - 2 * kWithdrawalSideInset;
    bankIconImageView->setFrame(Rect{kWithdrawalSideInset, 18, 24, 24});
    bankLabel->setFrame(Rect{kWithdrawalSideInset + 32, 15, inner - 32, 30});
    if (auto title = contentView()->viewWithTag(1))
        title->setFrame(Rect{kWithdrawalSideInset, 58, 80, 20});
    assetsLabel->setFrame(Rect{kWithdrawalSideInset + 80, 58, inner - 80, 20});
    unitLabel->setFrame(Rect{kWithdrawalSideInset, 96, 24, 40});
    inputTextField->setFrame(Rect{kWithdrawalSideInset + 28, 96, inner - 28, 40});
    if (auto line = contentView()->viewWithTag(2))
        line->setFrame(Rect{kWithdrawalSideInset, 140, inner, 0.5});
    tipView->setFrame(Rect{0, 150, width, 40});
    tipLabel->setFrame(Rect{kWithdrawalSideInset, 0, inner, 40});
}

// Shows a record in the head. A null record is stored but leaves the views as they are.
// isFromChangeCard is read during this call, so it has to be set beforehand.
void QVWithDrawalsNormalHeadCell::setWithdrawalNormalHeadItem(
    const std::shared_ptr<QVWithdrawalNormalHeadItem>& item) {
    withdrawalNormalHeadItem_ = item;
    if (!item) return;
    QVImageLoader::replaceImageWithURL(bankIconImageView, item->bankIconImageUrl.value_or(""));
    const std::string cardNumber = item->cardNumber.value_or("");
    // Four or more characters are needed to show an ending: bank "X" with "62220001" reads
    // "X(尾号0001)", the words in brackets meaning "ending in". A shorter or missing number leaves
    // the label untouched.
    if (cardNumber.size() > 3) {
        bankLabel->setText(
            item->bankName.value_or("") + "(尾号" +
            cardNumber.substr(cardNumber.size() - std::min<std::size_t>(4, cardNumber.size())) +
            ")");
    }
    if (item->currentAssets)
        assetsLabel->setText(QVWithdrawalAmountRules::currencyText(*item->currentAssets) + " 元");
    // Both branches set the text and the visibility, so a record without a tip also removes the
    // strip left by an earlier record.
    if (!item->secondInvestmentTip || item->secondInvestmentTip->empty()) {
        tipLabel->setText("");
        tipView->setHidden(true);
    } else {
        tipLabel->setText(*item->secondInvestmentTip);
        tipView->setHidden(false);
    }
    // This is only the hint in an empty field; it does not count as an entered amount.
    if (item->singleDaySurplusAmount) {
        inputTextField->setPlaceholder(
            "今日还可转出" + QVWithdrawalAmountRules::currencyText(*item->singleDaySurplusAmount));
    }
    // Every call with the flag set overwrites what the field holds. The font changes along with
    // the text because init gave the field the size meant for the untouched state.
    if (isFromChangeCard) {
        // The whole of today's remaining amount, exact to the fen.
        inputTextField->setText(
            QVWithdrawalAmountRules::amountFromText(item->singleDaySurplusAmount.value_or(""))
                .text());
        inputTextField->setFont(Font::systemFont(kQVWithdrawalAmountTypedFontSize));
    }
}

// Leaves the decision on each edit to the field's own formatting, so the input rules stay in
// QVTextField. The cell has a single text field, which is why the sender is not compared.
bool QVWithDrawalsNormalHeadCell::textField(TextField& textField, TextRange range,
                                            const std::string& string) {
    return inputTextField->formatTextField(textField, range, string);
}

// ---- Operation banner

QVWithdrawalOperationCell::QVWithdrawalOperationCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The button is added last so that it lies above the picture and the text, and its frame covers
// the row: a tap anywhere on the banner counts.
void QVWithdrawalOperationCell::init() {
    TableViewCell::init();
    prepareWithdrawalCell(*this, 60);
    // The row can be 0 points high while its views keep their fixed frames; clipping stops them
    // from being drawn over the neighbouring rows.
    setClipsToBounds(true);
    auto content = contentView();
    operationImageView = View::make<ImageView>();
    content->addSubview(operationImageView);
    operationLabel = makeWithdrawalLabel(13, kWithdrawalTextColor);
    content->addSubview(operationLabel);
    operationButton = Button::buttonWithType(ButtonType::Custom);
    operationButton->setAccessibilityIdentifier("withdrawalOperation");
    auto weak = weakCell(this);
    operationButton->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (self && self->withdrawalOperationBlock) self->withdrawalOperationBlock();
        },
        ControlEventTouchUpInside);
    content->addSubview(operationButton);
    // Nothing is shown until setWithdrawalOperationItem receives a record with show type 1.
    content->setHidden(true);
}

void QVWithdrawalOperationCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    operationImageView->setFrame(Rect{kWithdrawalSideInset, 10, 40, 40});
    operationLabel->setFrame(
        Rect{kWithdrawalSideInset + 50, 10, width - 2 * kWithdrawalSideInset - 50, 40});
    operationButton->setFrame(Rect{0, 0, width, 60});
}

// Uses the same condition as setWithdrawalOperationItem. The two must change together, or a
// visible banner would get no height or a hidden one would leave a gap of 60 points. A null record
// gives 0.
double QVWithdrawalOperationCell::cellHeight(
    const std::shared_ptr<QVWithdrawalOperationItem>& item) {
    return item && item->operationShowType == 1 ? 60 : 0;
}

void QVWithdrawalOperationCell::setWithdrawalOperationItem(
    const std::shared_ptr<QVWithdrawalOperationItem>& item) {
    if (!item || item->operationShowType != 1) {
        contentView()->setHidden(true);
        return;
    }
    if (!item->operationImageUrl.empty()) {
        // Set first so that a reused cell shows the placeholder, not the previous banner's
        // picture, until the loader replaces it.
        operationImageView->setImage(platform::media::Image::named(kPlaceholderImage));
        QVImageLoader::replaceImageWithURL(operationImageView, item->operationImageUrl);
    }
    if (!item->operationDes.empty()) operationLabel->setText(item->operationDes);
    // Undoes the hiding done by init or by an earlier record without a banner.
    contentView()->setHidden(false);
}

// ---- Mode tip

QVWithdrawalModeTipCell::QVWithdrawalModeTipCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVWithdrawalModeTipCell::init() {
    TableViewCell::init();
    prepareWithdrawalCell(*this, cellHeight(), false);
    tipLabel = makeWithdrawalLabel(12, kWithdrawalGreyColor);
    // The frame is laid out for the 375-point starting width, and the flexible width then keeps
    // both 15-point margins: in a 414-point row the label becomes 384 wide.
    tipLabel->setFrame(Rect{kWithdrawalSideInset, 0, 345, cellHeight()});
    tipLabel->setAutoresizingMask(FlexibleWidth);
    contentView()->addSubview(tipLabel);
}

// ---- Warning

QVWithdrawalsWarningCell::QVWithdrawalsWarningCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVWithdrawalsWarningCell::init() {
    TableViewCell::init();
    prepareWithdrawalCell(*this, cellHeight(), false);
    warningLabel = makeWithdrawalLabel(12, kWithdrawalWarningColor);
    warningLabel->setAccessibilityIdentifier("withdrawalWarning");
    contentView()->addSubview(warningLabel);
}

void QVWithdrawalsWarningCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The label takes the full cellHeight, the same value init uses for the cell, so the text
    // stays centred in the row if that height changes.
    warningLabel->setFrame(
        Rect{kWithdrawalSideInset, 0, width - 2 * kWithdrawalSideInset, cellHeight()});
}

// ---- Buttons

QVWithdrawalsBtnCell::QVWithdrawalsBtnCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Sets up the submit button and the credit-card link. Both closures hold their own copy of the
// same weak reference, so neither button keeps the cell alive.
void QVWithdrawalsBtnCell::init() {
    TableViewCell::init();
    prepareWithdrawalCell(*this, cellHeight(), false);
    auto content = contentView();
    submitButton = View::make<QVCommonButton>();
    submitButton->setCommonButtonStyle(0);
    submitButton->setTitle(kSubmitTitle, ControlStateNormal);
    submitButton->setAccessibilityIdentifier("withdrawalSubmit");
    // The button starts disabled, so nothing can be submitted until other code enables it.
    submitButton->setEnabled(false);
    auto weak = weakCell(this);
    submitButton->addTarget(
        [weak](Control& sender) {
            auto self = weak.lock();
            // The sender is passed on, so the block can work with the button itself; the link's
            // block takes no argument.
            if (self && self->withDrawalSubmitButtonBlock)
                self->withDrawalSubmitButtonBlock(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(submitButton);

    linkButton = Button::buttonWithType(ButtonType::Custom);
    linkButton->setTitle(kLinkTitle, ControlStateNormal);
    linkButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    linkButton->titleLabel()->setFont(Font::systemFont(13));
    linkButton->setAccessibilityIdentifier("withdrawalCreditCardLink");
    linkButton->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (self && self->linkButtonBlock) self->linkButtonBlock();
        },
        ControlEventTouchUpInside);
    content->addSubview(linkButton);
}

void QVWithdrawalsBtnCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    submitButton->setFrame(Rect{kWithdrawalSideInset, 10, width - 2 * kWithdrawalSideInset, 44});
    // Placed from the right edge: at 375 points it starts at 375 - 15 - 100 = 260. It ends at a
    // height of 86, below the submit button, which ends at 54.
    linkButton->setFrame(Rect{width - kWithdrawalSideInset - 100, 62, 100, 24});
}

// The height depends on the screen size type, and types without a case get 108. The smallest
// value, 101, still leaves 15 points under the link's lower edge at 86, so lowering it further
// eats into that margin.
double QVWithdrawalsBtnCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 2:
            return 101;
        case 4:
            return 123;
        default:
            return 108;
    }
}
