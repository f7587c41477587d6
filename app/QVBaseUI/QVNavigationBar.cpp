/*
 * Lays out a bar's buttons, title and badge by constraints and ties each button to one action.
 * init must run before the setters, since buildBar creates the parts they use without a check. The
 * left button is made once and then hidden or refilled, while each right or close setter builds a
 * new button: removeItem, attach, constraints, then placeTitle. placeTitle measures the items and
 * insets the title equally on both sides. attach and detach keep a button's registration and its
 * ItemAction slot in step.
 */
#include "QVBaseUI/QVNavigationBar.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kItemWidth = 55;
constexpr double kRowHeight = 44;

Color argb(std::uint32_t v) { return QVColor::colorWithValue(v); }

// An absent name and an empty one both give no image here; the item setters differ, as they put in
// a default image only for an absent name.
ImagePtr imageNamed(const std::optional<std::string>& name) {
    if (!name || name->empty()) return nullptr;
    return platform::media::Image::named(*name);
}

constexpr unsigned kAllStates[] = {ControlStateNormal, ControlStateHighlighted,
                                   ControlStateSelected};
// Leaves out the normal state, so a highlight colour does not touch the title at rest.
constexpr unsigned kPressedStates[] = {ControlStateHighlighted, ControlStateSelected};

}  // namespace

QVNavigationBar::QVNavigationBar() = default;

QVNavigationBar::QVNavigationBar(const Rect& frame) : View(frame) {}

// The sum of buildBar's statusBarHeight_ and kRowHeight, 44 + 44 or 20 + 44; change these together
// or the row no longer ends at the bar's bottom edge.
double QVNavigationBar::navigationBarHeight() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 88 : 64;
}

// buildBar calls shared_from_this, which works only once a shared_ptr owns the bar, so the
// building is done here and not in a constructor.
void QVNavigationBar::init() {
    View::init();
    buildBar();
}

void QVNavigationBar::buildBar() {
    auto self = shared_from_this();
    setBackgroundColor(argb(0xFF373737));
    statusBarHeight_ = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 44 : 20;
    closeButtonTitleColor_ = argb(0xFFC8A556);

    barTitleLabel_ = View::make<Label>();
    barTitleLabel_->setTextAlignment(TextAlignment::Center);
    barTitleLabel_->setBackgroundColor(Color::clear());
    barTitleLabel_->setTextColor(argb(0xFFC8A556));
    barTitleLabel_->setFont(QVFont::titleFont());
    titleFontSize_ = barTitleLabel_->font().pointSize;
    barTitleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);

    leftBarItem_ = makeItemButton();
    // Shown once a page gives it something to do (a root page has no way back).
    leftBarItem_->setHidden(true);
    titleImageView_ = View::make<ImageView>();
    titleImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    rightBadgeImageView_ = View::make<ImageView>(platform::media::Image::named("red_tip"));
    rightBadgeImageView_->setHidden(true);
    rightBadgeImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    addSubview(barTitleLabel_);
    addSubview(leftBarItem_);
    addSubview(rightBadgeImageView_);
    addSubview(titleImageView_);

    // Left item.
    leftBarItemWidthConstraint_ = fixedConstraint(leftBarItem_, LayoutAttribute::Width, kItemWidth);
    addConstraints(
        {pinConstraint(leftBarItem_, LayoutAttribute::Leading, self, LayoutAttribute::Leading, 0),
         leftBarItemWidthConstraint_});
    pinRow(leftBarItem_);
    // Title label.
    barTitleLabelHorizonConstraints_ = {
        pinConstraint(barTitleLabel_, LayoutAttribute::Leading, self, LayoutAttribute::Leading,
                      kItemWidth),
        pinConstraint(barTitleLabel_, LayoutAttribute::Trailing, self, LayoutAttribute::Trailing,
                      -kItemWidth)};
    addConstraints(barTitleLabelHorizonConstraints_);
    pinRow(barTitleLabel_);
    // Badge.
    addConstraints({fixedConstraint(rightBadgeImageView_, LayoutAttribute::Width, 8),
                    fixedConstraint(rightBadgeImageView_, LayoutAttribute::Height, 8),
                    pinConstraint(rightBadgeImageView_, LayoutAttribute::Right, self,
                                  LayoutAttribute::Right, -10)});
    // With the 20-point status bar the badge starts at 31, the same as an offset of 31 gives in
    // updateRightBadgeImageViewTopConstraint.
    rightBadgeImageViewVerticalConstraint_ = {
        pinConstraint(rightBadgeImageView_, LayoutAttribute::Top, self, LayoutAttribute::Top,
                      statusBarHeight_ + 11)};
    addConstraints(rightBadgeImageViewVerticalConstraint_);

    // The recognizer carries the left item's action as well as the button does.
    std::weak_ptr<View> weakSelf = self;
    // Holds the bar weakly because the bar owns the recognizer and a strong pointer would form a
    // cycle. The block reads leftAction_ at the moment of the tap, so it is added once and follows
    // each later change of action.
    tapGestureRecognizer_ = std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer&) {
        auto bar = std::static_pointer_cast<QVNavigationBar>(weakSelf.lock());
        if (bar && bar->leftAction_.action) {
            // The copy keeps the action alive if it replaces or resets the left item while it
            // runs.
            auto action = bar->leftAction_.action;
            action(bar->leftBarItem_);
        }
    });
    leftBarItem_->addGestureRecognizer(tapGestureRecognizer_);
}

