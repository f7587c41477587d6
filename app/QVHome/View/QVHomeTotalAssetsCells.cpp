/*
 * Builds the rows of the total-assets table in code, each with its labels, buttons and layout. A
 * class's registerNib() stores a factory under its reuse identifier, and init() fills the content
 * view with the help of the shared functions at the top. Amounts and other changing texts are left
 * to the owner, who writes them through the public fields. A tap goes from a button through a
 * lambda that holds the cell weakly to a handler, which runs the owner's block if one is set.
 * init() must run on a cell already owned by a shared_ptr, because it calls shared_from_this().
 */
#include "QVHome/View/QVHomeTotalAssetsCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr std::uint32_t kAssetsTitleColour = 0xFF333333;
constexpr std::uint32_t kAssetsCaptionColour = 0xFF999999;
constexpr std::uint32_t kAssetsGold = 0xFF976A01;
// Used on both sides: in a content view 375 wide it puts a left edge at 15 and a right edge at
// 360.
constexpr double kAssetsSideInset = 15;
// The height of the horizontal lines and also the width of the upright one in the header. Half a
// point is one pixel on a 2x screen.
constexpr double kAssetsLineHeight = 0.5;

// Stores a factory and not a cell: nothing is built until the factory runs, and each run makes a
// new T. T must be constructible without arguments, which the cell classes allow through their
// default constructor arguments.
template <class T>
void registerAssetsNib(const char* name) {
    // The first registration under a name stays, so registerNib() can be called again without
    // replacing the factory.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(name, [] {
        std::vector<std::shared_ptr<View>> objects;
        // The cell is the only top-level object in the list. Its default reuse identifier equals
        // the name it is registered under, as both come from the class's kReuseIdentifier.
        objects.push_back(View::make<T>());
        return objects;
    });
}

// Makes a label inside parent but gives it no position, so the caller has to add constraints. The
// label is already a subview on return, which constraints to its siblings need. With an empty text
// setText is skipped; the amount labels start that way and wait for the owner's value.
std::shared_ptr<Label> assetsLabel(const std::shared_ptr<View>& parent, double size,
                                   std::uint32_t colour, const std::string& identifier,
                                   const std::string& text = "") {
    auto label = View::make<Label>();
    // With this flag left on, the frame would be turned into constraints of its own, which would
    // clash with the ones activated later.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setAccessibilityIdentifier(identifier);
    if (!text.empty()) label->setText(text);
    parent->addSubview(label);
    return label;
}

// A full-size button that takes the row's tap, with the pressed-row picture.
std::shared_ptr<Button> assetsRowButton(const std::shared_ptr<View>& parent,
                                        const std::string& identifier) {
    // Call this before adding the row's texts: later subviews lie above earlier ones, so the
    // pressed picture then stays behind the title and the amount.
    auto button = View::make<Button>();
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setAccessibilityIdentifier(identifier);
    auto pressed = Image::named("button_dot");
    // The normal state gets no picture here, so the row's own background shows until the button is
    // pressed or selected.
    button->setBackgroundImage(pressed, ControlStateHighlighted);
    button->setBackgroundImage(pressed, ControlStateSelected);
    parent->addSubview(button);
    // The button has to be in parent by now, since constraints between two views need a common
    // ancestor. Tying the four edges makes it follow the row's height, be it 50 or 40.
    LayoutConstraint::activateConstraints({
        button->leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor()),
        button->trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor()),
        button->topAnchor().constraintEqualToAnchor(parent->topAnchor()),
        button->bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor()),
    });
    return button;
}

// Sets neither place nor thickness, because the same line is used lying and upright; the caller
// has to constrain both.
std::shared_ptr<ImageView> assetsLine(const std::shared_ptr<View>& parent) {
    auto line = View::make<ImageView>(Image::named("line_width"));
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    parent->addSubview(line);
    return line;
}

// A bottom line from the left inset to the right edge; returns the inset's constraint.
LayoutConstraintPtr assetsBottomLine(const std::shared_ptr<View>& parent, double inset) {
    auto line = assetsLine(parent);
    auto left = line->leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor(), inset);
    LayoutConstraint::activateConstraints({
        left,
        line->trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(kAssetsLineHeight),
    });
    return left;
}

