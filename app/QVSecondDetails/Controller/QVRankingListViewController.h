#pragma once
// QVRankingListViewController
// The current product's leaderboard in two tabs, yesterday's ranking (left) and the
// accumulated ranking (right). Each tab has its own table, list, cursor, loading toast and
// empty-state view and pages through the server's leaderboard 20 rows at a time with
// pull-to-refresh and load-more. A logged-in user sees a header row with his avatar and
// ranking texts above the rows. Both tabs load when the page opens.
//
// Guarantees:
//  - Main thread only; request completions hold the page weakly.
//  - A tab's cursor is "-1" while it reloads, else the last row's leaderboardId, else "".
//  - A reply, failed or not, ends the tab's loading state: the running header or footer
//    stops, the tab's toast hides and the loading flag clears, so a pull retries after a
//    failure. A failure of the tab on show keeps its rows and shows the error's message, or
//    with no rows of that tab the network view whose reload asks again (nothing for a code
//    that logs the user out); the tab not on show says nothing and asks again when chosen.
//  - A row whose leaderboardId the tab already shows is not appended again (a reload and
//    a load-more may be in flight together).
//  - Other users' phone numbers are shown masked.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSecondDetails/Model/QVRankingListModels.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVRankingList[] = "排行榜";
inline constexpr const char KQVRankingListYesterdayTitle[] = "昨日排行";
inline constexpr const char KQVRankingListAccumulateTitle[] = "累计排行";
inline constexpr const char KQVRankingListEmptyText[] = "暂无排行数据";

class QVRankingListViewController : public QVBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    // One entry of a tab's list: the header record or a row.
    struct Entry {
        std::shared_ptr<QVRankHeaderInfo> header;
        std::shared_ptr<QVLoadRankingListInfo> row;
    };
    using EntryList = std::vector<Entry>;

    void loadView() override;
    void viewDidLoad() override;

    // ---- Requests and replies
    void rankingListNetRequest(QVRankingListType type);
    // The completion of one tab's request (also the entry for tests).
    void handleRankingListReply(QVRankingListType type, bool failed,
                                const std::shared_ptr<QVBaseResponse>& response,
                                const std::optional<QVRequestError>& error);
    void handleUpdateYesterdayRankingList(const std::optional<nlohmann::json>& data);
    void handleUpdateAccumulateRankingList(const std::optional<nlohmann::json>& data);

    // ---- Pull-to-refresh, load-more, tabs, back
    void handleLeftListLoadInitDataEvent(QVSender sender = nullptr);
    void handleRightListLoadInitDataEvent(QVSender sender = nullptr);
    void handleLeftListLoadMoreEvent(QVSender sender = nullptr);
    void handleRightListLoadMoreEvent(QVSender sender = nullptr);
    void yesterdayBtnClick(QVSender sender = nullptr);
    void accumulateBtnClick(QVSender sender = nullptr);
    void handleBackButtonEvent(QVSender sender = nullptr);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    std::shared_ptr<platform::ui::Button> yesterdayBtn() const { return yesterdayBtn_; }
    std::shared_ptr<platform::ui::Button> accumulateBtn() const { return accumulateBtn_; }
    std::shared_ptr<platform::ui::View> leftContainerView() const { return left_.container; }
    std::shared_ptr<platform::ui::View> rightContainerView() const { return right_.container; }
    std::shared_ptr<platform::ui::TableView> leftTableView() const { return left_.table; }
    std::shared_ptr<platform::ui::TableView> rightTableView() const { return right_.table; }
    const EntryList& leftList() const { return left_.list; }
    const EntryList& rightList() const { return right_.list; }
    bool isLeftLoadingNewData() const { return left_.loading; }
    bool isRightLoadingNewData() const { return right_.loading; }
    std::shared_ptr<QVToastView> leftToastView() const { return left_.toast; }
    std::shared_ptr<QVToastView> rightToastView() const { return right_.toast; }
    std::shared_ptr<platform::ui::View> leftBackgroundView() const { return left_.background; }
    std::shared_ptr<platform::ui::View> rightBackgroundView() const { return right_.background; }
    std::string leftStartIndex() const { return startIndexOf(left_); }
    std::string rightStartIndex() const { return startIndexOf(right_); }
    double topViewTopConstraint() const { return topViewTopConstraint_; }

  private:
    struct Tab {
        std::shared_ptr<platform::ui::View> container;
        std::shared_ptr<platform::ui::TableView> table;
        EntryList list;
        bool loading = false;
        std::shared_ptr<QVToastView> toast;
        std::shared_ptr<platform::ui::View> background;
    };
    Tab& tabFor(QVRankingListType type);
    Tab* tabForTable(const platform::ui::TableView& table);
    void setUpTab(QVRankingListType type);
    void loadInitData(QVRankingListType type);
    bool isOnShow(QVRankingListType type);
    // The network view's reload: the tab asks again with its loading indicator.
    void reload(QVRankingListType type);
    void applyReply(QVRankingListType type, const std::optional<nlohmann::json>& data);
    void endLoading(Tab& tab);
    static std::string startIndexOf(const Tab& tab);
    void selectTab(QVRankingListType type);

    std::shared_ptr<platform::ui::Button> yesterdayBtn_, accumulateBtn_;
    std::shared_ptr<platform::ui::View> topView_;
    Tab left_, right_;
    double topViewTopConstraint_ = 79;
};
