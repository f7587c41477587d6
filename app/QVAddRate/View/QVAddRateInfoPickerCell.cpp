/*
 * Fills two wheels from one product record, keeps the chosen row of each, and turns that pair into
 * a styled rate line, an expiry date and a report to the owner. setPickerItem loads the stores
 * (the amount list and the record's period list) and sets the two indices; the picker callbacks
 * answer from those same stores. A first fill and a later turn of a wheel both end in showPeriod
 * and reportChoice, so text and report follow one path. The title callback compares rows with the
 * stored indices, so an index has to be set before its wheel is reloaded. init must have run
 * first, as the other methods use the views it builds.
 */
#include "QVAddRate/View/QVAddRateInfoPickerCell.h"

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/QVAddRateInfoText.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;
using platform::media::CapInsets;
using platform::media::Image;
using platform::media::ResizingMode;

namespace {
constexpr std::uint32_t kPickerGold = 0xFF976A01;
constexpr std::uint32_t kPickerChosenColor = 0xFF000000;
constexpr std::uint32_t kPickerOtherColor = 0xFFAAAAAA;
// Fades the gold of an activity period that is not chosen: it still stands out from the grey rows
// but stays weaker than the chosen one.
constexpr double kPickerOtherGoldAlpha = 0.45;
constexpr double kPickerRowFontSize = 21;
// A wheel of more rows than this is no choice a person can make; the list stops there.
constexpr long kPickerMaxAmountRows = 100000;

// A wheel row that knows where it stands, so a tap can turn the wheel to it.
class QVAddRatePickerRowLabel : public Label {
  public:
    using Label::Label;
    // Written again each time the wheel asks for the row's view, because one label can serve
    // different rows in turn. The tap handler reads both values when the tap comes, not when the
    // label was made.
    long row = 0;
    long component = 0;
};

// Picks the smaller fonts of the rate line; the two screen classes named here also share one
// branch for the wheel widths and the side constraints.
bool pickerSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// Made with an empty frame: layoutSubviews places the label later.
std::shared_ptr<Label> pickerLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>(Rect{});
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// The first occurrence of `part` in `text` as a UTF-16 range.
std::optional<TextRange> pickerFind(const std::string& text, const std::string& part) {
    // std::string::find answers 0 for an empty part, which would look like a match at the start;
    // no range is returned instead.
    if (part.empty()) return std::nullopt;
    const auto at = text.find(part);
    if (at == std::string::npos) return std::nullopt;
    // find counts bytes, while attributed ranges count UTF-16 units, so the text before the match
    // is measured again. With "年+2" and "+", the byte offset is 3 but the range starts at 1, since
    // that character takes three bytes in UTF-8 and one UTF-16 unit.
    const auto start = utf16Length(std::string_view(text).substr(0, at));
    return TextRange{start, utf16Length(part)};
}
}  // namespace

// The page needs this height before a cell is laid out. The 17 points saved on the small screen
// come out of the space below the wheels, whose frame is the same on all screens.
double QVAddRateInfoPickerCell::cellHeight() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 293 : 310;
}

// Walks k upward and keeps k times the minimum while it does not pass the maximum. A minimum of
// 1000 and a maximum of 3500 give rows for 1000, 2000 and 3000; 4000 is above the maximum and ends
// the list.
std::vector<std::string> QVAddRateInfoPickerCell::amountListFor(const std::string& minAmount,
                                                                const std::string& maxAmount) {
    const auto min = QVAddRateMoney(minAmount);
    const auto max = QVAddRateMoney(maxAmount);
    // The minimum must be above zero, or its multiples would never pass the maximum and the loop
    // would run to its row limit. Equal ends also land here: one row is enough, and it shows the
    // minimum's text as it came in.
    if (!min || !max || !(*max > *min) || !(min->fen() > 0)) return {minAmount};
    // Exact multiples of the minimum: the last row never lies above the maximum.
    std::vector<std::string> list;
    for (long k = 1; k <= kPickerMaxAmountRows; ++k) {
        // Each row is worked out from the minimum itself, not from the row before, so no error can
        // add up along the wheel. A product that cannot be formed ends the list just as passing
        // the maximum does.
        const auto amount = min->times(k, 1, QVMoney::Rounding::Down);
        if (!amount || *amount > *max) break;
        list.push_back(QVAddRatePlainAmount(*amount));
    }
    return list;
}

void QVAddRateInfoPickerCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    amountList_.clear();
    pickerBackgoundImageView = View::make<ImageView>(Rect{});
    // The cap insets keep the picture's edges at their own size and stretch the part between them,
    // so the frame can follow the cell's width. Without the picture the view stays empty and the
    // wheels still work.
    if (auto image = Image::named("picker_backgound"))
        pickerBackgoundImageView->setImage(
            image->resizableImageWithCapInsets(CapInsets{10, 27, 30, 27}, ResizingMode::Stretch));
    contentView()->addSubview(pickerBackgoundImageView);
    pickerHeaderImageView = View::make<ImageView>(Rect{});
    if (auto image = Image::named("picker_header"))
        pickerHeaderImageView->setImage(
            image->resizableImageWithCapInsets(CapInsets{0, 2, 0, 2}, ResizingMode::Stretch));
    contentView()->addSubview(pickerHeaderImageView);
    // Added after the two pictures, so the wheels lie above them.
    pickerView = View::make<PickerView>(Rect{});
    pickerView->setAccessibilityIdentifier("addRatePicker");
    // Wired before the first fill, so the preselection lands on loaded wheels.
    auto self = std::static_pointer_cast<QVAddRateInfoPickerCell>(shared_from_this());
    // Both roles are played by the cell itself. shared_from_this needs a cell already held by a
    // shared_ptr, so init cannot be called from a constructor.
    pickerView->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    pickerView->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    contentView()->addSubview(pickerView);
    yuanLabel = pickerLabel(15, 0xFF999999);
    yuanLabel->setText("元");
    contentView()->addSubview(yuanLabel);
    monthLabel = pickerLabel(15, 0xFF333333);
    monthLabel->setText("个月");
    contentView()->addSubview(monthLabel);
    rateLabel = pickerLabel(13, 0xFF333333);
    rateLabel->setAccessibilityIdentifier("addRateRateLabel");
    contentView()->addSubview(rateLabel);
    // The activity picture, the plain rate and the line through it start hidden and are switched
    // together by showPeriod, once a period is known to be an activity.
    activityImageView = View::make<ImageView>(Rect{});
    activityImageView->setImage(Image::named("addrate_activity"));
    activityImageView->setHidden(true);
    contentView()->addSubview(activityImageView);
    disAddRateLabel = pickerLabel(12, 0xFF999999);
    disAddRateLabel->setHidden(true);
    contentView()->addSubview(disAddRateLabel);
    disAddRateLineView = View::make<View>(Rect{});
    disAddRateLineView->setBackgroundColor(QVColor::colorWithValue(0xFF999999));
    disAddRateLineView->setHidden(true);
    contentView()->addSubview(disAddRateLineView);
    expirationDateLabel = pickerLabel(14, 0xFF999999);
    expirationDateLabel->setAccessibilityIdentifier("addRateExpirationDate");
    contentView()->addSubview(expirationDateLabel);

    // Sets the offsets that layoutSubviews reads, so it has to run before the first layout. The
    // bottom margin changes on the 4S class alone and keeps its default of 10 elsewhere.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            yuanLeftConstraint = 110;
            monthRightConstraint = 30;
            if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S)
                bottomMarginConstraint = 5;
            disRateLabelXConstraint = 8;
            activityIndexXConstraint = 3;
            expirationDateLabel->setFont(QVFont::fontSize(13));
            break;
        case KQVDeviceScreenSize6Plus:
            yuanLeftConstraint = 142;
            monthRightConstraint = 34;
            disRateLabelXConstraint = 31;
            activityIndexXConstraint = 6;
            break;
        default:
            yuanLeftConstraint = 130;
            monthRightConstraint = 34;
            disRateLabelXConstraint = 18;
            activityIndexXConstraint = 7;
            break;
    }
}

