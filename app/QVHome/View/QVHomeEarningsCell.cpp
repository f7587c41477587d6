/*
 * Draws the signed-in user's earnings row: yesterday's figure, the two totals, the experience-gold
 * note and an animated status area. init builds the views and constraints and ends in
 * awakeFromNib, which fits them to the screen class, so it must run before any setter. The amount
 * setters read isHiddenAmount_ when called and draw either stars or the amount; the eye flips that
 * flag and then reports to the owner. Status items take a separate path: setHomeEarningsItem picks
 * the picture or the timer-driven frames, then one handler per status for texts and margins.
 */
#include "QVHome/View/QVHomeEarningsCell.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCategory/UILabel+QVAnimation.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kEarningsGold = 0xFF976A01;
// Six wallet steps at 0.15 s each make one round of the animation last 0.9 s.
constexpr double kEarningsFrameInterval = 0.15;
constexpr double kEarningsCountUpDuration = 2;
// Used twice in setTotalAssets: as the text a count-up starts from, and as the label text that
// holds a count-up back.
constexpr const char* kEarningsZeroAmount = "0.00元";
constexpr const char* kEarningsYuan = "元";

QVDeviceScreenSizeType earningsSizeClass() { return QVDeviceInfo::deviceScreenSizeType(); }

// S: the width scale on the 375 × 812 class, the height scale on the others.
double earningsScaleS() {
    return earningsSizeClass() == KQVDeviceScreenSizeX ? QVDeviceInfo::uiScaleForWidth()
                                                       : QVDeviceInfo::uiScale();
}

// Counts in UTF-16 units, as TextRange does. "12.34元" counts 6 although it is 8 bytes long, so
// size() would upset both the ranges and the length steps that choose font sizes.
std::size_t earningsCharacterCount(const std::string& text) { return platform::utf16Length(text); }

// The UTF-16 range of the first "元", if any.
std::optional<TextRange> firstYuanRange(const std::string& text) {
    // find gives a byte offset, which the length of the text before it turns into UTF-16 units. In
    // "预计12.34元" the sign starts at byte 11 but at unit 7, so the result is {7, 1}.
    const auto at = text.find(kEarningsYuan);
    if (at == std::string::npos) return std::nullopt;
    return TextRange{platform::utf16Length(text.substr(0, at)), 1};
}

TextAttributes earningsFont(const Font& font) {
    TextAttributes attributes;
    attributes.font = font;
    return attributes;
}

// The state the home screen records for the signed-in user's new-user guide.
std::optional<std::string> earningsGuideState() {
    const std::string userId = QVUserAccount::sharedUserAccount().userId();
    auto value = QVBaseLibCommon::stateObjectForKey(userId + "KQVNewUserTransformStatusKey");
    // A stored value that is not a string counts as no state; the type is tested before get, which
    // would throw on a mismatch.
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The amounts' light text shadow. Labels here have no text shadow apart from their layer's,
// so a layer shadow the owner gave the label (yesterday's figure) is kept.
void earningsWhiteShadow(const std::shared_ptr<Label>& label) {
    auto& layer = label->layer();
    // The test for white lets a shadow set by an earlier call through, so repeated calls just
    // write the same values again.
    if (layer.shadowOpacity() > 0 && !(layer.shadowColor() == Color::white())) return;
    layer.setShadowColor(Color::white());
    layer.setShadowOffset(Size{0, 0.5});
    layer.setShadowOpacity(1);
    layer.setShadowRadius(0);
}

std::shared_ptr<View> earningsBox(const std::shared_ptr<View>& parent) {
    auto view = View::make<View>();
    // The box is placed by constraints alone, so its autoresizing mask must not add its own. It
    // joins its parent here because constraints need a common ancestor by the time they are
    // activated.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

}  // namespace

QVHomeEarningsCell::QVHomeEarningsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

QVHomeEarningsCell::~QVHomeEarningsCell() {
    // The field is tested rather than calling animationTimeTimer(), which would make a timer here
    // if none existed.
    if (animationTimeTimer_) animationTimeTimer_->setIsOpen(false);
}

void QVHomeEarningsCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeEarningsCell>()};
    });
}

double QVHomeEarningsCell::cellHeight() {
    // These heights belong with the divider positions in awakeFromNib: the totals get what is left
    // between the divider and the note, so changing one without the other squeezes or stretches
    // them.
    switch (earningsSizeClass()) {
        case KQVDeviceScreenSize4S:
            return 170;
        case KQVDeviceScreenSize5S:
            return 202;
        case KQVDeviceScreenSize6Plus:
            return 268;
        default:
            return 242;
    }
}

