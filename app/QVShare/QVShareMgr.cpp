/*
 * Takes a share record, picks the target app and hands the matching parameters to the sharing
 * library. A request either names its target through the action type or goes through the share
 * sheet, whose completion block later brings back a button index; both ways meet in
 * handleShareButtonClickEvent, which looks the index up in kShareTargets and calls the handler for
 * that app. The record kept in shareInfo_ is the state these steps share, so it has to be set
 * before any handler runs. Platform registration is separate and guarded by a process-wide flag.
 */
#include "QVShare/QVShareMgr.h"

#include <atomic>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVShare/View/QVShareSheetViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using namespace platform::services;

namespace {

// One row of the target table: the library's platform number and the event recorded when that
// target is chosen. The row's position is the button index, so reordering rows changes what each
// button shares to.
struct ShareTarget {
    int platformType;
    const char* event;
};
// By button index: WeChat friend, WeChat moments, Weibo, QQ friend, QQ zone.
constexpr ShareTarget kShareTargets[] = {
    {SharePlatformWechatSession, "share01002"}, {SharePlatformWechatTimeline, "share01003"},
    {SharePlatformSinaWeibo, "share01006"},     {SharePlatformQQFriend, "share01004"},
    {SharePlatformQZone, "share01005"},
};

// These schemes are only probed to find out whether the client app is there; sharing itself goes
// through the share kit.
constexpr const char kWeChatScheme[] = "weixin://";
constexpr const char kQQScheme[] = "mqq://";
constexpr const char kWeiboScheme[] = "sinaweibo://";

// The share kit is set up once per process.
struct QVShareRegistration {
    // Atomic because setup may run on a background queue while another caller tries it too.
    std::atomic<bool> done{false};
};

// Returns a reference, so the exchange in handleSetupShareSetting acts on the one shared flag and
// not on a copy.
std::atomic<bool>& registered() {
    return platform::sharedInstance<QVShareRegistration>("QVShareRegistration")->done;
}

// Whether the system can open the client app's scheme, i.e. the app is installed.
bool canOpenURL(const std::string& url) {
    // An answer from the service wins even when it is false, because the test is for the presence
    // of a value. The application is asked only when the service gives none.
    if (auto installed = Services::shared().canOpenClientAppURL(url)) return *installed;
    return platform::ui::Application::sharedApplication().canOpenURL(url);
}

}  // namespace

// The constructor is private, so the instance is built by a block inside this member, with plain
// new instead of make_shared.
QVShareMgr& QVShareMgr::sharedInstance() {
    // Dropped with its sheet taken off the screen.
    return *platform::sharedInstance<QVShareMgr>(
        "QVShareMgr", [] { return std::shared_ptr<QVShareMgr>(new QVShareMgr()); },
        [](QVShareMgr& mgr) {
            // The loaded check comes first because view() would otherwise build the whole sheet
            // just to remove it.
            if (mgr.shareSheetViewController_ && mgr.shareSheetViewController_->isViewLoaded())
                mgr.shareSheetViewController_->view()->removeFromSuperview();
        });
}

void QVShareMgr::handleSetupShareSetting() {
    // The exchange sets the flag and reads its old value in one step, so of two simultaneous
    // callers just one goes on. The other returns at once and does not wait for the registration
    // to end.
    if (registered().exchange(true)) return;
    // Both calls precede the registration, whose configuration block reads ids, keys and secrets
    // from QVAppInfo.
    QVAppInfo::setSocialShareAppKey();
    QVAppInfo::setSocialShareAppSecret();
    auto& kit = Services::shared().shareKit();
    // The first block connects the client library of a platform, the second fills in its
    // credentials. They switch on the three app-level numbers, not on the finer targets of
    // kShareTargets such as session or timeline. The first holds kit by reference, so the kit must
    // outlive it.
    kit.registerActivePlatforms(
        {SharePlatformWechat, SharePlatformQQ, SharePlatformSinaWeibo},
        [&kit](int platform) {
            switch (platform) {
                case SharePlatformSinaWeibo:
                    kit.connectWeibo();
                    break;
                case SharePlatformWechat:
                    kit.connectWeChat();
                    break;
                case SharePlatformQQ:
                    kit.connectQQ();
                    break;
                default:
                    break;
            }
        },
        [](int platform, SharePlatformConfiguration& config) {
            switch (platform) {
                case SharePlatformSinaWeibo:
                    config.setupSinaWeibo(QVAppInfo::sinaAppKey(), QVAppInfo::sinaAppSecret(),
                                          KQVSinaRedirectUri, ShareAuthType::Both);
                    break;
                case SharePlatformWechat:
                    config.setupWeChat(QVAppInfo::weCahtAppId(), QVAppInfo::weCahtAppSecret());
                    break;
                case SharePlatformQQ:
                    config.setupQQ(QVAppInfo::tencentAppId(), QVAppInfo::tencentAppKey(),
                                   ShareAuthType::Both);
                    break;
                default:
                    break;
            }
        });
}

