/*
 * Builds the views of these table rows, places them by hand-computed frames and fills them from
 * model objects. Each cell creates its subviews in init(), so init() has to run before a setter, a
 * tap handler or layoutSubviews() touches them. Setters store the model object, copy its text and
 * state into the views, and where positions depend on that state they change a few layout numbers
 * and ask for a new layout pass. Taps travel from a button through a weakly captured cell to a
 * handler method, which calls the block the screen has set.
 */
#include "QVDreamPlan/View/QVAutoTurnInCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "platform/media/Image.h"
#include "platform/ui/Layer.h"

namespace {

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Control;
using platform::ui::ControlStateNormal;
using platform::ui::ControlStateSelected;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

// Decides the compact variant for the two smallest screen classes. Row heights, some font sizes
// and the restriction layout all ask this one function, so a change here moves them together;
// changing only one of those callers would leave a row's height out of step with its content.
bool autoTurnInCellsNarrow() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// A cell of these pages: not selectable, clear, holding a white card with rounded corners.
std::shared_ptr<View> autoTurnInCellsCard(platform::ui::TableViewCell& cell) {
    cell.setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(Color::clear());
    // The card comes back without a parent and without a frame: the calling init() adds it to
    // contentView(), and that cell's layoutSubviews() sizes it.
    auto card = View::make<View>();
    card->setBackgroundColor(Color::white());
    card->layer().setCornerRadius(10);
    return card;
}

std::shared_ptr<Label> autoTurnInCellsLabel(double fontSize, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(fontSize));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// Sends the action on touch-up inside while the owner lives.
void autoTurnInCellsConnect(const std::shared_ptr<Control>& control,
                            const std::shared_ptr<View>& owner,
                            std::function<void(QVSender)> action) {
    // The control keeps the action, and the cell keeps the control. An action that captured the
    // cell strongly would therefore close a cycle and the cell would never be freed, which is why
    // callers capture a weak pointer. The owner is also handed over weakly, as the target.
    control->addTarget(
        std::weak_ptr<const void>(owner),
        [action = std::move(action)](Control& sender) { action(sender.shared_from_this()); },
        platform::ui::ControlEventTouchUpInside);
}

// A box the user taps to choose (day, pay way): rounded, with a light border.
std::shared_ptr<Button> autoTurnInCellsBox(const char* identifier) {
    auto box = Button::buttonWithType(platform::ui::ButtonType::Custom);
    box->layer().setCornerRadius(5);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(QVColor::colorWithValue(0xFFDADADA));
    // Clipping cuts the box's subviews off at the rounded border, so a long text or an icon cannot
    // be drawn outside it.
    box->setClipsToBounds(true);
    box->setAccessibilityIdentifier(identifier);
    return box;
}

}  // namespace

// ---- QVAutoTurnInCell

double QVAutoTurnInCell::cellHeight() {
    // The fixed part has to cover the frames in layoutSubviews(), whose last one, the confirm
    // button, ends at 360 + 44 = 404 inside a card 10 shorter than the row. With a scale of 1 the
    // row is 56 + 371 = 427 and the card 417, leaving 13 below the button; on a narrow phone the
    // same scale gives 446 and 436. Adding or moving a row of views means changing these numbers
    // too.
    return 56 * QVDeviceInfo::uiScale() + (autoTurnInCellsNarrow() ? 390 : 371);
}

