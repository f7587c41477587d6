/*
 * Shows the asset records that match a filter record, page by page, and lets the user change the
 * filter through two bottom sheets. Changes to the filter end in handleTopViewDataEvent, which
 * refreshes the top bar and requests the first page; pulling and scrolling request data without
 * touching the bar. Replies go through handleListData into the base class's row list, which may
 * begin with a marker standing for the total balance, and the table methods read that list.
 * isLoadingNewData_ says whether a reply replaces the rows or extends them, and requestGeneration_
 * drops replies that a newer request has overtaken. On leaving, the filter record goes back to the
 * opener once.
 */
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultCategoryViewController.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultDateViewController.h"
#include "QVHome/Controller/QVHomePagedListViewController.h"
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// Room for the pills: 10 above, 30 for the pill and 10 below.
constexpr double kChooseResultTopBarHeight = 50;
constexpr double kChooseResultNotchedTop = 88;

// The row list holds the marker text or records; a marker is stored as this string.
const std::shared_ptr<std::string>& chooseResultMarker() {
    static const auto marker =
        std::make_shared<std::string>(KQVCurrrentDayAssetsChooseResultUIType);
    return marker;
}

// Takes a reusable cell from the table, or makes a new one when none comes back or it is of
// another type, so callers can use the result without a null check.
template <class Cell>
std::shared_ptr<Cell> chooseResultCell(const std::shared_ptr<TableView>& tableView) {
    Cell::registerNib();
    auto cell = std::dynamic_pointer_cast<Cell>(
        QVBaseUICommon::cellFromIdentifier(Cell::kReuseIdentifier, tableView));
    return cell ? cell : View::make<Cell>();
}

// Builds a button with a centred label inside it and returns the label through the reference
// argument.
std::shared_ptr<Button> chooseResultPill(const std::shared_ptr<View>& parent, const Rect& frame,
                                         std::shared_ptr<Label>& label, const char* identifier) {
    auto pill = Button::buttonWithType(ButtonType::Custom);
    pill->setFrame(frame);
    pill->setAccessibilityIdentifier(identifier);
    label = View::make<Label>(Rect{10, 0, frame.size.width - 20, frame.size.height});
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    // The label covers most of the pill; with interaction off, touches on it reach the button.
    label->setUserInteractionEnabled(false);
    pill->addSubview(label);
    parent->addSubview(pill);
    return pill;
}

}  // namespace

void QVCurrentDayAssetsChooseResultViewController::loadView() {
    QVTableViewController::loadView();
    auto root = view();
    const double width = QVDeviceInfo::screenWidth();
    topTagContainedView = View::make<View>();
    topTagContainedView->setTranslatesAutoresizingMaskIntoConstraints(false);
    topTagContainedView->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    root->addSubview(topTagContainedView);
    categoryView = chooseResultPill(topTagContainedView, Rect{15, 10, 110, 30}, categoryLabel,
                                    "resultCategoryView");
    // Starts 10 after the category pill, which ends at 125, and leaves 15 at the right edge: on a
    // screen 375 wide it is 225 wide and ends at 360.
    dateView = chooseResultPill(topTagContainedView, Rect{135, 10, width - 150, 30}, dateLabel,
                                "resultDateView");
    dateLabel->setAccessibilityIdentifier("resultDateLabel");
    categoryLabel->setAccessibilityIdentifier("resultCategoryLabel");

    auto table = tableView();
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    table->setAccessibilityIdentifier("currentAssetsResultTable");
    auto noRecord =
        QVHomeNoRecordView::addTo(root, "resultNoRecord", "resultNoRecordTipLabel", nullptr, true);
    backgroundView = noRecord.backgroundView;
    noRecordTipLabel = noRecord.tipLabel;

    // Kept as a member because viewDidLoad replaces the offset on notched screens.
    topTagContainedViewTopConstraint = topTagContainedView->topAnchor().constraintEqualToAnchor(
        root->topAnchor(), QVNavigationBar::navigationBarHeight());
    std::vector<LayoutConstraintPtr> constraints = {
        topTagContainedViewTopConstraint,
        topTagContainedView->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        topTagContainedView->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        topTagContainedView->heightAnchor().constraintEqualToConstant(kChooseResultTopBarHeight),
        table->topAnchor().constraintEqualToAnchor(topTagContainedView->bottomAnchor()),
        table->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        table->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        table->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
    };
    // The empty-list view is placed from the bottom of the top bar, so the pills stay visible and
    // the filter can be changed when nothing was found.
    for (auto& constraint : noRecord.constraints(topTagContainedView->bottomAnchor(), 0))
        constraints.push_back(std::move(constraint));
    LayoutConstraint::activateConstraints(constraints);
}

void QVCurrentDayAssetsChooseResultViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setShowPullToRefresh(true);
    setShowInfiniteScrolling(true);
    setTitle(KQVCurrentDayAssetsChooseResultTitle);
    navigationBar()->setBarTitle(KQVCurrentDayAssetsChooseResultTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    // The methods below use chooseModel_ without a null check, so it has to exist before any of
    // them can run.
    if (!chooseModel_) chooseModel_ = std::make_shared<QVCurrentDayAssetsChooseModel>();
    // Each visit begins on the start tab, whatever tab the record remembers from an earlier one.
    chooseModel_->isSelectedStartPart = true;

    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const double fontSize = sizeType == 1 || sizeType == 2 ? 12 : 14;
    for (const auto& pill : {categoryView, dateView}) {
        pill->layer().setMasksToBounds(true);
        pill->layer().setBorderWidth(0.5);
        pill->layer().setBorderColor(QVColor::colorWithValue(0xFFCCCCCC));
        pill->layer().setCornerRadius(15);
    }
    categoryLabel->setFont(QVFont::fontSize(fontSize));
    dateLabel->setFont(QVFont::fontSize(fontSize));
    // The table hangs from the bottom of the top bar, so moving the bar to 88 moves the table with
    // it and no extra inset is needed.
    if (isIPhoneX()) {
        topTagContainedViewTopConstraint->setConstant(kChooseResultNotchedTop);
        tableView()->setContentInset(EdgeInsets{0, 0, 0, 0});
    }
    auto self =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(shared_from_this());
    // The page owns the pills, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<QVCurrentDayAssetsChooseResultViewController> weak = self;
    categoryView->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->categoryViewClickEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    dateView->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->dateViewClickEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    view()->bringSubviewToFront(navigationBar());
    // Comes last because it fills the labels styled above and starts the first request.
    handleTopViewDataEvent();
}

// Covers ways of leaving that bypass handleBackEvent. When another screen merely covers the page,
// it is not moving from its parent and nothing is handed back.
void QVCurrentDayAssetsChooseResultViewController::viewDidDisappear(bool animated) {
    QVTableViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController()) handleBackToParentViewControllerEvent();
}

// Hands the record back before the base class acts on the tap. If the page then disappears,
// viewDidDisappear finds handedBack_ set and does nothing more.
void QVCurrentDayAssetsChooseResultViewController::handleBackEvent(QVSender sender) {
    handleBackToParentViewControllerEvent();
    QVTableViewController::handleBackEvent(sender);
}

// Both exits come here, and handedBack_ keeps the opener's block from running twice. The tab
// choice is reset first, so the record returns with the start tab selected.
void QVCurrentDayAssetsChooseResultViewController::handleBackToParentViewControllerEvent() {
    if (handedBack_) return;
    handedBack_ = true;
    if (chooseModel_) chooseModel_->isSelectedStartPart = true;
    if (chooseCallBackBlock_) chooseCallBackBlock_(chooseModel_);
}

