#include "QVHome/Controller/QVHomeTotalEarningsViewController.h"

#include <cstdlib>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kEarningsLoadingDelay = 30;
constexpr long kEarningsPageSize = 20;
constexpr double kEarningsNotchedTop = 88;

template <class Cell>
std::shared_ptr<Cell> earningsCell(TableView& tableView) {
    Cell::registerNib();
    if (auto reused = std::dynamic_pointer_cast<Cell>(
            tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(Cell::kReuseIdentifier);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.back());
    return cell ? cell : View::make<Cell>();
}

// A head amount: the thin digits with "元" at 16, or nothing for an empty amount.
void fillEarningsHead(const std::shared_ptr<Label>& label, const std::string& amount,
                      double numberSize) {
    if (amount.empty()) {
        label->setText("");
        return;
    }
    label->setText(amount);
    if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(numberSize),
                                              Font::systemFont(16)))
        label->setAttributedText(*text);
}

}  // namespace

void QVHomeTotalEarningsViewController::loadView() {
    QVBaseViewController::loadView();
    auto root = view();
    tableView_ = View::make<TableView>();
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("totalEarningsTable");
    root->addSubview(tableView_);

    // The no-record view lies over the table below the head row.
    backgroundView_ = View::make<View>();
    backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    backgroundView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    backgroundView_->setUserInteractionEnabled(false);
    backgroundView_->setHidden(true);
    backgroundView_->setAccessibilityIdentifier("totalEarningsNoRecord");
    root->addSubview(backgroundView_);
    noRecordTipLabel_ = View::make<Label>();
    noRecordTipLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    noRecordTipLabel_->setFont(QVFont::fontSize(14));
    noRecordTipLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    noRecordTipLabel_->setText("暂无收益记录");
    noRecordTipLabel_->setAccessibilityIdentifier("noRecordTipLabel");
    backgroundView_->addSubview(noRecordTipLabel_);

    tableViewTopConstraint_ = tableView_->topAnchor().constraintEqualToAnchor(
        root->topAnchor(), QVNavigationBar::navigationBarHeight());
    LayoutConstraint::activateConstraints({
        tableViewTopConstraint_,
        tableView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        tableView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        tableView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        backgroundView_->topAnchor().constraintEqualToAnchor(
            tableView_->topAnchor(), QVHomeTotalEarningsInfoCell::cellHeight()),
        backgroundView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        backgroundView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        backgroundView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        noRecordTipLabel_->centerXAnchor().constraintEqualToAnchor(
            backgroundView_->centerXAnchor()),
        noRecordTipLabel_->topAnchor().constraintEqualToAnchor(backgroundView_->topAnchor(), 80),
    });
}

void QVHomeTotalEarningsViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    itemList_.clear();
    setTitle(KQVHomeTotalEarnins);
    navigationBar()->setBarTitle(KQVHomeTotalEarnins);
    auto self = std::static_pointer_cast<QVHomeTotalEarningsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(
        self, &QVHomeTotalEarningsViewController::handleBackButtonEvent);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));

    std::weak_ptr<QVHomeTotalEarningsViewController> weak = self;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    }));
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
        if (auto page = weak.lock()) page->handleListLoadMoreEvent(nullptr);
    });
    footer->setHidden(true);
    tableView_->setRefreshFooter(footer);
    if (isIPhoneX()) tableViewTopConstraint_->setConstant(kEarningsNotchedTop);
    view()->bringSubviewToFront(navigationBar());
    totalEarningsListNetRequest();
}

void QVHomeTotalEarningsViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVHomeTotalEarningsViewController::handleListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    totalEarningsListNetRequest();
}

void QVHomeTotalEarningsViewController::handleListLoadMoreEvent(QVSender sender) {
    (void)sender;
    auto footer = tableView_->refreshFooter();
    if (footer && footer->isRefreshing()) {
        totalEarningsListNetRequest();
    } else if (footer) {
        footer->endRefreshing();
    }
}

std::string QVHomeTotalEarningsViewController::startId() const {
    if (isLoadingNewData_ || itemList_.empty() || !itemList_.back().entry) return "";
    return itemList_.back().entry->earningId;
}

void QVHomeTotalEarningsViewController::totalEarningsListNetRequest() {
    auto header = tableView_->refreshHeader();
    auto footer = tableView_->refreshFooter();
    const bool headerRefreshing = header && header->isRefreshing();
    const bool footerRefreshing = footer && footer->isRefreshing();
    if (!headerRefreshing && !footerRefreshing)
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                          kEarningsLoadingDelay);
    const std::string cursor = startId();
    auto request = QVHomeLoadTotalEarningsRequest::initWithStartIndex(
        std::strtoll(cursor.c_str(), nullptr, 10), kEarningsPageSize);
    std::weak_ptr<QVHomeTotalEarningsViewController> weak =
        std::static_pointer_cast<QVHomeTotalEarningsViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        QVToastView::sharedToastView()->hide();
        auto header = page->tableView_->refreshHeader();
        auto footer = page->tableView_->refreshFooter();
        if (header && header->isRefreshing()) {
            header->endRefreshing();
        } else if (footer && footer->isRefreshing()) {
            footer->endRefreshing();
        }
        if (failed) {
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError()) {
                page->handleNetworkBadEvent();
            } else if (!QVPortMgr::isKickedOffline(err.code())) {
                page->showTextToastView(err.messageForError());
            }
        } else {
            page->handleUpdateTotalEarninsList(response);
        }
        page->isLoadingNewData_ = false;
    });
}

