/*
 * Fetches pages, asks the delegate's policy about them and draws them as labels and image views in
 * a scroll view, without running any script. A navigation goes from startNavigation through
 * decided, the loader, loaded and respond to commit; provisional_ holds the one in progress, and a
 * late answer for another is dropped. Commit opens a new drawing generation, after which views,
 * layout and pictures arrive in separate main-loop tasks that stop once drawGeneration_ has moved
 * on. Deferred callbacks capture a raw this together with a weak copy of alive_, which they test
 * first.
 */
#include "platform/ui/WebView.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {

// The web view's scroll view: it tells the web view when the page moves under it.
class WebPageScrollView : public ScrollView {
  public:
    using ScrollView::ScrollView;
    std::function<void()> onScroll;

  protected:
    void contentOffsetDidChange() override {
        ScrollView::contentOffsetDidChange();
        // The handler is set after construction, so it may still be empty here.
        if (onScroll) onScroll();
    }
};

URLRequest requestFor(const std::string& url) {
    URLRequest r;
    r.url = url;
    return r;
}

struct ScriptAnswer {
    nlohmann::json result;
    // When true, the table key answers every script that starts with it, not just the identical
    // one.
    bool prefix = false;
};

std::map<std::string, ScriptAnswer>& scriptTable() {
    static std::map<std::string, ScriptAnswer> t;
    return t;
}

// An empty slot means httpLoad. The slot is read at the start of a load, so a new loader applies
// from the next load on.
PageLoader& pageLoaderSlot() {
    static PageLoader l;
    return l;
}

// Counted for the whole process, so navigations of two web views do not share an id.
std::uint64_t nextNavigationId = 1;

// Larger pages are read off the main loop (the title, links and blocks of a page this size
// take well under a millisecond).
constexpr std::size_t kParseOnMainLimit = 8 * 1024;
// One layout slice on the main loop stops after this long (well inside a 16 ms frame).
constexpr auto kLayoutSlice = std::chrono::milliseconds(6);
// Kept free on all four sides of the page.
constexpr double kPageMargin = 12;

HtmlStyle styleFor(const std::string& url, const std::string& charset) {
    HtmlStyle style;
    style.baseURL = url;
    style.encoding = charset;
    return style;
}

std::string mimeTypeOf(const std::string& contentType) {
    auto semi = contentType.find(';');
    // Without a semicolon find gives npos and the whole text is kept. "Text/HTML ; charset=utf-8"
    // is cut to "Text/HTML ", loses its trailing space and ends as "text/html".
    std::string t = contentType.substr(0, semi);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 may have.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
}

