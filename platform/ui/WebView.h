#pragma once
// A stand-in for the phone's web view. It loads pages over HTTP (HttpClient), reads each
// page's <title> and links with libxml2's HTML parser, draws the page's text and pictures
// (the safe subset of HtmlText.h, in a scroll view sized to the content, links tappable
// where they are drawn) and reports navigations to its navigation delegate. It runs no
// script: evaluateJavaScript answers from a table that tests and the simulator fill.
//
// Guarantees:
//  - Main thread only. The navigation delegate is held weakly.
//  - Every navigation (a load the app asks for, a link the driver taps, a server redirect,
//    going back or forward, a frame of a loaded page) first asks
//    webView_decidePolicyForNavigationAction_decisionHandler. The decision may come later;
//    only the first answer counts. Cancel ends it silently.
//  - An allowed main-frame navigation then reports, in order: didStartProvisionalNavigation;
//    either didFailProvisionalNavigation (transport failure, a redirect the policy
//    cancelled, an unsupported scheme, or a newer navigation or stopLoading replacing it:
//    URLErrorCancelled) or didCommitNavigation, the URL and title changes, the frames'
//    policy questions, didFinishNavigation. An HTTP error status still commits (the
//    server's error page is shown).
//  - Redirects are followed by the HTTP layer; the policy is asked about the final URL
//    before the page commits (the request to it has been made by then).
//  - A loaded page's response (status, type) is then judged by
//    webView_decidePolicyForNavigationResponse_decisionHandler; Cancel fails the
//    navigation with WebKitErrorFrameLoadInterrupted instead of committing it.
//  - Drawing: a committed page is read and drawn at once when it is small. A large one
//    commits (didCommitNavigation, the URL change) and is then read on a background queue:
//    its links, title, frames' policy questions and didFinishNavigation follow, in that
//    order, on the main loop when the reading comes back (dropped if a newer page has
//    committed or the web view is gone). Its views are made kViewsPerSlice per main-loop
//    task and laid out in slices of a few milliseconds, so no main-loop task grows with
//    the page. Pictures are fetched (through the page loader)
//    only from the page's own origin, decoded off the main loop and drawn when they come;
//    pictures elsewhere are never fetched. A newer page drops all work of the older one.
//  - Frames (<iframe src>) are only judged, never loaded.
//  - Completions (evaluateJavaScript, website-data removal) are posted to the main run
//    loop, never called inside the call.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/View.h"

namespace platform::ui {

class WebView;
class ScrollView;

inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorFrameLoadInterrupted = 102;
inline constexpr const char* kWKErrorDomain = "WKErrorDomain";
inline constexpr long kWKErrorJavaScriptResultTypeIsUnsupported = 5;
inline constexpr long kURLErrorUnsupportedURL = -1002;

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReturnCacheDataElseLoad
};

struct URLRequest {
    URLRequest() = default;
    explicit URLRequest(std::string u) : url(std::move(u)) {}
    std::string url;
    double timeoutInterval = 60;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    std::vector<std::pair<std::string, std::string>> headers;
};

enum class NavigationType {
    LinkActivated,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other
};
enum class NavigationActionPolicy { Cancel, Allow };
enum class NavigationResponsePolicy { Cancel, Allow };

struct FrameInfo {
    bool mainFrame = true;
    URLRequest request;
};

struct NavigationAction {
    URLRequest request;
    NavigationType navigationType = NavigationType::Other;
    std::optional<FrameInfo> sourceFrame;
    // Absent for a link that opens a new window (target="_blank").
    std::optional<FrameInfo> targetFrame;
};

// One navigation, as the delegate sees it (compared by identity).
struct Navigation {
    std::uint64_t id = 0;
};

struct WebLink {
    std::string href;  // resolved against the page's URL
    std::string text;  // the link's text, whitespace collapsed
    std::string target;
};

// The web view's history.
struct BackForwardItem {
    std::string url;
    std::string title;
};

// What answered a main-frame navigation, before it commits.
struct NavigationResponse {
    bool forMainFrame = true;
    std::string url;
    long statusCode = 0;
    std::string mimeType;  // the Content-Type without parameters
};

