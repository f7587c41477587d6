/*
 * Builds the table rows of the trade result pages: timeline steps, action buttons, a purchase
 * banner, a follow link and an operation view. In each cell init creates the subviews once, and
 * layoutSubviews places them by hand from the current width, while cellHeight gives the table a
 * row height that has to agree with those frames. Buttons reach their cell through weak pointers
 * and then run a stored block, open a link or copy text. Values set later, such as the remark
 * offer or the banner link, change what is shown through their own methods, not through init.
 */
#include "QVTradeResult/View/QVTradeResultCells.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVOperationView/QVOpreationView.h"
#include "QVBuildSettings.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/ui/AttributedString.h"

using namespace platform::ui;

namespace {

// A cell that has not been laid out yet has a width of 0; the screen width stands in so that
// frames never get a negative width from the margins taken off it.
double resultCellWidth(const View& cell) {
    const double width = cell.bounds().size.width;
    return width > 0 ? width : QVDeviceInfo::screenWidth();
}

bool isNarrowScreenClass() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// Sends the action on touch-up inside while the owner lives.
void connectResultButton(const std::shared_ptr<Control>& control,
                         const std::shared_ptr<View>& owner, std::function<void(QVSender)> action) {
    // The target is held weakly because the owner is the cell that holds the button; a strong
    // pointer would form a cycle and keep both alive. The action passed in must not capture the
    // cell strongly either, for the same reason.
    control->addTarget(
        std::weak_ptr<const void>(owner),
        [action = std::move(action)](Control& sender) { action(sender.shared_from_this()); },
        ControlEventTouchUpInside);
}

}  // namespace

// ---- QVTradeResultCell

void QVTradeResultCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    topImageView_ = View::make<View>(Rect{});
    bottomImageView_ = View::make<View>(Rect{});
    // Both connector lines are plain coloured views and share one setup, so a colour change here
    // applies to the two together.
    for (auto& line : {topImageView_, bottomImageView_}) {
        line->setBackgroundColor(QVColor::colorWithValue(0xFFE2E3E5));
        contentView()->addSubview(line);
    }
    markImageView_ = View::make<ImageView>(Rect{});
    contentView()->addSubview(markImageView_);
    titleLabel_ = View::make<Label>(Rect{});
    titleLabel_->setFont(QVFont::fzzhengRegularFontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setAccessibilityIdentifier("tradeResultRowTitle");
    contentView()->addSubview(titleLabel_);
    detailLabel_ = View::make<Label>(Rect{});
    detailLabel_->setFont(QVFont::fzzhengRegularFontSize(12));
    // Zero removes the line limit, which the text needs because cellHeight makes room for as many
    // lines as it wraps to.
    detailLabel_->setNumberOfLines(0);
    detailLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    detailLabel_->setAccessibilityIdentifier("tradeResultRowDetail");
    contentView()->addSubview(detailLabel_);
}

void QVTradeResultCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = resultCellWidth(*this);
    const double height = bounds().size.height;
    constexpr double kIconX = 23, kIconSize = 20, kTextX = 58;
    markImageView_->setFrame(Rect{kIconX, 12, kIconSize, kIconSize});
    // The lines are centred on the icon: 23 + 10 - 1 puts a 2 wide line at x 32, around the icon's
    // middle at 33. The upper one ends where the icon starts, at 12, and the lower one runs from
    // 32 to the row's end, so lines of neighbouring rows meet. Moving the icon means moving all
    // three frames.
    topImageView_->setFrame(Rect{kIconX + kIconSize / 2 - 1, 0, 2, 12});
    bottomImageView_->setFrame(Rect{kIconX + kIconSize / 2 - 1, 12 + kIconSize, 2,
                                    std::max(0.0, height - 12 - kIconSize)});
    titleLabel_->setFrame(Rect{kTextX, 12, width - kTextX - 23, 20});
    // Leaves 8 free below the text: 36 above plus 8 makes the 44 taken off. The lower limit of 0
    // covers rows shorter than that.
    detailLabel_->setFrame(Rect{kTextX, 36, width - kTextX - 23, std::max(0.0, height - 44)});
}