std::string collapseWhitespace(const std::string& s) {
    std::string out;
    bool space = false;
    for (unsigned char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A gap is only noted here and written when the next visible byte arrives, so gaps at
            // the start and end vanish and inner ones become one space: "  a \n b " gives "a b".
            // Bytes above 127 pass unchanged, which keeps UTF-8 sequences whole.
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string webSchemeOf(const std::string& url) {
    auto colon = url.find(':');
    // No colon means no scheme, and the empty result matches none of the schemes the callers
    // compare with.
    if (colon == std::string::npos) return {};
    return lower(url.substr(0, colon));
}

std::string charsetOf(const std::string& contentType) {
    auto l = lower(contentType);
    auto p = l.find("charset=");
    if (p == std::string::npos) return {};
    // The search runs on the lower-cased copy, but the value is cut from the original, where the
    // same offset holds because the length is unchanged. From text/html; Charset="UTF-8" the eight
    // characters of the key are skipped and the quotes dropped, leaving UTF-8.
    std::string c = contentType.substr(p + 8);
    auto end = c.find_first_of("; ");
    if (end != std::string::npos) c = c.substr(0, end);
    c.erase(std::remove(c.begin(), c.end(), '"'), c.end());
    return c;
}

std::string resolve(const std::string& href, const std::string& base) {
    xmlChar* r = xmlBuildURI(reinterpret_cast<const xmlChar*>(href.c_str()),
                             reinterpret_cast<const xmlChar*>(base.c_str()));
    // An address that cannot be combined is used as it stands. Otherwise pic.png on a page at path
    // /a/b.html becomes /a/pic.png on the same host.
    if (!r) return href;
    std::string out(reinterpret_cast<const char*>(r));
    xmlFree(r);
    return out;
}

std::string attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    // A missing attribute and an empty one give the same empty string, so callers cannot tell them
    // apart. The text belongs to the caller and must go back through xmlFree.
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

std::string textOf(xmlNode* n) {
    // The content of all descendants is joined, so a link whose text is partly bold still reads as
    // one string.
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return collapseWhitespace(s);
}

// A page that was replaced, freed kViewsPerSlice views and blocks per main-loop task.
struct RetiredPage {
    std::vector<std::shared_ptr<View>> views;
    std::vector<HtmlBlock> blocks;
    std::vector<WebLink> links;
};

// Takes up to kViewsPerSlice entries from each list per call, the first slice at once in the
// caller. If the slice were 100, a list of 250 would take three calls.
void freeInSlices(std::shared_ptr<RetiredPage> page) {
    for (std::size_t n = 0; n < WebView::kViewsPerSlice && !page->views.empty(); ++n)
        page->views.pop_back();
    for (std::size_t n = 0; n < WebView::kViewsPerSlice && !page->blocks.empty(); ++n)
        page->blocks.pop_back();
    for (std::size_t n = 0; n < WebView::kViewsPerSlice && !page->links.empty(); ++n)
        page->links.pop_back();
    if (page->views.empty() && page->blocks.empty() && page->links.empty()) return;
    // The pointer is moved into the task, so the chain of tasks alone keeps the page and the last
    // one releases it.
    RunLoop::main().post([page = std::move(page)]() mutable { freeInSlices(std::move(page)); });
}

struct ParsedPage {
    // Set by the first title element even if that is empty, so a later one, such as a title inside
    // a drawing, does not replace it.
    std::optional<std::string> title;
    std::vector<WebLink> links;
    std::vector<std::string> frames;
};

// Reads the title, the links and the frames; nothing of the page runs and nothing is
// fetched (no network, no entities from outside).
ParsedPage parsePage(const std::string& html, const std::string& url, const std::string& charset) {
    ParsedPage page;
    if (html.empty()) return page;
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // A charset given by the caller is used for decoding; without one the bytes are read as UTF-8.
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), url.c_str(),
                                    charset.empty() ? "UTF-8" : charset.c_str(), options);
    if (!doc) return page;
    std::string base = url;
    // An explicit stack instead of recursion, so deeply nested markup cannot use up the call
    // stack.
    std::vector<xmlNode*> stack;
    if (auto root = xmlDocGetRootElement(doc)) stack.push_back(root);
    // Document order: children are pushed in reverse.
    while (!stack.empty()) {
        xmlNode* n = stack.back();
        stack.pop_back();
        if (n->type == XML_ELEMENT_NODE && n->name) {
            std::string name = lower(reinterpret_cast<const char*>(n->name));
            if (name == "title" && !page.title) {
                page.title = textOf(n);
            } else if (name == "base") {
                // Links and frames that follow this element resolve against the new base; those
                // read earlier keep the one in force then.
                if (auto h = attr(n, "href"); !h.empty()) base = resolve(h, url);
            } else if (name == "a") {
                if (auto h = attr(n, "href"); !h.empty())
                    page.links.push_back(WebLink{resolve(h, base), textOf(n), attr(n, "target")});
            } else if (name == "iframe" || name == "frame") {
                auto src = attr(n, "src");
                // A frame without a source is still recorded, as the policy is asked about each
                // frame in finishCommit.
                page.frames.push_back(src.empty() ? "about:blank" : resolve(src, base));
            }
        }
        std::vector<xmlNode*> kids;
        for (xmlNode* c = n->children; c; c = c->next) kids.push_back(c);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    xmlFreeDoc(doc);
    return page;
}

// Has the shape of a PageLoader, so it stands in wherever none is set. From the request it takes
// the address, timeout and headers.
void httpLoad(const URLRequest& request, const std::string& userAgent,
              std::function<void(PageLoadResult)> done) {
    HttpRequest r;
    r.method = HttpMethod::Get;
    r.url = request.url;
    r.timeout = request.timeoutInterval;
    for (auto& [k, v] : request.headers) r.headers.set(k, v);
    // The request's own headers were copied first, so a User-Agent among them wins over the one
    // passed in.
    if (!r.headers.has("User-Agent")) r.headers.set("User-Agent", userAgent);
    HttpClient::shared().send(std::move(r), [done = std::move(done)](HttpResponse resp) {
        PageLoadResult out;
        // The status is handed on without being judged. loaded() looks at error alone, so a status
        // such as 404 does not by itself stop a page; the response policy can.
        out.statusCode = resp.statusCode;
        out.finalURL = resp.url;
        out.contentType = resp.headers.get("Content-Type").value_or("");
        out.body = resp.bodyText();
        out.error = resp.error;
        done(std::move(out));
    });
}

}  // namespace

// One navigation from the policy question to its commit or failure. It is shared by the callbacks
// that work on it, and its identity is what they compare with provisional_ to learn whether it is
// still the current one.
struct WebView::Pending {
    std::shared_ptr<Navigation> nav;
    NavigationAction action;
    long historyTarget = -1;  // >= 0: a move within the history (back, forward, reload)
    // Set for loadHTMLString: the text is committed as it is and nothing is fetched.
    std::optional<std::string> html;
    // Turns true with the first policy answer, so that a second answer from the delegate has no
    // effect.
    bool decided = false;
};

// The web view is the only strong owner of alive_, so the weak copies in callbacks expire when it
// is destroyed.
WebView::WebView() : alive_(std::make_shared<bool>(true)) {}
WebView::WebView(const Rect& frame) : View(frame), alive_(std::make_shared<bool>(true)) {}
WebView::~WebView() { *alive_ = false; }

void WebView::init() {
    View::init();
    auto scroll = View::make<WebPageScrollView>(bounds());
    std::weak_ptr<bool> alive = alive_;
    // The scroll view can outlive the web view if someone else holds it, so the handler tests the
    // token before it uses this.
    scroll->onScroll = [this, alive] {
        if (!alive.expired()) attachViewsInSight();
    };
    scrollView_ = scroll;
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setBackgroundColor(Color::clear());
    addSubview(scrollView_);
}

const std::string& WebView::defaultUserAgent() {
    static const std::string ua =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like "
        "Gecko) "
        "Mobile/15A372";
    return ua;
}

// An empty loader brings back httpLoad. Loads under way keep the loader they copied.
void WebView::setPageLoader(PageLoader loader) { pageLoaderSlot() = std::move(loader); }

void WebView::resetSharedState() {
    clearScriptAnswers();
    setPageLoader(nullptr);
    WebsiteDataStore::defaultDataStore().reset();
}