// Brings the top bar in line with the record and reloads from the first page. Call it after each
// change to the record; the rows on screen stay until the reply arrives.
void QVCurrentDayAssetsChooseResultViewController::handleTopViewDataEvent() {
    const auto& model = *chooseModel_;
    categoryLabel->setText(model.selectedTagItem ? model.selectedTagItem->categoryDesc()
                                                 : std::string());
    // The date sheet opens from the pill once a range has been confirmed and from the navigation
    // bar button before that, so exactly one of the two is shown.
    if (model.isShowDatePickerView) {
        dateView->setHidden(false);
        // A missing date becomes an empty string, so a record with neither date shows just "-".
        dateLabel->setText(
            QVDate::dateWithDate(model.startDate, QVDateFormatterTypeSlashDate).value_or("") + "-" +
            QVDate::dateWithDate(model.endDate, QVDateFormatterTypeSlashDate).value_or(""));
        navigationBar()->setIsRightBarItemShow(false);
    } else {
        dateView->setHidden(true);
        auto self = std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(
            shared_from_this());
        navigationBar()->setRightBarItemText(
            std::nullopt, std::string("currentDayAssets_choose_date_gold_nomal"),
            std::string("currentDayAssets_choose_date_gold_highlight"),
            QVTargetAction::make(
                self, &QVCurrentDayAssetsChooseResultViewController::handleRightBarActionEvent));
        navigationBar()->setIsRightBarItemShow(true);
        if (auto item = navigationBar()->rightBarItem())
            item->setAccessibilityIdentifier("resultChooseDateButton");
    }
    view()->layoutIfNeeded();
    // Set before the request, which copies the flag for its reply.
    isLoadingNewData_ = true;
    loadDataNetRequestWithStartIndex(0);
}

void QVCurrentDayAssetsChooseResultViewController::handleRightBarActionEvent(QVSender sender) {
    (void)sender;
    handleShowDateEvent();
}

void QVCurrentDayAssetsChooseResultViewController::categoryViewClickEvent(QVSender sender) {
    (void)sender;
    handleShowCategoryEvent();
}

void QVCurrentDayAssetsChooseResultViewController::dateViewClickEvent(QVSender sender) {
    (void)sender;
    handleShowDateEvent();
}

// Opens a new sheet for each tap. The sheet gets its own list, but the tags in it are shared, so
// the tag it hands back is the very object from categoryList.
void QVCurrentDayAssetsChooseResultViewController::handleShowCategoryEvent() {
    auto sheet = ViewController::make<QVCurrentDayAssetsChooseResultCategoryViewController>();
    sheet->setTagList(chooseModel_->categoryList);
    std::weak_ptr<QVCurrentDayAssetsChooseResultViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(shared_from_this());
    sheet->setCompletionBlock([weak](const std::shared_ptr<QVCurrentDayAssetsChooseTagItem>& item) {
        auto page = weak.lock();
        // Without a chosen tag the current filter stays and no request is sent.
        if (!page || !item) return;
        page->chooseModel_->selectedTagItem = item;
        page->handleTopViewDataEvent();
    });
    sheet->showInViewController(shared_from_this());
}

// The sheet works on this page's own record, not a copy. It writes to it only on confirmation, so
// a cancelled sheet leaves the filter and the rows alone.
void QVCurrentDayAssetsChooseResultViewController::handleShowDateEvent() {
    auto sheet = ViewController::make<QVCurrentDayAssetsChooseResultDateViewController>();
    sheet->setChooseModel(chooseModel_);
    std::weak_ptr<QVCurrentDayAssetsChooseResultViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(shared_from_this());
    sheet->setCompletionBlock([weak](const std::shared_ptr<QVCurrentDayAssetsChooseModel>& model) {
        auto page = weak.lock();
        if (!page || !model) return;
        page->chooseModel_ = model;
        // The sheet calls this before it slides away, so the new request starts while the sheet is
        // still moving.
        page->handleTopViewDataEvent();
    });
    sheet->showInViewController(shared_from_this());
}

void QVCurrentDayAssetsChooseResultViewController::pullToRefreshAction() {
    isLoadingNewData_ = true;
    loadDataNetRequestWithStartIndex(0);
}