// The opening event is recorded before the checks, so a call with no record or with show type 0 is
// counted as well.
void QVShareMgr::handleShareEvent(const std::shared_ptr<QVShareInfo>& shareInfo) {
    QVBuriedPointTool::shareModuleBuriedPointEvent("share01001");
    if (!shareInfo || shareInfo->shareShowType == 0) return;
    auto& mgr = sharedInstance();
    // Stored before either branch, since the button handler reads it from here. The pointer is
    // shared with the caller: a change made to the record while the sheet is up shows in what is
    // shared.
    mgr.shareInfo_ = shareInfo;
    const long action = shareInfo->shareActionType;
    // Action types count from 1 and table rows from 0, so action 3 becomes index 2, which is
    // Weibo.
    if (action >= 1 && action <= 5) {
        mgr.handleShareButtonClickEvent(static_cast<std::uint64_t>(action - 1));
        return;
    }
    // Returns once the sheet is on its way; the choice arrives later through the completion block.
    mgr.shareSheetViewController()->handleShowSahreSheetViewEvent(
        static_cast<std::uint64_t>(shareInfo->shareShowType));
}

std::shared_ptr<QVShareSheetViewController> QVShareMgr::shareSheetViewController() {
    if (shareSheetViewController_) return shareSheetViewController_;
    auto sheet = QVShareSheetViewController::initWithNibName();
    // Asking for the view loads it here, so the sheet has its full-screen frame and a finished
    // layout before its first showing.
    sheet->view()->setFrame(
        platform::ui::Rect{0, 0, QVDeviceInfo::screenWidth(), QVDeviceInfo::screenHeight()});
    sheet->view()->layoutIfNeeded();
    // The manager lives for the process; the block reaches it through the accessor.
    sheet->setCompletion([](long index) {
        // A negative index would turn into a huge number in the unsigned cast, so it is dropped
        // here.
        if (index >= 0)
            sharedInstance().handleShareButtonClickEvent(static_cast<std::uint64_t>(index));
    });
    shareSheetViewController_ = sheet;
    return sheet;
}

void QVShareMgr::handleShareButtonClickEvent(std::uint64_t index) {
    if (!shareInfo_) return;
    // Unsigned, so this one comparison covers the whole range: 0 to 4 pass, 5 and above do
    // nothing.
    if (index >= std::size(kShareTargets)) return;
    // Record type 1 means a picture and 2 a web page; any other value leaves the decision to the
    // library.
    int contentType = ShareContentAuto;
    if (shareInfo_->shareContentType == 1) {
        contentType = ShareContentImage;
    } else if (shareInfo_->shareContentType == 2) {
        contentType = ShareContentWebPage;
    }
    const auto& target = kShareTargets[index];
    // Recorded before the check for the client app, so it counts choices, not completed shares.
    QVBuriedPointTool::shareModuleBuriedPointEvent(target.event);
    switch (target.platformType) {
        case SharePlatformWechatSession:
        case SharePlatformWechatTimeline:
            handleWeChatEvent(target.platformType, contentType);
            break;
        case SharePlatformQQFriend:
        case SharePlatformQZone:
            handleQQShareEvent(target.platformType, contentType);
            break;
        case SharePlatformSinaWeibo:
            handleSinaWeiboShareEvent(target.platformType, contentType);
            break;
        default:
            break;
    }
}

