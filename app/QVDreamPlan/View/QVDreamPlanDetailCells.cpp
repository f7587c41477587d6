/*
 * Builds the table cells of the dream plan detail page. A cell creates its subviews in init,
 * places them in layoutSubviews, takes its content through setters and reports user actions
 * through blocks given to it. The slider, tip line and saved total cells draw one continuous white
 * card: the first rounds the top corners, the last the bottom ones, and the middle has none. Row
 * heights come from cellHeight, computed from the device size apart from the layout code, so the
 * two must be changed together. init uses shared_from_this, so a cell must already be owned by a
 * shared_ptr when it runs.
 */
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"

#include <cmath>
#include <cstdlib>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "platform/media/Image.h"
#include "platform/ui/Layer.h"

namespace {

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Control;
using platform::ui::ControlStateDisabled;
using platform::ui::ControlStateNormal;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

bool dreamCellsNarrow() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}
bool dreamCellsPlus() { return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus; }
bool dreamCellsX() { return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX; }
double dreamCellsScale() { return QVDeviceInfo::uiScaleForWidth(); }

// Sends the action on touch-up inside while the owner lives.
void dreamCellsConnect(const std::shared_ptr<Control>& control, const std::shared_ptr<View>& owner,
                       std::function<void(QVSender)> action) {
    // The control keeps the action and the cell keeps the control, so an action holding the cell
    // strongly would form a cycle and the cell would never be freed. That is why the callers
    // capture a weak pointer and lock it on each tap.
    control->addTarget(
        std::weak_ptr<const void>(owner),
        [action = std::move(action)](Control& sender) { action(sender.shared_from_this()); },
        platform::ui::ControlEventTouchUpInside);
}

std::shared_ptr<Label> dreamCellsLabel(double fontSize, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(fontSize));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// A white card with the given corners rounded at radius 10 (a mask of the rounded path).
void dreamCellsRoundCorners(const std::shared_ptr<View>& view, const Rect& rect, bool top,
                            bool bottom) {
    // The path runs clockwise from the top left, and a corner that is not rounded collapses to its
    // plain point. For a 345 by 100 rect with only the top rounded it goes (10,0), (335,0), curve
    // to (345,10), (345,100), (0,100), (0,10), curve back to (10,0). quadTo takes the end point
    // first and then the control point, which is the sharp corner. Width and height must be at
    // least 20, or the straight edges between two rounded corners would run backwards.
    auto mask = std::make_shared<platform::ui::ShapeLayer>();
    mask->setFrame(rect);
    const double r = 10;
    platform::ui::BezierPath path;
    const double w = rect.size.width, h = rect.size.height;
    path.moveTo({top ? r : 0, 0});
    path.lineTo({top ? w - r : w, 0});
    if (top) path.quadTo({w, r}, {w, 0});
    path.lineTo({w, bottom ? h - r : h});
    if (bottom) path.quadTo({w - r, h}, {w, h});
    path.lineTo({bottom ? r : 0, h});
    if (bottom) path.quadTo({0, h - r}, {0, h});
    path.lineTo({0, top ? r : 0});
    if (top) path.quadTo({r, 0}, {0, 0});
    path.close();
    mask->path = path;
    // Black only makes the mask opaque; it is not seen on the card.
    mask->fillColor = Color::black();
    view->layer().setMask(mask);
}

// atof reads the leading number and stops at the first other character: "500.00" gives 500,
// "1,200" gives 1, and empty or non-numeric text gives 0. That is enough for a test against zero,
// but not for arithmetic on grouped amounts.
double dreamCellsAmountOfText(const std::string& text) { return std::atof(text.c_str()); }

}  // namespace

// ---- Operation banner

void QVDreamPlanDetailOperationCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    imageView_ = View::make<ImageView>();
    imageView_->layer().setCornerRadius(5);
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(imageView_);
    detailButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    detailButton_->setAccessibilityIdentifier("dreamPlanOperationButton");
    // Stays disabled until setOperationItem brings an item with a link.
    detailButton_->setEnabled(false);
    contentView()->addSubview(detailButton_);
    std::weak_ptr<QVDreamPlanDetailOperationCell> weak =
        std::static_pointer_cast<QVDreamPlanDetailOperationCell>(shared_from_this());
    dreamCellsConnect(detailButton_, shared_from_this(), [weak](QVSender sender) {
        if (auto self = weak.lock()) self->handleOperationButtonClick(sender);
    });
}

void QVDreamPlanDetailOperationCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    // The gap lies above the card only, so the card ends at the row's lower edge. At scale 1 a row
    // of 45 gives a card 35 high starting at 10. The button gets the same frame as the picture,
    // which makes the whole banner tappable.
    const Rect card{15, 10 * dreamCellsScale(), b.size.width - 30,
                    b.size.height - 10 * dreamCellsScale()};
    imageView_->setFrame(card);
    detailButton_->setFrame(card);
}

double QVDreamPlanDetailOperationCell::cellHeight() { return 45 * dreamCellsScale(); }

void QVDreamPlanDetailOperationCell::setOperationItem(
    std::shared_ptr<QVDreamPlanDetailOpreationItem> item) {
    item_ = std::move(item);
    // A null item counts as one without a picture address or link, so a reused cell does not keep
    // the previous banner's button active.
    const std::string url = item_ ? item_->operationImageUrl : std::string();
    QVImageLoader::setImageWithURL(imageView_, url, "dreamPlan_detail_operation_default");
    detailButton_->setEnabled(item_ && !item_->operationLinkUrl.empty());
}

void QVDreamPlanDetailOperationCell::handleOperationButtonClick(QVSender) {
    // The block gets no arguments: whoever sets it has to know which link belongs to the banner.
    if (operationBlock_) operationBlock_();
}

// ---- Save-in slider

double QVDreamPlanDetailSavingMoneyCell::keyboardDistance() {
    if (dreamCellsNarrow()) return 165;
    if (dreamCellsPlus()) return 180;
    return 175;
}

double QVDreamPlanDetailSavingMoneyCell::sliderHeight() {
    // Measured with the same width and title that init gives the slider; if either changes in one
    // place only, the slider's frame no longer fits its content. Rounding up keeps the height
    // whole without cutting anything off.
    return std::ceil(platform::ui::ScrollSlider::heightWithWidth(QVDeviceInfo::screenWidth() - 30,
                                                                 KQVDreamPlanSavingSliderTitle));
}

double QVDreamPlanDetailSavingMoneyCell::cellHeight() {
    // The 30 or 15 is the slider's top offset from init. A slider 120 high gives a row of 150 on
    // the X size and 135 elsewhere.
    return std::ceil(sliderHeight() + (dreamCellsX() ? 30 : 15));
}

void QVDreamPlanDetailSavingMoneyCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    containerView_ = View::make<View>();
    containerView_->setBackgroundColor(Color::white());
    contentView()->addSubview(containerView_);
    const double width = QVDeviceInfo::screenWidth() - 30;
    // The frame is relative to the white container, which itself starts 15 from the screen edge;
    // hence the width of the screen less 30.
    slider_ = View::make<platform::ui::ScrollSlider>(
        Rect{0, dreamCellsX() ? 30.0 : 15.0, width, sliderHeight()},
        std::string(KQVDreamPlanSavingSliderTitle), 0,
        static_cast<std::int64_t>(KQVDreamPlanSavingSliderMax),
        static_cast<std::int64_t>(KQVDreamPlanSavingSliderStep), std::string());
    slider_->setType(platform::ui::ScrollSliderTypePlain);
    slider_->textField()->setAccessibilityIdentifier("dreamPlanSavingAmountField");
    // The keyboard stops this far under the field: the scale, the tips line and the saved
    // total under it stay in sight while the amount is typed.
    slider_->textField()->setKeyboardDistanceFromTextField(keyboardDistance());
    slider_->setDelegate(
        std::static_pointer_cast<QVDreamPlanDetailSavingMoneyCell>(shared_from_this()));
    containerView_->addSubview(slider_);
}

void QVDreamPlanDetailSavingMoneyCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth() - 30;
    const Rect card{15, 0, width, contentView()->bounds().size.height};
    containerView_->setFrame(card);
    // Redone on each layout pass because the mask has a fixed size and does not follow the
    // container. The bottom stays square so that the tip line below joins on without a notch.
    dreamCellsRoundCorners(containerView_, Rect{0, 0, width, std::ceil(card.size.height)}, true,
                           false);
}

double QVDreamPlanDetailSavingMoneyCell::sliderValue() const { return slider_->value(); }

void QVDreamPlanDetailSavingMoneyCell::reloadSlider(double value) {
    // Takes an amount, unlike setCurrentValue in setSavingMoneyAmount, which takes a count of
    // steps. The cast drops any fraction.
    slider_->setValue(static_cast<std::int64_t>(value), false, false);
}

void QVDreamPlanDetailSavingMoneyCell::setSavingMoneyAmount(std::string amount) {
    savingMoneyAmount_ = std::move(amount);
    // Whole steps of 100: the text's integer value divided by 100.
    const long long steps = std::atoll(savingMoneyAmount_.c_str()) / 100;
    slider_->setCurrentValue(static_cast<double>(steps), false, true);
}

void QVDreamPlanDetailSavingMoneyCell::scrollSliderWillBeginEditing(platform::ui::ScrollSlider&) {
    handleSliderWillBeginEditing();
}

void QVDreamPlanDetailSavingMoneyCell::scrollSliderWillBeginDragging(platform::ui::ScrollSlider&) {
    handleSliderWillBeginDragging();
}

void QVDreamPlanDetailSavingMoneyCell::scrollSliderDidInputValue(platform::ui::ScrollSlider&,
                                                                 double value) {
    handleSliderTypedValue(value);
}

void QVDreamPlanDetailSavingMoneyCell::scrollSliderDidEndValue(platform::ui::ScrollSlider&,
                                                               double value) {
    handleSliderSettledValue(value);
}

void QVDreamPlanDetailSavingMoneyCell::scrollSliderDidScrollValue(platform::ui::ScrollSlider&,
                                                                  double value) {
    handleSliderScrollingValue(value);
}

// Runs when the slider comes to rest. The adjusted amount goes back into the slider before the
// block receives it, so the slider and the rest of the page work from the same number. With no
// block set the slider is not adjusted either.
void QVDreamPlanDetailSavingMoneyCell::handleSliderSettledValue(double value) {
    if (!accelerateBlock_) return;
    const double rounded = QVAutoTurnInMgr::handleCalculateIntegerTimesOfHundred(value, 100);
    reloadSlider(rounded);
    accelerateBlock_(rounded);
}

void QVDreamPlanDetailSavingMoneyCell::handleSliderScrollingValue(double value) {
    // Passed on as it is while the slider moves; the adjustment to hundreds waits for
    // handleSliderSettledValue.
    if (accelerateBlock_) accelerateBlock_(value);
}

void QVDreamPlanDetailSavingMoneyCell::handleSliderTypedValue(double value) {
    // The typed amount is reported without being adjusted or written back, so the slider is not
    // changed from here during typing.
    if (accelerateBlock_) accelerateBlock_(value);
}

// The platform slider knows nothing of analytics: the card records its save-in events.
void QVDreamPlanDetailSavingMoneyCell::handleSliderWillBeginEditing() {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02007");
}

void QVDreamPlanDetailSavingMoneyCell::handleSliderWillBeginDragging() {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02034");
}

// ---- Tip line