// Clearing the flag makes the reply extend the rows. The next page is asked for by the last
// record's index.
void QVCurrentDayAssetsChooseResultViewController::infiniteScrollingAction() {
    isLoadingNewData_ = false;
    loadDataNetRequestWithStartIndex(startId());
}

// Gives the position from which to continue: the startIndex of the last record, or 0 when there
// are no rows or only the total balance marker.
std::int64_t QVCurrentDayAssetsChooseResultViewController::startId() const {
    // itemList() is not const, hence the cast; the list is only read here.
    auto& rows = const_cast<QVCurrentDayAssetsChooseResultViewController*>(this)->itemList();
    if (rows.empty() || isTotalBalanceRow(rows.size() - 1)) return 0;
    // The list stores untyped pointers. The cast holds because the marker was ruled out above and
    // handleListData adds nothing but the marker and records.
    return std::static_pointer_cast<QVCurrentDayAssetsChooseResultListItem>(rows.back())
        ->startIndex;
}

// Sends one request with the current filter. Set isLoadingNewData_ before calling, since it
// decides what the reply does to the rows. When nobody is logged in nothing is sent and the rows
// stay.
void QVCurrentDayAssetsChooseResultViewController::loadDataNetRequestWithStartIndex(
    std::int64_t startIndex) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    const auto& model = *chooseModel_;
    const auto start = QVDate::dateWithDate(model.startDate, QVDateFormatterTypeSlashDate);
    const auto end = QVDate::dateWithDate(model.endDate, QVDateFormatterTypeSlashDate);
    // Stays empty when no tag is chosen, so the request carries no category at all rather than an
    // empty one.
    std::optional<std::string> category;
    if (model.selectedTagItem) category = model.selectedTagItem->categoryId;
    showLoadingAnimation();
    auto request =
        QVAssetsRecordsRequest::initWithCategoryId(category, start, end, startIndex, pageSize());
    // Numbers the requests. If request 1 is still running when a new tag starts request 2, the
    // reply to 1 finds the counter at 2 and is dropped.
    const std::uint64_t generation = ++requestGeneration_;
    // The member can change while the request runs, so the reply carries the value that was valid
    // when it was sent.
    const bool fromFirstPage = isLoadingNewData_;
    std::weak_ptr<QVCurrentDayAssetsChooseResultViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [weak, generation, fromFirstPage](bool failed, std::shared_ptr<QVBaseResponse> response,
                                          std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            // A later request replaced this one: its reply is the one that counts.
            if (generation != page->requestGeneration_) return;
            // Reached only by the newest request, so an overtaken reply does not hide the loading
            // animation that still belongs to a later one.
            page->hiddenLoadingAnimation();
            if (page->isRefreshViewAnimating())
                page->stopRefreshAction();
            else if (page->isInfiniteScrollingViewAnimating())
                page->stopInfiniteAction();
            // Restored before handleListData, which reads the member to choose between replacing
            // and extending.
            page->isLoadingNewData_ = fromFirstPage;
            if (failed)
                page->handleRequestError(error.value_or(QVRequestError()), response);
            else
                page->handleListData(response ? response->data() : std::nullopt);
        });
}

// Turns a successful reply into rows, the footer state and the empty-list view. A reply without
// usable data counts as an empty page.
void QVCurrentDayAssetsChooseResultViewController::handleListData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCurrentDayAssetsChooseResultParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto model = parser->chooseResultModel();
    if (!model) model = std::make_shared<QVCurrentDayAssetsChooseResultModel>();
    if (auto footer = refreshFooter()) {
        footer->setHidden(false);
        // A full page means there may be more. With a page size of 20, 20 records keep the footer
        // loading and 13 end it. A last page that is exactly full costs one more request, which
        // returns none and ends it.
        if (static_cast<long>(model->assetsList.size()) == pageSize()) {
            footer->resetNoMoreData();
        } else {
            footer->setTitle(model->loadAllDataTip, RefreshState::NoMoreData);
            footer->endRefreshingWithNoMoreData();
        }
    }
    auto& rows = itemList();
    // Rows are cleared when the reply arrives, not when the request is sent, so a failed refresh
    // keeps the old list.
    if (isLoadingNewData_ && !rows.empty()) rows.clear();
    // Added right after clearing and only for a first page, so the marker can only be row 0. A
    // total and 3 records give 4 rows, with the records at 1 to 3.
    if (isLoadingNewData_ && !model->totalBalance.empty()) rows.push_back(chooseResultMarker());
    totalBalance_ = model->totalBalance;
    if (model->hasAssetsList)
        for (const auto& item : model->assetsList) rows.push_back(item);
    noRecordTipLabel->setText(model->loadAllDataTip);
    // The marker counts as a row, so a total without any records still keeps the empty-list view
    // hidden.
    backgroundView->setHidden(!rows.empty());
    tableView()->reloadData();
}

