/*
 * Fills a paged earnings table: loading the view sends the first request, and each reply becomes
 * rows that the table callbacks read back. The row vector is the state shared by the cursor, the
 * reply handler and the table, and the pointer set in a row picks both its height and its cell.
 * loadView has to create the list views before viewDidLoad sets up the table and sends the
 * request. The total in the head cell comes from the shared data manager rather than from the row,
 * so the reply handler updates the manager before it reloads the table.
 */
#include "QVHome/Controller/QVHomeTotalEarningsViewController.h"

#include <algorithm>
#include <cstdlib>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Used twice: as the page size in the request and as the count that marks a reply as a full page.
// Both uses must keep the same number, or the footer would misjudge whether more entries can
// follow.
constexpr long kEarningsPageSize = 20;

// A head amount: the thin digits with "元" at 16, or nothing for an empty amount.
void fillEarningsHead(const std::shared_ptr<Label>& label, const std::string& amount,
                      double numberSize) {
    if (amount.empty()) {
        label->setText("");
        return;
    }
    // The plain text goes in first, so the amount still shows when fillLabel returns no styled
    // text.
    label->setText(amount);
    if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(numberSize),
                                              Font::systemFont(16)))
        label->setAttributedText(*text);
}

}  // namespace

void QVHomeTotalEarningsViewController::loadView() {
    QVBaseViewController::loadView();
    loadListViews({"totalEarningsTable", "totalEarningsNoRecord", "暂无收益记录",
                   QVHomeTotalEarningsInfoCell::cellHeight(), true});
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
    // The table is prepared before the request goes out, because the reply handler writes to the
    // footer and reloads the table.
    setUpListTable();
    totalEarningsListNetRequest();
}

void QVHomeTotalEarningsViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    // Without a navigation controller there is nothing to pop, and the tap does nothing.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::string QVHomeTotalEarningsViewController::startId() const {
    // The entry test matters after a reply with no entries: the list then holds just the head row,
    // so the next request starts from the beginning again instead of reading an id through a null
    // pointer.
    if (isLoadingNewData_ || itemList_.empty() || !itemList_.back().entry) return "";
    return itemList_.back().entry->earningId;
}

void QVHomeTotalEarningsViewController::totalEarningsListNetRequest() {
    showListLoadingToast();
    // strtoll turns the empty cursor into 0, which is how the first page and a refresh ask for the
    // start; an id of "1234" asks for 1234. Text that does not begin with a number would also
    // become 0.
    const std::string cursor = startId();
    auto request = QVHomeLoadTotalEarningsRequest::initWithStartIndex(
        std::strtoll(cursor.c_str(), nullptr, 10), kEarningsPageSize);
    std::weak_ptr<QVHomeTotalEarningsViewController> weak =
        std::static_pointer_cast<QVHomeTotalEarningsViewController>(shared_from_this());
    // The two closures capture the local page and response by reference, so handleListReply has to
    // run its choice before this block returns and must not store either of them.
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        page->handleListReply(
            failed, error, [&] { page->handleUpdateTotalEarninsList(response); },
            [&] { page->handleNetworkBadEvent(); });
    });
}

void QVHomeTotalEarningsViewController::handleUpdateTotalEarninsList(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVHomeLoadTotalEarningsParser::jsonParserWithSelfClass();
    // A null response is passed on as an absent dictionary, so the rest of the method needs no
    // separate path for it.
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    // A reply without the head keeps the last known total rather than blanking it.
    if (parser->hasEarningInfo())
        QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalEarnings(
            parser->totalEarningsInfoItem()->totalEarnings,
            response ? response->hostServerTime() : 0);

    // A full page is taken as a sign that more may follow: 20 entries give true, 7 give false.
    // When the total is an exact multiple of 20, one further request is needed to find the end.
    const auto& entries = parser->totalEarningsItemList();
    updateListFooter(static_cast<long>(entries.size()) == kEarningsPageSize,
                     parser->loadAllDataTip());
    // Clearing has to come before the test for an empty list. A refresh empties the list and so
    // gets a new head row, while load-more finds rows present and appends entries only. That keeps
    // a single head, at index 0.
    if (isLoadingNewData_ && !itemList_.empty()) itemList_.clear();
    if (itemList_.empty())
        itemList_.push_back(Row{parser->totalEarningsInfoItem(), nullptr, nullptr});
    for (const auto& entry : entries) itemList_.push_back(Row{nullptr, nullptr, entry});
    // An empty tip leaves the label with the text it already had.
    if (!parser->loadAllDataTip().empty()) noRecordTipLabel_->setText(parser->loadAllDataTip());
    // An empty next page ends the list; the no-record view is for a list with no entry.
    const bool anyEntry =
        std::any_of(itemList_.begin(), itemList_.end(), [](const Row& r) { return r.entry; });
    // The list's own emptiness could not decide this, since the head row is present even when the
    // user has no entries.
    backgroundView_->setHidden(anyEntry);
    tableView_->reloadData();
}

void QVHomeTotalEarningsViewController::handleNetworkBadEvent() {
    // The second argument tells a failure over an empty page from one where earlier rows are still
    // on screen.
    showListNoNetwork(KQVHomeTotalEarningsNoNetworkTitle, !itemList_.empty());
}

// ---- Table

double QVHomeTotalEarningsViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // A negative index becomes a huge unsigned number, so the single bounds check covers both
    // ends.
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
    // An index out of range gives an empty Row, which passes all three tests below and ends at the
    // blank cell, in step with the height of 0.
    const Row item = row < itemList_.size() ? itemList_[row] : Row{};
    if (item.info) {
        auto cell = QVDequeueViewNibCell<QVHomeTotalEarningsInfoCell>(tableView);
        // With no total known yet, the empty string makes fillEarningsHead blank the label.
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
        auto cell = QVDequeueViewNibCell<QVHomeTotalEarningsTipsCell>(tableView);
        cell->tipsLabel->setText(item.tips->earningsTips);
        return cell;
    }
    if (item.entry) {
        auto cell = QVDequeueViewNibCell<QVHomeTotalEarningsCell>(tableView);
        cell->titleLabel->setText(item.entry->earningTitle);
        cell->dateLabel->setText(item.entry->earningDate);
        cell->dateLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 11));
        const std::string& amount = item.entry->earningAmount;
        cell->earninsLabel->setText(amount);
        cell->earninsLabel->setFont(QVFont::fontSize(16));
        // Only an amount that carries the unit is styled in two fonts and set to the right:
        // "1.25元" takes this branch, "1.25" keeps the plain 16-point font set above.
        if (amount.find("元") != std::string::npos) {
            if (auto text = QVBaseUICommon::fillLabel(
                    amount, QVFont::fontBiggerWithName("HelveticaNeue-Light", 16),
                    Font::systemFont(15)))
                cell->earninsLabel->setAttributedText(*text);
            cell->earninsLabel->setTextAlignment(TextAlignment::Right);
        }
        return cell;
    }
    // The blank cell has an identifier of its own, so it is reused apart from the nib cells; one
    // is created when the table has none to hand back.
    auto cell = tableView.dequeueReusableCellWithIdentifier("QVHomeTotalEarningsBlank");
    return cell
               ? cell
               : View::make<TableViewCell>(TableViewCellStyle::Default, "QVHomeTotalEarningsBlank");
}
