// Downloaded pictures are decoded off the main loop: the placeholder stays until the decoded
// picture is handed back, and a view that was reused for another address or closed in the
// meantime does not get it. The background queue runs only when the test drains it.

#include <gtest/gtest.h>

#include <algorithm>

#if __has_include(<httplib.h>)
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVNetWork/QVSessionAuthorization.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/Image.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

// The tests compare pointers with Image::named() for this name, so "still the placeholder" means
// the very same image object, not merely equal pixels.
constexpr const char* kLoaderTestPlaceholder = "home_addRate_default";

// Serves one picture at /p.png, bytes that are no picture at /junk.png, a 503 and then the
// picture at /flaky.png, and a 404 elsewhere.
class QVLoaderPictureServer {
  public:
    // The order matters: the routes are registered first, then the port is bound, then the thread
    // listens. The constructor returns only once the server is running, so url() is usable
    // straight away in a test.
    QVLoaderPictureServer() {
        std::ifstream in(std::string(KQVAppResourcesDir) + "/home_arrow_right@2x.png",
                         std::ios::binary);
        picture_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        server_.Get("/p.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture_, "image/png");
        });
        // The reply is a normal success with an image content type, so the failure can only show
        // up when the bytes are decoded, not when the request is answered.
        server_.Get("/junk.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "image/png");
        });
        server_.Get("/flaky.png", [this](const httplib::Request&, httplib::Response& res) {
            // The counter is read before it is raised: the first request sees 0 and gets the 503,
            // the second sees 1 and gets the picture.
            if (flakyAnswered_++ == 0) {
                res.status = 503;
                return;
            }
            res.set_content(picture_, "image/png");
        });
        // Answers only a request that carries a session, and remembers it.
        server_.Get("/own.png", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test polls authorizations() from its
            // own, so the list is touched only under the lock.
            std::lock_guard lock(mutex_);
            // The header is recorded before it is checked. A request without a session therefore
            // leaves an empty string in the list, which lets a test prove that it arrived and
            // carried none.
            authorizations_.push_back(req.get_header_value("Authorization"));
            if (req.has_header("Authorization"))
                res.set_content(picture_, "image/png");
            else
                res.status = 404;
        });
        // Each connection carries a single request, so no server thread waits for a second one on
        // it.
        server_.set_keep_alive_max_count(1);
        // Binding to any free port avoids clashes, and doing it before the thread starts means
        // port_ is set before anyone can ask for a URL.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~QVLoaderPictureServer() {
        // stop() makes the listening call return, which lets join() finish. Destroying a thread
        // that is still joinable would end the whole program.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    const std::string& picture() const { return picture_; }
    // Returns a copy made under the lock, so the caller can compare it while further requests come
    // in.
    std::vector<std::string> authorizations() {
        std::lock_guard lock(mutex_);
        return authorizations_;
    }

  private:
    std::string picture_;
    std::mutex mutex_;
    std::vector<std::string> authorizations_;
    // Atomic because the server may answer requests on several threads. It belongs to the
    // fixture's server, so each test starts again with the 503.
    std::atomic<int> flakyAnswered_{0};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class QVImageLoaderTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        // With the queue held back, a test can look at the state between a reply coming in and its
        // picture being decoded.
        platform::BackgroundQueues::setTestMode(true);
    }
    void TearDown() override {
        // The reverse of SetUp: the queues are reset while still in test mode, and the base
        // fixture goes last.
        platform::BackgroundQueues::reset();
        platform::BackgroundQueues::setTestMode(false);
        QVCoreTest::TearDown();
    }

    // Loads the address into the view, recording what its completion said.
    void load(const std::shared_ptr<platform::ui::ImageView>& view, const std::string& url,
              std::vector<std::string>* log, const std::string& tag) {
        // The tag is copied but the log is held as a plain pointer, so the log must live until the
        // completion has run.
        QVImageLoader::setImageWithURL(view, url, kLoaderTestPlaceholder, [log, tag](bool ok) {
            log->push_back(tag + (ok ? " ok" : " failed"));
        });
    }

    // Waits until the replies are in and `count` decodes wait for the background queue.
    static bool decodesWaiting(std::size_t count) {
        // The count must match exactly. Calling this after each load makes sure that its reply is
        // queued before the next request goes out, which fixes the order of the decodes.
        return qvRunLoopUntil(
            [count] { return platform::BackgroundQueues::pendingCount() == count; });
    }
    // Runs the waiting decodes and hands their pictures back.
    static void decodeAll() {
        // Both steps are needed in this order: draining decodes the pictures and posts the
        // results, and the main loop then delivers them. Without the second step no view would
        // change and no completion would run.
        platform::BackgroundQueues::drain();
        platform::RunLoop::main().runUntilIdle();
    }
    static std::vector<std::uint8_t> bytesOf(const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }

    // As a member of the fixture the server is running before SetUp and is stopped only after
    // TearDown.
    QVLoaderPictureServer pictures_;
};

