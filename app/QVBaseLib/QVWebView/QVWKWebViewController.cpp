/*
 * Shows web pages in a native screen and lets them call native functions. An address is completed
 * with user parameters, the user agent is marked, and the request joins requestArray_ and is
 * loaded; the navigation policy then sorts what the page asks for into bridge commands, refused
 * links, foreign pages and own pages. isCustomRequest_ separates loads issued here from moves the
 * web view makes itself, which are turned into issued loads once they finish. The last and first
 * entries of requestArray_ decide what the back button and the swipe do.
 */
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"
#include "QVBaseLib/QVWebView/QVWebviewLoadJsRequest.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr const char kBridgePrefix[] = "qvapp::";
// The one bank whose mobile-banking pages need longer before the page script may run.
constexpr const char kSlowBankHost[] = "mbank.slow-bank.test";
constexpr std::uint64_t kWebPageViewType = 3;
constexpr const char kEmptyLinkText[] = "暂无内容";
constexpr const char kUnopenablePageText[] = "页面无法打开";
// The transport message of the older protocol, which web pages share.
constexpr const char kPageLoadFailedText[] = "您的网络信号不给力，请稍后重试。";

// An address that cannot be parsed gives an empty host, so callers comparing with a fixed name
// simply find no match.
std::string hostOf(const std::string& url) {
    auto parsed = platform::URL::parse(url);
    return parsed ? parsed->host : std::string();
}

void savePageOpened(const std::string& url) {
    QVBuriedPoint::addViewDataToWareHouseOpen(QVWKWebViewController::pageNameForUrl(url),
                                              kWebPageViewType);
}

void savePageClosed(const std::string& url) {
    QVBuriedPoint::addViewDataToWareHouseClose(QVWKWebViewController::pageNameForUrl(url),
                                               kWebPageViewType);
}

// Commands that go to the bridge actions with an event number, in table order.
struct BridgeRow {
    const char* command;
    std::size_t partsNeeded;  // fewer parts: nothing
    bool json;                // hand part 2 on as JSON
    QVWebBridgeEvent event;
};
// Read by handleBridgeCommand after its own branches. Commands whose event depends on the number
// of parts, such as addrate, are answered there and have no row.
constexpr BridgeRow kBridgeRows[] = {
    {"share", 3, true, 1},
    {"invest", 0, false, 3},
    {"home", 0, false, 4},
    {"plan", 0, false, 5},
    {"events", 0, false, 6},
    {"account", 0, false, 7},
    {"feedback", 0, false, 8},
    {"currentAssets", 0, false, 12},
    {"h5Login", 0, false, 13},
    {"experienceGold", 0, false, 14},
    {"dreamPlan", 0, false, 16},
    {"bindCreditCard", 0, false, 30},
    {"creditCardList", 0, false, 31},
    {"rentOrMortgagePlan", 3, true, 17},
    {"rentOrMortgagePlanList", 3, true, 18},
    {"updateApp", 0, false, 20},
    {"actionLogin", 3, true, 19},
    {"salaryPlan", 3, true, 21},
    {"salaryPlanDetail", 3, true, 22},
    {"tradeRecord", 3, true, 23},
    {"addRateDetailList", 3, true, 24},
    {"dreamPlanDetailList", 3, true, 25},
    {"backAll", 0, false, 27},
    {"dreamPlanDetail", 3, true, 28},
    {"dreamPlanCurrentList", 3, false, 29},
    {"sevenDaysPlanAmount", 3, true, 32},
    {"sevenDaysPlanPurchase", 3, true, 34},
    {"sevenDaysPlanDetail", 0, false, 33},
    {"openWX", 0, false, 35},
    {"bindCard", 0, false, 36},
};

// Reads up to parts[5], so the caller must have checked for at least six parts.
nlohmann::json experienceGoldObject(const std::vector<std::string>& parts) {
    return {{"addrate", 15},
            {"experienceGoldId", parts[2]},
            {"experienceGoldBuyMoney", parts[3]},
            {"experienceGoldBuyMonth", parts[4]},
            {"experienceGoldMoney", parts[5]}};
}

void send(QVWebBridgeEvent event, std::optional<nlohmann::json> info = std::nullopt) {
    QVWebViewJSCallBack::sharedWebViewJSCallBack().webViewJSCallBack(event, info);
}

}  // namespace

// Creates the controller and attaches the login observer. The observer needs the finished shared
// pointer, so this cannot be done in a constructor; use this function wherever the page must react
// to an H5 login.
std::shared_ptr<QVWKWebViewController> QVWKWebViewController::initWithNibName() {
    auto vc = ViewController::make<QVWKWebViewController>();
    platform::NotificationCenter::defaultCenter().addObserver<QVWKWebViewController>(
        vc, KQVH5LoginSuccessNotification,
        [](QVWKWebViewController& self, const platform::Notification&) {
            self.handleH5LoginSuccessNotification();
        });
    return vc;
}

