/*
 * Builds two table rows in code and fills them from a percentage text. In both, init makes the
 * views and constraints and then calls awakeFromNib, which relies on them. The logged-in row
 * styles its text in two sizes and moves the label so that the baseline stays put. The visitor row
 * either writes the digits straight into its labels or, while the account's flag is set, only
 * stores the text and leaves the digits to the timer, which the notification starts and which
 * clears the flag at the end. The flag belongs to the shared account, so one row's finished roll
 * changes how other visitor rows take their text.
 */
#include "QVHome/View/QVHomeSevenDayYieldCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

// Posted by the launch cover when it has gone and no user is logged in.
constexpr const char* kSevenDayYieldRollNotification = "KQVSevenDayYieldAnimationNotification";
constexpr const char* kSevenDayYieldBubbleImage = "newInterest_sevenDayYield";
constexpr std::uint32_t kSevenDayYieldGold = 0xFFC8A556;
// The yield's baseline lies this far under the top the layout gives it.
constexpr double kSevenDayYieldBaselineDrop = 40;

// S: the width scale on the 375 × 812 class, the height scale on the others.
double sevenDayYieldScale() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX
               ? QVDeviceInfo::uiScaleForWidth()
               : QVDeviceInfo::uiScale();
}

// A text of the form d.dd%: five characters, "." second and "%" last.
bool isRollingYieldText(const std::string& text) {
    // Only the length, the point and the sign are tested, not the digits, so code that turns a
    // unit into an index checks its range first. "4.56%" passes; "12.34%" has six units and does
    // not.
    const auto units = platform::toUtf16(text);
    return units.size() == 5 && units[1] == u'.' && units[4] == u'%';
}

// Takes the content's bounds as they are now and follows them by autoresizing, so the content's
// frame has to be set before this is called. Added after the figures and the bubble, the button
// lies over them and gets their taps.
std::shared_ptr<Button> sevenDayYieldBackgroundButton(const std::shared_ptr<View>& content) {
    auto button = View::make<Button>(content->bounds());
    button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    button->setAccessibilityIdentifier("homeSevenDayYieldButton");
    content->addSubview(button);
    return button;
}

// The bubble picture with its words on it.
std::shared_ptr<ImageView> sevenDayYieldBubble(const std::shared_ptr<View>& content) {
    // Only the words are placed here, by their centre and top; the caller must add the bubble's
    // own position, width and height.
    auto bubble = View::make<ImageView>();
    bubble->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(bubble);
    auto words = View::make<Label>();
    words->setTranslatesAutoresizingMaskIntoConstraints(false);
    words->setText("七日年化");
    words->setFont(Font::systemFont(10));
    words->setTextColor(Color::white());
    words->setTextAlignment(TextAlignment::Center);
    bubble->addSubview(words);
    LayoutConstraint::activateConstraints({
        words->centerXAnchor().constraintEqualToAnchor(bubble->centerXAnchor()),
        words->topAnchor().constraintEqualToAnchor(bubble->topAnchor(), 2),
    });
    return bubble;
}

// The layer must not mask to its bounds, since the shadow falls outside them and would be cut off.
void sevenDayYieldShadow(const std::shared_ptr<Label>& label, Size offset, double opacity) {
    auto& layer = label->layer();
    layer.setShadowColor(Color::black());
    layer.setShadowOffset(offset);
    layer.setShadowOpacity(opacity);
    layer.setMasksToBounds(false);
}

}  // namespace

// ---- Logged in

