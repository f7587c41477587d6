/*
 * Lays out the dream plan assets page: an optional amount header, a segment control, and a paging
 * scroll view with one child list per plan type. A segment tap scrolls to its list through
 * showPageWithIndex, and a finished swipe selects the matching segment, with selectedIndex_
 * following both. Titles, event ids and child lists share one index, so their order has to agree.
 * The segment delegate is attached only between viewDidAppear and viewWillDisappear, and each
 * later appearance reloads the lists. isFromList_, planAmount_ and the starting index are read
 * while the view loads and must be set before that.
 */
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Has to hold the caption, which ends at 24 + 18 = 42, and the amount label, which ends at 48 + 80
// = 128.
constexpr double kDreamAssetsHeaderHeight = 140;
constexpr double kDreamAssetsSegmentHeight = 44;
constexpr double kDreamAssetsRevealDelay = 0.5;

}  // namespace

void QVDreamPlanAssetsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVDreamPlanAssets);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    // The screen lays out its own lists; the inherited table is not used.
    if (auto table = tableView()) table->setHidden(true);
    setupSubViews();
}

void QVDreamPlanAssetsViewController::setupSubViews() {
    auto root = view();
    const double width = root->bounds().size.width;
    // top is the running y position of the next block. If it starts at T, the segment control sits
    // at T + 140 and the scroll view at T + 184; without the header these are T and T + 44.
    double top = QVNavigationBar::navigationBarHeight() + (isIPhoneX() ? 24 : 0);
    navigationBar()->setBarTitle(KQVDreamPlanAssets);
    navigationBar()->setLeftBarItemTarget(
        std::static_pointer_cast<QVDreamPlanAssetsViewController>(shared_from_this()),
        &QVDreamPlanAssetsViewController::handleBackButtonEvent);

    // Opened from the list, the page still builds the header but gives it no height and hides it,
    // so the blocks below move up.
    const double headerHeight = isFromList_ ? 0 : kDreamAssetsHeaderHeight;
    headerView_ = View::make<View>(Rect{0, top, width, headerHeight});
    headerView_->setAutoresizingMask(FlexibleWidth);
    headerView_->setAccessibilityIdentifier("dreamAssetsHeader");
    auto background = View::make<ImageView>(headerView_->bounds());
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->setImage(platform::media::Image::named("graduallyChangeImage"));
    background->setContentMode(ContentMode::ScaleToFill);
    headerView_->addSubview(background);
    auto caption = View::make<Label>(Rect{0, 24, width, 18});
    caption->setAutoresizingMask(FlexibleWidth);
    caption->setText("梦想计划资产(元)");
    caption->setFont(Font::systemFont(13));
    caption->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    caption->setTextAlignment(TextAlignment::Center);
    headerView_->addSubview(caption);
    amountLabel_ = View::make<Label>(Rect{0, 48, width, 80});
    amountLabel_->setAutoresizingMask(FlexibleWidth);
    amountLabel_->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    amountLabel_->setTextAlignment(TextAlignment::Center);
    amountLabel_->setAccessibilityIdentifier("dreamAssetsAmountLabel");
    // The plain text is set first and stays if fillLabel yields nothing. Otherwise the styled text
    // replaces it, and white is added over its whole length because fillLabel is given fonts but
    // no colour.
    if (!planAmount_.empty()) {
        amountLabel_->setText(planAmount_);
        if (auto text = QVBaseUICommon::fillLabel(planAmount_, QVFont::aileronThinFontSize(50),
                                                  Font::systemFont(18))) {
            TextAttributes white;
            white.foregroundColor = QVColor::colorWithValue(0xFFFFFFFF);
            text->addAttributes(white, {0, text->length()});
            amountLabel_->setAttributedText(*text);
        }
    }
    headerView_->setHidden(isFromList_);
    root->addSubview(headerView_);
    top += headerHeight;

    // Position i in titles, types and segmentEventIds_ describes the same segment. From the list,
    // for instance, index 1 is "已终止", the Stopped type and "dream01012". A new segment needs an
    // entry in all three, in the same place.
    std::vector<std::string> titles;
    std::vector<QVDreamPlanAssetsDetailListType> types;
    if (isFromList_) {
        titles = {"已完成", "已终止"};
        types = {QVDreamPlanAssetsDetailListTypeFinished, QVDreamPlanAssetsDetailListTypeStopped};
        segmentEventIds_ = {"dream01011", "dream01012"};
    } else {
        titles = {"攒钱中", "已完成", "已终止"};
        types = {QVDreamPlanAssetsDetailListTypeSaving, QVDreamPlanAssetsDetailListTypeFinished,
                 QVDreamPlanAssetsDetailListTypeStopped};
        segmentEventIds_ = {"dream02001", "dream02002", "dream02003"};
    }
    segmentControl_ = View::make<QVSegmentControl>(Rect{0, top, width, kDreamAssetsSegmentHeight});
    segmentControl_->setAutoresizingMask(FlexibleWidth);
    segmentControl_->setButtonFont(Font::systemFont(15));
    segmentControl_->setTitleArray(titles);
    segmentControl_->setAccessibilityIdentifier("dreamAssetsSegment");
    root->addSubview(segmentControl_);
    top += kDreamAssetsSegmentHeight;

    // Takes whatever height is left below the segment control; paging makes it stop at one list at
    // a time.
    scrollView_ = View::make<ScrollView>(Rect{0, top, width, root->bounds().size.height - top});
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("dreamAssetsScrollView");
    scrollView_->setDelegate(std::weak_ptr<ScrollViewDelegate>(
        std::static_pointer_cast<QVDreamPlanAssetsViewController>(shared_from_this())));
    root->addSubview(scrollView_);

    for (const auto type : types) {
        auto list = ViewController::make<QVDreamPlanAssetsDetailListViewController>();
        // Type and origin must be set before list->view() is touched below. That call loads the
        // view and sends the request, which would otherwise go out with the default Saving type.
        list->setDreamPlanAssetsDetailListType(type);
        list->setIsFromList(isFromList_);
        // The parent link also matters for taps: a list without a stack of its own looks for the
        // parent's navigation controller.
        addChildViewController(list);
        listViewControllers_.push_back(list);
        // Loading the list's view sends its first request, so all lists load together.
        scrollView_->addSubview(list->view());
        list->didMoveToParentViewController(this);
    }
    placeLists();
    if (!listViewControllers_.empty())
        scrollView_->bringSubviewToFront(listViewControllers_.front()->view());
    // The lists have just sent their first requests, so the coming viewWillAppear must not ask
    // them to reload; this flag tells it so.
    isRefreshLoadingData_ = false;
    // Hidden until showPageWithIndex reveals it after its delay, so the move to the starting page
    // isn't seen.
    scrollView_->setHidden(true);

    // The starting segment is chosen silently.
    segmentControl_->setSegmentControlDelegate(nullptr);
    segmentControl_->setSelectedIndex(selectedIndex_, false);
    // With the delegate detached, selecting the segment doesn't reach notifySegmentControl, so the
    // scroll view is moved here directly and no segment event is recorded.
    showPageWithIndex(selectedIndex_, false);
    view()->bringSubviewToFront(navigationBar());
}