void QVWKWebViewController::registerWebViewControllerFactory() {
    QVAppRoutes::registerScreen(
        "QVWKWebViewController", [](const std::any& params) -> std::shared_ptr<ViewController> {
            auto vc = initWithNibName();
            // The pointer form of any_cast gives null for another type instead of throwing. The
            // screen then opens without a model, and viewDidLoad supplies an empty one.
            if (auto model = std::any_cast<std::shared_ptr<QVWebViewModel>>(&params))
                vc->setWebViewModel(*model);
            return vc;
        });
}

// Works only once a shared pointer owns the object, so it must not be called during construction.
std::shared_ptr<QVWKWebViewController> QVWKWebViewController::self() {
    return std::static_pointer_cast<QVWKWebViewController>(shared_from_this());
}

std::string QVWKWebViewController::pageNameForUrl(const std::string& url) {
    // Cuts the name at the user id and drops all that follows: "page?userId=7&a=1" becomes "page",
    // and "page?a=1&userId=7" becomes "page?a=1".
    auto cut = url.find("?userId");
    if (cut == std::string::npos) cut = url.find("&userId");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

std::optional<std::vector<std::string>> QVWKWebViewController::splitBridgeUrl(
    const std::string& url) {
    // Decoded before the split, so escaped separators count too, and a "::" inside an argument
    // starts another part. "qvapp::login" gives "qvapp" and "login"; text that cannot be decoded
    // gives nullopt.
    auto decoded = platform::percentDecode(url);
    if (!decoded) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = decoded->find("::", start);
        if (at == std::string::npos) {
            parts.push_back(decoded->substr(start));
            break;
        }
        parts.push_back(decoded->substr(start, at - start));
        start = at + 2;
    }
    return parts;
}

std::shared_ptr<WebView> QVWKWebViewController::webView() {
    // Built on first use, so callers go through this method; code that must not create a web view
    // tests webView_ instead.
    if (webView_) return webView_;
    const double top = QVNavigationBar::navigationBarHeight();
    auto bounds = view()->bounds();
    webView_ = View::make<WebView>(
        Rect{0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)});
    webView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    webView_->setBackgroundColor(Color::white());
    webView_->setAllowsBackForwardNavigationGestures(true);
    webView_->setNavigationDelegate(self());
    // The controller owns the web view and the web view owns this handler, so a strong pointer
    // here would keep both alive for good.
    std::weak_ptr<QVWKWebViewController> weak = self();
    webView_->setTitleChangeHandler([weak](WebView& web) {
        auto strong = weak.lock();
        if (strong && strong->navigationBar()) strong->navigationBar()->setBarTitle(web.title());
    });
    return webView_;
}

void QVWKWebViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // The load steps called from here read model_ directly. A missing model becomes an empty one,
    // whose empty address leads to the placeholder.
    if (!model_) model_ = std::make_shared<QVWebViewModel>();
    auto bar = navigationBar();
    if (bar) {
        bar->setNavigationUIType(model_->navigationUIType);
        bar->setLeftBarItemTarget(self(), &QVWKWebViewController::handleBarBackEvent);
        // Scripts and people find the way back by this name.
        if (bar->leftBarItem()) bar->leftBarItem()->setAccessibilityIdentifier("webBackButton");
    }
    auto root = view();
    emptyLinkImageView_ =
        View::make<ImageView>(Rect{root->bounds().size.width / 2 - 60, 160, 120, 120});
    emptyLinkImageView_->setHidden(true);
    emptyLinkLabel_ = View::make<Label>(Rect{0, 290, root->bounds().size.width, 24});
    emptyLinkLabel_->setText(kEmptyLinkText);
    emptyLinkLabel_->setTextAlignment(TextAlignment::Center);
    emptyLinkLabel_->setHidden(true);
    emptyLinkLabel_->setAccessibilityIdentifier("webEmptyLinkLabel");
    root->addSubview(emptyLinkImageView_);
    root->addSubview(emptyLinkLabel_);
    // The web view goes below the placeholder picture and text, so these are visible as soon as
    // they are unhidden. The bar is then raised above everything.
    root->insertSubviewBelow(webView(), emptyLinkImageView_);
    if (bar) root->bringSubviewToFront(bar);

    // Both flags are set before the first load starts: firstIn_ holds back the close button for
    // the first page, and isCustomRequest_ makes its end count as that of an issued load.
    firstIn_ = true;
    isCustomRequest_ = true;
    handleUrlAppendParameters();
    std::weak_ptr<QVWKWebViewController> weak = self();
    // The block is stored in this object, so it holds the controller weakly to avoid a cycle.
    backFinishedBlock_ = [weak] {
        if (auto strong = weak.lock()) strong->handleLastUrlRequest();
    };
    // The gesture setting is not tied to this screen, so viewWillDisappear turns it on again.
    if (model_->forbiddenNavigationGesture)
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVWKWebViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    if (model_ && model_->isChangeStatusBarStyle)
        QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::Default);
}

void QVWKWebViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    if (!model_) return;
    // Undoes the style set in viewWillAppear, under the same condition, so the two stay paired.
    if (model_->isChangeStatusBarStyle)
        QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::LightContent);
    if (model_->forbiddenNavigationGesture)
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

void QVWKWebViewController::viewDidDisappear(bool animated) {
    QVBaseViewController::viewDidDisappear(animated);
    savePageClosed(model_ ? model_->requestUrl : "");
}

void QVWKWebViewController::handleUrlAppendParameters() {
    if (!model_) return;
    // An empty address loads nothing; the title and the placeholder are shown instead.
    if (model_->requestUrl.empty()) {
        if (navigationBar()) navigationBar()->setBarTitle(KQVQuillmoor);
        if (emptyLinkImageView_) emptyLinkImageView_->setHidden(false);
        if (emptyLinkLabel_) emptyLinkLabel_->setHidden(false);
        return;
    }
    handleFinalUrlFormated();
}

void QVWKWebViewController::handleFinalUrlFormated() {
    auto bar = navigationBar();
    // Hidden for each new address, because the old page's button does not belong to the next one.
    // Share data below or a later rightItems command shows it again.
    if (bar && bar->rightBarItem()) bar->rightBarItem()->setHidden(true);

    std::string url = model_->requestUrl;
    if (auto mark = url.find("##"); mark != std::string::npos) {
        // An address may carry share data as "page##{...}". With a second "##" the rest is
        // ignored, but in both cases only the text before the first mark is loaded.
        const std::string rest = url.substr(mark + 2);
        if (rest.find("##") == std::string::npos) {
            // Exactly two parts: the second is the page's share data.
            if (auto share = platform::Json::parse(rest); share && share->is_object()) {
                shareInfo_ = std::make_shared<QVShareInfo>();
                shareInfo_->setData(*share);
                if (shareInfo_->shareShowType != 0 && bar) {
                    bar->setRightBarItemOnlyText(
                        "分享",
                        QVTargetAction::make(self(), &QVWKWebViewController::handleShareInfoEvent),
                        0);
                    if (bar->rightBarItem()) bar->rightBarItem()->setHidden(false);
                }
            }
        }
        url = url.substr(0, mark);
    }
    url = QVBaseLibCommon::appendingUserInfoByUrlstring(url);
    if (url.empty()) return;
    // Characters not allowed in a URL are escaped; escapes already present stay.
    url = platform::percentEncode(url, ":/?#[]@!$&'()*+,;=%~");
    URLRequest request(url);
    request.cachePolicy = URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = KQVNetworkTimeOutTime;

    std::weak_ptr<QVWKWebViewController> weak = self();
    // The load continues in the callback, because the agent must be set before the page is
    // requested. The request is captured by value, so it no longer depends on this call.
    webView()->evaluateJavaScript(
        "navigator.userAgent",
        [weak, request](const nlohmann::json& result, const std::optional<platform::Error>& error) {
            auto strong = weak.lock();
            if (!strong) return;
            std::string agent = !error && result.is_string() ? result.get<std::string>()
                                                             : WebView::defaultUserAgent();
            // The page reports the agent set before: the suffix is added once.
            if (agent.find("|iOS-webview|") == std::string::npos) {
                agent += "|iOS-webview|" + QVAppInfo::packageName() + "|" + QVAppInfo::appVersion();
            }
            strong->webView()->setCustomUserAgent(agent);
            strong->mutableURLRequest_ = request;
            // Cleared before the load, so the policy does not take the coming navigation for a
            // move by the user and leaves isCustomRequest_ alone.
            strong->isUserGesture_ = false;
            strong->handleWebViewUrlRequest();
        });
}

// Adds the request as a new entry and then loads it. Adding is kept apart from loading so that a
// retry, which calls handleWebViewRequest directly, does not add the same page twice.
void QVWKWebViewController::handleWebViewUrlRequest() {
    if (!mutableURLRequest_) return;
    requestArray_.push_back(*mutableURLRequest_);
    // Set once, from the completed address with its parameters. The tests for the first page
    // compare against this form, not against the model's address.
    if (firstUrlString_.empty()) firstUrlString_ = requestArray_.front().url;
    handleWebViewRequest();
}

