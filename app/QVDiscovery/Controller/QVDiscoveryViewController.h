#pragma once
// QVDiscoveryViewController
// The 发现 tab of the main frame (a plain view inside the frame, never a screen of the
// navigation stack): one table under a stretchable banner head. Rows: the hot activities
// (marker 1), the operation banner when the reply asks for it (2), the safeguards (3), the
// platform information (4), then the events. Content comes from "eventPage/info" (older
// protocol, type 330); the last accepted reply is kept under KQVLocalCacheEvents (one for the
// device) and shown when the view loads, before any answer.
//
// setIsShow(NO) hides the view; setIsShow(YES) shows it, puts the banners back on the first
// and asks for the first page (rate-limited: a repeat within 1 s is dropped). A login while
// the tab shows (KQVDiscoverySuccessNotification), a release of the table pulled more than 30
// points and the load-more footer ask again. A reply without events keeps the events shown.
// A reply arriving while the table is pulled down updates the rows at once and the banners
// once the table rests.
//
// Taps route by the record's jumpGoal: the link, the link after login (enter type 9), the
// home tab, the current-product page, the media reports, the announcements, the credit-card
// list. Main thread only; blocks handed out hold the screen weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "QVDiscovery/View/QVDiscoveryHeadViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVDiscoverySuccessNotificationName[] =
    "KQVDiscoverySuccessNotification";
inline constexpr const char KQVDiscoveryUIType[] = "KQVDiscoveryUIType";

// What a row of the table holds: a section marker (1 to 4), an event, or the empty
// placeholder a failed first load leaves.
enum QVDiscoveryUIType : std::uint64_t {
    QVDiscoveryUITypeHotActivity = 1,
    QVDiscoveryUITypeHotActivityOperation = 2,
    QVDiscoveryUITypeSecurity = 3,
    QVDiscoveryUITypePlatformInfo = 4,
};
struct QVDiscoveryPlaceholderRow {};
using QVDiscoveryRow =
    std::variant<QVDiscoveryUIType, std::shared_ptr<QVDiscoveryItem>, QVDiscoveryPlaceholderRow>;

class QVDiscoveryViewController : public QVBaseViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public QVConnectionItemDelegate {
  public:
    static constexpr const char* kTitle = "发现";

    ~QVDiscoveryViewController() override;
    void viewDidLoad() override;

    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow);
    // How many first-page asks the tab's showings made.
    int dataRequestCount() const { return dataRequestCount_; }
    void handleLoginSuccessNotification();

    // ---- Requests and replies
    void discoveryControllerDataNetRequest(bool isLimitTime, std::int64_t startId);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionItemSuccess(const std::shared_ptr<QVConnectionItem>& item);
    // The events did not load: a toast over a page of them, else the network view.
    void showDiscoveryLoadFailure(const OptString& message);
    bool discoveryShown() const;
    VoidBlock discoveryReload();
    void handleDiscoveryDataParser(const nlohmann::json& dictionary,
                                   const std::string& responseData);
    void handleFooterViewRefreashEvent();

    // ---- Taps
    void handleDiscoveryBannerBlockEvent(const std::shared_ptr<QVDiscoveryBannerItem>& item);
    void handleDiscoverySafeguardBlockEvent(const std::shared_ptr<QVDiscoverySafeguardItem>& item);
    void handleDiscoveryPlatformInfoEvent(
        const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item);
    void handleHotActivityEvent(const std::shared_ptr<QVDiscoveryHotActivityListItem>& item);
    void handleHotActivityMoreEvent();
    void handleHotActivityOperationEvent();
    void handleUserLoginEvent(const std::string& linkUrl);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForHotActivity(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForHotActivityOperation(
        platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForSecurity(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForPlatformInfo(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> tableView_addDiscoveryItem_hiddenLine(
        platform::ui::TableView& tv, const std::shared_ptr<QVDiscoveryItem>& item, bool hiddenLine);

    // ---- Scrolling
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView,
                                  bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    // The offset past which the bar turns dark.
    static double heightForColorChangeContentOffset();

    // ---- State
    const std::vector<QVDiscoveryRow>& dataArray() const { return dataArray_; }
    const QVDiscoveryItemList& discoveryItemArray() const { return discoveryItemArray_; }
    const QVDiscoveryBannerItemList& discoveryBannerItemArray() const {
        return discoveryBannerItemArray_;
    }
    std::shared_ptr<QVDiscoveryHotActivityModel> hotActivityModel() const {
        return hotActivityModel_;
    }
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> hotActivityOperationItem() const {
        return hotActivityOperationItem_;
    }
    double contentOffsetForHeadView() const { return contentOffsetForHeadView_; }
    int headViewRefreshIndex() const { return headViewRefreshIndex_; }
    int refreshcount() const { return refreshcount_; }
    int tableViewDidEndDragging() const { return tableViewDidEndDragging_; }
    std::shared_ptr<QVDiscoveryHeadViewController> headViewController();
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> noDataView() const { return noDataView_; }

  private:
    std::shared_ptr<QVDiscoveryViewController> self();
    void openLink(const std::string& linkUrl);
    void openLinkAfterLogin(const std::string& linkUrl);
    void pushScreen(const std::shared_ptr<platform::ui::ViewController>& screen);

    bool isShow_ = false;
    bool hasShownOnce_ = false;
    int dataRequestCount_ = 0;
    std::vector<QVDiscoveryRow> dataArray_;
    QVDiscoveryItemList discoveryItemArray_;
    QVDiscoveryBannerItemList discoveryBannerItemArray_;
    std::shared_ptr<QVDiscoveryHotActivityModel> hotActivityModel_;
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> hotActivityOperationItem_;
    QVDiscoverySafeguardItemList discoverySafeguardItemList_;
    QVDiscoveryPlatformInfoList discoveryPlatformList_;
    double contentOffsetForHeadView_ = 0;
    int headViewRefreshIndex_ = 0;
    std::int64_t requestedStartId_ = -1;  // the start of the page asked for last (-1 the first)
    int tableViewDidEndDragging_ = 0;
    int refreshcount_ = 0;
    std::shared_ptr<QVDiscoveryHeadViewController> headViewController_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> noDataView_;
};
