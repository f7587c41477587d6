#pragma once
// The update offer laid over the whole window: "V<version>", the list of changes and an
// update button that opens the App Store page; the optional variant also has a dismiss
// control ("或稍后提醒我"). A forced offer cannot be dismissed.
//
// Main thread only. The screen is made from its interface file (built in code), given its
// inputs before its view loads, and placed by the version managers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// One line of the change list.
struct QVVerstionUpdateItem {
    long itemType = 2;  // a change line (the only type)
    std::string text;
};

// A change line of the list, from its interface file "QVVersionUpdateUpdateTextCell".
class QVVersionUpdateUpdateTextCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVVersionUpdateUpdateTextCell";
    QVVersionUpdateUpdateTextCell();
    void init() override;

    std::shared_ptr<platform::ui::Label> updateLabel() const { return updateLabel_; }
    // The line wrapped in the system font of size 15 within the screen width less 166,
    // rounded up to a whole point, plus 13.
    static double cellHeightWithText(const std::string& text);

  private:
    std::shared_ptr<platform::ui::Label> updateLabel_;
};

class QVVersionUpdateViewController : public QVBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    static std::shared_ptr<QVVersionUpdateViewController> fromInterfaceFile();

    void viewDidLoad() override;

    // ---- Inputs (before the view loads)
    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }
    const std::vector<std::string>& updateTextList() const { return updateTextList_; }
    void setUpdateTextList(std::vector<std::string> list) { updateTextList_ = std::move(list); }
    bool isForceUpdate() const { return isForceUpdate_; }
    void setIsForceUpdate(bool force) { isForceUpdate_ = force; }
    // Run when the optional offer goes away.
    void setVersionViewControllerCloseBlock(std::function<void()> block) {
        closeBlock_ = std::move(block);
    }
    const std::function<void()>& versionViewControllerCloseBlock() const { return closeBlock_; }

    // ---- Actions
    // The update button of either variant: the App Store page; an optional offer then goes.
    void handleGoToAppStoreEvent(platform::ui::Control* sender);
    // The dismiss control of the optional variant.
    void handleCloseEvent(platform::ui::Control* sender);

    // ---- Outlets (valid once the view is loaded)
    std::shared_ptr<platform::ui::View> rootContainerView() const { return rootContainerView_; }
    std::shared_ptr<platform::ui::Label> versionLabel() const { return versionLabel_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::Button> updateButtonForOptionUpdate() const {
        return updateButtonForOptionUpdate_;
    }
    std::shared_ptr<platform::ui::Button> updateButtonForForceUpdate() const {
        return updateButtonForForceUpdate_;
    }
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }
    std::shared_ptr<platform::ui::View> optionUpdateContainerView() const {
        return optionUpdateContainerView_;
    }
    std::shared_ptr<platform::ui::View> forceUpdateContainerView() const {
        return forceUpdateContainerView_;
    }
    std::shared_ptr<platform::ui::Label> optionVersionUpdateLabel() const {
        return optionVersionUpdateLabel_;
    }
    const std::vector<QVVerstionUpdateItem>& itemList() const { return itemList_; }
    platform::ui::LayoutConstraintPtr topConstantOfUpdateBgView() const { return topOption_; }
    platform::ui::LayoutConstraintPtr topConstantOfForceUpdateBgView() const { return topForce_; }
    platform::ui::LayoutConstraintPtr heightConstantOfForceUpdateBgView() const {
        return heightForce_;
    }
    platform::ui::LayoutConstraintPtr leadingConstantOfBgView() const { return leading_; }
    platform::ui::LayoutConstraintPtr trailingConstantOfBgView() const { return trailing_; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    void buildViews();
    void removeFromWindow();

    std::string version_;
    std::vector<std::string> updateTextList_;
    bool isForceUpdate_ = false;
    std::function<void()> closeBlock_;
    std::vector<QVVerstionUpdateItem> itemList_;

    std::shared_ptr<platform::ui::View> rootContainerView_;
    std::shared_ptr<platform::ui::Label> versionLabel_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Button> updateButtonForOptionUpdate_;
    std::shared_ptr<platform::ui::Button> updateButtonForForceUpdate_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::View> optionUpdateContainerView_;
    std::shared_ptr<platform::ui::View> forceUpdateContainerView_;
    std::shared_ptr<platform::ui::Label> optionVersionUpdateLabel_;
    platform::ui::LayoutConstraintPtr topOption_, topForce_, heightForce_, leading_, trailing_;
};