std::shared_ptr<Button> QVNavigationBar::makeItemButton() {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    return b;
}

// Puts an item in the row below the status bar, from 20 to 64 or from 44 to 88. Callers add the
// item to the bar first and set its horizontal constraints themselves.
void QVNavigationBar::pinRow(const std::shared_ptr<View>& item) {
    addConstraints({pinConstraint(item, LayoutAttribute::Top, shared_from_this(),
                                  LayoutAttribute::Top, statusBarHeight_),
                    fixedConstraint(item, LayoutAttribute::Height, kRowHeight)});
}

// Replaces the button's action. The old registration goes first, so the button does not carry two
// from the same slot, and an empty action leaves it with none.
void QVNavigationBar::attach(const std::shared_ptr<Button>& button, ItemAction& slot,
                             QVTargetAction action) {
    detach(button, slot);
    if (!action) return;
    slot.action = action;
    // The button owns this block, so a strong pointer to itself would keep it alive for good.
    std::weak_ptr<Button> weakButton = button;
    slot.id = button->addTarget([action, weakButton](Control&) { action(weakButton.lock()); },
                                ControlEventTouchUpInside);
}

// An id of 0 means nothing is registered. The slot is emptied in either case, which also silences
// the left item's recognizer, as that reads leftAction_.
void QVNavigationBar::detach(const std::shared_ptr<Button>& button, ItemAction& slot) {
    if (button && slot.id) button->removeTarget(slot.id);
    slot = ItemAction{};
}

// ---- Left item

void QVNavigationBar::setLeftBarItemText(OptString text, OptString normalImageName,
                                         OptString highLightImageName, QVTargetAction action) {
    leftBarItem_->setHidden(false);
    leftBarItem_->setTitle(text, ControlStateNormal);
    if (normalImageName) {
        leftBarItem_->setImage(imageNamed(normalImageName), ControlStateNormal);
    } else {
        setLeftNormalImageName("navigationbar_back_normal");
    }
    if (highLightImageName) {
        leftBarItem_->setImage(imageNamed(highLightImageName), ControlStateHighlighted);
    } else {
        setLeftHighLightImageName("navigationbar_back_highlight");
    }
    attach(leftBarItem_, leftAction_, std::move(action));
}

void QVNavigationBar::setLeftBarItemText(OptString text, QVTargetAction action) {
    setLeftBarItemText(std::move(text), std::nullopt, std::nullopt, std::move(action));
}

void QVNavigationBar::setLeftBarItemTarget(QVTargetAction action) {
    setLeftBarItemText(std::nullopt, std::nullopt, std::nullopt, std::move(action));
}

// The button stays in the bar, as the close item's leading edge is pinned to it.
void QVNavigationBar::resetLeftBarItem() {
    leftBarItem_->setTitle(std::nullopt, ControlStateNormal);
    leftBarItem_->setImage(nullptr, ControlStateNormal);
    leftBarItem_->setImage(nullptr, ControlStateHighlighted);
    detach(leftBarItem_, leftAction_);
    // Nothing to show and nothing to do: out of the way of what lies over the bar.
    leftBarItem_->setHidden(true);
}

// ---- Right item

