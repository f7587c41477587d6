/*
 * Shows a paged list of current assets whose first row is a title row with the total, followed by
 * one row per entry. Each request takes its cursor from the last entry held, and its reply either
 * replaces the rows or is appended to them. Only the reply to the newest request counts. An entry
 * whose agreement type is 1 offers a button that opens the agreement on a web page, and investId_
 * carries that entry's id to the download item on the web page's bar.
 */
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"

#include <cstdlib>
#include <utility>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseViewController.h"
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"
#include "QVHome/View/QVHomeTotalAssetsCurrentCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Also the test for a further page: a reply with exactly this many entries is taken to mean that
// more may follow.
constexpr long kCurrentAssetsPageSize = 20;

}  // namespace

void QVHomeTotalAssetsCurrentViewController::loadView() {
    QVBaseViewController::loadView();
    // The no-record view shows until a reply brings entries.
    loadListViews({"currentAssetsTable", "currentAssetsNoRecord", "暂无活期资产记录",
                   QVHomeTotalAssetsCurrentTitleCell::cellHeight(), false});
}

void QVHomeTotalAssetsCurrentViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVHomeTotalAssetsCurrentTitle);
    navigationBar()->setBarTitle(KQVHomeTotalAssetsCurrentTitle);
    auto self =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(
        self, &QVHomeTotalAssetsCurrentViewController::handleBackButtonEvent);
    navigationBar()->setIsRightBarItemShow(false);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    setUpListTable();
    // An empty list makes startId return "", so the first request starts from index 0.
    itemList_.clear();
    totalAssetsListNetRequest();
}

void QVHomeTotalAssetsCurrentViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The cursor is empty while new data is being loaded, while there are no rows, and when the last
// row is the title row, which has no entry.
std::string QVHomeTotalAssetsCurrentViewController::startId() const {
    if (isLoadingNewData_ || itemList_.empty() || !itemList_.back().entry) return "";
    return itemList_.back().entry->indexId;
}

void QVHomeTotalAssetsCurrentViewController::totalAssetsListNetRequest() {
    showListLoadingToast();
    const std::string cursor = startId();
    // strtoll turns the empty cursor into 0 and "120" into 120; text that does not begin with a
    // number gives 0 as well.
    auto request = QVHomeLoadTotalAssetsCurrentRequest::initWithStartIndex(
        std::strtoll(cursor.c_str(), nullptr, 10), kCurrentAssetsPageSize);
    // With request 1 still open, starting request 2 raises the counter to 2, and reply 1, which
    // carries 1, is dropped below.
    const std::uint64_t generation = ++requestGeneration_;
    std::weak_ptr<QVHomeTotalAssetsCurrentViewController> weak =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [weak, generation](bool failed, std::shared_ptr<QVBaseResponse> response,
                           std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            // A later request replaced this one: its reply is the one that counts.
            if (generation != page->requestGeneration_) return;
            // Both callbacks capture locals of this completion by reference, so they have to run
            // before it returns and must not be stored.
            page->handleListReply(
                failed, error,
                [&] { page->handleUpdateCurrentList(response ? response->data() : std::nullopt); },
                [&] { page->handleNetWorkErrorEvent(); });
        });
}