void QVWKWebViewController::handleWebViewRequest() {
    if (!mutableURLRequest_) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view());
    loadIssued(*mutableURLRequest_);
    // The entry before the last is the page being left. With a single entry there is no earlier
    // page to close.
    if (requestArray_.size() > 1) savePageClosed(requestArray_[requestArray_.size() - 2].url);
    savePageOpened(model_ ? model_->requestUrl : "");
}

void QVWKWebViewController::loadIssued(const URLRequest& request) {
    hideLoadFailure();
    // Cleared so that an earlier page's status cannot decide how a failure of this load is shown.
    refusedStatus_ = 0;
    // The policy answers inside loadRequest; it learns here that this load is the
    // container's own.
    issuingLoad_ = true;
    webView()->loadRequest(request);
    // Cleared here as well, in case the policy was not asked during loadRequest.
    issuingLoad_ = false;
}

// Tries four ways in order: return to the page still held behind a failure, leave the screen from
// the first page, step back in the web view, and otherwise leave the screen.
void QVWKWebViewController::handleBarBackEvent(QVSender) {
    auto nav = navigationController();
    // A later page failed while the one before it is still in the web view: back to it.
    if (failureShown_ && requestArray_.size() > 1 && webView_ && !webView_->URL().empty() &&
        !webView_->isLoading()) {
        hideLoadFailure();
        webView_->setAlpha(1);
        // The failed page's entry is dropped so that the last entry matches what the web view
        // still shows. Nothing is loaded again.
        requestArray_.pop_back();
        mutableURLRequest_ = requestArray_.back();
        if (auto bar = navigationBar()) bar->setBarTitle(webView_->title());
        handleNavigationBarStyle();
        return;
    }
    // On the first page the screen closes even if the web view could still go back.
    if (!requestArray_.empty() && requestArray_.back().url == firstUrlString_) {
        if (nav) nav->popViewControllerAnimated(true);
        return;
    }
    if (webView_ && webView_->canGoBack()) {
        // The entries are not changed here. When an own page finishes after this step,
        // handleLastUrlRequest brings requestArray_ into line with it.
        webView_->goBack();
        return;
    }
    if (nav) nav->popViewControllerAnimated(true);
}

