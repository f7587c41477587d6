/*
 * Builds a centred card on a dimmed backdrop, fills it from one record and reports taps through
 * two stored blocks. Loading the view creates the subviews and their constraints; six of those
 * constraints are kept as members so that setPlanLayerItem can rewrite their constants for the
 * device's size class. Filling needs the outlets, so setPlanLayerItem asks for the view before
 * touching them. Taps reach the handlers through weak references, and both action handlers take
 * the layer down through handleDismissButtonEvent, one after its block and one before.
 */
#include "QVHome/Controller/QVHomePlanLayerViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

// The card's spacing by screen-size class; a missing value keeps the interface file's.
struct PlanLayerSpacing {
    // Used on both the leading and the trailing side, so the card is the root's width less twice
    // this: 375 with 65 gives 245.
    double sideInset;
    double iconTop;
    double tipTop;
    double mainButtonTop;
    double secondButtonTop;
    double tipLineSpacing;
    // Empty leaves the 14-point font that buildViews gave the label.
    std::optional<double> tipFontSize;
    // Empty leaves the 16-point font from planLayerButton. The second button's font does not
    // depend on the size class.
    std::optional<double> mainButtonFontSize;
};

// The lists follow the field order of PlanLayerSpacing, so moving a field means reordering them.
// Classes without a case, 3 for one, take the default row, whose five distances equal the starting
// constants in buildViews.
PlanLayerSpacing planLayerSpacingFor(QVDeviceScreenSizeType sizeType) {
    switch (sizeType) {
        case 1:
        case 2:
            // With these values the fixed parts of the card add up to 30 + 80 + 18 + 15 + 40 + 13
            // + 40 + 20 = 256 points, plus the height of the text. The default row gives 269.
            return {55, 30, 18, 15, 13, 11, 12, std::nullopt};
        case 4:
            return {75, 40, 24, 20, 15, 13, 15, 20};
        default:
            return {65, 40, 18, 17, 14, 12, std::nullopt, std::nullopt};
    }
}

std::string planLayerLineBreaks(std::string text) {
    // The search resumes just past the inserted newline. Pairs are taken from the left, so "a###b"
    // becomes "a", a newline and "#b": an odd # stays in the text.
    for (std::size_t at = text.find("##"); at != std::string::npos; at = text.find("##", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

std::shared_ptr<Button> planLayerButton(std::uint32_t background, std::uint32_t titleColour) {
    auto b = View::make<Button>();
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->setBackgroundColor(QVColor::colorWithValue(background));
    b->setTitleColor(QVColor::colorWithValue(titleColour), ControlStateNormal);
    b->titleLabel()->setFont(Font::systemFont(16));
    // Half of the 40-point height that buildViews fixes for both buttons, which makes their ends
    // half circles. Change the two together.
    b->layer().setCornerRadius(20);
    return b;
}

}  // namespace

std::shared_ptr<QVHomePlanLayerViewController> QVHomePlanLayerViewController::fromInterfaceFile() {
    return ViewController::make<QVHomePlanLayerViewController>();
}

// Runs once, from viewDidLoad. A second call would stack another card on the first and point the
// outlets at the new one.
void QVHomePlanLayerViewController::buildViews() {
    auto root = view();
    containerView_ = View::make<View>();
    containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->setBackgroundColor(Color::white());
    containerView_->setAccessibilityIdentifier("homePlanLayerContainer");
    root->addSubview(containerView_);

    logoImageView_ = View::make<ImageView>();
    logoImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tipLabel_ = View::make<Label>();
    tipLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Zero lifts the line limit, so the text wraps between its side pins and its height stretches
    // the card.
    tipLabel_->setNumberOfLines(0);
    tipLabel_->setFont(Font::systemFont(14));
    tipLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    tipLabel_->setTextAlignment(TextAlignment::Center);
    mainButton_ = planLayerButton(0xFFF58C1E, 0xFFFFFFFF);
    mainButton_->setAccessibilityIdentifier("homePlanLayerMainButton");
    secondButton_ = planLayerButton(0xFFFFFFFF, 0xFFF58C1E);
    secondButton_->setAccessibilityIdentifier("homePlanLayerSecondButton");
    dismissButton_ = View::make<Button>();
    dismissButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    dismissButton_->setTitle("×", ControlStateNormal);
    dismissButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    dismissButton_->setAccessibilityIdentifier("homePlanLayerDismissButton");
    // The views join the card before the constraints are activated, as activation needs a common
    // ancestor. The dismiss button goes in last and so lies above its siblings.
    for (const auto& v : std::vector<std::shared_ptr<View>>{logoImageView_, tipLabel_, mainButton_,
                                                            secondButton_, dismissButton_})
        containerView_->addSubview(v);

    leading_ =
        pinConstraint(containerView_, LayoutAttribute::Leading, root, LayoutAttribute::Leading, 65);
    // The root is named first here, so a positive constant moves the card's edge inwards, as it
    // does on the leading side.
    trailing_ = pinConstraint(root, LayoutAttribute::Trailing, containerView_,
                              LayoutAttribute::Trailing, 65);
    iconTop_ = pinConstraint(logoImageView_, LayoutAttribute::Top, containerView_,
                             LayoutAttribute::Top, 40);
    tipTop_ =
        pinConstraint(tipLabel_, LayoutAttribute::Top, logoImageView_, LayoutAttribute::Bottom, 18);
    buyTop_ =
        pinConstraint(mainButton_, LayoutAttribute::Top, tipLabel_, LayoutAttribute::Bottom, 17);
    salaryTop_ = pinConstraint(secondButton_, LayoutAttribute::Top, mainButton_,
                               LayoutAttribute::Bottom, 14);
    // The card has no height of its own: the vertical chain from its top through logo, text and
    // buttons to the 20 points under the second button decides it. Removing one link leaves the
    // height undetermined.
    LayoutConstraint::activateConstraints({
        leading_,
        trailing_,
        pinConstraint(containerView_, LayoutAttribute::CenterY, root, LayoutAttribute::CenterY, 0),
        iconTop_,
        pinConstraint(logoImageView_, LayoutAttribute::CenterX, containerView_,
                      LayoutAttribute::CenterX, 0),
        fixedConstraint(logoImageView_, LayoutAttribute::Width, 80),
        fixedConstraint(logoImageView_, LayoutAttribute::Height, 80),
        tipTop_,
        pinConstraint(tipLabel_, LayoutAttribute::Leading, containerView_, LayoutAttribute::Leading,
                      20),
        pinConstraint(containerView_, LayoutAttribute::Trailing, tipLabel_,
                      LayoutAttribute::Trailing, 20),
        buyTop_,
        pinConstraint(mainButton_, LayoutAttribute::Leading, containerView_,
                      LayoutAttribute::Leading, 20),
        pinConstraint(containerView_, LayoutAttribute::Trailing, mainButton_,
                      LayoutAttribute::Trailing, 20),
        fixedConstraint(mainButton_, LayoutAttribute::Height, 40),
        salaryTop_,
        pinConstraint(secondButton_, LayoutAttribute::Leading, containerView_,
                      LayoutAttribute::Leading, 20),
        pinConstraint(containerView_, LayoutAttribute::Trailing, secondButton_,
                      LayoutAttribute::Trailing, 20),
        fixedConstraint(secondButton_, LayoutAttribute::Height, 40),
        pinConstraint(containerView_, LayoutAttribute::Bottom, secondButton_,
                      LayoutAttribute::Bottom, 20),
        pinConstraint(dismissButton_, LayoutAttribute::Top, containerView_, LayoutAttribute::Top,
                      6),
        pinConstraint(containerView_, LayoutAttribute::Trailing, dismissButton_,
                      LayoutAttribute::Trailing, 6),
        fixedConstraint(dismissButton_, LayoutAttribute::Width, 30),
        fixedConstraint(dismissButton_, LayoutAttribute::Height, 30),
    });

    // The controller owns the buttons and the buttons own these closures, so a strong capture
    // would form a cycle. Locking inside each closure keeps the controller alive while its handler
    // runs.
    auto weak = std::weak_ptr<QVHomePlanLayerViewController>(
        std::static_pointer_cast<QVHomePlanLayerViewController>(shared_from_this()));
    mainButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleBuyButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
    secondButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handlePushToMySalaryPlanEvent(&sender);
        },
        ControlEventTouchUpInside);
    dismissButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleDismissButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
}

void QVHomePlanLayerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    // Grey level 0 at alpha 0.6, so the backdrop is translucent black rather than white.
    view()->setBackgroundColor(Color::white(0, 0.6));
    // containerView_ is null until this has run, so the rounding and clipping have to follow it.
    buildViews();
    containerView_->layer().setCornerRadius(6);
    containerView_->setClipsToBounds(true);
}

void QVHomePlanLayerViewController::setPlanLayerItem(
    const std::shared_ptr<QVHomePlanLayerItem>& planLayerItem) {
    const auto& item = planLayerItem;
    // A null record leaves the card as it was and returns before the view is loaded.
    if (!item) return;
    view();  // the outlets come with the view
    mainButton_->setTitle(item->mainButtonText, ControlStateNormal);
    secondButton_->setTitle(item->secondBtnText, ControlStateNormal);
    QVImageLoader::setImageWithURL(logoImageView_, item->imageUrl, "salaryplan_homelayer_icon");

    // Only the constants of existing constraints change, so a repeated call adjusts the same
    // layout and adds no constraints.
    const auto spacing = planLayerSpacingFor(QVDeviceInfo::deviceScreenSizeType());
    leading_->setConstant(spacing.sideInset);
    trailing_->setConstant(spacing.sideInset);
    iconTop_->setConstant(spacing.iconTop);
    tipTop_->setConstant(spacing.tipTop);
    buyTop_->setConstant(spacing.mainButtonTop);
    salaryTop_->setConstant(spacing.secondButtonTop);
    if (spacing.tipFontSize) tipLabel_->setFont(Font::systemFont(*spacing.tipFontSize));
    if (spacing.mainButtonFontSize)
        mainButton_->titleLabel()->setFont(Font::systemFont(*spacing.mainButtonFontSize));
    tipLabel_->setAttributedText(QVMutableString::getAttributedStringWithTitle(
        planLayerLineBreaks(item->planDescription), spacing.tipLineSpacing, TextAlignment::Center));
    // Applies the new constants now instead of at the next layout pass.
    view()->layoutIfNeeded();
}

// The block runs while the view is still attached and the controller still has its parent. An
// unset block is skipped, because calling an empty std::function throws, and the layer is taken
// down all the same.
void QVHomePlanLayerViewController::handleBuyButtonEvent(Control* sender) {
    if (homePlanLayerMainButtonBlock_) homePlanLayerMainButtonBlock_();
    handleDismissButtonEvent(sender);
}

void QVHomePlanLayerViewController::handlePushToMySalaryPlanEvent(Control* sender) {
    // Leaving the parent can drop its hold on this controller, yet the block read next is a
    // member. The pointer locked in the tap closure keeps the object alive until then; a direct
    // caller must hold one too.
    handleDismissButtonEvent(sender);
    if (homePlanLayerSecondButtonBlock_) homePlanLayerSecondButtonBlock_();
}

void QVHomePlanLayerViewController::handleDismissButtonEvent(Control*) {
    view()->removeFromSuperview();
    removeFromParentViewController();
}