// Works with plain frames, measured from the cell's width and height. It has to run again whenever
// the rate line's text changes, because three views are placed by the width of that text.
void QVAddRateInfoPickerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    const double height = contentView()->bounds().size.height;
    const double frameX = 15;
    const double frameWidth = width - 2 * frameX;
    const double pickerTop = 20;
    const double pickerHeight = 200;
    pickerBackgoundImageView->setFrame(Rect{frameX, pickerTop, frameWidth, pickerHeight});
    pickerHeaderImageView->setFrame(Rect{frameX, pickerTop, frameWidth, 4});
    pickerView->setFrame(Rect{frameX + 10, pickerTop + 10, frameWidth - 20, pickerHeight - 20});
    // The wheels' centre line less half a label: 20 + 100 - 10 = 110, so a label 20 high is
    // centred at 120. That is also the middle of the picker's frame (30 to 210), which puts both
    // units beside the selected row.
    const double middle = pickerTop + pickerHeight / 2 - 10;
    yuanLabel->setFrame(Rect{yuanLeftConstraint, middle, 30, 20});
    monthLabel->setFrame(Rect{width - monthRightConstraint - 40, middle, 40, 20});
    // The date and the rate line hang from the bottom edge. At a height of 310 with margin 10 the
    // date starts at 278 and the rate line at 244; at 293 with margin 5 they start at 266 and 232,
    // still below the wheels' end at 220.
    const double expiryTop = height - bottomMarginConstraint - 22;
    expirationDateLabel->setFrame(Rect{0, expiryTop, width, 20});
    const double rateTop = expiryTop - 34;
    rateLabel->setFrame(Rect{0, rateTop, width, 30});
    // The label spans the whole cell with its text centred, so the text's own edges must be worked
    // out. In a cell 320 wide with a text of 100, the text runs from 110 to 210; with offsets 8
    // and 3 the plain rate starts at 208 and the activity picture at 87.
    const double rateWidth = rateLabel->attributedText().size().width;
    const double rateRight = (width + rateWidth) / 2;
    disAddRateLabel->setFrame(Rect{rateRight + disRateLabelXConstraint - 10, rateTop + 6, 70, 20});
    // One point high at rateTop + 16, the middle of the plain rate's label (rateTop + 6, 20 high),
    // so it reads as struck through.
    disAddRateLineView->setFrame(
        Rect{rateRight + disRateLabelXConstraint - 4, rateTop + 16, 50, 1});
    activityImageView->setFrame(
        Rect{(width - rateWidth) / 2 - activityIndexXConstraint - 20, rateTop + 5, 20, 20});
}

void QVAddRateInfoPickerCell::setPickerItem(std::shared_ptr<QVAddRateInfoPickerItem> item,
                                            bool reloadPickerView) {
    // Returns before the item is stored, so without a reload even a different item is not taken
    // over.
    if (!reloadPickerView) return;
    pickerItem_ = std::move(item);
    amountList_.clear();
    selectAmountIndex_ = 0;
    selectMonthIndex_ = 0;
    // With no item both wheels answer zero rows, and no choice is reported.
    if (!pickerItem_) {
        pickerView->reloadAllComponents();
        return;
    }
    amountList_ =
        amountListFor(QVAddRateText(pickerItem_->minAmount), QVAddRateText(pickerItem_->maxAmount));
    // The wheels are reloaded first so the preselection lands on the new rows.
    pickerView->reloadAllComponents();
    if (!amountList_.empty()) {
        // Compares amounts as money, not as text, so a preset written differently from the row
        // still finds it. The first match wins; a preset that cannot be read or lies on no row
        // leaves the first row chosen.
        const auto preset = QVAddRateMoney(pickerItem_->buyExperienceAmount);
        for (std::size_t i = 0; preset && i < amountList_.size(); ++i) {
            if (QVAddRateMoney(amountList_[i]) == preset) {
                selectAmountIndex_ = static_cast<long>(i);
                break;
            }
        }
        pickerView->selectRow(selectAmountIndex_, 0, false);
    }
    yuanLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    const auto& periods = pickerItem_->itemList;
    if (!periods.empty()) {
        // Matched by number of months; missing records are passed over. With no match the first
        // period stays chosen.
        const long presetMonth = QVAddRateMonths(pickerItem_->buyExperienceMonth);
        for (std::size_t i = 0; i < periods.size(); ++i) {
            if (periods[i] && QVAddRateMonths(periods[i]->holdingPeriodMonth) == presetMonth) {
                selectMonthIndex_ = static_cast<long>(i);
                break;
            }
        }
        pickerView->selectRow(selectMonthIndex_, 1, false);
    }
    // The rows were drawn before the preselection: drawn again with the chosen row's look.
    pickerView->reloadAllComponents();
    // One period as well as several: the rate line, the expiry date and the first report
    // come at once, so the page never holds an amount without a period.
    if (!periods.empty() && selectMonthIndex_ < static_cast<long>(periods.size())) {
        // Shown before it is reported, so the cell's own text is already up to date when the
        // owner's block runs.
        showPeriod(periods[static_cast<std::size_t>(selectMonthIndex_)]);
        reportChoice();
    }
    setNeedsLayout();
}