// No subtitle gives the bare row of 60, while an empty text is still measured. Font size 12 must
// stay the same as detailLabel_'s, or long texts get cut off or leave a gap.
double QVTradeResultCell::cellHeight(const std::optional<std::string>& subTitle) {
    if (!subTitle) return 60;
    TextAttributes attributes{};
    attributes.font = QVFont::fzzhengRegularFontSize(12);
    // Measured as the row shows it: each "#" is a line break there, and a line more to fit.
    std::string shown = *subTitle;
    std::replace(shown.begin(), shown.end(), '#', '\n');
    // 81 is the text's left edge, 58, plus the right margin, 23, as in layoutSubviews: a 375 wide
    // screen measures at 294. The height of 1e6 is just large enough never to limit the text. With
    // a measured height of 30 the row is 90 and the label gets 90 - 44 = 46, so 16 are spare.
    const auto rect =
        boundingRectWithSize(shown, Size{QVDeviceInfo::screenWidth() - 81, 1e6}, attributes);
    return 60 + rect.size.height;
}

// ---- QVTradeResultCompleteBtnCell

void QVTradeResultCompleteBtnCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    remarkBgView_ = View::make<Button>(Rect{});
    remarkBgView_->setTitle(kRemarkEntryTitle, ControlStateNormal);
    remarkBgView_->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    remarkBgView_->titleLabel()->setFont(QVFont::fontSize(14));
    remarkBgView_->setAccessibilityIdentifier("tradeResultRemarkEntry");
    remarkBgView_->setHidden(true);
    // shared_from_this needs the cell to be owned by a shared_ptr already, so init cannot run from
    // a constructor. The lambda locks its weak pointer on each tap and does nothing once the cell
    // is gone.
    connectResultButton(remarkBgView_, shared_from_this(), [weak = weak_from_this()](QVSender s) {
        if (auto self = std::static_pointer_cast<QVTradeResultCompleteBtnCell>(weak.lock()))
            self->handleRemarkEvent(std::move(s));
    });
    contentView()->addSubview(remarkBgView_);
    btn_ = View::make<QVCommonButton>(Rect{});
    btn_->setAccessibilityIdentifier("tradeResultDoneButton");
    contentView()->addSubview(btn_);
}

void QVTradeResultCompleteBtnCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = resultCellWidth(*this);
    constexpr double kButtonHeight = 45;
    // The button fills the row less 34 on each side, and a positive ratio can only make it
    // narrower. At width 375 that is 307; a ratio of 5 gives min(307, 225) = 225, and a ratio of
    // 10 leaves 307.
    double buttonWidth = width - 2 * 34;
    if (buttonWidthRatio_ > 0)
        buttonWidth = std::min(buttonWidth, buttonWidthRatio_ * kButtonHeight);
    remarkBgView_->setFrame(Rect{(width - 120) / 2, 20, 120, 30});
    // The server layout's row is 59 shorter: on the narrow phones the top distance would push
    // the button past its row's end, so it moves up as far as it must to stay whole.
    const double top =
        std::max(0.0, std::min(topConstraintOfButton_, bounds().height() - kButtonHeight));
    btn_->setFrame(Rect{(width - buttonWidth) / 2, top, buttonWidth, kButtonHeight});
}

// At a width scale of 1 the narrow phones get 101 + 39 = 140, the same as the default, and the X
// size gets 154. Only the 101 part scales; the rest is fixed.
double QVTradeResultCompleteBtnCell::cellHeight() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S)
        return 101 * QVDeviceInfo::uiScaleForWidth() + 39;
    if (type == KQVDeviceScreenSizeX) return 101 * QVDeviceInfo::uiScaleForWidth() + 53;
    return 140;
}

