// The sound player: one prepared player per file name, looping fixed when the player is
// made, the audio session handed back when a sound ends or is stopped.

#include <gtest/gtest.h>

#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::media::AudioSession;

// Checks the shared sound manager against a simulated audio session on a hand-driven clock. A test
// asks for a sound by file name, moves the main run loop forward, and then reads the player's
// state and how often the session was given back. The manager and the session are both shared
// objects, so the session's counters are reset around every test and the expected totals start
// from zero.
class QVAudioPlayerMgrTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        AudioSession::sharedInstance().reset();
    }
    void TearDown() override {
        // The session is reset while the base environment still stands, in the reverse of the
        // order used in SetUp.
        AudioSession::sharedInstance().reset();
        QVCoreTest::TearDown();
    }
    static void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
    static QVAudioPlayerMgr& mgr() { return QVAudioPlayerMgr::sharedInstance(); }
    // Counts the deactivations that tell other apps they may resume their own sound.
    static std::uint64_t releases() {
        return AudioSession::sharedInstance().deactivationsNotifyingOthers();
    }
};

TEST_F(QVAudioPlayerMgrTest, NamesWithoutAFileInTheAppGiveFalseAndKeepNoPlayer) {
    // Covers an empty name, an absent file, a name without its extension, a relative path that
    // climbs out of the folder and an absolute path. The last two show that the argument is taken
    // as a bare file name.
    for (const char* name : {"", "nosuch.mp3", "shake1", "../Resources/shake1.mp3", "/etc/hosts"}) {
        EXPECT_FALSE(mgr().playMusic(name, false)) << name;
        EXPECT_FALSE(mgr().playerForName(name)) << name;
    }
    EXPECT_TRUE(mgr().playMusic("shake1.mp3", false));
    ASSERT_TRUE(mgr().playerForName("shake1.mp3"));
}

TEST_F(QVAudioPlayerMgrTest, ALoopingSoundIsNotRestartedByASecondPlay) {
    ASSERT_TRUE(mgr().playMusic("birthday.mp3", true));
    auto player = mgr().playerForName("birthday.mp3");
    ASSERT_TRUE(player);
    advance(3);
    ASSERT_TRUE(player->isPlaying());
    // The position is noted so that a restart would show: a second play from the beginning would
    // put it back near 0.
    const double position = player->currentTime();
    EXPECT_GT(position, 2.5);
    EXPECT_TRUE(mgr().playMusic("birthday.mp3", true));
    EXPECT_EQ(mgr().playerForName("birthday.mp3"), player);
    EXPECT_DOUBLE_EQ(player->currentTime(), position);
    // It loops past its length until stopped; the session is not given back meanwhile.
    advance(player->duration() * 3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(releases(), 0u);
}

TEST_F(QVAudioPlayerMgrTest, ASoundThatEndedStaysAndPlaysAgainFromTheStart) {
    ASSERT_TRUE(mgr().playMusic("shake1.mp3", false));
    auto player = mgr().playerForName("shake1.mp3");
    // Moving the clock by 0 seconds runs what is already due, so playback has begun but no time
    // has passed.
    advance(0);
    ASSERT_TRUE(player->isPlaying());
    advance(player->duration() + 0.1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(releases(), 1u);
    EXPECT_EQ(mgr().playerForName("shake1.mp3"), player);

    // Asked again with looping: the cached player keeps playing once per start.
    EXPECT_TRUE(mgr().playMusic("shake1.mp3", true));
    EXPECT_EQ(mgr().playerForName("shake1.mp3"), player);
    advance(0.1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->currentTime(), 0.5);
    // With the 0.1 seconds before it this passes one full length. The player stops there although
    // looping was asked for, because the loop count was fixed when it was first made.
    advance(player->duration());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(releases(), 2u);
}

TEST_F(QVAudioPlayerMgrTest, StopDropsThePlayerAndGivesTheSessionBack) {
    ASSERT_TRUE(mgr().playMusic("birthday.mp3", true));
    ASSERT_TRUE(mgr().playMusic("shake0.mp3", false));
    // This reference keeps the player alive after the manager drops it, so it can still be asked
    // whether it stopped and be compared with the later one.
    auto birthday = mgr().playerForName("birthday.mp3");
    advance(1);

    mgr().stopMusic("birthday.mp3");
    EXPECT_FALSE(birthday->isPlaying());
    EXPECT_FALSE(mgr().playerForName("birthday.mp3"));
    EXPECT_TRUE(mgr().playerForName("shake0.mp3"));
    EXPECT_EQ(releases(), 1u);

    // Unknown and empty names do nothing.
    mgr().stopMusic("birthday.mp3");
    mgr().stopMusic("");
    mgr().stopMusic("nosuch.mp3");
    EXPECT_EQ(releases(), 1u);

    // Playing again loads the file anew.
    EXPECT_TRUE(mgr().playMusic("birthday.mp3", true));
    auto fresh = mgr().playerForName("birthday.mp3");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, birthday);
    // A loop count of -1 means endless repetition; the new player takes it from the looping flag
    // of this call.
    EXPECT_EQ(fresh->numberOfLoops(), -1);
}

}  // namespace