// The history target -1 makes commit append a new entry. The handle comes back even if the policy
// refuses, in which case no further delegate call follows for it.
std::shared_ptr<Navigation> WebView::loadRequest(const URLRequest& request) {
    NavigationAction a;
    a.request = request;
    a.navigationType = NavigationType::Other;
    a.targetFrame = FrameInfo{true, request};
    return startNavigation(std::move(a), NavigationType::Other, -1, std::nullopt);
}

std::shared_ptr<Navigation> WebView::loadHTMLString(const std::string& html,
                                                    const std::string& baseURL) {
    NavigationAction a;
    // The base address serves as the page's address: relative links resolve against it and it goes
    // into the history.
    a.request.url = baseURL.empty() ? "about:blank" : baseURL;
    a.targetFrame = FrameInfo{true, a.request};
    return startNavigation(std::move(a), NavigationType::Other, -1, html);
}

std::shared_ptr<Navigation> WebView::reload() {
    if (index_ < 0) return nullptr;
    NavigationAction a;
    // The history keeps addresses and titles, not page text, so the page is loaded again by its
    // address.
    a.request.url = history_[static_cast<std::size_t>(index_)].url;
    a.navigationType = NavigationType::Reload;
    a.targetFrame = FrameInfo{true, a.request};
    return startNavigation(std::move(a), NavigationType::Reload, index_, std::nullopt);
}

// index_ is not moved here but in commit, so a refused or failed step back leaves the history
// where it was. goForward works the same way.
std::shared_ptr<Navigation> WebView::goBack() {
    if (!canGoBack()) return nullptr;
    NavigationAction a;
    a.request.url = history_[static_cast<std::size_t>(index_ - 1)].url;
    a.navigationType = NavigationType::BackForward;
    a.targetFrame = FrameInfo{true, a.request};
    return startNavigation(std::move(a), NavigationType::BackForward, index_ - 1, std::nullopt);
}

std::shared_ptr<Navigation> WebView::goForward() {
    if (!canGoForward()) return nullptr;
    NavigationAction a;
    a.request.url = history_[static_cast<std::size_t>(index_ + 1)].url;
    a.navigationType = NavigationType::BackForward;
    a.targetFrame = FrameInfo{true, a.request};
    return startNavigation(std::move(a), NavigationType::BackForward, index_ + 1, std::nullopt);
}

std::shared_ptr<Navigation> WebView::tapLink(const WebLink& link) {
    if (webSchemeOf(link.href) == "javascript") return nullptr;  // scripts do not run here
    NavigationAction a;
    a.request.url = link.href;
    a.navigationType = NavigationType::LinkActivated;
    a.sourceFrame = FrameInfo{true, requestFor(url_)};
    // For _blank the target frame stays empty. The policy is still asked, but decided then goes no
    // further, so the delegate has to load the address itself if it wants it shown.
    if (lower(link.target) != "_blank") a.targetFrame = FrameInfo{true, a.request};
    return startNavigation(std::move(a), NavigationType::LinkActivated, -1, std::nullopt);
}

std::shared_ptr<Navigation> WebView::tapLink(const std::string& textOrHref) {
    for (auto& l : links_) {
        // The link is copied before the call because the delegate may load another page at once,
        // which replaces links_ while l still refers into it. The first match wins when several
        // links share a text.
        if (l.text == textOrHref || l.href == textOrHref) return tapLink(WebLink(l));
    }
    return nullptr;
}

// Ends the navigation in progress with a cancelled error. The loader itself is not told; its late
// answer is dropped in loaded(). A navigation still waiting for its policy answer is not
// provisional yet and is left alone.
void WebView::stopLoading() {
    if (auto p = provisional_)
        failProvisional(p, Error{kURLErrorDomain, URLErrorCancelled, "cancelled"});
}

bool WebView::isLoading() const { return provisional_ != nullptr; }

std::shared_ptr<Navigation> WebView::startNavigation(NavigationAction action, NavigationType type,
                                                     long historyTarget,
                                                     std::optional<std::string> html) {
    (void)type;
    auto p = std::make_shared<Pending>();
    p->nav = std::make_shared<Navigation>(Navigation{nextNavigationId++});
    p->action = std::move(action);
    p->historyTarget = historyTarget;
    p->html = std::move(html);
    std::weak_ptr<bool> alive = alive_;
    auto d = delegate_.lock();
    if (!d) {
        // Without a delegate there is nobody to ask, and the navigation goes ahead within this
        // call.
        decided(p, NavigationActionPolicy::Allow);
        return p->nav;
    }
    d->webView_decidePolicyForNavigationAction_decisionHandler(
        *this, p->action, [this, alive, p](NavigationActionPolicy policy) {
            // The delegate may answer at once, later or more than once; the first answer counts.
            if (alive.expired() || p->decided) return;
            p->decided = true;
            decided(p, policy);
        });
    return p->nav;
}

