/*
 * Draws the rows of the record detail page: the three-step progress, the tip, the detail lines and
 * an empty footer. Each cell builds its views and constraints once in init, and setItem then only
 * changes texts, images, colours and visibility. Cells are reused, so whatever one record changes
 * has to be set again for the next. Row heights come from static functions that repeat the margins
 * used in init, so the two must be changed together.
 */
#include "QVTradeRecords/View/QVTradeRecordDetailsCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Creates a label that is already inside its parent, ready for the constraints the caller adds. It
// sets no position or size.
std::shared_ptr<Label> tradeDetailLabel(const std::shared_ptr<View>& parent, double size,
                                        std::uint32_t colour, TextAlignment alignment,
                                        const std::string& identifier) {
    auto label = View::make<Label>();
    // Without this the frame would be turned into constraints that conflict with the explicit
    // ones.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(alignment);
    label->setAccessibilityIdentifier(identifier);
    // Constraints can only be activated between views that share an ancestor, so the label joins
    // its parent before it is returned.
    parent->addSubview(label);
    return label;
}

// Like tradeDetailLabel, but the image view starts without a picture; its place and size come from
// the caller's constraints.
std::shared_ptr<ImageView> tradeDetailImage(const std::shared_ptr<View>& parent,
                                            const std::string& identifier) {
    auto image = View::make<ImageView>();
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    image->setAccessibilityIdentifier(identifier);
    parent->addSubview(image);
    return image;
}

// The HTML text into the label through the reusable string; an empty text clears it.
void fillTradeDetailHtml(const std::shared_ptr<Label>& label, const std::string& html,
                         AttributedString& reusable) {
    // Returns before the reusable string is touched, so that string still holds the previous fill.
    if (html.empty()) {
        label->setText("");
        return;
    }
    label->setText(html);
    QVBaseUICommon::fillLable(label, html, reusable, TextAlignment::Center, label->font());
}

// Side of the three square step icons, in points. Together with the line widths it sets the length
// of the row: 3 * 22 + 2 * 109 = 284.
constexpr double kProgressIconSize = 22;

}  // namespace

// ---- Progress

QVTradeRecordProgressCell::QVTradeRecordProgressCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVTradeRecordProgressCell::registerNib() {
    QVRegisterViewNib<QVTradeRecordProgressCell>(kReuseIdentifier);
}

// Scales the design height of 150 with the screen width and rounds up to a whole point: a scale of
// 1.25 gives 187.5, so 188.
double QVTradeRecordProgressCell::cellHeight() {
    return std::ceil(150 * QVDeviceInfo::uiScaleForWidth());
}