void QVHomeTotalEarningsViewController::handleUpdateTotalEarninsList(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVHomeLoadTotalEarningsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    // A reply without the head keeps the last known total rather than blanking it.
    if (parser->hasEarningInfo())
        QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalEarnings(
            parser->totalEarningsInfoItem()->totalEarnings,
            response ? response->hostServerTime() : 0);

    const auto& entries = parser->totalEarningsItemList();
    if (auto footer = tableView_->refreshFooter()) {
        footer->setHidden(false);
        if (static_cast<long>(entries.size()) == kEarningsPageSize) {
            footer->resetNoMoreData();
        } else {
            if (auto state = std::dynamic_pointer_cast<RefreshAutoStateFooter>(footer))
                state->setTitle(parser->loadAllDataTip(), RefreshState::NoMoreData);
            footer->endRefreshingWithNoMoreData();
        }
    }
    if (isLoadingNewData_ && !itemList_.empty()) itemList_.clear();
    if (itemList_.empty())
        itemList_.push_back(Row{parser->totalEarningsInfoItem(), nullptr, nullptr});
    for (const auto& entry : entries) itemList_.push_back(Row{nullptr, nullptr, entry});
    if (!parser->loadAllDataTip().empty()) noRecordTipLabel_->setText(parser->loadAllDataTip());
    backgroundView_->setHidden(!entries.empty());
    tableView_->reloadData();
}

void QVHomeTotalEarningsViewController::handleNetworkBadEvent() {
    if (!itemList_.empty()) {
        if (auto footer =
                std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter()))
            footer->setTitle(KQVHomeTotalEarningsNoNetworkTitle, RefreshState::Idle);
        return;
    }
    std::weak_ptr<QVHomeTotalEarningsViewController> weak =
        std::static_pointer_cast<QVHomeTotalEarningsViewController>(shared_from_this());
    showNetworkBadView([weak](bool) {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    });
}

// ---- Table

long QVHomeTotalEarningsViewController::numberOfSectionsInTableView(TableView& tableView) {
    (void)tableView;
    return 1;
}

long QVHomeTotalEarningsViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                        long section) {
    (void)tableView, (void)section;
    return static_cast<long>(itemList_.size());
}

double QVHomeTotalEarningsViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= itemList_.size()) return 0;
    const Row& item = itemList_[row];
    if (item.info) return QVHomeTotalEarningsInfoCell::cellHeight();
    if (item.tips) return QVHomeTotalEarningsTipsCell::cellHeight();
    if (item.entry) return QVHomeTotalEarningsCell::cellHeight();
    return 0;
}

std::shared_ptr<TableViewCell> QVHomeTotalEarningsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const Row item = row < itemList_.size() ? itemList_[row] : Row{};
    if (item.info) {
        auto cell = earningsCell<QVHomeTotalEarningsInfoCell>(tableView);
        const auto& total = QVAppSharedDataMgr::sharedAppSharedDataMgr().totalEarnings();
        fillEarningsHead(cell->toalEarningsLabel, total.value_or(""), 43);
        fillEarningsHead(cell->nearWeekEarningsLabel, item.info->nearWeekEarnings, 24);
        fillEarningsHead(cell->nearMonthEarningsLabel, item.info->nearMonthEarnings, 24);
        cell->toalEarningsDescriptionLabel->setText(item.info->totalEarningDescription);
        cell->nearWeekDescriptionLabel->setText(item.info->nearWeekDescription);
        cell->nearMonthDescriptionLabel->setText(item.info->nearMonthDescription);
        cell->activityImageView->setHidden(true);
        return cell;
    }
    if (item.tips) {
        auto cell = earningsCell<QVHomeTotalEarningsTipsCell>(tableView);
        cell->tipsLabel->setText(item.tips->earningsTips);
        return cell;
    }
    if (item.entry) {
        auto cell = earningsCell<QVHomeTotalEarningsCell>(tableView);
        cell->titleLabel->setText(item.entry->earningTitle);
        cell->dateLabel->setText(item.entry->earningDate);
        cell->dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
        const std::string& amount = item.entry->earningAmount;
        cell->earninsLabel->setText(amount);
        cell->earninsLabel->setFont(QVFont::fontSize(16));
        if (amount.find("元") != std::string::npos) {
            if (auto text = QVBaseUICommon::fillLabel(
                    amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                    Font::systemFont(15)))
                cell->earninsLabel->setAttributedText(*text);
            cell->earninsLabel->setTextAlignment(TextAlignment::Right);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier("QVHomeTotalEarningsBlank");
    return cell
               ? cell
               : View::make<TableViewCell>(TableViewCellStyle::Default, "QVHomeTotalEarningsBlank");
}
