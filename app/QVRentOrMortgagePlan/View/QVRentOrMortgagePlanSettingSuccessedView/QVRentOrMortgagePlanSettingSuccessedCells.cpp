/*
 * Builds and fills the rows of the success page. Each init first stretches the cell to the screen
 * width and then places its subviews, and the item setters later write into those subviews, so
 * init has to come first. A null item leaves a row as it was. Most rows keep the frames from init
 * and rely on autoresizing; the offer row instead recomputes its frames in layoutSubviews, because
 * its text may take two lines. Taps on the offer and finish buttons end in blocks stored on the
 * cell, and a missing block makes the tap do nothing.
 */
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanSettingSuccessedView/QVRentOrMortgagePlanSettingSuccessedCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

using namespace platform::ui;

namespace {

// Labels start centred and stretch with their parent; rows that need another alignment set it on
// the returned label afterwards.
std::shared_ptr<Label> rentSuccessLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                        double size, std::uint32_t colour, const char* identifier) {
    auto label = View::make<Label>(frame);
    label->setAutoresizingMask(FlexibleWidth);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

double rentSuccessWidth() { return QVDeviceInfo::screenWidth(); }

// A cell starts 320 wide: its parts are placed for the screen's width, so the cell takes that
// width first, or the table's resize would widen them again past the screen's edge.
void rentSuccessFitWidth(TableViewCell& cell) {
    // Only the width changes; the height the cell already has is kept.
    cell.setFrame(Rect{0, 0, rentSuccessWidth(), cell.frame().height()});
    // The content view is the parent the labels stretch with, so it must have its final width
    // before the first of them is added.
    cell.contentView()->setFrame(cell.bounds());
}

}  // namespace

void QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    titleLabel = rentSuccessLabel(contentView(), Rect{15, 10, rentSuccessWidth() - 30, 30}, 20,
                                  0xFF333333, "rentSuccessHeadline");
}

void QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell::setPaymentDetailItem(
    const std::shared_ptr<QVPaymentDetailItem>& item) {
    if (item) titleLabel->setText(item->planSettingSuccess);
}

void QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    const double width = rentSuccessWidth();
    titleLabel = rentSuccessLabel(contentView(), Rect{15, 8, width - 30, 20}, 13, 0xFF999999,
                                  "rentSuccessAmountTitle");
    amountLabel = rentSuccessLabel(contentView(), Rect{15, 30, width - 30, 45}, 36, 0xFF333333,
                                   "rentSuccessAmount");
    // The frame has to be set before the drawing call below, which takes the picture's size from
    // it: on a 375-point screen the line is 329 wide and 2 high.
    lineImageView = View::make<ImageView>(Rect{23, 83, width - 46, 2});
    contentView()->addSubview(lineImageView);
    lineImageView->setImage(drawLineByImageView(lineImageView));
}

void QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell::setPaymentDetailItem(
    const std::shared_ptr<QVPaymentDetailItem>& item) {
    if (!item) return;
    titleLabel->setText(item->paymentAmountTitle);
    const std::string yuan = "元";
    const auto& amount = item->paymentAmount;
    // Text that does not end in 元 leaves the amount label untouched, though the title above is
    // already set. The size test comes first because size() is unsigned: for text shorter than the
    // sign the subtraction would wrap round and compare would throw.
    if (amount.size() < yuan.size() ||
        amount.compare(amount.size() - yuan.size(), yuan.size(), yuan))
        return;
    // Drops each 元, not just the last one, and copies the other bytes unchanged: "1,200元" gives
    // "1,200". Copying byte by byte is fine for UTF-8, since the sign's byte sequence cannot match
    // in the middle of another character.
    std::string bare;
    for (std::size_t i = 0; i < amount.size();) {
        if (amount.compare(i, yuan.size(), yuan) == 0) {
            i += yuan.size();
        } else {
            bare.push_back(amount[i]);
            ++i;
        }
    }
    amountLabel->setText(bare);
}