// Builds the views, then the constraints between them, then the default pictures. The order is
// needed because the constraints refer to the views and activation needs them all in the content
// view.
void QVTradeRecordProgressCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The design size; the constraints below place the views relative to the content view, so
    // other widths work too.
    setFrame(Rect{0, 0, 375, 150});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    acceptedImageView_ = tradeDetailImage(content, "acceptedImageView");
    acceptHandleLineImageView_ = tradeDetailImage(content, "acceptHandleLineImageView");
    handleImageView_ = tradeDetailImage(content, "handleImageView");
    handleFinishedLineImageView_ = tradeDetailImage(content, "handleFinishedLineImageView");
    finisheddImageView_ = tradeDetailImage(content, "finisheddImageView");
    acceptedTitleLabel_ =
        tradeDetailLabel(content, 13, kDarkColor, TextAlignment::Center, "acceptedTitleLabel");
    acceptedDateLabel_ =
        tradeDetailLabel(content, 11, kGreyColor, TextAlignment::Center, "acceptedDateLabel");
    handleTitleLabel_ =
        tradeDetailLabel(content, 13, kGreyColor, TextAlignment::Center, "handleTitleLabel");
    handleDateLabel_ =
        tradeDetailLabel(content, 11, kGreyColor, TextAlignment::Center, "handleDateLabel");
    finishedTitleLabel_ =
        tradeDetailLabel(content, 13, kGreyColor, TextAlignment::Center, "finishedTitleLabel");
    finishedDateLabel_ =
        tradeDetailLabel(content, 11, kGreyColor, TextAlignment::Center, "finishedDateLabel");

    // This constraint and the two line widths are kept as members because awakeFromNib changes
    // their constants for some screen sizes. The values here equal the defaults there.
    imageViewTopConstraint_ =
        handleImageView_->topAnchor().constraintEqualToAnchor(content->topAnchor(), 43);
    lineImageViewWidthConstraint_ =
        acceptHandleLineImageView_->widthAnchor().constraintEqualToConstant(109);
    secondLineWidthConstraint_ =
        handleFinishedLineImageView_->widthAnchor().constraintEqualToConstant(109);
    // The row hangs off the centred middle icon: a line starts at each of its sides and an outer
    // icon sits at the far end of each line. Changing the line widths therefore moves the outer
    // icons and keeps the row centred. At 375 wide, a row of 284 leaves 45.5 on each side.
    std::vector<LayoutConstraintPtr> constraints = {
        imageViewTopConstraint_,
        lineImageViewWidthConstraint_,
        secondLineWidthConstraint_,
        handleImageView_->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        acceptHandleLineImageView_->trailingAnchor().constraintEqualToAnchor(
            handleImageView_->leadingAnchor()),
        acceptedImageView_->trailingAnchor().constraintEqualToAnchor(
            acceptHandleLineImageView_->leadingAnchor()),
        handleFinishedLineImageView_->leadingAnchor().constraintEqualToAnchor(
            handleImageView_->trailingAnchor()),
        finisheddImageView_->leadingAnchor().constraintEqualToAnchor(
            handleFinishedLineImageView_->trailingAnchor()),
    };
    for (const auto& icon : {acceptedImageView_, handleImageView_, finisheddImageView_}) {
        constraints.push_back(icon->widthAnchor().constraintEqualToConstant(kProgressIconSize));
        constraints.push_back(icon->heightAnchor().constraintEqualToConstant(kProgressIconSize));
    }
    // The middle icon is left out because it is the reference the others align to; its own height
    // on the row comes from imageViewTopConstraint_.
    for (const auto& icon : {acceptedImageView_, finisheddImageView_}) {
        constraints.push_back(
            icon->centerYAnchor().constraintEqualToAnchor(handleImageView_->centerYAnchor()));
    }
    for (const auto& line : {acceptHandleLineImageView_, handleFinishedLineImageView_}) {
        constraints.push_back(
            line->centerYAnchor().constraintEqualToAnchor(handleImageView_->centerYAnchor()));
        constraints.push_back(line->heightAnchor().constraintEqualToConstant(2));
    }
    // Ties each icon to its title and date, so a column moves with its icon. With a top of 43 the
    // icon ends at 65 and the title starts at 77, 12 below it; the date follows 6 under the title.
    const std::pair<std::shared_ptr<ImageView>,
                    std::pair<std::shared_ptr<Label>, std::shared_ptr<Label>>>
        columns[] = {{acceptedImageView_, {acceptedTitleLabel_, acceptedDateLabel_}},
                     {handleImageView_, {handleTitleLabel_, handleDateLabel_}},
                     {finisheddImageView_, {finishedTitleLabel_, finishedDateLabel_}}};
    for (const auto& [icon, labels] : columns) {
        constraints.push_back(
            labels.first->centerXAnchor().constraintEqualToAnchor(icon->centerXAnchor()));
        constraints.push_back(
            labels.first->topAnchor().constraintEqualToAnchor(icon->bottomAnchor(), 12));
        constraints.push_back(
            labels.second->centerXAnchor().constraintEqualToAnchor(icon->centerXAnchor()));
        constraints.push_back(
            labels.second->topAnchor().constraintEqualToAnchor(labels.first->bottomAnchor(), 6));
    }
    // Activated in one call, after all the views have been added.
    LayoutConstraint::activateConstraints(constraints);
    // Gives the cell its pictures before the first setItem, which may come later or bring no item.
    applyDefaultDrawing();
}

// Fits the row to the screen by changing the stored constraints, so it must run after init has
// created them. Line widths of 88 make the row 3 * 22 + 2 * 88 = 242 long, and widths of 121 make
// it 308.
void QVTradeRecordProgressCell::awakeFromNib() {
    double top = 43, width = 109;
    // Size types other than 1, 2 and 4 keep 43 and 109.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case 1:
        case 2:
            top = 37, width = 88;
            break;
        case 4:
            top = 48, width = 121;
            break;
        default:
            break;
    }
    imageViewTopConstraint_->setConstant(top);
    lineImageViewWidthConstraint_->setConstant(width);
    // Both lines get the same width; different ones would put the outer icons at unequal distances
    // from the centre.
    secondLineWidthConstraint_->setConstant(width);
}

// Sets all five pictures to the state in which no step is reached. It leaves the title colours
// alone, which setItem resets itself.
void QVTradeRecordProgressCell::applyDefaultDrawing() {
    acceptedImageView_->setImage(Image::named("record_detail_first_step"));
    acceptHandleLineImageView_->setImage(Image::named("record_detail_gray"));
    handleImageView_->setImage(Image::named("record_detail_second_step"));
    handleFinishedLineImageView_->setImage(Image::named("record_detail_gray"));
    finisheddImageView_->setImage(Image::named("record_detail_third_step"));
}