void QVDreamPlanDetailSavingMoneyTipsCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The line lies inside the save-in card, between the slider and the saved total.
    cardView_ = View::make<View>();
    // No rounded corners here: this piece continues the card of the slider above and the saved
    // total below.
    cardView_->setBackgroundColor(Color::white());
    contentView()->addSubview(cardView_);
    iconImageView_ = View::make<ImageView>();
    iconImageView_->setImage(platform::media::Image::named("dreamPlan_detail_tips"));
    iconImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    // Icon, label and button all start hidden; setDreamPlanDetailTipShowType decides which of them
    // appear.
    iconImageView_->setHidden(true);
    contentView()->addSubview(iconImageView_);
    tipsLabel_ = dreamCellsLabel(11 * dreamCellsScale(), 0xFFB08B3E);
    tipsLabel_->setHidden(true);
    contentView()->addSubview(tipsLabel_);
    buyButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    // The hint and the call to buy form a single button title, so a tap anywhere on the line
    // counts.
    buyButton_->setTitle(std::string(kBuyTip) + kBuyButtonTitle, ControlStateNormal);
    buyButton_->setTitleColor(QVColor::colorWithValue(0xFFB08B3E), ControlStateNormal);
    buyButton_->titleLabel()->setFont(QVFont::fontSize(11 * dreamCellsScale()));
    buyButton_->setAccessibilityIdentifier("dreamPlanTipsBuyButton");
    buyButton_->setHidden(true);
    contentView()->addSubview(buyButton_);
    std::weak_ptr<QVDreamPlanDetailSavingMoneyTipsCell> weak =
        std::static_pointer_cast<QVDreamPlanDetailSavingMoneyTipsCell>(shared_from_this());
    dreamCellsConnect(buyButton_, shared_from_this(), [weak](QVSender sender) {
        if (auto self = weak.lock()) self->handleJumpToBuyEvent(sender);
    });
}

void QVDreamPlanDetailSavingMoneyTipsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    cardView_->setFrame(Rect{15, 0, QVDeviceInfo::screenWidth() - 30, b.size.height});
    // The three frames share one centre line. In a row of 30 the icon starts at 9, the label at 7
    // and the button at 5, with heights 12, 16 and 20, so each is centred on 15. On the X size the
    // centre is 21 in a row of 36, leaving more space above than below.
    const double top = dreamCellsX() ? 15 : (b.size.height - 12) / 2;
    iconImageView_->setFrame(Rect{20, top, 12, 12});
    // The label and the button start at the same x and overlap, so only one of them may be visible
    // at a time. The width leaves a margin of 20 on the right: 38 + 20 = 58.
    tipsLabel_->setFrame(Rect{38, top - 2, b.size.width - 58, 16});
    buyButton_->setFrame(Rect{38, top - 4, 160, 20});
}

double QVDreamPlanDetailSavingMoneyTipsCell::cellHeight() {
    if (dreamCellsX()) return 36;
    return std::ceil(30 * dreamCellsScale());
}

void QVDreamPlanDetailSavingMoneyTipsCell::setItem(
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> item) {
    item_ = std::move(item);
    // Writes the text whatever type is showing, so set the item before the type: done afterwards,
    // it would replace the fixed hundred tip. A null item or an empty description leaves the
    // label's text as it was. Visibility does not change here.
    if (item_ && !item_->tipsDescription.empty()) tipsLabel_->setText(item_->tipsDescription);
}

void QVDreamPlanDetailSavingMoneyTipsCell::setDreamPlanDetailTipShowType(
    QVDreamPlanDetailTipShowType type) {
    tipShowType_ = type;
    switch (type) {
        // The text is set again here because the hundred type writes its own text into the same
        // label.
        case QVDreamPlanDetailTipShowTypeDescription:
            iconImageView_->setHidden(false);
            tipsLabel_->setHidden(false);
            if (item_ && !item_->tipsDescription.empty())
                tipsLabel_->setText(item_->tipsDescription);
            buyButton_->setHidden(true);
            break;
        case QVDreamPlanDetailTipShowTypeBuy:
            iconImageView_->setHidden(false);
            tipsLabel_->setHidden(true);
            buyButton_->setHidden(false);
            break;
        case QVDreamPlanDetailTipShowTypeHundred:
            iconImageView_->setHidden(false);
            tipsLabel_->setHidden(false);
            tipsLabel_->setText(KQVDreamPlanHundredTip);
            buyButton_->setHidden(true);
            break;
        // Any other type empties the line, but the white card behind it stays, so the joined card
        // shows no gap.
        default:
            iconImageView_->setHidden(true);
            tipsLabel_->setHidden(true);
            buyButton_->setHidden(true);
            break;
    }
}