// A row of 50: title on the left, amount on the right before an arrow.
void assetsTitleAndAmount(const std::shared_ptr<View>& content, const std::shared_ptr<Label>& title,
                          const std::shared_ptr<Label>& amount) {
    // The amount is fixed at its right end and only bounded on the left, so a longer figure grows
    // towards the title and has to stay at least 10 away from it.
    amount->setTextAlignment(TextAlignment::Right);
    auto arrow = View::make<ImageView>(Image::named("common_arrow"));
    arrow->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(arrow);
    // The right inset is written from the content's edge to keep the constant positive: content
    // right = arrow right + 15. At a width of 375 the arrow ends at 360, and the amount ends 8
    // before the arrow's left edge.
    LayoutConstraint::activateConstraints({
        title->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), kAssetsSideInset),
        title->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(arrow->trailingAnchor(),
                                                          kAssetsSideInset),
        arrow->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        arrow->leadingAnchor().constraintEqualToAnchor(amount->trailingAnchor(), 8),
        amount->leadingAnchor().constraintGreaterThanOrEqualToAnchor(title->trailingAnchor(), 10),
        amount->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
}

// Sets the common look and a height of 50. A row that differs must change it after this call, as
// the invitation row does with its colour and the add-rate row with its height; set earlier, those
// values would be overwritten.
void assetsPlainRow(TableViewCell& cell) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(Color::white());
    cell.contentView()->setBackgroundColor(Color::white());
    cell.setFrame(Rect{0, 0, 375, 50});
}

}  // namespace

// ---- Header

QVHomeTotalAssetsInfoCell::QVHomeTotalAssetsInfoCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsInfoCell::registerNib() {
    registerAssetsNib<QVHomeTotalAssetsInfoCell>(kReuseIdentifier);
}

// Asks the device on each call and keeps nothing. Type 2 gives 205, type 3 gives 215, and so does
// a type not known here. The 10 points come off the two lower halves, as the upper part hangs from
// the top edge.
double QVHomeTotalAssetsInfoCell::cellHeight() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == 1 || type == 2 ? 205 : 215;
}

