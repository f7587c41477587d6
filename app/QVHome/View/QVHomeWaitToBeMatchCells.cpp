/*
 * Builds the rows of the list of purchases waiting to be matched: a notice line with an icon, a
 * fixed heading, and a row for one transaction. Shared helpers set up the row's frame and colours
 * and create attached labels; each init then activates its constraints once all its views are in
 * the tree. The transaction row alone takes a data object: setCalculateStateListItem stores it and
 * copies its texts into labels made by init, so init must have run before. The notice text is left
 * for the page to set through the public label.
 */
#include "QVHome/View/QVHomeWaitToBeMatchCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Dark for the purchase amount, grey for captions, the heading and the time, gold for the notice,
// the amount still to be matched and the state.
constexpr std::uint32_t kWaitMatchTitle = 0xFF333333;
constexpr std::uint32_t kWaitMatchCaption = 0xFF999999;
constexpr std::uint32_t kWaitMatchGold = 0xFF976A01;

// Returns a label that is already a subview of the parent and ready for constraints. The alignment
// is left at its default, so labels of a right-hand column set it themselves. The optional text is
// for fixed captions; labels filled later omit it.
std::shared_ptr<Label> waitMatchLabel(const std::shared_ptr<View>& parent, double size,
                                      std::uint32_t colour, const std::string& identifier,
                                      const std::string& text = "") {
    auto label = View::make<Label>();
    // The callers position the label with constraints, and constraints derived from its frame
    // would clash with them.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    if (!text.empty()) label->setText(text);
    parent->addSubview(label);
    return label;
}

// Prepares what the three rows share. The colour goes on the cell as well as its content view, so
// no other shade shows where the content view does not cover the cell. Call it after
// TableViewCell::init() and before adding views.
void waitMatchRow(TableViewCell& cell, double height, std::uint32_t background) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setFrame(Rect{0, 0, 375, height});
    cell.setBackgroundColor(QVColor::colorWithValue(background));
    cell.contentView()->setBackgroundColor(QVColor::colorWithValue(background));
}

// Only size types 1 and 2 count as narrow; any other value, including ones added later, gets the
// normal layout.
bool isNarrowScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == 1 || type == 2;
}

}  // namespace

// ---- Notice line

QVHomeWaitToBeMatchTipsCell::QVHomeWaitToBeMatchTipsCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeWaitToBeMatchTipsCell::registerNib() {
    QVRegisterViewNib<QVHomeWaitToBeMatchTipsCell>(kReuseIdentifier);
}

void QVHomeWaitToBeMatchTipsCell::init() {
    TableViewCell::init();
    waitMatchRow(*this, 37, 0xFFFFF8E8);
    auto content = contentView();
    // The icon takes 15 to 29 from the left edge, which leaves 8 points before the text at 37.
    leftImage = View::make<ImageView>(Image::named("home_notice"));
    leftImage->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(leftImage);
    // The size is picked once, when the row is built: type 2 gives 10, type 3 gives 12. The
    // smaller font lets more of the notice fit on one line.
    tipsLabel =
        waitMatchLabel(content, isNarrowScreen() ? 10 : 12, kWaitMatchGold, "waitMatchTips");
    // Measured from the content's edge and not from the icon, so the text can be moved without
    // touching the icon. The member gives access to this constraint after init.
    tipsLabelLeftConstraint =
        tipsLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 37);
    // The last constraint is an inequality: a short text keeps its own width, while a long one has
    // to stop 15 before the right edge. On a 375 wide row that leaves it at most 360 - 37 = 323
    // points.
    LayoutConstraint::activateConstraints({
        leftImage->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        leftImage->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        leftImage->widthAnchor().constraintEqualToConstant(14),
        leftImage->heightAnchor().constraintEqualToConstant(14),
        tipsLabelLeftConstraint,
        tipsLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        content->trailingAnchor().constraintGreaterThanOrEqualToAnchor(tipsLabel->trailingAnchor(),
                                                                       15),
    });
}

// ---- Heading