platform::media::ImagePtr
QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell::drawLineByImageView(
    const std::shared_ptr<ImageView>& imageView) {
    if (!imageView) return nullptr;
    // Fractions are cut off (329.5 gives 329), and at least one pixel is kept each way so that an
    // empty frame still gives a valid buffer.
    const int width = std::max(1, static_cast<int>(imageView->frame().width()));
    const int height = std::max(1, static_cast<int>(imageView->frame().height()));
    // Four bytes a pixel, all zero, so whatever the loop does not paint stays transparent.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
    // The stroke centred on y 2 covers the row just above it; dashes of 5, gaps of 1.
    const int row = std::min(height - 1, 1);
    for (int x = 0; x < width; ++x) {
        // Columns 0 to 4 are painted and 5 is left clear, then 6 to 10 are painted and 11 is left
        // clear, and so on.
        if (x % 6 == 5) continue;
        // Byte offset of the pixel, rows stored one after another: with width 329, row 1 and x 2
        // it is (329 + 2) * 4 = 1324.
        const std::size_t at = static_cast<std::size_t>((row * width + x) * 4);
        rgba[at] = 0xD9;
        rgba[at + 1] = 0xD9;
        rgba[at + 2] = 0xD9;
        rgba[at + 3] = 0xFF;
    }
    return platform::media::Image::create(width, height, std::move(rgba));
}

void QVRentOrMortgagePlanSettingSuccessedShowHeaderBottomCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    dateLabel = rentSuccessLabel(contentView(), Rect{15, 12, rentSuccessWidth() - 30, 24}, 14,
                                 0xFF666666, "rentSuccessNextDate");
}

void QVRentOrMortgagePlanSettingSuccessedShowHeaderBottomCell::setPaymentDetailItem(
    const std::shared_ptr<QVPaymentDetailItem>& item) {
    if (item) dateLabel->setText(item->nextPaymentDate);
}

void QVRentOrMortgagePlanSettingSuccessedShowContentCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    const double width = rentSuccessWidth();
    // The timeline runs down the row without a break: upper line from y 0 to 12, dot from 12 to
    // 21, lower line from 21 to 41. The 1-point lines at x 30 and the 9-point dot at x 26 share
    // the centre x 30.5, so moving one means moving the others.
    vTopLineView = View::make<View>(Rect{30, 0, 1, 12});
    vTopLineView->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    contentView()->addSubview(vTopLineView);
    auto dot = View::make<View>(Rect{26, 12, 9, 9});
    // Half of the 9-point side, which turns the square into a circle.
    dot->layer().setCornerRadius(4.5);
    dot->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    contentView()->addSubview(dot);
    vLineView = View::make<View>(Rect{30, 21, 1, 20});
    vLineView->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    contentView()->addSubview(vLineView);
    // Title and subtitle meet at the middle of the screen, so neither can run into the other.
    titleLabel = rentSuccessLabel(contentView(), Rect{48, 6, width / 2 - 48, 20}, 14, 0xFF333333,
                                  "rentSuccessStepTitle");
    titleLabel->setTextAlignment(TextAlignment::Left);
    subTitleLabel = rentSuccessLabel(contentView(), Rect{width / 2, 6, width / 2 - 15, 20}, 13,
                                     0xFF999999, "rentSuccessStepSubtitle");
    subTitleLabel->setTextAlignment(TextAlignment::Right);
}

void QVRentOrMortgagePlanSettingSuccessedShowContentCell::setSettingPlanProgressDetailItem(
    const std::shared_ptr<QVSettingPlanProgressDetailItem>& item) {
    if (!item) return;
    titleLabel->setText(item->title);
    subTitleLabel->setText(item->subTitle);
}

void QVRentOrMortgagePlanSettingSuccessedShowBottomCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    assetsLabel = rentSuccessLabel(contentView(), Rect{15, 4, rentSuccessWidth() - 30, 20}, 13,
                                   0xFF666666, "rentSuccessAssets");
    assetsLabel->setTextAlignment(TextAlignment::Left);
}

void QVRentOrMortgagePlanSettingSuccessedShowBottomCell::setSettingJoinSalaryPlanItem(
    const std::shared_ptr<QVSettingJoinSalaryPlanItem>& item) {
    if (!item) return;
    QVBaseUICommon::fillGCDLable(assetsLabel, item->currentAssets, TextAlignment::Left,
                                 QVFont::fontBoldSize(13));
}

void QVRentOrMortgagePlanSettingSuccessedOperaionCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    const double width = rentSuccessWidth();
    offerImageView = View::make<ImageView>(Rect{15, 16, 60, 60});
    contentView()->addSubview(offerImageView);
    // These frames are only a start; layoutSubviews replaces them once the cell has its real size.
    tipsLabel = rentSuccessLabel(contentView(), Rect{85, 16, width - 190, 22}, 15, 0xFF333333,
                                 "rentSuccessOfferTips");
    tipsLabel->setTextAlignment(TextAlignment::Left);
    guaranteeLabel = rentSuccessLabel(contentView(), Rect{85, 44, width - 190, 20}, 12, 0xFF999999,
                                      "rentSuccessOfferGuarantee");
    guaranteeLabel->setTextAlignment(TextAlignment::Left);
    // Between the picture and the button a narrow phone leaves little room: the offer wraps
    // to a second line and the small print shrinks a little (layoutSubviews).
    tipsLabel->setNumberOfLines(2);
    guaranteeLabel->setAdjustsFontSizeToFitWidth(true);
    guaranteeLabel->setMinimumScaleFactor(0.75);
    joinButton = View::make<Button>(Rect{width - 95, 28, 80, 32});
    joinButton->setAutoresizingMask(FlexibleLeftMargin);
    joinButton->setTitle("立即加入", ControlStateNormal);
    joinButton->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    joinButton->setAccessibilityIdentifier("rentSuccessJoinSalary");
    joinButton->addTarget([this](Control& sender) { handleJoinSalaryPlan(sender); },
                          ControlEventTouchUpInside);
    contentView()->addSubview(joinButton);
}

