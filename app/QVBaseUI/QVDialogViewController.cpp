/*
 * Builds a message box over a dimmed cover, fills it with title, message and one or two buttons,
 * and lays it over a host controller as a child. loadView makes both button forms in the same
 * place, one wide button and a cancel/OK pair, and setOKButtonTitle switches which is visible. The
 * text setters call view() first, because labels and buttons exist only after loadView. A tap just
 * runs the caller's block; the dialog stays up until hidden() is called.
 */
#include "QVBaseUI/QVDialogViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

constexpr double kDialogBoxWidth = 280;
constexpr double kSide = 20;
constexpr double kButtonHeight = 45;

// Absent and empty texts count alike here; for the title, setDiaglogTitle tells them apart.
bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

constexpr unsigned kTitleStates[] = {ControlStateNormal, ControlStateHighlighted,
                                     ControlStateSelected};

}  // namespace

// ok picks both the colour and the handler. The target holds the controller weakly, since the
// controller owns its buttons and a strong capture would be a cycle. weak_from_this() is empty
// unless a shared_ptr already owns the controller, and taps would then do nothing, so that
// ownership must exist before the view loads.
std::shared_ptr<Button> QVDialogViewController::makeButton(bool ok) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->titleLabel()->setFont(Font::systemFont(16));
    const Color color = ok ? QVColor::mainColor() : QVColor::colorWithValue(0xFF999999);
    b->setTitleColor(color, ControlStateNormal);
    b->setTitleColor(color.withAlpha(0.6), ControlStateHighlighted);
    std::weak_ptr<ViewController> weak = weak_from_this();
    b->addTarget(
        [weak, ok](Control& sender) {
            auto self = std::static_pointer_cast<QVDialogViewController>(weak.lock());
            if (!self) return;
            auto button = std::static_pointer_cast<View>(sender.shared_from_this());
            if (ok) {
                self->handleOKEvent(button);
            } else {
                self->handleCancelEvent(button);
            }
        },
        ControlEventTouchUpInside);
    return b;
}

