// The two routing objects, kept apart from the delegate's callbacks, and the routes the
// shell installs for the libraries below it (QVAppRoutes): each call forwards to the
// object of the shell or of the start-up folder that answers it.

#include "QV3DTouch/QV3DTouchMgr.h"
#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVScreenParams.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "QVBaseLib/QVPush/QVPushConfigMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVBuy/QVBuyEvent.h"
#include "QVChangeCard/ViewController/Bind/QVChangeCardBindViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardResultViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardViewController.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithLoginViewController.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithUnloginViewController.h"
#include "QVChangePhone/Controller/QVResultOfChangePhoneViewController.h"
#include "QVConfigCenter/QVConfigCenterMgr.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardManageViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserViewController.h"
#include "QVFirstBuyWithSms/Controller/QVFirstBuyWithSmsLayerViewController.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVHome/Controller/QVHomeDownloadProtocolViewController.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"
#include "QVHome/Controller/QVHomeTotalEarningsViewController.h"
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"
#include "QVLaunch/Controller/QVLaunchDataMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"
#include "QVMain/Controller/QVTabbarImageMgr.h"
#include "QVMain/QVMainViewController.h"
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVNotice/QVAnnouncementMgr.h"
#include "QVNotice/QVAnnouncementsViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVSecondDetails/Controller/QVAllVolumeTableViewController.h"
#include "QVSecondDetails/Controller/QVMillionIncomeViewController.h"
#include "QVSecondDetails/Controller/QVRankingListViewController.h"
#include "QVSecondDetails/Controller/QVSevenDaysEarningsViewController.h"
#include "QVSecondDetails/Controller/QVVestorViewController.h"
#include "QVSetting/Controller/QVAboutViewController.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "QVSevenDaysPlan/Controller/QVAddSevenDaysPlanDetailController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanWithdrawInfoViewController.h"
#include "QVShake/Model/QVShakeMgr.h"
#include "QVShare/QVShareMgr.h"
#include "QVTouchID/Controller/QVTouchIDSettingController.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "QVTradeResult/Controller/QVAuthenticationViewController.h"
#include "QVTradeResult/Controller/QVAuthorizeViewController.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "QVWithdrawals/Controller/QVWithdrawalTipsViewController.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "platform/foundation/ProcessState.h"

namespace {
// The pair lives outside the delegate, so a root stack can be stored and found even when no
// AppDelegate is running. Both are strong references: a screen stored here stays alive until it is
// replaced or the reset step below runs.
struct RoutingObjects {
    std::shared_ptr<QVNavigationController> root;
    std::shared_ptr<QVMainViewController> main;
};

// The pair is built on first use, so it does not matter in which order the static objects of other
// source files are initialised.
RoutingObjects& routing() {
    static RoutingObjects objects;
    return objects;
}

// The screens go with the process that made them, not at the next launch: left here, the
// old view tree would be torn down inside the new launch's first task.
[[maybe_unused]] const bool kRoutingObjectsRegistered = platform::ProcessState::addResetStep(
    platform::ProcessState::Stage::First, "AppDelegate routing objects", [] {
        // The main frame is let go before the stack. If the stack still shows it, the stack's own
        // reference keeps it alive until the next line, so the frame goes down together with the
        // view tree that holds it.
        routing().main.reset();
        routing().root.reset();
    });

// The shell's side of QVAppRoutes. It keeps no state: each call looks up the delegate, the main
// frame or the manager at that moment, so it follows a frame or stack that was replaced after the
// routes were installed. Where the delegate or the main frame is not there yet, the call does
// nothing or answers an empty value, and lower layers may therefore call it before launch has
// finished.
class QVShellRoutes final : public QVAppRoutes {
  public:
    std::shared_ptr<platform::ui::NavigationController> rootNavigationCotroller() override {
        return AppDelegate::rootNavigationCotroller();
    }
    std::shared_ptr<platform::ui::Window> window() override {
        auto delegate = AppDelegate::sharedAppDelegate();
        // Before the launch callback has made the window this is nullptr as well, so a caller has
        // to test for it in both cases.
        return delegate ? delegate->window() : nullptr;
    }
    void setThirdPartyLoginBlock(ThirdPartyLoginBlock block) override {
        // Without a running delegate the block is simply dropped; the caller is not told, and it
        // has to set the block again once a delegate exists.
        if (auto delegate = AppDelegate::sharedAppDelegate())
            delegate->setThirdPartyLoginBlock(std::move(block));
    }
    void setThirdPartySettingLoginBlock(ThirdPartyLoginBlock block) override {
        // This fills the settings page's own slot. onResp chooses between the two slots by the
        // receiver in the state, so a block put in the wrong one is not called for its request.
        if (auto delegate = AppDelegate::sharedAppDelegate())
            delegate->setThirdPartySettingLoginBlock(std::move(block));
    }

    std::string issueWeChatAuthState(const std::string& receiver) override {
        // This needs no delegate object, because the outstanding states are kept outside it. The
        // caller must send the returned text unchanged, since onResp compares the whole string.
        return AppDelegate::issueWeChatAuthState(receiver);
    }