void QVTradeRecordProgressCell::setItem(
    const std::shared_ptr<QVTradeRecordDetailProgressItem>& item) {
    // Stored even when null, but a null item then leaves the labels and pictures as they were.
    item_ = item;
    if (!item) return;
    acceptedTitleLabel_->setText(item->acceptedTitle);
    acceptedDateLabel_->setText(item->acceptedDate);
    handleTitleLabel_->setText(item->handleTitle);
    handleDateLabel_->setText(item->handleDate);
    finishedTitleLabel_->setText(item->finishedTitle);
    finishedDateLabel_->setText(item->finishedDate);
    // Starts from an accepted step that is done. The branches of handleUIStyle for a handled step
    // rely on this, since they do not set the first icon and line; the other outcomes overwrite
    // both.
    acceptedImageView_->setImage(Image::named("record_detail_green_circle"));
    acceptHandleLineImageView_->setImage(Image::named("record_detail_green_line"));
    // A reused cell starts from the plain colours before this record's state is drawn.
    handleTitleLabel_->setTextColor(QVColor::colorWithValue(kGreyColor));
    finishedTitleLabel_->setTextColor(QVColor::colorWithValue(kGreyColor));
    // Runs last, because it overrides the pictures and colours set above.
    handleUIStyle(*item);
}

// Chooses the drawing from the handled and finished statuses, where 1 is a reached step and 2 one
// still open. The first matching case wins and returns; what matches none gets the default
// drawing. The accepted step's own status is not consulted.
void QVTradeRecordProgressCell::handleUIStyle(const QVTradeRecordDetailProgressItem& item) {
    const auto handle = item.handleProgressStatus;
    const auto finished = item.finishedProgressStatus;
    const bool bothDone = handle == 1 && finished == 1;
    if (bothDone) {
        // Which status tells a failure depends on the kind of record: a seven-days plan record
        // fails with sevenDaysPlanTradeStatus 3, any other with tradeStatus 2. So type 0 with
        // tradeStatus 2 ends in the failed icon, and type 0 with tradeStatus 3 in the check.
        const bool failed = item.tradeRecordDetailUIType == 1 ? item.sevenDaysPlanTradeStatus == 3
                                                              : item.tradeStatus == 2;
        handleTitleLabel_->setTextColor(QVColor::colorWithValue(kDarkColor));
        handleImageView_->setImage(Image::named("record_detail_green_circle"));
        finishedTitleLabel_->setTextColor(QVColor::colorWithValue(kDarkColor));
        handleFinishedLineImageView_->setImage(Image::named("record_detail_green_line"));
        finisheddImageView_->setImage(
            Image::named(failed ? "record_detail_failed" : "record_detail_check"));
        return;
    }
    // Handled but not finished: the check sits on the middle icon and the second line is half
    // green. A plan record with the same statuses skips this case and ends in the default drawing.
    if (item.tradeRecordDetailUIType != 1 && handle == 1 && finished == 2) {
        handleTitleLabel_->setTextColor(QVColor::colorWithValue(kDarkColor));
        handleImageView_->setImage(Image::named("record_detail_check"));
        finishedTitleLabel_->setTextColor(QVColor::colorWithValue(kGreyColor));
        finisheddImageView_->setImage(Image::named("record_detail_third_step"));
        handleFinishedLineImageView_->setImage(Image::named("record_detail_green_gray_line"));
        return;
    }
    // A plan record with only its first step reached: the check moves to the accepted icon, and
    // the green line set by setItem goes back to grey.
    if (item.tradeRecordDetailUIType == 1 && handle == 2 && finished == 2) {
        acceptedImageView_->setImage(Image::named("record_detail_check"));
        acceptHandleLineImageView_->setImage(Image::named("record_detail_gray"));
        handleFinishedLineImageView_->setImage(Image::named("record_detail_gray"));
        return;
    }
    // Reached by an ordinary record with both statuses 2, or when a status is 0. It also takes
    // back the green first icon and line that setItem drew.
    applyDefaultDrawing();
}

// ---- Tip

QVTradeRecordWithdrawTipCell::QVTradeRecordWithdrawTipCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVTradeRecordWithdrawTipCell::registerNib() {
    QVRegisterViewNib<QVTradeRecordWithdrawTipCell>(kReuseIdentifier);
}

