/*
 * Drives a WebView, mostly against an HTTP server on loopback, and checks the delegate calls,
 * title, URL, links, history and script answers that come of it. The fixture gives each test its
 * own server, web view and recorder. The recorder is the navigation delegate: it answers the
 * policy question through a replaceable function and logs its callbacks, so a test can compare a
 * whole navigation as one ordered list. The server answers on its own thread while the web view
 * finishes its work on the main run loop, so a test calls settle() before it reads the outcome of
 * a load.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "ScreensTestSupport.h"
#include "platform/ui/WebView.h"
#include "tests/support/QVLoopbackWait.h"

using namespace platform::ui;
using screens_test::Log;

namespace {

// Pages served on loopback for the duration of a test.
class PageServer {
  public:
    PageServer() {
        // The title has a line break and outer spaces to be trimmed, while its inner space must
        // stay. The three links cover a relative path, a new window and a tel: address. Nothing
        // handles /frame, so a fetch of it would get a 404.
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><title>\n  活动 页面 </title></head><body>"
                "<a href=\"/next\">下一页</a> <a href=\"https://other.example/x\" "
                "target=\"_blank\">外部</a>"
                "<a href=\"tel://4008001234\">客服</a><iframe "
                "src=\"/frame\"></iframe></body></html>",
                "text/html; charset=utf-8");
        });
        server_.Get("/next", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Next</title></head><body>next</body></html>",
                            "text/html");
        });
        // The reply names /next as the new location, so one load passes through two URLs and the
        // policy is asked about each.
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/next");
        });
        // An error status that still carries a page, unlike a connection that fails and brings no
        // reply at all.
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<title>Not here</title>", "text/html");
        });
        server_.set_keep_alive_max_count(1);  // stop() then need not wait for idle connections
        // The system picks a free port, so runs side by side don't clash. Binding happens before
        // the thread starts, so port_ is already set when url() is first used.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would leave it running: wait until it does.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // listen_after_bind() returns only once the server is stopped, so join() before stop() would
    // wait forever. Without the join, destroying a running std::thread would end the process.
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class WebNavRecorder : public WebViewNavigationDelegate {
  public:
    Log events;
    // The tests clear events but not this list, so later checks use back() or an index taken
    // beforehand.
    std::vector<NavigationAction> actions;
    std::function<NavigationActionPolicy(const NavigationAction&)> policy =
        [](const NavigationAction&) { return NavigationActionPolicy::Allow; };
    // Set on a failure and left alone by later successful loads.
    std::optional<platform::Error> lastError;

    void webView_decidePolicyForNavigationAction_decisionHandler(
        WebView&, const NavigationAction& a,
        std::function<void(NavigationActionPolicy)> decide) override {
        actions.push_back(a);
        auto p = policy(a);
        // Logged before the answer is given, so whatever the web view reports in response comes
        // after this entry, even if it calls back at once.
        events.push_back(std::string(p == NavigationActionPolicy::Allow ? "allow " : "cancel ") +
                         a.request.url);
        decide(p);
        decide(NavigationActionPolicy::Cancel);  // a second answer is ignored
    }
    void webView_didStartProvisionalNavigation(WebView&, const Navigation&) override {
        events.push_back("start");
    }
    void webView_didReceiveServerRedirectForProvisionalNavigation(WebView&,
                                                                  const Navigation&) override {
        events.push_back("redirect");
    }
    void webView_didFailProvisionalNavigation_withError(WebView&, const Navigation&,
                                                        const platform::Error& e) override {
        events.push_back("failProvisional " + std::to_string(e.code));
        lastError = e;
    }
    void webView_didCommitNavigation(WebView&, const Navigation&) override {
        events.push_back("commit");
    }
    void webView_didFinishNavigation(WebView& w, const Navigation&) override {
        // Reading the title here shows that it is already set when the finish is reported.
        events.push_back("finish " + w.title());
    }
};

class WebViewTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        web = View::make<WebView>(Rect{0, 64, 375, 603});
        recorder = std::make_shared<WebNavRecorder>();
        web->setNavigationDelegate(recorder);
    }
    // Runs the main loop until the web view has settled (replies come from the server's
    // thread), failing instead of hanging.
    void settle() {
        // The loop is drained before isLoading() is read, because that is where a load is
        // completed. If nothing is loading, the first check already succeeds, so settle() can also
        // follow a cancelled tap.
        EXPECT_TRUE(qvtest::waitUntil(
            [&] {
                platform::RunLoop::main().runUntilIdle();
                return !web->isLoading();
            },
            [] { return 0; }))
            << "the page did not load";
    }

    // Declared first and so destroyed last: the pages stay up until the fixture has let go of the
    // web view and the recorder.
    PageServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<WebNavRecorder> recorder;
};

TEST_F(WebViewTest, LoadsAPageReadsItsTitleAndJudgesItsFrames) {
    Log titles;
    web->setTitleChangeHandler([&](WebView& w) { titles.push_back(w.title()); });
    web->loadRequest(URLRequest{server.url("/")});
    EXPECT_TRUE(web->isLoading());
    settle();
    EXPECT_EQ(web->title(), "活动 页面");
    // One entry: the title is reported once, already trimmed.
    EXPECT_EQ(titles, (Log{"活动 页面"}));
    EXPECT_EQ(web->URL(), server.url("/"));
    // The main frame is judged before the start, the iframe between commit and finish. The iframe
    // adds a decision but no start, commit or finish of its own.
    EXPECT_EQ(recorder->events, (Log{"allow " + server.url("/"), "start", "commit",
                                     "allow " + server.url("/frame"), "finish 活动 页面"}));
    ASSERT_EQ(recorder->actions.size(), 2u);
    EXPECT_TRUE(recorder->actions[0].targetFrame->mainFrame);
    EXPECT_EQ(recorder->actions[0].navigationType, NavigationType::Other);
    EXPECT_FALSE(recorder->actions[1].targetFrame->mainFrame);
    ASSERT_EQ(web->links().size(), 3u);
    // The page says "/next"; links() gives it resolved against the page's URL.
    EXPECT_EQ(web->links()[0].href, server.url("/next"));
    EXPECT_EQ(web->links()[0].text, "下一页");
}

TEST_F(WebViewTest, ThePolicyCanCancelALinkAndTheHistoryWalksBack) {
    web->loadRequest(URLRequest{server.url("/")});
    settle();
    recorder->events.clear();
    recorder->policy = [](const NavigationAction& a) {
        // rfind(prefix, 0) == 0 asks whether the URL begins with the prefix.
        return a.request.url.rfind("tel:", 0) == 0 ? NavigationActionPolicy::Cancel
                                                   : NavigationActionPolicy::Allow;
    };
    web->tapLink("客服");
    settle();
    // A cancelled link leaves a single entry: no provisional navigation starts, so there is no
    // failure either, and the page stays.
    EXPECT_EQ(recorder->events, (Log{"cancel tel://4008001234"}));
    EXPECT_EQ(recorder->actions.back().navigationType, NavigationType::LinkActivated);
    EXPECT_EQ(web->URL(), server.url("/"));

    // A new-window link is judged, then opens nothing (no UI delegate).
    recorder->events.clear();
    web->tapLink("外部");
    // An absent target frame is how a delegate can tell a link meant for a new window.
    EXPECT_FALSE(recorder->actions.back().targetFrame.has_value());
    EXPECT_EQ(recorder->events, (Log{"allow https://other.example/x"}));

    recorder->events.clear();
    web->tapLink("下一页");
    settle();
    EXPECT_EQ(web->title(), "Next");
    EXPECT_TRUE(web->canGoBack());
    // Marks where the actions of goBack() begin. The root page's iframe is judged after the page
    // itself, so back() would not give the BackForward action.
    const auto before = recorder->actions.size();
    web->goBack();
    settle();
    ASSERT_GT(recorder->actions.size(), before);
    EXPECT_EQ(recorder->actions[before].navigationType, NavigationType::BackForward);
    EXPECT_EQ(web->URL(), server.url("/"));
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());
    // Going back moves the position and keeps the forward entry. The tel: link and the new-window
    // link added none.
    EXPECT_EQ(web->backForwardList().size(), 2u);
}

TEST_F(WebViewTest, RedirectsAreJudgedBeforeTheyCommit) {
    recorder->policy = [this](const NavigationAction& a) {
        return a.request.url == server.url("/next") ? NavigationActionPolicy::Cancel
                                                    : NavigationActionPolicy::Allow;
    };
    web->loadRequest(URLRequest{server.url("/moved")});
    settle();
    EXPECT_EQ(recorder->events, (Log{"allow " + server.url("/moved"), "start", "redirect",
                                     "cancel " + server.url("/next"), "failProvisional 102"}));
    // Nothing has committed in this web view yet, so there is no URL to fall back to.
    EXPECT_EQ(web->URL(), "");

    recorder->events.clear();
    recorder->policy = [](const NavigationAction&) { return NavigationActionPolicy::Allow; };
    web->loadRequest(URLRequest{server.url("/moved")});
    settle();
    EXPECT_EQ(web->URL(), server.url("/next"));
    EXPECT_EQ(recorder->events.back(), "finish Next");
}

TEST_F(WebViewTest, ErrorPagesCommitAndTransportFailuresFailProvisionally) {
    web->loadRequest(URLRequest{server.url("/missing")});
    settle();
    EXPECT_EQ(web->title(), "Not here");

    recorder->events.clear();
    // No server is expected on this port, so the connection itself fails and there is no page to
    // commit.
    web->loadRequest(URLRequest{"http://127.0.0.1:1/nothing-listens"});
    settle();
    ASSERT_TRUE(recorder->lastError);
    EXPECT_EQ(recorder->lastError->domain, platform::kURLErrorDomain);
    EXPECT_EQ(recorder->events.back().rfind("failProvisional", 0), 0u);

    // A newer load replaces one still in flight, which fails as cancelled.
    recorder->events.clear();
    web->loadRequest(URLRequest{server.url("/")});
    // The run loop has not run since the first load, so that one is still pending when this one
    // replaces it.
    web->loadRequest(URLRequest{server.url("/next")});
    settle();
    // The load of /next succeeds and leaves lastError alone, so the cancellation is still there to
    // read.
    EXPECT_EQ(recorder->lastError->code, platform::URLErrorCancelled);
    EXPECT_EQ(web->title(), "Next");
}

TEST_F(WebViewTest, ScriptsAreAnsweredFromTheTableAndRecorded) {
    WebView::setScriptAnswer("navigator.userAgent", "Mozilla/5.0 Test");
    // With true as the third argument the entry also answers a longer script that begins with this
    // text, such as the click() call below.
    WebView::setScriptAnswer("document.getElementById", "found", true);
    std::vector<std::string> answers;
    auto keep = [&](const nlohmann::json& r, const std::optional<platform::Error>& e) {
        answers.push_back(e ? "error " + std::to_string(e->code) : r.get<std::string>());
    };
    web->evaluateJavaScript("navigator.userAgent", keep);
    web->evaluateJavaScript("document.getElementById('x').click()", keep);
    // The table has no entry for this script, so it completes with error 5. It still counts among
    // the evaluated scripts.
    web->evaluateJavaScript("alert(1)", keep);
    EXPECT_TRUE(answers.empty());  // completions come on the run loop
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::string>{"Mozilla/5.0 Test", "found", "error 5"}));
    EXPECT_EQ(web->evaluatedScripts().size(), 3u);

    // A custom user agent wins over the table's answer for the same script.
    web->setCustomUserAgent("UA|iOS-webview|pkg|1.0");
    answers.clear();
    web->evaluateJavaScript("navigator.userAgent", keep);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::string>{"UA|iOS-webview|pkg|1.0"}));
}

TEST_F(WebViewTest, HTMLStringsLoadWithoutNetworkAndWebsiteDataRemovalIsRecorded) {
    web->loadHTMLString("<title>本地</title><a href='b.html'>b</a>", "https://m.example.com/a/");
    settle();
    EXPECT_EQ(web->title(), "本地");
    // "b.html" is resolved against the base URL: /a/ gives /a/b.html.
    EXPECT_EQ(web->links().at(0).href, "https://m.example.com/a/b.html");

    bool done = false;
    auto& store = WebsiteDataStore::defaultDataStore();
    store.removeDataOfTypes(WebsiteDataStore::allWebsiteDataTypes(), 0, [&] { done = true; });
    // The completion comes on the run loop, not from within the call.
    EXPECT_FALSE(done);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done);
    ASSERT_EQ(store.removals().size(), 1u);
    EXPECT_EQ(store.removals()[0].modifiedSince, 0);
}

}  // namespace