    std::shared_ptr<platform::ui::ViewController> mainViewController() override {
        return AppDelegate::mainViewController();
    }
    void updateBaseViewType(QVBaseViewType type) override {
        // The request is not remembered: a view type chosen before the main frame is stored is
        // lost, and the same holds for the other calls below that go to the frame.
        if (auto main = AppDelegate::mainViewController()) main->updateBaseViewType(type);
    }
    QVBaseViewType selectBaseViewType() override {
        auto main = AppDelegate::mainViewController();
        // 0 stands in when there is no main frame, so a caller cannot tell that case from a frame
        // that really answers 0.
        return main ? main->selectBaseViewType() : 0;
    }
    bool isShowAppleBanner() override {
        auto main = AppDelegate::mainViewController();
        // The null test comes first and short-circuits, so a missing frame reads as "no banner".
        return main && main->isShowAppleBanner();
    }
    void setIsShowAppleBanner(bool show) override {
        if (auto main = AppDelegate::mainViewController()) main->setIsShowAppleBanner(show);
    }
    void setIsNavigationBarHide(bool hide) override {
        if (auto main = AppDelegate::mainViewController()) main->setIsNavigationBarHide(hide);
    }
    void updateEventTipViewWithEventId(const OptString& eventId, QVBaseViewType type) override {
        // The event id is optional and is passed on as it came; an id without a value is left for
        // the frame to deal with.
        if (auto main = AppDelegate::mainViewController())
            main->updateEventTipViewWithEventId(eventId, type);
    }
    void updateRightBadgeWithAnnouncementId(const OptString& announcementId) override {
        if (auto main = AppDelegate::mainViewController())
            main->updateRightBadgeWithAnnouncementId(announcementId);
    }
    void updateHomeViewWhenLoginSuccess() override {
        // The login and exit calls form a pair on the same frame; whoever adds a view that depends
        // on the user has to cover both.
        if (auto main = AppDelegate::mainViewController()) main->updateHomeViewWhenLoginSuccess();
    }
    void updateHomeViewWhenUserExit() override {
        if (auto main = AppDelegate::mainViewController()) main->updateHomeViewWhenUserExit();
    }
    void handleEnterSettingViewEvent() override {
        if (auto main = AppDelegate::mainViewController()) main->handleEnterSettingViewEvent();
    }
    void handleEnterTradeRecordsEvent() override {
        if (auto main = AppDelegate::mainViewController()) main->handleEnterTradeRecordsEvent();
    }
    void handleEnterBanksEvent() override {
        if (auto main = AppDelegate::mainViewController()) main->handleEnterBanksEvent();
    }
    void handleEnterExperienceGoldEvent() override {
        if (auto main = AppDelegate::mainViewController()) main->handleEnterExperienceGoldEvent();
    }
    void handleEnterInviteEvent() override {
        if (auto main = AppDelegate::mainViewController()) main->handleEnterInviteEvent();
    }
    void handleSetMyExperienceGoldIdEvent(const OptString& experienceGoldId) override {
        // The experience-gold calls go to their own manager and not to the main frame, so they are
        // not dropped when no frame is stored.
        QVMyExperienceGoldRedTipMgr::sharedInstance()->handleSetMyExperienceGoldIdEvent(
            experienceGoldId);
    }
    void handleUpdateMyExperienceGoldIdEvent() override {
        QVMyExperienceGoldRedTipMgr::sharedInstance()->handleUpdateMyExperienceGoldIdEvent();
    }
    bool handleCheckMyExperienceGoldRedTipStatus() override {
        return QVMyExperienceGoldRedTipMgr::sharedInstance()
            ->handleCheckMyExperienceGoldRedTipStatus();
    }
    void handleSaveLatestExperienceGoldIdEvent() override {
        QVMyExperienceGoldRedTipMgr::sharedInstance()->handleSaveLatestExperienceGoldIdEvent();
    }
    void loadActivityTabbarImages() override {
        // The tab images too come from a manager of their own, so this can be asked for before the
        // main frame exists.
        QVTabbarImageMgr::sharedInstance()->loadActivityTabbarImages();
    }

    void handlePresentUserLoginViewControllerWithLoginTypeEvent(long loginType) override {
        // The interface carries the type as a plain long, so that the lower layers need not know
        // QVLoginEnterType. The cast checks nothing; the caller has to pass one of that type's
        // values.
        QVUserLoginMgr::sharedUserLoginMgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            static_cast<QVLoginEnterType>(loginType));
    }
    void handleTouchIDUnlockEvent() override {
        // Bound by reference, so the step is not copied just to be tested. An empty step makes the
        // call do nothing.
        if (auto& unlock = QVApplicationSteps::shared().handleTouchIDUnlockEvent) unlock();
    }
    void handleDismissGestureOrTouchIDViewControllerAnimated(bool animated) override {
        QVUserLoginMgr::sharedUserLoginMgr().handleDismissGestureOrTouchIDViewControllerAnimated(
            animated);
    }
    void handleUserExitLoginEvent() override {
        QVUserLoginMgr::sharedUserLoginMgr().handleUserExitLoginEvent();
    }
    void dismissLoginBgAnimation() override {
        // The login background has a manager of its own, apart from the login manager that answers
        // the calls around it.
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
    }
    void alertViewInTouchIDViewController() override {
        QVUserLoginMgr::sharedUserLoginMgr().alertViewInTouchIDViewController();
    }
    void handleTouchIDViewControllerKickOfflineView() override {
        QVUserLoginMgr::sharedUserLoginMgr().handleTouchIDViewControllerKickOfflineView();
    }
    void toastViewInTouchIDViewController() override {
        QVUserLoginMgr::sharedUserLoginMgr().toastViewInTouchIDViewController();
    }
    void setTouchIDViewBecomeFirsrResonpser() override {
        QVUserLoginMgr::sharedUserLoginMgr().setTouchIDViewBecomeFirsrResonpser();
    }
    void handleChangetoGestureLoginEvent() override {
        QVUserLoginMgr::sharedUserLoginMgr().handleChangetoGestureLoginEvent();
    }
    void handleChangetoReloginEvent() override {
        QVUserLoginMgr::sharedUserLoginMgr().handleChangetoReloginEvent();
    }