class WebViewNavigationDelegate {
  public:
    virtual ~WebViewNavigationDelegate() = default;
    virtual void webView_decidePolicyForNavigationAction_decisionHandler(
        WebView& webView, const NavigationAction& action,
        std::function<void(NavigationActionPolicy)> decisionHandler) {
        (void)webView, (void)action;
        decisionHandler(NavigationActionPolicy::Allow);
    }
    virtual void webView_decidePolicyForNavigationResponse_decisionHandler(
        WebView& webView, const NavigationResponse& response,
        std::function<void(NavigationResponsePolicy)> decisionHandler) {
        (void)webView, (void)response;
        decisionHandler(NavigationResponsePolicy::Allow);
    }
    virtual void webView_didStartProvisionalNavigation(WebView& webView,
                                                       const Navigation& navigation) {
        (void)webView, (void)navigation;
    }
    virtual void webView_didReceiveServerRedirectForProvisionalNavigation(
        WebView& webView, const Navigation& navigation) {
        (void)webView, (void)navigation;
    }
    virtual void webView_didFailProvisionalNavigation_withError(WebView& webView,
                                                                const Navigation& navigation,
                                                                const Error& error) {
        (void)webView, (void)navigation, (void)error;
    }
    virtual void webView_didCommitNavigation(WebView& webView, const Navigation& navigation) {
        (void)webView, (void)navigation;
    }
    virtual void webView_didFinishNavigation(WebView& webView, const Navigation& navigation) {
        (void)webView, (void)navigation;
    }
    virtual void webView_didFailNavigation_withError(WebView& webView, const Navigation& navigation,
                                                     const Error& error) {
        (void)webView, (void)navigation, (void)error;
    }
};

// What a page load brings back.
struct PageLoadResult {
    long statusCode = 0;
    std::string finalURL;     // after redirects
    std::string contentType;  // the Content-Type header
    std::string body;
    std::optional<Error> error;
};
// Fetches a page (or one of its pictures) and calls back once, on the main run loop.
using PageLoader = std::function<void(const URLRequest&, const std::string& userAgent,
                                      std::function<void(PageLoadResult)>)>;

class WebView : public View {
  public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    std::shared_ptr<WebViewNavigationDelegate> navigationDelegate() const {
        return delegate_.lock();
    }
    void setNavigationDelegate(std::weak_ptr<WebViewNavigationDelegate> d) {
        delegate_ = std::move(d);
    }

    // ---- Loading
    std::shared_ptr<Navigation> loadRequest(const URLRequest& request);
    std::shared_ptr<Navigation> loadHTMLString(const std::string& html, const std::string& baseURL);
    std::shared_ptr<Navigation> reload();
    void stopLoading();
    bool isLoading() const;
    // The page's address and title (empty before the first commit / without <title>).
    const std::string& URL() const { return url_; }
    const std::string& title() const { return title_; }
    // Observers of the two properties (the phone's key-value observation); nullptr removes.
    void setTitleChangeHandler(std::function<void(WebView&)> h) { onTitle_ = std::move(h); }
    void setURLChangeHandler(std::function<void(WebView&)> h) { onURL_ = std::move(h); }
    const std::string& customUserAgent() const { return customUserAgent_; }
    void setCustomUserAgent(std::string ua) { customUserAgent_ = std::move(ua); }
    bool allowsBackForwardNavigationGestures() const { return backForwardGestures_; }
    void setAllowsBackForwardNavigationGestures(bool v) { backForwardGestures_ = v; }

    // ---- History
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const {
        return index_ >= 0 && index_ + 1 < static_cast<long>(history_.size());
    }
    std::shared_ptr<Navigation> goBack();
    std::shared_ptr<Navigation> goForward();
    const std::vector<BackForwardItem>& backForwardList() const { return history_; }
    long currentHistoryIndex() const { return index_; }

    // ---- The page (the driver reads and taps these)
    const std::vector<WebLink>& links() const { return links_; }
    const std::string& pageHTML() const { return html_; }
    // A tap on a link of the current page: a navigation of type LinkActivated.
    std::shared_ptr<Navigation> tapLink(const WebLink& link);
    // The first link whose text or href equals `textOrHref`.
    std::shared_ptr<Navigation> tapLink(const std::string& textOrHref);

    // ---- What is drawn
    // How many of the page's views one main-loop task makes at most.
    static constexpr std::size_t kViewsPerSlice = 64;
    // The scroll view the page is drawn in; its content size follows the drawn page.
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    // The current page as drawn (empty before the first commit and while a large page is
    // being prepared).
    const HtmlDocument& document() const { return document_; }
    // Whether the current page is laid out whole (pictures may still be coming).
    bool isDrawingComplete() const { return drawingComplete_; }
    // The views that draw the page's blocks, in document order (labels and image views).
    const std::vector<std::shared_ptr<View>>& contentViews() const { return contentViews_; }
    // The link drawn at a point of the web view (its own coordinates), none elsewhere.
    std::optional<std::string> linkAtPoint(Point point) const;

