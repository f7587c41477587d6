/*
 * Shows a short message box with a tick or a failure picture over a host's view, fades it out and
 * then calls the finished block. The message and result are stored first, because the first call
 * to view() loads the layout and viewDidLoad fills it from them. A delayed task then starts the
 * fade, whose completion detaches the toast. Each delayed task holds the toast, so the caller need
 * not keep it.
 */
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

constexpr double kBoxWidth = 160;
// Shared by the tick and the failure picture, which occupy the same square.
constexpr double kMarkSide = 40;

// The system green.
const Color kSystemGreen = Color::rgba(52 / 255.0, 199 / 255.0, 89 / 255.0);

}  // namespace

std::shared_ptr<QVMarkToastViewController> QVMarkToastViewController::showMarkToastInViewController(
    const std::shared_ptr<ViewController>& host, const std::string& message, bool successMark,
    FinishedBlock compeletionBlock) {
    auto toast = ViewController::make<QVMarkToastViewController>();
    toast->message_ = message;
    toast->isSuccess_ = successMark;
    toast->finishedBlock_ = std::move(compeletionBlock);
    // Must follow the assignments above: it loads the view, which reads the message and the
    // success flag.
    toast->showInViewController(host);
    return toast;
}

// The interface file's layout: a clear cover with the box centred; the tick (or the
// failure picture in its place) above the message.
void QVMarkToastViewController::loadView() {
    auto root = View::make<View>(Screen::mainScreen().bounds());
    root->setBackgroundColor(Color::clear());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    containView_ = View::make<View>();
    containView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(containView_);

    // The tick's path is drawn from the bounds at creation, before any layout pass. Without this
    // frame it would shrink to a single point. The size constraints below use the same side.
    markView_ = View::make<QVMarkAnimationView>(Rect{0, 0, kMarkSide, kMarkSide});
    markView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    imageView_ = View::make<ImageView>(platform::media::Image::named(kFailureImageName));
    imageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    messageLabel_ = View::make<Label>();
    messageLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setTextColor(Color::white());
    messageLabel_->setFont(Font::systemFont(14));
    // 160 − 30 = 130, the box width less the 15-point margins on both sides, so that the text
    // wraps where the constraints put its edges.
    messageLabel_->setPreferredMaxLayoutWidth(kBoxWidth - 30);
    containView_->addSubview(markView_);
    containView_->addSubview(imageView_);
    containView_->addSubview(messageLabel_);

    const auto box = containView_;
    // This constraint and the next two are kept in members because handleSetSubviews rescales
    // their constants.
    markViewTopConstraint_ =
        pinConstraint(markView_, LayoutAttribute::Top, box, LayoutAttribute::Top, 15);
    messageLabelTopConstraint_ =
        pinConstraint(messageLabel_, LayoutAttribute::Top, markView_, LayoutAttribute::Bottom, 15);
    // Closes the vertical chain, so the content sets the box height: 15 + 40 + 15 + 20 = 90 plus
    // the height of the text.
    messageLabelBottomConstraint_ =
        pinConstraint(box, LayoutAttribute::Bottom, messageLabel_, LayoutAttribute::Bottom, 20);
    root->addConstraints(
        {pinConstraint(box, LayoutAttribute::CenterX, root, LayoutAttribute::CenterX, 0),
         pinConstraint(box, LayoutAttribute::CenterY, root, LayoutAttribute::CenterY, 0),
         fixedConstraint(box, LayoutAttribute::Width, kBoxWidth)});
    box->addConstraints({
        markViewTopConstraint_,
        pinConstraint(markView_, LayoutAttribute::CenterX, box, LayoutAttribute::CenterX, 0),
        fixedConstraint(markView_, LayoutAttribute::Width, kMarkSide),
        fixedConstraint(markView_, LayoutAttribute::Height, kMarkSide),
        pinConstraint(imageView_, LayoutAttribute::CenterX, markView_, LayoutAttribute::CenterX, 0),
        pinConstraint(imageView_, LayoutAttribute::CenterY, markView_, LayoutAttribute::CenterY, 0),
        fixedConstraint(imageView_, LayoutAttribute::Width, kMarkSide),
        fixedConstraint(imageView_, LayoutAttribute::Height, kMarkSide),
        messageLabelTopConstraint_,
        pinConstraint(messageLabel_, LayoutAttribute::Leading, box, LayoutAttribute::Leading, 15),
        pinConstraint(messageLabel_, LayoutAttribute::Trailing, box, LayoutAttribute::Trailing,
                      -15),
        messageLabelBottomConstraint_,
    });
    setView(root);
}

void QVMarkToastViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    handleSetSubviews();
}

void QVMarkToastViewController::handleSetSubviews() {
    containView_->layer().setCornerRadius(7);
    containView_->setClipsToBounds(true);
    containView_->setBackgroundColor(Color::black().withAlpha(0.7));

    messageMutableAttributeString_ = AttributedString();
    if (!message_.empty()) {
        // The attributed text carries its own font, colour and alignment, so the label's settings
        // are repeated here along with the line spacing.
        ParagraphStyle style;
        style.lineSpacing = 4;
        style.alignment = TextAlignment::Center;
        TextAttributes attributes;
        attributes.font = Font::systemFont(14);
        attributes.foregroundColor = Color::white();
        attributes.paragraphStyle = style;
        messageMutableAttributeString_.append(message_, attributes);
        messageLabel_->setAttributedText(messageMutableAttributeString_);
    } else {
        messageLabel_->setText(message_);
    }

    // The order of the setters is free: the circle takes the stored colour when it is made, and
    // later changes reach it directly. A failure makes no circle.
    if (isSuccess_) {
        markView_->setMarkColor(kSystemGreen);
        markView_->setShowBorderCircle(true);
        markView_->setMarkLineWidth(2);
        markView_->setCircleLineWidth(1);
        markView_->setHidden(false);
        imageView_->setHidden(true);
    } else {
        markView_->setHidden(true);
        imageView_->setHidden(false);
    }
    // Scales the vertical gaps alone; the box width, the tick and the font keep their size. With s
    // = 1.2 the gaps become 18, 18 and 24.
    const double s = QVDeviceInfo::uiScaleForWidth();
    markViewTopConstraint_->setConstant(15 * s);
    messageLabelTopConstraint_->setConstant(15 * s);
    messageLabelBottomConstraint_->setConstant(20 * s);
}

// Without a host nothing is attached, but the delayed steps still run, so the finished block is
// called either way.
void QVMarkToastViewController::showInViewController(const std::shared_ptr<ViewController>& host) {
    auto self = std::static_pointer_cast<QVMarkToastViewController>(shared_from_this());
    if (host) {
        // View controller containment expects this order: add the child, add its view, then report
        // the move as done.
        host->addChildViewController(self);
        auto hostView = host->view();
        auto overlay = view();
        overlay->setFrame(hostView->frame());
        hostView->addSubview(overlay);
        didMoveToParentViewController(host.get());
    }
    // The task's copy of self keeps the toast alive until the fade begins.
    platform::RunLoop::main().postDelayed(kShowDuration,
                                          [self] { self->handleToastViewDelayEvent(); });
}

void QVMarkToastViewController::handleToastViewDelayEvent() {
    auto self = std::static_pointer_cast<QVMarkToastViewController>(shared_from_this());
    // Shared by both paths below. The block runs last, when the toast is already out of its host,
    // so it may show something new there.
    auto finish = [self](bool) {
        self->willMoveToParentViewController(nullptr);
        // Calling view() on an unloaded controller would build the whole layout just to remove it.
        if (self->isViewLoaded()) self->view()->removeFromSuperview();
        self->removeFromParentViewController();
        // The local copy keeps the callable alive during the call, even if the block leads to the
        // toast's own member being changed.
        if (auto block = self->finishedBlock_) block();
    };
    // The loaded check comes first so that view() does not trigger loading. A toast whose view was
    // taken out of its host early also goes this way.
    if (!isViewLoaded() || !view()->superview()) {
        // Never shown: nothing to fade; the block follows after the same time.
        platform::RunLoop::main().postDelayed(kFadeDuration, [finish] { finish(true); });
        return;
    }
    // Both lambdas hold the toast, so it outlives the fade and finish can still detach it.
    View::animateWithDuration(
        kFadeDuration, [self] { self->view()->setAlpha(0); }, finish);
}
