/*
 * Shows a total in a banner above two tabs, each backed by a list controller lying side by side in
 * a paging scroll view. setupsubViews builds everything once, and both lists start loading as
 * their views are created. A tap reaches notifySegmentControl, which scrolls the pager; a swipe
 * reaches scrollViewDidEndDecelerating, which moves the tab. Both store selectedIndex_, from which
 * viewWillAppear restores the page. The tab control's delegate is detached whenever code rather
 * than the user selects a tab, so that only taps are recorded.
 */
#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"

#include <cmath>

#include "QVAddRate/Controller/QVAddRateAssetsListViewController.h"
#include "QVAddRate/Controller/QVAssetsPagerFrame.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// Replaces the navigation bar height as the banner's top offset when isIPhoneX() holds.
constexpr double kAddRateAssetsIPhoneXTop = 88;
constexpr long kAddRateAssetsMaxPage = 3;

}  // namespace

void QVAddRateAssetsViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupsubViews();
}

// Must run only once: a second call would append two more lists to listViewControllers_ and add
// the subviews again.
void QVAddRateAssetsViewController::setupsubViews() {
    // A full-screen page: built at the screen's size, before any stack has framed it.
    view()->setFrame(Screen::mainScreen().bounds());
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVAddRateAssetsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVAddRateAssetsViewController::handleBakcEvent);

    auto root = view();
    const auto bounds = root->bounds();
    const double width = bounds.width();

    topBackgroundImg_ = QVAssetsPagerBanner();
    root->addSubview(topBackgroundImg_);
    // Only created here; it is activated with the others below, and kept in a member so the offset
    // can still be reached afterwards.
    bannerTopConstraint_ = topBackgroundImg_->topAnchor().constraintEqualToAnchor(
        root->topAnchor(),
        isIPhoneX() ? kAddRateAssetsIPhoneXTop : QVNavigationBar::navigationBarHeight());

    auto caption = View::make<Label>();
    caption->setTranslatesAutoresizingMaskIntoConstraints(false);
    caption->setText("加息计划资产(元)");
    caption->setFont(QVFont::fontSize(13));
    caption->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    topBackgroundImg_->addSubview(caption);
    totalMoneyLabel_ = View::make<Label>();
    totalMoneyLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    totalMoneyLabel_->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    totalMoneyLabel_->setTextAlignment(TextAlignment::Center);
    totalMoneyLabel_->setAccessibilityIdentifier("totalMoneyLabel");
    topBackgroundImg_->addSubview(totalMoneyLabel_);
    // The amount is read only here, so setAddRateAssets has to be called before the view loads; a
    // later call doesn't change the label. The plain text is set first and remains if fillLabel
    // returns nothing.
    if (!addRateAssets_.empty()) {
        totalMoneyLabel_->setText(addRateAssets_);
        if (auto text = QVBaseUICommon::fillLabel(addRateAssets_, QVFont::aileronThinFontSize(50),
                                                  Font::systemFont(18)))
            totalMoneyLabel_->setAttributedText(*text);
    } else {
        totalMoneyLabel_->setText("");
    }

    // The tabs are placed by frame while the banner and pager use constraints, so the two
    // calculations must agree. With a top of 88 the tabs start at 88 + 150 = 238 and end at 282,
    // which is also the pager's top: the banner's bottom plus 44. Change the top or either height
    // in both places.
    segmentControl_ = QVAssetsPagerTabs(
        Rect{0,
             (isIPhoneX() ? kAddRateAssetsIPhoneXTop : QVNavigationBar::navigationBarHeight()) +
                 kHeaderHeight,
             width, kSegmentHeight},
        {"持有中", "已到期"}, "addRateAssetsSegment", self);
    root->addSubview(segmentControl_);

    scrollView_ = QVAssetsPagerScrollView("addRateAssetsPager",
                                          std::static_pointer_cast<ScrollViewDelegate>(self));
    root->addSubview(scrollView_);

    // Activated only after every view has been added to the tree, because a constraint between
    // views without a common ancestor can't be activated.
    LayoutConstraint::activateConstraints({
        bannerTopConstraint_,
        topBackgroundImg_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        topBackgroundImg_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        topBackgroundImg_->heightAnchor().constraintEqualToConstant(kHeaderHeight),
        caption->centerXAnchor().constraintEqualToAnchor(topBackgroundImg_->centerXAnchor()),
        caption->topAnchor().constraintEqualToAnchor(topBackgroundImg_->topAnchor(), 28),
        totalMoneyLabel_->centerXAnchor().constraintEqualToAnchor(
            topBackgroundImg_->centerXAnchor()),
        totalMoneyLabel_->topAnchor().constraintEqualToAnchor(caption->bottomAnchor(), 14),
        scrollView_->topAnchor().constraintEqualToAnchor(topBackgroundImg_->bottomAnchor(),
                                                         kSegmentHeight),
        scrollView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        scrollView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        scrollView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
    });
    // Forces the constraints to be resolved now, since the pager's bounds are read right after
    // this to size the pages.
    root->layoutIfNeeded();

    const double pageHeight = scrollView_->bounds().height();
    // Falls back to the screen width if the pager still has no width, so the pages don't all end
    // up at x = 0.
    const double pageWidth =
        scrollView_->bounds().width() > 0 ? scrollView_->bounds().width() : width;
    double x = 0;
    // The type is set before view() is first asked for, because loading the list's view sends its
    // first request with that type. At a width of 375 the pages lie at x = 0 and x = 375, and the
    // content is 750 wide.
    for (std::uint64_t type : {1u, 2u}) {
        auto list = ViewController::make<QVAddRateAssetsListViewController>();
        list->setAddRateListType(type);
        addChildViewController(list);
        listViewControllers_.push_back(list);
        list->view()->setFrame(Rect{x, 0, pageWidth, pageHeight});
        scrollView_->addSubview(list->view());
        // Completes the containment begun by addChildViewController, once the list's view is in
        // the pager. The parent link also lets a list find this page's navigation stack when it
        // opens a detail.
        list->didMoveToParentViewController(this);
        x += pageWidth;
    }
    scrollView_->setContentSize(Size{2 * pageWidth, pageHeight});
    root->setNeedsUpdateConstraints();
    scrollView_->bringSubviewToFront(listViewControllers_.front()->view());
    // The banner, tabs and pager were added to the root after the bar, so it is raised above them
    // again.
    view()->bringSubviewToFront(navigationBar());
}

void QVAddRateAssetsViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Indexed by tab in notifySegmentControl, so the order must match the tab titles.
    buriedPointArray_ = {"regular02002", "regular02003"};
    // Restoring the tab is not the user's choice: no event for it.
    segmentControl_->setSegmentControlDelegate(nullptr);
    segmentControl_->setSelectedIndex(selectedIndex_, false);
    showPageWithIndex(selectedIndex_, false);
}

// The pages are laid out at the pager's current size first, and only then does the control get its
// delegate back, so taps count from this point on.
void QVAddRateAssetsViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    layoutListPages();
    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVAddRateAssetsViewController>(shared_from_this()));
}

// Layout passes are frequent, so the pages are laid out again only when the pager's size differs
// from the last one used. The null check covers a pass that comes before setupsubViews has created
// the pager.
void QVAddRateAssetsViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    if (scrollView_ && scrollView_->bounds().size != laidOutPagerSize_) layoutListPages();
}

// Passes the selected index along so the visible page can be kept, and stores the result for the
// comparison in viewDidLayoutSubviews.
void QVAddRateAssetsViewController::layoutListPages() {
    laidOutPagerSize_ = QVAssetsPagerLayOut(*scrollView_, listViewControllers_, selectedIndex_);
}

// A tap on the second tab while the first is shown passes all the checks, records "regular02003"
// and scrolls to one pager width.
void QVAddRateAssetsViewController::notifySegmentControl(QVSegmentControl& segmentControl,
                                                         long selectedIndex, bool animated) {
    if (&segmentControl != segmentControl_.get()) return;
    if (selectedIndex < 0 || selectedIndex >= long(listViewControllers_.size())) return;
    // The control repeats its index on every layout pass: only a change is the user's tap.
    if (selectedIndex == selectedIndex_) return;
    // The names are filled in by viewWillAppear; with none there the page still changes, only
    // without an event.
    if (std::size_t(selectedIndex) < buriedPointArray_.size())
        QVBuriedPointTool::regular02ModuleBuriedPointEvent(buriedPointArray_[selectedIndex]);
    showPageWithIndex(selectedIndex, animated);
    selectedIndex_ = selectedIndex;
}

void QVAddRateAssetsViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // Guards the division below against a pager that has not been laid out.
    if (width <= 0) return;
    // The pager's offset is a multiple of its width at rest: at 375 wide, an offset of 375 gives
    // page 1 and an offset of 0 gives page 0.
    const long page = long(std::floor(scrollView.contentOffset().x / width));
    if (page == segmentControl_->selectedIndex()) return;
    // A swipe selects the tab without telling the delegate: no event for it.
    auto delegate = segmentControl_->segmentControlDelegate();
    // The delegate is saved and put back rather than set to this page, so a control that had none
    // before viewDidAppear still has none afterwards.
    segmentControl_->setSegmentControlDelegate(nullptr);
    segmentControl_->setSelectedIndex(page, true);
    segmentControl_->setSegmentControlDelegate(delegate);
    // Set by hand because notifySegmentControl was bypassed; otherwise the next viewWillAppear
    // would return to the old tab.
    selectedIndex_ = page;
}

// The offset comes from the pager's present width, so it fits only pages laid out at that same
// width: index 1 at 375 gives x = 375. That is why viewDidAppear lays them out again after
// viewWillAppear has called this.
void QVAddRateAssetsViewController::showPageWithIndex(long index, bool animated) {
    if (index < 0 || index >= kAddRateAssetsMaxPage) return;
    scrollView_->setContentOffset(Point{double(index) * scrollView_->bounds().width(), 0},
                                  animated);
}

void QVAddRateAssetsViewController::handleBakcEvent(QVSender sender) {
    (void)sender;
    // Does nothing when the page is not on a navigation stack.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Forwards to the bar button's handler, so both ways back end in the same pop.
void QVAddRateAssetsViewController::handleBackEvent(QVSender sender) { handleBakcEvent(sender); }