// The interface file: the background picture; at the top yesterday's earnings with its
// caption and the eye, and the status area in the same place; under a divider the two
// totals side by side, and the experience-gold note at the bottom. Tap areas lie over
// the three figures.
void QVHomeEarningsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The frame comes before the subviews because the background picture takes its first frame
    // from the content view's bounds.
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    setBackgroundColor(QVColor::colorWithValue(0xFFF9F4E8));
    auto content = contentView();
    content->setFrame(bounds());

    backgroundImageView = View::make<ImageView>(content->bounds());
    backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundImageView->setImage(platform::media::Image::named("home_earnings_background"));
    content->addSubview(backgroundImageView);

    // Yesterday's earnings.
    yesterdayContainerView = earningsBox(content);
    // The inner box wraps the caption and the figure and is centred in the outer one, so the pair
    // stays centred however wide the figure grows. The outer box spans the cell and also sets the
    // size of the tap area.
    yesterdayEarningsContainerView = earningsBox(yesterdayContainerView);
    auto yesterdayCaption = QVBaseUICommon::addLabel(yesterdayEarningsContainerView, 12, 0xFF8E7A4F,
                                                     "homeYesterdayCaption");
    yesterdayCaption->setText("昨日收益(元)");
    yesterdayEarningsLabel = QVBaseUICommon::addLabel(yesterdayEarningsContainerView, 46,
                                                      kEarningsGold, "homeYesterdayEarnings");
    yesterdayEarningsLabel->setTextAlignment(TextAlignment::Center);
    // Added to the outer box, not the inner one, so it can stand in the middle by itself while the
    // inner box is hidden.
    yesterdayEarningsTipsLabel = QVBaseUICommon::addLabel(yesterdayContainerView, 14, 0xFF8E7A4F,
                                                          "homeYesterdayEarningsTips");
    yesterdayEarningsTipsLabel->setText("收益计算中");
    yesterdayEarningsTipsLabel->setHidden(true);
    showHiddenAmountImageView = View::make<ImageView>();
    showHiddenAmountImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    showHiddenAmountImageView->setImage(platform::media::Image::named("home_show_amount"));
    yesterdayContainerView->addSubview(showHiddenAmountImageView);

    // The status area over the same place.
    earningStatusView = earningsBox(content);
    // Shares its frame with yesterday's area through the constraints below. init hides neither of
    // the two.
    earningStatusView->setAccessibilityIdentifier("homeEarningStatusView");
    animationImageView = View::make<ImageView>();
    animationImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    animationImageView->setContentMode(ContentMode::ScaleAspectFit);
    animationImageView->setAccessibilityIdentifier("homeEarningStatusImage");
    earningStatusView->addSubview(animationImageView);
    topDescriptionLabel =
        QVBaseUICommon::addLabel(earningStatusView, 20, kEarningsGold, "homeEarningStatusTitle");
    bottomDescriptionLabel =
        QVBaseUICommon::addLabel(earningStatusView, 15, 0xFF8E7A4F, "homeEarningStatusDescription");
    bottomDescriptionLabel->setNumberOfLines(2);
    animationViewButton = View::make<Button>();
    animationViewButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    earningStatusView->addSubview(animationViewButton);

    // The totals.
    auto divider = View::make<View>();
    divider->setTranslatesAutoresizingMaskIntoConstraints(false);
    divider->setBackgroundColor(QVColor::colorWithValue(0x33976A01));
    content->addSubview(divider);
    auto assetsBox = earningsBox(content);
    auto earningsBoxView = earningsBox(content);
    auto assetsCaption =
        QVBaseUICommon::addLabel(assetsBox, 12, 0xFF8E7A4F, "homeTotalAssetsCaption");
    assetsCaption->setText("总资产(元)");
    totalAssetsLabel = QVBaseUICommon::addLabel(assetsBox, 27, kEarningsGold, "homeTotalAssets");
    auto earningsCaption =
        QVBaseUICommon::addLabel(earningsBoxView, 12, 0xFF8E7A4F, "homeTotalEarningsCaption");
    earningsCaption->setText("累计收益(元)");
    totalEarningsLabel =
        QVBaseUICommon::addLabel(earningsBoxView, 27, kEarningsGold, "homeTotalEarnings");
    experienceGodLabel =
        QVBaseUICommon::addLabel(content, 12, 0xFF8E7A4F, "homeExperienceGoldNote");

    // Tap areas: yesterday's earnings, total assets, total earnings; the eye on top.
    const std::shared_ptr<View> tapTargets[] = {yesterdayContainerView, assetsBox, earningsBoxView};
    // The buttons are added to the content view after the figures and the status area, so they lie
    // above them. Each follows the edges of its target, and so moves with it when the constants
    // change.
    for (const auto& target : tapTargets) {
        auto button = View::make<Button>();
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(button);
        LayoutConstraint::activateConstraints({
            button->topAnchor().constraintEqualToAnchor(target->topAnchor()),
            button->bottomAnchor().constraintEqualToAnchor(target->bottomAnchor()),
            button->leadingAnchor().constraintEqualToAnchor(target->leadingAnchor()),
            button->trailingAnchor().constraintEqualToAnchor(target->trailingAnchor()),
        });
        // The order of tapTargets fixes the indices: 0 yesterday's earnings, 1 total assets, 2
        // total earnings. The identifiers and the handlers below rely on it.
        backgroundButtonList.push_back(button);
    }
    backgroundButtonList[0]->setAccessibilityIdentifier("homeYesterdayEarningsButton");
    backgroundButtonList[1]->setAccessibilityIdentifier("homeTotalAssetsButton");
    backgroundButtonList[2]->setAccessibilityIdentifier("homeTotalEarningsButton");
    // Added after the yesterday button, which covers the same spot and would otherwise take the
    // touch. The constraints make it 44 × 32 around the 16 × 10 picture, a far larger target than
    // the eye itself. awakeFromNib shows it at the end of init.
    showHiddenAmountButton = View::make<Button>();
    showHiddenAmountButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    showHiddenAmountButton->setImage(platform::media::Image::named("home_show_amount"),
                                     ControlStateNormal);
    showHiddenAmountButton->setAccessibilityIdentifier("homeShowHiddenAmountButton");
    showHiddenAmountButton->setHidden(true);
    content->addSubview(showHiddenAmountButton);

    // The constants here are starting values. awakeFromNib replaces those of the divider, the
    // yesterday area and the status picture, and the status handlers replace the two description
    // margins.
    verLineTopLayoutConstraint =
        divider->topAnchor().constraintEqualToAnchor(content->topAnchor(), 137);
    heightYesterdayEarningsContainerView =
        yesterdayContainerView->heightAnchor().constraintEqualToConstant(138);
    // This height also sets the picture's width, which is tied to it at 0.6: a height of 135 gives
    // a width of 81, and the descriptions start 10 points after that.
    animationImageViewHeight = animationImageView->heightAnchor().constraintEqualToConstant(138);
    topDescriptionTopMargin = topDescriptionLabel->topAnchor().constraintEqualToAnchor(
        earningStatusView->topAnchor(), 45);
    bottomDesLabelTopMargin = bottomDescriptionLabel->topAnchor().constraintEqualToAnchor(
        topDescriptionLabel->bottomAnchor(), 13);
    animationImageViewLeftMargin = animationImageView->leadingAnchor().constraintEqualToAnchor(
        earningStatusView->leadingAnchor(), 47.5);
    // Written from the outer edge to the inner one, so that a positive constant is an inset: the
    // title ends 20 points before the area's right edge. The bottom margins below are built the
    // same way round.
    topDescriptionRightMargin = earningStatusView->trailingAnchor().constraintEqualToAnchor(
        topDescriptionLabel->trailingAnchor(), 20);
    bottomExperienceGodLabelLayoutConstraint =
        content->bottomAnchor().constraintEqualToAnchor(experienceGodLabel->bottomAnchor(), 12);
    totalAssetsLabelBottomMarginConstraint =
        assetsBox->bottomAnchor().constraintEqualToAnchor(totalAssetsLabel->bottomAnchor(), 9);
    // This and its counterpart for the earnings box tie both boxes to the top of the note, so the
    // two totals end at the same height.
    bottomTotalAssertsContainerViewLayoutConstraint =
        experienceGodLabel->topAnchor().constraintEqualToAnchor(assetsBox->bottomAnchor(), 6);
    totalEarningsLabelBottomMarginConstraint =
        earningsBoxView->bottomAnchor().constraintEqualToAnchor(totalEarningsLabel->bottomAnchor(),
                                                                9);
    bottomTotalEarningsContainerViewLayoutConstraint =
        experienceGodLabel->topAnchor().constraintEqualToAnchor(earningsBoxView->bottomAnchor(), 6);
    // A figure never rides up over its caption: where a short screen leaves the box too low
    // for the margin under the figure, the margin gives way.
    totalAssetsLabelBottomMarginConstraint->setPriority(LayoutPriorityDefaultHigh);
    totalEarningsLabelBottomMarginConstraint->setPriority(LayoutPriorityDefaultHigh);

    // From the bottom up, the note takes 12 + 16 points and the gap above it 6, so the boxes end
    // 34 points above the cell's bottom. On the default class the cell is 242 high, and with a
    // uiScale() of 1 the divider starts at 134, which leaves 242 - 34 - 134 = 74 points for each
    // total with its caption.
    LayoutConstraint::activateConstraints({
        yesterdayContainerView->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        yesterdayContainerView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        yesterdayContainerView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        heightYesterdayEarningsContainerView,
        yesterdayEarningsContainerView->centerXAnchor().constraintEqualToAnchor(
            yesterdayContainerView->centerXAnchor()),
        yesterdayEarningsContainerView->centerYAnchor().constraintEqualToAnchor(
            yesterdayContainerView->centerYAnchor()),
        yesterdayCaption->topAnchor().constraintEqualToAnchor(
            yesterdayEarningsContainerView->topAnchor()),
        yesterdayCaption->centerXAnchor().constraintEqualToAnchor(
            yesterdayEarningsContainerView->centerXAnchor()),
        yesterdayEarningsLabel->topAnchor().constraintEqualToAnchor(
            yesterdayCaption->bottomAnchor(), 4),
        yesterdayEarningsLabel->leadingAnchor().constraintEqualToAnchor(
            yesterdayEarningsContainerView->leadingAnchor()),
        yesterdayEarningsLabel->trailingAnchor().constraintEqualToAnchor(
            yesterdayEarningsContainerView->trailingAnchor()),
        yesterdayEarningsLabel->bottomAnchor().constraintEqualToAnchor(
            yesterdayEarningsContainerView->bottomAnchor()),
        yesterdayEarningsTipsLabel->centerXAnchor().constraintEqualToAnchor(
            yesterdayContainerView->centerXAnchor()),
        yesterdayEarningsTipsLabel->centerYAnchor().constraintEqualToAnchor(
            yesterdayContainerView->centerYAnchor()),
        showHiddenAmountImageView->leadingAnchor().constraintEqualToAnchor(
            yesterdayCaption->trailingAnchor(), 6),
        showHiddenAmountImageView->centerYAnchor().constraintEqualToAnchor(
            yesterdayCaption->centerYAnchor()),
        showHiddenAmountImageView->widthAnchor().constraintEqualToConstant(16),
        showHiddenAmountImageView->heightAnchor().constraintEqualToConstant(10),
        showHiddenAmountButton->centerXAnchor().constraintEqualToAnchor(
            showHiddenAmountImageView->centerXAnchor()),
        showHiddenAmountButton->centerYAnchor().constraintEqualToAnchor(
            showHiddenAmountImageView->centerYAnchor()),
        showHiddenAmountButton->widthAnchor().constraintEqualToConstant(44),
        showHiddenAmountButton->heightAnchor().constraintEqualToConstant(32),

        earningStatusView->topAnchor().constraintEqualToAnchor(yesterdayContainerView->topAnchor()),
        earningStatusView->bottomAnchor().constraintEqualToAnchor(
            yesterdayContainerView->bottomAnchor()),
        earningStatusView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        earningStatusView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        animationImageViewLeftMargin,
        animationImageViewHeight,
        animationImageView->widthAnchor().constraintEqualToAnchor(
            animationImageView->heightAnchor(), 0.6, 0),
        animationImageView->centerYAnchor().constraintEqualToAnchor(
            earningStatusView->centerYAnchor()),
        topDescriptionTopMargin,
        topDescriptionLabel->leadingAnchor().constraintEqualToAnchor(
            animationImageView->trailingAnchor(), 10),
        topDescriptionRightMargin,
        bottomDesLabelTopMargin,
        bottomDescriptionLabel->leadingAnchor().constraintEqualToAnchor(
            topDescriptionLabel->leadingAnchor()),
        bottomDescriptionLabel->trailingAnchor().constraintEqualToAnchor(
            topDescriptionLabel->trailingAnchor()),
        animationViewButton->topAnchor().constraintEqualToAnchor(animationImageView->topAnchor()),
        animationViewButton->bottomAnchor().constraintEqualToAnchor(
            animationImageView->bottomAnchor()),
        animationViewButton->leadingAnchor().constraintEqualToAnchor(
            animationImageView->leadingAnchor()),
        animationViewButton->trailingAnchor().constraintEqualToAnchor(
            animationImageView->trailingAnchor()),

        verLineTopLayoutConstraint,
        divider->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        divider->widthAnchor().constraintEqualToConstant(1),
        divider->bottomAnchor().constraintEqualToAnchor(assetsBox->bottomAnchor()),
        assetsBox->topAnchor().constraintEqualToAnchor(divider->topAnchor()),
        assetsBox->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        assetsBox->trailingAnchor().constraintEqualToAnchor(divider->leadingAnchor()),
        earningsBoxView->topAnchor().constraintEqualToAnchor(divider->topAnchor()),
        earningsBoxView->leadingAnchor().constraintEqualToAnchor(divider->trailingAnchor()),
        earningsBoxView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        assetsCaption->topAnchor().constraintEqualToAnchor(assetsBox->topAnchor(), 8),
        assetsCaption->centerXAnchor().constraintEqualToAnchor(assetsBox->centerXAnchor()),
        totalAssetsLabel->centerXAnchor().constraintEqualToAnchor(assetsBox->centerXAnchor()),
        totalAssetsLabelBottomMarginConstraint,
        totalAssetsLabel->topAnchor().constraintGreaterThanOrEqualToAnchor(
            assetsCaption->bottomAnchor()),
        earningsCaption->topAnchor().constraintEqualToAnchor(earningsBoxView->topAnchor(), 8),
        earningsCaption->centerXAnchor().constraintEqualToAnchor(earningsBoxView->centerXAnchor()),
        totalEarningsLabel->centerXAnchor().constraintEqualToAnchor(
            earningsBoxView->centerXAnchor()),
        totalEarningsLabelBottomMarginConstraint,
        totalEarningsLabel->topAnchor().constraintGreaterThanOrEqualToAnchor(
            earningsCaption->bottomAnchor()),
        bottomTotalAssertsContainerViewLayoutConstraint,
        bottomTotalEarningsContainerViewLayoutConstraint,
        experienceGodLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        content->trailingAnchor().constraintEqualToAnchor(experienceGodLabel->trailingAnchor(), 15),
        bottomExperienceGodLabelLayoutConstraint,
        experienceGodLabel->heightAnchor().constraintEqualToConstant(16),
    });
    experienceGodLabel->setTextAlignment(TextAlignment::Center);

    // The buttons belong to the cell's view tree and hold these blocks, so the blocks keep a weak
    // reference; a strong one would keep the cell alive through its own buttons.
    std::weak_ptr<QVHomeEarningsCell> weak =
        std::static_pointer_cast<QVHomeEarningsCell>(shared_from_this());
    // Takes the handler as a member pointer so that the four buttons share one way of wiring. A
    // tap that arrives after the cell is gone does nothing.
    auto wire = [&](const std::shared_ptr<Button>& button, void (QVHomeEarningsCell::*handler)()) {
        button->addTarget(
            std::weak_ptr<const void>(weak.lock()),
            [weak, handler](Control&) {
                if (auto self = weak.lock()) ((*self).*handler)();
            },
            ControlEventTouchUpInside);
    };
    wire(backgroundButtonList[0], &QVHomeEarningsCell::handleYesterdayEarningsButtonEvent);
    wire(backgroundButtonList[1], &QVHomeEarningsCell::handleTotalAssetsButtonEvent);
    wire(backgroundButtonList[2], &QVHomeEarningsCell::handleTotalEarningsButtonEvent);
    wire(showHiddenAmountButton, &QVHomeEarningsCell::showHiddenAction);
    // Has to come last: it writes to the buttons, the constraints and the note made above.
    awakeFromNib();
}