// Creates the whole form once and wires its five buttons. It calls shared_from_this(), so the cell
// must already be owned by a shared_ptr; running this from a constructor would fail.
void QVAutoTurnInCell::init() {
    TableViewCell::init();
    container_ = autoTurnInCellsCard(*this);
    contentView()->addSubview(container_);

    turnInTitleLabel_ = autoTurnInCellsLabel(16, 0xFF333333);
    dayCaptionLabel_ = autoTurnInCellsLabel(14, 0xFF666666);
    dayCaptionLabel_->setText("转入日期");
    dateBox_ = autoTurnInCellsBox("autoTurnInDateBox");
    dayLabel_ = autoTurnInCellsLabel(15, 0xFF333333);
    dayLabel_->setAccessibilityIdentifier("autoTurnInDayLabel");
    dateBox_->addSubview(dayLabel_);
    amountTipsLabel_ = autoTurnInCellsLabel(13, 0xFF999999);
    amountLabel_ = autoTurnInCellsLabel(28, 0xFFC8A556);
    amountLabel_->setAccessibilityIdentifier("autoTurnInAmountLabel");
    achieveLabel_ = autoTurnInCellsLabel(12, 0xFF999999);
    achieveLabel_->setNumberOfLines(0);
    wayCaptionLabel_ = autoTurnInCellsLabel(14, 0xFF666666);
    wayCaptionLabel_->setText("转入方式");
    wayBox_ = autoTurnInCellsBox("autoTurnInWayBox");
    bankCardView_ = View::make<View>();
    // The container lies on top of wayBox_. With interaction off, touches on the icon or the card
    // name go through to the box, which is the control that has the action.
    bankCardView_->setUserInteractionEnabled(false);
    bankCardImageView_ = View::make<ImageView>();
    bankCardLabel_ = autoTurnInCellsLabel(15, 0xFF333333);
    bankCardLabel_->setAccessibilityIdentifier("autoTurnInWayLabel");
    bankCardView_->addSubview(bankCardImageView_);
    bankCardView_->addSubview(bankCardLabel_);
    notBindCardView_ = autoTurnInCellsLabel(15, 0xFF999999);
    notBindCardView_->setText("暂未绑定银行卡，去绑卡");
    // The card view and this prompt occupy the same box, so only one of them should show at a
    // time. The form starts with the card view visible; the screen swaps them through the
    // accessors.
    notBindCardView_->setHidden(true);
    wayBox_->addSubview(bankCardView_);
    wayBox_->addSubview(notBindCardView_);
    tipsWarningImageView_ = View::make<ImageView>();
    tipsWarningImageView_->setImage(platform::media::Image::named("icon_tips_warning"));
    tipsWarningLabel_ = autoTurnInCellsLabel(11, 0xFFF5A623);
    tipsWarningLabel_->setNumberOfLines(0);
    platform::ui::TextAttributes warning;
    warning.paragraphStyle = platform::ui::ParagraphStyle{};
    warning.paragraphStyle->lineSpacing = 4;
    // The line spacing makes the text taller than its font alone suggests, which is why
    // layoutSubviews() measures this label instead of giving it a fixed height.
    tipsWarningLabel_->setAttributedText(
        platform::ui::AttributedString("银行卡转入以银行扣款为准，请保持卡内余额充足", warning));
    setWarningVisible(false);
    // The states are inverted: the normal state shows the checked picture and the selected state
    // the unchecked one. A new cell thus starts with the agreement accepted, and isSelected()
    // returning true means it is not accepted. checkButtonStatus() depends on this reading.
    checkBoxButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    checkBoxButton_->setImage(platform::media::Image::named("icon_checkbox_checked"),
                              ControlStateNormal);
    checkBoxButton_->setImage(platform::media::Image::named("icon_checkbox_unchecked"),
                              ControlStateSelected);
    checkBoxButton_->setAccessibilityIdentifier("autoTurnInCheckBox");
    protocolButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    protocolButton_->titleLabel()->setFont(QVFont::fontSize(12));
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    protocolButton_->setContentHorizontalAlignment(
        platform::ui::ControlContentHorizontalAlignment::Left);
    protocolButton_->setAccessibilityIdentifier("autoTurnInProtocol");
    confirmButton_ = View::make<QVCommonButton>();
    confirmButton_->setCommonButtonStyle(0);
    confirmButton_->setTitle(KQVAutoTurnInConfirmTitle, ControlStateNormal);
    confirmButton_->setAccessibilityIdentifier("autoTurnInConfirmButton");
    // The elements of a braced list must share one type for the loop to deduce it, hence the casts
    // to View. Casting confirmButton_ also needs the full definition of QVCommonButton, which the
    // header only declares.
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(turnInTitleLabel_),
          std::static_pointer_cast<View>(dayCaptionLabel_),
          std::static_pointer_cast<View>(dateBox_),
          std::static_pointer_cast<View>(amountTipsLabel_),
          std::static_pointer_cast<View>(amountLabel_),
          std::static_pointer_cast<View>(achieveLabel_),
          std::static_pointer_cast<View>(wayCaptionLabel_), std::static_pointer_cast<View>(wayBox_),
          std::static_pointer_cast<View>(tipsWarningImageView_),
          std::static_pointer_cast<View>(tipsWarningLabel_),
          std::static_pointer_cast<View>(checkBoxButton_),
          std::static_pointer_cast<View>(protocolButton_),
          std::static_pointer_cast<View>(confirmButton_)})
        container_->addSubview(v);

    // The buttons outlive no cell they belong to, but they do hold these lambdas, so each lambda
    // captures only this weak pointer and locks it for the duration of one tap. If the cell is
    // already gone, the tap is dropped.
    std::weak_ptr<QVAutoTurnInCell> weak =
        std::static_pointer_cast<QVAutoTurnInCell>(shared_from_this());
    autoTurnInCellsConnect(dateBox_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->handleShowDatePickerController(s);
    });
    autoTurnInCellsConnect(wayBox_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->handleChooseTurnInWay(s);
    });
    autoTurnInCellsConnect(protocolButton_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->handleJumpToProtocolEvent(s);
    });
    autoTurnInCellsConnect(confirmButton_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->handleConfirmEvent(s);
    });
    autoTurnInCellsConnect(checkBoxButton_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->handleCheckBoxBtnEvent(s);
    });
}

void QVAutoTurnInCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // On a 375-wide screen the card is 345 wide with 15 on either side, and the rows inside it are
    // 305 wide with 20 on either side. The card is 10 shorter than the row, which leaves the gap
    // to whatever follows it.
    const double width = QVDeviceInfo::screenWidth() - 30;
    container_->setFrame(Rect{15, 0, width, cellHeight() - 10});
    const double inner = width - 40;
    turnInTitleLabel_->setFrame(Rect{20, 16, inner, 22});
    dayCaptionLabel_->setFrame(Rect{20, 50, inner, 20});
    dateBox_->setFrame(Rect{20, 74, inner, 44});
    // Frames are relative to the direct parent, so this label is placed within dateBox_ and starts
    // at 0, not at the box's 74. The same holds for the views inside wayBox_ and bankCardView_
    // further down.
    dayLabel_->setFrame(Rect{12, 0, inner - 24, 44});
    amountTipsLabel_->setFrame(Rect{20, 128, inner, 18});
    amountLabel_->setFrame(Rect{20, 148, inner, 36});
    achieveLabel_->setFrame(Rect{20, 186, inner, 32});
    wayCaptionLabel_->setFrame(Rect{20, 222, inner, 20});
    wayBox_->setFrame(Rect{20, 246, inner, 44});
    bankCardView_->setFrame(Rect{0, 0, inner, 44});
    bankCardImageView_->setFrame(Rect{12, 12, 20, 20});
    // The icon ends at 12 + 20 = 32 and the text starts 8 later at 40. Its width of inner - 52
    // keeps 12 free at the right edge, the same inset the day label has in its box.
    bankCardLabel_->setFrame(Rect{40, 0, inner - 52, 44});
    notBindCardView_->setFrame(Rect{12, 0, inner - 24, 44});
    tipsWarningImageView_->setFrame(Rect{20, 296, 12, 12});
    // Two lines of the warning on a narrow phone: measured, so they are never cut.
    const double warningHeight =
        std::max(30.0, std::ceil(tipsWarningLabel_->sizeThatFits(Size{inner - 16, 100}).height));
    // The height ends up between 30 and 36 whatever the measurement says. The upper bound puts the
    // bottom at 292 + 36 = 328, just above the agreement row at 330, so the warning cannot run
    // into the check box. The width of inner - 16 from x = 36 ends at inner + 20, flush with the
    // rows above.
    tipsWarningLabel_->setFrame(Rect{36, 292, inner - 16, std::min(warningHeight, 36.0)});
    checkBoxButton_->setFrame(Rect{20, 330, 20, 20});
    protocolButton_->setFrame(Rect{44, 330, inner - 24, 20});
    confirmButton_->setFrame(Rect{20, 360, inner, 44});
}

void QVAutoTurnInCell::setBankStatus(std::uint64_t status) {
    bankStatus_ = status;
    checkButtonStatus();
}

