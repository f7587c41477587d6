/*
 * Shows the online-bank ways of one card as segments over a sideways paging scroll view, with one
 * login page per way. viewDidLoad builds the empty frame and starts the load;
 * handleBillSearchWaysRequest then fills ways_, the segment titles and listViewControllers_ in the
 * same order, so one index names a way in all three. selectedIndex_ is the shared position: a tap
 * on a segment or a finished swipe updates it, and viewWillAppear restores both views from it. The
 * bank's name and the card's id must be set before the view loads.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankVerifyViewController.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

// The page can go while its ways are still loading, so the loading animation is ended here as
// well.
QVCreditCardBillEbankVerifyViewController::~QVCreditCardBillEbankVerifyViewController() {
    hiddenLoadingAnimation();
}

void QVCreditCardBillEbankVerifyViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(bankName_);
    navigationBar()->setBarTitle(bankName_);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = root->bounds().size.width;
    // Everything below hangs on this value: with 88 the segments start at 88, the scroll view
    // starts at 88 + kSegmentHeight, and its height is the page's height less that sum.
    segmentTop_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    segmentControl_ = View::make<QVSegmentControl>(Rect{0, segmentTop_, width, kSegmentHeight});
    segmentControl_->setAutoresizingMask(FlexibleWidth);
    segmentControl_->setButtonFont(Font::systemFont(15));
    segmentControl_->setAccessibilityIdentifier("billEbankSegment");
    root->addSubview(segmentControl_);
    const double top = segmentTop_ + kSegmentHeight;
    scrollView_ = View::make<ScrollView>(Rect{0, top, width, root->bounds().size.height - top});
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("billEbankScrollView");
    scrollView_->setDelegate(std::weak_ptr<ScrollViewDelegate>(
        std::static_pointer_cast<QVCreditCardBillEbankVerifyViewController>(shared_from_this())));
    root->addSubview(scrollView_);
    // The segments and the scroll view were added after the bar and would otherwise lie over it.
    view()->bringSubviewToFront(navigationBar());
    listViewControllers_.clear();
    ways_.clear();
    // Comes last because the answer's handler uses the segment control and the scroll view without
    // checking that they exist.
    loadCreditCardBillSearchWaysRequest();
}

// A signed-out user gets no request, and the page stays without ways. The method hands itself over
// as the last argument so the load can be run again, which is why the handler must cope with being
// called more than once.
void QVCreditCardBillEbankVerifyViewController::loadCreditCardBillSearchWaysRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVCreditCardLoadPage(
        *this, QVCreditCardBillSearchWaysRequest::initWithCreditCardId(creditCardId_),
        &QVCreditCardBillEbankVerifyViewController::handleBillSearchWaysRequest,
        &QVCreditCardBillEbankVerifyViewController::loadCreditCardBillSearchWaysRequest);
}

void QVCreditCardBillEbankVerifyViewController::handleBillSearchWaysRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillSearchWaysParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto model = parser->searchWaysListModel();
    // A reload builds the pages again rather than beside the old ones.
    for (const auto& page : listViewControllers_) page->view()->removeFromSuperview();
    listViewControllers_.clear();
    ways_.clear();
    if (model) ways_ = model->supportSearchWays;
    std::vector<std::string> titles;
    for (const auto& way : ways_) {
        titles.push_back(way->wayName);
        auto page = ViewController::make<QVCreditCardBillEbankListVerifyViewController>();
        // All four values go in before page->view() is called below. That call loads the login
        // page's view, and its viewDidLoad already reads the way's item.
        page->setSupportSearchWayItem(way);
        page->setBankProtocolUrl(model ? model->bankProtocolUrl : "");
        page->setCreditCardId(creditCardId_);
        page->setBankName(bankName_);
        // This list is what keeps the login pages alive; the scroll view gets only their views,
        // while the pages' blocks hold them weakly.
        listViewControllers_.push_back(page);
        scrollView_->addSubview(page->view());
    }
    placePages();
    segmentControl_->setTitleArray(titles);
    segmentControl_->setBgColor(Color::white());
    segmentControl_->setSegmentControlDelegate(
        std::static_pointer_cast<QVCreditCardBillEbankVerifyViewController>(shared_from_this()));
    view()->setNeedsLayout();
    if (!listViewControllers_.empty())
        scrollView_->bringSubviewToFront(listViewControllers_.front()->view());
}

// Puts the pages side by side, each as large as the scroll view. At a width of 375, three pages
// start at 0, 375 and 750 and the content is 1125 wide; with no pages it is 0 wide.
void QVCreditCardBillEbankVerifyViewController::placePages() {
    const auto size = scrollView_->bounds().size;
    for (std::size_t i = 0; i < listViewControllers_.size(); ++i)
        listViewControllers_[i]->view()->setFrame(
            Rect{static_cast<double>(i) * size.width, 0, size.width, size.height});
    scrollView_->setContentSize(
        Size{static_cast<double>(listViewControllers_.size()) * size.width, size.height});
}

void QVCreditCardBillEbankVerifyViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has made the scroll view. Later passes place the pages
    // again, because their offsets depend on its current width.
    if (scrollView_) placePages();
}

void QVCreditCardBillEbankVerifyViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    if (!segmentControl_) return;
    // From index 4 on the segment mark is left as it is, while the scroll position below is still
    // set. Before the ways have arrived the list is empty, and showPageWithIndex then only ends
    // editing.
    if (selectedIndex_ < 4) segmentControl_->setSelectedIndex(selectedIndex_, false);
    showPageWithIndex(selectedIndex_, false);
}

void QVCreditCardBillEbankVerifyViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // The login pages are no children of this page: tell them it goes.
    for (const auto& page : listViewControllers_) page->cancelPolling();
}

// Ends editing before it checks the index, so the keyboard goes even when there is no such page.
// Index 2 at a width of 375 scrolls to 750.
void QVCreditCardBillEbankVerifyViewController::showPageWithIndex(long index, bool animated) {
    endEditing(*view(), true);
    if (index < 0 || index >= static_cast<long>(listViewControllers_.size())) return;
    scrollView_->setContentOffset(
        Point{static_cast<double>(index) * scrollView_->bounds().size.width, 0}, animated);
}

void QVCreditCardBillEbankVerifyViewController::notifySegmentControl(
    QVSegmentControl& segmentControl, long selectedIndex, bool animated) {
    if (&segmentControl != segmentControl_.get()) return;
    // An index without a page is dropped before selectedIndex_ changes, so the stored position
    // keeps naming the last page shown.
    if (selectedIndex < 0 || selectedIndex >= static_cast<long>(listViewControllers_.size()))
        return;
    showPageWithIndex(selectedIndex, animated);
    selectedIndex_ = selectedIndex;
}

// Runs when a swipe has come to rest and brings the segments into line with it. The division drops
// the fraction, so an offset of 750 at a width of 375 gives page 2 and 740 gives page 1. A width
// of 0 is turned away first, as it cannot be divided by.
void QVCreditCardBillEbankVerifyViewController::scrollViewDidEndDecelerating(
    ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    const double width = scrollView.bounds().size.width;
    if (width <= 0) return;
    const long page = static_cast<long>(scrollView.contentOffset().x / width);
    // A swipe that falls back to the same page changes nothing.
    if (page != segmentControl_->selectedIndex()) {
        segmentControl_->setSelectedIndex(page, true);
        selectedIndex_ = page;
    }
}
