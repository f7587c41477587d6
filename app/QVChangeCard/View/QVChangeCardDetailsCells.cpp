/*
 * Builds the rows of the asset check before a card change: a tip, a passed-check card, two
 * variants of the assets card and the row that binds the new card. On the assets cards init()
 * creates every line that may be needed; setItem() then chooses by the item's amounts which to
 * fill and show, and asks for layout, and layoutSubviews() fits the card to the row. setItem()
 * writes to views made in init(), so init() comes first. It also clears the line visibility left
 * by an earlier item, so a row can be filled again.
 */
#include "QVChangeCard/View/QVChangeCardDetailsCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVChangeCard/View/QVChangeCardCellSupport.h"
#include "QVChangeCard/View/QVChangeCardResultTopCell.h"

using namespace platform::ui;
using namespace QVChangeCardCellSupport;

namespace {

// Height of one amount line in the plain card. Text offsets, separators and the start of the card
// line are all built from it, so they move together; kAddRateLineStep has the same part in the
// add-rate card.
constexpr double kLineStep = 35;
constexpr double kAddRateLineStep = 50;
// Kept in one place because init() sets it as plain text and layoutSubviews() sets it again with
// line spacing.
constexpr char kDealingText[] =
    "您有资金正在转出处理中，到账后即可更换银行卡。转出一般1-2个工作日到账，请耐心等待。";

// A row type passed here has to declare kNibName, or the call does not compile.
template <class T>
void registerCell() {
    QVRegisterViewNib<T>(T::kNibName);
}

// The grey is on the cell and the content view is clear, so the grey shows around the white cards
// placed on top.
void detailsPlainCell(TableViewCell& cell, double height) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setFrame(Rect{0, 0, width(), height});
    cell.setBackgroundColor(QVColor::colorWithValue(0xFFF2F2F2));
    cell.contentView()->setBackgroundColor(Color::clear());
}

// The width is read from the parent's frame at this moment, so the parent must be sized first. The
// line is returned so that callers can hide it together with the text above it.
std::shared_ptr<View> detailsSeparator(const std::shared_ptr<View>& parent, double y) {
    auto line = View::make<View>(Rect{15, y, parent->frame().width() - 30, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    parent->addSubview(line);
    return line;
}

// The card line's icon and "<bank> (<last four>)"; the label is left as it is otherwise.
void fillCardLine(const std::shared_ptr<ImageView>& icon, const std::shared_ptr<Label>& label,
                  const QVChangeCardDetailsPropertyItem& item) {
    // Without a URL no load is started and the icon keeps what it shows.
    if (!item.bankIconImageUrl.empty()) QVImageLoader::setImageWithURL(icon, item.bankIconImageUrl);
    const std::string text = QVChangeCardResultTopCell::cardText(item.bankName, item.cardNumber);
    if (!text.empty()) label->setText(text);
}

}  // namespace

// ---- Top tip

QVChangeCardDetailsTopCell::QVChangeCardDetailsTopCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardDetailsTopCell::registerNib() { registerCell<QVChangeCardDetailsTopCell>(); }

void QVChangeCardDetailsTopCell::init() {
    TableViewCell::init();
    detailsPlainCell(*this, cellHeight());
    tipLabel = label(
        contentView(), Rect{15, 15, width() - 30, 60}, 13, kGrey,
        "为保障资金安全，更换银行卡前需将账户资产全部转出到原银行卡，或等待处理中的资金到账。",
        "changeCardDetailsTopTip");
    tipLabel->setNumberOfLines(0);
}

// Reads the label's own text back and sets it again with line spacing 4, so a text assigned after
// init() gets the spacing too.
void QVChangeCardDetailsTopCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    tipLabel->setAttributedText(QVMutableString::getAttributedStringWithTitle(tipLabel->text(), 4));
}

// ---- Passed check

QVChangeCardDetailsPassCell::QVChangeCardDetailsPassCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardDetailsPassCell::registerNib() { registerCell<QVChangeCardDetailsPassCell>(); }