// Measures the tip as the label will draw it, so the font and margins must match init: 58 is the
// 29 on the left plus the 29 on the right. The height limit of 1e6 is in effect no limit.
double QVTradeRecordWithdrawTipCell::cellHeight(const std::string& tip) {
    const Size size = QVBaseUICommon::sizeString(tip, Font::systemFont(12),
                                                 Size{QVDeviceInfo::screenWidth() - 58, 1e6},
                                                 LineBreakMode::TruncatingTail, 4);
    // Never less than 13, even for an empty tip. A measured 28.6 becomes 29 and, with 11 above and
    // 11 below, a row of 51; the minimum gives 35.
    const double height = size.height < 13 ? 13 : std::ceil(size.height);
    return 22 + height;
}

void QVTradeRecordWithdrawTipCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The height of 35 is the smallest that cellHeight returns, 22 + 13.
    setFrame(Rect{0, 0, 375, 35});
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFFFF8E8));
    tipLabel_ = tradeDetailLabel(content, 12, 0xFFC8A556, TextAlignment::Left, "tradeTipLabel");
    // Replaces the font set by tradeDetailLabel with the one cellHeight measures with; a different
    // font would wrap differently from the computed height.
    tipLabel_->setFont(Font::systemFont(12));
    // 0 lifts the line limit, so a long tip wraps.
    tipLabel_->setNumberOfLines(0);
    // Nothing ties the label to the bottom edge: the space below it comes from the row height
    // given by cellHeight.
    LayoutConstraint::activateConstraints({
        tipLabel_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 29),
        content->trailingAnchor().constraintEqualToAnchor(tipLabel_->trailingAnchor(), 29),
        tipLabel_->topAnchor().constraintEqualToAnchor(content->topAnchor(), 11),
    });
}

// ---- Detail line

QVTradeRecordDetailsCell::QVTradeRecordDetailsCell(TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVTradeRecordDetailsCell::registerNib() {
    QVRegisterViewNib<QVTradeRecordDetailsCell>(kReuseIdentifier);
}

// Screens up to 480 points high get the lower row. The content is centred vertically or tied to
// the edges, so init needs no variant for it.
double QVTradeRecordDetailsCell::cellHeight() {
    return QVDeviceInfo::screenHeight() <= 480 ? 44 : 50;
}

// Lays out both forms of the right side, the plain description and the look-at-details label with
// its button. Both stay in the cell for its life, and setItem shows one and hides the other.
void QVTradeRecordDetailsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, 50});
    auto content = contentView();
    content->setBackgroundColor(Color::white());
    leftTitleLabel_ =
        tradeDetailLabel(content, 14, 0xFF666666, TextAlignment::Left, "detailTitleLabel");
    bankImageView_ = tradeDetailImage(content, "detailBankImageView");
    rightDescriptionLabel_ =
        tradeDetailLabel(content, 14, 0xFF333333, TextAlignment::Right, "detailDescriptionLabel");
    // Holds the look-at-details label and gives the button its area: 160 wide and as high as the
    // row, so the tap target is larger than the text.
    rightLookDetailsView_ = View::make<View>();
    rightLookDetailsView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(rightLookDetailsView_);
    rightLookDetailsLabel_ = tradeDetailLabel(rightLookDetailsView_, 14, 0xFFC8A556,
                                              TextAlignment::Right, "detailLookLabel");
    // Added to the content view after the look-at-details view, so it lies in front of it and
    // receives the taps.
    detailClickButton_ = View::make<Button>();
    detailClickButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    detailClickButton_->setAccessibilityIdentifier("detailLookButton");
    content->addSubview(detailClickButton_);
    // The button belongs to the cell and keeps this handler, so a strong pointer here would be a
    // cycle that never frees the cell. shared_from_this needs a cell already owned by a shared
    // pointer, which is why this is done in init and not in the constructor.
    std::weak_ptr<QVTradeRecordDetailsCell> weak =
        std::static_pointer_cast<QVTradeRecordDetailsCell>(shared_from_this());
    detailClickButton_->addTarget(
        [weak](Control& sender) {
            // A tap that comes after the cell is gone does nothing.
            if (auto cell = weak.lock())
                cell->handleTradeRecordLookDetailEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    lineImageView_ = tradeDetailImage(content, "detailLineImageView");
    lineImageView_->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    // The title is fixed on the left and the description on the right, at least 10 apart. The icon
    // stands 6 before the description, so it moves with the length of that text. The separator
    // starts at 15, in line with the title, and runs to the right edge.
    LayoutConstraint::activateConstraints({
        leftTitleLabel_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        leftTitleLabel_->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(rightDescriptionLabel_->trailingAnchor(),
                                                          15),
        rightDescriptionLabel_->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        rightDescriptionLabel_->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            leftTitleLabel_->trailingAnchor(), 10),
        bankImageView_->trailingAnchor().constraintEqualToAnchor(
            rightDescriptionLabel_->leadingAnchor(), -6),
        bankImageView_->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        bankImageView_->widthAnchor().constraintEqualToConstant(20),
        bankImageView_->heightAnchor().constraintEqualToConstant(20),
        content->trailingAnchor().constraintEqualToAnchor(rightLookDetailsView_->trailingAnchor(),
                                                          15),
        rightLookDetailsView_->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        rightLookDetailsView_->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        rightLookDetailsView_->widthAnchor().constraintEqualToConstant(160),
        rightLookDetailsLabel_->trailingAnchor().constraintEqualToAnchor(
            rightLookDetailsView_->trailingAnchor()),
        rightLookDetailsLabel_->centerYAnchor().constraintEqualToAnchor(
            rightLookDetailsView_->centerYAnchor()),
        detailClickButton_->leadingAnchor().constraintEqualToAnchor(
            rightLookDetailsView_->leadingAnchor()),
        detailClickButton_->trailingAnchor().constraintEqualToAnchor(
            rightLookDetailsView_->trailingAnchor()),
        detailClickButton_->topAnchor().constraintEqualToAnchor(rightLookDetailsView_->topAnchor()),
        detailClickButton_->bottomAnchor().constraintEqualToAnchor(
            rightLookDetailsView_->bottomAnchor()),
        lineImageView_->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        lineImageView_->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        lineImageView_->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        lineImageView_->heightAnchor().constraintEqualToConstant(0.5),
    });
}