QVHomeSevenDayYieldCell::QVHomeSevenDayYieldCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The interface file: the yield centred, its baseline 40 points under the top constraint,
// the bubble picture over its upper left, a tap area over the whole row.
void QVHomeSevenDayYieldCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(QVColor::colorWithValue(0xFF2B2B2B));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    setClipsToBounds(true);
    auto content = contentView();
    content->setFrame(bounds());

    sevenDayYieldLabel = View::make<Label>();
    sevenDayYieldLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    sevenDayYieldLabel->setTextColor(QVColor::colorWithValue(kSevenDayYieldGold));
    sevenDayYieldLabel->setTextAlignment(TextAlignment::Center);
    sevenDayYieldLabel->setAccessibilityIdentifier("homeSevenDayYieldLabel");
    content->addSubview(sevenDayYieldLabel);
    bubbleImageView = sevenDayYieldBubble(content);
    backgroundButton = sevenDayYieldBackgroundButton(content);

    // The top the layout gives the yield: its baseline lies a fixed drop under it.
    auto yieldTop = View::make<View>();
    // An invisible, zero-sized marker between the row's top and the label. It keeps two offsets
    // apart: awakeFromNib moves the marker for the screen class, while setSevenDayYield changes
    // the label's distance from it for the font. With 22 here and a drop of 40 the baseline lies
    // 62 points under the row's top. The marker is added above the button, so it takes no touches.
    yieldTop->setTranslatesAutoresizingMaskIntoConstraints(false);
    yieldTop->setUserInteractionEnabled(false);
    content->addSubview(yieldTop);
    sevenDayYieldLabelTopConstraint =
        yieldTop->topAnchor().constraintEqualToAnchor(content->topAnchor(), 22);
    // Placed by the box's bottom, a descent under the baseline: the box is as tall as the
    // line, and a box ending at the baseline lifts the figures out of the row's top.
    yieldBottom_ = sevenDayYieldLabel->bottomAnchor().constraintEqualToAnchor(
        yieldTop->topAnchor(), kSevenDayYieldBaselineDrop - sevenDayYieldLabel->font().descender());
    LayoutConstraint::activateConstraints({
        yieldTop->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        yieldTop->widthAnchor().constraintEqualToConstant(0),
        yieldTop->heightAnchor().constraintEqualToConstant(0),
        yieldBottom_,
    });
    // The centre is a wish, and the trailing limit against the label is the rule. At -80 with a
    // width of 65 the bubble ends 47.5 points left of the middle, so a label wider than 95 points
    // pushes it further left.
    bubbleImageViewXLayoutConstraint =
        bubbleImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor(), -80);
    bubbleImageViewWidthLayoutConstraint =
        bubbleImageView->widthAnchor().constraintEqualToConstant(65);
    topBubbleImageViewLayoutConstraint =
        bubbleImageView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 8);
    // The bubble keeps to the left of the yield's figures, whatever the screen's width.
    bubbleImageViewXLayoutConstraint->setPriority(LayoutPriorityDefaultHigh);
    LayoutConstraint::activateConstraints({
        sevenDayYieldLabelTopConstraint,
        sevenDayYieldLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        bubbleImageView->trailingAnchor().constraintLessThanOrEqualToAnchor(
            sevenDayYieldLabel->leadingAnchor()),
        bubbleImageViewXLayoutConstraint,
        bubbleImageViewWidthLayoutConstraint,
        bubbleImageView->heightAnchor().constraintEqualToConstant(22),
        topBubbleImageViewLayoutConstraint,
    });

    // Needs the cell to be owned by a shared_ptr already, so init cannot be called from the
    // constructor. The handler holds the cell weakly because the cell owns the button, and a
    // strong capture would keep both alive for good.
    std::weak_ptr<QVHomeSevenDayYieldCell> weak =
        std::static_pointer_cast<QVHomeSevenDayYieldCell>(shared_from_this());
    backgroundButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleBackgroundButtonEvent();
        },
        ControlEventTouchUpInside);
    // Last, because it changes a constraint made above.
    awakeFromNib();
}

// Registers once; further calls return at the check. The factory makes a new cell each time it is
// called, so cells share no views.
void QVHomeSevenDayYieldCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeSevenDayYieldCell>()};
    });
}