// Call this after changing remarkItem_, as nothing else here shows or hides the entry. A null item
// counts as no offer. The entry ends at 20 + 30 = 50, so the button starts at 65 when it shows and
// at 26 when it does not.
void QVTradeResultCompleteBtnCell::reloadSubViews() {
    const bool showRemark = remarkItem_ && remarkItem_->showType == 1;
    remarkBgView_->setHidden(!showRemark);
    topConstraintOfButton_ = showRemark ? 65 : 26;
    // Comes last on purpose: on this screen size 40 replaces either distance chosen above.
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX) topConstraintOfButton_ = 40;
    // The new distance is only read in layoutSubviews, so without this call the button would stay
    // where it was.
    setNeedsLayout();
}

void QVTradeResultCompleteBtnCell::handleRemarkEvent(QVSender) {
    if (remarkBlock_) remarkBlock_();
}

// ---- QVTradeResultAddRateBtnCell

void QVTradeResultAddRateBtnCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    handelAddRateBtn_ = View::make<QVCommonButton>(Rect{});
    handelAddRateBtn_->setCommonButtonStyle(0);
    handelAddRateBtn_->titleLabel()->setFont(Font::systemFont(21));
    handelAddRateBtn_->setAccessibilityIdentifier("tradeResultShareButton");
    contentView()->addSubview(handelAddRateBtn_);
}

void QVTradeResultAddRateBtnCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = resultCellWidth(*this);
    // Sized from cellHeight rather than the bounds, with 8 above and below: the default row of 61
    // gives a button 45 high, like the other result buttons.
    handelAddRateBtn_->setFrame(Rect{34, 8, width - 68, std::max(0.0, cellHeight() - 16)});
}

double QVTradeResultAddRateBtnCell::cellHeight() {
    return isNarrowScreenClass() ? 61 * QVDeviceInfo::uiScaleForWidth() : 61;
}

// ---- QVBuyTradeResultBuySuccessCell

void QVBuyTradeResultBuySuccessCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    bannerImageView_ = View::make<ImageView>(Rect{});
    contentView()->addSubview(bannerImageView_);
    jumpButton_ = View::make<Button>(Rect{});
    jumpButton_->setBackgroundImage(platform::media::Image::named("button_dot"),
                                    ControlStateSelected);
    jumpButton_->setBackgroundImage(platform::media::Image::named("button_dot"),
                                    ControlStateHighlighted);
    jumpButton_->setEnabled(false);
    // No tap area over an empty slot: the banner's button shows once it has somewhere to go.
    jumpButton_->setHidden(true);
    jumpButton_->setAccessibilityIdentifier("tradeResultBuyBanner");
    connectResultButton(jumpButton_, shared_from_this(), [weak = weak_from_this()](QVSender s) {
        if (auto self = std::static_pointer_cast<QVBuyTradeResultBuySuccessCell>(weak.lock()))
            self->buttonClickAction(std::move(s));
    });
    // Added after the banner image so that it lies on top of it and receives the taps.
    contentView()->addSubview(jumpButton_);
}

void QVBuyTradeResultBuySuccessCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect frame{0, 0, resultCellWidth(*this), cellHeight()};
    bannerImageView_->setFrame(frame);
    jumpButton_->setFrame(frame);
}

void QVBuyTradeResultBuySuccessCell::setBannerType(std::uint64_t type) {
    // Stored before the load starts, because loadDataNetRequest reads the member.
    bannerType_ = type;
    loadDataNetRequest();
}

void QVBuyTradeResultBuySuccessCell::loadDataNetRequest() {
    // The banner slot of the operation view asks the server for a logged-in user only.
    auto operation = View::make<QVOpreationView>(Rect{});
    operation->setHidden(true);
    // Hidden and inserted at index 0, it stays behind the banner and its button.
    contentView()->insertSubview(operation, 0);
    std::weak_ptr<QVBuyTradeResultBuySuccessCell> weak =
        std::static_pointer_cast<QVBuyTradeResultBuySuccessCell>(shared_from_this());
    operation->setBannerType(bannerType_);
    (void)weak;
}