TEST_F(QVImageLoaderTest, ThePictureShowsOnceDecodedExceptInAViewReusedOrClosedMeanwhile) {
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
    // The braces hold copies of the three pointers, but only for the loop, so they don't keep the
    // closed view alive further down.
    for (const auto& view : {shown, reused, closed}) EXPECT_EQ(view->image(), placeholder);
    EXPECT_TRUE(log.empty());

    // An empty address completes inside the call, as a failure, and also takes the view away from
    // the load still waiting for it.
    load(reused, "", &log, "reused again");  // the cell now shows a row with no picture
    std::weak_ptr<ImageView> closedView = closed;
    closed.reset();
    // The test held the last strong reference, so this proves that a waiting load does not keep
    // its view alive.
    ASSERT_TRUE(closedView.expired());

    // All three decodes still run: neither reusing nor closing a view takes its work off the
    // queue.
    EXPECT_EQ(platform::BackgroundQueues::drain(), 3u);
    EXPECT_TRUE(log == std::vector<std::string>{"reused again failed"})
        << "decoded pictures come back through the main loop";
    platform::RunLoop::main().runUntilIdle();

    // The three replies may come back in any order, and their pictures with them.
    ASSERT_EQ(log.size(), 4u);
    // Only the first entry has a fixed place, so the sort starts after it. The size check above
    // guarantees that there is something to step over.
    std::sort(log.begin() + 1, log.end());
    // The completion reports on the picture, not on the view: the reused and the closed view both
    // get "ok" although neither shows it.
    EXPECT_EQ(log, (std::vector<std::string>{"reused again failed", "closed ok", "reused ok",
                                             "shown ok"}));
    const auto picture = shown->image();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, placeholder);
    const std::vector<std::uint8_t> bytes(pictures_.picture().begin(), pictures_.picture().end());
    // The served bytes are decoded a second time here, which gives another image object, so pixels
    // are compared rather than pointers.
    EXPECT_EQ(picture->pixels(), platform::media::Image::imageWithData(bytes)->pixels());
    EXPECT_EQ(reused->image(), placeholder) << "the reused cell keeps its new row's placeholder";
    const auto cached = QVImageCache::imageForKey(pictures_.url("/p.png"));
    ASSERT_TRUE(cached) << "the picture is cached for whoever asks next";
    EXPECT_EQ(cached->pixels(), picture->pixels());
}

