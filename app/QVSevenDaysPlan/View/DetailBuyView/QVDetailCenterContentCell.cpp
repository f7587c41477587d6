/*
 * Builds two table rows in code: a lock-period row with three date columns, and an introduction
 * row with icon, title and wrapped text. For both, registerNib files a factory under the reuse
 * identifier, init creates the subviews without positions, layoutSubviews places them from the
 * current width, and the setter stores the item and fills the views. init must run before the
 * other two, since they use the views it makes.
 */
#include "QVSevenDaysPlan/View/DetailBuyView/QVDetailCenterContentCell.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"

using namespace platform::ui;

namespace {

bool sevenDaysSmallScreen() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S;
}

// Creates the label, adds it to parent and returns it; the frame is left to the cell's
// layoutSubviews.
std::shared_ptr<Label> sevenDaysRowLabel(View& parent, double size, std::uint32_t colour,
                                         TextAlignment alignment = TextAlignment::Center) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(alignment);
    parent.addSubview(label);
    return label;
}

// The text with a kern on every character but the last.
void sevenDaysFillSpacedText(Label& label, std::optional<AttributedString>& reused,
                             const std::string& text, double kern) {
    if (!reused) reused.emplace();
    *reused = AttributedString(text);
    const std::size_t length = utf16Length(text);
    // A kern adds space after its character, so one on the last would push centred text off
    // centre. A text of three units gets a range of 2. The guard also keeps the unsigned length -
    // 1 from wrapping around on an empty text.
    if (length > 1) {
        TextAttributes spaced;
        spaced.kern = kern;
        reused->addAttributes(spaced, TextRange{0, length - 1});
    }
    label.setAttributedText(*reused);
}

}  // namespace

// ---- QVDetailCenterContentCell

QVDetailCenterContentCell::QVDetailCenterContentCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVDetailCenterContentCell::registerNib() {
    // A name that is already registered is left alone, so the call can be repeated. The factory
    // makes a fresh cell each time it runs.
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVDetailCenterContentCell>()};
    });
}

double QVDetailCenterContentCell::cellHeight() { return sevenDaysSmallScreen() ? 200 : 212; }

void QVDetailCenterContentCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    auto& content = *contentView();
    const bool small = sevenDaysSmallScreen();
    const double description = small ? 11 : 13;
    const double date = small ? 12 : 14;
    lockDescLabel_ = sevenDaysRowLabel(content, description, 0xFFE6CF9E);
    feelingsDescLabel_ = sevenDaysRowLabel(content, description, 0xFFBBBBBB);
    startDateLabel_ = sevenDaysRowLabel(content, date, 0xFFFFFFFF);
    startDateDescLabel_ = sevenDaysRowLabel(content, date, 0xFF999999);
    endDateLabel_ = sevenDaysRowLabel(content, date, 0xFFFFFFFF);
    endDateDescLabel_ = sevenDaysRowLabel(content, date, 0xFF999999);
    unlockDescTopLabel_ = sevenDaysRowLabel(content, date, 0xFFFFFFFF);
    unlockDescBottomLabel_ = sevenDaysRowLabel(content, date, 0xFF999999);
    // Only the upper lines start with a placeholder; it stays until a non-null item is set.
    for (auto* label : {&startDateLabel_, &endDateLabel_, &unlockDescTopLabel_})
        (*label)->setText("--");
}

void QVDetailCenterContentCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    lockDescLabel_->setFrame({{15, 22}, {width - 30, 20}});
    feelingsDescLabel_->setFrame({{15, 50}, {width - 30, 20}});
    // Three equal columns between 15-point margins: a width of 375 gives 115 each, starting at 15,
    // 130 and 245.
    const double column = (width - 30) / 3;
    // The two arrays pair by index, so the order here sets both the column order and which lower
    // line sits under which upper one.
    const std::shared_ptr<Label> tops[] = {startDateLabel_, endDateLabel_, unlockDescTopLabel_};
    const std::shared_ptr<Label> bottoms[] = {startDateDescLabel_, endDateDescLabel_,
                                              unlockDescBottomLabel_};
    for (int i = 0; i < 3; ++i) {
        tops[i]->setFrame({{15 + column * i, 110}, {column, 20}});
        bottoms[i]->setFrame({{15 + column * i, 136}, {column, 20}});
    }
}

