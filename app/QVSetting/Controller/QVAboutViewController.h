#pragma once
// QVAboutViewController
// The About page: a header picture and up to three rows (the product introduction, a
// request to rate the app, the version update). Which rows show is decided once at load:
// all of them when the app's version differs from the latest known one, else by the config
// center's praise switch ("KQVShowPraiseKey" 1: all; otherwise the header and the
// introduction only).
//
// The hidden server-environment switch: a shake of the page opens the environment picker
// and, for the custom environment, the root input page; applying an environment first logs
// the user out (the logout request still goes to the old servers), then empties the pooled
// builders and parsers, re-points the new protocol, toasts and returns to the home tab. The
// switch exists only in test editions (isEnvironmentSwitchAvailable): elsewhere a shake does
// nothing, and the app talks to the build settings' servers whatever is stored.
//
// Main thread only. The picker's, the input page's, the version check's and the toast's
// blocks hold the page weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVTableViewController.h"

class QVEnvironmentPickerViewController;
class QVEnvironmentInputViewController;

// The screen title.
inline constexpr const char KQVAboutUs[] = "关于";
inline constexpr const char KQVChangeNetEnvironmentSuccess[] = "切换网络环境成功";

class QVAboutViewController : public QVTableViewController {
  public:
    static constexpr const char* kTitle = KQVAboutUs;
    using VoidBlock = std::function<void()>;

    void viewDidLoad() override;

    // Set by the opener; called after a tap on the version row.
    const VoidBlock& versionUpdateClickBlock() const { return versionUpdateClickBlock_; }
    void setVersionUpdateClickBlock(VoidBlock block) {
        versionUpdateClickBlock_ = std::move(block);
    }

    void setupSubViews();
    void setupDatas();
    const std::vector<std::string>& cellTitleArray() const { return cellTitleArray_; }
    const std::vector<std::string>& cellImageArray() const { return cellImageArray_; }

    // ---- The environment switch
    // YES in a test edition, or where the host allowed it (the simulator's own build).
    static bool isEnvironmentSwitchAvailable();
    // nullopt: by edition again.
    static void setEnvironmentSwitchAvailableOverride(std::optional<bool> available);
    void motionBegan(platform::ui::MotionType motion) override;
    void motionEnded(platform::ui::MotionType motion) override;
    std::shared_ptr<QVEnvironmentPickerViewController> environmentPickerViewController();
    std::shared_ptr<QVEnvironmentInputViewController> environmentInputViewController();
    void handleChangeNetEnvironmentSuccessEvent();
    void handleBackToHomeViewControllerEvent();
    void handleVersionUpdateEvent();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<QVAboutViewController> self();

    VoidBlock versionUpdateClickBlock_;
    std::vector<std::string> cellTitleArray_;
    std::vector<std::string> cellImageArray_;
    std::shared_ptr<QVEnvironmentPickerViewController> environmentPickerViewController_;
    std::string serversBeforeSwitch_;  // the API base in use when the picker was opened
    std::shared_ptr<QVEnvironmentInputViewController> environmentInputViewController_;
};