// Creates the views first, then the adjustable constraints, then activates them in one list, and
// attaches the tap handlers last. The order matters: anchors can only be taken from views that
// exist, and activation needs them in the content view.
void QVHomeTotalAssetsInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // This starting height is the same on every screen type, even where cellHeight() returns 205.
    // The layout is tied to the content view's edges, so it adapts when the row gets its real
    // height.
    setFrame(Rect{0, 0, 375, 215});
    setBackgroundColor(Color::white());
    auto content = contentView();
    content->setBackgroundColor(Color::white());

    // The two halves below the total take the taps; the texts lie over them.
    toBeMatchButton = View::make<Button>();
    // Both buttons must exist before the loop, because the list copies the pointers and the loop
    // uses them at once. The first entry spells out std::pair to fix the element type, and the
    // second, in plain braces, is converted to it.
    haveMatchButton = View::make<Button>();
    for (const auto& [button, identifier] :
         {std::pair{toBeMatchButton, "toBeMatchButton"}, {haveMatchButton, "haveMatchButton"}}) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        button->setAccessibilityIdentifier(identifier);
        auto pressed = Image::named("button_dot");
        button->setBackgroundImage(pressed, ControlStateHighlighted);
        content->addSubview(button);
    }

    // Two captions share one place, without and with the experience money, and the owner shows one
    // of them. Their accessibility identifiers don't match the field names: this field answers to
    // "totalAssetsDescriptionLabel", and the field of that name to
    // "totalAssetsWithGoldDescriptionLabel".
    totalAssetsDescriptionWithoutExperienceMoneyLabel =
        assetsLabel(content, 13, kAssetsCaptionColour, "totalAssetsDescriptionLabel", "总资产(元)");
    totalAssetsDescriptionLabel =
        assetsLabel(content, 13, kAssetsCaptionColour, "totalAssetsWithGoldDescriptionLabel",
                    "总资产(元)，含体验金");
    // The amount hangs from the other caption, and a hidden view still takes part in the layout,
    // so swapping the two captions moves nothing.
    totalAssetsDescriptionLabel->setHidden(true);
    // Starts hidden and without text; the owner has to set both the text and the visibility.
    // Nothing is placed below it, so hiding or showing it shifts no other view.
    experienceMoneyLabel = assetsLabel(content, 12, kAssetsGold, "experienceMoneyLabel");
    experienceMoneyLabel->setHidden(true);
    // The label is centred and its left edge may not pass the inset of 15, so by symmetry the
    // right edge can't either. In a row 375 wide that leaves the figure at most 345.
    totalAssetsAmountLabel = assetsLabel(content, 43, kAssetsGold, "totalAssetsAmountLabel");
    totalAssetsAmountLabel->setTextAlignment(TextAlignment::Center);

    // Both start as the same plain line. The constraints below give the first a fixed height and
    // the second a fixed width, which makes one lie and the other stand.
    auto divider = assetsLine(content);
    auto middle = assetsLine(content);

    tobeMatchAssetsDescriptionLabel = assetsLabel(
        content, 12, kAssetsCaptionColour, "tobeMatchAssetsDescriptionLabel", "待匹配资产(元)");
    haveMatchAssetsDescriptionLabel = assetsLabel(
        content, 12, kAssetsCaptionColour, "haveMatchAssetsDescriptionLabel", "已匹配资产(元)");
    tobeMatchAssetsLabel = assetsLabel(content, 24, kAssetsTitleColour, "tobeMatchAssetsLabel");
    haveMatchAssetsLabel = assetsLabel(content, 24, kAssetsTitleColour, "haveMatchAssetsLabel");
    toBeMatchEarningRateButton = View::make<Button>();
    haveMatchEarningRateButton = View::make<Button>();
    for (const auto& [button, identifier] :
         {std::pair{toBeMatchEarningRateButton, "toBeMatchEarningRateButton"},
          {haveMatchEarningRateButton, "haveMatchEarningRateButton"}}) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        button->setAccessibilityIdentifier(identifier);
        // These buttons only show a text. With interaction off, a tap on the rate reaches the
        // half-width button underneath instead of stopping here.
        button->setUserInteractionEnabled(false);
        button->titleLabel()->setFont(QVFont::fontSize(11));
        button->setTitleColor(QVColor::colorWithValue(kAssetsCaptionColour), ControlStateNormal);
        content->addSubview(button);
    }

    // The five constraints from here on are kept in fields so that the owner can change their
    // constants afterwards. They have no effect until the list below activates them.
    totalAssetsDescriptionLayoutConstraint =
        totalAssetsDescriptionWithoutExperienceMoneyLabel->topAnchor().constraintEqualToAnchor(
            content->topAnchor(), 22);
    experienceMoneyTopLayoutConstraint = experienceMoneyLabel->topAnchor().constraintEqualToAnchor(
        totalAssetsAmountLabel->bottomAnchor(), 2);
    // Measured from the top of the row and not from the amount, so a taller figure or the
    // experience money line doesn't push the lower halves down.
    totalAssetsLayoutConstraint =
        divider->topAnchor().constraintEqualToAnchor(content->topAnchor(), 121);
    // The caption starts 10 below the divider, so it can be 18 high before it meets the figure at
    // 28. If it is 20 high it ends at 30; the required limit in the list below then wins, and the
    // figure starts at 30.
    notMatchAmountTopLayoutConstraint =
        tobeMatchAssetsLabel->topAnchor().constraintEqualToAnchor(divider->bottomAnchor(), 28);
    haveMatchAmountTopLayoutConstraint =
        haveMatchAssetsLabel->topAnchor().constraintEqualToAnchor(divider->bottomAnchor(), 28);
    // A figure never rises into its caption, whose font grows with the phone (414 points).
    notMatchAmountTopLayoutConstraint->setPriority(LayoutPriorityDefaultHigh);
    haveMatchAmountTopLayoutConstraint->setPriority(LayoutPriorityDefaultHigh);
    // In a row of 375 by 215 the divider covers 121 to 121.5, so each half is 93.5 high, and the
    // upright line runs from 141.5 to 195. That line covers 187.25 to 187.75 across, which leaves
    // 187.25 for each half. At a height of 205 the halves shrink to 83.5 and the upright line ends
    // at 185.
    LayoutConstraint::activateConstraints({
        totalAssetsDescriptionLayoutConstraint,
        totalAssetsDescriptionWithoutExperienceMoneyLabel->centerXAnchor().constraintEqualToAnchor(
            content->centerXAnchor()),
        totalAssetsDescriptionLabel->topAnchor().constraintEqualToAnchor(
            totalAssetsDescriptionWithoutExperienceMoneyLabel->topAnchor()),
        totalAssetsDescriptionLabel->centerXAnchor().constraintEqualToAnchor(
            content->centerXAnchor()),
        totalAssetsAmountLabel->topAnchor().constraintEqualToAnchor(
            totalAssetsDescriptionWithoutExperienceMoneyLabel->bottomAnchor(), 8),
        totalAssetsAmountLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        totalAssetsAmountLabel->leadingAnchor().constraintGreaterThanOrEqualToAnchor(
            content->leadingAnchor(), kAssetsSideInset),
        experienceMoneyTopLayoutConstraint,
        experienceMoneyLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        totalAssetsLayoutConstraint,
        divider->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                         kAssetsSideInset),
        content->trailingAnchor().constraintEqualToAnchor(divider->trailingAnchor(),
                                                          kAssetsSideInset),
        divider->heightAnchor().constraintEqualToConstant(kAssetsLineHeight),
        middle->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        middle->topAnchor().constraintEqualToAnchor(divider->bottomAnchor(), 20),
        middle->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor(), -20),
        middle->widthAnchor().constraintEqualToConstant(kAssetsLineHeight),
        toBeMatchButton->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        toBeMatchButton->trailingAnchor().constraintEqualToAnchor(middle->leadingAnchor()),
        toBeMatchButton->topAnchor().constraintEqualToAnchor(divider->bottomAnchor()),
        toBeMatchButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        haveMatchButton->leadingAnchor().constraintEqualToAnchor(middle->trailingAnchor()),
        haveMatchButton->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        haveMatchButton->topAnchor().constraintEqualToAnchor(divider->bottomAnchor()),
        haveMatchButton->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        tobeMatchAssetsDescriptionLabel->topAnchor().constraintEqualToAnchor(
            divider->bottomAnchor(), 10),
        tobeMatchAssetsDescriptionLabel->centerXAnchor().constraintEqualToAnchor(
            toBeMatchButton->centerXAnchor()),
        haveMatchAssetsDescriptionLabel->topAnchor().constraintEqualToAnchor(
            divider->bottomAnchor(), 10),
        haveMatchAssetsDescriptionLabel->centerXAnchor().constraintEqualToAnchor(
            haveMatchButton->centerXAnchor()),
        notMatchAmountTopLayoutConstraint,
        tobeMatchAssetsLabel->topAnchor().constraintGreaterThanOrEqualToAnchor(
            tobeMatchAssetsDescriptionLabel->bottomAnchor()),
        haveMatchAssetsLabel->topAnchor().constraintGreaterThanOrEqualToAnchor(
            haveMatchAssetsDescriptionLabel->bottomAnchor()),
        tobeMatchAssetsLabel->centerXAnchor().constraintEqualToAnchor(
            toBeMatchButton->centerXAnchor()),
        haveMatchAmountTopLayoutConstraint,
        haveMatchAssetsLabel->centerXAnchor().constraintEqualToAnchor(
            haveMatchButton->centerXAnchor()),
        toBeMatchEarningRateButton->topAnchor().constraintEqualToAnchor(
            tobeMatchAssetsLabel->bottomAnchor(), 2),
        toBeMatchEarningRateButton->centerXAnchor().constraintEqualToAnchor(
            toBeMatchButton->centerXAnchor()),
        haveMatchEarningRateButton->topAnchor().constraintEqualToAnchor(
            haveMatchAssetsLabel->bottomAnchor(), 2),
        haveMatchEarningRateButton->centerXAnchor().constraintEqualToAnchor(
            haveMatchButton->centerXAnchor()),
    });

    // The cell owns the buttons, and the buttons keep their actions. A strong pointer in the
    // lambdas would close that circle and the cell would never be freed. shared_from_this() is
    // also the reason this work is done in init(): in the constructor no shared_ptr owns the cell
    // yet.
    std::weak_ptr<QVHomeTotalAssetsInfoCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsInfoCell>(shared_from_this());
    toBeMatchButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            // The locked pointer keeps the cell alive until the handler returns, even if the
            // owner's block drops the row from the table. If the cell is already gone, the tap is
            // ignored.
            if (auto self = weak.lock()) self->handleJumpToWaitBeMatchAssetsVC(sender);
        },
        ControlEventTouchUpInside);
    haveMatchButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleJumpToHaveMatchAssetsVC(sender);
        },
        ControlEventTouchUpInside);
}