// Reads shareInfo_ without a null check: handleShareButtonClickEvent has made it by then, and a
// direct caller must have a record in place. The same holds for the QQ and Weibo handlers.
void QVShareMgr::handleWeChatEvent(int platformType, int contentType) {
    if (!canOpenURL(kWeChatScheme)) {
        handleAlertViewEvent("您还没有安装微信客户端，请先安转后再分享！",
                             Services::shared().wechat().getWXAppInstallUrl());
        return;
    }
    const auto& info = *shareInfo_;
    ShareParams params;
    // WeChat gets its own link field, wechatShareLinkUrl, where QQ and Weibo use shareLinkUrl. The
    // description goes before the title, and one image URL fills both image arguments.
    params.setupWeChatParams(info.shareDescription, info.shareTitle, info.wechatShareLinkUrl,
                             info.shareImageUrl, info.shareImageUrl, "", "", "", "",
                             static_cast<ShareContentType>(contentType), platformType);
    params.enableUseClientShare();
    handleShareActionEvent(platformType, params);
}

void QVShareMgr::handleQQShareEvent(int platformType, int contentType) {
    if (!canOpenURL(kQQScheme)) {
        handleAlertViewEvent("您还没有安装QQ客户端，请先安转后再分享！",
                             Services::shared().qq().getQQInstallUrl());
        return;
    }
    const auto& info = *shareInfo_;
    ShareParams params;
    // Same argument order as for WeChat, description first. The platform number tells friend from
    // zone.
    params.setupQQParams(info.shareDescription, info.shareTitle, info.shareLinkUrl,
                         info.shareImageUrl, info.shareImageUrl,
                         static_cast<ShareContentType>(contentType), platformType);
    params.enableUseClientShare();
    handleShareActionEvent(platformType, params);
}

// The content type passed in is ignored and worked out again from the record, because a web-page
// type (2) has to become the automatic one here.
void QVShareMgr::handleSinaWeiboShareEvent(int platformType, int) {
    if (!canOpenURL(kWeiboScheme)) {
        handleAlertViewEvent("您还没有安装新浪微博客户端，请先安转后再分享！",
                             Services::shared().weibo().getWeiboAppInstallUrl());
        return;
    }
    const auto& info = *shareInfo_;
    // Weibo shows the link inside the text; a link without a scheme gets one.
    std::string text = info.shareDescription;
    if (info.shareLinkUrl.find("http") == std::string::npos) text += "http://";
    text += info.shareLinkUrl;
    // Weibo takes a picture or lets the library decide; it has no web-page card.
    const auto contentType = info.shareContentType == 1 ? ShareContentImage : ShareContentAuto;
    ShareParams params;
    // The link travels twice: inside the text and, as the record holds it, in its own argument.
    params.setupSinaWeiboParams(text, info.shareTitle, info.shareImageUrl, info.shareLinkUrl, 0, 0,
                                "", contentType);
    params.enableUseClientShare();
    handleShareActionEvent(platformType, params);
}

// The common last step of the platform handlers; the null argument stands where a result block
// would go.
void QVShareMgr::handleShareActionEvent(int platformType, const ShareParams& params) {
    // The outcome in the client app is not observed.
    Services::shared().shareKit().share(platformType, params, nullptr);
}

// Shows nothing when the message or the link is empty, or when there is no top screen to carry the
// alert.
void QVShareMgr::handleAlertViewEvent(const std::string& message, const std::string& jumpLinkUrl) {
    if (message.empty() || jumpLinkUrl.empty()) return;
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto top = root ? root->topViewController() : nullptr;
    if (!top) return;
    // The link is captured by value, since the button can be pressed long after the caller's
    // string is gone.
    QVAlertViewMgr::showAlertView(
        top, "提示", message, "去安装",
        [jumpLinkUrl] { platform::ui::Application::sharedApplication().openURL(jumpLinkUrl); },
        "我知道了", nullptr);
}