// Puts the lists side by side, each as large as the visible area. With three lists and a width of
// 375, they start at 0, 375 and 750, and the content is 1125 wide. It runs again after layout and
// on appearing, because the bounds may have changed since the view loaded.
void QVDreamPlanAssetsViewController::placeLists() {
    const auto size = scrollView_->bounds().size;
    for (std::size_t i = 0; i < listViewControllers_.size(); ++i)
        listViewControllers_[i]->view()->setFrame(
            Rect{static_cast<double>(i) * size.width, 0, size.width, size.height});
    scrollView_->setContentSize(
        Size{static_cast<double>(listViewControllers_.size()) * size.width, size.height});
}

void QVDreamPlanAssetsViewController::showPageWithIndex(long index, bool animated) {
    // An index out of range returns before the reveal is scheduled, so the starting index must fit
    // the number of lists: 0 or 1 when opened from the list, 0 to 2 otherwise.
    if (index < 0 || index >= static_cast<long>(listViewControllers_.size())) return;
    const double width = scrollView_->bounds().size.width;
    scrollView_->setContentOffset(Point{static_cast<double>(index) * width, 0}, animated);
    // The page may be closed before the delay is over; the weak reference lets it go, and the task
    // then does nothing. For a later segment tap the reveal changes nothing, as the scroll view is
    // already visible.
    std::weak_ptr<QVDreamPlanAssetsViewController> weak =
        std::static_pointer_cast<QVDreamPlanAssetsViewController>(shared_from_this());
    platform::RunLoop::main().postDelayed(kDreamAssetsRevealDelay, [weak] {
        if (auto page = weak.lock()) page->scrollView_->setHidden(false);
    });
}

void QVDreamPlanAssetsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The first appearance only raises the flag, since loading the view has already requested the
    // data. From the second one on, every list is reloaded, not just the visible one.
    if (!isRefreshLoadingData_) {
        isRefreshLoadingData_ = true;
        return;
    }
    // Back from a plan: its state may have changed.
    for (const auto& list : listViewControllers_)
        list->handleUpdateDreamPlanAssetsDetailListDataEvent();
}

void QVDreamPlanAssetsViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    placeLists();
    // Attached only now, so that selections made during setup don't count as taps;
    // viewWillDisappear detaches it again.
    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVDreamPlanAssetsViewController>(shared_from_this()));
}

void QVDreamPlanAssetsViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    segmentControl_->setSegmentControlDelegate(nullptr);
}

void QVDreamPlanAssetsViewController::viewDidLayoutSubviews() {
    QVTableViewController::viewDidLayoutSubviews();
    // Layout can run before setupSubViews has made the scroll view.
    if (scrollView_) placeLists();
}

void QVDreamPlanAssetsViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVDreamPlanAssetsViewController::notifySegmentControl(QVSegmentControl& segmentControl,
                                                           long selectedIndex, bool animated) {
    if (&segmentControl != segmentControl_.get()) return;
    // Also guards the lookup in segmentEventIds_, which has as many entries as there are lists.
    if (selectedIndex < 0 || selectedIndex >= static_cast<long>(listViewControllers_.size()))
        return;
    const auto& eventId = segmentEventIds_[static_cast<std::size_t>(selectedIndex)];
    if (isFromList_) {
        QVBuriedPointTool::dream01ModuleBuriedPointEvent(eventId);
    } else {
        QVBuriedPointTool::dream02ModuleBuriedPointEvent(eventId);
    }
    showPageWithIndex(selectedIndex, animated);
    selectedIndex_ = selectedIndex;
}

void QVDreamPlanAssetsViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    const double width = scrollView.bounds().size.width;
    // Without a width, the division below would give no usable page number.
    if (width <= 0) return;
    // The offset in whole widths is the page: 750 at a width of 375 gives 2. A swipe that settles
    // back on the selected page changes nothing.
    const long page = static_cast<long>(scrollView.contentOffset().x / width);
    if (page != segmentControl_->selectedIndex()) {
        segmentControl_->setSelectedIndex(page, true);
        selectedIndex_ = page;
    }
}
