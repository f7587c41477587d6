/*
 * Builds, places and fills the table rows of the statistics pages. A cell creates its subviews in
 * init, gives them frames from the content view's bounds in layoutSubviews, and takes its texts
 * from a setter that can run again whenever the row shows other data. The day rows with bars share
 * one base class: their setters format a figure, read its number and pass both to setBar, which
 * stores the number and the list's largest and asks for layout, where the bar gets its width. The
 * factories at the top must be registered before a cell is asked for by name.
 */
#include "QVSecondDetails/View/QVStatisticsCells.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using QVSecondDetailsFormat::fixedDecimalText;

namespace {

// The left and right inset of the texts. In a row 375 wide the figure column starts at 187.5 and
// is 172.5 wide, so it ends at 360.
constexpr double kStatisticsCellMargin = 15;

std::shared_ptr<Label> statisticsLabel(const Font& font, std::uint32_t color,
                                       TextAlignment alignment = TextAlignment::Left) {
    auto label = View::make<Label>();
    label->setFont(font);
    label->setTextColor(QVColor::colorWithValue(color));
    label->setTextAlignment(alignment);
    return label;
}

Font statisticsLightFont(double size) {
    return QVFont::fontBiggerWithName("HelveticaNeue-Light", size);
}

// The gold header picture, redrawn small and filling the header (stretched from its
// centre, a picture this small would leave no centre to stretch).
std::shared_ptr<ImageView> statisticsHeaderBackground() {
    auto image = View::make<ImageView>();
    image->setImage(
        QVImage::stretchImage(platform::media::Image::named("graduallyChangeImage"), Size{10, 10}));
    // The picture is only decoration, so it is kept out of touch handling.
    image->setUserInteractionEnabled(false);
    return image;
}

// A styled amount reads from the right of its column.
void statisticsAlignRight(AttributedString& text) {
    // The alignment goes in as a paragraph style over the whole string, so parts with different
    // fonts share it.
    ParagraphStyle right;
    right.alignment = TextAlignment::Right;
    TextAttributes attributes;
    attributes.paragraphStyle = right;
    text.addAttributes(attributes, TextRange{0, text.length()});
}

// Read afresh on each call, so the row heights derived from it follow the main screen's current
// width.
double statisticsScreenWidth() { return Screen::mainScreen().bounds().width(); }

// The UTF-16 range of the first occurrence of `part` in `text`, if any.
std::optional<TextRange> statisticsRangeOf(const std::string& text, const std::string& part) {
    // find counts bytes while text ranges count UTF-16 units, and the Chinese words make the two
    // differ. In "历史最高 5.1230%" the figure starts at byte 13 (four characters of three bytes and a
    // space) but at UTF-16 offset 5.
    const auto at = text.find(part);
    // An empty part would be found at 0 and give an empty range, so it counts as not found.
    if (part.empty() || at == std::string::npos) return std::nullopt;
    return TextRange{utf16OffsetForUtf8(text, at), utf16Length(part)};
}

// Registers a factory that makes one cell of the given class under the given name. The factory
// keeps the pointer and not the characters, so the name must outlive the registration; the callers
// pass string literals.
template <class Cell>
void registerStatisticsNib(const char* name) {
    // A name that is already registered keeps its factory, which makes repeated registration
    // harmless.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [name] {
        return std::vector<std::shared_ptr<View>>{
            View::make<Cell>(TableViewCellStyle::Default, name)};
    });
}

}  // namespace

// Each name must be the one its cell is later asked for by; a new cell class needs its own line
// here.
void QVStatisticsCells::registerInterfaceFiles() {
    registerStatisticsNib<QVMillionIncomeHeaderTableViewCell>("QVMillionIncomeHeaderTableViewCell");
    registerStatisticsNib<QVMaxAndMinTableViewCell>("QVMaxAndMinTableViewCell");
    registerStatisticsNib<QVMillionIncomeTableViewCell>("QVMillionIncomeTableViewCell");
    registerStatisticsNib<QVHistoryHeaderViewTableViewCell>("QVHistoryHeaderViewTableViewCell");
    registerStatisticsNib<QVHistoryTableViewCell>("QVHistoryTableViewCell");
    registerStatisticsNib<QVAllVolumeHeaderTableViewCell>("QVAllVolumeHeaderTableViewCell");
    registerStatisticsNib<QVAllAccumulatedTableViewCell>("QVAllAccumulatedTableViewCell");
}

