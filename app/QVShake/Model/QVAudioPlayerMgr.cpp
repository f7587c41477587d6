/*
 * Plays bundled sounds through a cache of loaded players keyed by file name, and gives up the
 * audio session when a sound ends or is stopped. playMusic finds or makes the player and starts
 * it; the player's end callback leads back to audioPlayerDidFinishPlaying, which keeps the player
 * cached for the next call.
 */
#include "QVShake/Model/QVAudioPlayerMgr.h"

#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AudioSession.h"

using platform::media::AudioPlayer;

namespace {

// Hands the audio back to other apps; errors are of no interest here.
void releaseAudioSession() {
    platform::media::AudioSession::sharedInstance().setActive(false, true);
}

}  // namespace

QVAudioPlayerMgr& QVAudioPlayerMgr::sharedInstance() {
    // Dropped with every player stopped and forgotten.
    return *platform::sharedInstance<QVAudioPlayerMgr>(
        "QVAudioPlayerMgr",
        [] { return std::shared_ptr<QVAudioPlayerMgr>(new QVAudioPlayerMgr()); },
        [](QVAudioPlayerMgr& mgr) {
            for (auto& [name, player] : mgr.musicPlayers_) {
                // Cleared before stopping, because the callback holds a raw pointer to this
                // manager and must not run once it is gone.
                player->onPlaybackEnd = nullptr;
                player->stop();
            }
            mgr.musicPlayers_.clear();
        });
}

bool QVAudioPlayerMgr::playMusic(const std::string& fileName, bool isLoops) {
    if (fileName.empty()) return false;
    auto player = playerForName(fileName);
    if (!player) {
        auto path = platform::Sandbox::pathForResource(fileName, "");
        if (!path) return false;
        player = AudioPlayer::create();
        // The player stores this callback, so a strong capture would make it own itself and never
        // be freed.
        std::weak_ptr<AudioPlayer> weak = player;
        player->onPlaybackEnd = [this, weak] {
            if (auto strong = weak.lock()) audioPlayerDidFinishPlaying(*strong, true);
        };
        if (isLoops) player->setNumberOfLoops(-1);
        // Preparing: an unreadable file is not kept, so a later call tries again.
        if (!player->load(*path)) return false;
        // Cached only after loading succeeded; isLoops has no effect on a player found here later.
        musicPlayers_[fileName] = player;
    }
    if (player->isPlaying()) return true;
    return player->play();
}

void QVAudioPlayerMgr::stopMusic(const std::string& fileName) {
    if (fileName.empty()) return;
    auto it = musicPlayers_.find(fileName);
    if (it == musicPlayers_.end()) return;
    // This copy keeps the player alive after its map entry is erased, so it can still be stopped.
    auto player = it->second;
    musicPlayers_.erase(it);
    player->stop();
    releaseAudioSession();
}

void QVAudioPlayerMgr::audioPlayerDidFinishPlaying(AudioPlayer&, bool) { releaseAudioSession(); }

std::shared_ptr<AudioPlayer> QVAudioPlayerMgr::playerForName(const std::string& fileName) const {
    auto it = musicPlayers_.find(fileName);
    return it == musicPlayers_.end() ? nullptr : it->second;
}