    // Makes the request whose answer readUserStatus() reads. Both take the same flag, and a caller
    // has to pass the same value to both, or the answer is read by the parser of the other
    // request.
    std::shared_ptr<QVBaseRequest> makeUserStatusRequest(bool forWithdrawal) override {
        if (forWithdrawal) return std::make_shared<QVLoadWithdrawalsRequest>();
        // Both arguments are fixed texts; no location is read here.
        return QVCheckBankStatusRequest::initWithLatitude("0", "0");
    }
    // Turns the answer of makeUserStatusRequest() into one record for both kinds of request. Each
    // branch fills only its own fields and leaves the others as QVUserStatusInfo starts them, so a
    // caller should read just the fields that belong to the flag it passed.
    std::optional<QVUserStatusInfo> readUserStatus(
        bool forWithdrawal, const std::optional<nlohmann::json>& data) override {
        QVUserStatusInfo info;
        if (forWithdrawal) {
            auto parser = QVWithdrawalsParser::jsonParserWithSelfClass();
            if (!parser) return std::nullopt;
            // The data has to be handed over before the item is asked for, because the parser
            // reads from what it was given.
            parser->setDataDictionary(data);
            auto item = parser->withdrawalInfoItem();
            // An answer without withdrawal details gives nullopt rather than a record of default
            // values, so the caller can tell "unknown" from "no card bound".
            if (!item) return std::nullopt;
            info.isBindCard = item->isBindCard;
            info.approvalStatus = item->approvalStatus;
            return info;
        }
        auto parser = QVCheckBankStatusParser::jsonParserWithSelfClass();
        if (!parser) return std::nullopt;
        // Here only a missing parser gives nullopt. Data without the expected fields still yields
        // a record, holding whatever the parser answers for them.
        parser->setDataDictionary(data);
        info.buyStatus = parser->buyStatus();
        info.demandStatus = parser->demandStatus();
        info.bankCardStatus = parser->bankCardStatus();
        info.bindCardStatus = parser->bindCardStatus();
        info.paymentPasswordStatus = parser->paymentPasswordStatus();
        return info;
    }

    void loadLayerInfoRequest() override { QVLayerMgr::shareInstance().loadLayerInfoRequest(); }
    void setLayerDealingType(std::uint64_t type) override {
        // As with the login type, the interface carries a bare number and the cast does not check
        // its range.
        QVLayerMgr::shareInstance().setLayerDealingType(static_cast<QVLayerDealingType>(type));
    }
    void setLayerTaskStatus(std::uint64_t status) override {
        // Unlike the dealing type above, the status is passed on as the number it is, without a
        // cast.
        QVLayerMgr::shareInstance().setTaskStatus(status);
    }
    // Joins two calls under one route, so that the lower layer does not have to know
    // KQVLayerDealingTypeAfterLockSetup. The request is started first and the dealing type set
    // right after it, in the same call.
    void loadLayerInfoRequestAfterLockSetup() override {
        auto& layers = QVLayerMgr::shareInstance();
        layers.loadLayerInfoRequest();
        layers.setLayerDealingType(
            static_cast<QVLayerDealingType>(KQVLayerDealingTypeAfterLockSetup));
    }
    void handleShareEvent(const std::shared_ptr<QVShareInfo>& info) override {
        QVShareMgr::handleShareEvent(info);
    }
    void checkShowLayerInfo() override { QVLayerMgr::shareInstance().checkShowLayerInfo(); }
    void setIsPreventedBirthdayLayerShow(bool value) override {
        // These flags live in the one shared QVLayerMgr, so a value set by one screen is seen by
        // every later reader until somebody sets it again. A screen that holds a layer back has to
        // release it itself.
        QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(value);
    }
    bool isPreventedBirthdayLayerShow() override {
        return QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow();
    }
    void setIsHaveHomeNetData(bool value) override {
        QVLayerMgr::shareInstance().setIsHaveHomeNetData(value);
    }
    void setIsPreventedNewUserTransformShow(bool value) override {
        QVLayerMgr::shareInstance().setIsPreventedNewUserTransformShow(value);
    }
    OptString latestAnnounceId() override {
        return QVAnnouncementMgr::sharedAnnouncementMgr().latestAnnounceId();
    }
    void saveLatestAnnounceId() override {
        QVAnnouncementMgr::sharedAnnouncementMgr().saveLatestAnnounceId();
    }
    void launchDataRequest() override { QVLaunchDataMgr::sharedInstance()->launchDataRequest(); }
    void requestConfigCenterInfo() override {
        // Installed by the config center with the other start-up steps.
        if (auto& request = QVApplicationSteps::shared().requestConfigCenterInfo) request();
    }
    std::string latestAppVersion() override {
        return QVVerstionUpdateMgr::sharedInstance().versionUpdateInfo()->latestVersion;
    }
    bool checkVersionUpdateRedTipStatus() override {
        return QVVerstionUpdateMgr::sharedInstance().checkVersionUpdateRedTipStatus();
    }
    void checkTolvarVerstionUpdate(bool isFromAbout, std::function<void()> completion) override {
        // The completion is moved along, not called here; when it runs, and whether it does, is up
        // to the update manager.
        QVVerstionUpdateMgr::sharedInstance().checkTolvarVerstionUpdate(isFromAbout,
                                                                        std::move(completion));
    }
    void handleDeepLinkWithParams() override {
        QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParams();
    }
    std::string pushClientId() override {
        auto push = QVPushConfigMgr::sharedInstance();
        // The empty string covers a push manager that is not there, so callers need only one test
        // for "no client id".
        return push ? push->clientId() : std::string();
    }
    // Alias, tags and badge are class operations of the push manager, so they need no null test
    // like the one for the client id.
    void setPushAlias(const std::string& alias) override { QVPushConfigMgr::setAlias(alias); }
    void setPushTags(const std::set<std::string>& tags) override { QVPushConfigMgr::setTags(tags); }
    void resetPushBadge() override { QVPushConfigMgr::resetBadge(); }
};

}  // namespace