// The gap grows as the value falls below the largest: W = 375, v = 3, M = 4 gives 375 * 1 / 4 =
// 93.75, so the bar covers three quarters of the row.
double QVStatisticsCells::barGap(double W, double v, double M) {
    // Written as a negation so that a NaN maximum also ends here, along with 0 and negative ones;
    // the division below then has a positive divisor.
    if (!(M > 0)) return 0;
    // A value above M would give a negative gap and a negative value a gap wider than the row;
    // both are cut to the limits. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp requires.
    return std::clamp(W * (M - v) / M, 0.0, std::max(W, 0.0));
}

// ---- QVStatisticsBarCell

void QVStatisticsBarCell::init() {
    // The order of adding is the drawing order: white back, bar, then the two labels, so the texts
    // stay readable over the bar.
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    barBackView_ = View::make<View>();
    barBackView_->setBackgroundColor(Color::white());
    contentView()->addSubview(barBackView_);
    barView_ = View::make<View>();
    barView_->setBackgroundColor(QVColor::colorWithValue(0xFFE2C98F));
    // Clips the gradient picture, which is laid out as wide as the whole row, to the bar's own
    // width.
    barView_->layer().setMasksToBounds(true);
    contentView()->addSubview(barView_);
    barBackgroundImageView_ = View::make<ImageView>();
    barBackgroundImageView_->setImage(
        QVImage::stretchImage(platform::media::Image::named("gradualchangeother"), Size{10, 10}));
    barBackgroundImageView_->setHidden(true);
    barView_->addSubview(barBackgroundImageView_);
    barTimeLabel_ = statisticsLabel(statisticsLightFont(13), 0xFF333333);
    contentView()->addSubview(barTimeLabel_);
    barFigureLabel_ = statisticsLabel(statisticsLightFont(13), 0xFF333333, TextAlignment::Right);
    contentView()->addSubview(barFigureLabel_);
}

void QVStatisticsBarCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    barBackView_->setFrame(b);
    // A one-point white line parts the rows.
    const double height = std::max(0.0, b.height() - 1);
    // Worked out again here because the row's width may have changed since setBar. With a gap of
    // 93.75 in a row 375 wide the bar is 281.25 wide.
    barGap_ = QVStatisticsCells::barGap(b.width(), v_, M_);
    barView_->setFrame(Rect{0, 0, std::max(0.0, b.width() - barGap_), height});
    // The picture takes the row's width and not the bar's, so the gradient keeps its scale and a
    // shorter bar just shows less of it.
    barBackgroundImageView_->setFrame(Rect{0, 0, b.width(), height});
    barTimeLabel_->setFrame(Rect{kStatisticsCellMargin, 0, b.width() / 2, height});
    barFigureLabel_->setFrame(
        Rect{b.width() / 2, 0, b.width() / 2 - kStatisticsCellMargin, height});
}

// Sets both texts, the picture's visibility and the colour on every call, so a reused cell keeps
// nothing from its former row. M has to come from the caller, as a row does not know the other
// values.
void QVStatisticsBarCell::setBar(const std::string& time, const std::string& figure, double v,
                                 double M, bool highlighted) {
    v_ = v;
    M_ = M;
    highlighted_ = highlighted;
    barTimeLabel_->setText(time);
    barFigureLabel_->setText(figure);
    barBackgroundImageView_->setHidden(!highlighted);
    if (!highlighted)
        barView_->setBackgroundColor(QVColor::colorWithValue(0xFFB6B6B6));
    else
        barView_->setBackgroundColor(QVColor::colorWithValue(0xFFE2C98F));
    // Lets barGap() answer for the new value at once; the frames themselves change only in the
    // layout pass requested next.
    barGap_ = QVStatisticsCells::barGap(contentView()->bounds().width(), v, M);
    setNeedsLayout();
}

