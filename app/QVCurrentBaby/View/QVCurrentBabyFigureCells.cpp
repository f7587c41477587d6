/*
 * Builds and fills table rows that show two figures side by side, each centred over a button
 * covering half the row. The shared init makes the buttons, labels and common constraints, then
 * calls buildFigureCell, where a variant adds the vertical constraints and its default titles. The
 * registered factories call awakeFromNib after that, which widens the top gap on X class screens.
 * Setters then write a record's strings into the labels, restyling or removing the unit
 * characters, and the compliance variants also switch the buttons on or off.
 */
#include "QVCurrentBaby/View/QVCurrentBabyFigureCells.h"

#include <optional>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr std::uint32_t kFigureValueColor = 0xFF412F07;
constexpr std::uint32_t kFigureTitleColor = 0xFF999999;
constexpr double kFigureValueSize = 30;
constexpr double kFigureTitleSize = 12;
constexpr double kFigureDefaultValueTop = 26;
constexpr double kFigureTitleGap = 6;

// Turns the byte offset from find into UTF-16 units, in which TextRange is filled here. Looking
// for 元 in 3万元 finds byte 4, since 万 takes three bytes, and yields offset 2 with length 1. An
// empty part is refused, as find would report it at offset 0.
std::optional<TextRange> figureFirstRange(const std::string& text, const std::string& part) {
    if (part.empty()) return std::nullopt;
    const auto at = text.find(part);
    if (at == std::string::npos) return std::nullopt;
    return TextRange{utf16OffsetForUtf8(text, at), utf16Length(part)};
}

