/*
 * Draws the header of the plan detail page: a dark block of plan texts and totals, a foldable card
 * with up to three coming periods, an optional restriction notice and the fold button. viewDidLoad
 * builds the views, setupSubviews fills them from item_, and applyLayout stacks them and sets the
 * root's height. A record may arrive before the view is loaded; it waits in item_ until
 * viewDidLoad calls setupSubviews. The fold state decides how much of the card shows, while the
 * number of periods decides how tall the card is. Taps leave through two optional callbacks.
 */
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanDetailView/QVRentOrMortgagePlanDetailHeadViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/AttributedString.h"

using namespace platform::ui;

namespace {

constexpr double kRentHeadTopHeight = 200;

std::shared_ptr<Label> rentHeadLabel(const std::shared_ptr<View>& parent, const Rect& frame,
                                     double size, std::uint32_t colour, const char* identifier) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

// Empty text leaves the label as it stands, so a field missing from a record does not blank what
// is already shown.
void rentHeadSet(const std::shared_ptr<Label>& label, const std::string& text) {
    if (!text.empty()) label->setText(text);
}

}  // namespace

void QVRentOrMortgagePlanDetailHeadViewController::loadView() {
    const double width = QVDeviceInfo::screenWidth();
    // A provisional height: applyLayout replaces it once the fold state and the notice are known.
    auto root = View::make<View>(Rect{0, 0, width, kRentHeadTopHeight + kFoldedHeight + 70});
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    setView(root);
}