// The content is fixed: no item is taken and no layoutSubviews() is defined, so the frames set
// here stand. The card is 20 lower than the row, which leaves 10 above and below.
void QVChangeCardDetailsPassCell::init() {
    TableViewCell::init();
    detailsPlainCell(*this, cellHeight());
    cardView = View::make<View>(Rect{15, 10, width() - 30, cellHeight() - 20});
    cardView->setBackgroundColor(Color::white());
    applyCardLook(cardView);
    contentView()->addSubview(cardView);
    auto title = label(cardView, Rect{0, 45, cardView->frame().width(), 24}, 17, kDark,
                       "资产检测已通过", "changeCardDetailsPassTitle");
    title->setTextAlignment(TextAlignment::Center);
    auto note = label(cardView, Rect{20, 80, cardView->frame().width() - 40, 60}, 13, kGrey,
                      "原银行卡已没有待转出的资金，您可以直接绑定新的银行卡。");
    note->setNumberOfLines(0);
    note->setTextAlignment(TextAlignment::Center);
}

// ---- Plain assets card

QVChangeCardDetailsPropertyCell::QVChangeCardDetailsPropertyCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardDetailsPropertyCell::registerNib() {
    registerCell<QVChangeCardDetailsPropertyCell>();
}

void QVChangeCardDetailsPropertyCell::init() {
    TableViewCell::init();
    // The row's 310 is the card's 290 with 10 above and below; layoutSubviews() replaces both
    // sizes by the row's real height.
    detailsPlainCell(*this, 310);
    const double w = width() - 30;
    cardView = View::make<View>(Rect{15, 10, w, 290});
    cardView->setBackgroundColor(Color::white());
    applyCardLook(cardView);
    contentView()->addSubview(cardView);
    // Line one has its text at 8 and its separator at 35; line two repeats this 35 lower, at 43
    // and 70. The values begin at 135, where the 120 wide captions end, and stop 15 before the
    // card's right edge.
    oneLabel = label(cardView, Rect{15, 8, 120, 20}, 14, kGrey, "", "changeCardDetailsOneLabel");
    oneValueLabel =
        label(cardView, Rect{135, 8, w - 150, 20}, 14, kDark, "", "changeCardDetailsOneValue");
    oneValueLabel->setTextAlignment(TextAlignment::Right);
    oneLineImageView = detailsSeparator(cardView, kLineStep);
    twoLabel = label(cardView, Rect{15, kLineStep + 8, 120, 20}, 14, kGrey, "",
                     "changeCardDetailsTwoLabel");
    twoValueLabel = label(cardView, Rect{135, kLineStep + 8, w - 150, 20}, 14, kDark, "",
                          "changeCardDetailsTwoValue");
    twoValueLabel->setTextAlignment(TextAlignment::Right);
    twoLineImageView = detailsSeparator(cardView, 2 * kLineStep);
    // Line two is used only when both amounts are above zero, so it starts hidden.
    for (const auto& v :
         std::initializer_list<std::shared_ptr<View>>{twoLabel, twoValueLabel, twoLineImageView})
        v->setHidden(true);

    // Holds the card line and the dealing note in one view, so that both move together when
    // layoutSubviews() shifts it below one or two amount lines.
    secondLineView = View::make<View>(Rect{0, kLineStep, w, 200});
    cardView->addSubview(secondLineView);
    bankcardIconImageView = View::make<ImageView>(Rect{15, 7, 22, 22});
    secondLineView->addSubview(bankcardIconImageView);
    bankcardLabel =
        label(secondLineView, Rect{45, 8, w - 60, 20}, 14, kDark, "", "changeCardDetailsCardLabel");
    dealingImageView = View::make<ImageView>(Rect{15, 44, 14, 14});
    secondLineView->addSubview(dealingImageView);
    dealingLabel = label(secondLineView, Rect{35, 40, w - 50, 44}, 12, kGold, kDealingText,
                         "changeCardDetailsDealing");
    dealingLabel->setNumberOfLines(0);
    // The note and the button both start hidden; the item's operation picks one of them in
    // setItem().
    dealingImageView->setHidden(true);
    dealingLabel->setHidden(true);

    // The y of 0 is provisional, as layoutSubviews() places the button at the card's bottom. The
    // title is left to setItem(), because it depends on the operation.
    transOutButton = View::make<QVCommonButton>(Rect{15, 0, w - 30, kButtonHeight});
    transOutButton->setAccessibilityIdentifier("changeCardDetailsTransOutButton");
    transOutButton->setHidden(true);
    cardView->addSubview(transOutButton);
}

