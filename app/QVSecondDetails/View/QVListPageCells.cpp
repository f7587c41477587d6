/*
 * Builds, lays out and fills the table rows of the ranking and today's investors pages. In each
 * cell init creates the subviews, and layoutSubviews places them from the content view's current
 * bounds. The cells that show a record have a set method that writes it into labels made by init,
 * so init has to come first. Small helpers shared by the cells keep fonts, margins, separators and
 * cell registration alike.
 */
#include "QVSecondDetails/View/QVListPageCells.h"

#include <cstdio>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Left and right inset shared by the rows, so texts and separators start on the same x.
constexpr double kListPageCellMargin = 15;

std::shared_ptr<Label> listPageLabel(double fontSize, std::uint32_t color,
                                     TextAlignment alignment = TextAlignment::Left) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", fontSize));
    label->setTextColor(QVColor::colorWithValue(color));
    label->setTextAlignment(alignment);
    return label;
}

// The rows' own separator: from x 15 to 10 points short of the right edge, along the
// bottom, red 93.33 green 110.93 blue 110.93 at alpha 0.2.
std::shared_ptr<View> listPageSeparator() {
    auto line = View::make<View>();
    line->setBackgroundColor(QVColor::colorWithR(93.33, 110.93, 110.93, 0.2));
    // The line is decoration and takes no touches.
    line->setUserInteractionEnabled(false);
    return line;
}

// Needs the current bounds, so it is called from layoutSubviews. In a row 375 wide the line is 350
// long and runs from x 15 to 365.
void placeListPageSeparator(const std::shared_ptr<View>& line, const Rect& bounds) {
    line->setFrame(Rect{kListPageCellMargin, bounds.height() - 1,
                        bounds.width() - kListPageCellMargin - 10, 1});
}

// "<amount>元" with the number in the row font and "元" in the 12-point system font.
void fillListPageAmount(const std::shared_ptr<Label>& label, const std::string& text) {
    // Set first as plain text, so the amount still shows when no styled text comes back.
    label->setText(text);
    // Without the unit there is nothing to style; the label keeps the alignment it already had.
    if (text.find("元") == std::string::npos) return;
    auto styled = QVBaseUICommon::fillLabel(
        text, QVFont::fontBiggerWithName("HelveticaNeue-Light", 13), Font::systemFont(12));
    if (styled) {
        // The styled amount comes centred; the column reads from the right.
        ParagraphStyle right;
        right.alignment = TextAlignment::Right;
        TextAttributes attributes;
        attributes.paragraphStyle = right;
        // Covers the whole length, number and unit alike, so the two parts cannot end up with
        // different alignments.
        styled->addAttributes(attributes, TextRange{0, styled->length()});
        label->setAttributedText(styled);
    }
    label->setTextAlignment(TextAlignment::Right);
}

// Registers a factory that makes one cell of the given class. The name serves both as the
// registration key and as the cell's identifier. The lambda keeps only the pointer, so `name` has
// to outlive the registration; the callers pass string literals.
template <class Cell>
void registerListPageNib(const char* name) {
    // Lets registerInterfaceFiles run more than once without registering a name twice.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [name] {
        return std::vector<std::shared_ptr<View>>{
            View::make<Cell>(TableViewCellStyle::Default, name)};
    });
}

}  // namespace

void QVListPageCells::registerInterfaceFiles() {
    // Each string must match the name under which the pages ask for the cell, here the class name
    // as spelled.
    registerListPageNib<QVRankingPictuerTableViewCell>("QVRankingPictuerTableViewCell");
    registerListPageNib<QVRankingListTableViewCell>("QVRankingListTableViewCell");
    registerListPageNib<QVTodayVestorHeaderTableViewCell>("QVTodayVestorHeaderTableViewCell");
    registerListPageNib<QVTodayVestorTableViewCell>("QVTodayVestorTableViewCell");
}

// ---- QVRankingPictuerTableViewCell

void QVRankingPictuerTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // A starting size only; layoutSubviews works from the real width.
    setFrame(Rect{0, 0, 375, cellHeight()});
    headImageView_ = View::make<ImageView>(Image::named("defaultHeadPicture"));
    headImageView_->setFrame(Rect{0, 0, 64, 64});
    // A circle: half the width as corner radius, clipped.
    headImageView_->layer().setCornerRadius(32);
    headImageView_->layer().setMasksToBounds(true);
    contentView()->addSubview(headImageView_);
    rankingLabel_ = listPageLabel(16, 0xFF333333, TextAlignment::Center);
    contentView()->addSubview(rankingLabel_);
    rankingDetailLable_ = listPageLabel(12, 0xFF999999, TextAlignment::Center);
    contentView()->addSubview(rankingDetailLable_);
}

// Stacks three centred bands in the 164-point row: avatar from 18 to 82, ranking line from 94 to
// 116, detail line from 122 to 140. At a width of 375 the avatar starts at x 155.5.
void QVRankingPictuerTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    headImageView_->setFrame(Rect{(b.width() - 64) / 2, 18, 64, 64});
    // Taken from the frame just set, so the picture stays round if its size is changed above.
    headImageView_->layer().setCornerRadius(headImageView_->frame().width() / 2);
    rankingLabel_->setFrame(Rect{kListPageCellMargin, 94, b.width() - 2 * kListPageCellMargin, 22});
    rankingDetailLable_->setFrame(
        Rect{kListPageCellMargin, 122, b.width() - 2 * kListPageCellMargin, 18});
}

void QVRankingPictuerTableViewCell::setRankHeaderInfo(const QVRankHeaderInfo& info) {
    rankingLabel_->setText(info.rankingDescription);
    rankingDetailLable_->setText(info.rankingSubDescription);
    QVImageLoader::setImageWithURL(headImageView_, info.headImageUrl, "defaultHeadPicture");
}

// ---- QVRankingListTableViewCell

void QVRankingListTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, 375, cellHeight()});
    // The medal and the number label share one column; setRankingListInfo decides which of them is
    // visible.
    numberNameImg_ = View::make<ImageView>(Rect{0, 0, 24, 28});
    contentView()->addSubview(numberNameImg_);
    numberLab_ = listPageLabel(15, 0xFF999999, TextAlignment::Center);
    contentView()->addSubview(numberLab_);
    telNumber_ = listPageLabel(14, 0xFF333333);
    contentView()->addSubview(telNumber_);
    moneyLab_ = listPageLabel(13, 0xFF333333, TextAlignment::Right);
    contentView()->addSubview(moneyLab_);
    separator_ = listPageSeparator();
    contentView()->addSubview(separator_);
}

void QVRankingListTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // The medal is 24 wide at x 19 and the number column 32 wide at x 15, so both are centred on x
    // 31.
    numberNameImg_->setFrame(Rect{kListPageCellMargin + 4, (b.height() - 28) / 2, 24, 28});
    numberLab_->setFrame(Rect{kListPageCellMargin, 0, 32, b.height()});
    telNumber_->setFrame(Rect{62, 0, b.width() / 2 - 40, b.height()});
    // The phone's frame reaches 22 points past the middle, where this one begins, so the columns
    // rely on the phone being left-aligned and the amount right-aligned.
    moneyLab_->setFrame(Rect{b.width() / 2, 0, b.width() / 2 - kListPageCellMargin, b.height()});
    placeListPageSeparator(separator_, b);
}

// Places count from 0: 0 gives "ranking_00" and 2 gives "ranking_02". The empty result also tells
// setRankingListInfo to show a number instead.
std::string QVRankingListTableViewCell::medalImageName(long p) {
    if (p < 0 || p > 2) return "";
    char name[32];
    std::snprintf(name, sizeof name, "ranking_0%ld", p);
    return name;
}