TEST_F(QVImageLoaderTest, FailuresKeepThePlaceholderAndDecodedPicturesComeBackInReplyOrder) {
    using platform::ui::ImageView;
    using platform::ui::View;
    const auto placeholder = platform::media::Image::named(kLoaderTestPlaceholder);
    auto first = View::make<ImageView>();
    auto junk = View::make<ImageView>();
    auto second = View::make<ImageView>();
    auto unavailable = View::make<ImageView>();
    std::vector<std::string> log;
    load(first, pictures_.url("/p.png"), &log, "first");
    // Waiting after each load makes the replies queue up as first, junk, second. That is the order
    // the log is checked for below.
    ASSERT_TRUE(decodesWaiting(1));
    load(junk, pictures_.url("/junk.png"), &log, "junk");
    ASSERT_TRUE(decodesWaiting(2));
    // The query makes this another address for the loader, while the server matches on the path
    // alone and sends the same picture.
    load(second, pictures_.url("/p.png?second"), &log, "second");
    ASSERT_TRUE(decodesWaiting(3));
    load(unavailable, pictures_.url("/flaky.png"), &log, "unavailable");
    // The 503 reaches the completion without passing through the background queue, so its entry is
    // logged while the three decodes are still waiting.
    ASSERT_TRUE(qvRunLoopUntil([&log] { return log.size() == 1; }));
    EXPECT_EQ(log, std::vector<std::string>{"unavailable failed"})
        << "a failed reply has nothing to decode";

    decodeAll();
    EXPECT_EQ(log, (std::vector<std::string>{"unavailable failed", "first ok", "junk failed",
                                             "second ok"}));
    EXPECT_NE(first->image(), placeholder);
    EXPECT_NE(second->image(), placeholder);
    EXPECT_EQ(junk->image(), placeholder);
    EXPECT_EQ(unavailable->image(), placeholder);
    // Bytes that could not be decoded leave nothing in the cache.
    EXPECT_FALSE(QVImageCache::imageForKey(pictures_.url("/junk.png")));

    // Nothing is remembered as failed: the next call asks again.
    load(unavailable, pictures_.url("/flaky.png"), &log, "asked again");
    // This is the second request to /flaky.png, so the server now sends the picture and one decode
    // is queued.
    ASSERT_TRUE(decodesWaiting(1));
    decodeAll();
    EXPECT_EQ(log.back(), "asked again ok");
    EXPECT_NE(unavailable->image(), placeholder);
}

TEST_F(QVImageLoaderTest, ReplacingKeepsTheEarlierPictureUntilTheNewOneArrivesOrFails) {
    using platform::ui::Button;
    using platform::ui::ImageView;
    using platform::ui::View;
    // replaceImageWithURL takes no placeholder, so whatever the view showed before has to survive
    // a failure.
    const auto earlier = platform::media::Image::named("defaultHeadPicture");
    ASSERT_TRUE(earlier);
    auto view = View::make<ImageView>(earlier);
    auto button = View::make<Button>();
    button->setImage(earlier, platform::ui::ControlStateNormal);
    std::vector<std::string> log;
    auto record = [&log](const std::string& tag) {
        // The returned block outlives the call that made it, so it copies the tag; the log belongs
        // to the test and is held by reference.
        return [&log, tag](bool ok) { log.push_back(tag + (ok ? " ok" : " failed")); };
    };

    QVImageLoader::replaceImageWithURL(view, "", record("empty"));
    QVImageLoader::replaceImageWithURL(view, pictures_.url("/missing.png"), record("missing"));
    QVImageLoader::replaceImageWithURL(button, platform::ui::ControlStateNormal,
                                       pictures_.url("/junk.png"), record("junk"));
    // Two failures need no decoding: the empty address fails inside the call and the missing
    // picture with its 404. Only the junk bytes go on to the queue, so its entry comes last.
    ASSERT_TRUE(qvRunLoopUntil([&log] { return log.size() == 2; }));
    ASSERT_TRUE(decodesWaiting(1));
    decodeAll();
    EXPECT_EQ(log, (std::vector<std::string>{"empty failed", "missing failed", "junk failed"}));
    EXPECT_EQ(view->image(), earlier);
    EXPECT_EQ(button->imageForState(platform::ui::ControlStateNormal), earlier);

    log.clear();
    QVImageLoader::replaceImageWithURL(view, pictures_.url("/p.png"), record("view"));
    // Waiting here puts the view's decode ahead of the button's, which the order of the log relies
    // on.
    ASSERT_TRUE(decodesWaiting(1));
    QVImageLoader::replaceImageWithURL(button, platform::ui::ControlStateHighlighted,
                                       pictures_.url("/p.png"), record("button"));
    ASSERT_TRUE(decodesWaiting(2));
    EXPECT_EQ(view->image(), earlier) << "kept while the picture is on its way";
    // An empty address changes nothing: the picture on its way still lands.
    QVImageLoader::replaceImageWithURL(view, "", record("empty"));
    decodeAll();
    // The empty address is logged first because it fails inside the call, before the drain. Unlike
    // setImageWithURL with an empty address, it leaves the load under way in charge of the view.
    EXPECT_EQ(log, (std::vector<std::string>{"empty failed", "view ok", "button ok"}));
    const auto picture = view->image();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, earlier);
    // The picture was asked for the highlighted state, so the normal state keeps its own.
    EXPECT_EQ(button->imageForState(platform::ui::ControlStateNormal), earlier);
    // The two loads were decoded separately, so their pixels are compared instead of their
    // pointers.
    EXPECT_EQ(button->imageForState(platform::ui::ControlStateHighlighted)->pixels(),
              picture->pixels());

    // Cached now: shown at once, with no request.
    auto next = View::make<ImageView>(earlier);
    QVImageLoader::replaceImageWithURL(next, pictures_.url("/p.png"), record("cached"));
    // No loop is run between the call and this check, so a cached picture must complete inside the
    // call.
    EXPECT_EQ(log.back(), "cached ok");
    EXPECT_EQ(next->image(), QVImageCache::imageForKey(pictures_.url("/p.png")));
}

