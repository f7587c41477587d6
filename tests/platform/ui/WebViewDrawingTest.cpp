/*
 * Tests how a WebView loads, reads, draws and replaces pages, without a network. FakeSite answers
 * each request in a later main loop task, Responses records the navigation callbacks, and the
 * fixture joins both to a 320 by 480 web view. Background work waits in a queue until it is
 * drained, so a test can stop between commit, reading and drawing and look at the state there.
 * Tests that need only the result call open() or settle(); the others step the main loop and the
 * background queue by hand, and the order of those steps is part of what they check.
 */
#include <gtest/gtest.h>

#include <map>

#include "ScreensTestSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDispatch.h"
#include "platform/ui/WebView.h"

using namespace platform::ui;

namespace {

// Paths are appended directly, so they must start with a slash. The scheme matters too: the
// picture test counts the same host under https as another origin.
constexpr const char kSite[] = "http://pages.test";

// Pages and pictures answered from a table, the way the HTTP layer answers: on a later turn
// of the main loop. Every request is recorded.
class FakeSite {
  public:
    // Keyed by the full URL, as that is what a request carries.
    std::map<std::string, PageLoadResult> answers;
    std::vector<std::string> requested;

    // The final URL equals the requested one, so no answer looks like a redirect. Serving a path
    // again replaces its answer.
    void serve(const std::string& path, const std::string& type, std::string body,
               long status = 200) {
        PageLoadResult r;
        r.statusCode = status;
        r.finalURL = kSite + path;
        r.contentType = type;
        r.body = std::move(body);
        answers[kSite + path] = std::move(r);
    }
    // The returned function keeps a pointer to this object, so it may be called only while the
    // FakeSite is alive.
    PageLoader loader() {
        return [this](const URLRequest& request, const std::string&,
                      std::function<void(PageLoadResult)> done) {
            // Recorded before the lookup, so requests for unknown paths show up in the list too.
            requested.push_back(request.url);
            PageLoadResult r;
            if (auto it = answers.find(request.url); it != answers.end()) {
                r = it->second;
            } else {
                // An unknown path gets no content type, which is why the delegate later logs
                // "response 404 " with nothing after the space.
                r.statusCode = 404;
                r.finalURL = request.url;
            }
            // The task holds its own copies of the callback and the result, as it runs after this
            // call has returned.
            platform::RunLoop::main().post([done, r] { done(r); });
        };
    }
};

// A small PNG of one colour (the platform's own encoder).
std::string pngOf(int w, int h) {
    // At scale 1 a pixel is a point, so a 60 by 30 picture is also laid out as 60 by 30.
    auto image = platform::media::Image::imageWithColor(platform::media::Rgba{1, 0.5, 0, 1},
                                                        {double(w), double(h)}, 1);
    auto bytes = image->pngData();
    return std::string(bytes.begin(), bytes.end());
}

// Writes each callback into one list of short strings, so a test can compare the whole course of a
// navigation. Both policy questions are answered before the callback returns, so the delegate
// itself adds no extra turn of the loop.
class Responses : public WebViewNavigationDelegate {
  public:
    std::vector<std::string> events;
    // Read at the time of each response, so a test can let one page through and refuse the next.
    NavigationResponsePolicy responsePolicy = NavigationResponsePolicy::Allow;