void QVAutoTurnInCell::setTurnInSettingInfoParser(
    std::shared_ptr<QVAutoTurnInSettingInfoParser> parser) {
    // A null parser is stored, but the texts of the previous one stay on screen. With a parser
    // that has no protocol info, the agreement title is cleared instead of keeping an old one.
    settingInfo_ = std::move(parser);
    if (!settingInfo_) return;
    turnInTitleLabel_->setText(settingInfo_->turnInTitle());
    const auto protocol = settingInfo_->autoTurnInProtocolInfo();
    protocolButton_->setTitle(protocol ? protocol->protocolTitle : std::string(),
                              ControlStateNormal);
    // Only the weekly type gets the weekly caption; any other value falls to the monthly one, so a
    // new period type would need its own case here.
    amountTipsLabel_->setText(settingInfo_->periodsType() == QVAutoTurnInPeriodsTypeWeekly
                                  ? KQVAutoTurnInWeeklyAmountTitle
                                  : KQVAutoTurnInMonthlyAmountTitle);
}

void QVAutoTurnInCell::checkButtonStatus() {
    // Both inputs must allow it. With status 0 and an untouched check box the button is enabled;
    // one tap on the box selects it and disables the button, and a second tap enables it again.
    // With status 2 the check box makes no difference. Whatever changes either input has to call
    // this afterwards.
    confirmButton_->setEnabled(bankStatus_ != 2 && !checkBoxButton_->isSelected());
}

void QVAutoTurnInCell::setWayIcon(const std::string& url, bool bankCard) {
    // The last argument names a bundled picture, chosen by the kind of way, for the loader to use
    // alongside the URL. The caller must pass the right flag even when it has a URL.
    QVImageLoader::setImageWithURL(bankCardImageView_, url,
                                   bankCard ? "account_myBanks" : "homeWallet");
}

void QVAutoTurnInCell::setWarningVisible(bool visible) {
    // The icon and the text are toggled as a pair. Hiding them does not move the agreement row or
    // the button, because their frames are fixed, so no layout pass is needed.
    tipsWarningImageView_->setHidden(!visible);
    tipsWarningLabel_->setHidden(!visible);
}

void QVAutoTurnInCell::handleShowDatePickerController(QVSender) {
    if (showDatePickerBlock_) showDatePickerBlock_();
}

void QVAutoTurnInCell::handleChooseTurnInWay(QVSender) {
    if (chooseTurnInWayBlock_) chooseTurnInWayBlock_();
}

void QVAutoTurnInCell::handleJumpToProtocolEvent(QVSender) {
    // The check comes first so that a tap nobody handles is not counted. When a block is set, the
    // event is recorded before the block runs, since the block may lead away from this screen.
    if (!turnInBlock_) return;
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01026");
    turnInBlock_(QVAutoTurnInCellEventProtocol);
}

void QVAutoTurnInCell::handleConfirmEvent(QVSender) {
    if (turnInBlock_) turnInBlock_(QVAutoTurnInCellEventConfirm);
}

void QVAutoTurnInCell::handleCheckBoxBtnEvent(QVSender) {
    // The flip has to come before checkButtonStatus(), which reads the new selected state; in the
    // other order the confirm button would lag one tap behind the box.
    checkBoxButton_->setSelected(!checkBoxButton_->isSelected());
    checkButtonStatus();
}

// ---- QVTurnInTopCell

void QVTurnInTopCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    titleLabel_ = autoTurnInCellsLabel(16, 0xFF333333);
    titleLabel_->setText("选择转入方式");
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    closeButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    closeButton_->setImage(platform::media::Image::named("navigationbar_close_normal"),
                           ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("turnInWayCloseButton");
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(closeButton_);
    std::weak_ptr<QVTurnInTopCell> weak =
        std::static_pointer_cast<QVTurnInTopCell>(shared_from_this());
    autoTurnInCellsConnect(closeButton_, shared_from_this(), [weak](QVSender s) {
        if (auto self = weak.lock()) self->hideActionSheetClicked(s);
    });
}

void QVTurnInTopCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth();
    // The title leaves 60 free on both sides though only the right side holds the button, so its
    // centred text is centred on the screen. At a width of 375 it spans 60 to 315, and the button
    // takes 315 to 375.
    titleLabel_->setFrame(Rect{60, 0, width - 120, cellHeight()});
    closeButton_->setFrame(Rect{width - 60, 0, 60, cellHeight()});
}

void QVTurnInTopCell::hideActionSheetClicked(QVSender) {
    if (topCellCloseBlock_) topCellCloseBlock_();
}

// ---- QVTurnInWayCell

void QVTurnInWayCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    bankImageView_ = View::make<ImageView>();
    paymentTitleLabel_ = autoTurnInCellsLabel(15, 0xFF333333);
    bankcardNumLabel_ = autoTurnInCellsLabel(13, 0xFF999999);
    paymentSubTitleLabel_ = autoTurnInCellsLabel(11, 0xFF999999);
    tipsImageView_ = View::make<ImageView>();
    tipsImageView_->setHidden(true);
    arrowImageView_ = View::make<ImageView>();
    arrowImageView_->setImage(platform::media::Image::named("common_arrow"));
    lineImageView_ = View::make<View>();
    lineImageView_->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(bankImageView_),
          std::static_pointer_cast<View>(paymentTitleLabel_),
          std::static_pointer_cast<View>(bankcardNumLabel_),
          std::static_pointer_cast<View>(paymentSubTitleLabel_),
          std::static_pointer_cast<View>(tipsImageView_),
          std::static_pointer_cast<View>(arrowImageView_), lineImageView_})
        contentView()->addSubview(v);
}

void QVTurnInWayCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth();
    // The height is taken from the actual bounds because rows of this cell come in two heights.
    // The title block is measured from the top and the reason line from the bottom, so extra
    // height opens up between them.
    const double height = bounds().size.height;
    bankImageView_->setFrame(Rect{15, (height - 30) / 2, 30, 30});
    paymentTitleLabel_->setFrame(Rect{55, 12 + titleTop_, width - 110, 22});
    bankcardNumLabel_->setFrame(Rect{55, 36 + titleTop_, width - 110, 18});
    // The icon and the reason text share a centre line: height - 20 + 6 and height - 22 + 8 both
    // give height - 14. Moving one means moving the other by the same amount.
    tipsImageView_->setFrame(Rect{55, height - 20, 12, 12});
    paymentSubTitleLabel_->setFrame(Rect{71, height - 22, width - 90, 16});
    arrowImageView_->setFrame(Rect{width - 30, (height - 14) / 2, 8, 14});
    lineImageView_->setFrame(Rect{15, height - 0.5, width - 15, 0.5});
}

// Fills the row for one pay way. Null is stored but leaves the previous contents showing.
// Otherwise both branches below set the same views, so a row that showed an unavailable way
// returns fully to normal when it is given an available one; a property set in one branch must be
// set in the other as well.
void QVTurnInWayCell::setPaymentInfo(std::shared_ptr<QVAutoTurnInPaymentInfo> info) {
    paymentInfo_ = std::move(info);
    if (!paymentInfo_) return;
    const auto& way = *paymentInfo_;
    if (way.paymentType == QVAutoTurnInPaymentTypeBalance) {
        bankImageView_->setImage(platform::media::Image::named("dreamplan_balanceAvailable"));
    } else {
        QVImageLoader::setImageWithURL(bankImageView_, way.paymentIconImageUrl, "defaultBankCard");
    }
    // "bank##tail": the bank as the title, the tail on the card-number line.
    const auto at = way.paymentTitle.find("##");
    if (at == std::string::npos) {
        paymentTitleLabel_->setText(way.paymentTitle);
        bankcardNumLabel_->setText("");
    } else {
        const auto rest = way.paymentTitle.substr(at + 2);
        paymentTitleLabel_->setText(way.paymentTitle.substr(0, at));
        // Keeps only the part up to a second separator. For "Bank##1234##x", at is 4, rest is
        // "1234##x" and the line shows "1234". Without a second separator find() returns npos, and
        // substr() then takes all of rest.
        bankcardNumLabel_->setText(rest.substr(0, rest.find("##")));
    }
    if (way.paymentAvailable == QVAutoTurnInPaymentUnavailable) {
        // With interaction off the row no longer receives touches, so an unavailable way cannot be
        // picked. The dimmed icon, grey texts and missing arrow show the same state to the user.
        setUserInteractionEnabled(false);
        tipsImageView_->setHidden(false);
        tipsImageView_->setImage(platform::media::Image::named("icon_tips_warning_gray"));
        bankImageView_->setAlpha(0.3);
        arrowImageView_->setHidden(true);
        paymentTitleLabel_->setTextColor(QVColor::colorWithValue(0xFFC7C7C7));
        bankcardNumLabel_->setTextColor(QVColor::colorWithValue(0xFFC7C7C7));
        paymentSubTitleLabel_->setText(way.paymentSubTitle);
        // Moving the title block up makes room for the reason line: in a 77-high row the number
        // line ends at 36 + 18 = 54 and the reason starts at 77 - 22 = 55. With the usual offset
        // of 3 they would overlap.
        titleTop_ = 0;
    } else {
        paymentTitleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
        bankcardNumLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
        setUserInteractionEnabled(true);
        tipsImageView_->setHidden(true);
        tipsImageView_->setImage(platform::media::Image::named("icon_tips_warning"));
        bankImageView_->setAlpha(1);
        arrowImageView_->setHidden(false);
        paymentSubTitleLabel_->setText("");
        titleTop_ = 3;
    }
    // titleTop_ is read only in layoutSubviews(), so without this request a changed offset would
    // not show until something else triggered a layout.
    setNeedsLayout();
}