// Builds the rate line from the product's yield and the period's rate. With yield "3.5", rate "1"
// and activity rate "2", an activity period shows "3.5+2%" with "（1%）" struck through beside it;
// an ordinary one shows "3.5+1%" alone. A missing record leaves the present text.
void QVAddRateInfoPickerCell::showPeriod(const std::shared_ptr<QVAddRateInfoPickerInfo>& info) {
    if (!info) return;
    expirationDateLabel->setText(QVAddRateText(info->expirationDate));
    const std::string yield = pickerItem_ ? QVAddRateText(pickerItem_->annualYieldText) : "";
    const bool activity = info->isActivity == 1;
    const std::string rate =
        activity ? QVAddRateText(info->activityAddRate) : QVAddRateText(info->rate);
    const std::string text = yield + "+" + rate + "%";
    auto styled = rateLabelAttributedString(text, rate, activity);
    // The label is given a copy, because the string behind the pointer belongs to the cell and is
    // overwritten by the next call.
    rateLabel->setAttributedText(styled ? std::optional<AttributedString>(*styled) : std::nullopt);
    activityImageView->setHidden(!activity);
    disAddRateLineView->setHidden(!activity);
    disAddRateLabel->setHidden(!activity);
    if (activity) disAddRateLabel->setText("（" + QVAddRateText(info->rate) + "%）");
    // The new text may be wider or narrower, and the activity views are placed from its edges.
    setNeedsLayout();
}

// Sends the stored pair, so a turn of one wheel also carries the standing choice of the other.
// Both indices are checked against the present lists: with no periods, or with an index outside
// its list, nothing is sent.
void QVAddRateInfoPickerCell::reportChoice() {
    if (!pickerSelectBlock_ || !pickerItem_) return;
    const auto& periods = pickerItem_->itemList;
    if (selectAmountIndex_ < 0 || selectAmountIndex_ >= static_cast<long>(amountList_.size()) ||
        selectMonthIndex_ < 0 || selectMonthIndex_ >= static_cast<long>(periods.size()))
        return;
    pickerSelectBlock_(amountList_[static_cast<std::size_t>(selectAmountIndex_)],
                       periods[static_cast<std::size_t>(selectMonthIndex_)]);
}

std::shared_ptr<AttributedString> QVAddRateInfoPickerCell::attributedString() {
    if (!attributedString_) attributedString_ = std::make_shared<AttributedString>();
    return attributedString_;
}

// Lays attributes over each other, small font first and special parts after, so the later ones win
// where they overlap. On a larger screen "3.5+2%" with rate "2" gets 13 throughout, then 22 for
// the "2" and 18 for the plus sign.
std::shared_ptr<AttributedString> QVAddRateInfoPickerCell::rateLabelAttributedString(
    const std::optional<std::string>& text, const std::string& rate, bool isActivity) {
    if (!text) return nullptr;
    auto styled = attributedString();
    *styled = AttributedString(*text);
    const TextRange whole{0, styled->length()};
    const bool small = pickerSmallScreen();
    const auto gold = QVColor::colorWithValue(kPickerGold);
    // The base font is set only when the rate is found; with an empty rate the text gets no small
    // font from here.
    if (auto range = pickerFind(*text, rate)) {
        TextAttributes base;
        base.font = QVFont::fontSize(small ? 12 : 13);
        styled->addAttributes(base, whole);
        TextAttributes rateAttributes;
        rateAttributes.font = QVFont::fontSize(small ? 18 : 22);
        if (isActivity) rateAttributes.foregroundColor = gold;
        styled->addAttributes(rateAttributes, *range);
    }
    if (auto plus = pickerFind(*text, "+")) {
        TextAttributes plusAttributes;
        plusAttributes.font = QVFont::fontSize(18);
        styled->addAttributes(plusAttributes, *plus);
    }
    // In an activity the percent sign turns gold as well, so it reads as one piece with the gold
    // rate before it.
    if (isActivity) {
        if (auto percent = pickerFind(*text, "%")) {
            TextAttributes percentAttributes;
            percentAttributes.foregroundColor = gold;
            styled->addAttributes(percentAttributes, *percent);
        }
    }
    // Set last and over the whole text; it carries a paragraph style alone, so the fonts and
    // colours set above stay.
    TextAttributes centred;
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Center;
    centred.paragraphStyle = paragraph;
    styled->addAttributes(centred, whole);
    return styled;
}

// ---- Picker

long QVAddRateInfoPickerCell::numberOfComponentsInPickerView(PickerView&) { return 2; }

// The counts come from the lists that reportChoice checks against, so a row on a wheel is also a
// valid index there. Both are zero until an item is set.
long QVAddRateInfoPickerCell::pickerView_numberOfRowsInComponent(PickerView&, long component) {
    if (component == 0) return static_cast<long>(amountList_.size());
    if (component == 1) return pickerItem_ ? static_cast<long>(pickerItem_->itemList.size()) : 0;
    return 0;
}