void QVDreamPlanDetailSavingMoneyTipsCell::handleJumpToBuyEvent(QVSender) {
    if (buyEventBlock_) buyEventBlock_();
}

// ---- Saved total and turn-in buttons

void QVDreamPlanDetailAccelerateCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    containerView_ = View::make<View>();
    containerView_->setBackgroundColor(Color::white());
    contentView()->addSubview(containerView_);
    savedMoneyLabel_ = dreamCellsLabel(13, 0xFF999999);
    savedMoneyLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    containerView_->addSubview(savedMoneyLabel_);

    double fontSize = 18;
    // The two tests exclude each other, so their order does not matter. The X size keeps the
    // button's own default font, because the loop below skips it.
    if (dreamCellsNarrow()) fontSize = 17;
    if (dreamCellsPlus()) fontSize = 19;
    manualButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    manualButton_->setTitle(KQVDreamPlanManualTurnInTitle, ControlStateNormal);
    manualButton_->setTitleColor(QVColor::colorWithValue(0xFF5C430B), ControlStateNormal);
    manualButton_->setBackgroundColor(QVColor::colorWithValue(0xFFE8C987));
    manualButton_->layer().setCornerRadius(4);
    manualButton_->setAccessibilityIdentifier("dreamPlanManualButton");
    autoButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    autoButton_->setTitle(KQVDreamPlanAutoTurnInOpenTitle, ControlStateNormal);
    autoButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    autoButton_->layer().setBorderWidth(1);
    autoButton_->layer().setBorderColor(QVColor::colorWithValue(0xFFC8A556));
    autoButton_->layer().setCornerRadius(4);
    autoButton_->setAccessibilityIdentifier("dreamPlanAutoTurnInButton");
    for (const auto& button : {manualButton_, autoButton_}) {
        if (!dreamCellsX()) button->titleLabel()->setFont(QVFont::fontSize(fontSize));
        containerView_->addSubview(button);
    }
    std::weak_ptr<QVDreamPlanDetailAccelerateCell> weak =
        std::static_pointer_cast<QVDreamPlanDetailAccelerateCell>(shared_from_this());
    // Both buttons end in the same block, autoTurnInBlock_, and the constant passed to it tells
    // them apart.
    dreamCellsConnect(manualButton_, shared_from_this(), [weak](QVSender sender) {
        if (auto self = weak.lock()) self->handleManualTurnInEvent(sender);
    });
    dreamCellsConnect(autoButton_, shared_from_this(), [weak](QVSender sender) {
        if (auto self = weak.lock()) self->handleAutoTurnInEvent(sender);
    });
}

void QVDreamPlanDetailAccelerateCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth() - 30;
    // The card is shorter than the row: cellHeight leaves 20 below it on narrow screens, 30 on the
    // X size and 20 times the scale elsewhere. Changing a height here means changing its partner
    // there.
    double h = 110 * dreamCellsScale();
    if (dreamCellsNarrow()) h = 94;
    if (dreamCellsX()) h = 119;
    containerView_->setFrame(Rect{15, 0, width, h});
    dreamCellsRoundCorners(containerView_, Rect{0, 0, width, h}, false, true);
    const double labelTop = dreamCellsX() ? 25 : 12;
    savedMoneyLabel_->setFrame(Rect{0, labelTop, width, 18});
    // The buttons take what is left under the label less a margin of 14, held between 36 and 44.
    // Narrow: 94 - 42 - 14 = 38. X size: 119 - 63 - 14 = 42. At scale 1 elsewhere: 110 - 42 - 14 =
    // 54, cut to 44.
    const double buttonTop = labelTop + 18 + (dreamCellsX() ? 20 : 12);
    // 45 is three gaps of 15: left, between and right. A card 345 wide gives buttons of 150, at 15
    // and at 180.
    const double buttonWidth = (width - 45) / 2;
    const double buttonHeight = std::max(36.0, h - buttonTop - 14);
    autoButton_->setFrame(Rect{15, buttonTop, buttonWidth, std::min(buttonHeight, 44.0)});
    manualButton_->setFrame(
        Rect{30 + buttonWidth, buttonTop, buttonWidth, std::min(buttonHeight, 44.0)});
}