void QVHomeEarningsCell::awakeFromNib() {
    const auto dot = platform::media::Image::named("button_dot");
    for (const auto& button : backgroundButtonList) {
        // The dot picture is set for the pressed and selected states and not for the normal one,
        // so the figures underneath show through until a button is touched.
        button->setBackgroundImage(dot, ControlStateHighlighted);
        button->setBackgroundImage(dot, ControlStateSelected);
    }
    // One shift for all three constants, so that divider, yesterday area and picture move
    // together. With a uiScale() of 1 the default class gets 144 - 10 = 134 for the divider and
    // 135 for the area and the picture.
    const double d = -10 * QVDeviceInfo::uiScale();
    double line = 144, container = 145, image = 145;
    switch (earningsSizeClass()) {
        case KQVDeviceScreenSize4S:
            line = 109, container = 110, image = 110;
            break;
        case KQVDeviceScreenSize5S:
            line = container = image = 130;
            break;
        case KQVDeviceScreenSize6Plus:
            line = container = image = 163;
            break;
        default:
            break;
    }
    verLineTopLayoutConstraint->setConstant(line + d);
    heightYesterdayEarningsContainerView->setConstant(container + d);
    animationImageViewHeight->setConstant(image + d);
    const auto type = earningsSizeClass();
    // Replaces the size of 12 given in init. The note's height stays fixed at 16 points on every
    // class, so a larger font would need that constraint raised too.
    experienceGodLabel->setFont(
        Font::systemFont(type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S ? 11 : 12));
    showHiddenAmountButton->setHidden(false);
}

