/*
 * Lays out one trade row in code: two labels stacked at the left, two right-aligned labels and an
 * arrow at the right, and a thin line along the bottom. registerNib stores a factory for the cell
 * under its interface name; init creates the views and ties them together with constraints. No
 * text or image is set here, so the labels and the arrow stay empty until the getters are used to
 * fill them.
 */
#include "QVTradeRecords/View/QVTradeRecordTableViewCell.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"
#include "platform/ui/LayoutConstraint.h"

using namespace platform::ui;

namespace {

// Autoresizing translation is off because the constraints it generates would clash with those init
// activates. The label joins its parent here, before that activation, since constraints between
// views need a common ancestor.
std::shared_ptr<Label> tradeRowLabel(const std::shared_ptr<View>& parent, double size,
                                     std::uint32_t colour, TextAlignment alignment,
                                     const char* identifier) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(alignment);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

// The part getters return null until init has run.
QVTradeRecordTableViewCell::QVTradeRecordTableViewCell(TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Further calls do nothing once the name is registered. Each run of the factory builds a new cell
// with the default style and identifier.
void QVTradeRecordTableViewCell::registerNib() {
    if (QVBaseUICommon::hasNib(kNibName)) return;
    QVBaseUICommon::registerNib(kNibName, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVTradeRecordTableViewCell>()};
    });
}

void QVTradeRecordTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    titleLabel_ = tradeRowLabel(content, 15, 0xFF333333, TextAlignment::Left, "tradeTitleLabel");
    timeLabel_ = tradeRowLabel(content, 11, 0xFF999999, TextAlignment::Left, "tradeTimeLabel");
    moneyLabel_ = tradeRowLabel(content, 16, 0xFF333333, TextAlignment::Right, "tradeMoneyLabel");
    descriptionLabel_ =
        tradeRowLabel(content, 11, 0xFF878787, TextAlignment::Right, "tradeStatusLabel");
    // The arrow's size comes from its constraints, not from an image, so the amount beside it
    // keeps its place even while no image is set.
    rightArrowImageView_ = View::make<ImageView>();
    rightArrowImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    rightArrowImageView_->setAccessibilityIdentifier("tradeArrow");
    content->addSubview(rightArrowImageView_);
    lineView_ = View::make<ImageView>();
    lineView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    lineView_->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineView_);
    // Everything hangs on the content view's edges, so the row follows the real width. With a
    // content width of 375 the arrow spans 353 to 360 and the amount and status end at 343. The
    // amount must begin at least 10 after the title's end, which keeps a long title from running
    // into it.
    LayoutConstraint::activateConstraints({
        titleLabel_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        titleLabel_->topAnchor().constraintEqualToAnchor(content->topAnchor(), 12),
        timeLabel_->leadingAnchor().constraintEqualToAnchor(titleLabel_->leadingAnchor()),
        timeLabel_->topAnchor().constraintEqualToAnchor(titleLabel_->bottomAnchor(), 5),
        rightArrowImageView_->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor(),
                                                                       -15),
        rightArrowImageView_->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        rightArrowImageView_->widthAnchor().constraintEqualToConstant(7),
        rightArrowImageView_->heightAnchor().constraintEqualToConstant(12),
        moneyLabel_->trailingAnchor().constraintEqualToAnchor(rightArrowImageView_->leadingAnchor(),
                                                              -10),
        moneyLabel_->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
        moneyLabel_->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            titleLabel_->trailingAnchor(), 10),
        descriptionLabel_->trailingAnchor().constraintEqualToAnchor(moneyLabel_->trailingAnchor()),
        descriptionLabel_->topAnchor().constraintEqualToAnchor(moneyLabel_->bottomAnchor(), 4),
        lineView_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        lineView_->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        lineView_->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        lineView_->heightAnchor().constraintEqualToConstant(0.5),
    });
}

void QVTradeRecordTableViewCell::layoutSubviews() { TableViewCell::layoutSubviews(); }

// The same string is handed out on every call, so a reused cell still holds its earlier content
// until the caller replaces it.
AttributedString& QVTradeRecordTableViewCell::tradeStatusTitleMutableAttributedString() {
    if (!tradeStatusTitleMutableAttributedString_)
        tradeStatusTitleMutableAttributedString_.emplace();
    return *tradeStatusTitleMutableAttributedString_;
}