// Static, so that the height can be had without a cell; init uses the same value for the frame.
// Scaled heights are rounded up to whole points: at a scale of 1.1, 96 gives 105.6 and so 106.
double QVHomeSevenDayYieldCell::cellHeight() {
    const double h = QVDeviceInfo::uiScale();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return std::ceil(100 * h);
        case KQVDeviceScreenSize5S:
            return 74;
        case KQVDeviceScreenSizeX:
            return 108;
        default:
            return std::ceil(96 * h);
    }
}

// Lowers the marker by 3 points in the 74-point row: the baseline then lies at 25 + 40 = 65, which
// leaves 9 points below it.
void QVHomeSevenDayYieldCell::awakeFromNib() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S)
        sevenDayYieldLabelTopConstraint->setConstant(25);
}

// Splits the text at the first per-cent sign: what stands before it gets the large font, the sign
// and anything after it the small one. A text without the sign, the empty one included, is shown
// plainly in the label's font.
void QVHomeSevenDayYieldCell::setSevenDayYield(const std::string& sevenDayYield) {
    sevenDayYield_ = sevenDayYield;
    const auto percent = sevenDayYield.find('%');
    if (!sevenDayYield.empty() && percent != std::string::npos) {
        double f = sevenDayYieldScale();
        // With a scale of 1 this gives 0.96, so the fonts become 62.4 and 28.8 instead of 65 and
        // 30.
        if (QVDeviceInfo::screenHeight() == 568) f -= 0.04;
        // A new string replaces the former one, so no attributes of an earlier text survive in a
        // reused cell.
        auto& text = sevenDayYieldMutableAttributedString.emplace(sevenDayYield);
        // find counts bytes while the attribute ranges count UTF-16 units, hence the conversion.
        // For "4.56%" head is 4: units 0 to 3 are large and the one left is small.
        const auto head = utf16Length(sevenDayYield.substr(0, percent));
        TextAttributes colour;
        colour.foregroundColor = QVColor::colorWithValue(kSevenDayYieldGold);
        text.addAttributes(colour, TextRange{0, text.length()});
        TextAttributes big;
        big.font = QVFont::aileronUltraLightFontSize(65 * f);
        text.addAttributes(big, TextRange{0, head});
        TextAttributes small;
        small.font = QVFont::aileronUltraLightFontSize(30 * f);
        text.addAttributes(small, TextRange{head, text.length() - head});
        sevenDayYieldLabel->setAttributedText(text);
        // Both sizes stand on one baseline and the larger reaches further below it, so its
        // descender decides where the box ends. The descender is negative: at -12 the constant is
        // 52, and the baseline, 12 above the box's bottom, is again 40 under the marker.
        yieldBottom_->setConstant(kSevenDayYieldBaselineDrop - big.font->descender());
    } else {
        sevenDayYieldLabel->setText(sevenDayYield);
        // Set again here because the cell may still carry the offset of the large font from an
        // earlier percentage.
        yieldBottom_->setConstant(kSevenDayYieldBaselineDrop -
                                  sevenDayYieldLabel->font().descender());
    }
    sevenDayYieldShadow(sevenDayYieldLabel, Size{0.5, 1}, 1);
}

void QVHomeSevenDayYieldCell::handleBackgroundButtonEvent() {
    // The block is optional, and calling an empty std::function would throw.
    if (homeSevenDayYieldButtonBlock) homeSevenDayYieldButtonBlock();
}

// ---- Visitor