// ---- Eye

void QVHomeEarningsCell::setIsHiddenAmount(bool hidden) {
    // Changes the flag and the button's picture but redraws no amount. Figures already on show
    // keep their text until their setters are called again.
    isHiddenAmount_ = hidden;
    showHiddenAmountButton->setImage(
        platform::media::Image::named(hidden ? "home_hidden_amount" : "home_show_amount"),
        ControlStateNormal);
}

void QVHomeEarningsCell::showHiddenAction() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The new state is worked out once and used for the event code, the picture, the flag and the
    // stored setting, so that all four agree: hiding reports homepage01015, showing homepage01014.
    const bool hide = !isHiddenAmount_;
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent(hide ? "homepage01015" : "homepage01014");
    showHiddenAmountImageView->setImage(
        platform::media::Image::named(hide ? "home_hidden_amount" : "home_show_amount"));
    isHiddenAmount_ = hide;
    // The stored value is true when the amounts are hidden, so code that reads this key must take
    // true as hidden.
    defaults.setBool(hide, KQVShowHomeAmountKey);
    defaults.synchronize();
    // Comes after the flag is switched and saved, so an owner that answers by setting the amounts
    // again gets them drawn in the new state.
    if (homeEarningsEventBlock_) homeEarningsEventBlock_(4);
}

