// The longest main-loop task while a web view loads and draws a page of 10 KB, 100 KB and
// 1 MB (paragraphs of Chinese text with bold words and links), from the page's reply to the
// last view laid out, with the background queues running as in the app. One line per size:
//
//   GROWTH web-page <size> KB: longest task <x> ms, tasks <n>, views <v>, per KB <x/size> ms
//   ms, replaced by a small page <r> ms (longest of the last run: <its origin>)
//
// The longest task is the median over the runs of each run's longest main-loop task (thread
// CPU, as the run loop's trace counts it).
//
//   qv_bench_webpage [runs]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"
#include "platform/ui/WebView.h"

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
    std::size_t tasks = 0;
    std::size_t views = 0;
    std::string where;  // the longest task's origin
};

Run loadOnce(const std::string& body) {
    const std::string url = "http://pages.test/long.html";
    WebView::setPageLoader([&body, url](const URLRequest&, const std::string&,
                                        std::function<void(PageLoadResult)> done) {
        PageLoadResult r;
        r.statusCode = 200;
        r.finalURL = url;
        r.contentType = "text/html; charset=utf-8";
        r.body = body;
        // The reply comes on a later turn, as the HTTP layer's does.
        RunLoop::main().post([done, r] { done(r); });
    });
    auto web = View::make<WebView>(Rect{0, 0, 375, 667});
    auto trace = std::make_shared<RunLoopTrace>();
    RunLoop::main().setTrace(trace);
    web->loadRequest(URLRequest(url));
    bool finished = false;
    for (int turn = 0; turn < 1000000 && !finished; ++turn) {
        RunLoop::main().runUntilIdle();
        finished = web->isDrawingComplete() && !web->isLoading() && web->title() == "长页面";
        if (!finished) BackgroundQueues::waitUntilIdle(0.05);
    }
    RunLoop::main().runUntilIdle();
    Run run;
    if (trace->longest()) run.longestMs = trace->longest()->cpuSeconds * 1000;
    run.tasks = static_cast<std::size_t>(trace->taskCount());
    if (trace->longest()) run.where = trace->longest()->origin.describe();
    run.views = web->contentViews().size();
    // A small page then takes its place: the large one's views go.
    trace->clear();
    web->loadHTMLString("<p>下一页</p>", "http://pages.test/next.html");
    RunLoop::main().runUntilIdle();
    if (trace->longest()) run.replacedMs = trace->longest()->cpuSeconds * 1000;
    RunLoop::main().setTrace(nullptr);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (std::size_t kb : {10, 100, 1000}) {
        const std::string body = pageOf(kb * 1024);
        std::vector<double> longest;
        std::vector<double> replaced;
        Run last;
        for (int i = 0; i < runs; ++i) {
            last = loadOnce(body);
            longest.push_back(last.longestMs);
            replaced.push_back(last.replacedMs);
        }
        std::sort(longest.begin(), longest.end());
        const double median = longest[longest.size() / 2];
        std::sort(replaced.begin(), replaced.end());
        std::printf(
            "GROWTH web-page %zu KB: longest task %.2f ms, tasks %zu, views %zu, per KB %.4f "
            "ms, replaced by a small page %.2f ms (longest of the last run: %s)\n",
            kb, median, last.tasks, last.views, median / static_cast<double>(kb),
            replaced[replaced.size() / 2], last.where.c_str());
    }
    WebView::resetSharedState();
    return 0;
}