QVHomeSevenDayYieldUnloginCell::QVHomeSevenDayYieldUnloginCell(TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// The pointer is null if the roll has already ended; otherwise the clock is stopped before it
// goes.
QVHomeSevenDayYieldUnloginCell::~QVHomeSevenDayYieldUnloginCell() {
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
}

// The interface file: five labels in a row ("0", ".", "0", "0", "%") inside the yield view,
// the single "--" label in its place (hidden), the bubble and a tap area.
void QVHomeSevenDayYieldUnloginCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setClipsToBounds(true);
    setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    content->setFrame(bounds());

    sevenDayYieldView = View::make<View>();
    sevenDayYieldView->setTranslatesAutoresizingMaskIntoConstraints(false);
    sevenDayYieldView->setAccessibilityIdentifier("homeSevenDayYieldView");
    content->addSubview(sevenDayYieldView);
    // These show until a text is written or the roll begins. The point and the sign keep their
    // text from here, since later writes touch only units that are digits.
    const char* initial[] = {"0", ".", "0", "0", "%"};
    std::shared_ptr<Label> previous;
    std::vector<LayoutConstraintPtr> constraints;
    // Each label starts where the one before it ends, and the last is tied to the view's trailing
    // edge below. The view is therefore as wide as its figures, and centring it centres the whole
    // number.
    for (int i = 0; i < 5; ++i) {
        auto label = View::make<Label>();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setText(initial[i]);
        label->setTextColor(Color::white());
        label->setAccessibilityIdentifier("homeSevenDayYieldDigit" + std::to_string(i));
        sevenDayYieldView->addSubview(label);
        // The baseline, not the box, rests on the view's bottom, so figures of different font
        // sizes stand on one line.
        constraints.push_back(
            label->lastBaselineAnchor().constraintEqualToAnchor(sevenDayYieldView->bottomAnchor()));
        constraints.push_back(
            previous ? label->leadingAnchor().constraintEqualToAnchor(previous->trailingAnchor())
                     : label->leadingAnchor().constraintEqualToAnchor(
                           sevenDayYieldView->leadingAnchor()));
        previous = label;
        sevenDayYieldLabelList.push_back(label);
    }
    // Stands in for the whole row of figures when the text does not have the rolling form;
    // setSevenDayYield shows one of the two and hides the other.
    sevenDayYieldLabel = View::make<Label>();
    sevenDayYieldLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    sevenDayYieldLabel->setFont(QVFont::aileronUltraLightFontSize(50));
    sevenDayYieldLabel->setTextColor(Color::white());
    sevenDayYieldLabel->setAccessibilityIdentifier("homeSevenDayYieldLabel");
    sevenDayYieldLabel->setHidden(true);
    content->addSubview(sevenDayYieldLabel);
    bubbleImageView = sevenDayYieldBubble(content);
    backgroundButton = sevenDayYieldBackgroundButton(content);

    sevenDayYieldViewCenterYConstraint =
        sevenDayYieldView->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor(), 0);
    // Gives way to the figures as in the logged-in row: at -72 and 65 wide the bubble ends 39.5
    // points left of the middle, so figures wider than 79 points push it left.
    bubbleImageViewXLayoutConstraint =
        bubbleImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor(), -72);
    bubbleImageViewWidthLayoutConstraint =
        bubbleImageView->widthAnchor().constraintEqualToConstant(65);
    bubbleImageViewTopConstraint =
        bubbleImageView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 8);
    // The bubble keeps to the left of the yield's figures, whatever the screen's width.
    bubbleImageViewXLayoutConstraint->setPriority(LayoutPriorityDefaultHigh);
    // The figures stand on the view's bottom and cast a shadow 5 points down, blurred over 3
    // more: on the lowest row (320x480) the view rises just enough to keep it inside the row.
    sevenDayYieldViewCenterYConstraint->setPriority(LayoutPriorityDefaultHigh);
    // The bottom limit is required and outranks the centring. Centred in a row of height R, the
    // 70-point view ends at R / 2 + 35, which passes R - 8 once R is under 86: in a row of 82 it
    // would end at 76, so it rises 2 points to 74.
    constraints.insert(
        constraints.end(),
        {
            sevenDayYieldView->bottomAnchor().constraintLessThanOrEqualToAnchor(
                content->bottomAnchor(), -8),
            bubbleImageView->trailingAnchor().constraintLessThanOrEqualToAnchor(
                sevenDayYieldView->leadingAnchor()),
            previous->trailingAnchor().constraintEqualToAnchor(sevenDayYieldView->trailingAnchor()),
            sevenDayYieldView->heightAnchor().constraintEqualToConstant(70),
            sevenDayYieldView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
            sevenDayYieldViewCenterYConstraint,
            sevenDayYieldLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
            sevenDayYieldLabel->centerYAnchor().constraintEqualToAnchor(
                sevenDayYieldView->centerYAnchor()),
            bubbleImageViewXLayoutConstraint,
            bubbleImageViewWidthLayoutConstraint,
            bubbleImageView->heightAnchor().constraintEqualToConstant(22),
            bubbleImageViewTopConstraint,
        });
    LayoutConstraint::activateConstraints(constraints);

    std::weak_ptr<QVHomeSevenDayYieldUnloginCell> weak =
        std::static_pointer_cast<QVHomeSevenDayYieldUnloginCell>(shared_from_this());
    backgroundButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleBackgroundButtonEvent();
        },
        ControlEventTouchUpInside);
    // Last, because it puts shadows on the labels made above.
    awakeFromNib();
}

void QVHomeSevenDayYieldUnloginCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeSevenDayYieldUnloginCell>()};
    });
}

// Unlike the logged-in row, this one has no fixed height for class 2, which takes the scaled
// default.
double QVHomeSevenDayYieldUnloginCell::cellHeight() {
    const double h = QVDeviceInfo::uiScale();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return std::ceil(102 * h);
        case KQVDeviceScreenSizeX:
            return 134;
        default:
            return std::ceil(96 * h);
    }
}

// Prepares what the setter and the roll depend on, so it has to run before either.
void QVHomeSevenDayYieldUnloginCell::awakeFromNib() {
    // The index must equal the digit, so the array is emptied first; a second call would otherwise
    // append ten more entries.
    numberArray.clear();
    for (int digit = 0; digit < 10; ++digit) numberArray.push_back(std::to_string(digit));
    for (const auto& label : sevenDayYieldLabelList) sevenDayYieldShadow(label, Size{3, 5}, 0.5);
    sevenDayYieldShadow(sevenDayYieldLabel, Size{3, 5}, 0.5);

    countTimeTimer_ = std::make_unique<QVCountTimeTimer>();
    countTimeTimer_->setTimeInterval(kRollInterval);
    // The cell owns the timer and the observer's token, so both callbacks hold it weakly; a tick
    // or notification that finds the cell gone does nothing.
    std::weak_ptr<QVHomeSevenDayYieldUnloginCell> weak =
        std::static_pointer_cast<QVHomeSevenDayYieldUnloginCell>(shared_from_this());
    countTimeTimer_->setCountTimeCallBackBlock([weak](QVCountTimeTimer&, double) {
        if (auto self = weak.lock()) self->rollStep();
    });
    animationObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        kSevenDayYieldRollNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->startTimer();
        });
}

// Font sizes are chosen by place: the first digit is the largest, the sign the smallest, and the
// rest lie between. At a scale of 1 that is 85, 50, 50, 50 and 46, with the first fixed at 60 on
// class 1. A font is set only where it differs, so a repeated pass leaves the labels untouched.
void QVHomeSevenDayYieldUnloginCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double h = QVDeviceInfo::uiScale();
    const std::size_t n = sevenDayYieldLabelList.size();
    for (std::size_t i = 0; i < n; ++i) {
        double size = 50 * h;
        if (i == 0)
            size = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 60 : 85 * h;
        else if (i + 1 == n)
            size = 46 * h;
        const auto font = QVFont::aileronUltraLightFontSize(size);
        if (!(sevenDayYieldLabelList[i]->font() == font)) sevenDayYieldLabelList[i]->setFont(font);
    }
}