// The number names the tapped area to the owner: 0 yesterday's earnings, 1 total assets, 2 total
// earnings, and 4 the eye in showHiddenAction. Without a block the tap is dropped.
void QVHomeEarningsCell::handleYesterdayEarningsButtonEvent() {
    if (homeEarningsEventBlock_) homeEarningsEventBlock_(0);
}

void QVHomeEarningsCell::handleTotalAssetsButtonEvent() {
    if (homeEarningsEventBlock_) homeEarningsEventBlock_(1);
}

void QVHomeEarningsCell::handleTotalEarningsButtonEvent() {
    if (homeEarningsEventBlock_) homeEarningsEventBlock_(2);
}

// ---- Hidden texts

AttributedString QVHomeEarningsCell::getAttributedStringWithStarFont(const Font& starFont,
                                                                     double starLineOffset) {
    TextAttributes attributes;
    attributes.font = starFont;
    // A negative offset draws the star text below the normal baseline; the callers pass a value
    // fitted to their font size and screen class.
    attributes.baselineOffset = starLineOffset;
    return AttributedString(QVHomeStar, attributes);
}

const AttributedString& QVHomeEarningsCell::hiddenYesterdayString() {
    // The string depends on nothing but the screen class and scale, so it is built on the first
    // hidden draw and reused for the life of the cell.
    if (!hiddenYesterdayString_) {
        double offset = -13;
        switch (earningsSizeClass()) {
            case KQVDeviceScreenSize4S:
                offset = -4;
                break;
            case KQVDeviceScreenSize5S:
                offset = -6;
                break;
            case KQVDeviceScreenSize6Plus:
                offset = -15;
                break;
            default:
                break;
        }
        hiddenYesterdayString_ = getAttributedStringWithStarFont(
            QVFont::hiraginoFontSize(50 * QVDeviceInfo::uiScale()), offset);
    }
    return *hiddenYesterdayString_;
}

const AttributedString& QVHomeEarningsCell::hiddenTotalString() {
    if (!hiddenTotalString_) {
        double offset = -5;
        if (earningsSizeClass() == KQVDeviceScreenSize4S) offset = -4;
        if (earningsSizeClass() == KQVDeviceScreenSize6Plus) offset = -6;
        // The stars take the same 27 × S as the digits in drawTotal, so hiding a total does not
        // change its font size.
        hiddenTotalString_ = getAttributedStringWithStarFont(
            QVFont::hiraginoFontSize(27 * earningsScaleS()), offset);
    }
    return *hiddenTotalString_;
}

// ---- Amounts

void QVHomeEarningsCell::setYesterdayEarnings(const std::string& yesterdayEarnings) {
    // While hidden, the amount passed in is not kept: yesterdayEarnings_ stays at the last visible
    // one, so the owner has to set the figure again after the eye is opened. When visible, an
    // empty text is stored but leaves the label as it was.
    if (isHiddenAmount_) {
        yesterdayEarningsLabel->setAttributedText(hiddenYesterdayString());
    } else {
        yesterdayEarnings_ = yesterdayEarnings;
        if (!yesterdayEarnings.empty()) updateText();
    }
    earningsWhiteShadow(yesterdayEarningsLabel);
}

// Styles the whole text first and the "元" last, because the later font has to win over its range.
// The ranges are in UTF-16 units, as firstYuanRange returns them.
void QVHomeEarningsCell::updateText() {
    const std::string& text = yesterdayEarnings_;
    AttributedString styled(text);
    TextAttributes gold;
    gold.foregroundColor = QVColor::colorWithValue(kEarningsGold);
    styled.addAttributes(gold, TextRange{0, styled.length()});
    const auto type = earningsSizeClass();
    const double s = earningsScaleS();
    const auto yuan = firstYuanRange(text);
    const std::size_t count = earningsCharacterCount(text);
    if (!yuan) {
        // A word rather than an amount: one font throughout.
        const double size = type == KQVDeviceScreenSize4S   ? 22
                            : type == KQVDeviceScreenSize5S ? 43 * s
                                                            : 46 * s;
        styled.addAttributes(earningsFont(QVFont::fzzhengRegularFontSize(size)),
                             TextRange{0, styled.length()});
    } else if (type == KQVDeviceScreenSize4S) {
        // The count includes the point and the "元": "123.45元" has 7 and gets 45, "1234.56元" has 8
        // and gets 40.
        styled.addAttributes(earningsFont(QVFont::aileronThinFontSize(count < 8 ? 45 : 40)),
                             TextRange{0, styled.length()});
        styled.addAttributes(earningsFont(Font::systemFont(14)), *yuan);
    } else {
        // One factor shrinks digits and unit together as the text grows. With S = 1, "12.34元" (6)
        // uses 0.99, so 74.25 and 29.7; "123.45元" (7) uses 0.89, so 66.75 and 26.7; "1234.56元" (8)
        // uses 0.74, so 55.5 and 22.2. Longer texts shrink no further.
        double f = s - 0.01;
        if (count >= 8)
            f -= 0.25;
        else if (count == 7)
            f -= 0.1;
        styled.addAttributes(earningsFont(QVFont::aileronThinFontSize(75 * f)),
                             TextRange{0, styled.length()});
        styled.addAttributes(earningsFont(Font::systemFont(30 * f)), *yuan);
    }
    yesterdayEarningsLabel->setAttributedText(styled);
}