// Runs the block before returning. The test is needed because calling an empty std::function
// throws std::bad_function_call.
void QVHomeTotalAssetsInfoCell::handleJumpToWaitBeMatchAssetsVC(Control& sender) {
    (void)sender;
    if (homeTotalAssetsJumpToNotMatchEventBlock) homeTotalAssetsJumpToNotMatchEventBlock();
}

// The counterpart for the matched half, with a block of its own, so the owner can set one and
// leave the other empty.
void QVHomeTotalAssetsInfoCell::handleJumpToHaveMatchAssetsVC(Control& sender) {
    (void)sender;
    if (homeTotalAssetsJumpToHaveMatchEventBlock) homeTotalAssetsJumpToHaveMatchEventBlock();
}

// ---- Current product

QVHomeTotalAssetsCell::QVHomeTotalAssetsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsCell::registerNib() {
    registerAssetsNib<QVHomeTotalAssetsCell>(kReuseIdentifier);
}

// The full-size button goes in first, then the title and the amount, and only then the shared
// constraints, which need both labels in the content view. The title is fixed here; the amount
// stays empty until the owner writes it.
void QVHomeTotalAssetsCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    auto content = contentView();
    backgroundButton = assetsRowButton(content, "currentAssetsRow");
    totalAssetTitleLabel =
        assetsLabel(content, 15, kAssetsTitleColour, "currentAssetsTitleLabel", "活期资产");
    totalAssetAmountLabel =
        assetsLabel(content, 21, kAssetsTitleColour, "currentAssetsAmountLabel");
    assetsTitleAndAmount(content, totalAssetTitleLabel, totalAssetAmountLabel);
    // Starts under the title, at the same inset. The owner can change the constant of the kept
    // constraint, for instance to 0 for a line across the whole row.
    bottomLineLeftLayoutConstraint = assetsBottomLine(content, kAssetsSideInset);
    std::weak_ptr<QVHomeTotalAssetsCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsCell>(shared_from_this());
    // The action runs when the finger lifts inside the button, so a touch that slides off the row
    // before lifting opens nothing.
    backgroundButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleTotalAssetsEvent(sender);
        },
        ControlEventTouchUpInside);
}

