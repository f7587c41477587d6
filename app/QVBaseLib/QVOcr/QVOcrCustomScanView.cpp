/*
 * Draws the card-scanning overlay and links its buttons and results to the OCR kit. init lays out
 * the controls and fixes topLabelY_, from which cardWindowRect derives the window. A refresh
 * stores that window in rect_, and drawRect then adds the dimming and corner layers built from it.
 * The kit reads the same rect_ as its guide area, so what the user sees and what the kit is told
 * agree. Results go to the delegate, while the back and torch buttons act on manager_.
 */
#include "QVBaseLib/QVOcr/QVOcrCustomScanView.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"

using platform::services::OcrRect;
using platform::ui::BezierPath;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Label;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::ShapeLayer;
using platform::ui::TextAlignment;

namespace {

constexpr std::uint32_t kHintColor = 0xFFCCCCCC;
constexpr std::uint32_t kCornerColor = 0xFF9D8848;

// A closed rectangle traced counter-clockwise (as seen on screen), so that inside an
// outer rectangle traced clockwise it leaves a hole under the non-zero fill rule: the
// same area the even-odd rule fills.
void appendReversedRect(BezierPath& path, const Rect& r) {
    // Down the left edge first, then right, up and back. A point in the window is wound +1 by the
    // outer rectangle and -1 by this one, giving 0 and no fill; a point outside the window keeps
    // +1.
    path.moveTo(Point{r.x(), r.y()});
    path.lineTo(Point{r.x(), r.maxY()});
    path.lineTo(Point{r.maxX(), r.maxY()});
    path.lineTo(Point{r.maxX(), r.y()});
    path.close();
}

}  // namespace

QVOcrCustomScanView::QVOcrCustomScanView(const Rect& frame) : View(frame) {}

// Separate from the constructor because weak_from_this yields a usable reference only once a
// shared_ptr owns the view.
void QVOcrCustomScanView::init() {
    View::init();
    const double width = platform::ui::Screen::mainScreen().bounds().width();
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    buttonsTop_ = type == KQVDeviceScreenSizeX ? 55 : 35;
    const double gap = type == KQVDeviceScreenSize5S ? 75 : 95;
    // Gives 55 + 44 + 95 = 194 on the X size, 35 + 44 + 75 = 154 on the 5S size and 35 + 44 + 95 =
    // 174 on the others.
    topLabelY_ = buttonsTop_ + kButtonSize + gap;

    // The view owns its buttons and they own these handlers, so a strong reference here would form
    // a cycle and keep the view alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    auto self = [weakSelf] {
        return std::static_pointer_cast<QVOcrCustomScanView>(weakSelf.lock());
    };

    backButton_ = Button::buttonWithType(ButtonType::Custom);
    backButton_->setFrame(Rect{kSideMargin, buttonsTop_, kButtonSize, kButtonSize});
    backButton_->setImage(platform::media::Image::named("ocr_back"),
                          platform::ui::ControlStateNormal);
    backButton_->setImage(platform::media::Image::named("ocr_back_highlight"),
                          platform::ui::ControlStateHighlighted);
    backButton_->setAccessibilityIdentifier("ocr_back");
    backButton_->addTarget(
        [self](platform::ui::Control&) {
            if (auto v = self()) v->cancel();
        },
        platform::ui::ControlEventTouchUpInside);
    addSubview(backButton_);

    flashButton_ = Button::buttonWithType(ButtonType::Custom);
    flashButton_->setFrame(
        Rect{width - kSideMargin - kButtonSize, buttonsTop_, kButtonSize, kButtonSize});
    flashButton_->setImage(platform::media::Image::named("ocr_openFlash"),
                           platform::ui::ControlStateNormal);
    // The torch image follows the selected state, which flash() toggles and which lasts after the
    // finger lifts; the back button uses the highlighted state instead.
    flashButton_->setImage(platform::media::Image::named("ocr_openFlash_highlight"),
                           platform::ui::ControlStateSelected);
    flashButton_->setAccessibilityIdentifier("ocr_openFlash");
    flashButton_->addTarget(
        [self](platform::ui::Control&) {
            if (auto v = self()) v->flash();
        },
        platform::ui::ControlEventTouchUpInside);
    addSubview(flashButton_);

    titleLabel_ = View::make<Label>(Rect{0, topLabelY_, width, 23});
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setFont(Font::systemFont(17));
    titleLabel_->setText("请绑定持卡人本人的银行卡");
    addSubview(titleLabel_);

    const double cardHeight = (width - 2 * kSideMargin) * kCardAspect;
    // Repeats the arithmetic of cardWindowRect: title height 23, gap 20, card, gap 20. On a screen
    // 375 wide with topLabelY_ 174, the card is about 211.2 high and ends near 428.2, so this line
    // starts near 448.2. Change both places together.
    hintLabel_ = View::make<Label>(Rect{0, topLabelY_ + 23 + 20 + cardHeight + 20, width, 20});
    hintLabel_->setTextAlignment(TextAlignment::Center);
    hintLabel_->setTextColor(Color::fromARGB(kHintColor));
    hintLabel_->setFont(Font::systemFont(13));
    hintLabel_->setText("将银行卡正面置于此区域，并对齐扫描框区域");
    addSubview(hintLabel_);
}