std::string QVHomeEarningsCell::totalText(const std::string& amount) {
    // The form a count-up ends in ("11,001.25元"), so a total never changes its look between
    // a reload that counts and one that does not. A text that is no amount stays as sent.
    std::string plain = amount;
    // Everything from the first "元" on is cut before parsing and one "元" is put back after
    // grouping, so "11001.25元" and a bare "11001.25" both come out as "11,001.25元".
    if (const auto yuan = plain.find("元"); yuan != std::string::npos) plain.erase(yuan);
    const auto money = QVMoney::parse(plain);
    return money ? money->groupedText() + "元" : amount;
}

void QVHomeEarningsCell::drawTotal(const std::shared_ptr<Label>& label, const std::string& amount) {
    const double s = earningsScaleS();
    const std::string text = totalText(amount);
    AttributedString styled(text);
    // The sizes 27 × S and 15 × S are repeated in the attributes setTotalAssets hands to the
    // count-up. Change them together, or a total will look different depending on how it was
    // drawn.
    styled.addAttributes(earningsFont(QVFont::aileronThinFontSize(27 * s)),
                         TextRange{0, styled.length()});
    if (auto yuan = firstYuanRange(text))
        styled.addAttributes(earningsFont(Font::systemFont(15 * s)), *yuan);
    TextAttributes gold;
    gold.foregroundColor = QVColor::colorWithValue(kEarningsGold);
    styled.addAttributes(gold, TextRange{0, styled.length()});
    label->setAttributedText(styled);
}

std::shared_ptr<platform::NumberFormatter> QVHomeEarningsCell::animationNumberFormatter() {
    if (!animationNumberFormatter_) {
        // Made once and shared by later count-ups. The pattern groups by thousands and keeps two
        // decimals, so 1234.5 shows as 1,234.50 while the digits run.
        animationNumberFormatter_ = std::make_shared<platform::NumberFormatter>();
        animationNumberFormatter_->setPattern("###,##0.00;");
    }
    return animationNumberFormatter_;
}

void QVHomeEarningsCell::setTotalAssets(const std::optional<std::string>& totalAssets) {
    const std::string next = totalAssets.value_or("");
    if (isHiddenAmount_) {
        // A count-up still running would write its next number over the stars, so it is stopped
        // first. The early return leaves totalAssets_ at the last visible total, and the next
        // visible call compares against that one.
        UILabelQVAnimation::stopTimer(totalAssetsLabel);
        totalAssetsLabel->setAttributedText(hiddenTotalString());
        earningsWhiteShadow(totalAssetsLabel);
        return;
    }
    // The first total is drawn at once, since there is none to compare it with, and so is an
    // unchanged one. A reload with the same figure therefore does not set the digits running.
    bool countUp = !totalAssets_.empty() && totalAssets_ != next;
    if (countUp) {
        const auto state = earningsGuideState();
        const std::string guideTwo = QVUserAccount::sharedUserAccount().userId() + "2";
        // A changed total still does not count up from a label that reads "0.00元", unless the
        // stored guide state is the user id followed by 2; for the id "17" that is "172". A label
        // showing stars passes the second test, so a total that changed while hidden counts up
        // when shown.
        countUp = (state && *state == guideTwo) || totalAssetsLabel->text() != kEarningsZeroAmount;
    }
    if (countUp) {
        const double s = earningsScaleS();
        QVLabelAttributes attributes{QVFont::aileronThinFontSize(27 * s), Font::systemFont(15 * s),
                                     QVColor::colorWithValue(kEarningsGold)};
        // Runs from "0.00元" to the new total over 2 s, not from the previous total, which serves
        // only to tell whether anything changed.
        UILabelQVAnimation::qv_homeNumberLabelAnimatedBeginAmount(
            totalAssetsLabel, kEarningsZeroAmount, next, kEarningsCountUpDuration,
            animationNumberFormatter(), attributes);
    } else if (!next.empty()) {
        drawTotal(totalAssetsLabel, next);
    } else {
        totalAssetsLabel->setText("");
    }
    // Updated after the comparison above, which needs the previous total.
    totalAssets_ = next;
    earningsWhiteShadow(totalAssetsLabel);
}

void QVHomeEarningsCell::setTotalEarnings(const std::optional<std::string>& totalEarnings) {
    if (isHiddenAmount_) {
        totalEarningsLabel->setAttributedText(hiddenTotalString());
    } else {
        // Unlike total assets, this figure is redrawn without a count-up. A missing or empty value
        // is stored but leaves the label's text alone, and while hidden the stored value is not
        // touched.
        totalEarnings_ = totalEarnings.value_or("");
        if (!totalEarnings_.empty()) drawTotal(totalEarningsLabel, totalEarnings_);
    }
    earningsWhiteShadow(totalEarningsLabel);
}