void QVNavigationBar::removeItem(std::shared_ptr<Button>& item, ItemAction& slot) {
    if (!item) return;
    detach(item, slot);
    item->removeFromSuperview();
    // The caller's member becomes null, which is how placeTitle and the colour setters tell that
    // an item is absent.
    item.reset();
}

void QVNavigationBar::setRightBarItemText(OptString text, OptString normalImageName,
                                          OptString highLightImageName, QVTargetAction action) {
    removeItem(rightBarItem_, rightAction_);
    // The button has to exist before the image setters below, which skip a missing right item.
    rightBarItem_ = makeItemButton();
    addSubview(rightBarItem_);
    rightBarItem_->setTitle(text, ControlStateNormal);
    if (normalImageName) {
        rightBarItem_->setImage(imageNamed(normalImageName), ControlStateNormal);
    } else {
        setRightNormalImageName("navigationbar_close_normal");
    }
    if (highLightImageName) {
        rightBarItem_->setImage(imageNamed(highLightImageName), ControlStateHighlighted);
    } else {
        setRightHighLightImageName("navigationbar_close_highlight");
    }
    attach(rightBarItem_, rightAction_, std::move(action));
    rightBarItem_->setHidden(!isRightBarItemShow_);
    auto self = shared_from_this();
    addConstraints({pinConstraint(rightBarItem_, LayoutAttribute::Trailing, self,
                                  LayoutAttribute::Trailing, 0),
                    fixedConstraint(rightBarItem_, LayoutAttribute::Width, kItemWidth)});
    pinRow(rightBarItem_);
    placeTitle();
}

void QVNavigationBar::setRightBarItemText(OptString text, QVTargetAction action) {
    setRightBarItemText(std::move(text), std::nullopt, std::nullopt, std::move(action));
}

void QVNavigationBar::setRightBarItemTarget(QVTargetAction action) {
    setRightBarItemText(std::nullopt, std::nullopt, std::nullopt, std::move(action));
}

void QVNavigationBar::setRightBarItemOnlyText(const std::string& text, QVTargetAction action,
                                              long type) {
    removeItem(rightBarItem_, rightAction_);
    rightBarItem_ = makeItemButton();
    addSubview(rightBarItem_);
    rightBarItem_->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Right);
    rightBarItem_->setTag(type);
    setRightBarTitleColor(argb(0xFFC8A556));
    // Comes after setRightBarTitleColor, since that writes all three states and would overwrite
    // the pressed colours.
    setRightBarTitleHighlightColor(argb(0xFFC8A556));
    setRightBarIitleFontSize(16);
    rightBarItem_->setTitle(text, ControlStateNormal);
    attach(rightBarItem_, rightAction_, std::move(action));
    rightBarItem_->setHidden(!isRightBarItemShow_);
    auto self = shared_from_this();
    // Unlike the image variant this width is a minimum, so the constraint lets a longer title make
    // the button wider; placeTitle then uses the real width.
    auto minWidth = fixedConstraint(rightBarItem_, LayoutAttribute::Width, kItemWidth,
                                    LayoutRelation::GreaterThanOrEqual);
    addConstraints({pinConstraint(rightBarItem_, LayoutAttribute::Trailing, self,
                                  LayoutAttribute::Trailing, -15),
                    minWidth});
    pinRow(rightBarItem_);
    placeTitle();
}

// The button stays in place, empty and without action, until the next right-item setter replaces
// it. The title is not placed again here.
void QVNavigationBar::resetRightBarItem() {
    if (rightBarItem_) {
        for (unsigned state : kAllStates) {
            rightBarItem_->setTitle(std::nullopt, state);
            rightBarItem_->setImage(nullptr, state);
        }
        detach(rightBarItem_, rightAction_);
    }
    setIsRightBadgeShow(false);
}

void QVNavigationBar::setIsRightBarItemShow(bool show) {
    isRightBarItemShow_ = show;
    if (rightBarItem_) rightBarItem_->setHidden(!show);
}

void QVNavigationBar::setIsRightBadgeShow(bool show) {
    isRightBadgeShow_ = show;
    rightBadgeImageView_->setHidden(!show);
}