Rect QVOcrCustomScanView::cardWindowRect() const {
    const double width = platform::ui::Screen::mainScreen().bounds().width();
    const double cardWidth = width - 2 * kSideMargin;
    // The 43 is the title's height of 23 plus a gap of 20. A width of 375 gives a card 335 wide.
    return Rect{kSideMargin, topLabelY_ + 43, cardWidth, cardWidth * kCardAspect};
}

std::shared_ptr<ShapeLayer> QVOcrCustomScanView::fillLayer() {
    if (!fillLayer_) {
        const Rect screen = platform::ui::Screen::mainScreen().bounds();
        BezierPath path = BezierPath::rect(Rect{0, 0, screen.width(), screen.height()});
        // The hole is cut from rect_ as it stands now and the layer is then cached, so a refresh
        // must have set rect_ before the first call.
        appendReversedRect(path, rect_);
        fillLayer_ = std::make_shared<ShapeLayer>();
        fillLayer_->path = path;
        fillLayer_->fillColor = Color::black();
        fillLayer_->setOpacity(0.2);
    }
    return fillLayer_;
}

std::shared_ptr<ShapeLayer> QVOcrCustomScanView::cornerLayer() {
    if (!cornerLayer_) {
        const double x = rect_.x(), y = rect_.y(), w = rect_.width(), h = rect_.height();
        // Two bars of 20 by 2 for each corner, all lying inside the window's edges. With x 20 and
        // w 335 the top right bar runs from 335 to 355, the window's right edge. The bars of a
        // corner overlap in a 2 by 2 square, which stays filled because both are traced in the
        // same direction.
        const Rect bars[] = {
            {x, y, 20, 2},
            {x, y, 2, 20},
            {x + w - 20, y, 20, 2},
            {x + w - 2, y, 2, 20},
            {x, y + h - 20, 2, 20},
            {x, y + h - 2, 20, 2},
            {x + w - 2, y + h - 20, 2, 20},
            {x + w - 20, y + h - 2, 20, 2},
        };
        BezierPath path;
        for (const Rect& bar : bars) path.append(BezierPath::rect(bar));
        cornerLayer_ = std::make_shared<ShapeLayer>();
        cornerLayer_->path = path;
        cornerLayer_->fillColor = Color::fromARGB(kCornerColor);
    }
    return cornerLayer_;
}

OcrRect QVOcrCustomScanView::guideRectForOrientation(int orientation) {
    (void)orientation;
    return OcrRect{rect_.x(), rect_.y(), rect_.width(), rect_.height()};
}

void QVOcrCustomScanView::refreshForOrientation(int orientation) {
    // Other orientation values leave the window and the layers as they were.
    if (orientation != 1 && orientation != 2) return;
    rect_ = cardWindowRect();
    drawRect(bounds());
}

void QVOcrCustomScanView::recognitionCompleted(
    const platform::services::BankCardOcrResult& result) {
    // The camera screen is dismissed before the delegate is told. If the delegate has gone, the
    // result is dropped.
    if (manager_) manager_->dismissCameraScreen(false);
    if (auto d = delegate_.lock()) d->scanSuccessful(result);
}

void QVOcrCustomScanView::cancel() {
    if (manager_) manager_->dismissCameraScreen(true);
}

void QVOcrCustomScanView::flash() {
    // The button's selected flag is the only record of the torch state here: it is flipped first
    // and then passed on, so the first tap asks for the torch on.
    flashButton_->setSelected(!flashButton_->isSelected());
    if (manager_) manager_->setTorchOn(flashButton_->isSelected());
}

std::shared_ptr<platform::ui::ViewController> QVOcrCustomScanView::viewController() const {
    // The search starts at the next responder and returns the nearest view controller, or null
    // when the chain ends without one.
    for (auto r = nextResponder(); r; r = r->nextResponder()) {
        if (auto vc = std::dynamic_pointer_cast<platform::ui::ViewController>(r)) return vc;
    }
    return nullptr;
}

void QVOcrCustomScanView::photo() {
    if (!viewController()) return;
    picker_ = platform::media::ImagePickerController::create();
    picker_->setSourceType(platform::media::ImagePickerControllerSourceType::PhotoLibrary);
    picker_->didPresent();
}

void QVOcrCustomScanView::drawRect(const Rect& rect) {
    (void)rect;
    // Compares by identity, so repeated refreshes do not add a layer twice.
    auto holds = [this](const std::shared_ptr<platform::ui::Layer>& l) {
        for (const auto& s : layer().sublayers()) {
            if (s == l) return true;
        }
        return false;
    };
    auto fill = fillLayer();
    if (!holds(fill)) layer().addSublayer(fill);
    // Added after the dimming layer so that the corner marks lie above it.
    auto corner = cornerLayer();
    if (!holds(corner)) layer().addSublayer(corner);
}