void WebView::decided(const std::shared_ptr<Pending>& p, NavigationActionPolicy policy) {
    p->decided = true;
    // A refusal leaves provisional_ as it is, so a page already being loaded carries on.
    if (policy == NavigationActionPolicy::Cancel) return;
    // A new window without a UI delegate opens nothing; frames are only judged.
    if (!p->action.targetFrame || !p->action.targetFrame->mainFrame) return;
    // The replaced navigation is reported as cancelled before the new one is announced, so the
    // delegate hears the end of one before the start of the next.
    if (auto old = provisional_)
        failProvisional(old, Error{kURLErrorDomain, URLErrorCancelled, "cancelled"});
    provisional_ = p;
    // Holds the web view through the delegate call below, in which its last owner may let go of
    // it.
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    if (auto d = delegate_.lock()) d->webView_didStartProvisionalNavigation(*this, *p->nav);
    if (provisional_ != p) return;  // the delegate started or stopped another
    std::weak_ptr<bool> alive = alive_;
    const std::string url = p->action.request.url;
    const std::string scheme = webSchemeOf(url);
    if (p->html || url == "about:blank") {
        std::string html = p->html.value_or("");
        // Posted instead of committed on the spot, so when the policy answers at once the caller
        // still has its navigation handle before didCommit arrives, as it would with a page from
        // the network.
        RunLoop::main().post([this, alive, p, url, html] {
            if (!alive.expired() && provisional_ == p) commit(p, url, html, "UTF-8");
        });
        return;
    }
    // This test comes after the policy, which gives the delegate the chance to take over addresses
    // such as mailto and cancel them before they fail here.
    if (scheme != "http" && scheme != "https") {
        RunLoop::main().post([this, alive, p, url] {
            if (!alive.expired() && provisional_ == p)
                failProvisional(
                    p, Error{kURLErrorDomain, kURLErrorUnsupportedURL, "unsupported URL: " + url});
        });
        return;
    }
    const std::string ua = customUserAgent_.empty() ? defaultUserAgent() : customUserAgent_;
    // A copy of the loader is called, so putting another one in the slot from a callback does not
    // destroy the function that is running.
    auto loader = pageLoaderSlot() ? pageLoaderSlot() : PageLoader(httpLoad);
    loader(p->action.request, ua, [this, alive, p](PageLoadResult r) {
        if (!alive.expired()) loaded(p, std::move(r));
    });
}

void WebView::loaded(const std::shared_ptr<Pending>& p, PageLoadResult result) {
    if (provisional_ != p) return;  // replaced or stopped meanwhile
    if (result.error) {
        failProvisional(p, *result.error);
        return;
    }
    std::string finalURL = result.finalURL.empty() ? p->action.request.url : result.finalURL;
    // The body is shared because the policy handlers below are copyable function objects; each
    // copy then holds a pointer, not the whole page.
    auto body = std::make_shared<PageLoadResult>(std::move(result));
    // The comparison is by exact text, so even an added trailing slash counts as a redirect.
    if (finalURL == p->action.request.url) {
        respond(p, finalURL, body);
        return;
    }
    // A server redirect: the policy judges the new address before the page commits.
    if (auto d = delegate_.lock()) {
        d->webView_didReceiveServerRedirectForProvisionalNavigation(*this, *p->nav);
        // The delegate may have stopped this load or started another in the call above.
        if (provisional_ != p) return;
        NavigationAction a;
        a.request = p->action.request;
        a.request.url = finalURL;
        a.navigationType = p->action.navigationType;
        a.sourceFrame = p->action.sourceFrame;
        a.targetFrame = FrameInfo{true, a.request};
        std::weak_ptr<bool> alive = alive_;
        // p->decided is already true from the first question, so this second one needs a flag of
        // its own to ignore repeated answers.
        auto answered = std::make_shared<bool>(false);
        d->webView_decidePolicyForNavigationAction_decisionHandler(
            *this, a, [this, alive, p, answered, finalURL, body](NavigationActionPolicy policy) {
                if (alive.expired() || *answered) return;
                *answered = true;
                if (provisional_ != p) return;
                if (policy == NavigationActionPolicy::Cancel) {
                    failProvisional(p, Error{kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                                             "Frame load interrupted"});
                } else {
                    respond(p, finalURL, body);
                }
            });
        return;
    }
    // Without a delegate a redirect is followed without a question.
    respond(p, finalURL, body);
}

// Asks the second policy question, now with the status and MIME type known, and commits if the
// answer is not Cancel. Nothing of the page has been drawn so far, so a refusal leaves the former
// page on show.
void WebView::respond(const std::shared_ptr<Pending>& p, const std::string& url,
                      std::shared_ptr<PageLoadResult> body) {
    auto d = delegate_.lock();
    if (!d) {
        commit(p, url, body->body, charsetOf(body->contentType));
        return;
    }
    NavigationResponse response;
    response.url = url;
    response.statusCode = body->statusCode;
    response.mimeType = mimeTypeOf(body->contentType);
    std::weak_ptr<bool> alive = alive_;
    auto answered = std::make_shared<bool>(false);
    d->webView_decidePolicyForNavigationResponse_decisionHandler(
        *this, response, [this, alive, p, answered, url, body](NavigationResponsePolicy policy) {
            if (alive.expired() || *answered) return;
            *answered = true;
            if (provisional_ != p) return;
            if (policy == NavigationResponsePolicy::Cancel) {
                // Unlike a refused action, which ends silently, a refused response is reported as
                // a failure, because the delegate has already been told that the navigation
                // started.
                failProvisional(p, Error{kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                                         "Frame load interrupted"});
            } else {
                commit(p, url, body->body, charsetOf(body->contentType));
            }
        });
}