// A plan page's record: QVPlanScreenParams (the web bridge), or the record of the tab that
// opened it (the account tab's QVAccountPlanParams, the home tab's salary-plan records).
static std::optional<QVPlanScreenParams> shellPlanScreenParams(const std::any& params) {
    // The pointer form of any_cast answers null for another type instead of throwing, which lets
    // the four types be tried in turn. It matches only the exact stored type, so at most one of
    // these tests succeeds and their order does not change the result.
    if (auto p = std::any_cast<QVPlanScreenParams>(&params)) return *p;
    if (auto p = std::any_cast<QVAccountPlanParams>(&params))
        return QVPlanScreenParams{p->planId, p->planDetailId, p->planSettingType};
    // This record knows no detail id, so the middle field stays empty: planId "7" with type 2
    // becomes {"7", {}, 2}. The fields are filled by position, so reordering QVPlanScreenParams
    // would mix them up here.
    if (auto p = std::any_cast<QVSalaryPlanSettingParams>(&params))
        return QVPlanScreenParams{p->planId, {}, p->salaryPlanSettingType};
    // An existing plan is opened by its two ids. The type is set to 0 only to fill the field; the
    // page registered for this record does not read it.
    if (auto p = std::any_cast<QVSalaryPlanAlreadySettingParams>(&params))
        return QVPlanScreenParams{p->salaryPlanId, p->detailPlanId, 0};
    // An empty parameter and an unknown type both end here, and the page then opens with its own
    // defaults.
    return std::nullopt;
}

// The plan pages and the credit-card pages the web bridge, the home tab and the account
// tab open by name.
static void registerPlanScreens() {
    using platform::ui::ViewController;
    // Registering stores a factory under the page's name. No page is made until the factory runs,
    // and each run makes a new one. The parameter is applied before the page is returned, so the
    // opener gets a page that already has its values.
    QVAppRoutes::registerScreen(
        "QVRentOrMortgagePlanSettingViewController", [](const std::any& params) {
            auto page = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
            if (auto given = shellPlanScreenParams(params)) {
                // The detail id is not passed on: this page has only the plan's id and its setting
                // type.
                page->setPlanSettingType(given->planSettingType);
                page->setPlanId(given->planId);
            }
            return page;
        });
    // The parameter has no name because it is not used; an opener that passes one anyway still
    // gets the page.
    QVAppRoutes::registerScreen("QVRentOrMortgagePlanListViewController", [](const std::any&) {
        return ViewController::make<QVRentOrMortgagePlanListViewController>();
    });
    QVAppRoutes::registerScreen("QVSalaryPlanSettingViewController", [](const std::any& params) {
        auto page = ViewController::make<QVSalaryPlanSettingViewController>();
        // The web bridge and the home tab hand over different records; the helper brings both to
        // one form, so this factory does not have to know them.
        if (auto given = shellPlanScreenParams(params)) {
            page->setPlanId(given->planId);
            page->setSalaryPlanSettingType(given->planSettingType);
        }
        return page;
    });
    QVAppRoutes::registerScreen(
        "QVSalaryPlanAlreadySettingViewController", [](const std::any& params) {
            auto page = ViewController::make<QVSalaryPlanAlreadySettingViewController>();
            if (auto given = shellPlanScreenParams(params)) {
                // This page goes by the two ids and leaves the setting type unread, which is why
                // the helper can fill in 0 for it.
                page->setSalaryPlanId(given->planId);
                page->setDetailPlanId(given->detailPlanId);
            }
            return page;
        });
    QVAppRoutes::registerScreen("QVCreditCardBindViewController", [](const std::any&) {
        return ViewController::make<QVCreditCardBindViewController>();
    });
    // An opener may hand backToLast (a bool).
    QVAppRoutes::registerScreen("QVCreditCardListViewController", [](const std::any& params) {
        auto page = ViewController::make<QVCreditCardListViewController>();
        // Only a real bool is recognised. An opener that passes the int 1 gets a page whose
        // backToLast was never set.
        if (auto backToLast = std::any_cast<bool>(&params)) page->setBackToLast(*backToLast);
        return page;
    });
    // A card's management page; the parameter is the card id (std::string).
    QVAppRoutes::registerScreen("QVCreditCardManageViewController", [](const std::any& params) {
        auto page = ViewController::make<QVCreditCardManageViewController>();
        // The id must be stored as a std::string. A bare literal such as "12" goes into std::any
        // as a const char*, is not recognised here, and leaves the page without its card.
        if (auto id = std::any_cast<std::string>(&params)) page->setCreditCardId(*id);
        return page;
    });
    // The repayment page of one card; the parameter is the card id (std::string).
    QVAppRoutes::registerScreen("QVCreditCardRepaymentViewController", [](const std::any& params) {
        auto page = ViewController::make<QVCreditCardRepaymentViewController>();
        // Same parameter type as the management page, so only the name decides which of the two
        // pages a card id opens.
        if (auto id = std::any_cast<std::string>(&params)) page->setCreditCardId(*id);
        return page;
    });
}

