#pragma once
// The in-app browser. It adds the user's and the public parameters to the service's own
// URLs, names the app in the user agent, keeps its own history of the requests it issued
// (the bar's back item walks it), shows the page title, offers a share or page-defined right
// item, reopens its page after a login started from a page, runs a verified page script,
// and records page views.
//
// Navigation policy: every navigation is judged synchronously, exactly once, before any
// action runs. Only pages whose host is on the allow-list load (QVH5DomainNameMgr, by host).
// Bridge commands ("qvapp::<command>::<argument>...") are never loaded: they are cancelled
// and, only when the page that sends them is on an allowed host, turned into native actions
// (QVWebViewJSCallBack, or the container's own back, right item and page script).
//
// A load that fails never leaves a blank page or a spinning indicator: without a network or
// after a transport or server failure the network-error view offers a reload; a page that
// cannot be opened (an address that is no web page, a host off the allow-list, a page the
// server does not have) shows the empty-link state with its reason. The bar's back item
// stays usable and, after a later page failed, returns to the page before it.
//
// Main thread only. Made by the factory registered under its class name with QVAppRoutes
// (QVWKWebViewController::registerWebViewControllerFactory).

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

inline constexpr const char KQVQuillmoor[] = "橙木舟";

class QVWKWebViewController : public QVBaseViewController,
                              public platform::ui::WebViewNavigationDelegate {
  public:
    // Made from its layout file "QVWKWebViewController"; observes the web-login broadcast.
    static std::shared_ptr<QVWKWebViewController> initWithNibName();
    // Makes QVBaseUICommon::showWebViewController open this container.
    static void registerWebViewControllerFactory();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setWebViewModel(std::shared_ptr<QVWebViewModel> model) { model_ = std::move(model); }
    std::shared_ptr<QVWebViewModel> webViewModel() const { return model_; }

    // Loads the model's requestUrl through the load path.
    void handleUrlAppendParameters();
    void handleBarBackEvent(QVSender sender);
    void handleBarCloseEvent(QVSender sender);
    void handleRightItemEvent(QVSender sender);
    void handleShareInfoEvent(QVSender sender);
    void loadJsRequest(const std::string& jsId);
    void handleLoadJsData(const std::optional<nlohmann::json>& data);
    void handleH5LoginSuccessNotification();

    // Navigation delegate.
    void webView_decidePolicyForNavigationAction_decisionHandler(
        platform::ui::WebView& webView, const platform::ui::NavigationAction& action,
        std::function<void(platform::ui::NavigationActionPolicy)> decisionHandler) override;
    void webView_decidePolicyForNavigationResponse_decisionHandler(
        platform::ui::WebView& webView, const platform::ui::NavigationResponse& response,
        std::function<void(platform::ui::NavigationResponsePolicy)> decisionHandler) override;
    void webView_didFinishNavigation(platform::ui::WebView& webView,
                                     const platform::ui::Navigation& navigation) override;
    void webView_didFailProvisionalNavigation_withError(platform::ui::WebView& webView,
                                                        const platform::ui::Navigation& navigation,
                                                        const platform::Error& error) override;
    void webView_didFailNavigation_withError(platform::ui::WebView& webView,
                                             const platform::ui::Navigation& navigation,
                                             const platform::Error& error) override;

    std::shared_ptr<platform::ui::WebView> webView();
    const std::vector<platform::ui::URLRequest>& requestArray() const { return requestArray_; }
    const std::string& firstUrlString() const { return firstUrlString_; }
    const std::string& latestUrlString() const { return latestUrlString_; }
    bool isCustomRequest() const { return isCustomRequest_; }
    bool isUserGesture() const { return isUserGesture_; }
    const nlohmann::json& contentDictionary() const { return contentDictionary_; }
    const nlohmann::json& jsDictionary() const { return jsDictionary_; }
    const std::optional<std::string>& jsCode() const { return jsCode_; }
    // The share data carried in the URL after "##"; none until a URL brought one.
    std::shared_ptr<QVShareInfo> shareInfo() const { return shareInfo_; }
    // The request being loaded or last loaded by the container.
    const std::optional<platform::ui::URLRequest>& mutableURLRequest() const {
        return mutableURLRequest_;
    }
    // The first page has not yet finished or failed.
    bool firstIn() const { return firstIn_; }
    // Runs when a navigation the container did not issue finishes (set in viewDidLoad).
    const std::function<void()>& backFinishedBlock() const { return backFinishedBlock_; }
    std::shared_ptr<platform::ui::ImageView> emptyLinkImageView() const {
        return emptyLinkImageView_;
    }
    std::shared_ptr<platform::ui::Label> emptyLinkLabel() const { return emptyLinkLabel_; }
    // A failed load is shown (the network-error view or the empty-link state).
    bool isShowingLoadFailure() const { return failureShown_; }

    // The page-view name of a URL: cut before "?userId", else before "&userId".
    static std::string pageNameForUrl(const std::string& url);
    // "qvapp::..." split after percent-decoding; none when it does not decode.
    static std::optional<std::vector<std::string>> splitBridgeUrl(const std::string& url);

  private:
    void handleFinalUrlFormated();
    void handleWebViewUrlRequest();
    void handleWebViewRequest();
    void handleLastUrlRequest();
    void handleGoBackToPreviousEntry();
    void handleNavigationBarStyle();
    void handleBridgeCommand(const std::vector<std::string>& parts);
    void handleRightItems(const std::string& argument);
    void handleLoadJsCommand(const std::string& argument);
    void runPageScriptIfArmed();
    void loadIssued(const platform::ui::URLRequest& request);
    void showNetworkFailure(const std::string& text);
    void showUnopenablePage();
    void failureShownOnScreen();
    void hideLoadFailure();
    std::shared_ptr<QVWKWebViewController> self();

    std::shared_ptr<QVWebViewModel> model_;
    std::shared_ptr<platform::ui::WebView> webView_;
    std::vector<platform::ui::URLRequest> requestArray_;
    std::optional<platform::ui::URLRequest> mutableURLRequest_;
    std::string firstUrlString_;
    std::string latestUrlString_;
    bool isCustomRequest_ = false;
    bool isUserGesture_ = false;
    bool firstIn_ = false;
    std::function<void()> backFinishedBlock_;
    std::shared_ptr<QVShareInfo> shareInfo_;
    nlohmann::json contentDictionary_ = nlohmann::json::object();
    nlohmann::json jsDictionary_ = nlohmann::json::object();
    std::optional<std::string> jsCode_;
    std::shared_ptr<platform::ui::ImageView> emptyLinkImageView_;
    std::shared_ptr<platform::ui::Label> emptyLinkLabel_;
    bool issuingLoad_ = false;  // the policy is judging the container's own load
    long refusedStatus_ = 0;    // the HTTP status of the response refused last
    bool failureShown_ = false;
};