void WebView::commit(const std::shared_ptr<Pending>& p, const std::string& url,
                     const std::string& html, const std::string& charset) {
    // Cleared first, so isLoading() is false in the callbacks below and each of them may start a
    // new load.
    provisional_.reset();
    auto keep = shared_from_this();  // a delegate may drop the last owner
    // The history may have been cut while the policy answer was awaited; a target past its end is
    // then treated as a new page. A valid target takes over the new address, which a redirect may
    // have changed.
    if (p->historyTarget >= 0 && p->historyTarget < static_cast<long>(history_.size())) {
        index_ = p->historyTarget;
        history_[static_cast<std::size_t>(index_)].url = url;
    } else {
        // A new page drops the entries ahead of the current one: with four entries and index_ 1,
        // resize(2) keeps entries 0 and 1, and the new page becomes entry 2.
        if (index_ + 1 < static_cast<long>(history_.size()))
            history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(BackForwardItem{url, ""});
        index_ = static_cast<long>(history_.size()) - 1;
    }
    html_ = html;
    const std::uint64_t generation = startDrawing(url);
    if (html.size() <= kParseOnMainLimit) {
        auto page = parsePage(html, url, charset);
        links_ = std::move(page.links);
        frames_ = std::move(page.frames);
        // A small page has its links and first views in place before didCommit, so the delegate
        // can already use them there.
        showDocument(parseHtmlDocument(html, styleFor(url, charset)));
        if (auto d = delegate_.lock()) d->webView_didCommitNavigation(*this, *p->nav);
        setURLValue(url);
        finishCommit(p, url, page.title);
        return;
    }
    // A large page commits now; it is read (title, links, frames, blocks) on a background
    // queue and finishes when that comes back, unless a newer page has committed since.
    links_.clear();
    // Both lists stay empty until the parser returns, so a tap cannot follow a link of the former
    // page in the meantime.
    frames_.clear();
    if (auto d = delegate_.lock()) d->webView_didCommitNavigation(*this, *p->nav);
    setURLValue(url);
    std::weak_ptr<bool> alive = alive_;
    // The task works on its own copies of the text and address and only carries this along:
    // members are touched again in the main-loop task below, after the token and the generation
    // have been checked.
    DispatchQueue::globalQueue()->async([this, alive, generation, p, url, html, charset] {
        struct Parsed {
            HtmlDocument document;
            ParsedPage page;
        };
        // The document first: it sets up the parser library for this thread.
        auto parsed = std::make_shared<Parsed>();
        parsed->document = parseHtmlDocument(html, styleFor(url, charset));
        parsed->page = parsePage(html, url, charset);
        RunLoop::main().post([this, alive, generation, p, url, parsed] {
            if (alive.expired() || generation != drawGeneration_) return;
            auto keep = shared_from_this();
            links_ = std::move(parsed->page.links);
            frames_ = std::move(parsed->page.frames);
            showDocument(std::move(parsed->document));
            finishCommit(p, url, parsed->page.title);
        });
    });
}

void WebView::finishCommit(const std::shared_ptr<Pending>& p, const std::string& url,
                           const std::optional<std::string>& title) {
    auto keep = shared_from_this();
    // A page without a title clears the former one, so it does not linger under the new address.
    setTitleValue(title.value_or(""));
    if (index_ >= 0 && index_ < static_cast<long>(history_.size()))
        history_[static_cast<std::size_t>(index_)].title = title_;
    // The page's frames ask the policy like any navigation; they are never loaded.
    const auto frames = frames_;  // a delegate may load another page meanwhile
    for (auto& f : frames) {
        // The delegate is looked up anew for each frame, since it may go away during one of these
        // calls.
        if (auto d = delegate_.lock()) {
            NavigationAction a;
            a.request.url = f;
            a.navigationType = NavigationType::Other;
            a.sourceFrame = FrameInfo{true, requestFor(url)};
            a.targetFrame = FrameInfo{false, a.request};
            d->webView_decidePolicyForNavigationAction_decisionHandler(
                *this, a, [](NavigationActionPolicy) {});
        }
    }
    if (auto d = delegate_.lock()) d->webView_didFinishNavigation(*this, *p->nav);
}

// p must be the caller's own pointer and not provisional_ itself, which is reset here while p is
// still needed. The reset comes before the report, so a delegate that starts a new load from it
// does not cancel this one a second time.
void WebView::failProvisional(const std::shared_ptr<Pending>& p, const Error& e) {
    if (provisional_ == p) provisional_.reset();
    auto keep = shared_from_this();
    if (auto d = delegate_.lock())
        d->webView_didFailProvisionalNavigation_withError(*this, *p->nav, e);
}

void WebView::setTitleValue(const std::string& t) {
    if (t == title_) return;
    title_ = t;
    if (onTitle_) {
        // The handler runs from a copy because it may replace onTitle_, which would destroy the
        // function while it is executing.
        auto h = onTitle_;
        h(*this);
    }
}

void WebView::setURLValue(const std::string& u) {
    if (u == url_) return;
    url_ = u;
    if (onURL_) {
        // Copied for the same reason as in setTitleValue.
        auto h = onURL_;
        h(*this);
    }
}