// The screens lower layers open by class name without including their feature.
// The discovery tab's entries and the shake layer the lock screen and quick action show.
static void registerDiscoveryScreens() {
    QVAppRoutes::registerScreen("QVChangeCardResultViewController", [](const std::any& params) {
        auto result = platform::ui::ViewController::make<QVChangeCardResultViewController>();
        // The three fields travel in one record, so the page gets all of them or, with any other
        // parameter, none.
        if (auto given = std::any_cast<QVChangeCardResultParams>(&params)) {
            result->setBankcardName(given->bankcardName);
            result->setBankcardNumber(given->bankcardNumber);
            result->setBankcardIconUrl(given->bankcardIconUrl);
        }
        return result;
    });
    // The replacement entry, opened by the bank-card list with the bound card.
    QVAppRoutes::registerScreen("QVChangeCardViewController", [](const std::any& params) {
        auto entry = platform::ui::ViewController::make<QVChangeCardViewController>();
        // The stored type must be exactly this shared_ptr; a pointer to a derived or const card
        // would not match. A null pointer of the right type does match and is handed to the setter
        // as it is.
        if (auto card = std::any_cast<std::shared_ptr<QVMyBankCardInfo>>(&params))
            entry->setMyBankCardInfo(*card);
        return entry;
    });
    // The new-card form of a replacement, opened with the bound card.
    QVAppRoutes::registerScreen("QVChangeCardBindViewController", [](const std::any& params) {
        auto form = platform::ui::ViewController::make<QVChangeCardBindViewController>();
        // Takes the same type as the entry page above, so the entry can pass its own card on
        // unchanged.
        if (auto card = std::any_cast<std::shared_ptr<QVMyBankCardInfo>>(&params))
            form->setMyBankCardInfo(*card);
        return form;
    });
    QVAppRoutes::registerScreen("QVAnnouncementsViewController", [](const std::any&) {
        return platform::ui::ViewController::make<QVAnnouncementsViewController>();
    });
    // The lock screen keeps a callable that is filled in here, so it can show the shake result
    // without including the shake feature. Assigning replaces whatever was there before.
    GestureViewController::showShakeResultView() =
        [](GestureViewController::ShakeResultBlock block) {
            QVShakeMgr::sharedInstance().showShakeResultView(
                [block](bool isCancel, const std::string& link) {
                    // The inner lambda holds its own copy of the block, because the layer is
                    // closed long after this call has returned. An opener that does not care about
                    // the result may pass an empty block.
                    if (block) block(isCancel, link);
                });
        };
    // The quick action gets the same layer through a hook of its own, with its own callback type.
    QV3DTouchMgr::hooks().showShakeResultView = [](QV3DTouchMgrHooks::ShakeResultClosed block) {
        QVShakeMgr::sharedInstance().showShakeResultView(
            [block](bool isCancel, const std::string& link) {
                // This hook reports the cancel flag as a number: a cancelled layer gives 1, a
                // finished one 0.
                if (block) block(isCancel ? 1 : 0, link);
            });
    };
}