void QVNavigationBar::updateRightBadgeImageViewTopConstraint(double offset) {
    // The old constraint goes first, or two different tops would hold for the badge at once. An
    // offset of 31 gives a top of 31 under a 20-point status bar and 55 under a 44-point one.
    removeConstraints(rightBadgeImageViewVerticalConstraint_);
    rightBadgeImageViewVerticalConstraint_ = {
        pinConstraint(rightBadgeImageView_, LayoutAttribute::Top, shared_from_this(),
                      LayoutAttribute::Top, statusBarHeight_ + (offset - 20))};
    addConstraints(rightBadgeImageViewVerticalConstraint_);
    setNeedsLayout();
}

// ---- Close item

void QVNavigationBar::setCloseBarItemText(OptString text, OptString normalImageName,
                                          OptString highLightImageName, QVTargetAction action) {
    (void)normalImageName, (void)highLightImageName;  // the close item is text only
    removeItem(closeBarItem_, closeAction_);
    closeBarItem_ = makeItemButton();
    addSubview(closeBarItem_);
    closeBarItem_->setTitle(text, ControlStateNormal);
    // Chosen from navigationUIType_ as it is now and stored in closeButtonTitleColor_, so set the
    // type before this call and a colour of your own after it.
    setCloseButtonTitleColor(argb(navigationUIType_ == 1 ? 0xFF412F07 : 0xFFC8A556));
    attach(closeBarItem_, closeAction_, std::move(action));
    // The left item ends at 55, so the close item covers 55 to 95, or 60 to 100 with the gap.
    const double gap = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus ? 5 : 0;
    addConstraints({pinConstraint(closeBarItem_, LayoutAttribute::Leading, leftBarItem_,
                                  LayoutAttribute::Trailing, gap),
                    fixedConstraint(closeBarItem_, LayoutAttribute::Width, 40)});
    pinRow(closeBarItem_);
    placeTitle();
}

void QVNavigationBar::setCloseBarItemTarget(QVTargetAction action) {
    setCloseBarItemText("关闭", std::nullopt, std::nullopt, std::move(action));
}

// Gives the title the same inset left and right, taken from the side that needs more, so it stays
// centred on the bar without running under an item. A close item ending at 95 and a text-only
// right item 70 wide give max(95, 70 + 15) = 95.
void QVNavigationBar::placeTitle() {
    // A button just added has not been laid out yet; the widths and edges read below come from
    // this pass.
    layoutIfNeeded();
    removeConstraints(barTitleLabelHorizonConstraints_);
    double rightWidth = 0;
    if (rightBarItem_) {
        rightWidth = rightBarItem_->frame().width();
        // A missing normal image is taken as the sign of a text-only item, which is pinned 15
        // points in from the edge.
        if (!rightBarItem_->imageForState(ControlStateNormal)) rightWidth += 15;
    }
    double inset = kItemWidth;
    if (closeBarItem_ && rightBarItem_) {
        inset = std::max(closeBarItem_->frame().maxX(), rightWidth);
    } else if (closeBarItem_) {
        inset = closeBarItem_->frame().maxX();
    } else if (rightBarItem_) {
        inset = std::max(leftBarItem_->frame().maxX(), rightWidth);
    }
    auto self = shared_from_this();
    barTitleLabelHorizonConstraints_ = {pinConstraint(barTitleLabel_, LayoutAttribute::Leading,
                                                      self, LayoutAttribute::Leading, inset),
                                        pinConstraint(barTitleLabel_, LayoutAttribute::Trailing,
                                                      self, LayoutAttribute::Trailing, -inset)};
    addConstraints(barTitleLabelHorizonConstraints_);
    setNeedsLayout();
}

// ---- Title and appearance

void QVNavigationBar::setBarTitle(const std::string& title) {
    barTitle_ = title;
    barTitleLabel_->setText(title);
}

void QVNavigationBar::setTitleImageViewWithImage(ImagePtr image) {
    titleImageView_->setImage(image);
    removeConstraints(titleImageConstraints_);
    // A null image gives a size of 0 by 0, so the view takes no room.
    const Size s = image ? Size{image->size().width, image->size().height} : Size{0, 0};
    // Moves the centre from the middle of the bar to the middle of the row: 32 + 10 = 42 = 20 +
    // 22, or 44 + 22 = 66, for a bar of navigationBarHeight().
    const double dy = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 22 : 10;
    auto self = shared_from_this();
    titleImageConstraints_ = {
        fixedConstraint(titleImageView_, LayoutAttribute::Width, s.width),
        fixedConstraint(titleImageView_, LayoutAttribute::Height, s.height),
        pinConstraint(titleImageView_, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX, 0),
        pinConstraint(titleImageView_, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY,
                      dy)};
    addConstraints(titleImageConstraints_);
    setNeedsLayout();
}

