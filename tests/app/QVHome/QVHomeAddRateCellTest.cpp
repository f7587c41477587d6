// The add-rate entry's picture against a loopback picture server: a picture that arrived is
// not fetched again on the next fill, a failed one is; and its two HTML lines.

#include <gtest/gtest.h>

#if __has_include(<httplib.h>)
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/View/QVHomeFeedCells.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/Image.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

// Serves one picture at /ok.png and nothing at /missing.png, counting the requests.
class QVHomePictureServer {
  public:
    QVHomePictureServer() {
        // The picture is one of the app's own PNG files, read whole in binary mode before the
        // server starts, so the handlers only read it.
        std::ifstream in(std::string(KQVAppResourcesDir) + "/home_arrow_right@2x.png",
                         std::ios::binary);
        picture_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        server_.Get("/ok.png", [this](const httplib::Request&, httplib::Response& res) {
            ++okHits;
            res.set_content(picture_, "image/png");
        });
        server_.Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
            ++missingHits;
            res.status = 404;
        });
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(1);  // stop() need not wait for idle connections
        // Binding to a free port before the thread starts means port_ is set before url() can be
        // called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), hence its own thread. The constructor then
        // waits for is_running(), so a test's first request finds the server listening.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return and join() waits for that; destroying a thread that
    // is still joinable would end the process.
    ~QVHomePictureServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Raised on the server's threads and read on the test's, so both counters are atomic.
    std::atomic<int> okHits{0};
    std::atomic<int> missingHits{0};

  private:
    std::string picture_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class QVHomeAddRateCellTest : public QVCoreTest {
  protected:
    // Declared before the cell, so it is destroyed after it and the server outlives the cell that
    // loads from it. Each test gets a fresh server with its counters at 0.
    QVHomePictureServer pictures_;
    std::shared_ptr<QVHomeAddRateCell> cell_ = platform::ui::View::make<QVHomeAddRateCell>();
};

TEST_F(QVHomeAddRateCellTest, APictureThatArrivedIsNotFetchedAgain) {
    const auto placeholder =
        platform::media::Image::named(QVHomeAddRateCell::kPlaceholderImageName);
    ASSERT_TRUE(placeholder);
    // The load cannot finish before the main loop runs, so the placeholder is what shows right
    // after the call.
    cell_->setAddRateImageUrl(pictures_.url("/ok.png"));
    EXPECT_EQ(cell_->titleImageView->image(), placeholder);
    ASSERT_TRUE(qvRunLoopUntil([&] { return cell_->isLoadImageSuccess(); }));
    const auto arrived = cell_->titleImageView->image();
    ASSERT_TRUE(arrived);
    EXPECT_NE(arrived, placeholder);

    cell_->setAddRateImageUrl(pictures_.url("/ok.png"));
    EXPECT_EQ(cell_->titleImageView->image(), arrived) << "no new load, no placeholder";
    EXPECT_EQ(pictures_.okHits.load(), 1);

    // A new address clears the success flag at once. The flag stays false for a missing picture,
    // which is why setting the same address again sends a second request.
    cell_->setAddRateImageUrl(pictures_.url("/missing.png"));
    EXPECT_FALSE(cell_->isLoadImageSuccess());
    ASSERT_TRUE(qvRunLoopUntil([&] { return pictures_.missingHits.load() == 1; }));
    cell_->setAddRateImageUrl(pictures_.url("/missing.png"));
    EXPECT_EQ(cell_->titleImageView->image(), placeholder);
    EXPECT_TRUE(qvRunLoopUntil([&] { return pictures_.missingHits.load() == 2; }))
        << "a failed picture is asked for again";
    EXPECT_FALSE(cell_->isLoadImageSuccess());
}

TEST_F(QVHomeAddRateCellTest, EmptyLinesKeepTheirHeight) {
    auto item = std::make_shared<QVHomeAddRateItem>();
    cell_->setAddRateItem(item);
    // Order matters: draining the pool first lets its work post back to the main loop, which then
    // runs it. The other way round, the labels could still be unfilled when read.
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    // An empty description becomes a single space, not "", so the label still measures one line
    // high.
    EXPECT_EQ(cell_->descritpionLabel->text(), " ");
    EXPECT_EQ(cell_->addDescritpionLabel->text(), " ");
    // The same item object is changed and set again, so the cell must refill even when the pointer
    // is equal. The tags are dropped from the text: "加息<b>1%</b>" reads "加息1%".
    item->operationDescription = "加息<b>1%</b>";
    item->linkDescription = "去看看";
    cell_->setAddRateItem(item);
    // The lines are filled through a pool thread and back on a later turn of the main loop.
    EXPECT_TRUE(qvRunLoopUntil([&] {
        return cell_->descritpionLabel->text() == "加息1%" &&
               cell_->addDescritpionLabel->text() == "去看看";
    })) << cell_->descritpionLabel->text()
        << " / " << cell_->addDescritpionLabel->text();
    EXPECT_EQ(cell_->addRateItem(), item);
}

}  // namespace

#endif
