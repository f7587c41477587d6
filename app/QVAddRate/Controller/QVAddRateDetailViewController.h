#pragma once
// QVAddRateDetailViewController
// One add-rate investment: a header (amount, status words, state picture), the server's
// information rows and the term's progress bar. Loaded once over
// "v4/loadAddRateInvestmentDetail" (connection type 170) for a logged-in user. Title
// "加入详情" for state 1, "到期详情" for 2 to 4. State 1 with isShowInvest 1 offers the
// agreement ("投资协议"), whose web page offers it by e-mail ("下载").
//
// Main thread only. Blocks hold the page weakly; on release the page withdraws its
// pending requests.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QVAddRate/Model/QVAddRateAssetsItem.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"

class QVAddRateDetailHeaderCell;
class QVAddRateDetailInfoCell;
class QVAddRateDetailProgressCell;

inline constexpr const char QVYAddRateTurnInDetail[] = "加入详情";
inline constexpr const char KQVAddRateTurnOutDetail[] = "到期详情";
inline constexpr const char KQVAddRateInvestProtocol[] = "投资协议";

// One row of the page: exactly one record.
using QVAddRateDetailRow = std::variant<std::shared_ptr<QVAddRateDetailHeaderItem>,
                                        std::shared_ptr<QVAddRateDetailInfoItem>,
                                        std::shared_ptr<QVAddRateDetailProgressItem>>;

class QVAddRateDetailViewController : public QVTableViewController,
                                      public QVConnectionItemDelegate {
  public:
    ~QVAddRateDetailViewController() override;
    void viewDidLoad() override;
    void handleBackEvent(QVSender sender) override;

    const std::string& addRateId() const { return addRateId_; }
    void setAddRateId(std::string id) { addRateId_ = std::move(id); }

    void listDataNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleUpdateList(const nlohmann::json& dictionary);
    void handleBackButtonEvent(QVSender sender);
    void handleRightBarEvent(QVSender sender);
    void handleDownloadEvent(QVSender sender);
    void handleShowTurnOutServiceAmountTipsEvent(const std::string& text);

    // The bar's fraction: p x 100 in single precision, rounded up, / 100.
    static double roundedProgress(float p);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<QVAddRateDetailHeaderCell> tableView_addRateDetailHeaderItem(
        platform::ui::TableView& tableView, const QVAddRateDetailHeaderItem& item);
    std::shared_ptr<QVAddRateDetailInfoCell> tableView_addRateDetailInfoItem(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateDetailInfoItem>& item);
    std::shared_ptr<QVAddRateDetailProgressCell> tableView_addRateDetailProgressItem(
        platform::ui::TableView& tableView, const QVAddRateDetailProgressItem& item);

    // ---- From the reply
    const std::vector<QVAddRateDetailRow>& rows() const { return rows_; }
    std::int64_t addRateStatus() const { return addRateStatus_; }
    const std::string& investProtocolUrl() const { return investProtocolUrl_; }
    // The table's distance from the top: 88 under the taller bar of a home-indicator screen.
    double tableTop() const;

  private:
    std::shared_ptr<QVAddRateDetailViewController> self();

    std::string addRateId_;
    std::vector<QVAddRateDetailRow> rows_;
    std::int64_t addRateStatus_ = 0;
    std::string investProtocolUrl_;
};
