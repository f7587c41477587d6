/*
 * Implements the join page's rows, which share one pattern: init builds the views, layoutSubviews
 * fits them to the row's real width where a fixed frame won't do, and a setter copies a record's
 * text into them. The setters and layout code use the views without a check, so init has to come
 * first. Taps pass through a handler method to a block the page installs, and without a block
 * nothing is reported. Button handlers hold their cell weakly, since the cell owns the button and
 * a strong reference would keep both alive.
 */
#include "QVSevenDaysPlan/View/PurchaseInfo/QVSevenDaysPlanPurchaseCells.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {
constexpr double kJoinCellMargin = 15;

// Counts both the 4S and the 5S size class as small, unlike the join button's height, which
// singles out the 5S class alone.
bool joinCellSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// The label starts with an empty frame and stays invisible until the owning cell's layoutSubviews
// gives it a size.
std::shared_ptr<Label> joinCellLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>(Rect{});
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}
}  // namespace

// ---- Sale notice

void QVSevenDaysPlanProductSaleInfoCell::registerNib() {
    QVRegisterViewNib<QVSevenDaysPlanProductSaleInfoCell>(kIdentifier);
}

void QVSevenDaysPlanProductSaleInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFF6E5));
    // 345 is a 375-point row less a 15-point margin on each side. This cell has no layoutSubviews
    // of its own, so the flexible width is what adapts the view to other widths.
    marqueeView_ = View::make<QVMarqueeView>(Rect{kJoinCellMargin, 0, 345, cellHeight()});
    marqueeView_->setAutoresizingMask(FlexibleWidth);
    marqueeView_->setFont(QVFont::fontSize(12));
    marqueeView_->setTextColor(QVColor::colorWithValue(0xFFFF7A00));
    marqueeView_->setAccessibilityIdentifier("sevenDaysJoinSaleTips");
    contentView()->addSubview(marqueeView_);
}

void QVSevenDaysPlanProductSaleInfoCell::setProductSaleInfoItem(
    std::shared_ptr<QVProductSaleInfoItem> item) {
    item_ = std::move(item);
    // A null record clears the text. The text is set before the scroll is scheduled, so the delay
    // counts from the new text.
    marqueeView_->setText(item_ ? item_->productSaleTips : std::string());
    marqueeView_->startMarqueeAnimationAfterDelay(kScrollStartDelay);
}

void QVSevenDaysPlanProductSaleInfoCell::stopScrolling() { marqueeView_->endAnimations(); }

// ---- Operation banner

void QVExperienceOperationCell::registerNib() {
    QVRegisterViewNib<QVExperienceOperationCell>(kIdentifier);
}

void QVExperienceOperationCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(Color::white());
    operationImageView = View::make<ImageView>(Rect{kJoinCellMargin, 11, 25, 25});
    contentView()->addSubview(operationImageView);
    contentLabel = joinCellLabel(joinCellSmallScreen() ? 10 : 12, 0xFF666666);
    contentLabel->setAccessibilityIdentifier("sevenDaysJoinOperation");
    contentView()->addSubview(contentLabel);
}

void QVExperienceOperationCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The text starts at 50, clear of the picture that ends at 40, and stops 15 points before the
    // right edge: at width 375 it is 310 wide.
    contentLabel->setFrame(Rect{50, 0, width - 50 - kJoinCellMargin, cellHeight()});
}

void QVExperienceOperationCell::setExperienceOperationItem(
    std::shared_ptr<QVExperienceOperationItem> item) {
    item_ = std::move(item);
    if (!item_) return;
    // An empty address starts no image load; the text below is set either way.
    if (!item_->operationImageUrl.empty())
        QVImageLoader::setImageWithURL(operationImageView, item_->operationImageUrl);
    contentLabel->setText(item_->operationContent);
}

// ---- Grey spacer

void QVArticleGreyCell::registerNib() { QVRegisterViewNib<QVArticleGreyCell>(kIdentifier); }

void QVArticleGreyCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
}

// ---- Agreement

void QVSevenDaysPlanProtocolCell::registerNib() {
    QVRegisterViewNib<QVSevenDaysPlanProtocolCell>(kIdentifier);
}

void QVSevenDaysPlanProtocolCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    checkBoxBtn = View::make<Button>(Rect{kJoinCellMargin, 7, 15, 15});
    checkBoxBtn->setImage(platform::media::Image::named("buy_protocol_unselected"),
                          ControlStateNormal);
    checkBoxBtn->setImage(platform::media::Image::named("buy_protocol_selected"),
                          ControlStateSelected);
    // The box starts ticked, and no block call announces it: the block runs only on taps, so the
    // page has to assume or read this first state itself.
    checkBoxBtn->setSelected(true);
    checkBoxBtn->setAccessibilityIdentifier("sevenDaysJoinAgree");
    std::weak_ptr<QVSevenDaysPlanProtocolCell> weak =
        std::static_pointer_cast<QVSevenDaysPlanProtocolCell>(shared_from_this());
    checkBoxBtn->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleCheckBoxEvent(cell->checkBoxBtn);
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(checkBoxBtn);
    agreeLabel = joinCellLabel(12, 0xFF999999);
    agreeLabel->setText(kAgreeText);
    contentView()->addSubview(agreeLabel);
    protocolBtn = View::make<Button>(Rect{});
    protocolBtn->setTitle(kProtocolTitle, ControlStateNormal);
    protocolBtn->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    protocolBtn->titleLabel()->setFont(QVFont::fontSize(12));
    protocolBtn->setAccessibilityIdentifier("sevenDaysJoinProtocol");
    protocolBtn->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleProtocolEvent(cell->protocolBtn);
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(protocolBtn);
}

void QVSevenDaysPlanProtocolCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The three parts stand in a row at fixed positions: the box ends at 30, the text runs from 36
    // to 132, and the link begins exactly there.
    agreeLabel->setFrame(Rect{36, 0, 96, cellHeight()});
    protocolBtn->setFrame(Rect{132, 0, 150, cellHeight()});
}

void QVSevenDaysPlanProtocolCell::handleCheckBoxEvent(QVSender) {
    // The box is flipped before the block runs, so the block receives the new state: a tap on the
    // initially ticked box reports false.
    checkBoxBtn->setSelected(!checkBoxBtn->isSelected());
    if (checkBoxBlock_) checkBoxBlock_(checkBoxBtn->isSelected());
}

void QVSevenDaysPlanProtocolCell::handleProtocolEvent(QVSender) {
    if (protocolBlock_) protocolBlock_();
}

// ---- Join button

void QVSevenDaysPlanButtonCell::registerNib() {
    QVRegisterViewNib<QVSevenDaysPlanButtonCell>(kIdentifier);
}

// Depends only on the device, not on an instance, so a table can ask for it before the cell
// exists.
double QVSevenDaysPlanButtonCell::cellHeight() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S)
        return 90 * QVDeviceInfo::uiScaleForWidth();
    return 99;
}

void QVSevenDaysPlanButtonCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // A starting frame for a row 375 wide and 99 high; layoutSubviews replaces it and arrives at
    // the same 35 there, since 99 - 45 - 19 = 35.
    actionButton = View::make<QVCommonButton>(Rect{kJoinCellMargin, 35, 345, 45});
    actionButton->setAccessibilityIdentifier("sevenDaysJoinButton");
    std::weak_ptr<QVSevenDaysPlanButtonCell> weak =
        std::static_pointer_cast<QVSevenDaysPlanButtonCell>(shared_from_this());
    actionButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleActionEvent(cell->actionButton);
        },
        ControlEventTouchUpInside);
    contentView()->addSubview(actionButton);
}

void QVSevenDaysPlanButtonCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto size = contentView()->bounds().size;
    // The button sits 19 points above the row's bottom (the shorter row of the small screen
    // keeps the same gap to the agreement under it).
    const double top = std::max(10.0, size.height - 45 - 19);
    actionButton->setFrame(Rect{kJoinCellMargin, top, size.width - 2 * kJoinCellMargin, 45});
}

// init gives the button no title, so the page has to call this. The copy in title_ is what
// buttonTitle() returns.
void QVSevenDaysPlanButtonCell::setButtonTitle(std::string title) {
    title_ = std::move(title);
    actionButton->setCommonButtonStyle(0);
    actionButton->setTitle(title_, ControlStateNormal);
}

void QVSevenDaysPlanButtonCell::handleActionEvent(QVSender) {
    if (actionBlock_) actionBlock_();
}

// ---- Tips

void QVSevenDaysPlanTipsCell::registerNib() {
    QVRegisterViewNib<QVSevenDaysPlanTipsCell>(kIdentifier);
}

void QVSevenDaysPlanTipsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    tipsLabel = joinCellLabel(12, 0xFF999999);
    // Zero lifts the limit on lines, so the tips wrap as often as they need within the label's
    // frame.
    tipsLabel->setNumberOfLines(0);
    tipsLabel->setAccessibilityIdentifier("sevenDaysJoinTips");
    contentView()->addSubview(tipsLabel);
}

void QVSevenDaysPlanTipsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The row height is fixed and doesn't grow with the text: the tips get 133 - 20 = 113 points,
    // and at width 375 a line is 345 wide.
    tipsLabel->setFrame(Rect{kJoinCellMargin, 10, width - 2 * kJoinCellMargin, cellHeight() - 20});
}

void QVSevenDaysPlanTipsCell::setBottomTipsItem(std::shared_ptr<QVBottomTipsItem> item) {
    item_ = std::move(item);
    // A null record empties the label, so a reused row doesn't keep the previous tips.
    tipsLabel->setText(item_ ? item_->bottomTips : std::string());
}
