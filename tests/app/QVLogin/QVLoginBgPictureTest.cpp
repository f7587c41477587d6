// The login background picture: sized from its header at once, decoded once off the main
// loop, handed to the main loop in the order asked; a screen gone meanwhile gets nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVLoginBgPicture.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImageView.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

class QVLoginBgPictureTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        // The main frame's own requests fail against nowhere; their replies may still be on
        // their way to a background hop, which would be counted as a second decode.
        settleNetwork();
        platform::BackgroundQueues::setTestMode(true);
    }
    void TearDown() override {
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
        platform::BackgroundQueues::drain();
        platform::RunLoop::main().runUntilIdle();
        platform::BackgroundQueues::setTestMode(false);
        QVEntriesTest::TearDown();
    }
};

TEST_F(QVLoginBgPictureTest, DecodedOnceOffTheMainLoopAndHandedOverInOrder) {
    std::vector<std::string> log;
    auto kept = platform::ui::View::make<platform::ui::ImageView>();
    auto closed = platform::ui::View::make<platform::ui::ImageView>();
    auto show = [&log](const char* name, std::weak_ptr<platform::ui::ImageView> view) {
        return [&log, name, view](const platform::media::ImagePtr& picture) {
            log.push_back(name);
            if (auto v = view.lock()) v->setImage(picture);
        };
    };
    QVLoginBgPicture::load(show("kept", kept));
    QVLoginBgPicture::load(show("closed", closed));
    std::weak_ptr<platform::ui::ImageView> gone = closed;
    closed.reset();  // the screen went before the picture came
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(platform::BackgroundQueues::drain(), 1u) << "one decode for both";
    EXPECT_TRUE(log.empty()) << "handed over on the main loop, not on the decoding thread";
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"kept", "closed"}));
    ASSERT_TRUE(kept->image());
    EXPECT_TRUE(gone.expired());

    // Sized from the header exactly as the decoded picture.
    const auto size = QVLoginBgPicture::size();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, kept->image()->size());

    // Later callers get the same picture at once.
    platform::media::ImagePtr again;
    QVLoginBgPicture::load([&again](const platform::media::ImagePtr& p) { again = p; });
    EXPECT_EQ(again, kept->image());
    EXPECT_EQ(platform::BackgroundQueues::pendingCount(), 0u);
}

// The login background shows its frame at once and its picture once decoded.
TEST_F(QVLoginBgPictureTest, TheBackgroundIsLaidOutBeforeItsPictureComes) {
    auto& mgr = QVLoginBgAnimationMgr::sharedLoginBgMgr();
    mgr.showInView(window_);
    ASSERT_TRUE(mgr.bgImageView());
    EXPECT_FALSE(mgr.bgImageView()->image());
    EXPECT_GT(mgr.imageViewOffsetX(), 0);
    platform::BackgroundQueues::drain();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(mgr.bgImageView()->image());
}

}  // namespace