// A "linkUrl" that is absent or not a text leaves the stored link as it was, while an empty text
// clears it. Both button states are then derived from the stored link, so they cannot disagree.
void QVBuyTradeResultBuySuccessCell::handleOperationData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    if (auto url = data.find("linkUrl"); url != data.end() && url->is_string())
        linkUrl_ = url->get<std::string>();
    jumpButton_->setEnabled(!linkUrl_.empty());
    jumpButton_->setHidden(linkUrl_.empty());
}

void QVBuyTradeResultBuySuccessCell::buttonClickAction(QVSender) {
    if (!linkUrl_.empty()) QVBaseUICommon::showWebViewControllerWithUrl(linkUrl_);
}

// ---- QVResultBottomCell

void QVResultBottomCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    button_ = View::make<Button>(Rect{});
    button_->setTitle(kTitle, ControlStateNormal);
    button_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    button_->titleLabel()->setFont(QVFont::fontSize(13));
    button_->setAccessibilityIdentifier("tradeResultFollowButton");
    connectResultButton(button_, shared_from_this(), [weak = weak_from_this()](QVSender s) {
        if (auto self = std::static_pointer_cast<QVResultBottomCell>(weak.lock()))
            self->handleJumpButtonClickEvent(std::move(s));
    });
    contentView()->addSubview(button_);
}

void QVResultBottomCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    button_->setFrame(Rect{0, 20, resultCellWidth(*this), 40});
}

std::string QVResultBottomCell::weChatAccountId() { return KQVWeChatAccountId; }

void QVResultBottomCell::handleJumpButtonClickEvent(QVSender) {
    // The account id is copied first, also when there is no link to open.
    platform::Pasteboard::generalPasteboard().setString(weChatAccountId());
    if (!followLinkUrl_.empty()) QVBaseUICommon::showWebViewControllerWithUrl(followLinkUrl_);
}

// ---- QVTradeResultRepAssetsCell

void QVTradeResultRepAssetsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    repAssetsBtn_ = View::make<QVCommonButton>(Rect{});
    repAssetsBtn_->setCommonButtonStyle(0);
    repAssetsBtn_->titleLabel()->setFont(Font::systemFont(isNarrowScreenClass() ? 17 : 20));
    connectResultButton(repAssetsBtn_, shared_from_this(), [weak = weak_from_this()](QVSender s) {
        if (auto self = std::static_pointer_cast<QVTradeResultRepAssetsCell>(weak.lock()))
            self->handleRepAssetsEvent(std::move(s));
    });
    contentView()->addSubview(repAssetsBtn_);
}

void QVTradeResultRepAssetsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The top distance is not limited by the row here, so it must stay at or below the row height
    // less 45, which is 105 for a row of 150.
    repAssetsBtn_->setFrame(Rect{34, btnTopConstraint_, resultCellWidth(*this) - 68, 45});
}

// The narrow formula meets the default at a width scale of 1: 101 + 49 = 150.
double QVTradeResultRepAssetsCell::cellHeight() {
    return isNarrowScreenClass() ? 101 * QVDeviceInfo::uiScaleForWidth() + 49 : 150;
}

void QVTradeResultRepAssetsCell::handleRepAssetsEvent(QVSender) {
    if (repAssetsBlock_) repAssetsBlock_();
}

// ---- QVTradeOperationCell

void QVTradeOperationCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    opreationView_ = View::make<QVOpreationView>(Rect{});
    contentView()->addSubview(opreationView_);
}

void QVTradeOperationCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Follows the height the table really gave the row, so the view still fills it if that differs
    // from cellHeight.
    opreationView_->setFrame(Rect{0, 0, resultCellWidth(*this), bounds().size.height});
}

// The narrow phones are tested first and use a fixed 141, without the width scaling the other
// cells apply.
double QVTradeOperationCell::cellHeight() {
    if (isNarrowScreenClass()) return 141;
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus) return 165;
    return 155;
}