double QVDreamPlanDetailAccelerateCell::cellHeight() {
    if (dreamCellsNarrow()) return 114;
    if (dreamCellsX()) return 149;
    return 130 * dreamCellsScale();
}

void QVDreamPlanDetailAccelerateCell::setAccelerateItem(
    std::shared_ptr<QVDreamPlanDetailAccelerateItem> item) {
    accelerateItem_ = std::move(item);
    // A null item clears the total, so a reused cell does not show an old amount.
    savedMoneyLabel_->setText(accelerateItem_ ? accelerateItem_->savedMoney : std::string());
}

void QVDreamPlanDetailAccelerateCell::setAutoTurnInItem(
    std::shared_ptr<QVDreamPlanAutoTurnInItem> item) {
    autoTurnInItem_ = std::move(item);
    // A null item is handled as a default-constructed one, so both titles and the button state are
    // set in either case.
    const QVDreamPlanAutoTurnInItem blank;
    const QVDreamPlanAutoTurnInItem& state = autoTurnInItem_ ? *autoTurnInItem_ : blank;
    autoButton_->setTitle(state.autoTurnInType == 1 ? KQVDreamPlanAutoTurnInViewTitle
                                                    : KQVDreamPlanAutoTurnInOpenTitle,
                          ControlStateNormal);
    manualButton_->setTitle(state.manualTurnInType == 1 ? KQVDreamPlanManualAccelerateTitle
                                                        : KQVDreamPlanManualTurnInTitle,
                            ControlStateNormal);
    // Looks only at the pending turn-in and not at the amount. The last call wins, so
    // setSavingMoney has to come after this for a zero amount to disable the button.
    applyManualButtonEnabled(state.lastDealingType != 1);
}

void QVDreamPlanDetailAccelerateCell::setSavingMoney(std::string amount) {
    savingMoney_ = std::move(amount);
    // "0.00" and empty text disable the manual button, "500" enables it, unless a pending turn-in
    // forbids it.
    applyManualButtonEnabled(dreamCellsAmountOfText(savingMoney_) != 0);
}

void QVDreamPlanDetailAccelerateCell::changeButtonEnabled(bool enabled) {
    applyManualButtonEnabled(enabled);
}

// setAutoTurnInItem, setSavingMoney and changeButtonEnabled all change the button through here, so
// none of them can get past the check on the pending turn-in. Setting the button directly would
// lose that check.
void QVDreamPlanDetailAccelerateCell::applyManualButtonEnabled(bool enabled) {
    // While the last turn-in is processed ("上一笔转入处理中") no manual one may start.
    if (autoTurnInItem_ && autoTurnInItem_->lastDealingType == 1) enabled = false;
    manualButton_->setEnabled(enabled);
    // Only the disabled title colour changes; the normal one stays as init set it. The background
    // has no separate states here, so it is switched by hand along with the title.
    manualButton_->setTitleColor(QVColor::colorWithValue(enabled ? 0xFF5C430B : 0xFF666666),
                                 ControlStateDisabled);
    manualButton_->setBackgroundColor(QVColor::colorWithValue(enabled ? 0xFFE8C987 : 0xFFE5E5E5));
}

