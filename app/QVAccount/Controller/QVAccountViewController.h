#pragma once
// QVAccountViewController
// The 我的 tab of the main frame (a plain view inside the frame, never a screen of the
// navigation stack): its own bar fading in as the content moves up, the header of the login
// state in the table's top inset (signed in: tips, total assets and its button; visitor:
// the login prompt), the round head image with its pull ring, the settings button (signed
// in only), the entry rows and a footer with the notice and the hotline, and the share red
// envelope over the page.
//
// Guarantees:
//  - Main thread only.
//  - setIsShow(YES) shows the view, installs the header of the current login state and asks
//    for fresh data: the signed-in request (answer cached per user under
//    "KQVLocalCacheAccount") or the visitor's older-protocol request (never cached).
//    setIsShow(NO) hides the view. The tab listens to no broadcasts.
//  - A pull of more than 30 points past rest asks once until the table stops decelerating.
//  - Replies and picker results that arrive after the screen is gone are dropped.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVAccount/Model/QVAccountParsers.h"
#include "QVAccount/Model/QVAccountRecords.h"
#include "QVAccount/View/QVAccountCell.h"
#include "QVAccount/View/QVAccountHeaderView.h"
#include "QVAccount/View/QVAccountOperationCell.h"
#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

// The row types of the tab (the value kept under KQVAccountUIType).
enum QVAccountUIType : std::uint64_t {
    QVAccountUITypeTradeRecords = 1,
    QVAccountUITypeMyBanks = 2,
    QVAccountUITypeExperienceGold = 3,
    QVAccountUITypeInvite = 4,
    QVAccountUITypeBlank = 5,
    QVAccountUITypeHelpCenter = 6,
    QVAccountUITypeVipBelong = 7,
    QVAccountUITypeContact = 8,
    QVAccountUITypeWeChat = 9,
    QVAccountUITypeFinanceExamination = 10,
    QVAccountUITypeAbout = 11,
    QVAccountUITypeOperation = 12,
};
inline constexpr const char KQVAccountUIType[] = "KQVAccountUIType";
// One row: the single key KQVAccountUIType with the row's type.
using QVAccountRow = std::map<std::string, QVAccountUIType>;

// What a plan tile hands the plan page it opens by name.
struct QVAccountPlanParams {
    std::string planId;
    std::string planDetailId;
    // 1: a new plan (set-up).
    long planSettingType = 0;
};

inline constexpr const char KQVUserHeadImageUrl[] = "KQVUserHeadImageUrl";
inline constexpr const char KQVShareRedEnvelopeID[] = "KQVShareRedEnvelopeID";