// Every view has to exist before the fold handler or setupSubviews runs at the end, because both
// reach applyLayout, which uses the card, the notice and the fold button without null checks.
void QVRentOrMortgagePlanDetailHeadViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    const double width = root->bounds().size.width;
    backgroundImageView = View::make<ImageView>(Rect{0, 0, width, kRentHeadTopHeight});
    backgroundImageView->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    root->addSubview(backgroundImageView);
    walletLabel =
        rentHeadLabel(root, Rect{15, 10, width - 30, 18}, 12, 0xFFC8A556, "rentHeadWallet");
    titleLabel = rentHeadLabel(root, Rect{15, 34, width - 30, 26}, 20, 0xFFFFFFFF, "rentHeadTitle");
    // The schedule with a first date and an amount is long: it shrinks to fit one line.
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setMinimumScaleFactor(0.6);
    subTitleLabel =
        rentHeadLabel(root, Rect{15, 62, width - 30, 20}, 13, 0xFFDDDDDD, "rentHeadSubtitle");
    bankcardLabel =
        rentHeadLabel(root, Rect{15, 86, width - 30, 18}, 12, 0xFFAAAAAA, "rentHeadBank");
    // The figure's label is as tall as its line, so the caption below it keeps clear.
    numberLabel =
        rentHeadLabel(root, Rect{15, 106, width / 2 - 15, 48}, 36, 0xFFFFFFFF, "rentHeadTimes");
    stateLabel = rentHeadLabel(root, Rect{15, 160, width / 2 - 15, 18}, 12, 0xFFAAAAAA,
                               "rentHeadTimesTitle");
    amountLabel = rentHeadLabel(root, Rect{width / 2, 130, width / 2 - 15, 22}, 13, 0xFFDDDDDD,
                                "rentHeadTotal");
    immediatelyBuyButton = View::make<QVCommonButton>(Rect{width - 100, 160, 85, 30});
    immediatelyBuyButton->setTitle("立即购买", ControlStateNormal);
    immediatelyBuyButton->setAccessibilityIdentifier("rentHeadBuyButton");
    // The target holds a bare this, so the controller must outlive the button's events. The same
    // goes for the fold button below.
    immediatelyBuyButton->addTarget(
        [this](Control&) { handleImmediatelyBuyButtonClickEvent(immediatelyBuyButton); },
        ControlEventTouchUpInside);
    root->addSubview(immediatelyBuyButton);

    spreadoutView = View::make<View>(Rect{0, kRentHeadTopHeight, width, kFoldedHeight});
    // The card inside keeps its full height when folded, so clipping is what hides the part below
    // the folded strip.
    spreadoutView->setClipsToBounds(true);
    root->addSubview(spreadoutView);
    nextDateLabel = rentHeadLabel(spreadoutView, Rect{15, 8, width - 30, 20}, 15, 0xFF333333,
                                  "rentHeadNextDate");
    contentBgView = View::make<View>(Rect{15, 34, width - 30, 165});
    contentBgView->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    spreadoutView->addSubview(contentBgView);
    const double inner = width - 30;
    upDateLabel = rentHeadLabel(contentBgView, Rect{30, 15, inner / 2 - 30, 20}, 15, 0xFF333333,
                                "rentHeadPeriod1Date");
    upDesLabel = rentHeadLabel(contentBgView, Rect{inner / 2, 15, inner / 2 - 15, 20}, 13,
                               0xFF999999, "rentHeadPeriod1Text");
    downDateLabel = rentHeadLabel(contentBgView, Rect{30, 65, inner / 2 - 30, 20}, 15, 0xFF333333,
                                  "rentHeadPeriod2Date");
    downDesLabel = rentHeadLabel(contentBgView, Rect{inner / 2, 65, inner / 2 - 15, 20}, 13,
                                 0xFF999999, "rentHeadPeriod2Text");
    // One point wide at x 15, the line is centred on the 9-point marker below it (11 + 4.5 = 15.5)
    // and ends at 160, where the marker starts.
    secondVerticalLineView = View::make<View>(Rect{15, 90, 1, 70});
    secondVerticalLineView->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    contentBgView->addSubview(secondVerticalLineView);
    thirdImageView = View::make<ImageView>(Rect{11, 160, 9, 9});
    thirdImageView->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    contentBgView->addSubview(thirdImageView);
    // The third row starts at 165, exactly the height of a two-period card, so the card's clipping
    // hides it when there is no third period.
    thirdDateLabel = rentHeadLabel(contentBgView, Rect{30, 165, inner / 2 - 30, 20}, 15, 0xFF333333,
                                   "rentHeadPeriod3Date");
    thirdDesLabel = rentHeadLabel(contentBgView, Rect{inner / 2, 165, inner / 2 - 15, 20}, 13,
                                  0xFF999999, "rentHeadPeriod3Text");

    // The y of 0 is a placeholder: applyLayout places the notice below the card once it is no
    // longer hidden. The fold button is placed there too.
    restrictionBuyView = View::make<View>(Rect{15, 0, width - 30, 40});
    restrictionBuyView->setBackgroundColor(QVColor::colorWithValue(0xFFFFF7E6));
    restrictionBuyView->setHidden(true);
    restrictionBuyLabel = rentHeadLabel(restrictionBuyView, Rect{8, 0, width - 46, 40}, 12,
                                        0xFFC8A556, "rentHeadRestriction");
    // Zero lines means no limit, so the text wraps and applyLayout can measure its full height.
    restrictionBuyLabel->setNumberOfLines(0);
    root->addSubview(restrictionBuyView);

    spreadoutButton = View::make<Button>(Rect{(width - 40) / 2, 0, 40, 24});
    spreadoutButton->setAccessibilityIdentifier("rentHeadFoldButton");
    spreadoutButton->addTarget(
        [this](Control&) { handleSpreadoutButtonClickEvent(spreadoutButton); },
        ControlEventTouchUpInside);
    root->addSubview(spreadoutButton);

    isSpreadout_ = false;
    // Folded at first: the button offers to unfold.
    spreadoutButton->setImage(platform::media::Image::named("RentOrMortgagePlan_detail_spreadout"),
                              ControlStateNormal);
    if (QVDeviceInfo::deviceScreenSizeType() == 5) {
        // The flag makes this first unfolding happen without animation; the handler clears it, so
        // later taps animate. isSpreadout_ must already be false here, or the call would fold
        // instead.
        isFirstViewDidLoad_ = true;
        handleSpreadoutButtonClickEvent(spreadoutButton);
    }
    setupSubviews();
}