// Chooses the response by kind of error: a retry view for network trouble, silence when the
// session was kicked offline, a toast with the error's message otherwise. The rows are not
// changed.
void QVCurrentDayAssetsChooseResultViewController::handleRequestError(
    const QVRequestError& error, const std::shared_ptr<QVBaseResponse>& response) {
    (void)response;
    if (error.isNetError()) {
        std::weak_ptr<QVCurrentDayAssetsChooseResultViewController> weak =
            std::static_pointer_cast<QVCurrentDayAssetsChooseResultViewController>(
                shared_from_this());
        showNetworkBadView([weak](bool) {
            // Retrying starts again at the first page, even when a later page was the one that
            // failed.
            if (auto page = weak.lock()) page->pullToRefreshAction();
        });
        return;
    }
    if (QVPortMgr::isKickedOffline(error.code())) return;
    showTextToastView(error.messageForError());
}

// Tests identity with the shared marker. An index past the end gives false, so callers need no
// range check of their own.
bool QVCurrentDayAssetsChooseResultViewController::isTotalBalanceRow(std::size_t i) const {
    auto& rows = const_cast<QVCurrentDayAssetsChooseResultViewController*>(this)->itemList();
    return i < rows.size() && rows[i] == std::static_pointer_cast<void>(chooseResultMarker());
}

// Returns null for the marker row and for an index past the end; the table methods rely on this to
// fall through to their empty case.
std::shared_ptr<QVCurrentDayAssetsChooseResultListItem>
QVCurrentDayAssetsChooseResultViewController::listItemAt(std::size_t i) const {
    auto& rows = const_cast<QVCurrentDayAssetsChooseResultViewController*>(this)->itemList();
    if (i >= rows.size() || isTotalBalanceRow(i)) return nullptr;
    return std::static_pointer_cast<QVCurrentDayAssetsChooseResultListItem>(rows[i]);
}

// ---- Table

long QVCurrentDayAssetsChooseResultViewController::tableView_numberOfRowsInSection(
    TableView& tableView, long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList().size());
}

// Tests the row in the same order as tableView_cellForRowAtIndexPath. Keep the two in step, or a
// cell gets the height of another kind.
double QVCurrentDayAssetsChooseResultViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isTotalBalanceRow(row)) return QVCurrentDayAssetsChooseResultTotalBalanceCell::cellHeight();
    if (listItemAt(row)) return QVCurrentDayAssetsChooseResultListCell::cellHeight();
    return 0;
}

std::shared_ptr<TableViewCell>
QVCurrentDayAssetsChooseResultViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isTotalBalanceRow(row)) {
        // The parameter hides the member function of the same name, and the helper needs the
        // shared pointer that only the member gives.
        auto cell =
            chooseResultCell<QVCurrentDayAssetsChooseResultTotalBalanceCell>(this->tableView());
        cell->totalBalanceLabel->setText(totalBalance_);
        return cell;
    }
    if (auto item = listItemAt(row)) {
        auto cell = chooseResultCell<QVCurrentDayAssetsChooseResultListCell>(this->tableView());
        cell->setListItem(item);
        return cell;
    }
    // Reached for a row that is neither marker nor record; its height is 0, so this blank cell
    // takes no room.
    return cellForSpace(tableView);
}