// The sender is dropped, as the block takes no argument; an owner that needs to know the row has
// to capture that in the block.
void QVHomeTotalAssetsCell::handleTotalAssetsEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsEventBlock) homeTotalAssetsEventBlock();
}

// ---- Joined plan

QVHomeTatalAssetsPlanJoinedCell::QVHomeTatalAssetsPlanJoinedCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTatalAssetsPlanJoinedCell::registerNib() {
    registerAssetsNib<QVHomeTatalAssetsPlanJoinedCell>(kReuseIdentifier);
}

// Laid out like the current-product row, but the title is a plan's name, so both labels start
// empty. The owner has to fill both each time the cell is used for another plan, or the previous
// plan's texts stay.
void QVHomeTatalAssetsPlanJoinedCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    auto content = contentView();
    planButton = assetsRowButton(content, "planJoinedRow");
    planNameLabel = assetsLabel(content, 15, kAssetsTitleColour, "planNameLabel");
    planAmountLabel = assetsLabel(content, 21, kAssetsTitleColour, "planAmountLabel");
    assetsTitleAndAmount(content, planNameLabel, planAmountLabel);
    // This line starts at 19, 4 to the right of the name at 15.
    lineImageViewLeftConstraint = assetsBottomLine(content, 19);
    std::weak_ptr<QVHomeTatalAssetsPlanJoinedCell> weak =
        std::static_pointer_cast<QVHomeTatalAssetsPlanJoinedCell>(shared_from_this());
    planButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handelHomeTotalAssetsPlanJoinedButtonEvent(sender);
        },
        ControlEventTouchUpInside);
}

// Says nothing about which plan was tapped. With several plan rows, each cell needs a block that
// knows its own plan.
void QVHomeTatalAssetsPlanJoinedCell::handelHomeTotalAssetsPlanJoinedButtonEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsPlanJoinedBlock) homeTotalAssetsPlanJoinedBlock();
}

// ---- Plan not joined