// Fills the amount lines from the top without a gap. With 100.00 available and 50.00 being
// transferred, line one shows 100.00, line two 50.00 and the card line starts at 70. With only the
// 50.00, line one shows it and the card line starts at 35. With neither, line one is emptied, its
// separator is hidden and the card line still starts at 35.
void QVChangeCardDetailsPropertyCell::setItem(const QVChangeCardDetailsPropertyItem& item) {
    // Back to the one-line state first: a row filled again with a single amount would otherwise
    // keep the second line and the distance of 70 from the earlier item.
    secondLineViewTopToOneLineImageViewConstraint = kLineStep;
    for (const auto& v :
         std::initializer_list<std::shared_ptr<View>>{twoLabel, twoValueLabel, twoLineImageView})
        v->setHidden(true);
    const bool current = QVChangeCardAmountIsAboveZero(item.currentAsset);
    const bool dealing = QVChangeCardAmountIsAboveZero(item.withDrawDealing);
    if (current) {
        oneLabel->setText("可转出资产");
        oneValueLabel->setText(item.currentAsset);
        oneLineImageView->setHidden(false);
        if (dealing) {
            twoLabel->setText("转出处理中");
            twoValueLabel->setText(item.withDrawDealing);
            twoLabel->setHidden(false);
            twoValueLabel->setHidden(false);
            twoLineImageView->setHidden(false);
            secondLineViewTopToOneLineImageViewConstraint = 2 * kLineStep;
        }
    } else if (dealing) {
        oneLabel->setText("转出处理中");
        oneValueLabel->setText(item.withDrawDealing);
        oneLineImageView->setHidden(false);
    } else {
        oneLabel->setText("");
        oneValueLabel->setText("");
        oneLineImageView->setHidden(true);
    }
    // The button and the dealing note exclude each other, so each case sets all three flags. A
    // value outside the three cases leaves them as they were, which after init() means hidden.
    switch (item.operation) {
        case QVChangeCardOperationChangeCard:
            transOutButton->setHidden(false);
            dealingImageView->setHidden(true);
            dealingLabel->setHidden(true);
            // Leaving the add-rate plan runs under the same operation as changing the card, so the
            // switch alters only the title and not which views show.
            transOutButton->setTitle(item.addRateSwitch == KQVChangeCardAddRateSwitchQuit
                                         ? "退 出 加 息 计 划"
                                         : "更 换 银 行 卡",
                                     ControlStateNormal);
            break;
        case QVChangeCardOperationTransferOut:
            transOutButton->setHidden(false);
            dealingImageView->setHidden(true);
            dealingLabel->setHidden(true);
            transOutButton->setTitle("全 部 转 出", ControlStateNormal);
            break;
        case QVChangeCardOperationDealing:
            transOutButton->setHidden(true);
            dealingImageView->setHidden(false);
            dealingLabel->setHidden(false);
            break;
        default:
            break;
    }
    fillCardLine(bankcardIconImageView, bankcardLabel, item);
    // The distance chosen above is only a stored number until layoutSubviews() turns it into a
    // frame.
    setNeedsLayout();
}

void QVChangeCardDetailsPropertyCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double w = width() - 30;
    const double h = contentView()->frame().height() - 20;
    cardView->setFrame(Rect{15, 10, w, h});
    // The distance counts the first line's own height; a second line takes the next 35.
    const double top = secondLineViewTopToOneLineImageViewConstraint;
    // In a row of 310 the card is 290 high, so with two amount lines this view starts at 70 and is
    // 220 high. The lower bound keeps the height from going negative when the card is shorter than
    // the distance.
    secondLineView->setFrame(Rect{0, top, w, std::max(0.0, h - top)});
    transOutButton->setFrame(Rect{15, h - kButtonHeight - 15, w - 30, kButtonHeight});
    // Set from the constant rather than read back from the label, so the note has the same text
    // and spacing after each pass.
    dealingLabel->setAttributedText(QVMutableString::getAttributedStringWithTitle(kDealingText, 4));
    transOutButton->setCommonButtonStyle(0);
}

// ---- Add-rate assets card

QVChangeCardHasAddRateDetailsPropertyCell::QVChangeCardHasAddRateDetailsPropertyCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVChangeCardHasAddRateDetailsPropertyCell::registerNib() {
    registerCell<QVChangeCardHasAddRateDetailsPropertyCell>();
}