// ---- QVManageTurnInDetailCell

double QVManageTurnInDetailCell::cellHeight() { return autoTurnInCellsNarrow() ? 120 : 105; }

// The warning icon and its text are created visible. setRestrictionInfo(), called with null if
// there is no restriction, is what hides them and settles the vertical positions.
void QVManageTurnInDetailCell::init() {
    TableViewCell::init();
    container_ = autoTurnInCellsCard(*this);
    calendarImageView_ = View::make<ImageView>();
    calendarImageView_->setImage(platform::media::Image::named("dreamPlan_detail_tips"));
    titleLabel_ = autoTurnInCellsLabel(16, 0xFF333333);
    descriptionLabel_ = autoTurnInCellsLabel(autoTurnInCellsNarrow() ? 14 : 15, 0xFF333333);
    descriptionLabel_->setAccessibilityIdentifier("manageNextTurnInDescription");
    iconTips_ = View::make<ImageView>();
    iconTips_->setImage(platform::media::Image::named("icon_tips_warning"));
    tipsLabel_ = autoTurnInCellsLabel(11, 0xFFF5A623);
    tipsLabel_->setNumberOfLines(0);
    for (const std::shared_ptr<View>& v :
         {std::static_pointer_cast<View>(calendarImageView_),
          std::static_pointer_cast<View>(titleLabel_),
          std::static_pointer_cast<View>(descriptionLabel_),
          std::static_pointer_cast<View>(iconTips_), std::static_pointer_cast<View>(tipsLabel_)})
        container_->addSubview(v);
    contentView()->addSubview(container_);
}

void QVManageTurnInDetailCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth() - 30;
    // The card grows together with the tips label, by the same extraHeight_. The vertical
    // positions below hang on riLiTop_, so the whole content shifts when the restriction state
    // changes that one number.
    container_->setFrame(Rect{15, 0, width, cellHeight() - 10 + extraHeight_});
    calendarImageView_->setFrame(Rect{20, riLiTop_, 16, 16});
    titleLabel_->setFrame(Rect{44, riLiTop_ - 3, width - 64, 22});
    descriptionLabel_->setFrame(Rect{44, riLiTop_ + 22, width - 64, 22});
    iconTips_->setFrame(Rect{tipsLeft_, riLiTop_ + 50 + tipLabelGap_, 12, 12});
    // With a restriction on a wider phone the label starts at 16 + 48 + 7 = 71 and is 15 high,
    // ending at 86 in a card of 95. On a narrow phone it starts at 21 + 48 + 7 = 76 and is 30
    // high. The width leaves 20 free at the right for whatever tipsLeft_ is.
    tipsLabel_->setFrame(Rect{tipsLeft_ + 16, riLiTop_ + 48 + tipLabelGap_, width - tipsLeft_ - 36,
                              tipsHeight_ + extraHeight_});
}