void QVNavigationBar::setTitleFontSize(double size) {
    titleFontSize_ = size;
    // The size is applied to the system font, so the font from QVFont is dropped at the first
    // call.
    barTitleLabel_->setFont(Font::systemFont(size));
}

void QVNavigationBar::setTitleColor(const Color& color) { barTitleLabel_->setTextColor(color); }

void QVNavigationBar::setTitleShadowColor(const Color& color) {
    titleShadowColor_ = color;
    titleShadowOffset_ = {0, -0.5};
}

void QVNavigationBar::clearTitleShadowColor() {
    titleShadowColor_ = Color::clear();
    titleShadowOffset_ = {0, 0};
}

std::optional<Color> QVNavigationBar::rightBarTitleColor() const {
    if (!rightBarItem_) return std::nullopt;
    return rightBarItem_->titleColorForState(ControlStateNormal);
}

std::optional<Color> QVNavigationBar::rightBarTitleHighlightColor() const {
    if (!rightBarItem_) return std::nullopt;
    return rightBarItem_->titleColorForState(ControlStateHighlighted);
}

std::optional<double> QVNavigationBar::rightBarIitleFontSize() const {
    if (!rightBarItem_) return std::nullopt;
    return rightBarItem_->titleLabel()->font().pointSize;
}

void QVNavigationBar::setRightBarTitleColor(const Color& color) {
    if (!rightBarItem_) return;
    // Writes the pressed states too, so a separate highlight colour must be set after this.
    for (unsigned state : kAllStates) rightBarItem_->setTitleColor(color, state);
}

void QVNavigationBar::setRightBarTitleHighlightColor(const Color& color) {
    if (!rightBarItem_) return;
    for (unsigned state : kPressedStates) rightBarItem_->setTitleColor(color, state);
}

void QVNavigationBar::setRightBarIitleFontSize(double size) {
    if (rightBarItem_) rightBarItem_->titleLabel()->setFont(Font::systemFont(size));
}

void QVNavigationBar::setCloseButtonTitleColor(const Color& color) {
    closeButtonTitleColor_ = color;
    if (!closeBarItem_) return;
    for (unsigned state : kAllStates) closeBarItem_->setTitleColor(color, state);
}

// Any name, even an empty one, shows the item; an absent name clears the image and leaves the
// visibility as it is.
void QVNavigationBar::setLeftNormalImageName(OptString name) {
    leftNormalImageName_ = name;
    leftBarItem_->setImage(imageNamed(name), ControlStateNormal);
    if (name) leftBarItem_->setHidden(false);
}

void QVNavigationBar::setLeftHighLightImageName(OptString name) {
    leftHighLightImageName_ = name;
    leftBarItem_->setImage(imageNamed(name), ControlStateHighlighted);
}

void QVNavigationBar::setRightNormalImageName(OptString name) {
    rightNormalImageName_ = name;
    if (rightBarItem_) rightBarItem_->setImage(imageNamed(name), ControlStateNormal);
}

void QVNavigationBar::setRightHighLightImageName(OptString name) {
    rightHighLightImageName_ = name;
    if (rightBarItem_) rightBarItem_->setImage(imageNamed(name), ControlStateHighlighted);
}

// A change to 1 is one-way: another value is stored but restores none of the colours, fonts or
// images set here.
void QVNavigationBar::setNavigationUIType(long type) {
    if (type == 1) {
        setBackgroundColor(argb(0xFFF2EDDD));
        setTitleColor(argb(0xFF412F07));
        titleShadowColor_ = Color::white();  // at the label's default offset
        if (rightBarItem_) {
            setRightBarTitleColor(argb(0xFF412F07));
            setRightBarIitleFontSize(15);
        }
        // Also shows the left item, even when it has no action yet.
        setLeftNormalImageName("currentBaby_back_default");
        setLeftHighLightImageName("currentBaby_back_selected");
    }
    // Read again when setCloseBarItemText picks the title colour; a close button already present
    // keeps its colours.
    navigationUIType_ = type;
}