// No script is executed: the text is recorded in scripts_ and answered from the script table. The
// order of choice is a custom user agent, an exact entry, the longest matching prefix, the default
// user agent, and finally an error.
void WebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    scripts_.push_back(script);
    if (!completion) return;
    nlohmann::json result;
    std::optional<Error> error;
    const auto& table = scriptTable();
    auto exact = table.find(script);
    // A custom user agent wins over the table, while the default one further down gives way to it.
    if (script == "navigator.userAgent" && !customUserAgent_.empty()) {
        result = customUserAgent_;
    } else if (exact != table.end() && !exact->second.prefix) {
        result = exact->second.result;
    } else {
        const ScriptAnswer* best = nullptr;
        std::size_t bestLen = 0;
        // The longest matching key wins: with the prefixes "get" and "getUser", the script
        // "getUserName()" gets the answer of "getUser". A prefix entry also answers a script equal
        // to its key, as the exact branch above passes it over.
        for (auto& [key, answer] : table) {
            if (answer.prefix && script.rfind(key, 0) == 0 && key.size() >= bestLen) {
                best = &answer;
                bestLen = key.size();
            }
        }
        if (best) {
            result = best->result;
        } else if (script == "navigator.userAgent") {
            result = defaultUserAgent();
        } else {
            error = Error{kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                          "JavaScript execution returned a result of an unsupported type"};
        }
    }
    std::weak_ptr<bool> alive = alive_;
    // The answer comes in a later main-loop task and not inside this call, so callers can rely on
    // their own code after the call running first.
    RunLoop::main().post([alive, completion = std::move(completion), result, error] {
        if (!alive.expired()) completion(result, error);
    });
}

void WebView::setScriptAnswer(const std::string& script, nlohmann::json result, bool isPrefix) {
    // Setting the same script again replaces both its answer and its prefix flag.
    scriptTable()[script] = ScriptAnswer{std::move(result), isPrefix};
}

void WebView::clearScriptAnswers() { scriptTable().clear(); }

std::vector<std::string> WebView::displayTexts() const {
    if (title_.empty()) return {};
    return {title_};
}

std::string WebView::stateDescription() const {
    // url_ is set at commit, so the very first load reads "blank, loading".
    std::string s = url_.empty() ? "blank" : "url=" + url_;
    if (isLoading()) s += ", loading";
    return s;
}

// ---- Drawing

std::uint64_t WebView::startDrawing(const std::string& url) {
    // Raising the number retires the former page: its outstanding view slices, layout slices,
    // pictures and background parse each compare their own number with this one and stop.
    const std::uint64_t generation = ++drawGeneration_;
    // The page's views hang under one view, so a large page leaves the screen in one step;
    // its views and blocks are then freed a slice per task.
    if (pageView_) {
        pageView_->removeFromSuperview();
        auto old = std::make_shared<RetiredPage>();
        old->views = std::move(contentViews_);
        old->blocks = std::move(document_.blocks);
        old->links = std::move(links_);
        // A vector that was moved from has unspecified content, so it is cleared before reuse;
        // contentViews_ and document_ are reset further down for the same reason.
        links_.clear();
        pageView_.reset();
        freeInSlices(std::move(old));
    }
    pageView_ = View::make<View>();
    pageView_->setUserInteractionEnabled(false);  // touches reach the web view as before
    scrollView_->addSubview(pageView_);
    contentViews_.clear();
    document_ = HtmlDocument{};
    drawnURL_ = url;
    drawingComplete_ = false;
    laidOut_ = 0;
    // contentViews_ is already empty at this point, so if this sets off the scroll handler, it
    // finds nothing to attach.
    scrollView_->setContentOffset(Point{0, 0});
    setPageSize(Size{bounds().width(), 0});
    return generation;
}

// Needs pageView_, which startDrawing makes before its first call. The page view starts at the
// content's origin and has its size, so block frames are also positions in the scrolled content.
void WebView::setPageSize(Size size) {
    scrollView_->setContentSize(size);
    pageView_->setFrame(Rect{Point{0, 0}, size});
}

void WebView::showDocument(HtmlDocument document) {
    document_ = std::move(document);
    createViews(drawGeneration_);
}

void WebView::createViews(std::uint64_t generation) {
    if (generation != drawGeneration_) return;
    // A fixed number of views per task, so no task grows with the page; the rest is posted.
    const std::size_t from = contentViews_.size();
    // contentViews_ matches document_.blocks index for index, so its size tells where this slice
    // starts. If the slice were 40, 100 blocks would be taken as 0 to 39, 40 to 79 and 80 to 99.
    const std::size_t to = std::min(document_.blocks.size(), from + kViewsPerSlice);
    for (std::size_t i = from; i < to; ++i) {
        const HtmlBlock& block = document_.blocks[i];
        // The class of the view follows block.kind. layoutBlocks and loadImages rely on that when
        // they cast the view without a check.
        if (block.kind == HtmlBlock::Kind::Image) {
            auto view = View::make<ImageView>();
            view->setContentMode(ContentMode::ScaleAspectFit);
            contentViews_.push_back(view);
        } else {
            auto label = View::make<Label>();
            label->setNumberOfLines(0);
            label->setLineBreakMode(LineBreakMode::WordWrapping);
            label->setTextAlignment(block.alignment);
            label->setAttributedText(block.text);
            contentViews_.push_back(label);
        }
    }
    if (to < document_.blocks.size()) {
        std::weak_ptr<bool> alive = alive_;
        RunLoop::main().post([this, alive, generation] {
            if (!alive.expired()) createViews(generation);
        });
    }
    // The new views join the layout: a pass that stopped where they begin goes on; a pass
    // still under way reaches them by itself.
    if (from == 0)
        layoutBlocks(0, generation);
    else if (laidOut_ == from)
        layoutBlocks(from, generation, layoutPass_);
    attachViewsInSight();
    // Pictures are requested once, when each block has its view, because an arriving picture is
    // put into contentViews_[i].
    if (to == document_.blocks.size()) loadImages();
}

