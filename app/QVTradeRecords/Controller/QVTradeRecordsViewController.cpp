/*
 * Runs a paged list of trade records with pull-to-refresh, load-more, a category filter and an
 * empty state. Page loads go through listDataNetRequestWithDataType, which numbers each request;
 * handlePageReply drops a reply that a newer request has overtaken and passes a good one to
 * handleUpdateList. The flag isLoadingNewData_ ties the two ends together: it makes the request
 * start at index 0 and the reply replace the list instead of extending it, so it must be set
 * before sending and cleared after the reply is applied. The filter fetches its categories, slides
 * a reusable pop-up over the page, and a chosen category starts a reload under its id.
 */
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsChooseTradeTypeViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "QVTradeRecords/View/QVTradeRecordTableViewCell.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "platform/media/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kTradeListBackground = 0xFFF5F5F5;
constexpr std::uint32_t kTradeStatusGold = 0xFFC8A556;
constexpr std::uint32_t kTradeStatusGrey = 0xFF878787;

// The label is added to its parent before it is returned, because loadView then ties the two with
// constraints, and that needs both in one view tree. Autoresizing translation is off so that it
// adds no competing constraints.
std::shared_ptr<Label> tradeListNoDataLabel(const std::shared_ptr<View>& parent, double size,
                                            std::uint32_t colour, const char* identifier) {
    auto label = View::make<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

// An HTML line of the empty state through its reusable string; an empty text clears it.
void fillTradeListNoDataLine(const std::shared_ptr<Label>& label, const std::string& html,
                             AttributedString& reusable) {
    if (html.empty()) {
        // The reusable string is left as it was; the next non-empty text passes through it again.
        label->setText("");
        return;
    }
    QVBaseUICommon::fillLable(label, html, reusable, TextAlignment::Center, label->font());
}

}  // namespace

void QVTradeRecordsViewController::loadView() {
    // The base class runs first: the root view and table read below come from it.
    QVTableViewController::loadView();
    auto root = view();
    tableView()->setAccessibilityIdentifier("tradeRecordsTable");
    // The empty state lies over the table, under the bar.
    const Rect table = tableView()->frame();
    // Built on the table's frame and given flexible sizes, so it goes on covering the table when
    // the root view is resized.
    backgroundView_ = View::make<View>(table);
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView_->setBackgroundColor(QVColor::colorWithValue(kTradeListBackground));
    // With interaction off, touches reach the table underneath, so an empty page can still be
    // pulled to refresh.
    backgroundView_->setUserInteractionEnabled(false);
    // Stays hidden until a reply has left the list empty; the first load therefore does not flash
    // "no data".
    backgroundView_->setHidden(true);
    backgroundView_->setAccessibilityIdentifier("tradeRecordsNoData");
    root->addSubview(backgroundView_);
    noDataTitleLabel_ = tradeListNoDataLabel(backgroundView_, 15, 0xFF666666, "noDataTitleLabel");
    noDataSubTitleLabel_ =
        tradeListNoDataLabel(backgroundView_, 12, 0xFF999999, "noDataSubTitleLabel");
    noDataDescriptionLabel_ =
        tradeListNoDataLabel(backgroundView_, 12, 0xFF999999, "noDataDescriptionLabel");
    // Each lower label hangs from the bottom of the one above, so text that wraps pushes the rest
    // down. The two lower labels are capped at the parent's width less 40: on a 375 wide page that
    // is 335, which leaves 20 on either side since they are centred.
    LayoutConstraint::activateConstraints({
        noDataTitleLabel_->centerXAnchor().constraintEqualToAnchor(
            backgroundView_->centerXAnchor()),
        noDataTitleLabel_->topAnchor().constraintEqualToAnchor(backgroundView_->topAnchor(), 120),
        noDataSubTitleLabel_->centerXAnchor().constraintEqualToAnchor(
            backgroundView_->centerXAnchor()),
        noDataSubTitleLabel_->topAnchor().constraintEqualToAnchor(noDataTitleLabel_->bottomAnchor(),
                                                                  12),
        noDataSubTitleLabel_->widthAnchor().constraintLessThanOrEqualToAnchor(
            backgroundView_->widthAnchor(), 1, -40),
        noDataDescriptionLabel_->centerXAnchor().constraintEqualToAnchor(
            backgroundView_->centerXAnchor()),
        noDataDescriptionLabel_->topAnchor().constraintEqualToAnchor(
            noDataSubTitleLabel_->bottomAnchor(), 6),
        noDataDescriptionLabel_->widthAnchor().constraintLessThanOrEqualToAnchor(
            backgroundView_->widthAnchor(), 1, -40),
    });
}