QVHomeTotalAssetsPlanUnJoinCell::QVHomeTotalAssetsPlanUnJoinCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsPlanUnJoinCell::registerNib() {
    registerAssetsNib<QVHomeTotalAssetsPlanUnJoinCell>(kReuseIdentifier);
}

// Has no full-size button, arrow or amount: only the join button reacts, and a tap elsewhere in
// the row runs no block. The name starts empty, and no title is set on the button here, so the
// owner supplies both.
void QVHomeTotalAssetsPlanUnJoinCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    auto content = contentView();
    planNameLabel = assetsLabel(content, 15, kAssetsTitleColour, "planNameLabel");
    joinButton = View::make<QVCommonButton>();
    joinButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    joinButton->setAccessibilityIdentifier("planJoinButton");
    joinButton->setCommonButtonStyle(4);
    // The style keeps the title's colour and size; the row gives them.
    joinButton->setTitleColor(QVColor::colorWithValue(kAssetsGold), ControlStateNormal);
    joinButton->titleLabel()->setFont(QVFont::fontSize(13));
    content->addSubview(joinButton);
    // Kept in a field so that the owner can widen the button for a longer title. The right edge is
    // fixed, so at a row width of 375 the button covers 280 to 360, and a width of 100 would move
    // its left edge to 260.
    joinButtonWidthConstraint = joinButton->widthAnchor().constraintEqualToConstant(80);
    LayoutConstraint::activateConstraints({
        planNameLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                               kAssetsSideInset),
        planNameLabel->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(joinButton->trailingAnchor(),
                                                          kAssetsSideInset),
        joinButton->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        joinButton->heightAnchor().constraintEqualToConstant(28),
        joinButtonWidthConstraint,
    });
    lineImageViewLeftConstraint = assetsBottomLine(content, 19);
    std::weak_ptr<QVHomeTotalAssetsPlanUnJoinCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsPlanUnJoinCell>(shared_from_this());
    // As in the other rows, the lambda holds the cell weakly, since the cell owns this button.
    joinButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handlePlanUnJoinButtonEvent(sender);
        },
        ControlEventTouchUpInside);
}

// With no block set, the tap ends here without changing the row; the button isn't disabled or
// retitled by this class.
void QVHomeTotalAssetsPlanUnJoinCell::handlePlanUnJoinButtonEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsPlanUnJoinBlock) homeTotalAssetsPlanUnJoinBlock();
}

// ---- Withdrawing

QVHomeTotalAssetsWithdrawalCell::QVHomeTotalAssetsWithdrawalCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsWithdrawalCell::registerNib() {
    registerAssetsNib<QVHomeTotalAssetsWithdrawalCell>(kReuseIdentifier);
}

// Differs from the other amount rows in its lines: one at the top and one at the bottom, both
// starting at the left edge.
void QVHomeTotalAssetsWithdrawalCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    auto content = contentView();
    backgroundButton = assetsRowButton(content, "withdrawingRow");
    // No field is needed for a title that never changes; the content view keeps the label alive
    // after this pointer goes out of scope.
    auto title =
        assetsLabel(content, 15, kAssetsTitleColour, "withdrawingTitleLabel", "提现处理中");
    totalAssetAmountLabel = assetsLabel(content, 21, kAssetsTitleColour, "withdrawingAmountLabel");
    assetsTitleAndAmount(content, title, totalAssetAmountLabel);
    topImageView = assetsLine(content);
    // Starts at 0 and is kept so that the owner can indent the top line later.
    topImageViewLeftCpmstraint =
        topImageView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 0);
    LayoutConstraint::activateConstraints({
        topImageViewLeftCpmstraint,
        topImageView->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        topImageView->topAnchor().constraintEqualToAnchor(content->topAnchor()),
        topImageView->heightAnchor().constraintEqualToConstant(kAssetsLineHeight),
    });
    // The returned constraint is dropped, so the class offers no handle on the bottom line's inset
    // and it stays at 0. The constraint is already active and stays in force.
    assetsBottomLine(content, 0);
    std::weak_ptr<QVHomeTotalAssetsWithdrawalCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsWithdrawalCell>(shared_from_this());
    backgroundButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleHomeTotalAssetsWithdrawalEvent(sender);
        },
        ControlEventTouchUpInside);
}