void QVHomeTotalAssetsCurrentViewController::handleUpdateCurrentList(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVHomeLoadTotalAssetsCurrentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto& entries = parser->homeTotalAssetsCurrentItemList();
    // 20 entries report that more may follow, 19 do not. When the total is an exact multiple of
    // 20, the last full page still reports more.
    updateListFooter(static_cast<long>(entries.size()) == kCurrentAssetsPageSize,
                     parser->loadAllDataTip());
    // Rows are dropped only once a refresh has succeeded, so a failed one leaves the old list in
    // place.
    if (isLoadingNewData_ && !itemList_.empty()) itemList_.clear();
    // Runs for the first page and after a refresh, which keeps the title row at index 0. Later
    // pages are only appended: 21 rows and 20 more entries make 41.
    if (itemList_.empty()) itemList_.push_back(Row{parser->homeTotalAssetsTitleItem(), nullptr});
    for (const auto& entry : entries) itemList_.push_back(Row{nullptr, entry});
    // An empty tip leaves the label's present text.
    if (!parser->loadAllDataTip().empty()) noRecordTipLabel_->setText(parser->loadAllDataTip());
    // The title row counts as one, so the no-record view gives way only when at least one entry is
    // held.
    backgroundView_->setHidden(itemList_.size() > 1);
    // Decided anew with each accepted reply, so the filter item goes away again when the status is
    // no longer 1.
    if (parser->chooseStatus() == 1) {
        navigationBar()->setIsRightBarItemShow(true);
        auto self =
            std::static_pointer_cast<QVHomeTotalAssetsCurrentViewController>(shared_from_this());
        navigationBar()->setRightBarItemOnlyText(
            "筛选",
            QVTargetAction::make(
                self, &QVHomeTotalAssetsCurrentViewController::handleRightBarActionEvent),
            0);
    } else {
        navigationBar()->setIsRightBarItemShow(false);
    }
    tableView_->reloadData();
}

void QVHomeTotalAssetsCurrentViewController::handleNetWorkErrorEvent() {
    // The second argument tells whether rows are already held; the title row alone is enough to
    // make it true.
    showListNoNetwork(KQVHomeTotalAssetsCurrentNoNetworkTitle, !itemList_.empty());
}

// ---- Entries and their agreements

void QVHomeTotalAssetsCurrentViewController::tableView_cellForRowAtIndexPath_cellData(
    const std::shared_ptr<QVHomeTotalAssetsCurrentCell>& cell,
    const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& item) {
    if (!cell || !item) return;
    cell->titleLabel->setText(item->currentAssetsTitle);
    cell->dateLabel->setText(item->currentAssetsDate);
    cell->dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
    QVCurrentDayAssetsChooseResultListCell::fillAmountLabel(cell->amountLabel,
                                                            item->currentAssetsAmount);
    // Called for each fill, because a reused cell may still carry the button state of another
    // entry.
    handleInvestProtocolButtonEvent(cell, item);
}

void QVHomeTotalAssetsCurrentViewController::handleInvestProtocolButtonEvent(
    const std::shared_ptr<QVHomeTotalAssetsCurrentCell>& cell,
    const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& homeTotalAssetsCurrentItem) {
    if (!cell || !homeTotalAssetsCurrentItem) return;
    if (homeTotalAssetsCurrentItem->investmentAgreementType != 1) {
        cell->investProtocolButton->setHidden(true);
        return;
    }
    // Set explicitly, since the branch above may have hidden the button when this cell showed
    // another entry.
    cell->investProtocolButton->setHidden(false);
    std::weak_ptr<QVHomeTotalAssetsCurrentViewController> weak =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentViewController>(shared_from_this());
    // The block keeps the entry itself rather than a row index, so a tap still means the entry
    // shown after the list has changed. The page is held weakly because its table's cells hold the
    // block.
    cell->homeTotalAssetsCurrentEventBlock = [weak, item = homeTotalAssetsCurrentItem] {
        auto page = weak.lock();
        if (!page) return;
        QVBuriedPointTool::currentModuleBuriedPointEvent("current01001");
        page->investId_ = item->currentAssetsId;
        page->pushWebViewController(item);
    };
}