// Fills the table of screens that can be opened by name, together with the web-view factory and,
// through registerDiscoveryScreens(), the two shake hooks. Called from installRoutes(). The names
// are the contract with the openers: a changed name is not caught by the compiler, it only leaves
// the opener without its page.
static void registerScreens() {
    using platform::ui::ViewController;
    // The buy page's bank-SMS confirmation (QVBuySmsScreenParameter) and authorisation
    // pop-up (QVBuyAuthorizeScreenParameter).
    QVAppRoutes::registerScreen(
        KQVBuyPaymentMessageValidationName,
        [](const std::any& params) -> std::shared_ptr<ViewController> {
            auto given = std::any_cast<std::shared_ptr<QVBuySmsScreenParameter>>(&params);
            // The first test covers a parameter of another type, the second a null pointer of the
            // right type. This screen makes no sense without its payment, so it answers nullptr
            // instead of a page with defaults. The spelled-out return type lets the lambda return
            // both nullptr and the page.
            if (!given || !*given) return nullptr;
            const auto& p = **given;
            auto sms = ViewController::make<QVPaymentMessageValidationViewController>();
            sms->setPaymentMessageValidationType(QVPaymentMessageValidationTypeBuy);
            sms->setPayCheckInfo(p.payCheckInfo);
            // The screen formats its amount with two decimals; whole fen convert exactly.
            sms->setRechargeAmount(static_cast<double>(p.amount.fen()) / 100.0);
            // The screen reports back through four separate blocks. An unknown outcome has its
            // own, so that the buy page can treat it differently from a failure.
            sms->setPaymentMessageValidationViewControllerSuccessCompletion(p.success);
            sms->setPaymentMessageValidationViewControllerFailureCompletion(p.failure);
            sms->setPaymentMessageValidationViewControllerToastCompletion(p.toast);
            sms->setOutcomeUnknownCompletion(p.outcomeUnknown);
            return sms;
        });
    QVAppRoutes::registerScreen(
        KQVBuyAuthorizeName, [](const std::any& params) -> std::shared_ptr<ViewController> {
            auto given = std::any_cast<std::shared_ptr<QVBuyAuthorizeScreenParameter>>(&params);
            // Same two tests as for the SMS screen: without its record the pop-up is not made at
            // all.
            if (!given || !*given) return nullptr;
            auto pop = ViewController::make<QVAuthorizeViewController>();
            pop->setAuthorizeSuccessEventBlock((*given)->success);
            // Held weakly because the callback is stored in the opener's record: a strong pointer
            // would keep the pop-up alive for as long as the record exists, even after it has been
            // closed.
            std::weak_ptr<QVAuthorizeViewController> weak = pop;
            (*given)->setAuthorizeInfoItem = [weak](std::shared_ptr<QVAuthorizeInfoItem> item) {
                // An item that arrives after the pop-up is gone is dropped. While it is still
                // there, this is how the opener fills it in after showing it.
                if (auto shown = weak.lock()) shown->setAuthorizeInfoItem(std::move(item));
            };
            return pop;
        });
    // The web view registers itself through its own class, so its name and parameter type are not
    // repeated here.
    QVWKWebViewController::registerWebViewControllerFactory();
    // The changes of phone number with and without a login are separate pages under separate
    // names; the opener makes the choice, not the factory.
    QVAppRoutes::registerScreen(
        "QVChangePhoneNumberWithUnloginViewController", [](const std::any&) {
            return ViewController::make<QVChangePhoneNumberWithUnloginViewController>();
        });
    QVAppRoutes::registerScreen("QVChangePhoneNumberWithLoginViewController", [](const std::any&) {
        return ViewController::make<QVChangePhoneNumberWithLoginViewController>();
    });
    // Given the number under review (std::string).
    QVAppRoutes::registerScreen("QVResultOfChangePhoneViewController", [](const std::any& params) {
        auto result = ViewController::make<QVResultOfChangePhoneViewController>();
        // The number must be a std::string, as for the card pages; with anything else the page
        // opens without one.
        if (auto number = std::any_cast<std::string>(&params))
            result->setChangingPhoneNumber(*number);
        return result;
    });
    // The current product's statistics pages, opened by name from its figure cells.
    QVAppRoutes::registerScreen("QVRankingListViewController", [](const std::any&) {
        return ViewController::make<QVRankingListViewController>();
    });
    QVAppRoutes::registerScreen("QVVestorViewController", [](const std::any&) {
        return ViewController::make<QVVestorViewController>();
    });
    QVAppRoutes::registerScreen("QVMillionIncomeViewController", [](const std::any&) {
        return ViewController::make<QVMillionIncomeViewController>();
    });
    QVAppRoutes::registerScreen("QVSevenDaysEarningsViewController", [](const std::any&) {
        return ViewController::make<QVSevenDaysEarningsViewController>();
    });
    QVAppRoutes::registerScreen("QVAllVolumeTableViewController", [](const std::any&) {
        return ViewController::make<QVAllVolumeTableViewController>();
    });
    // The settings page of the account tab, and the pages the set-password screen continues
    // to after a card binding (the buy page is registered with the payment manager's).
    QVAppRoutes::registerScreen("QVMySettingViewController", [](const std::any&) {
        return ViewController::make<QVMySettingViewController>();
    });
    // Given, when the opener has one, the block the version row calls (std::function<void()>).
    QVAppRoutes::registerScreen("QVAboutViewController", [](const std::any& params) {
        auto about = ViewController::make<QVAboutViewController>();
        // The opener has to wrap its callback as std::function<void()> before storing it. A bare
        // lambda in std::any has a type of its own and would not be found here.
        if (auto block = std::any_cast<std::function<void()>>(&params))
            about->setVersionUpdateClickBlock(*block);
        return about;
    });
    QVAppRoutes::registerScreen("QVWithdrawalsViewController", [](const std::any&) {
        return ViewController::make<QVWithdrawalsViewController>();
    });
    // The withdrawal questionnaire the success page lays over itself, given the withdrawal's
    // result record (std::shared_ptr<QVWithdrawalResultItem>).
    QVAppRoutes::registerScreen("QVWithdrawalTipsViewController", [](const std::any& params) {
        auto tips = ViewController::make<QVWithdrawalTipsViewController>();
        // A null record of this type is passed on to the page too; only another type, or no
        // parameter, skips the setter.
        if (auto item = std::any_cast<std::shared_ptr<QVWithdrawalResultItem>>(&params))
            tips->setWithdrawalResultItem(*item);
        return tips;
    });
    // The seven-days product page the current product's operations button opens.
    QVAppRoutes::registerScreen("QVSevenDaysPlanDetailViewController", [](const std::any&) {
        return ViewController::make<QVSevenDaysPlanDetailViewController>();
    });
    // Given, from a web page, the amount and coupon to buy with
    // (QVSevenDaysPurchaseScreenParams).
    QVAppRoutes::registerScreen(
        "QVSevenDaysPlanPurchaseInfoViewController", [](const std::any& params) {
            auto page = ViewController::make<QVSevenDaysPlanPurchaseInfoViewController>();
            // Opened from inside the app without this record, the page keeps its own empty amount
            // and coupon.
            if (auto given = std::any_cast<QVSevenDaysPurchaseScreenParams>(&params)) {
                page->setAmount(given->amount);
                page->setExperienceGoldId(given->experienceGoldId);
            }
            return page;
        });
    QVAppRoutes::registerScreen("QVSevenDaysPlanAssetsViewController", [](const std::any&) {
        return ViewController::make<QVSevenDaysPlanAssetsViewController>();
    });
    // One seven-days record: given its id alone (a join, as the join's success page knows it)
    // or the full QVSevenDaysRecordDetailParams of a holdings row.
    QVAppRoutes::registerScreen(
        KQVAddSevenDaysPlanDetailControllerName, [](const std::any& params) {
            auto page = ViewController::make<QVAddSevenDaysPlanDetailController>();
            // The id alone implies a join: "1024" gives record 1024 with KQVSevenDaysTradeTypeJoin
            // and leaves the page's title as it is. For any other trade type the opener has to
            // send the full record.
            if (auto id = std::any_cast<std::string>(&params)) {
                page->setTradeRecordId(*id);
                page->setTradeType(KQVSevenDaysTradeTypeJoin);
            } else if (auto given = std::any_cast<QVSevenDaysRecordDetailParams>(&params)) {
                // All three values come from the row here, including the title, which the id-only
                // form cannot supply.
                page->setTradeRecordId(given->tradeRecordId);
                page->setTradeType(given->tradeType);
                page->setPageTitleStr(given->pageTitleStr);
            }
            return page;
        });
    // The seven-days exit page (the product page's exit button opens it itself).
    QVAppRoutes::registerScreen("QVSevenDaysPlanWithdrawInfoViewController", [](const std::any&) {
        return ViewController::make<QVSevenDaysPlanWithdrawInfoViewController>();
    });
    // The payment-password check the biometric settings open (QVTouchIDPasswordCheckParams).
    QVAppRoutes::registerScreen("QVModifyPasswordController", [](const std::any& params) {
        auto check = ViewController::make<QVModifyPasswordController>();
        // The type and the completion block come together, so a check opened without this record
        // has nobody to report its result to through this route.
        if (auto given = std::any_cast<QVTouchIDPasswordCheckParams>(&params)) {
            check->setModifyPasswordType(given->modifyPasswordType);
            check->setCompletionBlock(given->completionBlock);
        }
        return check;
    });
    // Given the user's payment-password status (std::int64_t; 1: a password is set).
    QVAppRoutes::registerScreen("QVTouchIDSettingController", [](const std::any& params) {
        auto setting = ViewController::make<QVTouchIDSettingController>();
        // The status must be stored as std::int64_t{1}; a plain 1 is an int, does not match, and
        // the page would not learn that a password is set.
        if (auto status = std::any_cast<std::int64_t>(&params))
            setting->setPaymentPasswordStatus(*status);
        return setting;
    });
    // The payment manager's screens: the binding page given its code (QVBindBankcardType),
    // the buy page given tradeResultSucceedType (std::int64_t), the current product's page.
    QVAppRoutes::registerScreen(KQVBindCardViewControllerName, [](const std::any& params) {
        auto bind = ViewController::make<QVBindCardViewController>();
        // An opener without a code gets the page with the binding type it starts with.
        if (auto code = std::any_cast<QVBindBankcardType>(&params))
            bind->setBindBankcardType(*code);
        return bind;
    });
    // The user's bank cards (the home tab's entry names it in the singular), and the card
    // review page given its checking type (QVBankCardCheckingType, 0 when none).
    for (const char* name : {KQVMyBankCardsViewControllerName, "QVMyBankCardViewController"}) {
        // Both names lead to the same page. The loop variable is needed only for registering; the
        // factory captures nothing and so does not depend on it afterwards.
        QVAppRoutes::registerScreen(name, [](const std::any&) {
            return ViewController::make<QVMyBankCardsViewController>();
        });
    }
    QVAppRoutes::registerScreen(KQVBindCardStatusViewControllerName, [](const std::any& params) {
        auto status = ViewController::make<QVBindCardStatusViewController>();
        // The type is matched exactly, so a cast to QVBankCardCheckingType belongs at the opener,
        // before the value goes into the parameter.
        if (auto type = std::any_cast<QVBankCardCheckingType>(&params))
            status->setBankCardCheckingType(*type);
        return status;
    });
    QVAppRoutes::registerScreen(KQVBuyViewControllerName, [](const std::any& params) {
        auto buy = ViewController::make<QVBuyViewController>();
        // Again the exact width counts: std::int64_t is taken, an int is not, and the type then
        // stays as the page starts it.
        if (auto type = std::any_cast<std::int64_t>(&params)) buy->setTradeResultSucceedType(*type);
        return buy;
    });
    // The first-purchase SMS layer the payment manager lays over a paying page.
    QVAppRoutes::registerScreen(KQVFirstBuyWithSmsLayerClassName, [](const std::any&) {
        return ViewController::make<QVFirstBuyWithSmsLayerViewController>();
    });
    // The failure page given its message (std::string), and the real-name page.
    QVAppRoutes::registerScreen("QVTradeResultFailViewController", [](const std::any& params) {
        auto page = ViewController::make<QVTradeResultFailViewController>();
        // The message becomes the page's title text; without one the page shows what it has by
        // default.
        if (auto message = std::any_cast<std::string>(&params)) page->setTitleText(*message);
        return page;
    });
    // The trade records the failure page leads to.
    QVAppRoutes::registerScreen("QVTradeRecordsViewController", [](const std::any&) {
        return ViewController::make<QVTradeRecordsViewController>();
    });
    // A trade record's detail, given its QVTradeRecordDetailsParams.
    QVAppRoutes::registerScreen(KQVTradeRecordDetailsControllerName, [](const std::any& params) {
        auto page = ViewController::make<QVTradeRecordDetailsController>();
        if (auto given = std::any_cast<QVTradeRecordDetailsParams>(&params)) {
            page->setTradeRecordId(given->tradeRecordId);
            // Converted explicitly, since the page takes the trade type as an unsigned number
            // while the record carries it in its own type.
            page->setTradeType(static_cast<std::uint64_t>(given->tradeType));
        }
        return page;
    });
    QVAppRoutes::registerScreen("QVAuthenticationViewController", [](const std::any&) {
        return ViewController::make<QVAuthenticationViewController>();
    });
    QVAppRoutes::registerScreen(KQVCurrentBabyViewControllerName, [](const std::any&) {
        return ViewController::make<QVCurrentBabyViewController>();
    });
    // Given, from a web page, the experience-gold coupon it opens on
    // (QVExperienceGoldScreenParams).
    QVAppRoutes::registerScreen("QVAddRateInfoViewController", [](const std::any& params) {
        auto page = ViewController::make<QVAddRateInfoViewController>();
        if (auto given = std::any_cast<QVExperienceGoldScreenParams>(&params)) {
            // The page works on a coupon item as its list supplies it, but a web page can send
            // only plain values, so an item is put together from them. Just these four fields are
            // filled; everything else in the item keeps its starting value.
            auto coupon = std::make_shared<QVAddRateExperienceGoldListItem>();
            coupon->setExperienceGoldId(given->experienceGoldId);
            coupon->setExperienceGoldBuyAmount(given->experienceGoldBuyAmount);
            coupon->setExperienceGoldPeriod(given->experienceGoldPeriod);
            coupon->setExperienceGoldMoney(given->experienceGoldMoney);
            page->setExperienceGoldListItem(coupon);
            // Tells the page where it was opened from. It belongs to the same record, so it is set
            // only together with a coupon.
            page->setFromWhichViewController(given->fromWhichViewController);
        }
        return page;
    });
    // The plans tab's dream-plan pages: the wizard takes nothing, the list the tab it was
    // opened from (std::uint64_t; 1 the plans tab).
    QVAppRoutes::registerScreen("QVDreamPlanSettingViewController", [](const std::any&) {
        return ViewController::make<QVDreamPlanSettingViewController>();
    });
    QVAppRoutes::registerScreen("QVDreamPlanListViewController", [](const std::any& params) {
        auto list = ViewController::make<QVDreamPlanListViewController>();
        // This one is unsigned: std::uint64_t{1} is recognised, while an int or std::int64_t of
        // the same value is not.
        if (auto from = std::any_cast<std::uint64_t>(&params))
            list->setPlanListControllerFromType(*from);
        return list;
    });
    // Given the saving plan's id.
    QVAppRoutes::registerScreen("QVDreamPlanDetailViewController", [](const std::any& params) {
        auto page = ViewController::make<QVDreamPlanDetailViewController>();
        if (auto id = std::any_cast<std::string>(&params)) page->setDreamPlanId(*id);
        // Set outside the test, so the page is a saving plan's even when it was opened without an
        // id.
        page->setDreamPlanAssetsDetailListType(1);  // a saving plan
        return page;
    });
    // The dream plan's picture browser, given the plan's id.
    QVAppRoutes::registerScreen("QVPhotosBrowserViewController", [](const std::any& params) {
        auto page = ViewController::make<QVPhotosBrowserViewController>();
        // Takes the same id as the detail page, so the detail page can hand its own on.
        if (auto id = std::any_cast<std::string>(&params)) page->setDreamPlanId(*id);
        return page;
    });
    // The asset pages the home tab, the account tab, the total-assets breakdown and the
    // purchase result open by name.
    QVAppRoutes::registerScreen("QVHomeTotalEarningsViewController", [](const std::any&) {
        return ViewController::make<QVHomeTotalEarningsViewController>();
    });
    QVAppRoutes::registerScreen("QVHomeTotalAssetsViewController", [](const std::any&) {
        return ViewController::make<QVHomeTotalAssetsViewController>();
    });
    QVAppRoutes::registerScreen("QVHomeWaitToBeMatchViewController", [](const std::any&) {
        return ViewController::make<QVHomeWaitToBeMatchViewController>();
    });
    QVAppRoutes::registerScreen("QVHomeTotalAssetsCurrentViewController", [](const std::any&) {
        return ViewController::make<QVHomeTotalAssetsCurrentViewController>();
    });
    QVAppRoutes::registerScreen(KQVAddRateAssetsViewControllerName, [](const std::any& params) {
        auto page = ViewController::make<QVAddRateAssetsViewController>();
        // The amount arrives as text, ready to show; a number in the parameter would not be
        // recognised.
        if (auto amount = std::any_cast<std::string>(&params)) page->setAddRateAssets(*amount);
        return page;
    });
    QVAppRoutes::registerScreen(KQVDreamPlanAssetsViewControllerName, [](const std::any& params) {
        auto page = ViewController::make<QVDreamPlanAssetsViewController>();
        // The pair has to be stored as exactly std::pair<std::string, long>. With {"1500.00", 1}
        // the page shows the amount "1500.00" and selects index 1; std::make_pair("1500.00", 1)
        // makes a pair of another type and changes nothing.
        if (auto p = std::any_cast<std::pair<std::string, long>>(&params)) {
            page->setPlanAmount(p->first);
            page->setSelectedIndex(p->second);
        }
        return page;
    });
    // Given the investment's id and the protocol type.
    QVAppRoutes::registerScreen("QVHomeDownloadProtocolViewController", [](const std::any& params) {
        auto page = ViewController::make<QVHomeDownloadProtocolViewController>();
        // The same pair type as the dream-plan assets page, with another meaning: investment id
        // and protocol type. The compiler cannot tell the two apart, so the screen's name has to
        // fit the values.
        if (auto p = std::any_cast<std::pair<std::string, long>>(&params)) {
            page->setInvestId(p->first);
            page->setProtocolType(p->second);
        }
        return page;
    });
    // These two groups are separate functions only to keep this one shorter; without the calls
    // their names would stay unregistered.
    registerPlanScreens();
    registerDiscoveryScreens();
}