std::string figureWithout(std::string text, const std::string& part) {
    // The search resumes where it erased, because the following text has moved there. The part
    // must not be empty: find would match it at the same place without end.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

std::shared_ptr<Label> figureLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The exact comparison of doubles works because callers pass the constant itself; another size
    // gets the font from QVFont::fontSize.
    label->setFont(size == kFigureValueSize ? QVFont::aileronUltraLightFontSize(size)
                                            : QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// Makes its registered interface file (one cell of the class) once.
template <class Cell>
void figureRegisterNib() {
    // The key comes from the type given to the template, so a compliance cell registers under its
    // own name and not its parent's.
    if (QVBaseUICommon::hasNib(Cell::kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(Cell::kReuseIdentifier, [] {
        auto cell = View::make<Cell>();
        // Has to follow make, because awakeFromNib changes a constraint that buildFigureCell
        // creates. The requires test drops the call for a type without the method; the compliance
        // cells use the inherited one.
        if constexpr (requires { cell->awakeFromNib(); }) cell->awakeFromNib();
        return std::vector<std::shared_ptr<View>>{cell};
    });
}

// The comma expression runs the five registrations while this file's static objects are
// initialised, then yields true; the value itself tells nothing.
const bool kFigureCellsRegistered =
    (figureRegisterNib<QVCurrentBabyTopCell>(), figureRegisterNib<QVCurrentBabyUnloginTopCell>(),
     figureRegisterNib<QVCurrentBabyComplianceCell>(),
     figureRegisterNib<QVCurrentBabyAccumulateCell>(),
     figureRegisterNib<QVCurrentBabyComplianceBottomCell>(), true);

bool figureIsClass5() { return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX; }

// Places the figures `valueTop` below the content's top with their titles under them;
// returns the constraint that holds the figures' top.
LayoutConstraintPtr figureValuesAboveTitles(QVCurrentBabyFigureCell& cell, double valueTop) {
    auto valueTopConstraint = cell.leftValueLabel->topAnchor().constraintEqualToAnchor(
        cell.contentView()->topAnchor(), valueTop);
    LayoutConstraint::activateConstraints({
        valueTopConstraint,
        cell.leftTitleLabel->topAnchor().constraintEqualToAnchor(
            cell.leftValueLabel->bottomAnchor(), kFigureTitleGap),
    });
    return valueTopConstraint;
}

// The compliance variants: the average amount (its "万元" at amountSize) and the average
// holders with their descriptions; a button opens its page only where the record says so.
template <class Item>
void fillComplianceFigures(QVCurrentBabyFigureCell& cell, const Item& item, double amountSize) {
    // Both switches are written on each call, so a reused cell does not keep the previous record's
    // button state, unlike the texts below, which stay when a field is empty.
    cell.leftButton->setEnabled(item.productAverAmountJumpType == 1);
    cell.rightButton->setEnabled(item.productAverOwnerJumpType == 1);
    // In 3.2万元 the first range covers 万元 at offset 3, and the second covers 元 at offset 4, inside
    // the first, so 元 receives the size 15 font last. An amount such as 9800元 has no 万元 and stays
    // wholly in the label's font.
    if (!item.productAverAmount.empty())
        cell.leftValueLabel->setAttributedText(QVCurrentBabyFigureCell::unitStyledText(
            item.productAverAmount, cell.leftValueLabel->font(), "万元", amountSize, "元"));
    if (!item.productAverAmountDescription.empty())
        cell.leftTitleLabel->setText(item.productAverAmountDescription);
    if (!item.productAverOwner.empty())
        cell.rightValueLabel->setAttributedText(QVCurrentBabyFigureCell::partStyledText(
            item.productAverOwner, cell.rightValueLabel->font(), "人", 15));
    if (!item.productAverOwnerDescription.empty())
        cell.rightTitleLabel->setText(item.productAverOwnerDescription);
}

}  // namespace

// ---- The family

QVCurrentBabyFigureCell::QVCurrentBabyFigureCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Cannot be done in the constructor: shared_from_this needs an owning shared_ptr, and the virtual
// buildFigureCell would not reach the derived class there.
void QVCurrentBabyFigureCell::init() {
    TableViewCell::init();
    (void)kFigureCellsRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F4F1));
    auto content = contentView();
    // The cell owns the buttons and they hold these callbacks, so a strong pointer would form a
    // cycle and the cell would never be freed.
    std::weak_ptr<QVCurrentBabyFigureCell> weak =
        std::static_pointer_cast<QVCurrentBabyFigureCell>(shared_from_this());
    leftButton = Button::buttonWithType(ButtonType::Custom);
    rightButton = Button::buttonWithType(ButtonType::Custom);
    leftButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleLeftButtonClickEvent();
        },
        ControlEventTouchUpInside);
    rightButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleRightButtonClickEvent();
        },
        ControlEventTouchUpInside);
    leftValueLabel = figureLabel(kFigureValueSize, kFigureValueColor);
    rightValueLabel = figureLabel(kFigureValueSize, kFigureValueColor);
    leftTitleLabel = figureLabel(kFigureTitleSize, kFigureTitleColor);
    rightTitleLabel = figureLabel(kFigureTitleSize, kFigureTitleColor);
    // Buttons are added before the labels so that the texts are drawn above the pressed shading.
    for (const auto& button : {leftButton, rightButton}) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(button);
    }
    for (const auto& label : {leftValueLabel, leftTitleLabel, rightValueLabel, rightTitleLabel})
        content->addSubview(label);
    // Labels are centred on their half of the row. The left ones have no vertical position yet;
    // buildFigureCell must supply it, and the right ones follow through the two equal tops at the
    // end.
    LayoutConstraint::activateConstraints({
        leftButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        leftButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        leftButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        leftButton->widthAnchor().constraintEqualToAnchor(content->widthAnchor(), 0.5, 0),
        rightButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        rightButton->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        rightButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        rightButton->widthAnchor().constraintEqualToAnchor(content->widthAnchor(), 0.5, 0),
        leftValueLabel->centerXAnchor().constraintEqualToAnchor(leftButton->centerXAnchor()),
        rightValueLabel->centerXAnchor().constraintEqualToAnchor(rightButton->centerXAnchor()),
        leftTitleLabel->centerXAnchor().constraintEqualToAnchor(leftButton->centerXAnchor()),
        rightTitleLabel->centerXAnchor().constraintEqualToAnchor(rightButton->centerXAnchor()),
        rightValueLabel->topAnchor().constraintEqualToAnchor(leftValueLabel->topAnchor()),
        rightTitleLabel->topAnchor().constraintEqualToAnchor(leftTitleLabel->topAnchor()),
    });
    buildFigureCell();
}

void QVCurrentBabyFigureCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto pressed = QVImage::imageWithColor(Color::rgba(0, 0, 0, 0.2));
    leftButton->setBackgroundImage(pressed, ControlStateHighlighted);
    rightButton->setBackgroundImage(pressed, ControlStateHighlighted);
}

void QVCurrentBabyFigureCell::handleLeftButtonClickEvent(QVSender sender) {
    (void)sender;
    // An unset block is skipped, since calling an empty std::function throws.
    if (leftButtonClickBlock) leftButtonClickBlock();
}

void QVCurrentBabyFigureCell::handleRightButtonClickEvent(QVSender sender) {
    (void)sender;
    if (rightButtonClickBlock) rightButtonClickBlock();
}