// Stacks the parts from the top: the fixed block, the card strip, the notice if visible, then the
// fold button. Call it after any change to the fold state, the card's height or the notice's text,
// since the frames are computed here and do not follow by themselves.
void QVRentOrMortgagePlanDetailHeadViewController::applyLayout() {
    auto root = view();
    const double width = root->bounds().size.width;
    // Unfolded, every coming period shows whole above what follows (three rows need more
    // than the two-row height).
    const double shown = isSpreadout_
                             ? std::max(heightConstraint_, 34 + contentBgViewHeightConstraint_ + 6)
                             : heightConstraint_;
    spreadoutView->setFrame(Rect{0, kRentHeadTopHeight, width, shown});
    contentBgView->setFrame(Rect{15, 34, width - 30, contentBgViewHeightConstraint_});
    // Running bottom edge. Unfolded with three periods the strip needs at least 34 + 205 + 6 =
    // 245, so y is then 445 or more.
    double y = kRentHeadTopHeight + shown;
    if (!restrictionBuyView->isHidden()) {
        // The notice is as tall as its lines: it says what failed and the way on, whole.
        const double textHeight =
            std::ceil(restrictionBuyLabel->sizeThatFits(Size{width - 46, 1000}).height);
        // At least 40 high, otherwise the text plus 12 of room: a text of 45 gives 57. The
        // measuring width, width - 46, is the notice's width less 8 on each side and must match
        // the label's frame.
        const double height = std::max(40.0, textHeight + 12);
        restrictionBuyView->setFrame(Rect{15, y + 4, width - 30, height});
        restrictionBuyLabel->setFrame(Rect{8, 0, width - 46, height});
        // The 8 covers the gap of 4 above the notice and another 4 below it.
        y += height + 8;
    }
    spreadoutButton->setFrame(Rect{(width - 40) / 2, y, 40, 24});
    // The root keeps its origin and changes its height alone. The 30 holds the 24-point button and
    // a margin of 6.
    root->setFrame(Rect{root->frame().x(), root->frame().y(), width, y + 30});
}

void QVRentOrMortgagePlanDetailHeadViewController::handleUpdateViewControllerEvent(
    const std::shared_ptr<QVRentOrMortgagePlanDetailItem>& item) {
    // Keeps a share of the record rather than a copy. A null record leaves the texts as they are
    // and just lays out again.
    item_ = item;
    setupSubviews();
}

// Can run again for each new record, so whatever depends on the number of periods or on the notice
// is reset here before it is set.
void QVRentOrMortgagePlanDetailHeadViewController::setupSubviews() {
    // Before loading, the labels do not exist yet; the record stays in item_ and viewDidLoad calls
    // this again.
    if (!isViewLoaded()) return;
    if (!item_) {
        applyLayout();
        return;
    }
    const auto& it = *item_;
    rentHeadSet(walletLabel, it.currentAssetsTitle);
    rentHeadSet(titleLabel, it.planDate);
    rentHeadSet(subTitleLabel, it.planAmountDescription);
    rentHeadSet(bankcardLabel, it.bankCardInfo);
    if (!it.successTurnOutTimes.empty()) {
        // If no styled text comes back, the count is shown as plain text, so the figure is not
        // lost.
        if (auto styled = QVBaseUICommon::fillLabel(it.successTurnOutTimes, "期", 30))
            numberLabel->setAttributedText(*styled);
        else
            numberLabel->setText(it.successTurnOutTimes);
    }
    rentHeadSet(stateLabel, it.successTurnOutTitle);
    if (!it.accumulateTurnOutTitle.empty() && !it.accumulateTurnOutAmount.empty()) {
        std::string bare;
        const std::string yuan = "元";
        // Removes each 元 from the amount, turning "1200.00元" into "1200.00". The sign takes
        // several bytes in UTF-8, so a match skips its full size while other bytes are copied one
        // at a time.
        for (std::size_t i = 0; i < it.accumulateTurnOutAmount.size();) {
            if (it.accumulateTurnOutAmount.compare(i, yuan.size(), yuan) == 0) {
                i += yuan.size();
            } else {
                bare.push_back(it.accumulateTurnOutAmount[i++]);
            }
        }
        const std::string text = it.accumulateTurnOutTitle + " " + bare;
        AttributedString styled(text);
        // The search starts after the title, so the same digits inside the title are not styled by
        // mistake.
        const std::size_t at = text.find(bare, it.accumulateTurnOutTitle.size());
        if (!bare.empty() && at != std::string::npos) {
            TextAttributes amountStyle;
            amountStyle.font = QVFont::fontSize(15);
            amountStyle.foregroundColor = QVColor::mainColor();
            // std::string offsets count bytes but the range counts UTF-16 units. With the title
            // "累计" (6 bytes, 2 units) the amount starts at byte 7 but at unit 3.
            styled.addAttributes(amountStyle,
                                 TextRange{utf16OffsetForUtf8(text, at), utf16Length(bare)});
        }
        amountLabel->setAttributedText(styled);
    }
    // Needed for more than the rounded corners: without clipping, the unused third row would show
    // below a card of 165.
    contentBgView->setClipsToBounds(true);
    contentBgView->layer().setCornerRadius(5);
    immediatelyBuyButton->setCommonButtonStyle(4);
    // The style keeps the title's colour and size: white on its white plate until given.
    immediatelyBuyButton->setTitleColor(QVColor::mainColor(), ControlStateNormal);
    immediatelyBuyButton->titleLabel()->setFont(QVFont::fontSize(13));
    // Back to the two-period state first, so that a record with fewer periods undoes what one with
    // three had set.
    thirdImageView->setHidden(true);
    secondVerticalLineView->setHidden(true);
    contentBgViewHeightConstraint_ = 165;
    const long sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool small = sizeType == 1 || sizeType == 2;
    // Replaces the sizes given when the labels were made: the two small screen types get 13 for
    // dates and 12 for texts, the others 15 and 13.
    for (const auto& label : {upDateLabel, downDateLabel, thirdDateLabel})
        label->setFont(QVFont::fontSize(small ? 13 : 15));
    for (const auto& label : {upDesLabel, downDesLabel, thirdDesLabel})
        label->setFont(QVFont::fontSize(small ? 12 : 13));
    nextDateLabel->setFont(QVFont::fontSize(small ? 13 : 15));
    rentHeadSet(nextDateLabel, it.nextTurnOutDate);
    immediatelyBuyButton->setHidden(it.showBuyType != 1);
    const auto& periods = it.itemList;
    if (!periods.empty()) {
        rentHeadSet(upDateLabel, periods[0]->title);
        rentHeadSet(upDesLabel, periods[0]->subTitle);
    }
    if (periods.size() >= 2) {
        rentHeadSet(downDateLabel, periods[1]->title);
        rentHeadSet(downDesLabel, periods[1]->subTitle);
    }
    // Periods past the third are not shown. The card grows by 40 to 205, which leaves 20 below the
    // third row's end at 185.
    if (periods.size() > 2) {
        thirdImageView->setHidden(false);
        secondVerticalLineView->setHidden(false);
        contentBgViewHeightConstraint_ = 205;
        rentHeadSet(thirdDateLabel, periods[2]->title);
        rentHeadSet(thirdDesLabel, periods[2]->subTitle);
    }
    // The notice's visibility is settled before applyLayout, which leaves room for it only when it
    // is not hidden.
    if (!it.restrictionPurchaseInfo.empty()) {
        restrictionBuyView->setHidden(false);
        if (auto styled = QVMutableString::getAttributedStringWithTitle(it.restrictionPurchaseInfo,
                                                                        3, TextAlignment::Natural))
            restrictionBuyLabel->setAttributedText(*styled);
    } else {
        restrictionBuyView->setHidden(true);
    }
    // Comes last because it reads the card height and the notice text set above.
    applyLayout();
}