// Sets up the bar, the starting category and both refresh controls before it sends the first
// request, which reads the category and asks the controls whether they are running.
void QVTradeRecordsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(kTradeListBackground));
    tableView()->setBackgroundColor(QVColor::colorWithValue(kTradeListBackground));
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVTradeRecordsViewController::handleBackEvent);
    if (auto back = navigationBar()->leftBarItem())
        back->setAccessibilityIdentifier("tradeRecordsBackButton");
    navigationBar()->setRightBarItemOnlyText(
        kFilterTitle,
        QVTargetAction::make(self, &QVTradeRecordsViewController::handleRightBarButtonItemEvent),
        0);
    // The same "0" is the fallback in handleChooseTradeTypeClose when a choice carries no id.
    categoryId_ = "0";

    // The refresh blocks are kept by controls of this page's own table. A strong pointer in them
    // would form a cycle and the page would never be released.
    std::weak_ptr<QVTradeRecordsViewController> weak = self;
    tableView()->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    }));
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
        if (auto page = weak.lock()) page->handleListLoadMoreEvent(nullptr);
    });
    // Hidden until handleUpdateList shows it, so there is no load-more before a first page has
    // arrived.
    footer->setHidden(true);
    tableView()->setRefreshFooter(footer);
    view()->bringSubviewToFront(navigationBar());
    // Sent without setting isLoadingNewData_: with no records yet the start index is 0 anyway, and
    // appending to an empty list equals replacing it.
    listDataNetRequestWithDataType(categoryId_);
}

void QVTradeRecordsViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    auto nav = navigationController();
    if (!nav) return;
    // The special case needs this page on top and the failure page directly below it. With home,
    // buy, failure, records on the stack, a plain pop would land on failure; popping to the root
    // leaves home. The size check comes first because the index size - 2 needs two entries.
    const auto stack = nav->viewControllers();
    // Opened from the failure page: going back there would only show the failure again.
    if (stack.size() >= 2 && stack.back().get() == this &&
        std::dynamic_pointer_cast<QVTradeResultFailViewController>(stack[stack.size() - 2])) {
        nav->popToRootViewControllerAnimated(true);
        return;
    }
    nav->popViewControllerAnimated(true);
}

// ---- Paging

void QVTradeRecordsViewController::handleListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    // A second pull during a reload is ignored. The flag is released by handlePageReply or by the
    // logged-out branch of the request method; a new exit that left it set would block later
    // pulls.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    listDataNetRequestWithDataType(categoryId_);
}

void QVTradeRecordsViewController::handleListLoadMoreEvent(QVSender sender) {
    (void)sender;
    // Normally continues after the last record. If a reload is still running its flag is set, so
    // this call asks from index 0 again and its reply replaces the list.
    listDataNetRequestWithDataType(categoryId_);
}

// The position comes from the last record's own startIndex field, not from the row count: if that
// record says 20, 20 is sent. A reload, an empty list or a missing last record gives 0.
int QVTradeRecordsViewController::startIndex() const {
    if (isLoadingNewData_ || recordCount_ == 0) return 0;
    auto last = recordAt(recordCount_ - 1);
    return last ? static_cast<int>(last->startIndex) : 0;
}

// Stops one control per call, the header first. When a reload is requested while the footer is
// running, the request method has already stopped the footer.
void QVTradeRecordsViewController::endRefreshControls() {
    if (isRefreshViewAnimating()) {
        stopRefreshAction();
    } else if (isInfiniteScrollingViewAnimating()) {
        stopInfiniteAction();
    }
}

// Sends one page request for the given category. Whether it reloads or continues is not a
// parameter: startIndex() works it out from isLoadingNewData_, so callers set that flag first.
void QVTradeRecordsViewController::listDataNetRequestWithDataType(const std::string& dataType) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        // Nothing is sent, so nothing would end a pull that started this.
        stopRefreshAction();
        stopInfiniteAction();
        // Without this, handleListLoadInitDataEvent would go on ignoring pulls after the user logs
        // in.
        isLoadingNewData_ = false;
        return;
    }
    // Both states are read before anything is stopped below. A running control already shows
    // progress, so the toast is kept for loads without one, such as the first load or a new
    // category.
    const bool headerRefreshing = isRefreshViewAnimating();
    const bool footerRefreshing = isInfiniteScrollingViewAnimating();
    if (!headerRefreshing && !footerRefreshing) {
        // One loading toast at a time: an overtaken request's toast goes with it.
        if (toastView_) toastView_->hide();
        toastView_ = QVToastView::toastViewWithIndicatorAndText("");
        toastView_->showInView(view(), kLoadingToastDelay);
    }
    // A reload overtakes a load-more in flight: its page would belong to the old list.
    if (isLoadingNewData_ && footerRefreshing) stopInfiniteAction();
    // The newest number wins. If request 4 is in flight and a category change sends 5, the reply
    // to 4 finds 4 != 5 and is dropped, whichever arrives first.
    const std::uint64_t sequence = ++latestPageRequest_;
    auto request =
        QVTradeRecordRequest::initWithStartIndex(startIndex(), KQVTradeRecordCount, dataType);
    std::weak_ptr<QVTradeRecordsViewController> weak =
        std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [weak, sequence](bool failed, std::shared_ptr<QVBaseResponse> response,
                         std::optional<QVRequestError> error) {
            if (auto page = weak.lock()) page->handlePageReply(sequence, failed, response, error);
        });
}

