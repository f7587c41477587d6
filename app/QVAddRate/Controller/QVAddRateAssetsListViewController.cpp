/*
 * Loads one kind of investment page by page into a table. Loading the view, a pull, the footer and
 * the retry button all end in listDataNetRequest, which takes its cursor from startId. The reply
 * comes back through qvConnectionItem, which drops any but the newest request's and hands usable
 * JSON to handleUpdateList to replace or extend itemList_. isLoadingNewData_ ties these together:
 * it turns the cursor into "" while the old rows stay on screen. Set the list type before the view
 * loads, since viewDidLoad already sends the first request.
 */
#include "QVAddRate/Controller/QVAddRateAssetsListViewController.h"

#include "QVAddRate/Controller/QVAddRateDetailViewController.h"
#include "QVAddRate/Model/ProtocolModel/QVAddRateAssetsRequests.h"
#include "QVAddRate/View/QVAddRateAssetsCell.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVRecordListFrame.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// Goes with the loading indicator; qvConnectionItem hides the indicator as soon as the awaited
// reply arrives.
constexpr double kAssetsListLoadingDelay = 30;
constexpr double kAssetsListMismatchDelay = 3;
constexpr double kAssetsListErrorDelay = 1.5;
constexpr const char kAssetsListMismatch[] = "您请求的服务暂无响应";

}  // namespace

// The cast selects the delegate base subobject, whose address can differ from this under multiple
// inheritance; it must be the same base that listDataNetRequest hands to the connection item.
QVAddRateAssetsListViewController::~QVAddRateAssetsListViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Needs a shared_ptr that already owns the object, so it can't be used in the constructor or the
// destructor.
std::shared_ptr<QVAddRateAssetsListViewController> QVAddRateAssetsListViewController::self() {
    return std::static_pointer_cast<QVAddRateAssetsListViewController>(shared_from_this());
}

void QVAddRateAssetsListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    itemList_.clear();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));

    backgroundView_ = View::make<View>(root->bounds());
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView_->setAccessibilityIdentifier("addRateAssetsEmptyView");
    auto empty = View::make<Label>(Rect{0, 60, root->bounds().width(), 20});
    empty->setAutoresizingMask(FlexibleWidth);
    empty->setText("暂无记录");
    empty->setFont(QVFont::fontSize(14));
    empty->setTextColor(QVColor::colorWithValue(0xFF999999));
    empty->setTextAlignment(TextAlignment::Center);
    backgroundView_->addSubview(empty);
    // Stays hidden until a reply is applied, so the page doesn't claim to have no records while
    // the first load is still running.
    backgroundView_->setHidden(true);
    root->addSubview(backgroundView_);

    tableView_ = View::make<TableView>(root->bounds());
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The table lies on top of backgroundView_, so it has to be transparent for the empty label to
    // show through.
    tableView_->setBackgroundColor(Color{0, 0, 0, 0});
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier(addRateListType_ == 2 ? "addRateAssetsMaturedTable"
                                                                 : "addRateAssetsHoldingTable");
    auto me = self();
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    root->addSubview(tableView_);

    // The controller owns the table, and the refresh callbacks go to the table; a strong capture
    // there could form a cycle and keep both alive.
    std::weak_ptr<QVAddRateAssetsListViewController> weak = me;
    QVRecordListInstallRefresh(
        *tableView_,
        [weak] {
            if (auto list = weak.lock()) list->handleListLoadInitDataEvent(nullptr);
        },
        [weak] {
            if (auto list = weak.lock()) list->handleListLoadMoreEvent(nullptr);
        });

    // itemList_ is empty here, so this first request carries the cursor "" and counts as a reload.
    listDataNetRequest();
}

// A further pull is ignored while a reload is outstanding. The flag has to be set before the
// request goes out, because startId reads it to choose the cursor.
void QVAddRateAssetsListViewController::handleListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    listDataNetRequest();
}

void QVAddRateAssetsListViewController::handleListLoadMoreEvent(QVSender sender) {
    (void)sender;
    listDataNetRequest();
}

// With 20 rows loaded, a load-more continues from row 20's startIndex. During a refresh the same
// 20 rows are still in itemList_, yet the result is "", so a load-more sent at that moment also
// starts from the top.
std::string QVAddRateAssetsListViewController::startId() const {
    if (isLoadingNewData_ || itemList_.empty()) return "";
    return itemList_.back()->startIndex;
}

void QVAddRateAssetsListViewController::listDataNetRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // During a pull the table shows its own progress, so the indicator is left out.
    if (!QVRecordListIsPulling(tableView_.get()))
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                          kAssetsListLoadingDelay);
    const std::string cursor = startId();
    auto builder = QVAddRateAssetsBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(cursor, KQVFixedAssetsCount, static_cast<long>(addRateListType_));
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setConnectionType(QVConnectionTypeLoadAddRateAssets);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    // Only the latest request's reply is applied; one sent from the start replaces the list.
    latestItem_ = item;
    // Kept from sending time, since the reply must be judged by the cursor that was really sent.
    // Both fields are set before the item is queued, so the reply finds them ready.
    latestIsReload_ = cursor.empty();
    QVNetInterface::sharedNetInterface().addConcurrentConnectionItem(item);
}

void QVAddRateAssetsListViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // A reply overtaken by a later request would repeat or undo rows: drop it.
    if (!item || item != latestItem_) return;
    // Cleared before the reply is handled, so a second callback for the same item is dropped by
    // the check above.
    latestItem_ = nullptr;
    QVToastView::sharedToastView()->hide();
    QVRecordListEndPulling(tableView_.get());
    if (error) {
        if (error->isNetError()) {
            // After a failed first load the list is still empty, so the retry asks from the start
            // again.
            networkBadView_ = QVNetWorkBadView::netWorkBadViewWithText("");
            std::weak_ptr<QVAddRateAssetsListViewController> weak = self();
            networkBadView_->showInView(view(), [weak](bool) {
                if (auto list = weak.lock()) list->listDataNetRequest();
            });
        }
    } else if (auto dictionary =
                   QVResponseDataAdapter::jsonDictionaryWithData(item->responseData())) {
        if (item->connectionType() == QVConnectionTypeLoadAddRateAssets)
            handleUpdateList(*dictionary);
    }
    // Reached on failure as well as success; if the flag stayed set, handleListLoadInitDataEvent
    // would refuse every later pull.
    isLoadingNewData_ = false;
}

// Both checks come before any change to the list, so a mismatched or failed reply leaves the rows,
// the empty view and the footer as they were.
void QVAddRateAssetsListViewController::handleUpdateList(const nlohmann::json& dictionary) {
    auto parser = QVAddRateAssetsParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    if (parser->type() != QVConnectionTypeLoadAddRateAssets) {
        QVToastView::sharedToastViewWithText(kAssetsListMismatch)
            ->showInView(view(), kAssetsListMismatchDelay);
        return;
    }
    if (!parser->isSuccess()) {
        // An error that counts as being kicked offline returns without a toast; a missing message
        // becomes an empty text.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            QVToastView::sharedToastViewWithText(parser->message().value_or(""))
                ->showInView(view(), kAssetsListErrorDelay);
        return;
    }
    const auto& page = parser->itemList();
    auto footer =
        tableView_ ? std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter())
                   : nullptr;
    // A full page means more may follow, a shorter one ends the list. With exactly 40 records,
    // pages one and two keep the footer active, and the third, empty page ends it.
    if (footer) {
        if (static_cast<long>(page.size()) == KQVFixedAssetsCount)
            footer->resetNoMoreData();
        else
            footer->endRefreshingWithNoMoreData();
    }
    // With 40 rows shown, a 20-row reload reply leaves 20 rows, while a 20-row load-more reply
    // makes 60.
    if ((isLoadingNewData_ || latestIsReload_) && !itemList_.empty()) itemList_.clear();
    itemList_.insert(itemList_.end(), page.begin(), page.end());
    backgroundView_->setHidden(!itemList_.empty());
    // Goes by the whole list, not the page: 7 rows in total hide the footer, but 20 rows plus a
    // last page of 7 keep it visible.
    if (footer) footer->setHidden(static_cast<long>(itemList_.size()) < KQVFixedAssetsCount);
    tableView_->reloadData();
}

// ---- Table

long QVAddRateAssetsListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                        long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList_.size());
}

double QVAddRateAssetsListViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVAddRateAssetsCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVAddRateAssetsListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVDequeueViewNibCell<QVAddRateAssetsCell>(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end gets the cell as dequeued, because indexing would read outside the
    // vector.
    if (row >= itemList_.size()) return cell;
    cell->setAssetsItem(*itemList_[row]);
    std::weak_ptr<QVAddRateAssetsListViewController> weak = self();
    // Set anew on each call, so a reused cell reports its current row. It holds the row number
    // rather than the record, which is why openDetailAtRow checks the range again: a reload may
    // have shortened the list.
    cell->addRateAssetsBlock = [weak, row] {
        if (auto list = weak.lock()) list->openDetailAtRow(row);
    };
    return cell;
}

void QVAddRateAssetsListViewController::openDetailAtRow(std::size_t row) {
    if (row >= itemList_.size()) return;
    if (addRateListType_ == 1)
        QVBuriedPointTool::regular02ModuleBuriedPointEvent("regular02005");
    else if (addRateListType_ == 2)
        QVBuriedPointTool::regular02ModuleBuriedPointEvent("regular02006");
    auto detail = ViewController::make<QVAddRateDetailViewController>();
    detail->setAddRateId(itemList_[row]->assetsId);
    // The stack the holdings page lies on (the main frame's); a page shown on a stack of
    // its own keeps the detail above it rather than under it.
    std::shared_ptr<NavigationController> nav;
    if (auto parent = parentViewController()) nav = parent->navigationController();
    if (!nav)
        if (auto frame = QVAppRoutes::shared().mainViewController())
            nav = frame->navigationController();
    // With no stack from either source nothing opens, although the tap event has already been
    // recorded.
    if (nav) nav->pushViewController(detail, true);
}
