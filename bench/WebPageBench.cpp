// The longest main-loop task while a web view loads and draws a page of 10 KB, 100 KB and
// 1 MB (paragraphs of Chinese text with bold words and links), from the request to the last
// view laid out, as the app does it: the page comes over loopback HTTP through the web
// view's own loader, the web view sits in a window, and after every turn the window's
// display pass (the layout of its whole tree) runs as a main-loop task of its own, with
// the background queues running as in the app. One line per size:
//
//   GROWTH web-page <size> KB: longest task <x> ms, tasks <n>, views <v>, per KB <x/size> ms
//   ms, replaced by a small page <r> ms, first display pass <d> ms (max <m>) (longest of
//   the last run: <its origin>)
//
// The longest task is the median over the runs of each run's longest main-loop task (thread
// CPU, as the run loop's trace counts it).
//
//   qv_bench_webpage [runs]

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

using namespace platform;
using namespace platform::ui;

namespace {

std::string pageOf(std::size_t bytes) {
    std::string body = "<html><head><title>长页面</title></head><body>";
    for (int i = 0; body.size() < bytes; ++i)
        body += "<p>第" + std::to_string(i) +
                "段：<b>稳健理财</b>让生活更从容，收益按日计算，<a href=\"/detail/" +
                std::to_string(i) + "\">查看详情</a>。</p>";
    return body + "</body></html>";
}

struct Run {
    double longestMs = 0;
    double replacedMs = 0;  // the longest task while a small page replaces it
    double displayMs = 0;   // the first display pass after the page is in
    std::size_t tasks = 0;
    std::size_t views = 0;
    std::string where;  // the longest task's origin
};

// Serves the page on loopback from a thread of its own, as a web server would.
struct PageServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    explicit PageServer(const std::string& body) {
        server.Get("/long.html", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html; charset=utf-8");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~PageServer() {
        server.stop();
        thread.join();
    }
};

// The display pass the app's frame runs after each turn: the whole window laid out.
void displayPass(const std::shared_ptr<Window>& window) {
    RunLoop::main().perform([window] { window->layoutIfNeeded(); }, "display");
}

Run loadOnce(const std::string& url) {
    auto window = View::make<Window>(Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    auto web = View::make<WebView>(Rect{0, 0, 375, 667});
    window->addSubview(web);
    displayPass(window);
    auto trace = std::make_shared<RunLoopTrace>();
    RunLoop::main().setTrace(trace);
    web->loadRequest(URLRequest(url));
    bool finished = false;
    // The reply travels on the HTTP client's own thread: a minute at most.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!finished && std::chrono::steady_clock::now() < giveUp) {
        RunLoop::main().runUntilIdle();
        finished = web->isDrawingComplete() && !web->isLoading() && web->title() == "长页面";
        if (finished) break;
        BackgroundQueues::waitUntilIdle(0.05);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!finished) std::fprintf(stderr, "the page did not load within a minute\n");
    RunLoop::main().runUntilIdle();
    Run run;
    // The first display pass once the page is in: the frame after the load.
    auto display = std::make_shared<RunLoopTrace>();
    RunLoop::main().setTrace(display);
    displayPass(window);
    if (display->longest()) run.displayMs = display->longest()->cpuSeconds * 1000;
    RunLoop::main().setTrace(trace);
    displayPass(window);
    if (trace->longest()) run.longestMs = trace->longest()->cpuSeconds * 1000;
    run.longestMs = std::max(run.longestMs, run.displayMs);
    run.tasks = static_cast<std::size_t>(trace->taskCount());
    if (trace->longest()) run.where = trace->longest()->origin.describe();
    run.views = web->contentViews().size();
    // A small page then takes its place: the large one's views go.
    trace->clear();
    web->loadHTMLString("<p>下一页</p>", "http://127.0.0.1/next.html");
    RunLoop::main().runUntilIdle();
    displayPass(window);
    if (trace->longest()) run.replacedMs = trace->longest()->cpuSeconds * 1000;
    RunLoop::main().setTrace(nullptr);
    web->removeFromSuperview();
    window->removeFromScreen();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (std::size_t kb : {10, 100, 1000}) {
        PageServer server(pageOf(kb * 1024));
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/long.html";
        std::vector<double> longest;
        std::vector<double> replaced;
        std::vector<double> display;
        Run last;
        for (int i = 0; i < runs; ++i) {
            last = loadOnce(url);
            longest.push_back(last.longestMs);
            replaced.push_back(last.replacedMs);
            display.push_back(last.displayMs);
        }
        std::sort(longest.begin(), longest.end());
        const double median = longest[longest.size() / 2];
        std::sort(replaced.begin(), replaced.end());
        std::sort(display.begin(), display.end());
        std::printf(
            "GROWTH web-page %zu KB: longest task %.2f ms, tasks %zu, views %zu, per KB %.4f "
            "ms, replaced by a small page %.2f ms, first display pass %.2f ms (max %.2f) (longest "
            "of the last run: %s)\n",
            kb, median, last.tasks, last.views, median / static_cast<double>(kb),
            replaced[replaced.size() / 2], display[display.size() / 2], display.back(),
            last.where.c_str());
    }
    WebView::resetSharedState();
    return 0;
}