// The whole text gets the label's font first, then two ranges are restyled. In 3.5亿元, with 亿 at 25
// and 元 as the second part, offset 3 becomes 25 points and offset 4 becomes 15. Each part is
// searched from the start, so their order is not checked.
AttributedString QVCurrentBabyFigureCell::unitStyledText(const std::string& text,
                                                         const Font& labelFont,
                                                         const std::string& a, double size,
                                                         const std::string& b) {
    TextAttributes base;
    base.font = labelFont;
    AttributedString out(text, base);
    auto first = figureFirstRange(text, a);
    auto second = figureFirstRange(text, b);
    if (!first || !second) return out;
    TextAttributes big;
    Font face = labelFont;
    face.pointSize = size;
    big.font = face;
    out.addAttributes(big, *first);
    TextAttributes unit;
    unit.font = Font::systemFont(15);
    out.addAttributes(unit, *second);
    return out;
}

AttributedString QVCurrentBabyFigureCell::partStyledText(const std::string& text,
                                                         const Font& labelFont,
                                                         const std::string& part, double size) {
    TextAttributes base;
    base.font = labelFont;
    AttributedString out(text, base);
    if (auto range = figureFirstRange(text, part)) {
        TextAttributes unit;
        unit.font = Font::systemFont(size);
        out.addAttributes(unit, *range);
    }
    return out;
}

// ---- Full layout's head

double QVCurrentBabyTopCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize6Plus:
            return 0.336 * QVDeviceInfo::screenWidth();
        case KQVDeviceScreenSizeX:
            return 143;
        default:
            return 126;
    }
}

void QVCurrentBabyTopCell::buildFigureCell() {
    auto content = contentView();
    // The title stands above its figure, the reverse of the other cells, so the title holds the
    // top constraint and the figure hangs 6 below it.
    leftTitleLabelTopConstraint =
        leftTitleLabel->topAnchor().constraintEqualToAnchor(content->topAnchor(), 30);
    LayoutConstraint::activateConstraints({
        leftTitleLabelTopConstraint,
        leftValueLabel->topAnchor().constraintEqualToAnchor(leftTitleLabel->bottomAnchor(),
                                                            kFigureTitleGap),
    });
    leftTitleLabel->setText("历史年化收益率(%)");
    rightTitleLabel->setText("万份收益(元)");
    leftButton->setAccessibilityIdentifier("currentBabyRateButton");
    rightButton->setAccessibilityIdentifier("currentBabyIncomeButton");
}

void QVCurrentBabyTopCell::setCurrentBabyTopItem(
    const std::shared_ptr<QVCurrentBabyTopItem>& item) {
    if (!item) return;
    if (QVDeviceInfo::screenWidth() == 320) {
        leftValueLabel->setFont(QVFont::fontSize(35));
        rightValueLabel->setFont(QVFont::fontSize(35));
    }
    if (!item->hisAnnualizedRateRate.empty()) {
        // The plain text goes in first and is replaced only when the value holds a percent sign,
        // so a bare number keeps the label's own font.
        leftValueLabel->setText(item->hisAnnualizedRateRate);
        if (item->hisAnnualizedRateRate.find('%') != std::string::npos)
            leftValueLabel->setAttributedText(
                QVBaseUICommon::fillLabel(item->hisAnnualizedRateRate, "%", 22));
    }
    if (!item->hisAnnualizedRateTitle.empty())
        leftTitleLabel->setText(item->hisAnnualizedRateTitle);
    if (!item->extremeIncome.empty()) {
        rightValueLabel->setText(item->extremeIncome);
        if (item->extremeIncome.find("元") != std::string::npos)
            rightValueLabel->setAttributedText(
                QVBaseUICommon::fillLabel(item->extremeIncome, "元", 22));
    }
    if (!item->extremeIncomeTitle.empty()) rightTitleLabel->setText(item->extremeIncomeTitle);
}

// ---- Introduction head

double QVCurrentBabyUnloginTopCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize6Plus:
            return 0.264 * QVDeviceInfo::screenWidth();
        case KQVDeviceScreenSizeX:
            return 135;
        default:
            return 99;
    }
}

void QVCurrentBabyUnloginTopCell::awakeFromNib() {
    // The X class row is 36 points taller than the default (135 against 99), and 20 of these go
    // above the figures by raising the gap from 26 to 46.
    if (figureIsClass5()) leftValueLabelTopConstraint->setConstant(46);
}

