/*
 * Works out a play position by arithmetic on the main run loop's clock instead of counting ticks:
 * while playing, the position is position_ plus the time since clockStart_, and the two are
 * rebased together on start, seek, loop or a new duration. load() settles its outcome at once but
 * publishes it through a posted task, which also starts a play() asked for in between.
 * startClock() and stopClock() switch the end task and the observers' repeating tasks on and off
 * together. The tasks hold weak references, so a pending one does not keep a player alive.
 */
#include "platform/media/MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace platform::media {

namespace {

// Shared by every player but read only inside load(), so changing it leaves items that are already
// loaded as they are.
double gDefaultDuration = 1.0;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A local path from a plain path or a "file://" URL; nullopt for other schemes.
std::optional<std::string> localPath(const std::string& url) {
    const std::string prefix = "file://";
    if (url.rfind(prefix, 0) == 0) {
        std::string raw = url.substr(prefix.size());
        // Cuts 9 characters, not 10, so the slash stays: "localhost/tmp/a.mp3" becomes
        // "/tmp/a.mp3".
        if (raw.rfind("localhost/", 0) == 0) raw = raw.substr(9);
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Decodes only a percent sign followed by two hex digits: "%20" gives 2 * 16 + 0 = 32,
            // a space. Others, such as the one ending "100%", are copied as they stand.
            if (raw[i] == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 &&
                hexValue(raw[i + 2]) >= 0) {
                out += static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
                i += 2;
            } else {
                out += raw[i];
            }
        }
        return out;
    }
    if (url.find("://") != std::string::npos) return std::nullopt;
    return url;
}

// Reads the first number in the sidecar and ignores what follows it. A file that is missing,
// unparsable or negative gives nullopt, so load() falls back to the default.
std::optional<double> sidecarDuration(const std::string& path) {
    std::ifstream in(path + ".duration");
    double seconds = 0;
    if (in >> seconds && std::isfinite(seconds) && seconds >= 0) return seconds;
    return std::nullopt;
}

}  // namespace

// The constructor is private, so make_shared cannot reach it. Shared ownership matters:
// weak_from_this() needs an owner, or the posted tasks would find no player.
std::shared_ptr<MediaPlayer> MediaPlayer::create() {
    return std::shared_ptr<MediaPlayer>(new MediaPlayer());
}

std::shared_ptr<MediaPlayer> MediaPlayer::playerWithURL(const std::string& url) {
    auto player = create();
    player->load(url);
    return player;
}

MediaPlayer::~MediaPlayer() { cancelTasks(); }

void MediaPlayer::setDefaultDuration(double seconds) { gDefaultDuration = std::max(0.0, seconds); }
double MediaPlayer::defaultDuration() { return gDefaultDuration; }

// Resets the item and its playback state; observers, loop count, volume and callbacks carry over
// to the new item.
bool MediaPlayer::load(const std::string& url) {
    cancelTasks();
    playing_ = false;
    wantsToPlay_ = false;
    position_ = 0;
    loopsPlayed_ = 0;
    status_ = PlayerStatus::Unknown;
    error_.reset();
    url_ = url;
    path_.clear();
    duration_ = 0;
    // Two loads in one turn post two tasks; the first captured the older number, sees the mismatch
    // and returns, so only the last load reports.
    const std::uint64_t generation = ++generation_;

    PlayerStatus outcome = PlayerStatus::ReadyToPlay;
    auto path = localPath(url);
    std::error_code ec;
    if (!path) {
        error_ = Error{kPlatformErrorDomain, -11828, "Cannot Open: only local files can be played"};
        outcome = PlayerStatus::Failed;
    } else if (!std::filesystem::is_regular_file(*path, ec)) {
        error_ = Error{kPlatformErrorDomain, -11829, "Cannot Open: no file at " + *path};
        outcome = PlayerStatus::Failed;
    } else {
        path_ = *path;
        duration_ = sidecarDuration(path_).value_or(gDefaultDuration);
    }

    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    RunLoop::main().post([weak, generation, outcome] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        // Set before the clock starts and the callback runs, so both see the new status.
        self->status_ = outcome;
        if (outcome == PlayerStatus::ReadyToPlay && self->wantsToPlay_ && !self->playing_) {
            self->startClock();
        }
        if (auto cb = self->onStatusChange) cb(outcome);
    });
    return outcome == PlayerStatus::ReadyToPlay;
}

bool MediaPlayer::play() {
    // error_ is set inside load() while status_ is still Unknown, so testing it catches a failed
    // load before the posted task has run.
    if (url_.empty() || status_ == PlayerStatus::Failed || error_) return false;
    if (playing_) return true;
    if (position_ >= duration_) {
        position_ = 0;
        loopsPlayed_ = 0;
    }
    wantsToPlay_ = true;
    if (status_ == PlayerStatus::ReadyToPlay) startClock();
    return true;
}

