/*
 * Covers a page with a dimmed card for a fixed time, then hands control back to the caller through
 * a block. The static entry point builds the layer, gives it its item and block, and attaches it
 * as a child of the page. The view's appearance starts the fade and then the hold, and the end of
 * the hold runs the block and detaches the layer. A flag lets that ending happen once.
 */
#include "QVBuy/Controller/QVComplianceLayerViewController.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

void QVComplianceLayerViewController::showInViewController(
    const std::shared_ptr<ViewController>& screen,
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem, std::function<void()> complition) {
    auto layer = ViewController::make<QVComplianceLayerViewController>();
    // Set before the view is touched, because viewDidLoad takes the picture and text from the
    // item.
    layer->setLayerItem(std::move(complianceLayerItem));
    layer->setBlock(std::move(complition));
    // With no parent the dismissal runs the block at once and skips the removal.
    if (!screen) {
        // Nothing to cover: the caller still goes on.
        layer->dismissViewController();
        return;
    }
    screen->addChildViewController(layer);
    layer->view()->setFrame(screen->view()->frame());
    const bool appearNow = screen->isAppeared();
    // viewDidAppear starts the fade and the hold, so on a page already showing the appearance
    // calls are paired by hand around the insertion.
    if (appearNow) layer->beginAppearanceTransition(true, false);
    screen->view()->addSubview(layer->view());
    layer->didMoveToParentViewController(screen.get());
    if (appearNow) layer->endAppearanceTransition();
}

double QVComplianceLayerViewController::holdTime(const QVComplianceLayerItem* item) {
    if (!item || !(item->duration > 0)) return kDefaultHold;
    return std::floor(item->duration);
}

void QVComplianceLayerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    const auto bounds = view()->bounds();
    view()->setBackgroundColor(Color::white(0, 0.7));
    const double width = bounds.size.width - 80;
    // The card keeps 40 points free on each side: a 375-point view gives a 295-point card, with
    // the picture at x = 107.5.
    contentBgView = View::make<View>(Rect{40, (bounds.size.height - 220) / 2, width, 220});
    contentBgView->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin |
                                       FlexibleTopMargin | FlexibleBottomMargin);
    contentBgView->setBackgroundColor(Color::white());
    contentBgView->layer().setCornerRadius(10);
    contentBgView->layer().setMasksToBounds(true);
    contentBgView->setAlpha(0);
    complianceImageView = View::make<ImageView>(Rect{(width - 80) / 2, 30, 80, 80});
    complianceImageView->setImage(Image::named(kDefaultImage));
    contentBgView->addSubview(complianceImageView);
    complianceLabel = View::make<Label>(Rect{20, 125, width - 40, 70});
    complianceLabel->setNumberOfLines(0);
    complianceLabel->setTextAlignment(TextAlignment::Center);
    complianceLabel->setFont(QVFont::fontSize(14));
    complianceLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    complianceLabel->setText("正在为您安全处理交易");
    complianceLabel->setAccessibilityIdentifier("complianceLabel");
    contentBgView->addSubview(complianceLabel);
    view()->addSubview(contentBgView);

    // The default picture stays until the layer's own arrives, and when it fails.
    QVImageLoader::replaceImageWithURL(
        complianceImageView, layerItem_ && layerItem_->imageUrl ? *layerItem_->imageUrl : "");
    // An absent or empty text leaves the built-in sentence in place.
    if (layerItem_ && layerItem_->desc && !layerItem_->desc->empty())
        complianceLabel->setText(*layerItem_->desc);
}

// A second appearance would start another fade and hold; ended_ turns the later dismissal into a
// no-op.
void QVComplianceLayerViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The pending steps keep the layer alive until it has ended.
    auto self = std::static_pointer_cast<QVComplianceLayerViewController>(shared_from_this());
    const double hold = holdTime(layerItem_.get());
    View::animateWithDuration(
        kFadeInDuration, [self] { self->contentBgView->setAlpha(1); },
        [self, hold](bool) {
            platform::RunLoop::main().postDelayed(hold, [self] { self->dismissViewController(); });
        });
}

void QVComplianceLayerViewController::dismissViewController() {
    // The flag is set before the block runs, so a block that dismisses the layer again returns
    // here.
    if (ended_) return;
    ended_ = true;
    // The block first, so a page it pushes is on the stack before the layer goes.
    if (auto block = std::move(block_)) block();
    if (parentViewController()) {
        view()->removeFromSuperview();
        removeFromParentViewController();
    }
}