void QVChangeCardHasAddRateDetailsPropertyCell::init() {
    TableViewCell::init();
    // Here the card's 337 and the margins of 10 above and below make up the row's 357.
    detailsPlainCell(*this, 357);
    const double w = width() - 30;
    cardView = View::make<View>(Rect{15, 10, w, 337});
    cardView->setBackgroundColor(Color::white());
    applyCardLook(cardView);
    contentView()->addSubview(cardView);
    auto card = cardView;
    auto caption = label(card, Rect{0, 20, w, 18}, 13, kGrey, "加息计划资产(元)");
    caption->setTextAlignment(TextAlignment::Center);
    addRateValueLable = label(card, Rect{0, 44, w, 34}, 28, kGold, "", "changeCardAddRateValue");
    addRateValueLable->setTextAlignment(TextAlignment::Center);
    auto note = label(card, Rect{15, 84, w - 30, 40}, 12, kGrey,
                      "加息计划到期后资金将自动转入活期，届时可转出后更换银行卡。");
    note->setNumberOfLines(0);
    // Shared by the calls of the lambda below: each one draws at y and moves it on by 50. The
    // order of the calls therefore decides the places: two at 130, three at 180, four at 230, with
    // the last line ending at 280.
    double y = 130;
    // Creates one line's icon, caption and detail in the members passed by reference and leaves
    // them hidden. The identifiers are the id with a suffix, for example changeCardAddRateTwoLabel
    // and changeCardAddRateTwoDetail.
    auto line = [&](std::shared_ptr<Label>& caption, std::shared_ptr<Label>& detail,
                    std::shared_ptr<ImageView>& icon, const char* id) {
        icon = View::make<ImageView>(Rect{15, y + 14, 22, 22});
        card->addSubview(icon);
        caption = label(card, Rect{45, y + 15, 110, 20}, 14, kGrey, "", std::string(id) + "Label");
        detail =
            label(card, Rect{155, y + 15, w - 170, 20}, 14, kDark, "", std::string(id) + "Detail");
        detail->setTextAlignment(TextAlignment::Right);
        for (const auto& v : std::initializer_list<std::shared_ptr<View>>{icon, caption, detail})
            v->setHidden(true);
        y += kAddRateLineStep;
    };
    line(twoLabel, twoDetailLabel, twoImageView, "changeCardAddRateTwo");
    // Lies at 180, the border between the first and the second line, and the next one at 230. The
    // third line can only be the last, so it gets no separator.
    twoLabelBottomImageView = detailsSeparator(card, 130 + kAddRateLineStep);
    line(threeLabel, threeDetailLabel, threeImageView, "changeCardAddRateThree");
    threeLabelBottomImageView = detailsSeparator(card, 130 + 2 * kAddRateLineStep);
    line(fourLabel, fourDetailLabel, fourImageView, "changeCardAddRateFour");
    twoLabelBottomImageView->setHidden(true);
    threeLabelBottomImageView->setHidden(true);

    changeCardButton = View::make<QVCommonButton>(Rect{15, 0, w - 30, kButtonHeight});
    changeCardButton->setTitle("直 接 换 卡", ControlStateNormal);
    changeCardButton->setAccessibilityIdentifier("changeCardAddRateButton");
    changeCardButton->setCommonButtonStyle(0);
    card->addSubview(changeCardButton);
    // The title and the action are fixed here; setItem() does not change this button, whatever the
    // item's operation is.
    onTap<QVChangeCardHasAddRateDetailsPropertyCell>(
        changeCardButton, *this, &QVChangeCardHasAddRateDetailsPropertyCell::handleChangeCardEvent);
}