void QVHomeEarningsCell::setExperienceGoldItem(std::shared_ptr<QVHomeExperienceGlodItem> item) {
    experienceGoldItem_ = std::move(item);
    std::string text;
    if (experienceGoldItem_) {
        // The item brings one text for each state of the eye, and the choice is made now, so the
        // item has to be set again after the eye changes. A missing item or text ends up as the
        // single space below.
        text = (isHiddenAmount_ ? experienceGoldItem_->experienceGoldDescriptionHidden
                                : experienceGoldItem_->experienceGoldDescriptionNormal)
                   .value_or("");
    }
    // A single space keeps the line's height.
    experienceGodLabel->setText(text.empty() ? " " : text);
}

// ---- Status area

QVCountTimeTimer& QVHomeEarningsCell::animationTimeTimer() {
    // A new timer has no callback yet; animationWithImageArray gives it one, while
    // setHomeEarningsItem sets the interval and starts or stops it.
    if (!animationTimeTimer_) animationTimeTimer_ = std::make_unique<QVCountTimeTimer>();
    return *animationTimeTimer_;
}

const std::vector<platform::media::ImagePtr>& QVHomeEarningsCell::walletImagesArray() {
    if (!walletImagesArray_) {
        // The empty list is put in place before loading, so even a run that finds no picture
        // counts as done and is not repeated.
        walletImagesArray_.emplace();
        // A picture that cannot be loaded is left out, so the list may be shorter than six and the
        // later ones move up. The animation checks its index for that reason.
        for (int i = 1; i <= 6; ++i)
            if (auto image =
                    platform::media::Image::named("homeEarningStatus_wallet" + std::to_string(i)))
                walletImagesArray_->push_back(image);
    }
    return *walletImagesArray_;
}

void QVHomeEarningsCell::setHomeEarningsItem(const std::shared_ptr<QVHomeEarningsItem>& item) {
    if (!item) return;
    // When both labels already show these texts the call ends here, which keeps a repeated fill
    // from restarting the wallet animation at its first step. The test looks at the two texts, not
    // at the status.
    if (topDescriptionLabel->text() == item->earningsStatusTitle &&
        bottomDescriptionLabel->text() == item->earningsStatusDescription)
        return;
    homeEarningsItem_ = item;
    auto& timer = animationTimeTimer();
    // The timer is set up and started before the status is looked at. Statuses 0, 1, 3 and 4 stop
    // it again below, and 2, 5 and 6 give it a new callback and start it once more.
    timer.setTimeInterval(kEarningsFrameInterval);
    timer.setIsOpen(true);
    const auto status = item->earningsStatus;
    switch (status) {
        case 0:
        case 1:
            // For 0 and 1 the status area keeps its present texts and picture; just the animation
            // ends.
            timer.setIsOpen(false);
            return;
        case 3:
        case 4:
            // These two show a still picture, so the timer has to stop, or the next tick would
            // replace it with a wallet frame within 0.15 s.
            timer.setIsOpen(false);
            animationImageView->setImage(
                platform::media::Image::named(status == 3 ? "homeWallet" : "homeNoEarning"));
            break;
        case 2:
        case 5:
        case 6:
            animationWithImageArray(walletImagesArray());
            break;
        default:
            // Restarted above with the tick it last had.
            return;
    }
    topDescriptionLabel->setTextAlignment(TextAlignment::Left);
    bottomDescriptionLabel->setTextAlignment(TextAlignment::Left);
    // Only statuses 2 to 6 get this far, as the first switch returns for all others. A new status
    // needs a case in both switches.
    switch (status) {
        case 2:
            handleHomeEarningsStatusExperienceGoldCalculatingAndEarningTomorrowEventWithItem(item);
            break;
        case 3:
            handleHomeEarningsStatusMakeMoneyForInvestmentEventWithItem(item);
            break;
        case 4:
            handleHomeEarningsStatusNoEarningsEventWithItem(item);
            break;
        case 5:
            handleHomeEarningsStatusEarningsTomorrowEventWithItem(item);
            break;
        case 6:
            handleHomeEarningsStatusEarningCalculatingShowTomorrowEventWithItem(item);
            break;
        default:
            break;
    }
}

void QVHomeEarningsCell::animationWithImageArray(
    const std::vector<platform::media::ImagePtr>& images) {
    std::weak_ptr<QVHomeEarningsCell> weak =
        std::static_pointer_cast<QVHomeEarningsCell>(shared_from_this());
    auto& timer = animationTimeTimer();
    // The block keeps its own copy of the pictures and a counter of its own, so a new call starts
    // counting from 0. The counter sits behind a shared pointer because the lambda is not mutable
    // and copies of it have to go on with the same count.
    timer.setCountTimeCallBackBlock(
        [weak, images, tick = std::make_shared<std::size_t>(0)](QVCountTimeTimer&, double) {
            auto self = weak.lock();
            if (!self) return;
            ++*tick;
            // The counter is raised before use, so the steps run 1, 2, 3, 4, 5, 0: with all six
            // loaded, the first tick shows wallet2 and the sixth wallet1. If just five are loaded,
            // step 5 has no picture and the one before stays up for another 0.15 s.
            const std::size_t index = *tick % 6;
            if (index < images.size()) self->animationImageView->setImage(images[index]);
        });
    // The new tick takes effect at the next start.
    timer.setIsOpen(true);
}

namespace {

void earningsStatusText(const std::shared_ptr<Label>& label, double size, const std::string& text,
                        double spacing) {
    // Without a styled string the text is set plainly, so the label still gets its words, though
    // not the size and spacing asked for here.
    if (auto styled = QVMutableString::getAttributedStringWithFontSize(size, text, 0, spacing))
        label->setAttributedText(*styled);
    else
        label->setText(text);
}

}  // namespace

