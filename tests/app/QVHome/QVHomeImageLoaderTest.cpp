// Home pictures are decoded off the main loop: the placeholder stays until the decoded
// picture is handed back, and a view that was reused for another address or closed in the
// meantime does not get it. The background queue runs only when the test drains it.

#include <gtest/gtest.h>

#include <algorithm>

#if __has_include(<httplib.h>)
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVHome/View/QVHomeImageLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/Image.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

constexpr const char* kLoaderTestPlaceholder = "home_addRate_default";

// Serves one picture at /p.png.
class QVHomeLoaderPictureServer {
  public:
    QVHomeLoaderPictureServer() {
        std::ifstream in(std::string(KQVAppResourcesDir) + "/home_arrow_right@2x.png",
                         std::ios::binary);
        picture_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        server_.Get("/p.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture_, "image/png");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~QVHomeLoaderPictureServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    const std::string& picture() const { return picture_; }

  private:
    std::string picture_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class QVHomeImageLoaderTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        platform::BackgroundQueues::setTestMode(true);
    }
    void TearDown() override {
        platform::BackgroundQueues::reset();
        platform::BackgroundQueues::setTestMode(false);
        QVCoreTest::TearDown();
    }

    // Loads the address into the view, recording what its completion said.
    void load(const std::shared_ptr<platform::ui::ImageView>& view, const std::string& url,
              std::vector<std::string>* log, const std::string& tag) {
        QVHomeImageLoader::setImageWithURL(view, url, kLoaderTestPlaceholder, [log, tag](bool ok) {
            log->push_back(tag + (ok ? " ok" : " failed"));
        });
    }

    QVHomeLoaderPictureServer pictures_;
};

}  // namespace

TEST_F(QVHomeImageLoaderTest, ThePictureShowsOnceDecodedExceptInAViewReusedOrClosedMeanwhile) {
    using platform::ui::ImageView;
    using platform::ui::View;
    const auto placeholder = platform::media::Image::named(kLoaderTestPlaceholder);
    ASSERT_TRUE(placeholder);
    auto shown = View::make<ImageView>();
    auto reused = View::make<ImageView>();
    auto closed = View::make<ImageView>();
    std::vector<std::string> log;
    load(shown, pictures_.url("/p.png"), &log, "shown");
    load(reused, pictures_.url("/p.png"), &log, "reused");
    load(closed, pictures_.url("/p.png"), &log, "closed");

    // All three replies are in and waiting to be decoded; nothing was decoded on the loop.
    ASSERT_TRUE(qvRunLoopUntil([] { return platform::BackgroundQueues::pendingCount() == 3; }));
    for (const auto& view : {shown, reused, closed}) EXPECT_EQ(view->image(), placeholder);
    EXPECT_TRUE(log.empty());

    load(reused, "", &log, "reused again");  // the cell now shows a row with no picture
    std::weak_ptr<ImageView> closedView = closed;
    closed.reset();
    ASSERT_TRUE(closedView.expired());

    EXPECT_EQ(platform::BackgroundQueues::drain(), 3u);
    EXPECT_TRUE(log == std::vector<std::string>{"reused again failed"})
        << "decoded pictures come back through the main loop";
    platform::RunLoop::main().runUntilIdle();

    // The three replies may come back in any order, and their pictures with them.
    ASSERT_EQ(log.size(), 4u);
    std::sort(log.begin() + 1, log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"reused again failed", "closed ok", "reused ok",
                                             "shown ok"}));
    const auto picture = shown->image();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, placeholder);
    const std::vector<std::uint8_t> bytes(pictures_.picture().begin(), pictures_.picture().end());
    EXPECT_EQ(picture->pixels(), platform::media::Image::imageWithData(bytes)->pixels());
    EXPECT_EQ(reused->image(), placeholder) << "the reused cell keeps its new row's placeholder";
    const auto cached = QVImageCache::imageForKey(pictures_.url("/p.png"));
    ASSERT_TRUE(cached) << "the picture is cached for whoever asks next";
    EXPECT_EQ(cached->pixels(), picture->pixels());
}

#endif