void QVCurrentBabyUnloginTopCell::buildFigureCell() {
    leftValueLabelTopConstraint = figureValuesAboveTitles(*this, kFigureDefaultValueTop);
    leftTitleLabel->setText("累计成交额");
    rightTitleLabel->setText("注册用户");
    leftButton->setAccessibilityIdentifier("currentBabyTurnoverButton");
    rightButton->setAccessibilityIdentifier("currentBabyInvestorsButton");
}

void QVCurrentBabyUnloginTopCell::setCurrentBabyUnloginTopItem(
    const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    if (!item) return;
    if (!item->accumulatedTurnover.empty())
        leftValueLabel->setAttributedText(
            unitStyledText(item->accumulatedTurnover, leftValueLabel->font(), "亿", 25, "元"));
    // 56万人 gets 万 at 25 and 人 at 15, while 5600人 lacks 万 and keeps one font throughout.
    if (!item->registNumber.empty())
        rightValueLabel->setAttributedText(
            unitStyledText(item->registNumber, rightValueLabel->font(), "万", 25, "人"));
}

// ---- Introduction head, compliance variant

void QVCurrentBabyComplianceCell::buildFigureCell() {
    // The parent's step comes first: it creates the constraint awakeFromNib needs and sets titles
    // that the next two lines replace.
    QVCurrentBabyUnloginTopCell::buildFigureCell();
    leftTitleLabel->setText("今日成交额");
    rightTitleLabel->setText("今日投资人数");
    leftImageView = View::make<ImageView>(Image::named("common_arrow"));
    rightImageView = View::make<ImageView>(Image::named("common_arrow"));
    // Each arrow is tied to its title's trailing edge, so it moves when a setter changes the
    // title's length, while the title alone stays centred.
    for (const auto& [image, title] :
         {std::pair{leftImageView, leftTitleLabel}, std::pair{rightImageView, rightTitleLabel}}) {
        image->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView()->addSubview(image);
        LayoutConstraint::activateConstraints({
            image->leadingAnchor().constraintEqualToAnchor(title->trailingAnchor(), 4),
            image->centerYAnchor().constraintEqualToAnchor(title->centerYAnchor()),
        });
    }
}

// Hides the parent's setter, which is not virtual, so a call through a parent pointer runs the
// parent's version instead.
void QVCurrentBabyComplianceCell::setCurrentBabyUnloginTopItem(
    const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    // A record with another status changes nothing, not even the enabled state of the buttons.
    if (!item || item->complianceStatus != 1) return;
    fillComplianceFigures(*this, *item, 25);
}

// ---- Full layout's figures row

double QVCurrentBabyAccumulateCell::cellHeight() {
    const double width = QVDeviceInfo::screenWidth();
    // The width is tested before the screen class, so an X class phone wider than 375 also gets
    // the proportional height: 414 points give about 96.
    if (width > 375) return 0.232 * width;
    return figureIsClass5() ? 97 : 87;
}

void QVCurrentBabyAccumulateCell::awakeFromNib() {
    if (figureIsClass5()) topMarginConstraint->setConstant(30);
}

void QVCurrentBabyAccumulateCell::buildFigureCell() {
    topMarginConstraint = figureValuesAboveTitles(*this, 20);
    // The units stand in the titles, which is why the setter takes them out of the figures.
    leftTitleLabel->setText("累计成交额(元)");
    rightTitleLabel->setText("注册用户(人)");
    leftButton->setAccessibilityIdentifier("currentBabyTurnoverButton");
    rightButton->setAccessibilityIdentifier("currentBabyInvestorsButton");
}

void QVCurrentBabyAccumulateCell::setCurrentBabyAccumulateItem(
    const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    if (!item) return;
    // 12345元 becomes 12345. There is no test for an empty field here, so an empty string clears
    // the label.
    leftValueLabel->setText(figureWithout(item->accumulatedTurnover, "元"));
    rightValueLabel->setText(figureWithout(item->registNumber, "人"));
}

// ---- Full layout's figures row, compliance variant

void QVCurrentBabyComplianceBottomCell::buildFigureCell() {
    // The parent's titles with units are replaced after its step, because this variant's figures
    // keep their units.
    QVCurrentBabyAccumulateCell::buildFigureCell();
    leftTitleLabel->setText("今日成交额");
    rightTitleLabel->setText("今日投资人数");
}

void QVCurrentBabyComplianceBottomCell::setCurrentBabyAccumulateItem(
    const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    if (!item || item->complianceStatus != 1) return;
    fillComplianceFigures(*this, *item, 20);
}