void WebView::attachViewsInSight() {
    if (!pageView_) return;
    // Only the placed views within a screen above and below the one in sight hang in the
    // tree: every walk of the tree (layout, constraints, drawing) costs what a screenful
    // does, however long the page.
    const Rect shown = scrollView_->bounds();
    // The bounds of a scroll view move with its offset. Scrolled to 1000 with a height of 600, the
    // view shows 1000 to 1600, and what touches 400 to 2200 is kept attached.
    const double top = shown.minY() - shown.height(), bottom = shown.maxY() + shown.height();
    View* page = pageView_.get();
    for (std::size_t i = 0; i < contentViews_.size(); ++i) {
        const auto& view = contentViews_[i];
        const Rect f = view->frame();
        // Views from laidOut_ on have no valid place in this pass; judged by their frames, new
        // ones would all seem to lie at the top.
        const bool near = i < laidOut_ && f.maxY() >= top && f.minY() <= bottom;
        const bool attached = view->superviewPointer() == page;
        if (near && !attached)
            pageView_->addSubview(view);
        else if (!near && attached)
            view->removeFromSuperview();
    }
}

void WebView::layoutBlocks(std::size_t from, std::uint64_t generation) {
    // Starting at block 0 opens a new pass, which ends the waiting slices of the one before; any
    // other start continues the current pass.
    layoutBlocks(from, generation, from == 0 ? ++layoutPass_ : layoutPass_);
}

void WebView::layoutBlocks(std::size_t from, std::uint64_t generation, std::uint64_t pass) {
    // A newer page or a new pass from the top (new width, a picture arrived) wins.
    if (generation != drawGeneration_ || pass != layoutPass_) return;
    const auto started = std::chrono::steady_clock::now();
    const double width = bounds().width();
    // Only a pass from the top resets these. A later slice goes on with the layoutY_ and
    // lastSpaceAfter_ that the previous one left behind.
    if (from == 0) {
        laidOutWidth_ = width;
        layoutY_ = kPageMargin;
        lastSpaceAfter_ = 0;
    }
    // A width of 375 leaves 351 between the margins. The lower limit of 1 keeps the value positive
    // while the web view has no width yet.
    const double available = std::max(1.0, width - 2 * kPageMargin);
    laidOut_ = from;
    for (std::size_t i = from; i < contentViews_.size(); ++i) {
        // The i > from test lets each slice place at least one block, so a pass gets to its end
        // even if a single block takes longer than the limit.
        if (i > from && std::chrono::steady_clock::now() - started > kLayoutSlice) {
            // The rest goes on in the next turn of the main loop.
            laidOut_ = i;
            drawingComplete_ = false;
            // The part laid out so far gets its size now, so it can be seen and scrolled before
            // the rest is done.
            setPageSize(Size{width, layoutY_ + kPageMargin});
            attachViewsInSight();
            std::weak_ptr<bool> alive = alive_;
            RunLoop::main().post([this, alive, i, generation, pass] {
                if (!alive.expired()) layoutBlocks(i, generation, pass);
            });
            return;
        }
        const HtmlBlock& block = document_.blocks[i];
        const auto& view = contentViews_[i];
        const double inner = std::max(1.0, available - block.indent);
        Rect frame{kPageMargin + block.indent, 0, 0, 0};
        if (block.kind == HtmlBlock::Kind::Image) {
            auto image = std::static_pointer_cast<ImageView>(view)->image();
            // The block's own measures are used, with zero or less meaning not given. With neither
            // a measure nor a loaded picture the block takes no room until the picture arrives and
            // a new pass runs.
            double w = block.imageWidth, h = block.imageHeight;
            if (image) {
                auto size = image->size();
                if (w <= 0 && h <= 0) {
                    w = size.width;
                    h = size.height;
                } else if (w <= 0 && size.height > 0) {
                    // The missing side follows from the picture's proportions: height 100 for a
                    // picture of 400 by 200 gives width 200. The size check in the condition
                    // avoids dividing by zero.
                    w = h * size.width / size.height;
                } else if (h <= 0 && size.width > 0) {
                    h = w * size.height / size.width;
                }
            }
            if (w > inner && w > 0) {
                // The height is scaled first because it needs the old width: 700 by 350 in a
                // column of 350 becomes 350 by 175.
                h = h * inner / w;
                w = inner;
            }
            frame.size = Size{std::max(0.0, w), std::max(0.0, h)};
        } else {
            auto label = std::static_pointer_cast<Label>(view);
            Size fit = label->sizeThatFits(Size{inner, 0});
            // Aligned text needs the whole line to align in; left text is only as wide as
            // it is drawn, so a tap at its middle lands on it.
            const bool natural =
                block.alignment == TextAlignment::Natural || block.alignment == TextAlignment::Left;
            frame.size = Size{natural ? std::min(fit.width, inner) : inner, fit.height};
        }
        // A centred frame 151 wide in a column of 351 moves right by 100, a right-aligned one by
        // 200. Aligned text already fills the column and does not move here; its label aligns the
        // text inside.
        if (block.kind == HtmlBlock::Kind::Image || block.alignment != TextAlignment::Natural) {
            if (block.alignment == TextAlignment::Center && frame.width() < inner)
                frame.origin.x += (inner - frame.width()) / 2;
            else if (block.alignment == TextAlignment::Right && frame.width() < inner)
                frame.origin.x += inner - frame.width();
        }
        // Neighbouring gaps do not add up, the larger one counts: 10 after one block and 16 before
        // the next give 16. The first block has only its own gap, below the page margin.
        layoutY_ += i == 0 ? block.spaceBefore : std::max(lastSpaceAfter_, block.spaceBefore);
        frame.origin.y = layoutY_;
        view->setFrame(frame);
        layoutY_ += frame.height();
        lastSpaceAfter_ = block.spaceAfter;
    }
    laidOut_ = contentViews_.size();
    // This can be reached while createViews still has blocks to come, so reaching the end of the
    // views is not yet the end of the page. createViews sees laidOut_ at its starting point and
    // continues the pass.
    drawingComplete_ = laidOut_ == document_.blocks.size();
    setPageSize(Size{width, layoutY_ + kPageMargin});
    attachViewsInSight();
}

