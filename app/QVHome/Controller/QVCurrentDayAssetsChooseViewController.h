#pragma once
// QVCurrentDayAssetsChooseViewController
// "筛选": the current-assets filter. It loads the category tags, shows them as a grid of
// single-choice tags (the first one chosen), a title row that opens and closes the date
// block, and the date block; the block's confirm opens the result page with the shared
// filter record. When the user comes back, the page shows what was chosen there.
//
// Rows are kept as one-entry objects {"KQVCurrentDayAssetsChooseUIType": type}: 1 the tag
// grid, 3 the date title row, 2 the date block.
//
// Main thread only. The request's completion and every block hold the page weakly.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "platform/ui/ImageView.h"

class QVCurrentDayAssetsChooseDateCell;
class QVTagView;

inline constexpr const char KQVCurrentDayAssetsChooseTitle[] = "筛选";
inline constexpr const char KQVCurrentDayAssetsChooseUIType[] = "KQVCurrentDayAssetsChooseUIType";

enum QVCurrentDayAssetsChooseUIType : long {
    QVCurrentDayAssetsChooseUITypeTag = 1,
    QVCurrentDayAssetsChooseUITypeDate = 2,
    QVCurrentDayAssetsChooseUITypeDateTitle = 3,
};

class QVCurrentDayAssetsChooseViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Nothing is sent without a logged-in user.
    void loadDataNetRequest();
    void handleListData(const std::shared_ptr<QVBaseResponse>& response);
    void handleRequestError(const QVRequestError& error,
                            const std::shared_ptr<QVBaseResponse>& response);
    void handleChooseTagEvent(long index);
    void handleTapDateTitleEvent();
    void handleChangeDateArrowStatus();
    void handleConfirmButtonEvent();
    // The result page reports the shared record on its way back.
    void handleCallBackEvent(const std::shared_ptr<QVCurrentDayAssetsChooseModel>& model);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel() const { return chooseModel_; }
    // The row type of row i (0 past the end).
    long rowTypeAt(std::size_t i) const;
    std::size_t rowCount() const { return rows_.size(); }
    std::shared_ptr<QVTagView> tagListView() const { return tagListView_.lock(); }
    std::shared_ptr<platform::ui::ImageView> arrowImageView() const {
        return arrowImageView_.lock();
    }
    std::shared_ptr<QVCurrentDayAssetsChooseDateCell> dateCell() const { return dateCell_; }
    bool isCallBack() const { return isCallBack_; }
    double pickerViewHeight() const { return pickerViewHeight_; }

  private:
    std::shared_ptr<QVCurrentDayAssetsChooseModel> chooseModel_;
    std::vector<nlohmann::json> rows_;
    std::weak_ptr<QVTagView> tagListView_;
    std::weak_ptr<platform::ui::ImageView> arrowImageView_;
    std::shared_ptr<QVCurrentDayAssetsChooseDateCell> dateCell_;
    bool isCallBack_ = false;
    double pickerViewHeight_ = 0;
};
