#pragma once
// QVCurrentDayAssetsChooseResultCategoryViewController
// The category sheet of the filter result page: a grid of the filter record's own tags that
// slides up over the page; a tap on a tag slides it away and hands that tag back. Closing
// without a tap hands nothing back. It sends no request.
//
// Main thread only. The grid's click block holds the sheet weakly.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTagView/QVTagView.h"
#include "QVHome/Controller/QVCurrentAssetsSheetViewController.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"

class QVCurrentDayAssetsChooseResultCategoryViewController
    : public QVCurrentAssetsSheetViewController {
  public:
    using CompletionBlock =
        std::function<void(const std::shared_ptr<QVCurrentDayAssetsChooseTagItem>& item)>;
    // The content besides the grid (its title and close control).
    static constexpr double kChromeHeight = 91;

    void loadView() override;
    void viewDidLoad() override;

    // Slides the sheet away, removes it, then hands back the tapped tag (if any).
    void cancelAction(QVSender sender);

    const QVCurrentDayAssetsChooseTagList& tagList() const { return tagList_; }
    void setTagList(QVCurrentDayAssetsChooseTagList list) { tagList_ = std::move(list); }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    std::shared_ptr<QVCurrentDayAssetsChooseTagItem> selectedItem() const { return selectedItem_; }

    std::shared_ptr<QVTagView> tagListView;
    platform::ui::LayoutConstraintPtr tagListViewHeightConstraint;

  protected:
    void sheetDidSlideAway() override;

  private:
    void setupSubviews();

    QVCurrentDayAssetsChooseTagList tagList_;
    CompletionBlock completionBlock_;
    std::shared_ptr<QVCurrentDayAssetsChooseTagItem> selectedItem_;
};