// Shows one line. Each visibility flag is written in both directions, because a reused cell may
// come from a line of the other form.
void QVTradeRecordDetailsCell::setItem(const std::shared_ptr<QVTradeRecordDetailListItem>& item) {
    item_ = item;
    if (!item) return;
    fillTradeDetailHtml(leftTitleLabel_, item->title, titleMutableAttributeString_);
    // 0.4 of 255 is 102, or 0x66, the grey that init gave the title; it is written after the fill
    // so that it is the last colour set on the label.
    leftTitleLabel_->setTextColor(Color{0.4, 0.4, 0.4, 1});
    // A line without an icon only hides the view; its earlier picture is left in place, unseen.
    if (!item->iconImageUrl.empty()) {
        bankImageView_->setHidden(false);
        loadIcon(item->iconImageUrl);
    } else {
        bankImageView_->setHidden(true);
    }
    // A missing description and an empty one look the same here: both clear the label.
    const std::string description = item->tradeDescription.value_or("");
    const bool lookDetails = item->jumpType == 1;
    rightDescriptionLabel_->setHidden(lookDetails);
    rightLookDetailsView_->setHidden(!lookDetails);
    detailClickButton_->setHidden(!lookDetails);
    // Fills only the label that is shown. The hidden one keeps its old text, which is replaced or
    // cleared when a later line uses it.
    fillTradeDetailHtml(lookDetails ? rightLookDetailsLabel_ : rightDescriptionLabel_, description,
                        descriptionMutableAttributeString_);
    lineImageView_->setHidden(item->lineShowType != 1);
}

// Empty until the icon arrives; a picture that arrives after the cell was given another line
// is not shown.
void QVTradeRecordDetailsCell::loadIcon(const std::string& url) {
    QVImageLoader::setImageWithURL(bankImageView_, url);
}

void QVTradeRecordDetailsCell::handleTradeRecordLookDetailEvent(QVSender sender) {
    (void)sender;
    // The block is optional and gets no arguments, so its owner has to capture the line it is
    // meant for. setItem does not touch it, so a reused cell keeps the earlier block until a new
    // one is set.
    if (tradeRecordDetailCompletionBlock_) tradeRecordDetailCompletionBlock_();
}

// ---- Footer

void QVTradeRecordDetailsFooterView::init() {
    // The footer is a transparent area 60 high with no subviews of its own; it only adds room
    // under the last line.
    View::init();
    setFrame(Rect{0, 0, 375, 60});
    setBackgroundColor(Color::clear());
    setAccessibilityIdentifier(kNibName);
}

// Registers under kNibName, which init also uses as the accessibility identifier, so changing that
// name affects both.
void QVTradeRecordDetailsFooterView::registerNib() {
    QVRegisterViewNib<QVTradeRecordDetailsFooterView>(kNibName);
}