void QVHomeEarningsCell::
    handleHomeEarningsStatusExperienceGoldCalculatingAndEarningTomorrowEventWithItem(
        const std::shared_ptr<QVHomeEarningsItem>& item) {
    const double w = QVDeviceInfo::uiScaleForWidth();
    earningsStatusText(topDescriptionLabel, 20 * w, item->earningsStatusTitle, 1);
    const std::string& description = item->earningsStatusDescription;
    if (!description.empty()) {
        const std::string expected = item->earningsExpectedAmount.value_or("");
        const std::size_t length = earningsCharacterCount(expected);
        // The length decides how tightly the line is set. With a width scale of 1, "1.23" (4)
        // gives 15 and 20 with spacing 2, "12.34" (5) the same sizes with spacing 1, and "123.45"
        // (6) or longer 13 and 18 with spacing 2.
        double textSize = 15 * w, amountSize = 20 * w, spacing = length == 5 ? 1 : 2;
        if (length >= 6) textSize = 13 * w, amountSize = 18 * w, spacing = 2;
        auto styled =
            QVMutableString::getAttributedStringWithFontSize(textSize, description, 0, spacing);
        // An empty amount is ruled out first, because find would report it at position 0 and the
        // styling below would get a range of length 0.
        const auto at = expected.empty() ? std::string::npos : description.find(expected);
        if (styled && at != std::string::npos) {
            // The amount stands out from its sentence in the thin digit font at a larger size. Its
            // kern of 0 takes back the letter spacing given to the whole line, and the offset
            // lowers it by one point.
            TextAttributes amount;
            amount.font = QVFont::aileronThinFontSize(amountSize);
            amount.baselineOffset = -1;
            amount.kern = 0;
            // The byte position is turned into UTF-16 units. In "预计收益12.34元" the amount is found
            // at byte 12, which is unit 4, so the range is {4, 5}. Only the first occurrence is
            // styled.
            styled->addAttributes(
                amount, TextRange{platform::utf16Length(description.substr(0, at)), length});
        }
        if (styled) bottomDescriptionLabel->setAttributedText(*styled);
    }
    const bool small = earningsSizeClass() == KQVDeviceScreenSize4S;
    // The smallest class uses a fixed 30, since its picture area is much lower; the others scale
    // 45 with the screen width.
    topDescriptionTopMargin->setConstant(small ? 30 : 45 * w);
    bottomDesLabelTopMargin->setConstant(13 * w);
}

void QVHomeEarningsCell::handleHomeEarningsStatusMakeMoneyForInvestmentEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>& item) {
    const double w = QVDeviceInfo::uiScaleForWidth();
    // Title and description share one size here and differ in letter spacing, 3.5 against 2. The
    // gap between them is set to 10 × w further down, less than the 13 × w of statuses 2 and 6.
    earningsStatusText(topDescriptionLabel, 20 * w, item->earningsStatusTitle, 3.5);
    earningsStatusText(bottomDescriptionLabel, 20 * w, item->earningsStatusDescription, 2);
    const bool small = earningsSizeClass() == KQVDeviceScreenSize4S;
    topDescriptionTopMargin->setConstant(small ? 30 : 45 * w);
    bottomDesLabelTopMargin->setConstant(10 * w);
}

void QVHomeEarningsCell::handleHomeEarningsStatusNoEarningsEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>& item) {
    const double w = QVDeviceInfo::uiScaleForWidth();
    earningsStatusText(topDescriptionLabel, 34 * w, item->earningsStatusTitle, 6);
    // These margins are in plain points per screen class and are not multiplied by the width
    // scale, although the title's size of 34 is. The default of 45 also serves the 375 × 812
    // class.
    double top = 45;
    switch (earningsSizeClass()) {
        case KQVDeviceScreenSize4S:
            top = 33;
            break;
        case KQVDeviceScreenSize5S:
            top = 41;
            break;
        case KQVDeviceScreenSize6Plus:
            top = 50;
            break;
        default:
            break;
    }
    topDescriptionTopMargin->setConstant(top);
}

void QVHomeEarningsCell::handleHomeEarningsStatusEarningsTomorrowEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>& item) {
    const double w = QVDeviceInfo::uiScaleForWidth();
    earningsStatusText(topDescriptionLabel, 23 * w, item->earningsStatusTitle, 1.5);
    // The title starts lower here than under the other statuses: 60 × w against 45 × w or 46 × w,
    // and 45 against 30 or 33 on the smallest class.
    topDescriptionTopMargin->setConstant(earningsSizeClass() == KQVDeviceScreenSize4S ? 45
                                                                                      : 60 * w);
}

void QVHomeEarningsCell::handleHomeEarningsStatusEarningCalculatingShowTomorrowEventWithItem(
    const std::shared_ptr<QVHomeEarningsItem>& item) {
    const double w = QVDeviceInfo::uiScaleForWidth();
    earningsStatusText(topDescriptionLabel, 20 * w, item->earningsStatusTitle, 3);
    // The spacing runs against the screen size: 1 on the two small classes, 0.7 by default and 0.5
    // on the largest, while the font grows with the width scale.
    double spacing = 0.7;
    switch (earningsSizeClass()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            spacing = 1;
            break;
        case KQVDeviceScreenSize6Plus:
            spacing = 0.5;
            break;
        default:
            break;
    }
    earningsStatusText(bottomDescriptionLabel, 16 * w, item->earningsStatusDescription, spacing);
    const bool small = earningsSizeClass() == KQVDeviceScreenSize4S;
    // Both margins are written again although status 2 uses nearly the same ones, because the
    // constraints are shared and still hold what the previous status left in them.
    topDescriptionTopMargin->setConstant(small ? 30 : 46 * w);
    bottomDesLabelTopMargin->setConstant(13 * w);
}