// An overtaken reply returns before touching anything, since the toast, the refresh controls and
// isLoadingNewData_ by then belong to the newer request.
void QVTradeRecordsViewController::handlePageReply(std::uint64_t sequence, bool failed,
                                                   const std::shared_ptr<QVBaseResponse>& response,
                                                   const std::optional<QVRequestError>& error) {
    // A later request is under way: its reply decides what the list shows.
    if (sequence != latestPageRequest_) return;
    if (toastView_) toastView_->hide();
    endRefreshControls();
    if (failed) {
        // Whatever went wrong, the page says so: over the list it had, a toast; on an empty
        // page, the network view, whose reload asks again for the category on show.
        const QVRequestError err = error.value_or(QVRequestError());
        // Network errors are shown in any case. Other errors are shown unless their code means the
        // account was kicked offline; then this page stays silent. A failure without an error
        // object is treated as a default QVRequestError.
        if (err.isNetError() || !QVPortMgr::isKickedOffline(err.code())) {
            std::weak_ptr<QVTradeRecordsViewController> weak =
                std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
            showLoadFailure(listShown_, err, [weak] {
                if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
            });
        }
    } else {
        // A success without a response is parsed as having no data, not treated as a failure.
        handleUpdateList(response ? response->data() : std::nullopt);
    }
    // Cleared after both outcomes, and not earlier, because handleUpdateList still needs the flag
    // to choose between replacing and appending.
    isLoadingNewData_ = false;
}

// Applies one successful page: footer state, records, empty state, then the table. The records go
// in before the table reloads because the row count is taken from the same list.
void QVTradeRecordsViewController::handleUpdateList(const std::optional<nlohmann::json>& data) {
    auto parser = QVTradeRecordParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto& records = parser->itemList();
    if (auto footer = refreshFooter()) {
        footer->setHidden(false);
        // A full page suggests more to come; a shorter one ends paging. When the total is an exact
        // multiple of the page size, one further request returns 0 records and ends it then.
        if (static_cast<int>(records.size()) == KQVTradeRecordCount) {
            // Undoes an end state left by an earlier list, for example a short category, so that
            // the new one can load more.
            footer->resetNoMoreData();
        } else {
            // Without a tip from the server the footer keeps the title it has.
            if (parser->loadAllDataTip())
                footer->setTitle(*parser->loadAllDataTip(), RefreshState::NoMoreData);
            footer->endRefreshingWithNoMoreData();
        }
    }
    // Set by an empty reply too: it records that a load has succeeded, not that there are rows. It
    // tells showLoadFailure which form a later failure takes.
    listShown_ = true;
    hideLoadFailure();
    auto& list = itemList();
    // Old records go only now, so a failed reload leaves them on screen. With 20 records held and
    // 5 received, a reload ends with 5 rows and a load-more with 25.
    if (isLoadingNewData_) list.clear();
    for (const auto& record : records) list.push_back(record);
    // Must follow each change of the list, since startIndex() uses it to find the last record.
    recordCount_ = list.size();
    backgroundView_->setHidden(!list.empty());
    // An empty list shows its own page; a "no more records" line would only hide under it.
    if (auto footer = refreshFooter(); footer && list.empty()) footer->setHidden(true);
    if (list.empty()) handleNoDataEvent(*parser->noDataItem());
    tableView()->reloadData();
    isLoadingNewData_ = false;
}

// The title is plain text, while the other two lines are HTML. Each of those has its own reusable
// string, so filling one does not disturb the other.
void QVTradeRecordsViewController::handleNoDataEvent(const QVTradeRecordNoDataItem& item) {
    noDataTitleLabel_->setText(item.noDataTips);
    fillTradeListNoDataLine(noDataSubTitleLabel_, item.noDataSubTitle,
                            noDataSubTitleAttributedString_);
    fillTradeListNoDataLine(noDataDescriptionLabel_, item.noDataDescription,
                            noDataDescriptionAttributedString_);
}