// Leaves the whole screen at once, however many pages were opened in it.
void QVWKWebViewController::handleBarCloseEvent(QVSender) {
    savePageClosed(model_ ? model_->requestUrl : "");
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVWKWebViewController::handleShareInfoEvent(QVSender) {
    QVAppRoutes::shared().handleShareEvent(shareInfo_);
}

void QVWKWebViewController::handleRightItemEvent(QVSender sender) {
    auto bar = navigationBar();
    // The tag is the "type" number that handleRightItems gave the button. Without a sender it is
    // read from the bar's item, and 0 does nothing.
    const long tag =
        sender ? sender->tag() : (bar && bar->rightBarItem() ? bar->rightBarItem()->tag() : 0);
    switch (tag) {
        case 1: {
            auto info = std::make_shared<QVShareInfo>();
            info->setData(contentDictionary_);
            QVAppRoutes::shared().handleShareEvent(info);
            break;
        }
        case 2: {
            const std::string link = QVSafety::stringValueForKey(contentDictionary_, "linkUrl", "");
            if (!link.empty() && model_) {
                // The link replaces the model's address and takes the full path again, so it gets
                // parameters and an entry like any other page.
                model_->requestUrl = link;
                handleUrlAppendParameters();
            }
            break;
        }
        case 3: {
            // The protocol download page, given the investment's id and the protocol type.
            auto vc = QVAppRoutes::makeScreen(
                "QVHomeDownloadProtocolViewController",
                std::pair<std::string, long>(
                    QVSafety::stringValueForKey(contentDictionary_, "investId", ""),
                    QVSafety::integerValueForKey(contentDictionary_, "protocolType", 0)));
            auto nav = navigationController();
            if (vc && nav) nav->pushViewController(vc, true);
            break;
        }
        default:
            break;
    }
}

void QVWKWebViewController::webView_decidePolicyForNavigationAction_decisionHandler(
    WebView& web, const NavigationAction& action,
    std::function<void(NavigationActionPolicy)> decisionHandler) {
    // Each path below answers decisionHandler exactly once, and a new branch must do the same. The
    // checks run from bridge command to refused link, foreign page, own page without parameters
    // and own page ready to load.
    const std::string url = action.request.url;
    auto& domains = *QVH5DomainNameMgr::shareInstancetype();
    const bool ownLoad = issuingLoad_;
    // Taken and cleared at once, so only the first navigation raised by loadRequest counts as the
    // container's own.
    issuingLoad_ = false;

    if (url.rfind(kBridgePrefix, 0) == 0) {
        // A bridge address is a command and not a page, so it is cancelled before anything else is
        // decided.
        decisionHandler(NavigationActionPolicy::Cancel);
        // Only a page on an allowed host may drive native screens.
        const std::string source = action.sourceFrame ? action.sourceFrame->request.url : web.URL();
        if (!domains.isAllowedUrl(source)) return;
        auto parts = splitBridgeUrl(url);
        // A command needs at least the prefix and a name; handleBridgeCommand reads parts[1]
        // without checking.
        if (!parts || parts->size() < 2) return;
        handleBridgeCommand(*parts);
        return;
    }

    if (!domains.handleH5WebviewLinkUrlCanJumpEvent(url)) {
        decisionHandler(NavigationActionPolicy::Cancel);
        // The container's own page is refused: say so rather than spin on a blank page.
        if (ownLoad) showUnopenablePage();
        return;
    }
    if (!domains.isOwnDomainUrl(url)) {
        decisionHandler(NavigationActionPolicy::Allow);
        // urlHost comes from the last loadJs command. Reaching that host arms the page script,
        // which runs when the page has finished.
        const std::string urlHost = QVSafety::stringValueForKey(jsDictionary_, "urlHost", "");
        if (model_ && !urlHost.empty() && hostOf(url) == urlHost) model_->isLoadJs = true;
        return;
    }
    // An own page passes only with this word in its address. The parameters added by the reload
    // below must therefore contain it, or the reloaded page would be cancelled and sent round
    // again.
    if (url.find("newVersion") == std::string::npos) {
        // A bare own-domain page: loaded again with the user's and the public parameters.
        decisionHandler(NavigationActionPolicy::Cancel);
        if (!model_) return;
        model_->requestUrl = url;
        isCustomRequest_ = true;
        handleUrlAppendParameters();
        return;
    }
    // isUserGesture_ is true only after a page has finished, so this navigation comes from the
    // page or the web view. Clearing isCustomRequest_ makes its end go to handleLastUrlRequest.
    if (isUserGesture_) isCustomRequest_ = false;
    // Kept for handleLastUrlRequest and for the reload after an H5 login.
    latestUrlString_ = url;
    decisionHandler(NavigationActionPolicy::Allow);
}

// Answers one command, whose name is parts[1] and whose arguments start at parts[2]. Names with
// their own rules come first and the rest are looked up in kBridgeRows; an unknown name has no
// effect.
void QVWKWebViewController::handleBridgeCommand(const std::vector<std::string>& parts) {
    const std::string& command = parts[1];
    const std::size_t count = parts.size();
    // A missing part and unreadable JSON both give nullopt, so the receiver sees no data in either
    // case.
    auto jsonOfPart2 = [&]() -> std::optional<nlohmann::json> {
        return count >= 3 ? platform::Json::parse(parts[2]) : std::nullopt;
    };

    if (command == "share") {
        if (count >= 3) send(1, jsonOfPart2());
        return;
    }
    if (command == "addrate") {
        // The parts choose the event. Six or more send 15 with the fields, a JSON object in part 2
        // sends 11 with that object, other text there sends 11 without data, and nothing there
        // sends 9.
        if (count >= 6) {
            send(15, experienceGoldObject(parts));
        } else if (count >= 3 && !parts[2].empty()) {
            auto info = jsonOfPart2();
            if (info && info->is_object()) {
                (*info)["addrate"] = 11;
                send(11, info);
            } else {
                send(11);
            }
        } else {
            send(9);
        }
        return;
    }
    if (command == "goAddRate") {
        // Here anything short of six parts sends 10, and a given part 2 is not looked at.
        if (count >= 6) {
            send(15, experienceGoldObject(parts));
        } else {
            send(10);
        }
        return;
    }
    if (command == "login") {
        // Sent even without data, unlike share, which needs its third part.
        send(2, jsonOfPart2());
        return;
    }
    if (command == "backLast") {
        handleBarBackEvent(nullptr);
        return;
    }
    if (command == "rightItems") {
        if (count >= 3) handleRightItems(parts[2]);
        return;
    }
    if (command == "loadJs") {
        if (count >= 3) handleLoadJsCommand(parts[2]);
        return;
    }
    for (const auto& row : kBridgeRows) {
        if (command != row.command) continue;
        // Too few parts end the search without an event, since a command has no second row to try.
        if (count < row.partsNeeded) return;
        send(row.event, row.json ? jsonOfPart2() : std::nullopt);
        return;
    }
}

void QVWKWebViewController::handleRightItems(const std::string& argument) {
    auto items = platform::Json::parse(argument);
    // Accepts a list with exactly one object, as the bar has one right button. An item with "type"
    // 2, a text and a "content" holding "linkUrl" becomes a button that opens that link.
    if (!items || !items->is_array() || items->size() != 1 || !(*items)[0].is_object()) return;
    const auto& item = (*items)[0];
    const long type = QVSafety::integerValueForKey(item, "type", 0);
    auto content = QVSafety::dictionaryValueForKey(item, "content");
    const std::string text = QVSafety::stringValueForKey(item, "text", "");
    if (!content || text.empty()) return;
    // Kept until the button is tapped, when handleRightItemEvent reads it. A later valid item
    // replaces it together with the button.
    contentDictionary_ = *content;
    if (auto bar = navigationBar()) {
        bar->setRightBarItemOnlyText(
            text, QVTargetAction::make(self(), &QVWKWebViewController::handleRightItemEvent), type);
        if (bar->rightBarItem()) bar->rightBarItem()->setHidden(false);
    }
}

void QVWKWebViewController::handleLoadJsCommand(const std::string& argument) {
    auto object = platform::Json::parse(argument);
    // An unreadable argument becomes an empty object. Its linkUrl is then empty too, so the page
    // ends at the placeholder.
    jsDictionary_ = object && object->is_object() ? *object : nlohmann::json::object();
    const std::string jsId = QVSafety::stringValueForKey(jsDictionary_, "jsId", "");
    // The script is fetched while the page loads. Neither waits for the other, which is why the
    // script is looked at again only when it is due to run.
    if (!jsId.empty()) loadJsRequest(jsId);
    if (!model_) return;
    model_->requestUrl = QVSafety::stringValueForKey(jsDictionary_, "linkUrl", "");
    handleUrlAppendParameters();
}

void QVWKWebViewController::loadJsRequest(const std::string& jsId) {
    // Without a login nothing is fetched, and a script kept from before is left as it is.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    auto request = QVWebviewLoadJsRequest::initWithJsId(jsId);
    std::weak_ptr<QVWKWebViewController> weak = self();
    request->startRequestWithCompletionBlock(
        [weak, request](bool failed, std::shared_ptr<QVBaseResponse> response,
                        std::optional<QVRequestError> error) {
            auto strong = weak.lock();
            if (!strong) return;
            strong->hiddenLoadingAnimation();
            if (failed) {
                // An account kicked offline gets no toast here.
                if (error && !QVPortMgr::isKickedOffline(error->code()))
                    strong->showTextToastView(error->messageForError());
                return;
            }
            strong->handleLoadJsData(response ? response->data() : std::nullopt);
        });
}

void QVWKWebViewController::handleLoadJsData(const std::optional<nlohmann::json>& data) {
    auto parser = QVWebViewLoadJsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto item = parser->loadJsItem();
    std::optional<std::string> script = item ? item->script() : std::nullopt;
    const std::string expected = QVSafety::stringValueForKey(jsDictionary_, "encryptCode", "");
    // The script is kept only if its digest equals the encryptCode of the loadJs command. A
    // missing script or an empty code counts as a mismatch and drops any script held before.
    if (script && !expected.empty() && QVWebScriptDigest(*script) == expected) {
        jsCode_ = script;
        if (model_) model_->isLoadJs = true;
    } else {
        jsCode_.reset();
    }
}

// Runs the fetched script once after a delay, if a matching script or host has armed it. It is
// called when an issued load has finished.
void QVWKWebViewController::runPageScriptIfArmed() {
    if (!model_ || !model_->isLoadJs) return;
    // Disarmed before the wait, so one arming runs the script at most once, even if another page
    // finishes meanwhile.
    model_->isLoadJs = false;
    // The delay is in seconds and depends on the host shown now, not on the one asked for.
    const double delay = hostOf(webView()->URL()) == kSlowBankHost ? 3.0 : 1.0;
    std::weak_ptr<QVWKWebViewController> weak = self();
    platform::RunLoop::main().postDelayed(delay, [weak] {
        auto strong = weak.lock();
        // Checked at the end of the wait, because the script may have arrived or been dropped in
        // the meantime.
        if (strong && strong->jsCode_) strong->webView()->evaluateJavaScript(*strong->jsCode_);
    });
}

void QVWKWebViewController::webView_decidePolicyForNavigationResponse_decisionHandler(
    WebView&, const NavigationResponse& response,
    std::function<void(NavigationResponsePolicy)> decisionHandler) {
    // A server's error page is no page of the service: the failure is shown instead.
    if (response.forMainFrame && response.statusCode >= 400) {
        // Cancelling the response ends the load as a failure, and the failure handler reads this
        // number. A 404 becomes the page that cannot be opened, a 503 the network failure with a
        // retry.
        refusedStatus_ = response.statusCode;
        decisionHandler(NavigationResponsePolicy::Cancel);
        return;
    }
    decisionHandler(NavigationResponsePolicy::Allow);
}

void QVWKWebViewController::webView_didFinishNavigation(WebView& web, const Navigation&) {
    QVToastView::sharedToastView()->hide();
    hideLoadFailure();
    // The web view moved by itself, by a link or a step back. handleLastUrlRequest issues the
    // matching load, and the title, the close button and the script are left to the end of that
    // load.
    if (!isCustomRequest_) {
        if (backFinishedBlock_) backFinishedBlock_();
        return;
    }
    // A failed load may have made the web view transparent, so it is made visible again.
    web.setAlpha(1);
    isUserGesture_ = true;
    auto bar = navigationBar();
    if (bar) bar->setBarTitle(web.title());
    // The first page only uses up the flag. From the second on a close button is added, once, and
    // the back button is narrowed beside it.
    if (firstIn_) {
        firstIn_ = false;
    } else if (bar && !bar->closeBarItem()) {
        if (auto width = bar->leftBarItemWidthConstraint()) width->setConstant(35);
        bar->setCloseBarItemTarget(
            QVTargetAction::make(self(), &QVWKWebViewController::handleBarCloseEvent));
        handleNavigationBarStyle();
    }
    runPageScriptIfArmed();
}

// Drops the last entry and loads the one before it again. It needs at least two entries, which
// both callers check, since back() on an empty list is undefined.
void QVWKWebViewController::handleGoBackToPreviousEntry() {
    savePageClosed(model_ ? model_->requestUrl : "");
    requestArray_.pop_back();
    mutableURLRequest_ = requestArray_.back();
    loadIssued(*mutableURLRequest_);
    savePageOpened(mutableURLRequest_->url);
}

void QVWKWebViewController::handleLastUrlRequest() {
    // Both flags are set before the load below, so that its end is handled as an issued load and
    // does not come back here.
    isCustomRequest_ = true;
    isUserGesture_ = false;
    if (requestArray_.size() < 2) {
        model_->requestUrl = latestUrlString_;
        handleFinalUrlFormated();
        return;
    }
    // Landing on the entry before the last counts as a step back. With entries A and B, arriving
    // at A drops B and reloads A, while arriving at C adds C as a third entry.
    if (latestUrlString_ == requestArray_[requestArray_.size() - 2].url) {
        handleGoBackToPreviousEntry();
        return;
    }
    model_->requestUrl = latestUrlString_;
    handleFinalUrlFormated();
}

void QVWKWebViewController::webView_didFailNavigation_withError(WebView& web, const Navigation&,
                                                                const platform::Error& error) {
    QVToastView::sharedToastView()->hide();
    // Only a cancelled load is followed up, using the address the web view now reports. For other
    // errors nothing happens beyond hiding the indicator.
    if (error.code != platform::URLErrorCancelled || !model_) return;
    if (requestArray_.size() < 2) {
        model_->requestUrl = web.URL();
        handleFinalUrlFormated();
    } else if (web.URL() == requestArray_[requestArray_.size() - 2].url) {
        handleGoBackToPreviousEntry();
    } else {
        model_->requestUrl = web.URL();
        handleFinalUrlFormated();
    }
    // Set after the calls above: a load issued there may have passed the policy while
    // isUserGesture_ was still true, which clears isCustomRequest_.
    isCustomRequest_ = true;
    isUserGesture_ = false;
    handleNavigationBarStyle();
}

// The swipe leaves the whole screen, so it is allowed only on the first page, where the back
// button does the same. On later pages it is off, and forbiddenNavigationGesture keeps it off on
// the first page too.
void QVWKWebViewController::handleNavigationBarStyle() {
    const bool firstPage = !requestArray_.empty() && requestArray_.back().url == firstUrlString_;
    if (firstPage && !(model_ && model_->forbiddenNavigationGesture)) {
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    } else {
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    }
}

void QVWKWebViewController::webView_didFailProvisionalNavigation_withError(
    WebView& web, const Navigation&, const platform::Error& error) {
    QVToastView::sharedToastView()->hide();
    // A failed move by the web view itself is ignored here, and the page stays as it was.
    if (!isCustomRequest_) return;
    isUserGesture_ = false;
    web.setAlpha(0);
    // Read and cleared together, so one server answer explains one failure only.
    const long refused = refusedStatus_;
    refusedStatus_ = 0;
    // Status 0 stands for no network and is tested first, so it decides the display whatever the
    // error code says.
    if (QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus() == 0) {
        std::weak_ptr<QVWKWebViewController> weak = self();
        QVNetWorkBadView::sharedNetWorkBadViewWithText("")->showInView(view(), [weak](auto&&...) {
            if (auto strong = weak.lock()) strong->handleWebViewRequest();
        });
        failureShownOnScreen();
    } else if (error.domain == platform::kURLErrorDomain &&
               error.code == platform::URLErrorCancelled) {
        // Replaced by a newer load, which reports for itself.
    } else if (error.code == kURLErrorUnsupportedURL ||
               (error.domain == kWebKitErrorDomain &&
                error.code == kWebKitErrorFrameLoadInterrupted && refused < 500)) {
        // No web page there (a refused redirect, or the server has no such page).
        showUnopenablePage();
    } else {
        showNetworkFailure(kPageLoadFailedText);
    }
    // A failed first page uses up the flag too, so the next page that finishes gets the close
    // button.
    if (firstIn_) {
        firstIn_ = false;
    } else {
        handleNavigationBarStyle();
    }
}

void QVWKWebViewController::showNetworkFailure(const std::string& text) {
    QVToastView::sharedToastView()->hide();
    std::weak_ptr<QVWKWebViewController> weak = self();
    // The retry loads mutableURLRequest_ again through handleWebViewRequest, so no entry is added.
    QVNetWorkBadView::sharedNetWorkBadViewWithText(text)->showInView(view(), [weak](auto&&...) {
        if (auto strong = weak.lock()) strong->handleWebViewRequest();
    });
    failureShownOnScreen();
}

void QVWKWebViewController::showUnopenablePage() {
    QVToastView::sharedToastView()->hide();
    // Hides the blank or old page behind the message; a later load that finishes makes the web
    // view visible again.
    webView()->setAlpha(0);
    if (emptyLinkLabel_) {
        emptyLinkLabel_->setText(kUnopenablePageText);
        emptyLinkLabel_->setHidden(false);
    }
    if (emptyLinkImageView_) emptyLinkImageView_->setHidden(false);
    failureShownOnScreen();
}

void QVWKWebViewController::failureShownOnScreen() {
    // Tells hideLoadFailure that there is something to remove, and the back button that the last
    // entry is not the page in the web view.
    failureShown_ = true;
    auto bar = navigationBar();
    if (!bar) return;
    // The failure view was added above the bar and would otherwise cover the way back.
    view()->bringSubviewToFront(bar);
    // Never an empty title over a failure.
    if (bar->barTitle().empty())
        bar->setBarTitle(model_ && !model_->titleName.empty() ? model_->titleName : KQVQuillmoor);
}

void QVWKWebViewController::hideLoadFailure() {
    if (!failureShown_) return;
    failureShown_ = false;
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    // The network view is shared by all screens, so it is hidden only while it sits in this one.
    if (bad->superview().get() == view().get()) bad->hide();
    if (emptyLinkLabel_) {
        emptyLinkLabel_->setHidden(true);
        // showUnopenablePage changes the text of this label, so the text for an empty link is put
        // back.
        emptyLinkLabel_->setText(kEmptyLinkText);
    }
    if (emptyLinkImageView_) emptyLinkImageView_->setHidden(true);
}

// Replaces the web screens on the root stack with a fresh one that opens the latest address again
// after the login. Other screens keep their places.
void QVWKWebViewController::handleH5LoginSuccessNotification() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = QVBaseLibCommon::addPublicParagrams(latestUrlString_);
    // Marks the new screen so that the loop below keeps it while removing the other web screens.
    model->webViewControllerType = 1;
    model->navigationUIType = model_ ? model_->navigationUIType : 0;
    auto fresh = initWithNibName();
    fresh->setWebViewModel(model);
    // Asking for the view makes it load, so the page request starts before the screen is pushed.
    fresh->view();
    root->pushViewController(fresh, true);
    std::vector<std::shared_ptr<ViewController>> kept;
    for (const auto& vc : root->viewControllers()) {
        auto web = std::dynamic_pointer_cast<QVWKWebViewController>(vc);
        if (web && !(web->webViewModel() && web->webViewModel()->webViewControllerType == 1))
            continue;
        kept.push_back(vc);
    }
    // Done after the push and without animation, so the user sees a single change of screen and
    // going back skips the removed pages.
    root->setViewControllers(kept, false);
}
