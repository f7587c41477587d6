/*
 * Builds the holdings page in code and keeps the segment control, the pager's offset and
 * selectedIndex_ in step. The subviews are made before the figures' observer is added, so the
 * labels exist when a broadcast fills them. Each appearance posts the refresh broadcast, and the
 * figures come back through handleAcceptParameter. The tab can change from two sides: a tap
 * reaches notifySegmentControl, a swipe reaches scrollViewDidEndDecelerating. showListLoadFailure
 * and handleListPageShown decide between them whether the network view covers the page.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "QVAddRate/Controller/QVAssetsPagerFrame.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsListViewController.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

// One page for each record type made in setUpSubviews. The content width there is written as 2 *
// pageWidth on its own, so a third list needs both changed.
constexpr long kSevenDaysAssetsMaxPage = 2;
constexpr const char kSevenDaysZeroAmount[] = "0.00元";

// The label goes in without a frame: its place comes from the constraints activated in
// setUpSubviews, and a translated autoresizing mask would add constraints that conflict with them.
std::shared_ptr<Label> sevenDaysHeadLabel(const std::shared_ptr<View>& parent, double size,
                                          const std::string& identifier) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    label->setTextAlignment(TextAlignment::Center);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

// Plain text goes in first and styled text replaces it only when fillLabel gives one, so the
// amount shows either way. An empty amount becomes the zero text: "" reads "0.00元", while "12.50元"
// stays as it is.
void fillSevenDaysAmount(const std::shared_ptr<Label>& label, const std::string& amount,
                         double numberSize, double yuanSize) {
    const std::string text = amount.empty() ? kSevenDaysZeroAmount : amount;
    label->setText(text);
    if (auto styled = QVBaseUICommon::fillLabel(text, QVFont::aileronThinFontSize(numberSize),
                                                Font::systemFont(yuanSize)))
        label->setAttributedText(*styled);
}

}  // namespace

QVSevenDaysPlanAssetsViewController::~QVSevenDaysPlanAssetsViewController() = default;

void QVSevenDaysPlanAssetsViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setUpSubviews();
    prepareDatas();
}

// Lays out the header, tabs and pager, then measures the pager and fills it with the two lists.
// The page must already be owned by a shared_ptr, since shared_from_this supplies the targets and
// delegates.
void QVSevenDaysPlanAssetsViewController::setUpSubviews() {
    // A full-screen page: built at the screen's size, before any stack has framed it.
    view()->setFrame(Screen::mainScreen().bounds());
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVSevenDaysPlanAssetsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self,
                                          &QVSevenDaysPlanAssetsViewController::handleBackEvent);

    auto root = view();
    const double width = root->bounds().width();
    topBackgroundImg_ = QVAssetsPagerBanner();
    root->addSubview(topBackgroundImg_);
    auto caption = sevenDaysHeadLabel(topBackgroundImg_, 13, "");
    caption->setText("七天计划资产(元)");
    totalMoneyLabel_ = sevenDaysHeadLabel(topBackgroundImg_, 40, "totalMoneyLabel");
    canWithdrawTitleLabel_ = sevenDaysHeadLabel(topBackgroundImg_, 12, "canWithdrawTitleLabel");
    canWithdrawTitleLabel_->setText("今日可退出金额");
    canWithdrawAssetLabel_ = sevenDaysHeadLabel(topBackgroundImg_, 16, "canWithdrawAssetLabel");
    // Zero amounts stand until the first figures arrive. handleAcceptParameter passes the same
    // font sizes, so the text does not change size when they do.
    fillSevenDaysAmount(totalMoneyLabel_, "", 50, 18);
    fillSevenDaysAmount(canWithdrawAssetLabel_, "", 16, 14);

    // The tabs are placed by frame, and the pager's top constraint leaves a gap of kSegmentHeight
    // under the banner for them. Both count from the navigation bar's height plus kHeaderHeight,
    // so they must change together.
    segmentControl_ = QVAssetsPagerTabs(
        Rect{0, QVNavigationBar::navigationBarHeight() + kHeaderHeight, width, kSegmentHeight},
        {"加入", "退出"}, "sevenDaysAssetsSegment", self);
    root->addSubview(segmentControl_);

    scrollView_ = QVAssetsPagerScrollView("sevenDaysAssetsPager",
                                          std::static_pointer_cast<ScrollViewDelegate>(self));
    root->addSubview(scrollView_);

    LayoutConstraint::activateConstraints({
        topBackgroundImg_->topAnchor().constraintEqualToAnchor(
            root->topAnchor(), QVNavigationBar::navigationBarHeight()),
        topBackgroundImg_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        topBackgroundImg_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        topBackgroundImg_->heightAnchor().constraintEqualToConstant(kHeaderHeight),
        caption->centerXAnchor().constraintEqualToAnchor(topBackgroundImg_->centerXAnchor()),
        caption->topAnchor().constraintEqualToAnchor(topBackgroundImg_->topAnchor(), 12),
        totalMoneyLabel_->centerXAnchor().constraintEqualToAnchor(
            topBackgroundImg_->centerXAnchor()),
        totalMoneyLabel_->topAnchor().constraintEqualToAnchor(caption->bottomAnchor(), 2),
        canWithdrawTitleLabel_->centerXAnchor().constraintEqualToAnchor(
            topBackgroundImg_->centerXAnchor()),
        canWithdrawTitleLabel_->topAnchor().constraintEqualToAnchor(
            totalMoneyLabel_->bottomAnchor(), 2),
        canWithdrawAssetLabel_->centerXAnchor().constraintEqualToAnchor(
            topBackgroundImg_->centerXAnchor()),
        canWithdrawAssetLabel_->topAnchor().constraintEqualToAnchor(
            canWithdrawTitleLabel_->bottomAnchor(), 2),
        scrollView_->topAnchor().constraintEqualToAnchor(topBackgroundImg_->bottomAnchor(),
                                                         kSegmentHeight),
        scrollView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        scrollView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        scrollView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
    });
    // The list frames and the content size below are taken from the pager's bounds, which the
    // constraints settle only in a layout pass.
    root->layoutIfNeeded();

    const double pageHeight = scrollView_->bounds().height();
    const double pageWidth =
        scrollView_->bounds().width() > 0 ? scrollView_->bounds().width() : width;
    for (std::int64_t type : {KQVSevenDaysTradeTypeJoin, KQVSevenDaysTradeTypeExit}) {
        auto list = ViewController::make<QVSevenDaysPlanAssetsListViewController>();
        // Set before the view is touched, because asking for the view loads it and the list may
        // need its type from then on.
        list->setAssetsListType(type);
        addChildViewController(list);
        // The count before the push gives the slot: 0 for the join list, then 1, so with 375-point
        // pages the exit list starts at x = 375. This order must match the tab titles and
        // selectedIndex_.
        const double x = double(listViewControllers_.size()) * pageWidth;
        listViewControllers_.push_back(list);
        // Loading the list's view makes it listen for the refresh broadcast.
        list->view()->setFrame(Rect{x, 0, pageWidth, pageHeight});
        scrollView_->addSubview(list->view());
        list->didMoveToParentViewController(this);
    }
    scrollView_->setContentSize(Size{2 * pageWidth, pageHeight});
    scrollView_->bringSubviewToFront(listViewControllers_.front()->view());
    root->bringSubviewToFront(navigationBar());
}

void QVSevenDaysPlanAssetsViewController::prepareDatas() {
    platform::NotificationCenter::defaultCenter().addObserver<QVSevenDaysPlanAssetsViewController>(
        std::static_pointer_cast<QVSevenDaysPlanAssetsViewController>(shared_from_this()),
        KQVSevenDaysPlanAcceptParameter,
        [](QVSevenDaysPlanAssetsViewController& page, const platform::Notification& note) {
            page.handleAcceptParameter(note);
        });
}

void QVSevenDaysPlanAssetsViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    segmentControl_->setSelectedIndex(selectedIndex_, false);
    // Called directly because notifySegmentControl ignores an index equal to selectedIndex_, so
    // the control alone would not move the pager back.
    showPageWithIndex(selectedIndex_, false);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanRefreshParameter);
}

void QVSevenDaysPlanAssetsViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    layoutListPages();
}

void QVSevenDaysPlanAssetsViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    // The null test covers a layout pass before setUpSubviews has made the pager; the size test
    // skips passes that leave the pager's size unchanged.
    if (scrollView_ && scrollView_->bounds().size != laidOutPagerSize_) layoutListPages();
}

void QVSevenDaysPlanAssetsViewController::layoutListPages() {
    laidOutPagerSize_ = QVAssetsPagerLayOut(*scrollView_, listViewControllers_, selectedIndex_);
}

void QVSevenDaysPlanAssetsViewController::notifySegmentControl(QVSegmentControl& segmentControl,
                                                               long selectedIndex, bool animated) {
    if (&segmentControl != segmentControl_.get()) return;
    if (selectedIndex < 0 || selectedIndex >= long(listViewControllers_.size())) return;
    // The control repeats its index on every layout pass: only a change counts.
    if (selectedIndex == selectedIndex_) return;
    // A tap on the second tab of a 375-point pager scrolls to x = 375 and records "seven04002".
    showPageWithIndex(selectedIndex, animated);
    selectedIndex_ = selectedIndex;
    QVBuriedPointTool::sevenDaysPlanUserAccountModuleBuriedPointEvent(
        selectedIndex == 0 ? "seven04001" : "seven04002");
}

void QVSevenDaysPlanAssetsViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // Without a width the division below has no usable result.
    if (width <= 0) return;
    // At rest on the second page of a 375-point pager the offset is 375, and floor(375 / 375)
    // gives 1. Anything short of the full width still counts as page 0.
    const long page = long(std::floor(scrollView.contentOffset().x / width));
    if (page == segmentControl_->selectedIndex()) return;
    segmentControl_->setSelectedIndex(page, true);
    selectedIndex_ = page;
}

void QVSevenDaysPlanAssetsViewController::showPageWithIndex(long index, bool animated) {
    if (index < 0 || index >= kSevenDaysAssetsMaxPage) return;
    scrollView_->setContentOffset(Point{double(index) * scrollView_->bounds().width(), 0},
                                  animated);
}

void QVSevenDaysPlanAssetsViewController::handleAcceptParameter(
    const platform::Notification& notification) {
    const auto* figures = notification.objectAs<nlohmann::json>();
    if (!figures || !figures->is_object()) return;
    using namespace QVSafety;
    assets_ = stringValueForKey(*figures, "assets");
    fillSevenDaysAmount(totalMoneyLabel_, assets_, 50, 18);
    const std::string title = stringValueForKey(*figures, "canWithdrawTitle");
    // An empty title keeps the wording already shown, while an empty amount is drawn as zero by
    // fillSevenDaysAmount.
    if (!title.empty()) canWithdrawTitleLabel_->setText(title);
    fillSevenDaysAmount(canWithdrawAssetLabel_, stringValueForKey(*figures, "canWithdrawAsset"), 16,
                        14);
}

void QVSevenDaysPlanAssetsViewController::showListLoadFailure(bool listShown,
                                                              const QVRequestError& error) {
    std::weak_ptr<QVSevenDaysPlanAssetsViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanAssetsViewController>(shared_from_this());
    // The block holds the page weakly, so a retry after the page is gone posts nothing.
    showLoadFailure(listShown, error, [weak] {
        if (weak.lock())
            platform::NotificationCenter::defaultCenter().postNotificationName(
                KQVSevenDaysPlanRefreshParameter);
    });
}

void QVSevenDaysPlanAssetsViewController::handleListPageShown() {
    // One list succeeding must not uncover a tab that is still blank, so the first list without a
    // page ends the check.
    for (const auto& list : listViewControllers_)
        if (!list->pageShown()) return;
    hideLoadFailure();
}

void QVSevenDaysPlanAssetsViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