// ---- Type filter

void QVTradeRecordsViewController::handleRightBarButtonItemEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::recordsModuleBuriedPointEvent("records01006");
    loadTagCategory();
}

// Fetches the categories afresh on each tap and opens the pop-up when they arrive. Replies are not
// numbered as page replies are: a second one lays out the same pop-up again.
void QVTradeRecordsViewController::loadTagCategory() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // The toast is shared with paging, so a tap during a list load swaps that load's toast for
    // this one.
    if (toastView_) toastView_->hide();
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), kLoadingToastDelay);
    auto request = QVTradeRecordGetTagCategoryRequest::init();
    std::weak_ptr<QVTradeRecordsViewController> weak =
        std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        if (page->toastView_) page->toastView_->hide();
        if (failed) {
            // The filter stays usable: the user is told and may tap it again.
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError() || !QVPortMgr::isKickedOffline(err.code()))
                QVToastView::sharedToastViewWithText(err.messageForError())
                    ->showInView(page->view(), kNetErrorToastDelay);
            return;
        }
        page->handleUpdateTagCategory(response ? response->data() : std::nullopt);
    });
}

void QVTradeRecordsViewController::handleUpdateTagCategory(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVTradeRecordGetTagCategoryParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    handleTagCategoryViewControllerWithItemList(parser->itemList());
}

// Created on first use and then reused, so whatever differs between openings, such as title, tags
// and close block, has to be set again each time.
std::shared_ptr<QVTradeRecordsChooseTradeTypeViewController>
QVTradeRecordsViewController::chooseTradeTypeViewController() {
    if (!chooseTradeTypeViewController_)
        chooseTradeTypeViewController_ =
            ViewController::make<QVTradeRecordsChooseTradeTypeViewController>();
    return chooseTradeTypeViewController_;
}

void QVTradeRecordsViewController::handleTagCategoryViewControllerWithItemList(
    const QVTradeRecordTagCategoryList& list) {
    // Lays the pop-up out below the screen, then slides it up. Its view is requested first so that
    // the container exists by the time it is used.
    auto popUp = chooseTradeTypeViewController();
    // A pop-up still on screen (an opening during its slide-out) is laid out anew.
    auto popUpView = popUp->view();
    popUpView->setFrame(view()->frame());
    // Adding a view that is already a subview moves it to the front, so reopening does not create
    // a second copy.
    view()->addSubview(popUpView);
    const std::string& title = navigationBar()->barTitle();
    // The bar title doubles as the record of the current choice: the page's default title means no
    // category was picked, and any other title is passed on as it is.
    popUp->setBarTitle(title == KQVTradeRecords ? KQVTradeRecordAllTag : title);
    popUp->setItemList(list);
    const double screenWidth = QVDeviceInfo::screenWidth();
    const double screenHeight = QVDeviceInfo::screenHeight();
    // Read after setItemList, once the tags of this opening have been laid out.
    const double height = static_cast<double>(popUp->containerHeight());
    // Starts just below the bottom edge. On a screen 800 high with a container of 300, y goes from
    // 800 to 500, and closing takes it back to 800.
    popUp->containerView()->setFrame(Rect{0, screenHeight, screenWidth, height});
    std::weak_ptr<QVTradeRecordsViewController> weak =
        std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
    // Needed at each opening, because a block runs for one close only; without a new one the
    // reused pop-up could not report its next close.
    popUp->setCancelChooseTradeTypeEventBlock(
        [weak](bool chosen, const std::optional<nlohmann::json>& choice) {
            if (auto page = weak.lock()) page->handleChooseTradeTypeClose(chosen, choice);
        });
    auto container = popUp->containerView();
    View::animateWithDuration(
        kFilterSlideDuration,
        [container, screenWidth, screenHeight, height] {
            container->setFrame(Rect{0, screenHeight - height, screenWidth, height});
        },
        [weak](bool) {
            auto page = weak.lock();
            if (!page || !page->chooseTradeTypeViewController_) return;
            // The controller becomes a child after the slide-in has finished, while its view has
            // been on the page since before it.
            page->addChildViewController(page->chooseTradeTypeViewController_);
        });
}

