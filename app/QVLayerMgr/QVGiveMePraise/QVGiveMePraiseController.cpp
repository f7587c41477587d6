/*
 * Builds the rate-app card in code and turns its two buttons into one yes-or-no callback. Loading
 * the view creates the subviews and constraints, then replaces the default side margins with ones
 * fitted to the device. showInViewController attaches the screen to a parent, and a tap logs a
 * statistics event before it runs the block. Nothing here takes the screen down, so the owner of
 * the block has to do that.
 */
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

// The autoresizing mask is switched off because its generated constraints would conflict with
// those buildViews adds. Zero lines lifts the line limit.
std::shared_ptr<Label> label(const std::string& text, double size, std::uint32_t colour) {
    auto l = View::make<Label>();
    l->setTranslatesAutoresizingMaskIntoConstraints(false);
    l->setText(text);
    l->setFont(Font::systemFont(size));
    l->setTextColor(QVColor::colorWithValue(colour));
    l->setTextAlignment(TextAlignment::Center);
    l->setNumberOfLines(0);
    return l;
}

std::shared_ptr<Button> button(const std::string& title, std::uint32_t colour) {
    auto b = View::make<Button>();
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->setTitle(title, ControlStateNormal);
    b->setTitleColor(QVColor::colorWithValue(colour), ControlStateNormal);
    return b;
}

}  // namespace

std::shared_ptr<QVGiveMePraiseController> QVGiveMePraiseController::fromInterfaceFile() {
    return ViewController::make<QVGiveMePraiseController>();
}

// Needs to run before viewDidLoad touches the card or its margins. Views are added to their
// parents first, because a constraint can only be activated between views that share an ancestor.
void QVGiveMePraiseController::buildViews() {
    auto root = view();
    radiusLayerView_ = View::make<View>();
    radiusLayerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    radiusLayerView_->setBackgroundColor(Color::white());
    root->addSubview(radiusLayerView_);

    topLabel_ = label("喜欢我们就给个好评吧", 18, 0xFF333333);
    subLabel_ = label("您的鼓励是我们前进的动力", 14, 0xFF999999);
    praiseButton_ = button("去评价", 0xFF976A01);
    cancelButton_ = button("残忍拒绝", 0xFF999999);
    for (auto& v :
         std::vector<std::shared_ptr<View>>{topLabel_, subLabel_, praiseButton_, cancelButton_}) {
        radiusLayerView_->addSubview(v);
    }

    // The two sides are written in opposite order: card leading = root leading + 55, but root
    // trailing = card trailing + 55. A positive constant therefore insets the card on both sides,
    // and viewDidLoad can give both the same value.
    leading_ = LayoutConstraint::constraintWithItem(radiusLayerView_, LayoutAttribute::Leading,
                                                    LayoutRelation::Equal, root,
                                                    LayoutAttribute::Leading, 1, 55);
    trailing_ =
        LayoutConstraint::constraintWithItem(root, LayoutAttribute::Trailing, LayoutRelation::Equal,
                                             radiusLayerView_, LayoutAttribute::Trailing, 1, 55);
    auto centerY = LayoutConstraint::constraintWithItem(radiusLayerView_, LayoutAttribute::CenterY,
                                                        LayoutRelation::Equal, root,
                                                        LayoutAttribute::CenterY, 1, 0);
    LayoutConstraint::activateConstraints({leading_, trailing_, centerY});

    LayoutViews views{{"top", topLabel_},
                      {"sub", subLabel_},
                      {"praise", praiseButton_},
                      {"cancel", cancelButton_}};
    // The vertical chain touches both card edges and so sets the card's height, which has no
    // constraint of its own: 24+26+8+20+20+44+6+36+14 = 198 points.
    for (const char* format :
         {"H:|-15-[top]-15-|", "H:|-15-[sub]-15-|", "H:|-20-[praise]-20-|", "H:|-20-[cancel]-20-|",
          "V:|-24-[top(26)]-8-[sub(20)]-20-[praise(44)]-6-[cancel(36)]-14-|"}) {
        LayoutConstraint::activateConstraints(
            LayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    }

    // The controller owns the buttons and the buttons own these closures, so a strong capture
    // would form a cycle and keep the screen alive.
    auto weak = std::weak_ptr<QVGiveMePraiseController>(
        std::static_pointer_cast<QVGiveMePraiseController>(shared_from_this()));
    praiseButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleGiveMePraiseButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
    cancelButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCancelButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
}

void QVGiveMePraiseController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // Black at 70 % in the background colour, not in the view's alpha, which would make the card
    // translucent too.
    view()->setBackgroundColor(Color::white(0, 0.7));
    setIsHiddenNavigationBar(true);
    buildViews();
    radiusLayerView_->setClipsToBounds(true);
    radiusLayerView_->layer().setCornerRadius(5.2);

    // Screen classes 1 and 2 take a fixed 30 points; the others scale 55 by width, so a scale of
    // 1.2 gives 66.
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const double margin =
        (sizeType == 1 || sizeType == 2) ? 30 : 55 * QVDeviceInfo::uiScaleForWidth();
    leading_->setConstant(margin);
    trailing_->setConstant(margin);
}

// Does nothing without a parent. The child link is made before the view is added, and
// didMoveToParentViewController closes the sequence.
void QVGiveMePraiseController::showInViewController(const std::shared_ptr<ViewController>& parent) {
    if (!parent) return;
    parent->addChildViewController(shared_from_this());
    view()->setFrame(parent->view()->frame());
    parent->view()->addSubview(view());
    didMoveToParentViewController(parent.get());
}

// The tap is logged even when no block is set. The block comes last because it may remove this
// screen.
void QVGiveMePraiseController::handleGiveMePraiseButtonEvent(Control*) {
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01016");
    if (block_) block_(true);
}

void QVGiveMePraiseController::handleCancelButtonEvent(Control*) {
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01017");
    if (block_) block_(false);
}
