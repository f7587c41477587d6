#pragma once
// The frame a plan's holdings page is built in (the add-rate plan's and the seven-days
// plan's): a gold banner, a white two-tab control under it and a paging scroll view of lists.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace platform::ui {
class ImageView;
}  // namespace platform::ui

class QVSegmentControl;
class QVSegmentControlDelegate;

// The banner, laid out by constraints.
std::shared_ptr<platform::ui::ImageView> QVAssetsPagerBanner();

// The tabs, framed first: the control cuts its segments when the titles arrive.
std::shared_ptr<QVSegmentControl> QVAssetsPagerTabs(
    const platform::ui::Rect& frame, const std::vector<std::string>& titles,
    const std::string& identifier, const std::shared_ptr<QVSegmentControlDelegate>& delegate);

// The pager, laid out by constraints, one page a swipe.
std::shared_ptr<platform::ui::ScrollView> QVAssetsPagerScrollView(
    const std::string& identifier,
    const std::shared_ptr<platform::ui::ScrollViewDelegate>& delegate);

// Frames the lists side by side in the pager and shows page `selectedIndex`; the pager's size.
template <class List>
platform::ui::Size QVAssetsPagerLayOut(platform::ui::ScrollView& pager,
                                       const std::vector<std::shared_ptr<List>>& lists,
                                       long selectedIndex) {
    using platform::ui::Point;
    using platform::ui::Rect;
    using platform::ui::Size;
    const auto size = pager.bounds().size;
    for (std::size_t i = 0; i < lists.size(); ++i)
        lists[i]->view()->setFrame(Rect{double(i) * size.width, 0, size.width, size.height});
    pager.setContentSize(Size{double(lists.size()) * size.width, size.height});
    pager.setContentOffset(Point{double(selectedIndex) * size.width, 0});
    return size;
}
