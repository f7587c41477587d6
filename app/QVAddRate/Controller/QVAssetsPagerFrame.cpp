/*
 * Creates the banner, the tabs and the pager of a holdings page, configured but not attached to
 * any parent view. Banner and pager opt out of autoresizing constraints and depend on the caller's
 * own, while the tabs take their frame at once.
 */
#include "QVAddRate/Controller/QVAssetsPagerFrame.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

std::shared_ptr<ImageView> QVAssetsPagerBanner() {
    auto banner = View::make<ImageView>();
    banner->setTranslatesAutoresizingMaskIntoConstraints(false);
    // When the image can't be loaded, the background colour set below still fills the banner.
    if (auto image = platform::media::Image::named("graduallyChangeImage"))
        banner->setImage(image->resizableImageWithCapInsets(
            {0, 0, 0, 0}, platform::media::ResizingMode::Stretch));
    banner->setBackgroundColor(QVColor::colorWithValue(0xFFB69751));
    return banner;
}

std::shared_ptr<QVSegmentControl> QVAssetsPagerTabs(
    const Rect& frame, const std::vector<std::string>& titles, const std::string& identifier,
    const std::shared_ptr<QVSegmentControlDelegate>& delegate) {
    auto tabs = View::make<QVSegmentControl>(frame);
    tabs->setAutoresizingMask(FlexibleWidth);
    tabs->setButtonFont(Font::systemFont(15));
    tabs->setSegmentControlDelegate(delegate);
    // The titles go in after the font because their arrival is what makes the control cut its
    // segments.
    tabs->setTitleArray(titles);
    tabs->setBgColor(QVColor::colorWithValue(0xFFFFFFFF));
    tabs->setAccessibilityIdentifier(identifier);
    return tabs;
}

std::shared_ptr<ScrollView> QVAssetsPagerScrollView(
    const std::string& identifier, const std::shared_ptr<ScrollViewDelegate>& delegate) {
    auto pager = View::make<ScrollView>();
    pager->setTranslatesAutoresizingMaskIntoConstraints(false);
    pager->setPagingEnabled(true);
    // Without bouncing, a drag stops dead at the first and last page.
    pager->setBounces(false);
    pager->setShowsHorizontalScrollIndicator(false);
    pager->setDelegate(delegate);
    pager->setAccessibilityIdentifier(identifier);
    return pager;
}