void QVRentOrMortgagePlanSettingSuccessedOperaionCell::layoutSubviews() {
    // The base layout goes first because the content view's bounds are read right after it.
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    const double height = contentView()->bounds().size.height;
    constexpr double kPicture = 60, kTextX = 85, kButtonWidth = 80, kButtonHeight = 32;
    constexpr double kGuaranteeHeight = 20, kLineGap = 6;
    // The 20 is the button's right margin of 15 plus a gap of 5. At width 375 the text is 190 wide
    // and ends at 275, and the button starts at 280. The floor of 0 keeps a very narrow cell from
    // giving a negative width.
    const double textWidth = std::max(0.0, width - kTextX - kButtonWidth - 20);
    // Measured at the width just found, rounded up so the last line is not clipped, and never
    // below 22, the height of one line in init.
    const double tipsHeight =
        std::max(22.0, std::ceil(tipsLabel->sizeThatFits(Size{textWidth, 0}).height));
    const double block = tipsHeight + kLineGap + kGuaranteeHeight;
    // Centres both texts as one block. With height 92 and tips 22 high the block is 48 and starts
    // at 22; tips 36 high make it 62 and start it at 15. A block too tall for the cell starts at 4
    // and grows downwards.
    const double top = std::max(4.0, std::floor((height - block) / 2));
    offerImageView->setFrame(Rect{15, std::floor((height - kPicture) / 2), kPicture, kPicture});
    tipsLabel->setFrame(Rect{kTextX, top, textWidth, tipsHeight});
    guaranteeLabel->setFrame(
        Rect{kTextX, top + tipsHeight + kLineGap, textWidth, kGuaranteeHeight});
    joinButton->setFrame(Rect{width - kButtonWidth - 15, std::floor((height - kButtonHeight) / 2),
                              kButtonWidth, kButtonHeight});
}

void QVRentOrMortgagePlanSettingSuccessedOperaionCell::setSettingJoinSalaryPlanItem(
    const std::shared_ptr<QVSettingJoinSalaryPlanItem>& item) {
    if (!item) return;
    item_ = item;
    guaranteeLabel->setText(item->guaranteeAfterwardJoinIn);
    tipsLabel->setText(item->salaryPlanTips);
    // New tips may need another number of lines, so the frames must be worked out again.
    setNeedsLayout();
    QVImageLoader::setImageWithURL(offerImageView, item->salaryPlanImageUrl);
}

void QVRentOrMortgagePlanSettingSuccessedOperaionCell::handleJoinSalaryPlan(Control&) {
    const auto pressed = QVImage::imageWithColor(Color::rgba(0, 0, 0, 0.1));
    joinButton->setBackgroundImage(pressed, ControlStateHighlighted);
    joinButton->setBackgroundImage(pressed, ControlStateSelected);
    if (joinSalaryBlock_) joinSalaryBlock_();
}

void QVRentOrMortgagePlanSettingSuccessedButtonCell::init() {
    TableViewCell::init();
    rentSuccessFitWidth(*this);
    const double width = rentSuccessWidth();
    finishedButton = View::make<QVCommonButton>(Rect{15, 16, width - 30, 46});
    finishedButton->setAutoresizingMask(FlexibleWidth);
    finishedButton->setCommonButtonStyle(0);
    finishedButton->setTitle("完成", ControlStateNormal);
    finishedButton->setAccessibilityIdentifier("rentSuccessFinishButton");
    // The sender is dropped, so handleButtonEvent can also be called directly without a control.
    finishedButton->addTarget([this](Control&) { handleButtonEvent(); }, ControlEventTouchUpInside);
    contentView()->addSubview(finishedButton);
}

void QVRentOrMortgagePlanSettingSuccessedButtonCell::handleButtonEvent() {
    if (block_) block_();
}