    // ---- Script
    using ScriptCompletion =
        std::function<void(const nlohmann::json& result, const std::optional<Error>& error)>;
    // Records the script; answers from the table (exact text first, then the longest
    // prefix entry). "navigator.userAgent" answers the custom user agent when one is set.
    // A script without an answer completes with a null result and a WKErrorDomain error.
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion = nullptr);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    static void setScriptAnswer(const std::string& script, nlohmann::json result,
                                bool isPrefix = false);
    static void clearScriptAnswers();

    // ---- Process-wide
    // Replaces how pages are fetched (nullptr: HttpClient::shared()).
    static void setPageLoader(PageLoader loader);
    // The user agent the platform's web view reports without a custom one.
    static const std::string& defaultUserAgent();
    // Forgets the script table, the page loader and the data store's record (tests and
    // the simulator's relaunch).
    static void resetSharedState();

    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;
    void layoutSubviews() override;
    // A tap on a drawn link follows it.
    void touchesEnded(const std::vector<Touch>& touches) override;
    void init() override;

  private:
    struct Pending;
    std::shared_ptr<Navigation> startNavigation(NavigationAction action, NavigationType type,
                                                long historyTarget,
                                                std::optional<std::string> html);
    void decided(const std::shared_ptr<Pending>& p, NavigationActionPolicy policy);
    void loaded(const std::shared_ptr<Pending>& p, PageLoadResult result);
    void commit(const std::shared_ptr<Pending>& p, const std::string& url, const std::string& html,
                const std::string& charset);
    void respond(const std::shared_ptr<Pending>& p, const std::string& url,
                 std::shared_ptr<PageLoadResult> body);
    void failProvisional(const std::shared_ptr<Pending>& p, const Error& e);
    void finishCommit(const std::shared_ptr<Pending>& p, const std::string& url,
                      const std::optional<std::string>& title);
    std::uint64_t startDrawing(const std::string& url);
    void setPageSize(Size size);
    void showDocument(HtmlDocument document);
    void createViews(std::uint64_t generation);
    // Hangs the placed page views near the part in sight under the page view, takes the
    // others out (they stay in contentViews_ with their frames).
    void attachViewsInSight();
    void layoutBlocks(std::size_t from, std::uint64_t generation);
    void layoutBlocks(std::size_t from, std::uint64_t generation, std::uint64_t pass);
    void loadImages();
    void setTitleValue(const std::string& t);
    void setURLValue(const std::string& u);

    std::weak_ptr<WebViewNavigationDelegate> delegate_;
    std::string url_, title_, html_;
    std::vector<WebLink> links_;
    std::vector<std::string> frames_;
    std::string customUserAgent_;
    bool backForwardGestures_ = false;
    std::vector<BackForwardItem> history_;
    long index_ = -1;
    std::vector<std::string> scripts_;
    std::shared_ptr<Pending> provisional_;
    std::function<void(WebView&)> onTitle_, onURL_;
    std::shared_ptr<bool> alive_;

    std::shared_ptr<ScrollView> scrollView_;
    HtmlDocument document_;
    std::string drawnURL_;
    std::shared_ptr<View> pageView_;  // holds contentViews_
    std::vector<std::shared_ptr<View>> contentViews_;
    std::uint64_t drawGeneration_ = 0;
    std::uint64_t layoutPass_ = 0;
    bool drawingComplete_ = true;
    std::size_t laidOut_ = 0;  // blocks placed by the current layout pass
    double laidOutWidth_ = -1;
    double layoutY_ = 0;
    double lastSpaceAfter_ = 0;
};

// The store of cookies, caches and local storage shared by every web view.
class WebsiteDataStore {
  public:
    static WebsiteDataStore& defaultDataStore();
    static std::vector<std::string> allWebsiteDataTypes();

    struct Removal {
        std::vector<std::string> types;
        double modifiedSince = 0;  // seconds since 1970
    };
    // Records the removal; the completion is posted to the main run loop.
    void removeDataOfTypes(const std::vector<std::string>& types, double modifiedSince,
                           std::function<void()> completion = nullptr);
    const std::vector<Removal>& removals() const { return removals_; }
    void reset() { removals_.clear(); }

  private:
    std::vector<Removal> removals_;
};

}  // namespace platform::ui