    void webView_decidePolicyForNavigationAction_decisionHandler(
        WebView&, const NavigationAction& a,
        std::function<void(NavigationActionPolicy)> decide) override {
        // Only a followed link is logged as "link"; any other kind of navigation, the load of an
        // embedded frame included, is logged as "load".
        events.push_back(
            std::string(a.navigationType == NavigationType::LinkActivated ? "link " : "load ") +
            a.request.url);
        decide(NavigationActionPolicy::Allow);
    }
    void webView_decidePolicyForNavigationResponse_decisionHandler(
        WebView&, const NavigationResponse& r,
        std::function<void(NavigationResponsePolicy)> decide) override {
        // The type is logged without its parameters: a page served as "text/html; charset=utf-8"
        // appears as "text/html".
        events.push_back("response " + std::to_string(r.statusCode) + " " + r.mimeType);
        decide(responsePolicy);
    }
    void webView_didFailProvisionalNavigation_withError(WebView&, const Navigation&,
                                                        const platform::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
    void webView_didFinishNavigation(WebView& w, const Navigation&) override {
        events.push_back("finish " + w.URL());
    }
};

// The web view starts outside any window. Tests that tap, or that ask which views are in the
// window, must first add it to a screen and show that.
class WebViewDrawingTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // In test mode background work is held until drain() is called, which makes the turn on
        // which it runs predictable.
        platform::BackgroundQueues::setTestMode(true);
        // The loader is set for the class, not for one view, and must be in place before the first
        // request.
        WebView::setPageLoader(site.loader());
        web = View::make<WebView>(Rect{0, 0, 320, 480});
        delegate = std::make_shared<Responses>();
        web->setNavigationDelegate(delegate);
    }
    void TearDown() override {
        platform::BackgroundQueues::reset();
        platform::BackgroundQueues::setTestMode(false);
        ScreensTest::TearDown();
    }
    // Runs posted and background work until nothing is left.
    void settle() {
        // The two queues feed each other, since a finished background job can post to the main
        // loop, so both are run until a round does nothing. The limit of 100 rounds keeps work
        // that posts itself again from hanging the test.
        for (int i = 0; i < 100; ++i) {
            auto ran = platform::RunLoop::main().runUntilIdle();
            ran += platform::BackgroundQueues::drain();
            if (ran == 0) return;
        }
    }
    void open(const std::string& path) {
        web->loadRequest(URLRequest(kSite + path));
        settle();
    }
    // Gives the text of each label in page order. Other content views, such as pictures, are
    // skipped, so the indexes here can differ from those of contentViews().
    std::vector<std::string> drawnTexts() const {
        std::vector<std::string> out;
        for (const auto& v : web->contentViews())
            if (auto label = std::dynamic_pointer_cast<Label>(v))
                out.push_back(label->attributedText().string());
        return out;
    }

    FakeSite site;
    std::shared_ptr<WebView> web;
    std::shared_ptr<Responses> delegate;
};

// A long page keeps only what is near the part in sight in the view tree, so the window's
// layout and drawing cost a screenful however long the page; scrolling brings the views
// there in, and a link far down is followed once it is in sight.
TEST_F(WebViewDrawingTest, ALongPageHangsOnlyWhatIsNearTheViewInTheTree) {
    // The loop makes 2000 paragraphs and the link adds one more, hence the 2001 views expected
    // below.
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "<p>第" + std::to_string(i) + "段：理财让生活更从容。</p>";
    body += "<p><a href=\"/end.html\">末尾链接</a></p>";
    site.serve("/long.html", "text/html; charset=utf-8", body);
    site.serve("/end.html", "text/html", "<p>到底了</p>");
    auto root = screen("root");
    root->view()->addSubview(web);
    auto window = showInWindow(root);
    open("/long.html");
    ASSERT_TRUE(web->isDrawingComplete());
    ASSERT_EQ(web->contentViews().size(), 2001u);
    // contentViews() lists the views of the whole page, in the tree or not. Having a window is
    // what tells the ones that are hung in it.
    auto inTree = [&] {
        std::size_t n = 0;
        for (const auto& v : web->contentViews()) n += v->window() != nullptr;
        return n;
    };
    const std::size_t shown = inTree();
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, 200u) << "a screenful and its neighbours, not the page";
    EXPECT_TRUE(web->contentViews().front()->window());

    // To the end: the last views come in, the first go.
    auto scroll = web->scrollView();
    // The checks below follow with no layout or loop turn between, so changing the offset must
    // itself swap the views.
    scroll->setContentOffset(scroll->maxContentOffset());
    auto last = web->contentViews().back();
    EXPECT_TRUE(last->window());
    EXPECT_FALSE(web->contentViews().front()->window());
    EXPECT_LT(inTree(), 200u);
    // The views just brought in need their final places before the tap point is worked out.
    window->layoutIfNeeded();
    delegate->events.clear();
    // Converting to a null view gives window coordinates, which is what the tap takes.
    tapAt(*window,
          last->convertPointToView(Point{last->bounds().midX(), last->bounds().midY()}, nullptr));
    settle();
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.front(), std::string("link ") + kSite + "/end.html");
}