QVHomeWaitToBeMatchNewestRankCell::QVHomeWaitToBeMatchNewestRankCell(TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeWaitToBeMatchNewestRankCell::registerNib() {
    QVRegisterViewNib<QVHomeWaitToBeMatchNewestRankCell>(kReuseIdentifier);
}

void QVHomeWaitToBeMatchNewestRankCell::init() {
    TableViewCell::init();
    waitMatchRow(*this, 37, 0xFFF5F5F5);
    auto content = contentView();
    // The text is complete here and states the order of the list, newest purchase first, so it has
    // to change if the page sorts the entries differently.
    rankLabel = waitMatchLabel(content, 13, kWaitMatchCaption, "waitMatchHeading",
                               "待匹配明细（按买入时间由近到远）");
    LayoutConstraint::activateConstraints({
        rankLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        rankLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
}

// ---- One transaction

QVHomeWaitToBeMatchCalculateStateCell::QVHomeWaitToBeMatchCalculateStateCell(
    TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeWaitToBeMatchCalculateStateCell::registerNib() {
    QVRegisterViewNib<QVHomeWaitToBeMatchCalculateStateCell>(kReuseIdentifier);
}

// Two columns: purchase amount and time on the left, amount to be matched and state on the right.
// The two captions never change, so they are local variables without identifiers, while the four
// values are members that the setter fills.
void QVHomeWaitToBeMatchCalculateStateCell::init() {
    TableViewCell::init();
    waitMatchRow(*this, 120, 0xFFFFFFFF);
    auto content = contentView();
    auto amountCaption = waitMatchLabel(content, 12, kWaitMatchCaption, "", "买入金额(元)");
    transactionAmountLabel = waitMatchLabel(content, 18, kWaitMatchTitle, "transactionAmountLabel");
    auto waitCaption = waitMatchLabel(content, 12, kWaitMatchCaption, "", "待匹配金额(元)");
    toBeMatchLabel = waitMatchLabel(content, 18, kWaitMatchGold, "toBeMatchLabel");
    // The right column is fixed by its trailing edge, so its texts end on one line and grow to the
    // left.
    toBeMatchLabel->setTextAlignment(TextAlignment::Right);
    waitCaption->setTextAlignment(TextAlignment::Right);
    transactionTimeLabel = waitMatchLabel(content, 12, kWaitMatchCaption, "transactionTimeLabel");
    stateDescriptionLabel = waitMatchLabel(content, 12, kWaitMatchGold, "stateDescriptionLabel");
    stateDescriptionLabel->setTextAlignment(TextAlignment::Right);
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(line);
    // The left caption anchors the row: the other caption shares its top, and both amounts sit 6
    // below it on one level. The right column takes its edge from the caption there, 15 in from
    // the side. The time is placed from the bottom instead, ending at 120 - 16 = 104, and the
    // state is centred on it, so the lower line does not move when the amounts change size.
    LayoutConstraint::activateConstraints({
        amountCaption->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        amountCaption->topAnchor().constraintEqualToAnchor(content->topAnchor(), 18),
        transactionAmountLabel->leadingAnchor().constraintEqualToAnchor(
            amountCaption->leadingAnchor()),
        transactionAmountLabel->topAnchor().constraintEqualToAnchor(amountCaption->bottomAnchor(),
                                                                    6),
        content->trailingAnchor().constraintEqualToAnchor(waitCaption->trailingAnchor(), 15),
        waitCaption->topAnchor().constraintEqualToAnchor(amountCaption->topAnchor()),
        toBeMatchLabel->trailingAnchor().constraintEqualToAnchor(waitCaption->trailingAnchor()),
        toBeMatchLabel->topAnchor().constraintEqualToAnchor(transactionAmountLabel->topAnchor()),
        transactionTimeLabel->leadingAnchor().constraintEqualToAnchor(
            amountCaption->leadingAnchor()),
        content->bottomAnchor().constraintEqualToAnchor(transactionTimeLabel->bottomAnchor(), 16),
        stateDescriptionLabel->trailingAnchor().constraintEqualToAnchor(
            waitCaption->trailingAnchor()),
        stateDescriptionLabel->centerYAnchor().constraintEqualToAnchor(
            transactionTimeLabel->centerYAnchor()),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        line->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
    });
}

// Call it again after changing an item's fields, since the labels are written only here. Texts are
// shown exactly as the item holds them, so any formatting has to be done beforehand.
void QVHomeWaitToBeMatchCalculateStateCell::setCalculateStateListItem(
    std::shared_ptr<QVHomeWaitToBeMatchCalculateStateListItem> item) {
    // The parameter is empty after the move, so the check and the reads below use the member. A
    // null item replaces the stored one and returns early, leaving the label texts as they were.
    calculateStateListItem_ = std::move(item);
    if (!calculateStateListItem_) return;
    toBeMatchLabel->setText(calculateStateListItem_->toBeMatch);
    stateDescriptionLabel->setText(calculateStateListItem_->stateDescription);
    transactionTimeLabel->setText(calculateStateListItem_->transactionTime);
    transactionAmountLabel->setText(calculateStateListItem_->transactionAmount);
}