void AppDelegate::installRoutes() {
    // Looks at the type of the object in place rather than at a flag of its own. A repeated call
    // returns at once, but if another QVAppRoutes has been installed in the meantime, the shell's
    // is put back.
    if (dynamic_cast<QVShellRoutes*>(&QVAppRoutes::shared())) return;
    QVAppRoutes::install(std::make_shared<QVShellRoutes>());
    // Registered in the same call as the install, so the shell's routes and its screens are always
    // set up together.
    registerScreens();
}

std::shared_ptr<QVNavigationController> AppDelegate::rootNavigationCotroller() {
    // The caller gets its own reference, so the stack it works with stays alive even if another
    // one is stored meanwhile.
    return routing().root;
}

std::shared_ptr<QVMainViewController> AppDelegate::mainViewController() { return routing().main; }

// Stores the stack for every later lookup. Installing the routes first means that a part which
// only sets a root stack can already open screens by name. Null is accepted and makes the lookup
// answer nullptr again.
void AppDelegate::setRootNavigationCotroller(std::shared_ptr<QVNavigationController> controller) {
    installRoutes();
    routing().root = std::move(controller);
}

void AppDelegate::setMainViewController(std::shared_ptr<QVMainViewController> controller) {
    installRoutes();
    // Replaces only the stored reference; the frame is not put into the root stack here. With
    // null, the frame calls in QVShellRoutes go back to doing nothing.
    routing().main = std::move(controller);
}
