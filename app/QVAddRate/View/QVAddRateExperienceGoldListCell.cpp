/*
 * Draws one coupon card and restyles it from the coupon's choose status. setItem is the entry
 * point: it stores the item, fills the plain labels, then calls handleListStatus, which picks
 * colours and touch behaviour and passes the money and accrual colours to
 * handleExperienceMoneyAttribute. That last step cuts the money text into parts, finds each part
 * again in the full line and gives it its own font size. The attributed string is a member reused
 * from one coupon to the next, so it is overwritten and cleared before styling.
 */
#include "QVAddRate/View/QVAddRateExperienceGoldListCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// The font scale: uiScale on the 414-point screen, else 1.
double goldFontScale() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus
               ? QVDeviceInfo::uiScale()
               : 1;
}

// Cuts text at each separator and keeps empty pieces, so a separator at the end yields a trailing
// empty string: "100元" cut at "元" gives "100" and "". Text without the separator comes back as a
// single piece, which is why callers test for exactly two. The separator must not be empty, since
// the search would then never move forward.
std::vector<std::string> goldSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        if (found == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::shared_ptr<Label> goldLabel(double size, const char* identifier) {
    auto label = View::make<Label>(Rect{});
    label->setFont(QVFont::fontSize(size * goldFontScale()));
    label->setAccessibilityIdentifier(identifier);
    return label;
}
}  // namespace

void QVAddRateExperienceGoldListCell::registerNib() {
    QVRegisterViewNib<QVAddRateExperienceGoldListCell>(kIdentifier);
}

double QVAddRateExperienceGoldListCell::cellHeight() {
    // The small screens get a fixed, shorter row, and the largest class scales its height just as
    // goldFontScale scales its fonts, so text and card grow together.
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) return 140;
    if (type == KQVDeviceScreenSize6Plus) return 150 * QVDeviceInfo::uiScale();
    return 150;
}

void QVAddRateExperienceGoldListCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    experienceBackgroundView = View::make<View>(Rect{});
    experienceBackgroundView->layer().setCornerRadius(4);
    contentView()->addSubview(experienceBackgroundView);
    topLineImageVeiw = View::make<ImageView>(Rect{});
    experienceBackgroundView->addSubview(topLineImageVeiw);
    experienceGoldQieTu = View::make<ImageView>(Rect{});
    // The image is checked because a method is called on it; if it is not found, the corner view
    // stays empty. The cap insets keep the image's edges unstretched when it fills the 40 by 20
    // frame.
    if (auto corner = Image::named("tiyanjinqiejiao"))
        experienceGoldQieTu->setImage(corner->resizableImageWithCapInsets(platform::media::CapInsets{5, 2, 5, 2}));
    experienceBackgroundView->addSubview(experienceGoldQieTu);
    experienceGoldTitleLabel = goldLabel(13, "experienceGoldTitle");
    experienceBackgroundView->addSubview(experienceGoldTitleLabel);
    experienceGoldDescriptionLabel = goldLabel(10, "experienceGoldDescription");
    experienceGoldDescriptionLabel->setNumberOfLines(2);
    experienceBackgroundView->addSubview(experienceGoldDescriptionLabel);
    experienceGoldMoneyLabel = goldLabel(18, "experienceGoldMoney");
    experienceBackgroundView->addSubview(experienceGoldMoneyLabel);
    receiveTimeLabel = goldLabel(10, "experienceGoldReceiveTime");
    experienceBackgroundView->addSubview(receiveTimeLabel);
    deadlineLabel = goldLabel(10, "experienceGoldDeadline");
    experienceBackgroundView->addSubview(deadlineLabel);
    // A visual mark only: taps go to the row.
    selectedButton = View::make<Button>(Rect{});
    selectedButton->setUserInteractionEnabled(false);
    // Gives the mark its unselected picture from the start, before a caller sets the choice.
    changBtnStatus(selectedButton, false);
    experienceBackgroundView->addSubview(selectedButton);
}

void QVAddRateExperienceGoldListCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect bounds = contentView()->bounds();
    // The card is inset 15 on the left, right and top and reaches the bottom of the row, so the
    // top inset forms the gap between neighbouring cards. A 375 by 150 row gives a card of 345 by
    // 135; the frames below are relative to the card.
    const double width = bounds.size.width - 30;
    const double height = bounds.size.height - 15;
    experienceBackgroundView->setFrame(Rect{15, 15, width, height});
    topLineImageVeiw->setFrame(Rect{0, 0, width, 3});
    experienceGoldQieTu->setFrame(Rect{width - 40, 0, 40, 20});
    // The text width of width - 70 keeps clear of the choice mark. On a 345 wide card the text
    // ends at 290 and the mark starts at 300.
    experienceGoldMoneyLabel->setFrame(Rect{15, 15, width - 70, 40});
    experienceGoldTitleLabel->setFrame(Rect{15, 58, width - 70, 18});
    experienceGoldDescriptionLabel->setFrame(Rect{15, 78, width - 70, 28});
    // The two times share the bottom line, half the inner width each. On a 345 wide card each gets
    // 157.5, so the deadline starts at 172.5.
    receiveTimeLabel->setFrame(Rect{15, height - 26, (width - 30) / 2, 16});
    deadlineLabel->setFrame(Rect{15 + (width - 30) / 2, height - 26, (width - 30) / 2, 16});
    selectedButton->setFrame(Rect{width - 45, (height - 24) / 2, 24, 24});
}

void QVAddRateExperienceGoldListCell::changBtnStatus(const std::shared_ptr<Button>& button,
                                                     bool isSelected) {
    // A null button is accepted and ignored. The picture is set for the normal state and swapped
    // here, so the selected flag and the image have to be changed together through this method.
    if (!button) return;
    button->setImage(Image::named(isSelected ? "addRate_experienceGold_selected"
                                             : "addRate_experienceGold_unselected"),
                     ControlStateNormal);
    button->setSelected(isSelected);
}

// Cuts a money text so that its parts can be sized separately. "88.88元" is first cut at the dot
// into "88" and "88元", then the second piece at "元", giving "88", ".88" and "元". "100元" has no dot
// and gives "100", an empty pointPart and "元". The three keys are present in every result; a text
// without a dot or "元", or with two dots, leaves all three values empty.
std::map<std::string, std::string> QVAddRateExperienceGoldListCell::getIntegerAndPointPart(
    const std::string& money) {
    std::string integerPart, pointPart, yuanPart;
    if (money.find('.') == std::string::npos) {
        const auto pieces = goldSplit(money, "元");
        if (pieces.size() == 2) {
            integerPart = pieces[0];
            yuanPart = pieces[1] + "元";
        }
    } else {
        const auto pieces = goldSplit(money, ".");
        if (pieces.size() == 2) {
            integerPart = pieces[0];
            pointPart = pieces[1];
            const auto yuan = goldSplit(pointPart, "元");
            if (yuan.size() == 2) {
                // The dot goes back in front because the caller searches for this part in the full
                // line. For "88.88元" a bare "88" would match the integer part at the start, while
                // ".88" matches the decimals.
                pointPart = "." + yuan[0];
                yuanPart = "元";
            }
        }
    }
    return {{"integerPart", integerPart}, {"pointPart", pointPart}, {"yuanPart", yuanPart}};
}

AttributedString& QVAddRateExperienceGoldListCell::experienceGoldAttributedString() {
    // Created on first use and then kept for the life of the row, so callers can hold the returned
    // reference while addAttributeWithFont works on the same string.
    if (!experienceGoldAttributedString_) experienceGoldAttributedString_.emplace();
    return *experienceGoldAttributedString_;
}

void QVAddRateExperienceGoldListCell::addAttributeWithFont(const Font& font, TextRange range,
                                                           std::optional<Color> color) {
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    experienceGoldAttributedString().addAttributes(attributes, range);
}

void QVAddRateExperienceGoldListCell::handleExperienceMoneyAttribute(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item,
    std::optional<Color> experienceMoneyColor, std::optional<Color> accrualDayColor) {
    if (!item) return;
    // With neither an amount nor a day count there is nothing to style, and the label keeps the
    // plain text setItem gave it.
    if (item->experienceGoldMoney.empty() && item->experienceGoldAccrualDay.empty()) return;
    const std::string accrual = " x" + item->experienceGoldAccrualDay + "(计息)";
    const std::string whole = item->experienceGoldMoney + accrual;
    auto parts = getIntegerAndPointPart(item->experienceGoldMoney);
    auto& text = experienceGoldAttributedString();
    // The earlier coupon's text is replaced first and the attributes are then reset over the new
    // length, so ranges styled for that coupon do not show through on this one.
    text.replaceCharacters(TextRange{0, text.length()}, whole);
    text.setAttributes(TextAttributes{}, TextRange{0, text.length()});
    const double s = goldFontScale();
    auto style = [&](const std::string& part, const Font& font, std::optional<Color> color) {
        if (part.empty()) return;
        const auto at = whole.find(part);
        if (at == std::string::npos) return;
        // find counts UTF-8 bytes while the attributed string counts UTF-16 units, so both start
        // and length are converted. In "88.88元 x7(计息)" the accrual part starts at byte 8, because
        // "元" takes three bytes, but at UTF-16 offset 6. Using the byte offset would style the
        // wrong characters.
        addAttributeWithFont(font, TextRange{utf16OffsetForUtf8(whole, at), utf16Length(part)},
                             color);
    };
    style(parts["integerPart"], QVFont::aileronThinFontSize(30 * s), experienceMoneyColor);
    style(parts["pointPart"], QVFont::aileronThinFontSize(18 * s), experienceMoneyColor);
    style(parts["yuanPart"], QVFont::fontSize(18 * s), experienceMoneyColor);
    style(accrual, QVFont::fontSize(11 * s), accrualDayColor);
    experienceGoldMoneyLabel->setAttributedText(text);
}