void QVChangeCardHasAddRateDetailsPropertyCell::setItem(
    const QVChangeCardDetailsPropertyItem& item) {
    // Shown as it comes, without the above-zero test that the other two amounts go through.
    addRateValueLable->setText(item.fixedAsset);
    const bool current = QVChangeCardAmountIsAboveZero(item.currentAsset);
    const bool dealing = QVChangeCardAmountIsAboveZero(item.withDrawDealing);
    struct Line {
        std::shared_ptr<Label> caption, detail;
        std::shared_ptr<ImageView> icon;
        std::shared_ptr<View> bottom;
    };
    // Lists the lines from top to bottom so that they can be filled by index. The entries are
    // shared pointers to the members' own views, so changes made through them show in the row. The
    // last line has no separator, which is why bottom is tested for null.
    const Line lines[] = {{twoLabel, twoDetailLabel, twoImageView, twoLabelBottomImageView},
                          {threeLabel, threeDetailLabel, threeImageView, threeLabelBottomImageView},
                          {fourLabel, fourDetailLabel, fourImageView, nullptr}};
    // Everything is hidden first because the lines in use change with the item: a third line from
    // an earlier item would otherwise stay below the new last one.
    for (const auto& l : lines) {
        for (const auto& v :
             std::initializer_list<std::shared_ptr<View>>{l.caption, l.detail, l.icon})
            v->setHidden(true);
        if (l.bottom) l.bottom->setHidden(true);
    }
    std::size_t next = 0;
    // Takes the next free line and shows its separator, since the card line still follows. It runs
    // at most twice, so next ends at 2 at the highest and the card line still finds a place among
    // the three.
    auto amountLine = [&](const char* caption, const std::string& amount) {
        const Line& l = lines[next++];
        l.caption->setText(caption);
        l.detail->setText(amount);
        l.caption->setHidden(false);
        l.detail->setHidden(false);
        if (l.bottom) l.bottom->setHidden(false);
    };
    if (current) amountLine("可转出资产", item.currentAsset);
    if (dealing) amountLine("转出处理中", item.withDrawDealing);
    // The card line follows directly after the amounts: at 230 with both, at 180 with one and at
    // 130 with none. It is the last line, so its separator stays hidden, and it is the one line
    // that shows an icon.
    const Line& cardLine = lines[next];
    cardLine.caption->setText("转账到银行卡");
    cardLine.caption->setHidden(false);
    cardLine.detail->setHidden(false);
    cardLine.icon->setHidden(false);
    fillCardLine(cardLine.icon, cardLine.detail, item);
    setNeedsLayout();
}

void QVChangeCardHasAddRateDetailsPropertyCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The button keeps to the card's bottom whatever the row's height.
    const double w = width() - 30;
    // Kept from going below 0, as a row lower than 20 would otherwise give the card a negative
    // height. At 357 the card is 337 high and the button ends at 322; the lines keep the frames
    // from init().
    const double h = std::max(0.0, contentView()->frame().height() - 20);
    cardView->setFrame(Rect{15, 10, w, h});
    changeCardButton->setFrame(Rect{15, h - kButtonHeight - 15, w - 30, kButtonHeight});
}

// The block may be unset, and calling an empty std::function would throw.
void QVChangeCardHasAddRateDetailsPropertyCell::handleChangeCardEvent() {
    if (changeCardHasAddRateCellClickBlock) changeCardHasAddRateCellClickBlock();
}

// ---- Bind-new-card row

QVCahngeCardDetAailsBindNewCardCell::QVCahngeCardDetAailsBindNewCardCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVCahngeCardDetAailsBindNewCardCell::registerNib() {
    registerCell<QVCahngeCardDetAailsBindNewCardCell>();
}

void QVCahngeCardDetAailsBindNewCardCell::init() {
    TableViewCell::init();
    detailsPlainCell(*this, cellHeight());
    bindNewCardButton = View::make<QVCommonButton>(Rect{15, 40, width() - 30, kButtonHeight});
    bindNewCardButton->setTitle("绑 定 新 卡", ControlStateNormal);
    bindNewCardButton->setAccessibilityIdentifier("changeCardBindNewCardButton");
    bindNewCardButton->setCommonButtonStyle(0);
    // Disabled from the start, so the new card cannot be bound before setCanBindNewCard(true) is
    // called.
    bindNewCardButton->setEnabled(false);
    contentView()->addSubview(bindNewCardButton);
}

// Stores the flag and applies it to the button in one step, so the two agree after each call. The
// button comes from init(), which therefore has to run first.
void QVCahngeCardDetAailsBindNewCardCell::setCanBindNewCard(bool can) {
    canBindNewCard_ = can;
    bindNewCardButton->setCommonButtonStyle(0);
    bindNewCardButton->setEnabled(can);
}