void QVRankingListTableViewCell::setRankingListInfo(const QVLoadRankingListInfo& info) {
    long p = 0;
    try {
        // stol throws when the text has no leading number or the number does not fit a long; the
        // place is then taken as 0.
        p = std::stol(info.leaderboardId);
    } catch (...) {
        p = 0;
    }
    const std::string medal = medalImageName(p);
    // Both flags are set on every call, so a cell filled again for another row does not keep the
    // earlier row's medal or number. Exactly one of the two is visible.
    numberNameImg_->setHidden(medal.empty());
    numberLab_->setHidden(!medal.empty());
    if (!medal.empty()) {
        numberNameImg_->setImage(Image::named(medal));
    } else {
        // The place is counted from 0 but shown from 1: a p of 3 reads "4".
        numberLab_->setText(std::to_string(p + 1));
    }
    telNumber_->setText(info.userMobile);
    moneyLab_->setText(info.leaderboardAmount + "元");
    // Styles the unit at size 12; if no styled text comes back, the plain text set above remains.
    if (auto styled = QVBaseUICommon::fillLabel(moneyLab_->text(), "元", 12))
        moneyLab_->setAttributedText(styled);
}

// ---- QVTodayVestorHeaderTableViewCell

void QVTodayVestorHeaderTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFFF8F8F8));
    setFrame(Rect{0, 0, 375, cellHeight()});
    // Left, centre and right alignment match the value labels of QVTodayVestorTableViewCell, so
    // titles and values line up.
    timeTitle_ = listPageLabel(12, 0xFF999999);
    timeTitle_->setText("投资时间");
    phoneTitle_ = listPageLabel(12, 0xFF999999, TextAlignment::Center);
    phoneTitle_->setText("投资用户");
    amountTitle_ = listPageLabel(12, 0xFF999999, TextAlignment::Right);
    amountTitle_->setText("投资金额");
    for (const auto& l : {timeTitle_, phoneTitle_, amountTitle_}) contentView()->addSubview(l);
}

void QVTodayVestorHeaderTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // At a width of 375 each column is 115 wide, and the columns start at x 15, 130 and 245.
    const double third = (b.width() - 2 * kListPageCellMargin) / 3;
    timeTitle_->setFrame(Rect{kListPageCellMargin, 0, third, b.height()});
    phoneTitle_->setFrame(Rect{kListPageCellMargin + third, 0, third, b.height()});
    amountTitle_->setFrame(Rect{kListPageCellMargin + 2 * third, 0, third, b.height()});
}

// ---- QVTodayVestorTableViewCell

void QVTodayVestorTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setFrame(Rect{0, 0, 375, cellHeight()});
    timeLabel_ = listPageLabel(13, 0xFF666666);
    phoneLabel_ = listPageLabel(13, 0xFF333333, TextAlignment::Center);
    amountLabel_ = listPageLabel(13, 0xFF333333, TextAlignment::Right);
    for (const auto& l : {timeLabel_, phoneLabel_, amountLabel_}) contentView()->addSubview(l);
    separator_ = listPageSeparator();
    contentView()->addSubview(separator_);
}

// Uses the same thirds as the title row; change both together or the values drift away from their
// titles.
void QVTodayVestorTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double third = (b.width() - 2 * kListPageCellMargin) / 3;
    timeLabel_->setFrame(Rect{kListPageCellMargin, 0, third, b.height()});
    phoneLabel_->setFrame(Rect{kListPageCellMargin + third, 0, third, b.height()});
    amountLabel_->setFrame(Rect{kListPageCellMargin + 2 * third, 0, third, b.height()});
    placeListPageSeparator(separator_, b);
}

// The phone is shown as it stands, since the parser has already masked it. The unit is appended
// here, so fillListPageAmount always finds it and tries the styled form.
void QVTodayVestorTableViewCell::setTodayInvestmentInfo(const QVTodayInvestmentInfo& info) {
    timeLabel_->setText(info.investTime);
    phoneLabel_->setText(info.userMobile);
    fillListPageAmount(amountLabel_, info.amountDescription.groupedText() + "元");
}