void MediaPlayer::pause() {
    wantsToPlay_ = false;
    if (!playing_) return;
    // Must come before stopClock(): once playing_ is false, currentTime() returns the old
    // position_. Started at 2 when the clock read 10, a pause at 13 stores 5.
    position_ = currentTime();
    stopClock();
}

void MediaPlayer::stop() {
    pause();
    position_ = 0;
    loopsPlayed_ = 0;
}

void MediaPlayer::seek(double seconds) {
    position_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration_);
    if (playing_) {
        clockStart_ = RunLoop::main().now();
        scheduleEnd();
    }
}

double MediaPlayer::currentTime() const {
    if (!playing_) return position_;
    return std::clamp(position_ + (RunLoop::main().now() - clockStart_), 0.0, duration_);
}

void MediaPlayer::setDuration(double seconds) {
    if (!std::isfinite(seconds)) return;
    // Taken before duration_ changes, because currentTime() clamps to it. At 4 of 5 seconds, a new
    // duration of 3 moves the position to 3 and leaves 0 remaining, so the end falls due at once.
    const double now = currentTime();
    duration_ = std::max(0.0, seconds);
    if (playing_) {
        position_ = std::min(now, duration_);
        clockStart_ = RunLoop::main().now();
        scheduleEnd();
    } else {
        position_ = std::min(position_, duration_);
    }
}

MediaPlayer::ObserverId MediaPlayer::addPeriodicTimeObserver(double intervalSeconds,
                                                             std::function<void(double)> block) {
    ObserverId id = nextObserverId_++;
    // The floor of 0.001 keeps a zero or negative interval from reaching the run loop.
    observers_[id] = Observer{std::max(intervalSeconds, 0.001), std::move(block)};
    if (playing_) {
        observers_[id].task =
            RunLoop::main().scheduleRepeating(observers_[id].interval, observerTask(id));
    }
    return id;
}

void MediaPlayer::removeTimeObserver(ObserverId id) {
    auto it = observers_.find(id);
    if (it == observers_.end()) return;
    if (it->second.task) RunLoop::main().cancel(it->second.task);
    observers_.erase(it);
}

void MediaPlayer::startClock() {
    playing_ = true;
    clockStart_ = RunLoop::main().now();
    scheduleEnd();
    startObservers();
}

void MediaPlayer::stopClock() {
    playing_ = false;
    cancelTasks();
}

// Counts from position_, so a caller must have just rebased position_ and clockStart_; otherwise
// time already played would be added again.
void MediaPlayer::scheduleEnd() {
    if (endTask_) RunLoop::main().cancel(endTask_);
    const double remaining = std::max(0.0, duration_ - position_);
    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    endTask_ = RunLoop::main().postDelayed(remaining, [weak] {
        if (auto self = weak.lock()) self->reachedEnd();
    });
}

void MediaPlayer::reachedEnd() {
    // This task has run, so its id is forgotten before stopClock() could cancel it.
    endTask_ = 0;
    // With numberOfLoops_ at 2, the ends seen at loopsPlayed_ 0 and 1 wrap round and the one at 2
    // stops: three plays.
    const bool loopsLeft = numberOfLoops_ < 0 || loopsPlayed_ < numberOfLoops_;
    // A zero-length item cannot loop: it would spin the run loop forever.
    if (loopsLeft && duration_ > 0) {
        ++loopsPlayed_;
        position_ = 0;
        clockStart_ = RunLoop::main().now();
        scheduleEnd();
        return;
    }
    position_ = duration_;
    loopsPlayed_ = 0;
    wantsToPlay_ = false;
    stopClock();
    // Copied: the callback may reload or drop this player.
    if (auto cb = onPlaybackEnd) cb();
}

// Looks the observer up by id at each run, so a task already queued does nothing after the
// observer is removed or playback pauses.
std::function<void()> MediaPlayer::observerTask(ObserverId id) {
    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    return [weak, id] {
        auto self = weak.lock();
        if (!self || !self->playing_) return;
        auto it = self->observers_.find(id);
        if (it == self->observers_.end() || !it->second.block) return;
        auto block = it->second.block;  // the block may remove its own observer
        block(self->currentTime());
    };
}

void MediaPlayer::startObservers() {
    for (auto& [id, observer] : observers_) {
        RunLoop::main().post(observerTask(id));
        if (observer.task) RunLoop::main().cancel(observer.task);
        observer.task = RunLoop::main().scheduleRepeating(observer.interval, observerTask(id));
    }
}

// Stops the tasks but keeps the observers registered, so the next startClock() can schedule them
// again.
void MediaPlayer::cancelTasks() {
    if (endTask_) {
        RunLoop::main().cancel(endTask_);
        endTask_ = 0;
    }
    for (auto& [id, observer] : observers_) {
        if (observer.task) {
            RunLoop::main().cancel(observer.task);
            observer.task = 0;
        }
    }
}

}  // namespace platform::media
