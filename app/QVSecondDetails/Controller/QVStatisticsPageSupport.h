#pragma once
// What the five statistics pages (ranking list, today's investors, income per ten
// thousand, seven-days rate, turnover) share: starting a request whose completion reaches
// the page, ending a running pull or load-more, dropping the page's own loading indicator,
// the failure message, and appending one page of rows to a paged list.
//
// Main thread only.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TableView.h"

namespace QVStatisticsPageSupport {

// Starts the request; its completion calls the page's handler with the bound values, then
// (failed, response, error). A page held strongly stays alive until the reply has been
// handled; one held weakly that is gone drops the reply.
template <class Page, class Handler, class... Bound>
void startRequest(const std::shared_ptr<QVBaseRequest>& request, const std::shared_ptr<Page>& page,
                  bool holdPage, Handler handler, Bound... bound) {
    std::shared_ptr<Page> strong = holdPage ? page : nullptr;
    std::weak_ptr<Page> weak = page;
    request->startRequestWithCompletionBlock(
        [strong, weak, handler, bound...](bool failed, std::shared_ptr<QVBaseResponse> response,
                                          std::optional<QVRequestError> error) {
            if (auto self = strong ? strong : weak.lock())
                std::invoke(handler, *self, bound..., failed, response, error);
        });
}

// The grey centred text a list shows while it has no rows.
std::shared_ptr<platform::ui::Label> makeEmptyLabel(const std::string& text,
                                                    const platform::ui::Rect& frame);

// A clear table without separators that grows with its superview, answering to the page.
std::shared_ptr<platform::ui::TableView> makeTable(
    const platform::ui::Rect& frame, const std::string& accessibilityIdentifier,
    const std::shared_ptr<platform::ui::TableViewDataSource>& dataSource,
    const std::shared_ptr<platform::ui::TableViewDelegate>& delegate);

// A reused cell of the table, else one from its interface file, else a new one.
template <class Cell>
std::shared_ptr<Cell> dequeueCell(const std::string& identifier,
                                  const std::shared_ptr<platform::ui::TableView>& table) {
    auto cell =
        std::dynamic_pointer_cast<Cell>(QVBaseUICommon::cellFromIdentifier(identifier, table));
    return cell ? cell : platform::ui::View::make<Cell>();
}

// Ends whichever control of the table is running: the pull-to-refresh header, else the
// load-more footer.
void endRefreshing(const std::shared_ptr<platform::ui::TableView>& table);

// Hides the page's own loading indicator and lets it go.
void dismissLoadingToast(std::shared_ptr<QVToastView>& toast);

// The failure's code for the kicked-offline test: the envelope's, else the error's.
long failureCode(const std::shared_ptr<QVBaseResponse>& response,
                 const std::optional<QVRequestError>& error);

// The page's load failure with the error's message (QVBaseViewController::showLoadFailure:
// a toast over the rows it has, else the network view whose reload runs `retry`); nothing
// for a code that logs the user out.
void showFailure(QVBaseViewController& page, const std::shared_ptr<QVBaseResponse>& response,
                 const std::optional<QVRequestError>& error, bool hasContent,
                 std::function<void()> retry);

// One page of a paged list whose entries hold either a `header` or a `row`:
//  - the footer shows, idle when more pages may follow, else at its end;
//  - a reload drops the rows shown so far;
//  - the header entry is put first when asked and not there yet;
//  - a row already shown (sameRow) is not appended again (a reload and a load-more may be
//    in flight together);
//  - the footer hides while the list is shorter than one page.
template <class Entry, class Row, class SameRow>
void appendPage(std::vector<Entry>& list, const std::vector<std::shared_ptr<Row>>& page,
                bool reloading, bool morePages, std::optional<Entry> header, long pageCount,
                const std::shared_ptr<platform::ui::RefreshFooter>& footer, SameRow sameRow) {
    if (footer) {
        footer->setHidden(false);
        footer->setState(morePages ? platform::ui::RefreshState::Idle
                                   : platform::ui::RefreshState::NoMoreData);
    }
    if (reloading && !list.empty()) list.clear();
    const bool hasHeader =
        std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.header != nullptr; });
    if (header && !hasHeader) list.insert(list.begin(), *header);
    for (const auto& row : page) {
        const bool shown = std::any_of(list.begin(), list.end(), [&](const Entry& e) {
            return e.row && sameRow(*e.row, *row);
        });
        if (!shown) list.push_back(Entry{nullptr, row});
    }
    if (footer && (list.empty() || static_cast<long>(list.size()) < pageCount))
        footer->setHidden(true);
}

}  // namespace QVStatisticsPageSupport
