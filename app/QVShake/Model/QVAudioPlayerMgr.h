#pragma once
// Plays the short sounds that come with the app, by file name ("shake1.mp3",
// "birthday.mp3"), keeping one prepared player per name so a sound played again starts
// without loading its file again. A sound that ends, or is stopped, hands the shared audio
// session back to other apps.
//
// A player is kept only once it prepared; it leaves the cache only through stopMusic.
// The loop flag counts only when a name's player is first made.
//
// Main thread only; one instance for the process.

#include <map>
#include <memory>
#include <string>

#include "platform/media/MediaPlayer.h"

class QVAudioPlayerMgr {
  public:
    static QVAudioPlayerMgr& sharedInstance();

    // True when the sound is playing afterwards (a playing sound is not restarted); false
    // for an empty name, a file missing from the app's resources or a failed preparation.
    bool playMusic(const std::string& fileName, bool isLoops);
    // Stops the sound, releases the audio session and forgets the player. Unknown or
    // empty names: nothing.
    void stopMusic(const std::string& fileName);

    // The player's callback when a sound ends by itself: releases the audio session.
    void audioPlayerDidFinishPlaying(platform::media::AudioPlayer& player, bool successfully);

    // The prepared players by file name.
    const std::map<std::string, std::shared_ptr<platform::media::AudioPlayer>>& musicPlayers()
        const {
        return musicPlayers_;
    }
    // The cached player of a name, or nullptr.
    std::shared_ptr<platform::media::AudioPlayer> playerForName(const std::string& fileName) const;

  private:
    QVAudioPlayerMgr() = default;

    std::map<std::string, std::shared_ptr<platform::media::AudioPlayer>> musicPlayers_;
};