// Flips the fold state; the sender is not used, so viewDidLoad can call it directly. isSpreadout_
// and heightConstraint_ are set before the animation block, because applyLayout inside it reads
// both as the target state.
void QVRentOrMortgagePlanDetailHeadViewController::handleSpreadoutButtonClickEvent(QVSender) {
    if (isSpreadout_) {
        isSpreadout_ = false;
        spreadoutButton->setImage(
            platform::media::Image::named("RentOrMortgagePlan_detail_spreadout"),
            ControlStateNormal);
        heightConstraint_ = kFoldedHeight;
        View::animateWithDuration(0.3, [this] {
            spreadoutView->setAlpha(0);
            applyLayout();
        });
    } else {
        isSpreadout_ = true;
        spreadoutButton->setImage(
            platform::media::Image::named("RentOrMortgagePlan_detail_recover"), ControlStateNormal);
        heightConstraint_ = kUnfoldedHeight;
        // On this screen type the call from viewDidLoad lands here and lays out at once, so the
        // page opens unfolded without visible movement.
        if (QVDeviceInfo::deviceScreenSizeType() == 5 && isFirstViewDidLoad_) {
            spreadoutView->setAlpha(1);
            applyLayout();
            isFirstViewDidLoad_ = false;
        } else {
            View::animateWithDuration(0.3, [this] {
                spreadoutView->setAlpha(1);
                applyLayout();
            });
        }
    }
    // Runs for folding and unfolding alike, including the call made during loading if the callback
    // is set by then. It does not wait for the animation's completion, so a listener should not
    // depend on that.
    if (spreadoutBlock_) spreadoutBlock_();
}

void QVRentOrMortgagePlanDetailHeadViewController::handleImmediatelyBuyButtonClickEvent(QVSender) {
    // The callback is optional: without one the tap does nothing.
    if (immediatelyBuyBlock_) immediatelyBuyBlock_();
}