// ---- Income per ten thousand

void QVMillionIncomeHeaderTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // A starting size only: layoutSubviews works from the content view's bounds, so other widths
    // are fine.
    setFrame(Rect{0, 0, 375, cellHeight()});
    bgImage_ = statisticsHeaderBackground();
    contentView()->addSubview(bgImage_);
    titleLabel_ = statisticsLabel(statisticsLightFont(13), 0xFFFFFFFF, TextAlignment::Center);
    contentView()->addSubview(titleLabel_);
    figureLabel_ =
        statisticsLabel(QVFont::aileronThinFontSize(40), 0xFFFFFFFF, TextAlignment::Center);
    contentView()->addSubview(figureLabel_);
}

void QVMillionIncomeHeaderTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    bgImage_->setFrame(b);
    titleLabel_->setFrame(
        Rect{kStatisticsCellMargin, 18, b.width() - 2 * kStatisticsCellMargin, 18});
    figureLabel_->setFrame(
        Rect{kStatisticsCellMargin, 44, b.width() - 2 * kStatisticsCellMargin, 50});
}

// The plain text goes in first and the styled version replaces it only if fillLabel returns one,
// so the figure is shown either way.
void QVMillionIncomeHeaderTableViewCell::setHeaderInfo(const QVMillionIncomeHeaderInfo& info) {
    titleLabel_->setText(info.millionIncomeTitle);
    const std::string text = fixedDecimalText(info.millionIncome, 4) + "元";
    figureLabel_->setText(text);
    if (auto styled = QVBaseUICommon::fillLabel(text, "元", 20))
        figureLabel_->setAttributedText(styled);
}

void QVMaxAndMinTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF8F8F8));
    setFrame(Rect{0, 0, 375, cellHeight()});
    label_ = statisticsLabel(statisticsLightFont(12), 0xFF999999, TextAlignment::Center);
    contentView()->addSubview(label_);
}

void QVMaxAndMinTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The label fills the whole row, and its centred alignment places the line.
    label_->setFrame(contentView()->bounds());
}

void QVMaxAndMinTableViewCell::setMaxAndMinInfo(const QVMillionIncomeMaxAndMinInfo& info) {
    label_->setText("历史最高" + fixedDecimalText(info.maxExtremeIncomeRate, 4) + "元，历史最低" +
                    fixedDecimalText(info.minExtremeIncomeRate, 4) + "元");
}

// An eighth of the screen's width, 46.875 on a screen 375 wide. It depends on the screen and not
// on the table's width.
double QVMillionIncomeTableViewCell::cellHeight() { return statisticsScreenWidth() * 0.125; }

void QVMillionIncomeTableViewCell::setMillionIncomeInfo(const QVMillionIncomeInfo& info,
                                                        double maxMillionIncome, bool highlighted) {
    // The bar is sized from the number in the original text and not from the four decimals shown,
    // so rounding the figure does not move the bar.
    setBar(info.time, fixedDecimalText(info.millionIncome, 4) + "元",
           QVSecondDetailsFormat::doubleValueOfText(info.millionIncome), maxMillionIncome,
           highlighted);
}

// ---- Seven-days annualised rate

void QVHistoryHeaderViewTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    bgImage_ = statisticsHeaderBackground();
    contentView()->addSubview(bgImage_);
    textLabel_ = statisticsLabel(statisticsLightFont(13), 0xFFFFFFFF, TextAlignment::Center);
    contentView()->addSubview(textLabel_);
    numberLabel_ =
        statisticsLabel(QVFont::aileronThinFontSize(40), 0xFFFFFFFF, TextAlignment::Center);
    contentView()->addSubview(numberLabel_);
    indexImageView_ = View::make<ImageView>();
    indexImageView_->setBackgroundColor(QVColor::colorWithValue(0x66FFFFFF));
    contentView()->addSubview(indexImageView_);
    maxAndMinLabel_ = statisticsLabel(statisticsLightFont(12), 0xFF999999, TextAlignment::Center);
    maxAndMinLabel_->setBackgroundColor(QVColor::colorWithValue(0xFFF8F8F8));
    contentView()->addSubview(maxAndMinLabel_);
}

void QVHistoryHeaderViewTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // The bottom strip kept for the highest and lowest rates. At the cell's height of 160 the gold
    // picture gets the remaining 118, as high as the income header.
    const double band = 42;
    bgImage_->setFrame(Rect{0, 0, b.width(), b.height() - band});
    textLabel_->setFrame(
        Rect{kStatisticsCellMargin, 18, b.width() - 2 * kStatisticsCellMargin, 18});
    numberLabel_->setFrame(
        Rect{kStatisticsCellMargin, 44, b.width() - 2 * kStatisticsCellMargin, 50});
    // A short line centred under the rate: in a row 375 wide it runs from 167.5 to 207.5.
    indexImageView_->setFrame(Rect{(b.width() - 40) / 2, 102, 40, 2});
    maxAndMinLabel_->setFrame(Rect{0, b.height() - band, b.width(), band});
}

void QVHistoryHeaderViewTableViewCell::setHeaderInfo(
    const QVLoadHistoryAnnualizedRateHeaderInfo& info) {
    textLabel_->setText(info.hisAnnualizedRateTitle);
    const std::string rate = fixedDecimalText(info.hisAnnualizedRate, 4) + "%";
    numberLabel_->setText(rate);
    if (auto styled = QVBaseUICommon::fillLabel(rate, "%", 20))
        numberLabel_->setAttributedText(styled);

    // Formatted once and used twice, in the line and as search texts below, so the ranges to
    // colour match what is shown.
    const std::string high = fixedDecimalText(info.maxHisAnnualizedRate, 4) + "%";
    const std::string low = fixedDecimalText(info.minHisAnnualizedRate, 4) + "%";
    const std::string line = "历史最高 " + high + " , 历史最低 " + low;
    // The styled string starts with the label's own font and colour, so the words around the
    // figures look as set in init.
    TextAttributes plain;
    plain.font = maxAndMinLabel_->font();
    plain.foregroundColor = maxAndMinLabel_->textColor();
    AttributedString styled(line, plain);
    TextAttributes figure;
    figure.font = statisticsLightFont(12);
    figure.foregroundColor = QVColor::colorWithValue(0xFF373737);
    // The first occurrence of each figure; the same text twice styles only the first.
    if (auto r = statisticsRangeOf(line, high)) styled.addAttributes(figure, *r);
    if (auto r = statisticsRangeOf(line, low)) styled.addAttributes(figure, *r);
    maxAndMinLabel_->setAttributedText(styled);
}

double QVHistoryTableViewCell::cellHeight() { return statisticsScreenWidth() * 0.125; }

void QVHistoryTableViewCell::setHistoryInfo(const QVLoadHistoryAnnualizedRateInfo& info,
                                            double maxRate, bool highlighted) {
    // As in the income rows, the text is shown to four decimals while the bar uses the number read
    // from the source text.
    setBar(info.date, fixedDecimalText(info.hisAnnualizedRate, 4) + "%",
           QVSecondDetailsFormat::doubleValueOfText(info.hisAnnualizedRate), maxRate, highlighted);
}

// ---- Turnover

double QVAllVolumeHeaderTableViewCell::cellHeight() { return statisticsScreenWidth() * 9 / 32; }

void QVAllVolumeHeaderTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The height comes from the screen's width, about 105.5 at 375, while the width is just a
    // starting value.
    setFrame(Rect{0, 0, 375, cellHeight()});
    bgImage_ = statisticsHeaderBackground();
    contentView()->addSubview(bgImage_);
    captionLabel_ = statisticsLabel(statisticsLightFont(13), 0xFFFFFFFF, TextAlignment::Center);
    // The caption never changes, so it is set once here and setHeaderInfo leaves it alone.
    captionLabel_->setText("累计成交额(元)");
    contentView()->addSubview(captionLabel_);
    label_ = statisticsLabel(QVFont::aileronThinFontSize(36), 0xFFFFFFFF, TextAlignment::Center);
    contentView()->addSubview(label_);
}

void QVAllVolumeHeaderTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    bgImage_->setFrame(b);
    captionLabel_->setFrame(
        Rect{kStatisticsCellMargin, 16, b.width() - 2 * kStatisticsCellMargin, 18});
    // The amount takes the height left over from y = 38 with 12 points free below it; the max
    // keeps a very low row from giving a negative height.
    label_->setFrame(Rect{kStatisticsCellMargin, 38, b.width() - 2 * kStatisticsCellMargin,
                          std::max(0.0, b.height() - 50)});
}

// A missing total is shown as a default QVMoney, so the header is never left with an earlier
// amount.
void QVAllVolumeHeaderTableViewCell::setHeaderInfo(const QVAccumulatedHeaderInfo& info) {
    // Whole yuan, cut toward zero, grouped by threes.
    const QVMoney total = info.accumulatedTurnOver.value_or(QVMoney());
    // The integer division drops the fen: 123456 becomes 123400, which is grouped as "1,234.00".
    // The next step cuts three characters to leave "1,234", so it depends on groupedText ending in
    // a point and two digits.
    const std::string grouped = QVMoney::fromFen(total.fen() / 100 * 100).groupedText();
    std::string whole = grouped.substr(0, grouped.size() - 3);
    if (whole == "-0") whole = "0";
    const std::string text = whole + "元";
    label_->setText(text);
    if (auto styled =
            QVBaseUICommon::fillLabel(text, QVFont::aileronThinFontSize(36), Font::systemFont(18)))
        label_->setAttributedText(styled);
}

void QVAllAccumulatedTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, 375, cellHeight()});
    timeLab_ = statisticsLabel(statisticsLightFont(13), 0xFF666666);
    contentView()->addSubview(timeLab_);
    moneyLab_ = statisticsLabel(statisticsLightFont(13), 0xFF333333, TextAlignment::Right);
    contentView()->addSubview(moneyLab_);
    separator_ = View::make<View>();
    separator_->setBackgroundColor(QVColor::colorWithValue(0xFFF0F0F0));
    contentView()->addSubview(separator_);
}

void QVAllAccumulatedTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    timeLab_->setFrame(Rect{kStatisticsCellMargin, 0, b.width() / 2, b.height()});
    moneyLab_->setFrame(Rect{b.width() / 2, 0, b.width() / 2 - kStatisticsCellMargin, b.height()});
    // A half-point line at the row's foot, inset on the left but running to the right edge.
    separator_->setFrame(
        Rect{kStatisticsCellMargin, b.height() - 0.5, b.width() - kStatisticsCellMargin, 0.5});
}

// Unlike the header's total, the amount keeps its decimals; a missing one is shown as a default
// QVMoney.
void QVAllAccumulatedTableViewCell::setAccumulatedInfo(const QVAccumulatedInfo& info) {
    timeLab_->setText(info.date);
    const std::string text = info.amountDescription.value_or(QVMoney()).groupedText() + "元";
    moneyLab_->setText(text);
    if (auto styled =
            QVBaseUICommon::fillLabel(text, statisticsLightFont(13), Font::systemFont(12))) {
        // The styled string carries its own paragraph style, so the right alignment is put into it
        // and also set on the label, and the two agree.
        statisticsAlignRight(*styled);
        moneyLab_->setAttributedText(styled);
        moneyLab_->setTextAlignment(TextAlignment::Right);
    }
}