// Applies the look for a status and then rebuilds the money line for the stored item. It can be
// called alone to restyle the row, as a null item ends the rebuild without changes.
void QVAddRateExperienceGoldListCell::handleListStatus(std::uint64_t status) {
    std::optional<Color> money, accrual;
    if (status == KQVExperienceGoldChooseStatusAvailable) {
        // Both known statuses set touch handling and the mark's visibility explicitly, because a
        // reused row may arrive from a coupon with the opposite status.
        setUserInteractionEnabled(true);
        selectedButton->setHidden(false);
        experienceBackgroundView->setBackgroundColor(QVColor::colorWithValue(0xFFF4F1E6));
        experienceGoldTitleLabel->setTextColor(QVColor::colorWithValue(0xFFB2A17C));
        experienceGoldDescriptionLabel->setTextColor(QVColor::colorWithValue(0xFFB2A17C));
        receiveTimeLabel->setTextColor(QVColor::colorWithValue(0xFFB2A17C));
        deadlineLabel->setTextColor(QVColor::colorWithValue(0xFFB2A17C));
        topLineImageVeiw->setImage(Image::named("addRate_experienceGoldlist_topLine_hightlight"));
        money = accrual = QVColor::colorWithValue(0xFF976A01);
    } else if (status == KQVExperienceGoldChooseStatusUnavailable) {
        setUserInteractionEnabled(false);
        selectedButton->setHidden(true);
        experienceBackgroundView->setBackgroundColor(QVColor::colorWithValue(0xFFF1F1F1));
        experienceGoldTitleLabel->setTextColor(QVColor::colorWithValue(0xFFCACACA));
        experienceGoldDescriptionLabel->setTextColor(QVColor::colorWithValue(0xFFD5D5D5));
        receiveTimeLabel->setTextColor(QVColor::colorWithValue(0xFFC6C6C6));
        deadlineLabel->setTextColor(QVColor::colorWithValue(0xFFC6C6C6));
        topLineImageVeiw->setImage(Image::named("addRate_experienceGoldlist_topLine_gray"));
        money = accrual = QVColor::colorWithValue(0xFFC6C6C6);
    } else {
        // The card background and top line are cleared, and both colours passed on stay empty, so
        // the money line gets its fonts without a colour.
        experienceBackgroundView->setBackgroundColor(Color::clear());
        topLineImageVeiw->setImage(nullptr);
    }
    handleExperienceMoneyAttribute(item_, money, accrual);
}

void QVAddRateExperienceGoldListCell::setItem(
    std::shared_ptr<QVAddRateExperienceGoldListItem> item) {
    item_ = std::move(item);
    // A null item is stored, but the labels and colours keep what they showed before.
    if (!item_) return;
    experienceGoldTitleLabel->setText(item_->experienceGoldName);
    experienceGoldDescriptionLabel->setText(item_->experienceGoldDescription);
    experienceGoldMoneyLabel->setText(item_->experienceGoldMoney);
    receiveTimeLabel->setText(item_->receiveExperienceGoldDate);
    deadlineLabel->setText(item_->experienceGoldIndate);
    // Must come after the item is stored and the money label is filled: it reads item_ and
    // replaces the plain money text with the styled line.
    handleListStatus(item_->experienceGoldChooseStauts);
}

void QVAddRateExperienceGoldListCell::selectedButtonAction(QVSender sender) {
    (void)sender;
    if (experienceGoldSelectedBlock_) experienceGoldSelectedBlock_();
}