void QVDreamPlanDetailAccelerateCell::handleManualTurnInEvent(QVSender) {
    // Without a block the tap has no effect, so it is not recorded as an event either.
    if (!autoTurnInBlock_) return;
    // The event is chosen by the title on display, which setAutoTurnInItem sets. Another text for
    // the accelerate title must therefore come from the same constant, or the tap is counted as a
    // plain manual turn-in.
    const auto title = manualButton_->titleForState(ControlStateNormal).value_or("");
    QVBuriedPointTool::dream01ModuleBuriedPointEvent(
        title == KQVDreamPlanManualAccelerateTitle ? "dream01025" : "dream01024");
    autoTurnInBlock_(kManualTurnIn);
}

void QVDreamPlanDetailAccelerateCell::handleAutoTurnInEvent(QVSender) {
    if (autoTurnInBlock_) autoTurnInBlock_(kAutoTurnIn);
}

// ---- Finished card

void QVDreamPlanDetailFinishedCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    containerView_ = View::make<View>();
    containerView_->setBackgroundColor(Color::white());
    // This card stands alone, so a corner radius on the layer does for all four corners and no
    // mask is needed.
    containerView_->layer().setCornerRadius(10);
    contentView()->addSubview(containerView_);
    greenImageView_ = View::make<ImageView>();
    greenImageView_->setImage(platform::media::Image::named("dreamPlan_detail_green"));
    goldImageView_ = View::make<ImageView>();
    goldImageView_->setImage(platform::media::Image::named("dreamPlan_detail_gold"));
    const double font = 15 * dreamCellsScale();
    createTimeLabel_ = dreamCellsLabel(font, 0xFF999999);
    createTitleLabel_ = dreamCellsLabel(font, 0xFF333333);
    stopTimeLabel_ = dreamCellsLabel(font, 0xFF999999);
    stopTitleLabel_ = dreamCellsLabel(font, 0xFF333333);
    stopSubTitleLabel_ = dreamCellsLabel(font, 0xFFC8A556);
    // The element type is spelled out because the list mixes image views and labels, and a plain
    // braced list of different types would not compile.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             greenImageView_, goldImageView_, createTimeLabel_, createTitleLabel_, stopTimeLabel_,
             stopTitleLabel_, stopSubTitleLabel_})
        containerView_->addSubview(v);
}

void QVDreamPlanDetailFinishedCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double s = dreamCellsScale();
    const double width = QVDeviceInfo::screenWidth() - 30;
    containerView_->setFrame(Rect{15, 10, width, contentView()->bounds().size.height - 20});
    // Two blocks, one for the creation and one for the stop, each with its icon level with the
    // time line. At scale 1 the upper lines start at 51 and 84, the lower ones at 142, 175 and
    // 198, and the last ends at 216. That end grows with the scale and must stay inside the card,
    // which is 20 shorter than the row.
    const double upper = 51 * s;
    createTimeLabel_->setFrame(Rect{20, upper, width - 80, 18 * s});
    createTitleLabel_->setFrame(Rect{20, upper + 18 * s + 15 * s, width - 80, 18 * s});
    // The text ends 60 before the card's right edge and the icon starts 24 times the scale plus 24
    // before it, so they stay apart up to a scale of 1.5.
    greenImageView_->setFrame(Rect{width - 24 * s - 24, upper, 24, 24});
    const double lower = upper + 2 * 18 * s + 15 * s + 40 * s;
    stopTimeLabel_->setFrame(Rect{20, lower, width - 80, 18 * s});
    stopTitleLabel_->setFrame(Rect{20, lower + 18 * s + 15 * s, width - 80, 18 * s});
    stopSubTitleLabel_->setFrame(Rect{20, lower + 2 * 18 * s + 20 * s, width - 80, 18 * s});
    goldImageView_->setFrame(Rect{width - 24 * s - 24, lower, 24, 24});
}

// Not scaled, although the lines inside are: the card is 233 high on narrow screens and 286 on the
// others, whatever the scale.
double QVDreamPlanDetailFinishedCell::cellHeight() { return dreamCellsNarrow() ? 253 : 306; }