TEST_F(WebViewDrawingTest, APageIsDrawnTopDownInAScrollViewSizedToIt) {
    std::string body =
        "<html><head><title>协议</title><script>document.write('x')</script></head>"
        "<body><h1>服务协议</h1><p>第一段</p><ul><li>甲</li><li>乙</li></ul>";
    for (int i = 0; i < 30; ++i)
        body += "<p>很长的一段文字，会折成好几行显示在页面里；窄一些的页面上它折成的行更多。</p>";
    site.serve("/agreement.html", "text/html; charset=utf-8", body);
    open("/agreement.html");

    ASSERT_TRUE(web->isDrawingComplete());
    auto texts = drawnTexts();
    // One heading, one paragraph, two list items and 30 long paragraphs make 34. The title and the
    // script must not be drawn.
    ASSERT_EQ(texts.size(), 34u);
    EXPECT_EQ(texts[0], "服务协议");
    EXPECT_EQ(texts[2], "• 甲");
    double bottom = 0;
    for (const auto& v : web->contentViews()) {
        // Each view has to start at or below the end of the one before, so an overlap or a wrong
        // order fails here. After the loop, bottom holds the end of the page.
        EXPECT_GE(v->frame().y(), bottom) << v->describe();
        EXPECT_LE(v->frame().maxX(), 320) << v->describe();
        bottom = v->frame().maxY();
    }
    EXPECT_GT(bottom, 480);  // taller than the view: it scrolls
    EXPECT_GE(web->scrollView()->contentSize().height, bottom);

    // A narrower view lays the page out again.
    web->setFrame(Rect{0, 0, 200, 480});
    web->layoutIfNeeded();
    settle();  // a slow build lays out in more than one slice
    ASSERT_TRUE(web->isDrawingComplete());
    EXPECT_LE(web->contentViews().back()->frame().maxX(), 200);
    // At 200 points the long paragraphs break into more lines, so the page must end lower than it
    // did at 320.
    EXPECT_GT(web->contentViews().back()->frame().maxY(), bottom);
}

TEST_F(WebViewDrawingTest, ATapOnADrawnLinkFollowsItAndPlainTextDoesNothing) {
    site.serve("/a.html", "text/html", "<p>下一页</p><p><a href=\"/b.html\">下一页链接</a></p>");
    site.serve("/b.html", "text/html", "<p>第二页</p>");
    auto root = screen("root");
    root->view()->addSubview(web);
    auto window = showInWindow(root);
    open("/a.html");
    ASSERT_EQ(web->contentViews().size(), 2u);

    auto centre = [&](const std::shared_ptr<View>& v) {
        return v->convertPointToView(Point{v->bounds().midX(), v->bounds().midY()}, nullptr);
    };
    // Drops the events of loading the page, so that what remains can only come from the tap.
    delegate->events.clear();
    tapAt(*window, centre(web->contentViews()[0]));
    settle();
    EXPECT_TRUE(delegate->events.empty());

    tapAt(*window, centre(web->contentViews()[1]));
    settle();
    // The check must be fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.front(), std::string("link ") + kSite + "/b.html");
    EXPECT_EQ(web->URL(), std::string(kSite) + "/b.html");
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"第二页"});
}

TEST_F(WebViewDrawingTest, PicturesComeOnlyFromThePagesOwnOriginAndPushTheTextDown) {
    // Of the three pictures only the first shares scheme and host with the page. The second
    // differs in host and the third in scheme, so neither may be requested or given a view.
    site.serve("/pic.html", "text/html",
               "<p>上</p><img src=\"/logo.png\"><img src=\"http://elsewhere.test/track.png\">"
               "<img src=\"https://pages.test/logo.png\"><p>下</p>");
    site.serve("/logo.png", "image/png", pngOf(60, 30));
    // open() would settle everything. Here only the main loop is run and background work stays
    // queued, which gives the layout before the picture has its size.
    web->loadRequest(URLRequest(std::string(kSite) + "/pic.html"));
    // The page is drawn before its picture arrives.
    while (web->isLoading() && platform::RunLoop::main().runUntilIdle() > 0) {
    }
    // Text, picture, text: the picture already has its view, but takes up no height yet.
    ASSERT_EQ(web->contentViews().size(), 3u);
    const double textBelowBefore = web->contentViews()[2]->frame().y();

    settle();
    // Compares the full list in order, so a request to another origin or a second fetch of the
    // logo would fail.
    EXPECT_EQ(site.requested, (std::vector<std::string>{std::string(kSite) + "/pic.html",
                                                        std::string(kSite) + "/logo.png"}));
    auto picture = std::dynamic_pointer_cast<ImageView>(web->contentViews()[1]);
    ASSERT_TRUE(picture && picture->image());
    EXPECT_EQ(picture->frame().size, (Size{60, 30}));
    // The text moves down by exactly the height of the picture, 30.
    EXPECT_EQ(web->contentViews()[2]->frame().y(), textBelowBefore + 30);
}

