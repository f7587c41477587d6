#pragma once
// QVAllVolumeTableViewController
// The statistics page "累计成交额": a header with the product's accumulated turnover in
// whole yuan and below it the first page of turnover records (30), one row per record
// with its date and amount; no bars, no load-more. The statistics page pattern of
// QVMillionIncomeViewController.h; the reply is read whole with an older-protocol
// envelope parser. Amounts are exact (QVMoney).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSecondDetails/Model/QVAccumulatedModels.h"
#include "platform/ui/TableView.h"

inline constexpr const char KQVAllVolume[] = "累计成交额";
inline constexpr const char KQVAllVolumeEmptyText[] = "暂无成交记录";

class QVAllVolumeTableViewController : public QVBaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
  public:
    struct Entry {
        std::shared_ptr<QVAccumulatedHeaderInfo> header;
        std::shared_ptr<QVAccumulatedInfo> record;
    };

    void loadView() override;
    void viewDidLoad() override;

    void setupView();
    void loadData(std::int64_t startIndex);
    // The completion of one request (also the entry for tests).
    void handleAccumulatedReply(bool failed, const std::shared_ptr<QVBaseResponse>& response,
                                const std::optional<QVRequestError>& error);
    // The reply's whole JSON.
    void handleAccumulatedResponse(const nlohmann::json& sourceData);
    void handleRefreshEvent(QVSender sender = nullptr);

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    double tableViewTopConstraint() const { return tableViewTopConstraint_; }
    const std::vector<Entry>& accumlateItemList() const { return accumlateItemList_; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }

  private:
    void endLoading();

    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::View> backgroundView_;
    double tableViewTopConstraint_ = 64;
    std::vector<Entry> accumlateItemList_;
    std::shared_ptr<QVToastView> toastView_;
};