void QVHomeSevenDayYieldUnloginCell::setSevenDayYield(const std::string& sevenDayYield) {
    // Copied first, since the member is overwritten before the comparison below. The new text is
    // stored ahead of every early return because the roll reads it from the member.
    const std::string previous = sevenDayYield_;
    sevenDayYield_ = sevenDayYield;
    if (!isRollingYieldText(sevenDayYield)) {
        sevenDayYieldView->setHidden(true);
        sevenDayYieldLabel->setHidden(false);
        sevenDayYieldLabel->setText("--");
        sevenDayYieldLabel->setTextColor(Color::white());
        return;
    }
    sevenDayYieldLabel->setHidden(true);
    sevenDayYieldView->setHidden(false);
    // The figures stay as they are, for instance at "0.00%", until the roll brings them to the
    // stored text.
    if (QVUserAccount::sharedUserAccount().isSevenDayYieldAnimated()) return;
    if (sevenDayYield == previous) return;
    const auto units = platform::toUtf16(sevenDayYield);
    // For "4.56%" this writes labels 0, 2 and 3. The range test also keeps the index into
    // numberArray between 0 and 9.
    for (std::size_t i = 0; i < units.size() && i < sevenDayYieldLabelList.size(); ++i)
        if (units[i] >= u'0' && units[i] <= u'9')
            sevenDayYieldLabelList[i]->setText(numberArray[units[i] - u'0']);
}

void QVHomeSevenDayYieldUnloginCell::handleBackgroundButtonEvent() {
    if (homeSevenDayYieldButtonBlock) homeSevenDayYieldButtonBlock();
}

void QVHomeSevenDayYieldUnloginCell::startTimer() {
    if (countTimeTimer_) countTimeTimer_->setIsOpen(true);
}

// One tick of the roll. For "4.56%" the first digit stops at tick 14 on 4, the next at 15 on 5 and
// the last at 16 on 6. The largest digit is 6, so tick 16 also ends the roll, about 1.12 seconds
// after the start.
void QVHomeSevenDayYieldUnloginCell::rollStep() {
    ++count;
    auto transition = Transition::animation();
    // As long as one tick, so each push is done when the next figure comes.
    transition->setDuration(kRollInterval);
    transition->setType(kTransitionPush);
    transition->setSubtype(kTransitionFromTop);
    // Read anew at each tick, so the roll works on the text stored last. With an empty text no
    // label changes and the roll ends at tick 10.
    const auto units = platform::toUtf16(sevenDayYield_);
    for (std::size_t i = 0; i < units.size() && i < sevenDayYieldLabelList.size(); ++i) {
        if (units[i] < u'0' || units[i] > u'9') continue;
        const long digit = units[i] - u'0';
        // Taken before the end test below, so that the test already knows the largest digit on the
        // first tick.
        maxValue = std::max(maxValue, static_cast<double>(digit));
        if (count <= digit + 10) {
            sevenDayYieldLabelList[i]->setText(numberArray[static_cast<std::size_t>(count % 10)]);
            sevenDayYieldLabelList[i]->layer().addAnimation(transition, "transition");
        }
    }
    if (count >= 10 + maxValue) {
        // Dropping the timer ends the roll for good: this cell rolls once.
        auto timer = std::move(countTimeTimer_);
        // The move has left countTimeTimer_ null, which is what makes startTimer and the
        // destructor skip it from now on. The local pointer keeps the timer alive while it is
        // stopped.
        timer->setIsOpen(false);
        // From here on setSevenDayYield writes new digits directly. The timer is then handed to a
        // shared_ptr, which, unlike a unique_ptr, lets the posted callback be copied.
        QVUserAccount::sharedUserAccount().setIsSevenDayYieldAnimated(false);
        // The timer object is inside its own tick: let it go on the next turn.
        platform::RunLoop::main().post(
            [timer = std::shared_ptr<QVCountTimeTimer>(std::move(timer))] {});
    }
}