// Works in steps that each leave something readable: the raw description first, then the first
// piece as plain text, then the coloured version. Stopping early, because there are no pieces or
// no styled string comes back, keeps the last text set. Null keeps the previous row's texts.
void QVManageTurnInDetailCell::setNextTurnInInfo(std::shared_ptr<QVAutoTurnInNextTurnInInfo> info) {
    nextInfo_ = std::move(info);
    if (!nextInfo_) return;
    titleLabel_->setText(nextInfo_->title);
    descriptionLabel_->setText(nextInfo_->descriptionTips);
    const auto pieces = QVAutoTurnInMgr::handleGetSpecialArray(nextInfo_->descriptionTips, "##");
    if (pieces.empty()) return;
    descriptionLabel_->setText(pieces.front());
    platform::ui::TextAttributes gold;
    gold.font = platform::ui::Font::systemFont(15);
    gold.foregroundColor = QVColor::colorWithValue(0xFFC8A556);
    platform::ui::TextAttributes grey;
    grey.font = platform::ui::Font::systemFont(15);
    grey.foregroundColor = QVColor::colorWithValue(0xFF999999);
    // The first piece is the text to show and the rest are the strings to colour in it. The
    // emptiness check above makes begin() + 1 valid; with exactly one piece this list is empty.
    // Gold and grey are passed in the order of the pieces.
    const std::vector<std::string> highlighted(pieces.begin() + 1, pieces.end());
    if (auto styled = QVAutoTurnInMgr::handleGetMutableAttributedString(pieces.front(), highlighted,
                                                                        {gold, grey}))
        descriptionLabel_->setAttributedText(std::move(styled));
}

void QVManageTurnInDetailCell::setRestrictionInfo(
    std::shared_ptr<QVDreamPlanForRestrictionItem> info) {
    restriction_ = std::move(info);
    const bool show = restriction_ && restriction_->restrictionStatus == 1;
    // Reset on each call because only the narrow branch sets it. Otherwise a restriction that was
    // lifted would leave the card 15 too tall.
    extraHeight_ = 0;
    if (show) {
        iconTips_->setHidden(false);
        tipsLabel_->setHidden(false);
        if (!restriction_->restrictionMsg.empty()) {
            platform::ui::TextAttributes spaced;
            spaced.font = platform::ui::Font::systemFont(11);
            spaced.paragraphStyle = platform::ui::ParagraphStyle{};
            spaced.paragraphStyle->lineSpacing = 3;
            tipsLabel_->setAttributedText(
                platform::ui::AttributedString(restriction_->restrictionMsg, spaced));
        } else {
            // An empty message still shows the icon, but must clear the label, which may hold the
            // message of an earlier restriction.
            tipsLabel_->setText("");
        }
        tipsLeft_ = 20;
        if (autoTurnInCellsNarrow()) {
            // Narrow phones get 15 + 15 = 30 for the message, while wider ones keep a height of 15
            // and let the label scale its font instead.
            extraHeight_ = 15;
            riLiTop_ = 21;
        } else {
            tipsLabel_->setAdjustsFontSizeToFitWidth(true);
            tipsLabel_->setMinimumScaleFactor(0.5);
            riLiTop_ = 16;
            tipLabelGap_ = 7;
        }
    } else {
        iconTips_->setHidden(true);
        tipsLabel_->setHidden(true);
        // Without the notice the title and description move down, from 16 or 21 to 28, to sit
        // nearer the middle of the card.
        riLiTop_ = 28;
        tipsHeight_ = 15;
    }
    setNeedsLayout();
}

// ---- QVManageAutoTurnInRecordCell

void QVManageAutoTurnInRecordCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    dateLabel_ = autoTurnInCellsLabel(14, 0xFF666666);
    amountLabel_ = autoTurnInCellsLabel(14, 0xFF333333);
    amountLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
    contentView()->addSubview(dateLabel_);
    contentView()->addSubview(amountLabel_);
}

void QVManageAutoTurnInRecordCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Uses the cell's own width, not the screen's, because these rows live in a table inside a
    // card that is 30 narrower than the screen. At 345 the date spans 20 to 172.5 and the amount
    // 172.5 to 325.
    const double width = bounds().size.width;
    dateLabel_->setFrame(Rect{20, 0, width / 2 - 20, cellHeight()});
    amountLabel_->setFrame(Rect{width / 2, 0, width / 2 - 20, cellHeight()});
}

void QVManageAutoTurnInRecordCell::setListInfo(std::shared_ptr<QVAutoTurnInRecordListInfo> info) {
    listInfo_ = std::move(info);
    // Null clears both labels, so a reused row cannot go on showing the record it held before.
    dateLabel_->setText(listInfo_ ? listInfo_->date : std::string());
    amountLabel_->setText(listInfo_ ? listInfo_->amount : std::string());
}

// ---- QVManageAutoTurnInListCell

