#pragma once
// The app's own bottom action sheet screen: a full-screen background button and, along
// the bottom edge, the row view (QVActionSheetView) driven by a height and a bottom
// constraint.
//
// Main thread only. Lifecycle: made and laid out below the bottom edge (viewDidLoad) ->
// shown as a child of a host screen (showInViewController), sliding up over 0.3 s in
// viewDidAppear -> hiding (0.3 s) -> removed from its parent and the view tree, then the
// completion runs. Tapping a row or the background reports an index and leaves the sheet
// up; callers close it through QVActionSheetViewMgr. A sheet is used once.

#include <functional>
#include <memory>

#include "QVBaseUI/QVActionSheetView/QVActionSheetItem.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

class QVActionSheetViewController : public platform::ui::ViewController {
  public:
    using ClickBlock = std::function<void(long index)>;
    static constexpr double kAnimationDuration = 0.3;

    // The sheet as its interface file "QVActionSheetViewController" lays it out.
    static std::shared_ptr<QVActionSheetViewController> fromInterfaceFile();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const QVActionSheetItemArray& actionSheetItemArray() const { return actionSheetItemArray_; }
    // Set before the view loads.
    void setActionSheetItemArray(QVActionSheetItemArray items) {
        actionSheetItemArray_ = std::move(items);
    }
    const ClickBlock& clickButtonAtIndexBlock() const { return clickButtonAtIndexBlock_; }
    void setClickButtonAtIndexBlock(ClickBlock block) {
        clickButtonAtIndexBlock_ = std::move(block);
    }

    // Outlets (valid once the view is loaded).
    std::shared_ptr<QVActionSheetView> actionSheetView() const { return actionSheetView_; }
    std::shared_ptr<platform::ui::LayoutConstraint> actionSheetViewHeightConstraint() const {
        return actionSheetViewHeightConstraint_;
    }
    std::shared_ptr<platform::ui::LayoutConstraint> actionSheetViewBottomConstraint() const {
        return actionSheetViewBottomConstraint_;
    }
    std::shared_ptr<platform::ui::Button> backgroundButton() const { return backgroundButton_; }

    // Becomes a child of the host, its view laid over the host's view.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void hiddenWithCompletion(std::function<void()> completion);
    void handleSelectedEvent(long index);
    // The background tap: reports the last (cancel) row.
    void buttonClickAction(platform::ui::Control& sender);
    void handleActionSheetDataAndSelectedEvent();

  private:
    QVActionSheetItemArray actionSheetItemArray_;
    ClickBlock clickButtonAtIndexBlock_;
    std::shared_ptr<QVActionSheetView> actionSheetView_;
    std::shared_ptr<platform::ui::LayoutConstraint> actionSheetViewHeightConstraint_;
    std::shared_ptr<platform::ui::LayoutConstraint> actionSheetViewBottomConstraint_;
    std::shared_ptr<platform::ui::Button> backgroundButton_;
};