// Reached through the row's full-size button, so a tap on the title or the amount area counts as
// well.
void QVHomeTotalAssetsWithdrawalCell::handleHomeTotalAssetsWithdrawalEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsWithdrawalBlock) homeTotalAssetsWithdrawalBlock();
}

// ---- Invitation

QVHomeTotalAssetsInvitationCell::QVHomeTotalAssetsInvitationCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVHomeTotalAssetsInvitationCell::registerNib() {
    registerAssetsNib<QVHomeTotalAssetsInvitationCell>(kReuseIdentifier);
}

// A caption followed by a text button on a grey ground. The row has no full-size button, so only
// the button's own area takes the tap.
void QVHomeTotalAssetsInvitationCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    // Must come after assetsPlainRow(), which paints both the cell and its content view white.
    // Both are changed, because the content view lies over the cell's background and would hide
    // it.
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto content = contentView();
    content->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    auto caption =
        assetsLabel(content, 12, kAssetsCaptionColour, "invitationCaptionLabel", "体验金收益归您");
    invitationButton = View::make<Button>();
    invitationButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    invitationButton->setAccessibilityIdentifier("invitationButton");
    invitationButton->setTitle("邀请好友得体验金", ControlStateNormal);
    invitationButton->setTitleColor(QVColor::colorWithValue(kAssetsGold), ControlStateNormal);
    invitationButton->titleLabel()->setFont(QVFont::fontSize(12));
    content->addSubview(invitationButton);
    // The button follows the caption's right end by 6, so the two read as one line and move
    // together if the caption's width changes with the font. For a caption 84 wide the button
    // would start at 15 + 84 + 6 = 105.
    LayoutConstraint::activateConstraints({
        caption->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(),
                                                         kAssetsSideInset),
        caption->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
        invitationButton->leadingAnchor().constraintEqualToAnchor(caption->trailingAnchor(), 6),
        invitationButton->centerYAnchor().constraintEqualToAnchor(content->centerYAnchor()),
    });
    std::weak_ptr<QVHomeTotalAssetsInvitationCell> weak =
        std::static_pointer_cast<QVHomeTotalAssetsInvitationCell>(shared_from_this());
    invitationButton->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handlehomeInvitationButtonEvent(sender);
        },
        ControlEventTouchUpInside);
}

// Opens nothing by itself; what follows the tap is up to the block.
void QVHomeTotalAssetsInvitationCell::handlehomeInvitationButtonEvent(Control& sender) {
    (void)sender;
    if (homeTotalAssetsInvitationBlock) homeTotalAssetsInvitationBlock();
}

// ---- Add-rate processing

QVAddRateProcessingCell::QVAddRateProcessingCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateProcessingCell::registerNib() {
    registerAssetsNib<QVAddRateProcessingCell>(kReuseIdentifier);
}

// Reuses the title-and-amount layout at a smaller size: both texts are set in 13, and no bottom
// line is added.
void QVAddRateProcessingCell::init() {
    TableViewCell::init();
    assetsPlainRow(*this);
    // Replaces the 50 that assetsPlainRow() has just set, so it has to stay below that call. It
    // matches this class's cellHeight() of 40; change the two together.
    setFrame(Rect{0, 0, 375, 40});
    auto content = contentView();
    addRateProcessionBtn = assetsRowButton(content, "addRateProcessingRow");
    auto title =
        assetsLabel(content, 13, kAssetsCaptionColour, "addRateProcessingTitleLabel", "处理中");
    addRateProcessionAmonutLabel =
        assetsLabel(content, 13, kAssetsTitleColour, "addRateProcessingAmountLabel");
    // The contents are centred on the row's middle, so the lower height needs no other constants:
    // the centre moves from 25 to 20.
    assetsTitleAndAmount(content, title, addRateProcessionAmonutLabel);
    std::weak_ptr<QVAddRateProcessingCell> weak =
        std::static_pointer_cast<QVAddRateProcessingCell>(shared_from_this());
    addRateProcessionBtn->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handelAddRateProcessionBtn(sender);
        },
        ControlEventTouchUpInside);
}

// The block gets no amount, as its type takes no arguments; the owner has to capture the figure if
// it needs one.
void QVAddRateProcessingCell::handelAddRateProcessionBtn(Control& sender) {
    (void)sender;
    if (homeTotalAssetsAddRateDetailWithAmountBlock) homeTotalAssetsAddRateDetailWithAmountBlock();
}