TEST_F(WebViewDrawingTest, ALargePageIsPreparedOffTheMainLoop) {
    std::string body;
    // The limit counts bytes, not characters, and each Chinese character takes three in UTF-8. The
    // body therefore ends at 24576 bytes or a little over.
    for (int i = 0; body.size() < 24 * 1024; ++i)
        body += "<p>第" + std::to_string(i) + "段：<b>理财</b>让生活更从容。</p>";
    site.serve("/large.html", "text/html; charset=utf-8", body);
    web->loadRequest(URLRequest(std::string(kSite) + "/large.html"));
    // Runs the main loop alone. Calling settle() here would also do the background work, and the
    // state in between could not be seen.
    platform::RunLoop::main().runUntilIdle();
    // Committed, but the parse waits for the background queue.
    EXPECT_EQ(web->URL(), std::string(kSite) + "/large.html");
    EXPECT_FALSE(web->isDrawingComplete());
    EXPECT_TRUE(web->contentViews().empty());
    EXPECT_GT(platform::BackgroundQueues::pendingCount(), 0u);

    settle();
    EXPECT_TRUE(web->isDrawingComplete());
    auto texts = drawnTexts();
    ASSERT_FALSE(texts.empty());
    // The bold part is joined with the text around it, so a paragraph stays one label.
    EXPECT_EQ(texts.front(), "第0段：理财让生活更从容。");
    // Each block that was read must have become one label, with none lost between reading and
    // drawing.
    EXPECT_EQ(texts.size(), web->document().blocks.size());
}

TEST_F(WebViewDrawingTest, ALargePagesTitleLinksAndFinishWaitForTheBackgroundReading) {
    std::string body = "<title>大页面</title><iframe src=\"/frame.html\"></iframe>";
    while (body.size() < 24 * 1024) body += "<p>正文 <a href=\"/next.html\">下一页</a></p>";
    site.serve("/large.html", "text/html; charset=utf-8", body);
    web->loadRequest(URLRequest(std::string(kSite) + "/large.html"));
    platform::RunLoop::main().runUntilIdle();
    // Committed on the main loop; nothing of the page has been read there.
    EXPECT_EQ(web->URL(), std::string(kSite) + "/large.html");
    // The title, the links and the finish event all depend on reading the page, so none may appear
    // before the background job has run.
    EXPECT_EQ(web->title(), "");
    EXPECT_TRUE(web->links().empty());
    EXPECT_EQ(delegate->events.back(), "response 200 text/html");
    ASSERT_GT(platform::BackgroundQueues::pendingCount(), 0u);

    platform::BackgroundQueues::drain();
    // One turn is enough to bring the result back: title, links, the frame's load and the finish
    // event all arrive in it.
    platform::RunLoop::main().runOnce();
    EXPECT_EQ(web->title(), "大页面");
    // The history entry exists since the commit, when the title was not yet known, so it has to be
    // updated as well.
    EXPECT_EQ(web->backForwardList().back().title, "大页面");
    ASSERT_FALSE(web->links().empty());
    EXPECT_EQ(web->links().front().href, std::string(kSite) + "/next.html");
    // The frame's load sits between the response and the finish because the frame is found only
    // when the page is read.
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"load " + std::string(kSite) + "/large.html",
                                        "response 200 text/html",
                                        "load " + std::string(kSite) + "/frame.html",
                                        "finish " + std::string(kSite) + "/large.html"}));
}

TEST_F(WebViewDrawingTest, ANewerPageDropsTheOlderPagesWork) {
    std::string large = "<title>旧页面</title>";
    while (large.size() < 24 * 1024) large += "<p>旧页面的文字 <a href=\"/old-link\">旧</a></p>";
    site.serve("/old.html", "text/html", large);
    site.serve("/new.html", "text/html", "<title>新</title><p>新页面</p>");
    web->loadRequest(URLRequest(std::string(kSite) + "/old.html"));
    platform::RunLoop::main().runUntilIdle();  // committed, reading pending
    ASSERT_GT(platform::BackgroundQueues::pendingCount(), 0u);
    // The old page's reading is still queued at this point. Its result comes back after the new
    // page has committed and must change nothing.
    web->loadRequest(URLRequest(std::string(kSite) + "/new.html"));
    platform::RunLoop::main().runUntilIdle();  // the new page commits first
    settle();                                  // then the old reading comes back
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"新页面"});
    EXPECT_EQ(web->title(), "新");
    // The new page has no links and the old one has many, so any link here would come from the
    // dropped reading.
    EXPECT_TRUE(web->links().empty());
    for (const auto& e : delegate->events)
        EXPECT_NE(e, "finish " + std::string(kSite) + "/old.html");

    // A web view that is gone drops the reading too.
    web->loadRequest(URLRequest(std::string(kSite) + "/old.html"));
    platform::RunLoop::main().runUntilIdle();
    const auto events = delegate->events;
    // In this test the web view was never put into a superview, so the fixture's pointer is let go
    // while the reading is pending. The delegate is held by the fixture and can still be compared
    // afterwards.
    web.reset();
    settle();
    EXPECT_EQ(delegate->events, events);
}