void QVDetailCenterContentCell::setDetailCenterContentItem(
    std::shared_ptr<QVDetailCenterContentItem> item) {
    item_ = std::move(item);
    if (!item_) return;
    const double kern = sevenDaysSmallScreen() ? 3 : 6;
    if (!item_->lockDesc.empty())
        sevenDaysFillSpacedText(*lockDescLabel_, lockDescAttributedString_, item_->lockDesc, kern);
    if (!item_->feelingsDesc.empty())
        sevenDaysFillSpacedText(*feelingsDescLabel_, feelingsDescAttributedString_,
                                item_->feelingsDesc, kern);
    startDateLabel_->setText(item_->startDateTopDesc());
    startDateDescLabel_->setText(item_->startDateBottomDesc());
    endDateLabel_->setText(item_->endDateTopDesc());
    endDateDescLabel_->setText(item_->endDateBottomDesc());
    unlockDescTopLabel_->setText(item_->unlockTopDesc());
    unlockDescBottomLabel_->setText(item_->unlockBottomDesc());
}

// ---- QVSevenDaysPlanProductDetailCell

QVSevenDaysPlanProductDetailCell::QVSevenDaysPlanProductDetailCell(TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVSevenDaysPlanProductDetailCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVSevenDaysPlanProductDetailCell>()};
    });
}

double QVSevenDaysPlanProductDetailCell::cellHeightWithDetailLabelHeight(
    const std::string& content) {
    if (content.empty()) return 70;
    // The font and the width less 121 repeat those of contentLabel_ in init and layoutSubviews;
    // change them together, or the measured height no longer fits the drawn text. The 1e9 leaves
    // the height practically unbounded.
    const Size size = QVBaseUICommon::sizeString(content, QVFont::fontSize(11),
                                                 Size{QVDeviceInfo::screenWidth() - 121, 1e9},
                                                 LineBreakMode::TruncatingTail, 3);
    // A text 13 high stays at the minimum of 70, while one 40 high gives 97; layoutSubviews then
    // hands the label 97 - 50 = 47, which is 7 more than the text.
    return std::max(70.0, 57 + size.height);
}

void QVSevenDaysPlanProductDetailCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), 70});
    setBackgroundColor(Color::white());
    auto& content = *contentView();
    iconView_ = View::make<ImageView>();
    content.addSubview(iconView_);
    titleLabel_ = sevenDaysRowLabel(content, 15, 0xFF333333, TextAlignment::Left);
    contentLabel_ = sevenDaysRowLabel(content, 11, 0xFF999999, TextAlignment::Left);
    // Zero lifts the line limit, so the text can wrap to as many lines as the row has room for.
    contentLabel_->setNumberOfLines(0);
}

void QVSevenDaysPlanProductDetailCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    iconView_->setFrame({{25, 18}, {40, 40}});
    titleLabel_->setFrame({{85, 15}, {width - 110, 20}});
    // The clamp keeps the height from going negative while the row is lower than 50.
    contentLabel_->setFrame({{85, 40}, {width - 121, std::max(0.0, bounds().size.height - 50)}});
}

void QVSevenDaysPlanProductDetailCell::setItem(std::shared_ptr<QVProductIntroduceItem> item) {
    item_ = std::move(item);
    if (!item_) return;
    QVImageLoader::setImageWithURL(iconView_, item_->introduceImageUrl,
                                   "sevenday_productintroduce_planceholder");
    titleLabel_->setText(item_->introduceTitle);
    AttributedString text(item_->introduceContent);
    TextAttributes spacing;
    ParagraphStyle style;
    style.lineSpacing = 3;
    spacing.paragraphStyle = style;
    // The range is counted in UTF-16 units, not in the bytes of the std::string, and covers the
    // whole content so that the line spacing applies to every line.
    text.addAttributes(spacing, TextRange{0, utf16Length(item_->introduceContent)});
    contentLabel_->setAttributedText(text);
}
