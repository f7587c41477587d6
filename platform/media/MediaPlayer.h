#pragma once
// Audio and video player stand-ins. Nothing is decoded or heard: a player knows its item's
// duration and keeps a play position on the main run loop's clock, so screens that count
// down, loop or wait for the end of playback behave as on the phone.
//
// Guarantees:
//  - Main thread only (the run loop's thread). Every callback runs on the main run loop,
//    never inside the call that caused it.
//  - load() checks the file synchronously; status() stays Unknown until the next turn of
//    the main loop, when it becomes ReadyToPlay or Failed and onStatusChange runs once.
//  - While playing, currentTime() = position at play/seek + (RunLoop::main().now() - then),
//    never beyond duration().
//  - The end of playback is a delayed task on the main loop at the moment the duration
//    passes. With loops left the position wraps to 0 and playback goes on; after the last
//    loop the player stops at the end and onPlaybackEnd runs exactly once for that play.
//    pause(), stop(), seek() and destruction cancel the pending end.
//  - Duration: setDuration() when called; otherwise a sidecar "<file>.duration" holding the
//    seconds as text; otherwise defaultDuration().

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

namespace platform::media {

enum class PlayerStatus { Unknown, ReadyToPlay, Failed };

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
  public:
    using ObserverId = std::uint64_t;

    static std::shared_ptr<MediaPlayer> create();
    // create() then load(url).
    static std::shared_ptr<MediaPlayer> playerWithURL(const std::string& url);

    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // A file path or a "file://" URL. Replaces the current item (stopping it). Returns
    // false, with error() set, when the file is missing or the URL is not a local file.
    bool load(const std::string& url);
    const std::string& url() const { return url_; }
    PlayerStatus status() const { return status_; }
    const std::optional<Error>& error() const { return error_; }

    // Starts or resumes. Before the item is ready, playback starts when it becomes ready.
    // At the end, play() starts again from 0. Returns false when the item failed or none
    // is loaded.
    bool play();
    void pause();
    // Pauses and rewinds to 0.
    void stop();
    // Clamped to 0..duration; keeps playing if it was.
    void seek(double seconds);
    bool isPlaying() const { return playing_; }
    double currentTime() const;

    double duration() const { return duration_; }
    // Overrides the duration of the loaded item (the stand-in's knob).
    void setDuration(double seconds);
    // 0 plays once, n plays n + 1 times, negative loops until paused or stopped.
    void setNumberOfLoops(int loops) { numberOfLoops_ = loops; }
    int numberOfLoops() const { return numberOfLoops_; }
    void setVolume(float volume) { volume_ = volume; }
    float volume() const { return volume_; }

    std::function<void(PlayerStatus)> onStatusChange;
    std::function<void()> onPlaybackEnd;

    // Runs block(currentTime) when playback starts and every intervalSeconds of clock time
    // while playing.
    ObserverId addPeriodicTimeObserver(double intervalSeconds, std::function<void(double)> block);
    void removeTimeObserver(ObserverId id);

    // Duration for items with neither setDuration() nor a sidecar. Default 1 s.
    static void setDefaultDuration(double seconds);
    static double defaultDuration();

  private:
    MediaPlayer() = default;

    struct Observer {
        double interval;
        std::function<void(double)> block;
        RunLoop::TaskId task = 0;
    };

    void startClock();
    void stopClock();
    void scheduleEnd();
    void reachedEnd();
    void startObservers();
    std::function<void()> observerTask(ObserverId id);
    void cancelTasks();

    std::string url_;
    std::string path_;
    PlayerStatus status_ = PlayerStatus::Unknown;
    std::optional<Error> error_;
    double duration_ = 0;
    int numberOfLoops_ = 0;
    int loopsPlayed_ = 0;
    float volume_ = 1;

    bool wantsToPlay_ = false;
    bool playing_ = false;
    double position_ = 0;    // position at clockStart_
    double clockStart_ = 0;  // run-loop time when playback last (re)started
    RunLoop::TaskId endTask_ = 0;
    std::uint64_t generation_ = 0;  // bumps on load so stale ready tasks do nothing

    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserverId_ = 1;
};

// The phone has separate audio and video players; here they are one stand-in.
using AudioPlayer = MediaPlayer;
using VideoPlayer = MediaPlayer;

}  // namespace platform::media