TEST_F(WebViewDrawingTest, ALargePagesViewsAreMadeAFixedNumberPerTask) {
    // Five full slices and a last one of 7 views, so drawing takes six tasks. This count holds
    // only while kViewsPerSlice is at least 7.
    const std::size_t blocks = WebView::kViewsPerSlice * 5 + 7;
    std::string body;
    for (std::size_t i = 0; i < blocks; ++i)
        body += "<p>第" + std::to_string(i) + "段：理财让生活更从容，稳健增值。</p>";
    ASSERT_GT(body.size(), 8u * 1024);
    site.serve("/long.html", "text/html; charset=utf-8", body);
    web->loadRequest(URLRequest(std::string(kSite) + "/long.html"));
    platform::RunLoop::main().runUntilIdle();
    // The reading is done here, before the loop, so the turns below deal with its result and the
    // views one task at a time.
    platform::BackgroundQueues::drain();

    std::size_t tasksThatMadeViews = 0, made = 0;
    // A return of 0 means nothing is left to run. The cap on turns ends the loop even if tasks
    // keep posting new ones.
    for (int turn = 0; turn < 1000 && platform::RunLoop::main().runOnce() > 0; ++turn) {
        const std::size_t now = web->contentViews().size();
        // The views added by a single task may not exceed one slice, which is what keeps a turn of
        // the main loop short.
        EXPECT_LE(now - made, WebView::kViewsPerSlice);
        if (now > made) ++tasksThatMadeViews;
        made = now;
    }
    EXPECT_EQ(tasksThatMadeViews, 6u);
    // Fatal, because the checks after it read the last view and compare neighbours.
    ASSERT_EQ(made, blocks);
    EXPECT_TRUE(web->isDrawingComplete());
    EXPECT_EQ(drawnTexts().back(),
              "第" + std::to_string(blocks - 1) + "段：理财让生活更从容，稳健增值。");
    // Laid out top down without gaps or overlaps across the slices.
    const auto& views = web->contentViews();
    for (std::size_t i = 1; i < views.size(); ++i)
        ASSERT_GT(views[i]->frame().y(), views[i - 1]->frame().y()) << i;
    EXPECT_GE(web->scrollView()->contentSize().height, views.back()->frame().maxY());

    // A small page takes its place: the old views leave the web view at once and are freed
    // a slice per task.
    std::vector<std::weak_ptr<View>> old(views.begin(), views.end());
    auto freed = [&old] {
        return std::size_t(
            std::count_if(old.begin(), old.end(), [](const auto& v) { return v.expired(); }));
    };
    // Counts old views that are still alive and still under the web view. The pointer locked here
    // is released when the lambda returns, so the count delays no freeing.
    auto stillShown = [&] {
        return std::count_if(old.begin(), old.end(), [&](const auto& w) {
            auto v = w.lock();
            return v && v->isDescendantOfView(web.get());
        });
    };
    web->loadHTMLString("<p>下一页</p>", std::string(kSite) + "/next.html");
    // The count starts from what the load itself may already have freed, so the loop measures only
    // what its own tasks free.
    std::size_t tasksThatFreed = 0, gone = freed();
    for (int turn = 0; turn < 1000 && platform::RunLoop::main().runOnce() > 0; ++turn) {
        EXPECT_EQ(stillShown(), 0);
        const std::size_t now = freed();
        EXPECT_LE(now - gone, WebView::kViewsPerSlice);
        if (now > gone) ++tasksThatFreed;
        gone = now;
    }
    EXPECT_EQ(gone, blocks);
    // A lower bound: if one slice were freed before the loop, four full slices and 7 views would
    // remain, which takes at least five tasks.
    EXPECT_GE(tasksThatFreed, 5u);
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"下一页"});
}

TEST_F(WebViewDrawingTest, ARefusedResponseFailsInsteadOfCommitting) {
    site.serve("/ok.html", "text/html", "<p>好</p>");
    open("/ok.html");
    delegate->events.clear();
    // Set only after the first page has loaded, so there is a committed page that the refusal
    // could wrongly replace.
    delegate->responsePolicy = NavigationResponsePolicy::Cancel;
    open("/missing.html");
    // The list must end with the failure: a refused response gives neither a commit nor a finish
    // event.
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{std::string("load ") + kSite + "/missing.html",
                                        "response 404 ", "fail 102"}));
    // The page before stays.
    EXPECT_EQ(web->URL(), std::string(kSite) + "/ok.html");
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"好"});
}

}  // namespace