// The interface file's layout: a dimmed cover with the box centred; title, message, a
// hairline and the button row stacked in the box.
void QVDialogViewController::loadView() {
    auto root = View::make<View>(Screen::mainScreen().bounds());
    root->setBackgroundColor(Color::black().withAlpha(0.4));
    // Lets the cover follow its superview when that changes size; the box inside is placed by
    // constraints.
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    containerView_ = View::make<View>();
    containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->setBackgroundColor(Color::white());
    root->addSubview(containerView_);

    titleLabel_ = View::make<Label>();
    titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    titleLabel_->setFont(Font::systemFont(17, FontWeight::Medium));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    // The text wraps at 280 - 2 * 20 = 240. A label with unlimited lines needs this width to work
    // out its height, and the box's height depends on it.
    titleLabel_->setPreferredMaxLayoutWidth(kDialogBoxWidth - 2 * kSide);

    messageLabel_ = View::make<Label>();
    messageLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    messageLabel_->setFont(Font::systemFont(14));
    messageLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setPreferredMaxLayoutWidth(kDialogBoxWidth - 2 * kSide);

    auto hairline = View::make<View>();
    hairline->setTranslatesAutoresizingMaskIntoConstraints(false);
    hairline->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));

    cancelButton_ = makeButton(false);
    okButton_ = makeButton(true);
    singleOkButton_ = makeButton(true);
    verlineImageView_ = View::make<ImageView>();
    verlineImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    verlineImageView_->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));

    // Subviews go in before the constraints below, because a constraint can only be installed on a
    // view that is a common ancestor of both its ends.
    for (auto v : std::initializer_list<std::shared_ptr<View>>{titleLabel_, messageLabel_, hairline,
                                                               cancelButton_, okButton_,
                                                               singleOkButton_, verlineImageView_})
        containerView_->addSubview(v);

    const auto box = containerView_;
    // Kept in a member because setDiaglogTitle changes its constant when there is no title.
    meseageTopLayoutConstraint_ = pinConstraint(messageLabel_, LayoutAttribute::Top, titleLabel_,
                                                LayoutAttribute::Bottom, kMessageTopSpacing);
    root->addConstraints({
        pinConstraint(box, LayoutAttribute::CenterX, root, LayoutAttribute::CenterX, 0),
        pinConstraint(box, LayoutAttribute::CenterY, root, LayoutAttribute::CenterY, 0),
        fixedConstraint(box, LayoutAttribute::Width, kDialogBoxWidth),
    });
    // The box has no fixed height; it follows from the chain 24, title, gap, message, 24, hairline
    // 0.5, button 45. Its bottom hangs on singleOkButton_, which still takes part in the layout
    // while hidden, so both button forms give the same height. In the pair, equal widths make each
    // button (280 - 0.5) / 2 = 139.75 wide.
    box->addConstraints({
        pinConstraint(titleLabel_, LayoutAttribute::Top, box, LayoutAttribute::Top, 24),
        pinConstraint(titleLabel_, LayoutAttribute::Leading, box, LayoutAttribute::Leading, kSide),
        pinConstraint(titleLabel_, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing,
                      -kSide),
        meseageTopLayoutConstraint_,
        pinConstraint(messageLabel_, LayoutAttribute::Leading, box, LayoutAttribute::Leading,
                      kSide),
        pinConstraint(messageLabel_, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing,
                      -kSide),
        pinConstraint(hairline, LayoutAttribute::Top, messageLabel_, LayoutAttribute::Bottom, 24),
        pinConstraint(hairline, LayoutAttribute::Leading, box, LayoutAttribute::Leading, 0),
        pinConstraint(hairline, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing, 0),
        fixedConstraint(hairline, LayoutAttribute::Height, 0.5),
        // Two-button row: cancel on the left, OK on the right, the divider between.
        pinConstraint(cancelButton_, LayoutAttribute::Top, hairline, LayoutAttribute::Bottom, 0),
        pinConstraint(cancelButton_, LayoutAttribute::Leading, box, LayoutAttribute::Leading, 0),
        fixedConstraint(cancelButton_, LayoutAttribute::Height, kButtonHeight),
        pinConstraint(verlineImageView_, LayoutAttribute::Leading, cancelButton_,
                      LayoutAttribute::Trailing, 0),
        pinConstraint(verlineImageView_, LayoutAttribute::Top, cancelButton_, LayoutAttribute::Top,
                      0),
        pinConstraint(verlineImageView_, LayoutAttribute::Bottom, cancelButton_,
                      LayoutAttribute::Bottom, 0),
        fixedConstraint(verlineImageView_, LayoutAttribute::Width, 0.5),
        pinConstraint(okButton_, LayoutAttribute::Leading, verlineImageView_,
                      LayoutAttribute::Trailing, 0),
        pinConstraint(okButton_, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing, 0),
        pinConstraint(okButton_, LayoutAttribute::Top, cancelButton_, LayoutAttribute::Top, 0),
        pinConstraint(okButton_, LayoutAttribute::Height, cancelButton_, LayoutAttribute::Height,
                      0),
        pinConstraint(okButton_, LayoutAttribute::Width, cancelButton_, LayoutAttribute::Width, 0),
        pinConstraint(singleOkButton_, LayoutAttribute::Top, hairline, LayoutAttribute::Bottom, 0),
        pinConstraint(singleOkButton_, LayoutAttribute::Leading, box, LayoutAttribute::Leading, 0),
        pinConstraint(singleOkButton_, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing,
                      0),
        fixedConstraint(singleOkButton_, LayoutAttribute::Height, kButtonHeight),
        pinConstraint(box, LayoutAttribute::Bottom, singleOkButton_, LayoutAttribute::Bottom, 0),
    });
    // The two-button row shows once titles are set.
    okButton_->setHidden(true);
    // singleOkButton_ is left visible, so the dialog starts in its one-button form.
    cancelButton_->setHidden(true);
    verlineImageView_->setHidden(true);
    setView(root);
}