// Slides the pop-up out and, if a category was chosen, starts the reload at once without waiting
// for the animation.
void QVTradeRecordsViewController::handleChooseTradeTypeClose(
    bool chosen, const std::optional<nlohmann::json>& choice) {
    if (auto popUp = chooseTradeTypeViewController_) {
        auto container = popUp->containerView();
        const double screenHeight = QVDeviceInfo::screenHeight();
        // The current frame is kept so that only y changes during the slide.
        const Rect from = container->frame();
        std::weak_ptr<QVTradeRecordsViewController> weak =
            std::static_pointer_cast<QVTradeRecordsViewController>(shared_from_this());
        View::animateWithDuration(
            kFilterSlideDuration,
            [container, from, screenHeight] {
                container->setFrame(Rect{from.x(), screenHeight, from.width(), from.height()});
            },
            [weak](bool) {
                auto page = weak.lock();
                if (!page || !page->chooseTradeTypeViewController_) return;
                page->chooseTradeTypeViewController_->view()->removeFromSuperview();
                page->chooseTradeTypeViewController_->removeFromParentViewController();
            });
    }
    // A cancel ends here: category, title and list stay as they are.
    if (!chosen || !choice) return;
    // Set directly instead of through handleListLoadInitDataEvent, whose guard would discard the
    // choice while another reload runs. The request number then drops that older reply.
    isLoadingNewData_ = true;
    // The fallback covers a missing key only; a value that is present must be a string, or value()
    // throws.
    categoryId_ = choice->value("categoryId", "0");
    navigationBar()->setBarTitle(choice->value("barTitle", KQVTradeRecords));
    listDataNetRequestWithDataType(categoryId_);
}

// ---- Table

long QVTradeRecordsViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                   long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList().size());
}

double QVTradeRecordsViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVTradeRecordTableViewCell::cellHeight();
}

// Takes a cell from the reuse pool, else from the nib, else builds a plain one, so the table gets
// a cell in each case. A reused cell still carries another row's look, so texts, colours, arrow
// and line are set for each record.
std::shared_ptr<TableViewCell> QVTradeRecordsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    QVTradeRecordTableViewCell::registerNib();
    auto cell = std::dynamic_pointer_cast<QVTradeRecordTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(QVTradeRecordTableViewCell::kReuseIdentifier));
    if (!cell) {
        auto objects = QVBaseUICommon::loadNibNamed(QVTradeRecordTableViewCell::kNibName);
        cell = objects.empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<QVTradeRecordTableViewCell>(objects.back());
        if (!cell) cell = View::make<QVTradeRecordTableViewCell>();
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto record = recordAt(row);
    if (!record) return cell;
    cell->titleLabel()->setText(record->tradeTitle);
    cell->timeLabel()->setText(record->tradeDate);
    cell->timeLabel()->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    cell->moneyLabel()->setText(record->tradeAmount);
    cell->moneyLabel()->setFont(QVFont::fontSize(16));
    cell->moneyLabel()->setTextAlignment(TextAlignment::Right);
    cell->descriptionLabel()->setText(record->tradeStatusDescription);
    // Text colour and arrow image depend on this one test, so the two always match.
    const bool gold = record->tradeStatus == 3;
    cell->descriptionLabel()->setTextColor(
        QVColor::colorWithValue(gold ? kTradeStatusGold : kTradeStatusGrey));
    cell->rightArrowImageView()->setImage(platform::media::Image::named(
        gold ? "icon_home_rightarrow_lightyellow" : "icon_home_rightarrow_lightgray"));
    // Amounts containing "元", such as "100元", are redrawn with two fonts. If fillLabel returns
    // nothing, the plain text set above remains.
    if (record->tradeAmount.find("元") != std::string::npos) {
        if (auto text = QVBaseUICommon::fillLabel(
                record->tradeAmount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                Font::systemFont(15)))
            cell->moneyLabel()->setAttributedText(*text);
        // Repeated because attributed text can bring its own paragraph alignment.
        cell->moneyLabel()->setTextAlignment(TextAlignment::Right);
    }
    // Hides the line under the last row: with 5 records, row 4. After a load-more the table is
    // reloaded, so the former last row gets its line back.
    cell->lineView()->setHidden(row + 1 == itemList().size());
    return cell;
}

// Opens the details of the tapped record. Id, type and title are set before the push, so the
// details page has them by the time its view loads.
void QVTradeRecordsViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                     const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto record = recordAt(static_cast<std::size_t>(indexPath.row));
    if (!record) return;
    auto detail = ViewController::make<QVTradeRecordDetailsController>();
    detail->setTradeRecordId(record->tradeRecordId);
    detail->setTradeType(record->tradeType);
    detail->setPageTitleStr(record->pageTitle);
    auto nav = navigationController();
    // Falls back to the app's root navigation controller when this page is not inside one.
    if (!nav) nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (nav) nav->pushViewController(detail, true);
}