double QVAddRateInfoPickerCell::pickerView_widthForComponent(PickerView& pickerView,
                                                             long component) {
    const double width = pickerView.bounds().size.width;
    // The right wheel takes half the width, the left one half or less. In a picker 300 wide the
    // amounts get 120, 135 or 150 by screen class and the periods 150.
    if (component != 0) return width / 2;
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return width * 2 / 5;
        case KQVDeviceScreenSize6Plus:
            return width / 2;
        default:
            return width * 9 / 20;
    }
}

double QVAddRateInfoPickerCell::pickerView_rowHeightForComponent(PickerView&, long) {
    return kRowHeight;
}

std::optional<AttributedString>
QVAddRateInfoPickerCell::pickerView_attributedTitleForRow_forComponent(PickerView&, long row,
                                                                       long component) {
    // The chosen row reads as the choice: bold and full strength; the others are light, an
    // activity period's gold included, so a promoted period never looks chosen.
    const bool chosen = row == (component == 0 ? selectAmountIndex_ : selectMonthIndex_);
    TextAttributes attributes;
    attributes.foregroundColor =
        QVColor::colorWithValue(chosen ? kPickerChosenColor : kPickerOtherColor);
    attributes.font =
        chosen ? Font::boldSystemFont(kPickerRowFontSize) : Font::systemFont(kPickerRowFontSize);
    if (component == 0) {
        // A row outside the list yields an empty title rather than a read past its end.
        const bool inside = row >= 0 && row < static_cast<long>(amountList_.size());
        return AttributedString(inside ? amountList_[static_cast<std::size_t>(row)] : "",
                                attributes);
    }
    if (component == 1) {
        std::shared_ptr<QVAddRateInfoPickerInfo> info;
        if (pickerItem_ && row >= 0 && row < static_cast<long>(pickerItem_->itemList.size()))
            info = pickerItem_->itemList[static_cast<std::size_t>(row)];
        // Replaces the colour alone: the bold or regular font chosen above still tells whether the
        // row is the choice.
        if (info && info->isActivity == 1) {
            const Color gold = QVColor::colorWithValue(kPickerGold);
            attributes.foregroundColor = chosen ? gold : gold.withAlpha(kPickerOtherGoldAlpha);
        }
        return AttributedString(info ? QVAddRateText(info->holdingPeriodMonth) : "", attributes);
    }
    return std::nullopt;
}

std::shared_ptr<View> QVAddRateInfoPickerCell::pickerView_viewForRow_forComponent_reusingView(
    PickerView& pickerView, long row, long component, std::shared_ptr<View> reusingView) {
    // Gives null both for no view and for a view of another kind; in either case a fresh label is
    // made.
    auto label = std::dynamic_pointer_cast<QVAddRatePickerRowLabel>(reusingView);
    if (!label) {
        label = View::make<QVAddRatePickerRowLabel>(Rect{});
        label->setFont(QVFont::fontSize(21));
        label->setTextAlignment(TextAlignment::Center);
        // A label ignores touches unless this is on, and the tap recognizer would never fire.
        label->setUserInteractionEnabled(true);
        // The label holds the recognizer and the recognizer holds this closure, so a strong
        // pointer to the label would keep it alive for good. The picker is held weakly for the
        // same reason, as it holds its rows.
        std::weak_ptr<QVAddRatePickerRowLabel> weakLabel = label;
        std::weak_ptr<PickerView> weakPicker =
            std::static_pointer_cast<PickerView>(pickerView.shared_from_this());
        label->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([weakLabel, weakPicker](GestureRecognizer&) {
                auto tapped = weakLabel.lock();
                auto picker = weakPicker.lock();
                if (tapped && picker) (void)picker->selectRowByUser(tapped->row, tapped->component);
            }));
    }
    // Done for new and reused labels alike; a reused one would otherwise turn the wheel to its
    // former row.
    label->row = row;
    label->component = component;
    label->setAttributedText(
        pickerView_attributedTitleForRow_forComponent(pickerView, row, component));
    return label;
}

// Stores the index before the reload, because the title callback reads it to decide which row is
// bold. A turn of the amount wheel leaves the rate line and date alone, as they depend on the
// period; a turn of either wheel ends in a report.
void QVAddRateInfoPickerCell::pickerView_didSelectRow_inComponent(PickerView& pickerView, long row,
                                                                  long component) {
    if (component == 0) selectAmountIndex_ = row;
    if (component == 1) {
        selectMonthIndex_ = row;
        if (pickerItem_ && row >= 0 && row < static_cast<long>(pickerItem_->itemList.size()))
            showPeriod(pickerItem_->itemList[static_cast<std::size_t>(row)]);
    }
    pickerView.reloadComponent(component);  // the chosen row's look moves with the choice
    reportChoice();
}
