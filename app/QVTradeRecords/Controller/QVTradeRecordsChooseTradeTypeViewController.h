#pragma once
// QVTradeRecordsChooseTradeTypeViewController
// The trade type pop-up the records list lays over itself: a container sliding up from the
// bottom edge with the tag "全部" and up to two blocks of category tags, one per group in
// the server's order (a third group is not offered). A tapped tag or the cancel control
// closes it through cancelChooseTradeTypeEventBlock, exactly once per opening: a second
// tap while it closes, or a second category with the same title, does nothing more.
//
// Main thread only. The click handlers hold the pop-up weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

class QVSimpleTagListView;

inline constexpr const char KQVTradeRecordAllTag[] = "全部";

class QVTradeRecordsChooseTradeTypeViewController : public QVBaseViewController {
  public:
    // (chosen, {"categoryId", "barTitle"} or none).
    using CloseBlock =
        std::function<void(bool chosen, const std::optional<nlohmann::json>& choice)>;

    void loadView() override;
    void viewDidLoad() override;
    void setUpBasicView();
    // Lays out the tags from the parsed categories; the list itself is not kept.
    void setItemList(const QVTradeRecordTagCategoryList& itemList);
    void handleCancelChooseTradeTypeEvent(QVSender sender);

    const CloseBlock& cancelChooseTradeTypeEventBlock() const {
        return cancelChooseTradeTypeEventBlock_;
    }
    // Setting a block starts a new opening: the next close runs it once.
    void setCancelChooseTradeTypeEventBlock(CloseBlock block);
    const std::string& barTitle() const { return barTitle_; }
    void setBarTitle(std::string title) { barTitle_ = std::move(title); }
    std::uint64_t containerHeight() const { return containerHeight_; }

    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<QVSimpleTagListView> tagAllView() const { return tagAllView_; }
    std::shared_ptr<QVSimpleTagListView> tagBuyListView() const { return tagBuyListView_; }
    std::shared_ptr<QVSimpleTagListView> tagTransferListView() const {
        return tagTransferListView_;
    }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    const std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>>& buyList() const {
        return buyList_;
    }
    const std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>>& transferList() const {
        return transferList_;
    }
    // The distinct group names of the list last laid out, in the server's order.
    const std::vector<std::string>& groupTitleList() const { return groupTitleList_; }
    platform::ui::LayoutConstraintPtr tagBuyListHeightLayoutConstraint() const {
        return tagBuyListHeightLayoutConstraint_;
    }
    platform::ui::LayoutConstraintPtr tagTransferListHeightLayoutConstraint() const {
        return tagTransferListHeightLayoutConstraint_;
    }
    platform::ui::LayoutConstraintPtr viewBottomConstraint() const { return viewBottomConstraint_; }

  private:
    void closeWith(bool chosen, std::optional<nlohmann::json> choice);
    void layoutBlock(const std::shared_ptr<QVSimpleTagListView>& view,
                     const platform::ui::LayoutConstraintPtr& height,
                     const std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>>& list);

    CloseBlock cancelChooseTradeTypeEventBlock_;
    bool closed_ = true;
    std::string barTitle_;
    std::uint64_t containerHeight_ = 0;
    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<QVSimpleTagListView> tagAllView_;
    std::shared_ptr<QVSimpleTagListView> tagBuyListView_;
    std::shared_ptr<QVSimpleTagListView> tagTransferListView_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>> buyList_;
    std::vector<std::shared_ptr<QVTradeRecordTagCategoryItem>> transferList_;
    std::vector<std::string> groupTitleList_;
    platform::ui::LayoutConstraintPtr tagBuyListHeightLayoutConstraint_;
    platform::ui::LayoutConstraintPtr tagTransferListHeightLayoutConstraint_;
    platform::ui::LayoutConstraintPtr viewBottomConstraint_;
};
