/*
 * Drives a media player through the main run loop with a hand-moved clock, so that seconds of
 * playback pass at once and the moment of each callback is exact. Loading reports its result on a
 * later turn of the loop, so most tests first run the loop until idle, then play and advance the
 * clock. The run loop is shared by the whole process, so the fixture resets it on both sides of a
 * test and puts the real clock back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayer.h"
#include "tests/platform/media/MediaTestSupport.h"

using platform::RunLoop;
using platform::media::MediaPlayer;
using platform::media::PlayerStatus;

namespace {

// A 3.5-second clip (told by its sidecar) on the manual clock. Clock times are wall-clock
// seconds (~1.7e9), so fractions compare to about 1e-6.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock();
        clip_ = dir_.writeText("intro_video.mp4", "not really a video").string();
        // The clip's bytes are no video, so the length has to come from this neighbour, named
        // after the clip with .duration added.
        dir_.writeText("intro_video.mp4.duration", "3.5\n");
        player_ = MediaPlayer::playerWithURL("file://" + clip_);
        player_->onPlaybackEnd = [this] { ++ends_; };
    }
    void TearDown() override {
        // The player goes first, while the loop and manual clock it was using are still in place;
        // its callback also points into this fixture.
        player_.reset();
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<platform::RealClock>());
    }

    media_test::TempDir dir_;
    std::string clip_;
    std::shared_ptr<MediaPlayer> player_;
    int ends_ = 0;
};

TEST_F(PlayerTest, StatusArrivesOnTheNextTurn) {
    std::vector<PlayerStatus> seen;
    // The load began in SetUp, yet a listener added now still hears of it, because the change
    // waits for the loop to turn.
    player_->onStatusChange = [&](PlayerStatus s) { seen.push_back(s); };
    EXPECT_EQ(player_->status(), PlayerStatus::Unknown);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(player_->status(), PlayerStatus::ReadyToPlay);
    EXPECT_EQ(seen, std::vector<PlayerStatus>{PlayerStatus::ReadyToPlay});
    EXPECT_DOUBLE_EQ(player_->duration(), 3.5);
}

TEST_F(PlayerTest, TimeFollowsTheClockAndTheEndFiresOnce) {
    ASSERT_TRUE(player_->play());  // before ready: starts when ready
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(player_->isPlaying());

    RunLoop::main().advance(1.0);
    EXPECT_DOUBLE_EQ(player_->currentTime(), 1.0);
    player_->pause();
    RunLoop::main().advance(10);
    EXPECT_DOUBLE_EQ(player_->currentTime(), 1.0);
    EXPECT_EQ(ends_, 0);

    player_->play();
    // 1.0 played before the pause and 2.4 now make 3.4; the 10 paused seconds do not count. The
    // next 0.2 passes the end, where the time stays at 3.5.
    RunLoop::main().advance(2.4);
    EXPECT_NEAR(player_->currentTime(), 3.4, 1e-6);
    EXPECT_EQ(ends_, 0);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_DOUBLE_EQ(player_->currentTime(), 3.5);
    RunLoop::main().advance(30);
    EXPECT_EQ(ends_, 1);

    // Playing again after the end starts over.
    player_->play();
    EXPECT_DOUBLE_EQ(player_->currentTime(), 0);
    RunLoop::main().advance(3.5);
    EXPECT_EQ(ends_, 2);
}

TEST_F(PlayerTest, SeekStopAndDurationOverride) {
    RunLoop::main().runUntilIdle();
    player_->play();
    RunLoop::main().advance(1);
    // From 3 there is 0.5 left, so the end comes after 0.4 + 0.1, and not where it was due before
    // the seek.
    player_->seek(3);
    RunLoop::main().advance(0.4);
    EXPECT_EQ(ends_, 0);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(ends_, 1);

    player_->play();
    RunLoop::main().advance(2);
    // Stopping rewinds and also drops the pending end, so 10 more seconds add nothing to the
    // count.
    player_->stop();
    EXPECT_DOUBLE_EQ(player_->currentTime(), 0);
    RunLoop::main().advance(10);
    EXPECT_EQ(ends_, 1);

    player_->setDuration(10);
    player_->play();
    RunLoop::main().advance(9.9);
    EXPECT_EQ(ends_, 1);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(ends_, 2);
}

TEST_F(PlayerTest, LoopsWrapAndEndAfterTheLastOne) {
    RunLoop::main().runUntilIdle();
    player_->setNumberOfLoops(1);  // plays twice
    player_->play();
    // Two rounds last 7 seconds: 5 is 1.5 into the second, and 2 more reach the end, which is
    // reported once and not per round.
    RunLoop::main().advance(5);
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_NEAR(player_->currentTime(), 1.5, 1e-6);
    RunLoop::main().advance(2);
    EXPECT_EQ(ends_, 1);

    // A count of -1 repeats without end: 100 seconds are 28 full rounds of 3.5, or 98, and 2
    // seconds of the next.
    player_->setNumberOfLoops(-1);
    player_->play();
    RunLoop::main().advance(100);
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_EQ(ends_, 1);
    EXPECT_NEAR(player_->currentTime(), 100 - 28 * 3.5, 1e-6);
}

TEST_F(PlayerTest, PeriodicObserverTicksWhilePlaying) {
    RunLoop::main().runUntilIdle();
    std::vector<double> ticks;
    player_->addPeriodicTimeObserver(1.0, [&](double t) { ticks.push_back(t); });
    player_->play();
    RunLoop::main().advance(10);
    // The first tick comes at time 0, and the clip's end at 3.5 stops them before a tick at 4.
    EXPECT_EQ(ticks, (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(PlayerTest, MissingFileFailsAndDestroyedPlayerStaysQuiet) {
    auto missing = MediaPlayer::create();
    std::vector<PlayerStatus> seen;
    missing->onStatusChange = [&](PlayerStatus s) { seen.push_back(s); };
    // Both loads fail before the loop turns, and the listener hears a single failure.
    EXPECT_FALSE(missing->load((dir_.path() / "nothing.mp4").string()));
    EXPECT_FALSE(missing->load("https://example.com/video.mp4"));
    ASSERT_TRUE(missing->error().has_value());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, std::vector<PlayerStatus>{PlayerStatus::Failed});  // only the latest load
    EXPECT_FALSE(missing->play());

    // Without a sidecar the default duration applies.
    auto plain = MediaPlayer::playerWithURL(dir_.writeText("a.mp3", "x").string());
    EXPECT_DOUBLE_EQ(plain->duration(), MediaPlayer::defaultDuration());

    RunLoop::main().runUntilIdle();
    player_->play();
    // Destroyed with its end still 3.5 seconds ahead; the callback must not run for a player that
    // is gone.
    player_.reset();
    RunLoop::main().advance(10);
    EXPECT_EQ(ends_, 0);
}

}  // namespace