TEST_F(QVImageLoaderTest, APictureForTheCallerComesAtItsScaleAndStaysOutOfTheCache) {
    std::vector<platform::media::ImagePtr> got;
    auto keep = [&got](platform::media::ImagePtr image) { got.push_back(std::move(image)); };
    QVImageLoader::imageWithURL("", 2, keep);
    // Even an empty address, which needs no request, gets its answer later through the main loop,
    // so callers can rely on the completion not running before the call returns.
    EXPECT_TRUE(got.empty()) << "never inside the call";
    QVImageLoader::imageWithURL(pictures_.url("/p.png"), 2, keep);
    ASSERT_TRUE(decodesWaiting(1));
    QVImageLoader::imageWithURL(pictures_.url("/junk.png"), 2, keep);
    ASSERT_TRUE(decodesWaiting(2));
    decodeAll();
    // Answers arrive in the order they were made ready: null for the empty address, the picture,
    // then null for the junk bytes.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FALSE(got[0]);
    ASSERT_TRUE(got[1]);
    const auto plain = platform::media::Image::imageWithData(bytesOf(pictures_.picture()));
    EXPECT_EQ(got[1]->scale(), 2);
    // The size is in points, pixels divided by scale, so at scale 2 the picture measures half its
    // pixel width.
    EXPECT_EQ(got[1]->size().width, plain->pixelWidth() / 2.0);
    EXPECT_EQ(got[1]->pixels(), plain->pixels());
    EXPECT_FALSE(got[2]);
    EXPECT_FALSE(QVImageCache::imageForKey(pictures_.url("/p.png")));
}

// The session goes with a picture fetch only to the app's own server, where the user's own
// uploads are served to their owner alone.
TEST_F(QVImageLoaderTest, TheSessionGoesOnlyToTheAppsOwnServer) {
    // The base address ends in /app/ while the picture lies at /own.png, so it is the server that
    // has to match, not the path.
    QVNetworkConfig::sharedInstance().setBaseUrl(pictures_.url("/app/"));
    QVUserAccount::sharedUserAccount().setUserId("u1");
    QVUserAccount::sharedUserAccount().setToken("t1");
    auto own = platform::ui::View::make<platform::ui::ImageView>();
    auto elsewhere = platform::ui::View::make<platform::ui::ImageView>();
    std::vector<std::string> log;
    load(own, pictures_.url("/own.png"), &log, "own");
    ASSERT_TRUE(decodesWaiting(1));
    // The same server under another name is another host: no session.
    std::string other = pictures_.url("/own.png");
    // Both names are nine characters long, and the port and path after them stay as they were.
    other.replace(other.find("127.0.0.1"), 9, "localhost");
    load(elsewhere, other, &log, "elsewhere");
    // The request without a session gets a 404 and queues no decode, so the test waits on the
    // server's own record of requests instead.
    ASSERT_TRUE(qvRunLoopUntil([&] { return pictures_.authorizations().size() == 2; }));
    decodeAll();
    // The first load was waited for before the second began, so the order is certain: the session,
    // then an empty string.
    EXPECT_EQ(pictures_.authorizations(), (std::vector<std::string>{QVSessionAuthorization(), ""}));
    EXPECT_EQ(QVSessionAuthorization(), "basic " + platform::base64Encode("u1:t1"));
    EXPECT_NE(own->image(), platform::media::Image::named(kLoaderTestPlaceholder));
    // The configuration is shared by the whole process, so the address of this test's server must
    // not stay in it.
    QVNetworkConfig::sharedInstance().setBaseUrl(std::nullopt);
}

}  // namespace

#endif
