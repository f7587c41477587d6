/*
 * Builds the table and the empty tip of a paged list and steers its refresh header and next-page
 * footer. The functions keep no state: whether a load is running is read from the header and
 * footer on the table or passed in by the caller. Those that take a table pointer accept null, and
 * treat a missing header or footer as idle.
 */
#include "QVBaseUI/QVRecordListFrame.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

std::shared_ptr<TableView> QVRecordListTable(const Rect& bounds, const std::string& identifier) {
    auto table = View::make<TableView>(bounds);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setAccessibilityIdentifier(identifier);
    return table;
}

std::shared_ptr<View> QVRecordListEmptyView(const Rect& bounds, const std::string& text,
                                            double tipTop) {
    auto empty = View::make<View>(bounds);
    empty->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Touches fall through to what lies beneath, so a table under the tip can still be pulled.
    empty->setUserInteractionEnabled(false);
    empty->setHidden(true);
    auto tip = View::make<Label>(Rect{0, tipTop, bounds.size.width, 20});
    // Only the width follows the parent; the tip keeps its distance from the top.
    tip->setAutoresizingMask(FlexibleWidth);
    tip->setText(text);
    tip->setFont(QVFont::fontSize(14));
    tip->setTextColor(QVColor::colorWithValue(0xFF999999));
    tip->setTextAlignment(TextAlignment::Center);
    empty->addSubview(tip);
    return empty;
}

void QVRecordListInstallRefresh(TableView& table, std::function<void()> refresh,
                                std::function<void()> more) {
    table.setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock(std::move(refresh)));
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>(std::move(more));
    // Nothing here shows the footer again; that is left to the caller, once there is a page to
    // follow.
    footer->setHidden(true);
    table.setRefreshFooter(footer);
}

bool QVRecordListIsPulling(const TableView* table) {
    auto header = table ? table->refreshHeader() : nullptr;
    auto footer = table ? table->refreshFooter() : nullptr;
    return (header && header->isRefreshing()) || (footer && footer->isRefreshing());
}

// A reload wins over a next page: the footer is stopped and the page held back. When only another
// page is loading, the answer is also true but the footer keeps spinning for that page. With
// neither running the caller may load.
bool QVRecordListHoldsNextPage(const TableView* table, bool reloading, bool loadingMore) {
    if (!reloading && !loadingMore) return false;
    if (reloading) QVRecordListEndNextPage(table);
    return true;
}

void QVRecordListEndNextPage(const TableView* table) {
    auto footer = table ? table->refreshFooter() : nullptr;
    if (footer && footer->isRefreshing()) footer->endRefreshing();
}

void QVRecordListEndPulling(const TableView* table) {
    auto header = table ? table->refreshHeader() : nullptr;
    auto footer = table ? table->refreshFooter() : nullptr;
    // One call ends one spinner, the header first. If both are running, the footer goes on until a
    // second call or QVRecordListEndNextPage.
    if (header && header->isRefreshing())
        header->endRefreshing();
    else if (footer && footer->isRefreshing())
        footer->endRefreshing();
}