void WebView::loadImages() {
    const std::uint64_t generation = drawGeneration_;
    const std::string ua = customUserAgent_.empty() ? defaultUserAgent() : customUserAgent_;
    auto loader = pageLoaderSlot() ? pageLoaderSlot() : PageLoader(httpLoad);
    for (std::size_t i = 0; i < document_.blocks.size(); ++i) {
        const HtmlBlock& block = document_.blocks[i];
        // The parser keeps only pictures of the page's origin; this holds it for good.
        if (block.kind != HtmlBlock::Kind::Image || !isSameOrigin(block.imageURL, drawnURL_))
            continue;
        std::weak_ptr<bool> alive = alive_;
        loader(URLRequest(block.imageURL), ua, [this, alive, generation, i](PageLoadResult result) {
            // The index i means something only within its own generation, as contentViews_ is
            // rebuilt for each page.
            if (alive.expired() || generation != drawGeneration_) return;
            // A picture that fails to load leaves its block at the size it had, and the page is
            // not reported as failed.
            if (result.error || result.statusCode >= 400 || result.body.empty()) return;
            auto bytes =
                std::make_shared<std::vector<std::uint8_t>>(result.body.begin(), result.body.end());
            // Decoding runs off the main loop. The bytes are held by a shared pointer, so copying
            // the task does not copy the picture data.
            DispatchQueue::globalQueue()->async([this, alive, generation, i, bytes] {
                auto image = media::Image::imageWithData(*bytes);
                if (!image) return;
                RunLoop::main().post([this, alive, generation, i, image] {
                    // Checked again because another page may have been committed while the picture
                    // was being decoded.
                    if (alive.expired() || generation != drawGeneration_) return;
                    std::static_pointer_cast<ImageView>(contentViews_[i])->setImage(image);
                    // The blocks below it move.
                    layoutBlocks(0, generation);
                });
            });
        });
    }
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    // Only the width decides line breaks and picture sizes, so a change of height alone starts no
    // new pass.
    if (bounds().width() != laidOutWidth_ && !document_.blocks.empty())
        layoutBlocks(0, drawGeneration_);
}

std::optional<std::string> WebView::linkAtPoint(Point point) const {
    if (!pageView_) return std::nullopt;
    // By frames in the page: views out of sight are not in the tree.
    const Point inPage = pageView_->convertPointFromView(point, this);
    for (const auto& view : contentViews_) {
        auto label = std::dynamic_pointer_cast<Label>(view);
        if (!label) continue;
        const Rect f = label->frame();
        if (!f.contains(inPage)) continue;
        // The first label whose frame contains the point decides, even if it has no link there.
        // The qualifier ui:: is needed, as the member function of the same name would hide the
        // free one; the point is passed relative to the label.
        return ui::linkAtPoint(*label, Point{inPage.x - f.x(), inPage.y - f.y()});
    }
    return std::nullopt;
}

void WebView::touchesEnded(const std::vector<Touch>& touches) {
    // While another page is loading, links do not react and the touch goes to the base class.
    if (!touches.empty() && !isLoading()) {
        if (auto href = linkAtPoint(touches.front().locationInView(this))) {
            // An address that links_ does not hold is still followed, without text or target. When
            // it is found, the whole entry is copied, so that its target, such as _blank, counts
            // in tapLink.
            WebLink link{*href, {}, {}};
            for (const auto& l : links_) {
                if (l.href == *href) {
                    link = l;
                    break;
                }
            }
            tapLink(link);
            return;
        }
    }
    View::touchesEnded(touches);
}

// ---- WebsiteDataStore

WebsiteDataStore& WebsiteDataStore::defaultDataStore() {
    static WebsiteDataStore s;
    return s;
}

std::vector<std::string> WebsiteDataStore::allWebsiteDataTypes() {
    return {"WKWebsiteDataTypeDiskCache",
            "WKWebsiteDataTypeMemoryCache",
            "WKWebsiteDataTypeOfflineWebApplicationCache",
            "WKWebsiteDataTypeCookies",
            "WKWebsiteDataTypeSessionStorage",
            "WKWebsiteDataTypeLocalStorage",
            "WKWebsiteDataTypeWebSQLDatabases",
            "WKWebsiteDataTypeIndexedDBDatabases"};
}

void WebsiteDataStore::removeDataOfTypes(const std::vector<std::string>& types,
                                         double modifiedSince, std::function<void()> completion) {
    // The request is recorded in removals_, and completion runs in a later main-loop task, not
    // inside this call.
    removals_.push_back(Removal{types, modifiedSince});
    if (completion) RunLoop::main().post(std::move(completion));
}

}  // namespace platform::ui