class QVAccountViewController : public QVBaseViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::media::ImagePickerControllerDelegate,
                                public QVActionSheetDelegate,
                                public QVConnectionItemDelegate {
  public:
    static constexpr const char* kTitle = "我的";
    // The header heights: signed in (also the table's top inset then) and visitor.
    static constexpr double KQVImageOriginHight = 285;
    static constexpr double KQVHeaderHeight = 245;

    ~QVAccountViewController() override;

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keepTableDownToTheTabBar();

    // ---- Called by the main frame
    bool isShow() const { return isShow_; }
    void setIsShow(bool isShow);
    // Made on first use; the main frame sets its frame before each selection.
    std::shared_ptr<QVAccountHeaderView> accountHeaderView();
    std::shared_ptr<QVAccountHeaderWithOutLoginView> accountHeaderWithOutLoginView();

    // ---- Destinations (also forwarded by the main frame after a login started here)
    void handleEnterSettingViewEvent();
    void handleEnterTradeRecordsEvent();
    void handleEnterBanksEvent();
    void handleEnterExperienceGoldEvent();
    void handleEnterInviteEvent();
    // Re-evaluates the tab badge and reloads the About and experience-gold rows.
    void handleUpdateRedTipViewEvent();

    // ---- Data
    void setupSubviews();
    void setupDatas();
    void loadCache();
    void setUpNavigationBar();
    void updateHeaderView();
    void updateAccountInfoNetRequest();
    void updateAccountInfoWithOutLoginNetRequest();
    // serverTime: the reply's; 0 for the cached reply, whose total gives way to any fetched one.
    void handleAccountResponse(const nlohmann::json& response, const std::string& responseData,
                               double serverTime = 0);
    void handleAccountSuccess(const nlohmann::json& response);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleInsertOrRemoveVipUser(std::uint64_t status);
    void showToastView(const std::string& text, double delayTime);

    // ---- Share red envelope
    void handleShowShareRedEnvelopeViewEvent();
    void handleAdjustShareRedEnvelopeViewConstraintEvent();
    void handleShareRedEnvelopeButtonEvent(platform::ui::Control& sender);
    void handleCancelShareRedEnvelopeEvent(platform::ui::Control& sender);

    // ---- Header, rows and tiles
    void handleSettingButtonEvent(platform::ui::Control& sender);
    void handleToLoginEvent(platform::ui::Control& sender);
    void handleTotalAssetsButtonEvent(platform::ui::Control& sender);
    void handleExperienceGoldConvertEvent(const std::string& url);
    // Offered by no control of the tab: the experience-gold exchange page, and the way back
    // out of an embedded page.
    void handleConvertExperienceGoldEvent();
    void handleBackEvent(QVSender sender) override;
    void handleAboutViewController();
    void handleContactWayViewController();
    void handeleOperationEvent(const std::shared_ptr<QVAccountOperationItem>& item, long row);
    void handleBuriedPointEvent(long row);
    void showCreditCardViewController(const std::shared_ptr<QVAccountOperationItem>& item);
    void showRentOrMortgageViewController(const std::shared_ptr<QVAccountOperationItem>& item);
    void showSalaryViewController(const std::shared_ptr<QVAccountOperationItem>& item);

    std::shared_ptr<platform::ui::TableViewCell> cellForTradeRecords(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForMyBanks(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForMyExperienceGold(
        platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForInvite(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForHelpCenter(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForVipBelong(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForContact(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForWeChat(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForFinanceExamination(
        platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForAbout(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForBlank(platform::ui::TableView& tv);
    std::shared_ptr<platform::ui::TableViewCell> cellForOperation(platform::ui::TableView& tv,
                                                                  long row);

    // ---- Head image
    void updateHeadImageContainerView();
    static platform::ui::BezierPath pathWithCenter(platform::ui::Point center, double radius);
    void handleHeadImageButtonEvent(platform::ui::Control& sender);
    void actionSheet(platform::ui::AlertController& actionSheet, long buttonIndex) override;
    // 0 photo library, 1 camera.
    void imgPickerWithType(long type);
    void imagePickerController(platform::media::ImagePickerController& picker,
                               const platform::media::ImagePickerInfo& info) override;
    void netAccountUploadHeadImageRequest(const std::string& imageData);
    // JPEG of the picture, the quality lowered by 0.1 while the data is 512 KiB or more.
    static std::string compressedHeadImageData(const platform::media::Image& image);

    // ---- Table and scrolling
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    // The head image's snap-back: the table stands still while the picture animates and
    // scrolls again once a snap has come to rest.
    void dynamicAnimatorWillResume();
    void dynamicAnimatorDidPause(bool hasSnapBehavior);
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    // ---- Properties
    std::shared_ptr<platform::ui::TableView> tableView() {
        view();
        return tableView_;
    }
    std::shared_ptr<platform::ui::Button> settingButton() {
        view();
        return settingButton_;
    }
    const std::vector<QVAccountRow>& itemList() const { return itemList_; }
    std::shared_ptr<QVUpdateAccountInfoItem> accountInfoItem() const { return accountInfoItem_; }
    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> accountWithOutLoginInfo() const {
        return accountWithOutLoginInfo_;
    }
    std::shared_ptr<QVAccountVipUserItem> vipUserItem() const { return vipUserItem_; }
    const std::optional<std::string>& experienceGoldUrl() const { return experienceGoldUrl_; }
    const std::optional<std::string>& invitationLinkUrl() const { return invitationLinkUrl_; }
    std::shared_ptr<QVAccountOperationList> operationArray() const { return operationArray_; }
    long refreshcount() const { return refreshcount_; }
    // The head image can be dragged only while the table rests or is up by 20 points at most.
    bool isHeadImageDraggable() const { return isDraggable_; }
    std::shared_ptr<platform::ui::View> tableFooterView();
    std::shared_ptr<platform::ui::View> headImageContainerView() const {
        return headImageContainerView_;
    }
    platform::ui::LayoutConstraintPtr headImageContainerViewTopConstraint() const {
        return headImageContainerViewTopConstraint_;
    }
    std::shared_ptr<platform::ui::ImageView> headImageView() const { return headImageView_; }
    std::shared_ptr<platform::ui::Button> headImageButton() const { return headImageButton_; }
    std::shared_ptr<platform::ui::ImageView> birthdayImageView() const {
        return birthdayImageView_;
    }
    std::shared_ptr<platform::ui::ShapeLayer> headImageLayer() const { return headImageLayer_; }
    std::shared_ptr<platform::ui::View> shareRedEnvelopeView() const {
        return shareRedEnvelopeView_;
    }
    std::shared_ptr<platform::ui::Button> shareRedEnvelopeButton() const {
        return shareRedEnvelopeButton_;
    }
    platform::ui::LayoutConstraintPtr settingButtonTopConstraint() const {
        return settingButtonTopConstraint_;
    }
    platform::ui::LayoutConstraintPtr tableViewBottomConstraint() const {
        return tableViewBottomConstraint_;
    }
    platform::ui::LayoutConstraintPtr shareRedEnvelopeViewConstraint() const {
        return shareRedEnvelopeViewConstraint_;
    }

  private:
    std::weak_ptr<QVAccountViewController> weakSelf();
    // Round picture and button, the snap point and, once, the ring.
    void layoutHeadImage();
    void pushAccountScreen(const std::string& name, const std::any& params = {});

    bool isShow_ = false;
    std::shared_ptr<QVAccountHeaderView> accountHeaderView_;
    std::shared_ptr<QVAccountHeaderWithOutLoginView> accountHeaderWithOutLoginView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Button> settingButton_;
    std::shared_ptr<platform::ui::View> shareRedEnvelopeView_;
    platform::ui::LayoutConstraintPtr shareRedEnvelopeViewConstraint_;
    std::shared_ptr<platform::ui::Button> shareRedEnvelopeButton_;
    std::shared_ptr<platform::ui::Button> shareRedEnvelopeCloseButton_;
    std::shared_ptr<platform::ui::View> headImageContainerView_;
    platform::ui::LayoutConstraintPtr headImageContainerViewTopConstraint_;
    platform::ui::LayoutConstraintPtr settingButtonTopConstraint_;
    platform::ui::LayoutConstraintPtr tableViewBottomConstraint_;
    std::shared_ptr<platform::ui::ImageView> headImageView_;
    std::shared_ptr<platform::ui::Button> headImageButton_;
    std::shared_ptr<platform::ui::ImageView> birthdayImageView_;
    std::shared_ptr<QVAccountVipUserItem> vipUserItem_;
    std::vector<QVAccountRow> itemList_;
    std::shared_ptr<platform::ui::ShapeLayer> headImageLayer_;
    std::shared_ptr<QVUpdateAccountWithOutLoginInfo> accountWithOutLoginInfo_;
    std::shared_ptr<QVUpdateAccountInfoItem> accountInfoItem_;
    // Which showing a red envelope's picture download belongs to.
    std::uint64_t shareRedEnvelopeGeneration_ = 0;
    std::shared_ptr<platform::media::ImagePickerController> imagePickerController_;
    long refreshcount_ = 0;
    std::shared_ptr<platform::ui::View> tableFooterView_;
    std::optional<std::string> experienceGoldUrl_;
    std::optional<std::string> invitationLinkUrl_;
    std::shared_ptr<QVAccountOperationList> operationArray_;
    bool isDraggable_ = false;
};
