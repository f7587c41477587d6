#pragma once
// QVDreamPlanSettingViewController: the creation wizard of a dream plan. One table row holds
// three steps side by side: a sub tag or an own title (checked by the server for sensitive
// words), the goal amount (500 to 200,000 yuan in whole hundreds) and the period (1 to 24
// months), which ends with one of two start buttons. It loads the creation settings (the
// first category and its sub tags), creates the plan and, after the server's success text,
// opens the new plan's detail page, or the detail page with the automatic turn-in form of
// the new plan on top (set-up type) when the user chose that start.
//
// Openers set nothing. The detail page takes the wizard off the stack when it shows, so back
// never returns into a finished wizard. Replies for a wizard that is gone are dropped (its
// connection items are removed with it); the success toast's block holds it weakly.
// Main thread only.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanCreateRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TiltingImageView.h"

class QVTagListView;
class QVDreamPlanSettingTitleViewController;
class QVDreamPlanSettingAmountViewController;
class QVDreamPlanSettingDateViewController;
class QVDreamPlanSettingScrollCell;

// The row descriptors' type key and the step row's type.
inline constexpr const char KQVDreamPlanSettingUIType[] = "QVDreamPlanSettingUIType";
inline constexpr unsigned KQVDreamPlanSettingUITypeScroll = 5;
inline constexpr const char KQVDreamPlanSettingNoResponse[] = "您请求的服务暂无响应";

class QVDreamPlanSettingViewController : public QVTableViewController,
                                         public QVConnectionItemDelegate {
  public:
    // The wizard's caption above the steps; also the name the plans tab knows it by.
    static constexpr const char* kTitle = "制定梦想";
    static constexpr const char* kBarTitle = "梦想计划";
    static constexpr const char* kIntroduceTitle = "计划说明";
    static constexpr const char* kBackgroundName = "plan_background.webp";

    ~QVDreamPlanSettingViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Requests
    void sendDreamPlanSettingNetRequest();
    void checkSensitiveWordsNetRequest(const std::string& text);
    void createDreamPlanNetRequestFromManualStart(bool fromManualStart);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleUpdataDreamPlanSettingSuccess(const nlohmann::json& reply);
    void handleCheckSensitiveWordsSuccess(const nlohmann::json& reply);
    void handleCreateDreamPlanSuccess(const nlohmann::json& reply);

    // ---- Steps
    void handleSelectedTagIdEvent(const std::string& tag, bool isLast);
    void scrollToIndex(long index);
    void handleGoPreviousEvent();
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForScrollViewItem(
        platform::ui::TableView& tableView, const nlohmann::json& item);
    void handleRightBarButtonItemEvent(QVSender sender);
    void handleBackButtonEvent(QVSender sender);
    void handleTapGesture();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;

    // ---- State
    std::shared_ptr<QVDreamPlanSettingItem> settingItem() const { return settingItem_; }
    std::shared_ptr<QVDreamPlanSettingDreamTagItem> dreamTagItem() const { return dreamTagItem_; }
    const std::string& selectedSubTagId() const { return selectedSubTagId_; }
    const std::vector<nlohmann::json>& rowItems() const { return rowItems_; }
    long selectedIndex() const { return selectedIndex_; }
    bool isFromManualStart() const { return isFromManualStart_; }
    const std::string& dreamPlanId() const { return dreamPlanId_; }

    std::shared_ptr<QVTagListView> tagListView() const { return tagListView_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<QVDreamPlanSettingTitleViewController> dreamPlanSettingTitleViewController();
    std::shared_ptr<QVDreamPlanSettingAmountViewController> dreamPlanSettingAmountViewController();
    std::shared_ptr<QVDreamPlanSettingDateViewController> dreamPlanSettingDateViewController();
    std::shared_ptr<QVDreamPlanSettingScrollCell> scrollCell() const { return scrollCell_.lock(); }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView() const {
        return backgroundImageView_;
    }
    std::shared_ptr<platform::ui::TiltingImageView> motionView() const { return motionView_; }
    std::shared_ptr<platform::ui::Label> captionLabel() const { return captionLabel_; }

  private:
    std::shared_ptr<QVDreamPlanSettingViewController> self();
    std::weak_ptr<QVDreamPlanSettingViewController> weakSelf();
    // Asks for the set-up data again (the network view's reload).
    std::function<void()> settingReload();
    void sendConnection(const std::string& url, const std::string& body, QVConnectionType type);
    void showLoadingToast();
    void openCreatedPlan();
    // Marks each plan list below to reload as it shows again.
    void reloadListsBelow();
    double backgroundTop() const;

    std::shared_ptr<QVDreamPlanSettingItem> settingItem_;
    std::shared_ptr<QVDreamPlanSettingDreamTagItem> dreamTagItem_;
    std::string selectedSubTagId_;
    std::vector<nlohmann::json> rowItems_;
    long selectedIndex_ = 0;
    bool isFromManualStart_ = false;
    std::string dreamPlanId_;

    std::shared_ptr<QVTagListView> tagListView_;
    std::weak_ptr<platform::ui::ScrollView> scrollView_;
    std::weak_ptr<QVDreamPlanSettingScrollCell> scrollCell_;
    std::shared_ptr<QVDreamPlanSettingTitleViewController> titlePage_;
    std::shared_ptr<QVDreamPlanSettingAmountViewController> amountPage_;
    std::shared_ptr<QVDreamPlanSettingDateViewController> datePage_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::TiltingImageView> motionView_;
    std::shared_ptr<platform::ui::Label> captionLabel_;
    double backgroundTopConstraint_ = 64;
    // The category's picture is shown: the bundle's, decoded later, must not cover it.
    bool hasCategoryPicture_ = false;
};
