/*
 * Lays a dimmed guide over a page and shows one of two picture-and-text views, chosen by the
 * status number. Status and button frame are read in viewDidLoad, so both must be set before the
 * view loads. showInViewController then attaches the view, sizes it to the page and lays out the
 * guides. A touch ends in dismiss, which detaches both the view and the controller.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysDetail/QVSevenDayPlanDetailTipViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// The picture is added before the label, and placeSevenDaysGuide finds the two by that order. With
// interaction off, a touch on the guide falls through to the dimmed view, which closes the tip.
std::shared_ptr<View> sevenDaysGuideView(const std::string& imageName, const std::string& text) {
    auto guide = View::make<View>();
    guide->setUserInteractionEnabled(false);
    auto picture = View::make<ImageView>();
    picture->setImage(platform::media::Image::named(imageName));
    picture->setContentMode(ContentMode::ScaleAspectFit);
    guide->addSubview(picture);
    auto label = View::make<Label>();
    label->setText(text);
    label->setFont(QVFont::fontSize(15));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    guide->addSubview(label);
    return guide;
}

// The picture above, the line of text under it at the guide's foot (nearest the footer's
// buttons it speaks of), so neither is drawn over the other.
void placeSevenDaysGuide(View& guide) {
    const auto& parts = guide.subviews();
    if (parts.size() < 2) return;
    const Size size = guide.bounds().size;
    // The text takes the height it needs at full width, rounded up and never more than the guide's
    // own; the picture gets the rest less the gap. In a guide 200 high with a text of 36, the
    // picture is 200 - 36 - 10 = 154 high and the text starts at 164.
    const double textHeight =
        std::min(size.height, std::ceil(parts[1]->sizeThatFits(Size{size.width, 0}).height));
    constexpr double kGap = 10;
    parts[0]->setFrame({{0, 0}, {size.width, std::max(0.0, size.height - textHeight - kGap)}});
    parts[1]->setFrame({{0, size.height - textHeight}, {size.width, textHeight}});
}

}  // namespace

void QVSevenDayPlanDetailTipViewController::viewDidLoad() {
    QVViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    view()->setAccessibilityIdentifier("sevenDayPlanDetailTip");
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    // 5S moves the shared top and the first guide's foot, X moves the feet of both guides, and any
    // other screen keeps the defaults 60, 100 and 90.
    if (screen == KQVDeviceScreenSize5S) {
        knownButtonTop_ = 51;
        knownButtonBottom_ = 78;
    } else if (screen == KQVDeviceScreenSizeX) {
        knownButtonBottom_ = 140;
        secondMaskViewBottom_ = 112;
    }
    firstMaskView_ = sevenDaysGuideView("sevenday_guide_first", "每日限量发售，售完即止");
    secondMaskView_ =
        sevenDaysGuideView("sevenday_guide_second", "点击“退出”，可将资金转回账户余额");
    view()->addSubview(firstMaskView_);
    view()->addSubview(secondMaskView_);

    // Only status 2 shows the second guide and cuts the hole; any other value, the default 0
    // included, shows the first.
    const bool exitGuide = sevenDayPlanStatus_ == 2;
    firstMaskView_->setHidden(exitGuide);
    secondMaskView_->setHidden(!exitGuide);
    if (exitGuide) {
        // Dim everything but a pill around the exit button.
        const Rect hole{{buttonFrame_.origin.x - 5, buttonFrame_.origin.y - 5},
                        {buttonFrame_.size.width + 10, buttonFrame_.size.height + 10}};
        holeRect_ = hole;
        // The mask works in this view's coordinates while the button's frame is in the window's,
        // so the hole sits on the button when this view starts at the window's origin.
        const Size screenSize = QVDeviceInfo::deviceScreenSize();
        BezierPath path = BezierPath::rect({{0, 0}, screenSize});
        // The pill is traversed against the screen's rectangle, so the fill leaves it out.
        const double radius = std::min(std::ceil(hole.size.height / 2), hole.size.width / 2);
        const double x = hole.origin.x, y = hole.origin.y;
        const double w = hole.size.width, h = hole.size.height;
        BezierPath reversed;
        reversed.moveTo({x + radius, y});
        // The left arc runs from the top round the left side to the foot, the right arc from the
        // foot back up to the top, and close draws the top edge, so the pill is one unbroken loop.
        reversed.addArc({x + radius, y + radius}, radius, 1.5 * std::numbers::pi,
                        0.5 * std::numbers::pi, false);
        reversed.lineTo({x + w - radius, y + h});
        reversed.addArc({x + w - radius, y + h - radius}, radius, 0.5 * std::numbers::pi,
                        -0.5 * std::numbers::pi, false);
        reversed.close();
        path.append(reversed);
        auto mask = std::make_shared<ShapeLayer>();
        mask->path = path;
        mask->fillColor = Color::black();
        view()->layer().setMask(mask);
    }
    // A tap is the close a reader or a test tool can find; any other touch still closes it
    // when it ends (touchesEnded).
    std::weak_ptr<QVSevenDayPlanDetailTipViewController> weak =
        std::static_pointer_cast<QVSevenDayPlanDetailTipViewController>(shared_from_this());
    // The view keeps the recognizer and the controller keeps the view, so a strong reference in
    // this block would form a cycle.
    view()->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto tip = weak.lock()) tip->dismiss();
    }));
    QVBaseLibCommon::saveStateValue(true, KQVSevenDayDetailStatusKey);
}

void QVSevenDayPlanDetailTipViewController::showInViewController(
    const std::shared_ptr<ViewController>& page) {
    if (!page) return;
    page->addChildViewController(shared_from_this());
    page->view()->addSubview(view());
    view()->setFrame(page->view()->frame());
    const Rect bounds = view()->bounds();
    for (auto* guide : {&firstMaskView_, &secondMaskView_}) {
        // The guides are created in viewDidLoad, so before the view has loaded there is nothing to
        // place.
        if (!*guide) continue;
        // Both guides share the top and the side margins and differ only at the foot. On a view
        // 667 high with the defaults, the first is 667 - 60 - 100 = 507 high and the second 667 -
        // 60 - 90 = 517.
        const double bottom =
            guide == &secondMaskView_ ? secondMaskViewBottom_ : knownButtonBottom_;
        (*guide)->setFrame({{20, knownButtonTop_},
                            {bounds.size.width - 40,
                             std::max(0.0, bounds.size.height - knownButtonTop_ - bottom)}});
        placeSevenDaysGuide(**guide);
    }
}

void QVSevenDayPlanDetailTipViewController::touchesEnded(const std::vector<Touch>&) { dismiss(); }

void QVSevenDayPlanDetailTipViewController::dismiss() {
    // One touch can arrive here twice, from the tap and from touchesEnded; the second call finds
    // no parent and returns.
    if (!parentViewController()) return;
    view()->removeFromSuperview();
    removeFromParentViewController();
}
