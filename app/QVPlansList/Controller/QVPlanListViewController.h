#pragma once
// QVPlanListViewController
// The 计划 tab of the main frame (a view inside the frame, never a screen of the navigation
// stack): the plan catalogue in server-defined groups, each plan drawn as a financial or an
// improve-earnings row. A tap opens the plan's own screen on the root stack (add-rate buy
// page, dream-plan wizard or list, seven-days page) or its web page, and records the plan's
// analytics event.
//
// Guarantees:
//  - Main thread only; request completions and the pull-to-refresh block hold the page
//    weakly and do nothing once it is gone.
//  - The last stored reply of the current session (the user's own entry, or the visitor's
//    one) shows at once; every setIsShow(YES) and every pull asks the server again
//    (dataRequestCount counts those asks), never while hidden. A running request is not
//    cancelled or merged.
//  - Rows belong to the session (user or visitor) that fetched them. When the session
//    changes (a logout, another user) the rows are cleared and that session's stored reply
//    shows instead, at the next setIsShow (either value: every logout ends with the main
//    frame selecting a tab) or appearance; a reply that was asked for by another session is
//    dropped unread.
//  - A successful reply replaces all rows and the session's stored entry; a failure keeps
//    both, ends the pull and shows the error's message (nothing for the codes that log the
//    user out).

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPlansList/Model/QVPlanListModels.h"

class QVPlanListGroupCell;
class QVPlanListFinancialCell;
class QVPlanListImproveEarningsCell;

class QVPlanListViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Shown by the main frame
    bool isShow() const { return isShow_; }
    // NO hides the view; YES shows it and asks for the catalogue again.
    void setIsShow(bool isShow);
    int dataRequestCount() const { return dataRequestCount_; }

    // ---- Set-up, cache, requests
    void setupSubviews();
    void loadCache();
    void handlePlanListDataRequestEvent();
    // The completion of one request, asked by the session `requestSession` ("" for a
    // visitor); also the entry for tests.
    void handlePlanListReply(const std::string& requestSession, bool failed,
                             const std::shared_ptr<QVBaseResponse>& response,
                             const std::optional<QVRequestError>& error);
    void handlePlanListData(const std::shared_ptr<QVBaseResponse>& response, bool isCache);
    // Clears the rows of a session that is no longer the current one and shows the current
    // session's stored reply; nothing when the session is unchanged.
    void handleSessionChangeEvent();
    // The user id of the session now, "" for a visitor.
    static std::string currentSession();

    // ---- Taps and routing
    void handleJumpActionEvent(const std::shared_ptr<QVPlanListItem>& item);
    void handleJumpPlanSettingEvent(const std::shared_ptr<QVPlanListItem>& item);
    void handleJumpPlanListEvent(const std::shared_ptr<QVPlanListItem>& item);
    void handleJumpPlanDetailEvent(const std::shared_ptr<QVPlanListItem>& item);
    void handlePlanListBuriedPoint(const std::shared_ptr<QVPlanListItem>& item);
    // The analytics event of a tapped plan, "" when its kind records none.
    static std::string buriedPointEventId(const QVPlanListItem& item);

    // ---- Rows
    std::shared_ptr<platform::ui::TableViewCell> cellForListGroup(
        const std::shared_ptr<platform::ui::TableView>& tableView,
        const std::shared_ptr<QVPlanGroupItem>& planGroupItem);
    std::shared_ptr<platform::ui::TableViewCell> cellForListFinancial(
        const std::shared_ptr<platform::ui::TableView>& tableView,
        const std::shared_ptr<QVPlanListItem>& planListItem);
    std::shared_ptr<platform::ui::TableViewCell> cellForListImproveEarning(
        const std::shared_ptr<platform::ui::TableView>& tableView,
        const std::shared_ptr<QVPlanListItem>& planListItem);
    // The row at an index (nullptr past the end).
    std::shared_ptr<QVPlanListRow> rowAt(std::size_t index) const {
        return itemAt<QVPlanListRow>(index);
    }

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    double tableViewBottomConstraint() const { return tableViewBottomConstraint_; }
    // The session the rows on screen belong to.
    const std::string& rowsSession() const { return rowsSession_; }

  private:
    bool isShow_ = false;
    int dataRequestCount_ = 0;
    double tableViewBottomConstraint_ = 0;
    std::string rowsSession_;
};