void QVDreamPlanDetailFinishedCell::setFinishedItem(
    std::shared_ptr<QVDreamPlanDetailFinishedItem> item) {
    item_ = std::move(item);
    // Stands in for a null item, so that each label is written and no text of an earlier plan
    // remains.
    const QVDreamPlanDetailFinishedItem blank;
    const auto& f = item_ ? *item_ : blank;
    createTimeLabel_->setText(f.dreamPlanCreateTime);
    createTitleLabel_->setText(f.dreamPlanCreateTitle);
    stopTimeLabel_->setText(f.dreamPlanStopTime);
    stopTitleLabel_->setText(f.dreamPlanStopTitle);
    stopSubTitleLabel_->setText(f.dreamPlanStopSubTitle);
}

// ---- Stopped card

void QVDreamPlanDetailStopCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    containerView_ = View::make<View>();
    containerView_->setBackgroundColor(Color::white());
    containerView_->layer().setCornerRadius(10);
    // The tinted strip at the bottom has square corners; without clipping they would stick out of
    // the rounded card.
    containerView_->setClipsToBounds(true);
    contentView()->addSubview(containerView_);
    bottomView_ = View::make<View>();
    bottomView_->setBackgroundColor(QVColor::colorWithValue(0xFFF8F4EA));
    containerView_->addSubview(bottomView_);
    const double s = dreamCellsScale();
    savedLabel_ = dreamCellsLabel(15 * s, 0xFF333333);
    createTimeLabel_ = dreamCellsLabel(15 * s, 0xFF333333);
    stopTimeLabel_ = dreamCellsLabel(15 * s, 0xFF333333);
    statusLabel_ = dreamCellsLabel(15 * s, 0xFF333333);
    descriptionLabel_ = dreamCellsLabel(12 * s, 0xFF999999);
    // Lets the description wrap over as many lines as it needs, within the strip's fixed height.
    descriptionLabel_->setNumberOfLines(0);
    for (const auto& v : {savedLabel_, createTimeLabel_, stopTimeLabel_, statusLabel_})
        containerView_->addSubview(v);
    bottomView_->addSubview(descriptionLabel_);
}

void QVDreamPlanDetailStopCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double s = dreamCellsScale();
    const double width = QVDeviceInfo::screenWidth() - 30;
    const double height = contentView()->bounds().size.height - 20;
    containerView_->setFrame(Rect{15, 10, width, height});
    // The four lines are 41 apart at scale 1, at 42, 83, 124 and 165, the last ending at 183. The
    // strip is placed from the bottom instead: in a row of 307 the card is 287 high and the strip
    // starts at 233. Extra height thus goes between the lines and the strip.
    double y = 42 * s;
    for (const auto& label : {savedLabel_, createTimeLabel_, stopTimeLabel_, statusLabel_}) {
        label->setFrame(Rect{20, y, width - 40, 18 * s});
        y += 18 * s + 23 * s;
    }
    const double bottom = 54 * s;
    bottomView_->setFrame(Rect{0, height - bottom, width, bottom});
    // Relative to the strip, not to the card, so it starts at 0 and fills the strip's height.
    descriptionLabel_->setFrame(Rect{20, 0, width - 40, bottom});
}

double QVDreamPlanDetailStopCell::cellHeight() {
    if (dreamCellsNarrow()) return 250;
    if (dreamCellsX()) return 307;
    // The same base height as on the X size, but scaled, as are the lines and the strip inside the
    // card.
    return 307 * dreamCellsScale();
}

void QVDreamPlanDetailStopCell::setStopItem(std::shared_ptr<QVDreamPlanDetailStopItem> item) {
    item_ = std::move(item);
    const QVDreamPlanDetailStopItem blank;
    // As in the finished card, a null item is replaced by a blank one, so all five labels are
    // rewritten on each call.
    const auto& f = item_ ? *item_ : blank;
    savedLabel_->setText(f.goalMoney);
    createTimeLabel_->setText(f.dreamPlanCreateTime);
    stopTimeLabel_->setText(f.dreamPlanStopTime);
    statusLabel_->setText(f.dreamPlanStatusTitle);
    descriptionLabel_->setText(f.dreamPlanStopDescription);
}