void QVDialogViewController::viewDidLoad() {
    QVViewController::viewDidLoad();
    containerView_->layer().setCornerRadius(5);
    // The radius alone does not cut off subviews; the hairline and the buttons run to the box's
    // edges, so the box has to clip them.
    containerView_->setClipsToBounds(true);
}

void QVDialogViewController::setDiaglogTitle(OptString title, OptString message) {
    titleText_ = title;
    messageText_ = message;
    view();
    titleLabel_->setText(title.value_or(""));
    if (nonEmpty(message)) {
        // Line spacing needs attributed text, which brings its own attributes, so font and colour
        // are copied from the label to keep the look given in loadView.
        ParagraphStyle style;
        style.lineSpacing = 5;
        style.alignment = textAlignment_;
        TextAttributes attributes;
        attributes.paragraphStyle = style;
        attributes.font = messageLabel_->font();
        attributes.foregroundColor = messageLabel_->textColor();
        messageLabel_->setAttributedText(AttributedString(*message, attributes));
    } else {
        messageLabel_->setText(message.value_or(""));
    }
    // Only an absent title changes the gap; an empty one counts as a title and keeps
    // kMessageTopSpacing.
    if (!title) meseageTopLayoutConstraint_->setConstant(kMessageTopSpacingWithoutTitle);
}

void QVDialogViewController::setOKButtonTitle(OptString okTitle, OptString cancelTitle) {
    view();
    // The pair needs both titles: "OK" with an absent or empty cancel title shows the single wide
    // button.
    const bool two = nonEmpty(okTitle) && nonEmpty(cancelTitle);
    okButton_->setHidden(!two);
    cancelButton_->setHidden(!two);
    verlineImageView_->setHidden(!two);
    singleOkButton_->setHidden(two);
    // Hidden buttons get their titles too, so okButton_ and singleOkButton_ carry the same text
    // whichever is on show.
    for (unsigned state : kTitleStates) {
        okButton_->setTitle(okTitle, state);
        singleOkButton_->setTitle(okTitle, state);
        cancelButton_->setTitle(cancelTitle, state);
    }
}

// Runs a local copy, so the callable survives even if the block replaces okButtonBlock_ or lets go
// of the dialog while it runs. Without a block the tap has no effect.
void QVDialogViewController::handleOKEvent(QVSender sender) {
    if (auto block = okButtonBlock_) block(std::move(sender));
}

void QVDialogViewController::handleCancelEvent(QVSender sender) {
    if (auto block = cancelButtonBlock_) block(std::move(sender));
}

// Follows the platform's order for child controllers: add the child, put its view into the host's,
// then report didMove. The first view() call may load the dialog here. A null host makes the call
// do nothing.
void QVDialogViewController::showInViewController(const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    auto self = shared_from_this();
    host->addChildViewController(self);
    auto hostView = host->view();
    auto dialogView = view();
    hostView->addSubview(dialogView);
    dialogView->setFrame(hostView->frame());
    didMoveToParentViewController(host.get());
    // The platform forwards appearance only through containers; a child laid over a
    // screen on show appears with it now.
    if (host->isAppeared()) {
        // Begin and end must come as a pair; with no animation between them they follow each other
        // directly.
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

// Undoes showInViewController in reverse. self holds the dialog until the end, since leaving the
// parent may drop the last other reference.
void QVDialogViewController::hidden() {
    auto self = shared_from_this();
    // Read once before the transition starts, so that begin and end are either both called or both
    // skipped.
    const bool wasOnShow = isAppeared();
    if (wasOnShow) beginAppearanceTransition(false, false);
    // Asking first avoids loading a view only to remove it.
    if (isViewLoaded()) view()->removeFromSuperview();
    if (wasOnShow) endAppearanceTransition();
    // The platform expects this notice, with a null parent, before the child is removed.
    willMoveToParentViewController(nullptr);
    removeFromParentViewController();
}