void QVHomeTotalAssetsCurrentViewController::pushWebViewController(
    const std::shared_ptr<QVHomeTotalAssetsCurrentItem>& item) {
    if (!item) return;
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = item->investProtocolUrl;
    // The route returns a general screen; if it is null or not a QVBaseViewController, the cast
    // gives null and nothing is pushed.
    auto web = std::dynamic_pointer_cast<QVBaseViewController>(
        QVAppRoutes::makeScreen("QVWKWebViewController", model));
    auto nav = navigationController();
    if (!web || !nav) return;
    // Loaded now so that its bar exists for the download item.
    (void)web->view();
    // handleDownloadEvent receives only the sender, so the entry's id is left here for it. Opening
    // another agreement overwrites it.
    investId_ = item->currentAssetsId;
    auto self =
        std::static_pointer_cast<QVHomeTotalAssetsCurrentViewController>(shared_from_this());
    if (auto bar = web->navigationBar())
        bar->setRightBarItemOnlyText(
            "下载",
            QVTargetAction::make(self,
                                 &QVHomeTotalAssetsCurrentViewController::handleDownloadEvent),
            0);
    nav->pushViewController(web, true);
}

void QVHomeTotalAssetsCurrentViewController::handleDownloadEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::buriedPointEvent(std::string("current"), std::string("current01002"));
    auto page = QVAppRoutes::makeScreen("QVHomeDownloadProtocolViewController",
                                        std::pair<std::string, long>(investId_, 1));
    // This page's own navigation controller is used: the page stays in the stack beneath the web
    // page, so the download page lands on top of both.
    auto nav = navigationController();
    if (page && nav) nav->pushViewController(page, true);
}

void QVHomeTotalAssetsCurrentViewController::handleRightBarActionEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01010");
    auto page = ViewController::make<QVCurrentDayAssetsChooseViewController>();
    auto nav = navigationController();
    if (page && nav) nav->pushViewController(page, true);
}

// ---- Table

double QVHomeTotalAssetsCurrentViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge unsigned value in the cast, so this one test covers both
    // ends.
    if (row >= itemList_.size()) return 0;
    if (itemList_[row].title) return QVHomeTotalAssetsCurrentTitleCell::cellHeight();
    if (itemList_[row].entry) return QVHomeTotalAssetsCurrentCell::cellHeight();
    return 0;
}

std::shared_ptr<TableViewCell>
QVHomeTotalAssetsCurrentViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Copying the row keeps its title or entry alive while the cell is filled. An index past the
    // end yields an empty row, which ends at the blank cell.
    const Row item = row < itemList_.size() ? itemList_[row] : Row{};
    if (item.title) {
        auto cell = QVDequeueViewNibCell<QVHomeTotalAssetsCurrentTitleCell>(tableView);
        const std::string& amount = item.title->amountTitle;
        if (amount.empty()) {
            // A reused cell may still show an earlier amount, so the attributed and the plain text
            // are both cleared.
            cell->totalAssetsTitleLabel->setAttributedText(std::nullopt);
            cell->totalAssetsTitleLabel->setText("");
        } else {
            // The plain text goes in first and stays as the fallback when fillLabel returns
            // nothing.
            cell->totalAssetsTitleLabel->setText(amount);
            if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(50),
                                                      Font::systemFont(18)))
                cell->totalAssetsTitleLabel->setAttributedText(*text);
        }
        return cell;
    }
    if (item.entry) {
        QVHomeTotalAssetsCurrentCell::registerNib();
        auto cell = std::dynamic_pointer_cast<QVHomeTotalAssetsCurrentCell>(
            QVBaseUICommon::cellFromIdentifier(QVHomeTotalAssetsCurrentCell::kReuseIdentifier,
                                               tableView_));
        // The cast gives null when the lookup finds no cell or one of another class, and the nib
        // helper then supplies the cell.
        if (!cell) cell = QVDequeueViewNibCell<QVHomeTotalAssetsCurrentCell>(tableView);
        tableView_cellForRowAtIndexPath_cellData(cell, item.entry);
        return cell;
    }
    // Reached by rows with neither title nor entry, whose height is 0. The same identifier serves
    // lookup and creation, otherwise blank cells would not be reused.
    auto cell = tableView.dequeueReusableCellWithIdentifier("QVHomeTotalAssetsCurrentBlank");
    return cell ? cell
                : View::make<TableViewCell>(TableViewCellStyle::Default,
                                            "QVHomeTotalAssetsCurrentBlank");
}