void QVManageAutoTurnInListCell::init() {
    TableViewCell::init();
    container_ = autoTurnInCellsCard(*this);
    const double font = autoTurnInCellsNarrow() ? 14 : 15;
    periodsLabel_ = autoTurnInCellsLabel(font, 0xFF333333);
    successTimesLabel_ = autoTurnInCellsLabel(font, 0xFF333333);
    totalAmountLabel_ = autoTurnInCellsLabel(font, 0xFF333333);
    for (const auto& label : {periodsLabel_, successTimesLabel_, totalAmountLabel_}) {
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        container_->addSubview(label);
    }
    noRecordView_ = autoTurnInCellsLabel(13, 0xFF999999);
    noRecordView_->setText("暂无转入记录");
    noRecordView_->setTextAlignment(platform::ui::TextAlignment::Center);
    tableView_ = View::make<platform::ui::TableView>();
    tableView_->setAccessibilityIdentifier("manageRecordTable");
    // The cell serves as data source and delegate of its own inner table, so the table calls back
    // into the methods at the end of this class. As in the other init() methods,
    // shared_from_this() requires the cell to be owned by a shared_ptr already.
    auto self = std::static_pointer_cast<QVManageAutoTurnInListCell>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<platform::ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<platform::ui::TableViewDelegate>(self));
    container_->addSubview(tableView_);
    container_->addSubview(noRecordView_);
    contentView()->addSubview(container_);
}

void QVManageAutoTurnInListCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = QVDeviceInfo::screenWidth() - 30;
    container_->setFrame(Rect{15, 0, width, cellHeight() - 10});
    const double third = width / 3;
    periodsLabel_->setFrame(Rect{0, 15, third, 40});
    successTimesLabel_->setFrame(Rect{third, 15, third, 40});
    totalAmountLabel_->setFrame(Rect{2 * third, 15, third, 40});
    // The card is 355 high and the table runs from 65 to 65 + 280 = 345. At 50 per record between
    // five and six rows are visible, and the rest are reached by scrolling. The no-record text
    // starts at the same top, in place of the first row.
    tableView_->setFrame(Rect{0, 65, width, cellHeight() - 85});
    noRecordView_->setFrame(Rect{0, 65, width, 60});
}

void QVManageAutoTurnInListCell::setRecordInfo(std::shared_ptr<QVAutoTurnInRecordInfo> info) {
    recordInfo_ = std::move(info);
    // Copies the list of pointers, so entries added to the info object later do not reach the
    // table until this is called again. A null info gives an empty list, blank totals and the
    // no-record text.
    recordList_ = recordInfo_ ? recordInfo_->recordList
                              : std::vector<std::shared_ptr<QVAutoTurnInRecordListInfo>>{};
    periodsLabel_->setText(recordInfo_ ? recordInfo_->periods : std::string());
    successTimesLabel_->setText(recordInfo_ ? recordInfo_->successTimes : std::string());
    totalAmountLabel_->setText(recordInfo_ ? recordInfo_->totalAmount : std::string());
    noRecordView_->setHidden(!recordList_.empty());
    // Must come after recordList_ is replaced, because the table's callbacks read that list for
    // the row count and the row contents.
    tableView_->reloadData();
}

long QVManageAutoTurnInListCell::tableView_numberOfRowsInSection(platform::ui::TableView&, long) {
    return static_cast<long>(recordList_.size());
}

std::shared_ptr<platform::ui::TableViewCell>
QVManageAutoTurnInListCell::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    // The cast gives null both when the table has no cell to reuse and when it returns one of
    // another type; in either case a new cell is made under the same identifier so that it can be
    // reused later.
    auto cell = std::dynamic_pointer_cast<QVManageAutoTurnInRecordCell>(
        tableView.dequeueReusableCellWithIdentifier(QVManageAutoTurnInRecordCell::kIdentifier));
    if (!cell)
        cell = View::make<QVManageAutoTurnInRecordCell>(
            platform::ui::TableViewCellStyle::Default,
            std::string(QVManageAutoTurnInRecordCell::kIdentifier));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the list gets a blank cell instead of reading past the end. A negative row
    // becomes a huge unsigned number in the cast and is caught by the same comparison.
    cell->setListInfo(row < recordList_.size() ? recordList_[row] : nullptr);
    return cell;
}

double QVManageAutoTurnInListCell::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return QVManageAutoTurnInRecordCell::cellHeight();
}
