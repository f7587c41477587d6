#include "QVSecondDetails/Controller/QVAllVolumeTableViewController.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVSecondDetails/View/QVStatisticsCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

void QVAllVolumeTableViewController::loadView() {
    QVBaseViewController::loadView();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
}

void QVAllVolumeTableViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupView();
    accumlateItemList_.clear();
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    toastView_->showInView(view(), 30);
    loadData(KQVAccumulatedFirstStartIndex);
}

void QVAllVolumeTableViewController::setupView() {
    QVStatisticsCells::registerInterfaceFiles();
    setTitle(KQVAllVolume);
    auto self = std::static_pointer_cast<QVAllVolumeTableViewController>(shared_from_this());
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVAllVolume);
        bar->setLeftBarItemTarget(self, &QVAllVolumeTableViewController::handleBackEvent);
    }
    tableViewTopConstraint_ = isIPhoneX() ? 88 : QVNavigationBar::navigationBarHeight();
    const Rect b = view()->bounds();
    const Rect below{0, tableViewTopConstraint_, b.width(), b.height() - tableViewTopConstraint_};

    // Shown only until the first successful reply.
    auto empty = View::make<Label>(below);
    empty->setText(KQVAllVolumeEmptyText);
    empty->setTextAlignment(TextAlignment::Center);
    empty->setTextColor(QVColor::colorWithValue(0xFF999999));
    empty->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 14));
    empty->setUserInteractionEnabled(false);
    backgroundView_ = empty;
    view()->addSubview(backgroundView_);

    tableView_ = View::make<TableView>(below);
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("allVolumeTable");
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    view()->addSubview(tableView_);
    std::weak_ptr<QVAllVolumeTableViewController> weak = self;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->handleRefreshEvent();
    }));
    if (auto bar = navigationBar()) view()->bringSubviewToFront(bar);
}

void QVAllVolumeTableViewController::loadData(std::int64_t startIndex) {
    auto request =
        QVLoadAccumulatedRequest::initWithStartIndex(startIndex, KQVAccumulatedPageCount);
    auto self = std::static_pointer_cast<QVAllVolumeTableViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([self](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        self->handleAccumulatedReply(failed, response, error);
    });
}

void QVAllVolumeTableViewController::endLoading() {
    if (toastView_) {
        toastView_->hide();
        toastView_.reset();
    }
    if (auto header = tableView_ ? tableView_->refreshHeader() : nullptr)
        if (header->isRefreshing()) header->endRefreshing();
}

void QVAllVolumeTableViewController::handleAccumulatedReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    if (!failed) {
        handleAccumulatedResponse(response && response->sourceData() ? *response->sourceData()
                                                                     : nlohmann::json::object());
        return;
    }
    endLoading();
    const long code = response ? static_cast<long>(response->error()) : 0;
    if (QVPortMgr::isKickedOffline(code)) return;
    const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
    showTextToastView(e.messageForError());
}

void QVAllVolumeTableViewController::handleAccumulatedResponse(const nlohmann::json& sourceData) {
    endLoading();
    auto parser = QVLoadAccumulatedParser::jsonParserWithSelfClass();
    parser->setSourceData(sourceData);
    if (!parser->isSuccess()) return;
    accumlateItemList_.clear();
    if (auto header = parser->accumulatedHeaderInfo())
        accumlateItemList_.push_back({header, nullptr});
    for (const auto& record : parser->listData()) accumlateItemList_.push_back({nullptr, record});
    if (backgroundView_) backgroundView_->setHidden(!accumlateItemList_.empty());
    if (tableView_) tableView_->reloadData();
}

void QVAllVolumeTableViewController::handleRefreshEvent(QVSender sender) {
    (void)sender;
    loadData(KQVAccumulatedFirstStartIndex);
}

long QVAllVolumeTableViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    return static_cast<long>(accumlateItemList_.size());
}

std::shared_ptr<TableViewCell> QVAllVolumeTableViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= accumlateItemList_.size()) return View::make<TableViewCell>();
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    const Entry& entry = accumlateItemList_[row];
    if (entry.header) {
        auto cell = std::dynamic_pointer_cast<QVAllVolumeHeaderTableViewCell>(
            QVBaseUICommon::cellFromIdentifier("QVAllVolumeHeaderTableViewCell", table));
        if (!cell) cell = View::make<QVAllVolumeHeaderTableViewCell>();
        cell->setHeaderInfo(*entry.header);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QVAllAccumulatedTableViewCell>(
        QVBaseUICommon::cellFromIdentifier("QVAllAccumulatedTableViewCell", table));
    if (!cell) cell = View::make<QVAllAccumulatedTableViewCell>();
    if (entry.record) cell->setAccumulatedInfo(*entry.record);
    return cell;
}

double QVAllVolumeTableViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= accumlateItemList_.size()) return 0;
    if (accumlateItemList_[row].header) return QVAllVolumeHeaderTableViewCell::cellHeight();
    if (accumlateItemList_[row].record) return QVAllAccumulatedTableViewCell::cellHeight();
    return 0;
}
