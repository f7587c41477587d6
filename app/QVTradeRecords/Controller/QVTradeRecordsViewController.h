#pragma once
// QVTradeRecordsViewController
// "交易记录": the signed-in user's trade records, KQVTradeRecordCount a page through GET
// "v1/account/tradeRecords", paged by the cursor the server puts in every record (0 starts
// over), narrowed to one category by the type filter behind the bar item "筛选". Pull to
// refresh reloads from the start; the load-more footer asks for the next page.
//
// Only the reply of the newest page request is applied: a reply overtaken by a later
// request (a load-more answered after a reload was sent, a reload after a filter choice)
// is dropped, so a reloaded list never gets an older page appended to it.
//
// A visitor's screen sends nothing and ends a pull at once. Back returns to the root when
// the screen below is the trade failure page.
//
// Main thread only. Completions and refresh actions hold the screen weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVBaseResponse;
class QVToastView;
class QVTradeRecordsChooseTradeTypeViewController;
namespace platform::ui {
class Control;
}

class QVTradeRecordsViewController : public QVTableViewController {
  public:
    static constexpr const char* kTitle = KQVTradeRecords;
    static constexpr const char* kFilterTitle = "筛选";
    static constexpr double kLoadingToastDelay = 30;
    static constexpr double kNetErrorToastDelay = 1.5;
    static constexpr double kFilterSlideDuration = 0.3;

    void loadView() override;
    void viewDidLoad() override;
    void handleBackEvent(QVSender sender) override;

    // ---- Paging
    void handleListLoadInitDataEvent(QVSender sender);
    void handleListLoadMoreEvent(QVSender sender);
    // 0 while reloading or with an empty list, else the last record's own cursor.
    int startIndex() const;
    void listDataNetRequestWithDataType(const std::string& dataType);
    void handleUpdateList(const std::optional<nlohmann::json>& data);
    void handleNoDataEvent(const QVTradeRecordNoDataItem& item);

    // ---- Type filter
    void handleRightBarButtonItemEvent(QVSender sender);
    void loadTagCategory();
    void handleUpdateTagCategory(const std::optional<nlohmann::json>& data);
    void handleTagCategoryViewControllerWithItemList(const QVTradeRecordTagCategoryList& list);
    // Created on first use and kept for the screen's life.
    std::shared_ptr<QVTradeRecordsChooseTradeTypeViewController> chooseTradeTypeViewController();
    // The pop-up's close: slides it out, then reloads for a choice (none on cancel).
    void handleChooseTradeTypeClose(bool chosen, const std::optional<nlohmann::json>& choice);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    std::shared_ptr<QVTradeRecordItem> recordAt(std::size_t index) const {
        return itemAt<QVTradeRecordItem>(index);
    }
    const std::string& categoryId() const { return categoryId_; }
    void setCategoryId(std::string id) { categoryId_ = std::move(id); }
    bool isLoadingNewData() const { return isLoadingNewData_; }
    void setIsLoadingNewData(bool v) { isLoadingNewData_ = v; }
    std::shared_ptr<QVToastView> toastView() const { return toastView_; }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
    std::shared_ptr<platform::ui::Label> noDataTitleLabel() const { return noDataTitleLabel_; }
    std::shared_ptr<platform::ui::Label> noDataSubTitleLabel() const {
        return noDataSubTitleLabel_;
    }
    std::shared_ptr<platform::ui::Label> noDataDescriptionLabel() const {
        return noDataDescriptionLabel_;
    }
    // Created empty and refilled each time the empty state's HTML lines are filled.
    const platform::ui::AttributedString& noDataSubTitleAttributedString() const {
        return noDataSubTitleAttributedString_;
    }
    const platform::ui::AttributedString& noDataDescriptionAttributedString() const {
        return noDataDescriptionAttributedString_;
    }
    // The sequence number of the newest page request; replies of older ones are dropped.
    std::uint64_t latestPageRequest() const { return latestPageRequest_; }

  private:
    void handlePageReply(std::uint64_t sequence, bool failed,
                         const std::shared_ptr<QVBaseResponse>& response,
                         const std::optional<QVRequestError>& error);
    void endRefreshControls();

    std::string categoryId_ = "0";
    bool isLoadingNewData_ = false;
    std::uint64_t latestPageRequest_ = 0;
    std::size_t recordCount_ = 0;  // the list's length, for the const cursor
    std::shared_ptr<QVToastView> toastView_;
    // A list reply was shown: a later failure keeps it and only tells.
    bool listShown_ = false;
    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::Label> noDataTitleLabel_;
    std::shared_ptr<platform::ui::Label> noDataSubTitleLabel_;
    std::shared_ptr<platform::ui::Label> noDataDescriptionLabel_;
    platform::ui::AttributedString noDataSubTitleAttributedString_;
    platform::ui::AttributedString noDataDescriptionAttributedString_;
    std::shared_ptr<QVTradeRecordsChooseTradeTypeViewController> chooseTradeTypeViewController_;
};
